// The session as the device keeps it: storing a sign-in, the current user rebuilt from the
// stored dictionary, the refreshes from the server, logout with its notifications, and the
// badge counts of the session manager.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GGAPIUtil.h"
#include "core/NSString+MD5.h"
#include "core/NotificationNames.h"
#include "core/QVOperation.h"
#include "core/SessionStore.h"
#include "core/ZJUserManager.h"
#include "foundation/Keychain.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "shell/GGAppDelegate.h"
#include "shell/ZJLaunchProgress.h"
#include "tests/core/ServerTest.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::UserDefaults;
using foundation::Value;
using tolvane::test::RecordedRequest;
using tolvane::test::StubReply;

Value userDictionary(const char* id, const char* name, Value role = Value(0)) {
    return Value{{"uId", id}, {"name", name}, {"role", std::move(role)}, {"isRegist", true}, {"nickName", "n"}};
}

std::optional<std::string> lastWarning() {
    const auto* record = widgets::ProgressPrompt::lastAppPrompt();
    if (!record || record->kind != widgets::AppPromptKind::Warning) return std::nullopt;
    return record->text;
}

class SessionTest : public tolvane::test::ServerTest {
  protected:
    UserDefaults& defaults() { return UserDefaults::standard(); }
    std::shared_ptr<GGAppDelegate> app() { return GGAppDelegate::sharedDelegate(); }
};

TEST_F(SessionTest, ASignInStoresTheUserTheTokenAndTheId) {
    SessionStore::storeSignIn(Value{{"code", "00000"}, {"user", userDictionary("u1", "王")}, {"accessToken", "tok-1"}});
    EXPECT_EQ(SessionStore::storedUser()["uId"], Value("u1"));
    EXPECT_EQ(SessionStore::accessToken(), "tok-1");
    EXPECT_EQ(defaults().objectForKey(SessionStore::kUserIdKey), Value("u1"));
    EXPECT_EQ(app()->currentUser()->userId, Value("u1"));
    EXPECT_EQ(SessionStore::currentUser()->userId, Value("u1"));

    // What reached the disk: the user and the id, but the secret stays out of the defaults.
    const std::string file = foundation::readFile(defaults().file()).value_or("");
    EXPECT_NE(file.find("u1"), std::string::npos);
    EXPECT_EQ(file.find("tok-1"), std::string::npos);

    // A reply without a token leaves the stored one; a numeric id is kept as its text.
    SessionStore::storeSignIn(Value{{"code", "00000"}, {"user", userDictionary("u2", "李")}});
    EXPECT_EQ(SessionStore::accessToken(), "tok-1");
    EXPECT_EQ(defaults().objectForKey(SessionStore::kUserIdKey), Value("u2"));
    SessionStore::storeSignIn(Value{{"code", "00000"}, {"user", Value{{"uId", 77}}}});
    EXPECT_EQ(defaults().objectForKey(SessionStore::kUserIdKey), Value("77"));

    // A reply without a user dictionary stores nothing.
    SessionStore::storeSignIn(Value{{"code", "00000"}, {"user", "x"}, {"accessToken", "tok-9"}});
    EXPECT_EQ(SessionStore::accessToken(), "tok-1");
}

TEST_F(SessionTest, TheCurrentUserIsRebuiltFromTheStoredDictionaryOnEachAsk) {
    EXPECT_EQ(app()->currentUser(), nullptr);  // fresh start

    SessionStore::setStoredUser(userDictionary("u1", "王"));
    auto first = app()->currentUser();
    first->accessToken = "changed on the object only";
    first->nickName = "lost";
    auto second = app()->currentUser();
    EXPECT_NE(first, second);
    EXPECT_TRUE(second->accessToken.isNil());
    EXPECT_EQ(second->nickName, Value("n"));

    // The launch object's nickname change reaches the stored dictionary, and only it.
    ZJLaunchProgress::setCurrentUserHadSetNickname("小王");
    EXPECT_EQ(app()->currentUser()->nickName, Value("小王"));
    Value expected = userDictionary("u1", "王");
    expected.set("nickName", "小王");
    EXPECT_EQ(UserDefaults(defaults().file()).objectForKey(SessionStore::kCurrentUserKey), expected);

    // After logout the former user's object is still the answer, in core as in the shell.
    auto held = app()->currentUser();
    SessionStore::logout();
    EXPECT_EQ(app()->currentUser(), held);
    EXPECT_EQ(SessionStore::currentUser(), held);
}

TEST_F(SessionTest, LogoutClearsTheSessionThenPostsItsFourNotificationsInOrder) {
    SessionStore::storeSignIn(Value{{"code", "00000"}, {"user", userDictionary("u1", "王")}, {"accessToken", "t"}});
    defaults().setObject(SessionStore::kNewVersionTasteKey, "1.0");
    defaults().setObject(SessionStore::kDeviceTokenKey, "device");
    defaults().synchronize();

    struct Seen {
        std::string name;
        Value object;
        bool clearedOnDisk;
    };
    std::vector<Seen> seen;
    std::vector<foundation::ObserverToken> tokens;
    for (const char* name :
         {NOTI_RELOAD_TOPIC_LIST, NOTI_RELOAD_SCHOOL, NOTI_CIRCLE_MAINVIEW_REFRESH, NOTI_LOGOUT_ACTION}) {
        tokens.push_back(
            foundation::NotificationCenter::defaultCenter().addObserver(name, [&](const foundation::Notification& n) {
                const UserDefaults onDisk(defaults().file());
                const bool cleared = onDisk.objectForKey(SessionStore::kCurrentUserKey).isNil() &&
                                     onDisk.objectForKey(SessionStore::kUserIdKey).isNil() &&
                                     onDisk.objectForKey(SessionStore::kNewVersionTasteKey).isNil() &&
                                     onDisk.boolForKey(SessionStore::kShouldReloadContactKey) &&
                                     !SessionStore::accessToken();
                seen.push_back({n.name, n.object, cleared});
            }));
    }
    SessionStore::logout();

    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].name, NOTI_RELOAD_TOPIC_LIST);
    EXPECT_EQ(seen[1].name, NOTI_RELOAD_SCHOOL);
    EXPECT_EQ(seen[2].name, NOTI_CIRCLE_MAINVIEW_REFRESH);
    EXPECT_EQ(seen[2].object.kind(), Value::Kind::Bool);
    EXPECT_FALSE(seen[2].object.asBool());
    EXPECT_EQ(seen[3].name, NOTI_LOGOUT_ACTION);
    for (const Seen& s : seen) EXPECT_TRUE(s.clearedOnDisk) << s.name;
    EXPECT_EQ(defaults().objectForKey(SessionStore::kDeviceTokenKey), Value("device"));
}

TEST_F(SessionTest, TheRefreshReplacesTheStoredUserButNotTheToken) {
    SessionStore::storeSignIn(Value{{"code", "00000"}, {"user", userDictionary("u1", "旧")}, {"accessToken", "t1"}});
    server.on("GET", "/user/myInfo.do",
              StubReply::json(Value{{"code", "00000"}, {"user", userDictionary("u1", "新")}, {"accessToken", "t2"}}));
    GGAPIUtil::updateUserInformation();
    ASSERT_TRUE(pump([&] { return SessionStore::storedUser()["name"] == Value("新"); }));
    EXPECT_EQ(last().header("accessToken"), "t1");
    EXPECT_EQ(SessionStore::accessToken(), "t1");

    // A refusal shows its text and changes nothing.
    server.on("GET", "/user/myInfo.do", StubReply::json(Value{{"code", "10001"}, {"desc", "登录过期"}}));
    GGAPIUtil::updateUserInformation();
    ASSERT_TRUE(pump([&] { return lastWarning() == "登录过期"; }));
    EXPECT_EQ(SessionStore::storedUser()["name"], Value("新"));

    // Offline nothing is sent.
    const std::size_t sent = server.requestCount();
    setNetworkReachable(false);
    GGAPIUtil::updateUserInformation();
    foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(lastWarning(), "网络不给力");
    setNetworkReachable(true);
    EXPECT_EQ(server.requestCount(), sent);
}

TEST_F(SessionTest, TheManagersRefreshAlwaysAnswers) {
    auto manager = ZJUserManager::sharedInstance();
    auto refresh = [&] {
        std::optional<bool> answer;
        manager->updateUserInformation([&](bool ok) { answer = ok; });
        EXPECT_TRUE(pump([&] { return answer.has_value(); }));
        return answer.value_or(false);
    };

    server.on("GET", "/user/myInfo.do",
              StubReply::json(Value{{"code", "00000"}, {"user", userDictionary("u5", "张")}, {"accessToken", "t5"}}));
    EXPECT_TRUE(refresh());
    EXPECT_EQ(manager->currentUser()->userId, Value("u5"));
    EXPECT_EQ(SessionStore::accessToken(), "t5");
    EXPECT_EQ(defaults().objectForKey(SessionStore::kUserIdKey), Value("u5"));
    EXPECT_EQ(SessionStore::storedUser()["uId"], Value("u5"));

    server.on("GET", "/user/myInfo.do", StubReply::json(Value{{"code", "10001"}, {"desc", "拒绝"}}));
    EXPECT_FALSE(refresh());
    EXPECT_EQ(lastWarning(), "拒绝");

    server.on("GET", "/user/myInfo.do", StubReply::text("<html>", 200));
    EXPECT_FALSE(refresh());
    server.on("GET", "/user/myInfo.do", StubReply::json(Value{{"code", "00000"}}, 502));
    EXPECT_FALSE(refresh());
    setNetworkReachable(false);
    EXPECT_FALSE(refresh());
}

TEST_F(SessionTest, BadgeCountsReadNumbersOnly) {
    struct Case {
        StubReply reply;
        Value count;
        bool nonZero;
    };
    const std::vector<Case> cases{
        {StubReply::json(Value{{"code", "00000"}, {"messageCount", 3}}), Value(3), true},
        {StubReply::json(Value{{"messageCount", 0}}), Value(0), false},
        {StubReply::json(Value{{"messageCount", "3"}}), Value(0), false},
        {StubReply::json(Value{{"messageCount", Value::null()}}), Value(0), false},
        {StubReply::json(Value{{"code", "00000"}}), Value(0), false},
        {StubReply::json(Value{{"messageCount", 3}}, 500), Value(0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.body);
        server.on("GET", "/groupChat/count.do", c.reply);
        std::optional<std::pair<Value, bool>> got;
        ZJUserManager::getGroupChatCount([&](const Value& n, bool nonZero) { got.emplace(n, nonZero); });
        ASSERT_TRUE(pump([&] { return got.has_value(); }));
        EXPECT_EQ(got->first, c.count);
        EXPECT_EQ(got->second, c.nonZero);
    }

    server.on("GET", "/message/unreads.do", StubReply::json(Value{{"unreads", 2}}));
    std::optional<Value> unreads;
    ZJUserManager::loadMessageType(4, [&](const Value& n, bool) { unreads = n; });
    ASSERT_TRUE(pump([&] { return unreads.has_value(); }));
    EXPECT_EQ(*unreads, Value(2));
    EXPECT_EQ(last().queryValue("type"), "4");
}

TEST_F(SessionTest, UnjoinedMeetingsAreCountedForParentsOnly) {
    server.on("GET", "/contacts/user/get.do", StubReply::json(Value{{"unSignInPMCount", 1}}));
    auto manager = ZJUserManager::sharedInstance();

    manager->setUserInfoByDictionary(userDictionary("t1", "周", Value(1)));
    std::optional<std::pair<Value, bool>> got;
    ZJUserManager::loadUnJoinedMeeting([&](const Value& n, bool nonZero) { got.emplace(n, nonZero); });
    ASSERT_TRUE(got);  // at once
    EXPECT_EQ(got->first, Value(0));
    EXPECT_FALSE(got->second);
    EXPECT_EQ(server.requestCount(), 0u);

    manager->setUserInfoByDictionary(userDictionary("p1", "林", Value(0)));
    got.reset();
    ZJUserManager::loadUnJoinedMeeting([&](const Value& n, bool nonZero) { got.emplace(n, nonZero); });
    ASSERT_TRUE(pump([&] { return got.has_value(); }));
    EXPECT_EQ(got->first, Value(1));
    EXPECT_TRUE(got->second);
    EXPECT_EQ(last().queryValue("uId"), "p1");
}

TEST_F(SessionTest, TheNewVersionTestShowsTheIntroOnlyToARegisteredUserOnANewVersion) {
    const std::string now = foundation::Config::version();
    struct Case {
        const char* what;
        Value seen;
        Value user;
        bool answer;
    };
    Value unregistered = userDictionary("u", "x");
    unregistered.set("isRegist", false);
    const std::vector<Case> cases{
        {"first run", Value(), userDictionary("u", "x"), false},
        {"same version", Value(now), userDictionary("u", "x"), false},
        {"new version, registered", Value("0.0.1"), userDictionary("u", "x"), true},
        {"new version, not registered", Value("0.0.1"), unregistered, false},
        {"new version, nobody", Value("0.0.1"), Value(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        defaults().setObject(SessionStore::kNewVersionTasteKey, c.seen);
        SessionStore::setStoredUser(c.user);
        EXPECT_EQ(ZJLaunchProgress::newVersionTasted(), c.answer);
        EXPECT_EQ(defaults().objectForKey(SessionStore::kNewVersionTasteKey), Value(now));
    }
}

}  // namespace
