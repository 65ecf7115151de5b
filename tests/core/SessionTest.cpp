// The session as the device keeps it: storing a sign-in, the current user rebuilt from the
// stored dictionary, the refreshes from the server, logout with its notifications, and the
// badge counts of the session manager.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/APIEngine.h"
#include "core/GGAPIUtil.h"
#include "core/GGUserItem.h"
#include "core/NSString+MD5.h"
#include "core/NotificationNames.h"
#include "core/QVOperation.h"
#include "core/SessionStore.h"
#include "core/ZJUserManager.h"
#include "foundation/AppHome.h"
#include "foundation/Config.h"
#include "foundation/Keychain.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "foundation/test/KeychainAccess.h"
#include "net/NetworkActivity.h"
#include "shell/GGAppDelegate.h"
#include "shell/ZJLaunchProgress.h"
#include "tests/core/ServerTest.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::UserDefaults;
using foundation::Value;
using tolvane::test::RecordedRequest;
using tolvane::test::StubReply;

// Takes a session through sign-in, refresh and logout against a stub server, and reads back what
// is left in the defaults file, the keychain and the app's user object. SessionStore is the state
// shared by the tests' two refresh roads, GGAPIUtil and ZJUserManager, which are put through the
// same steps from one table. Replies are awaited by pumping the run loop, so what a test does
// between starting a request and pumping sets the order it wants to check. The user records come
// from here: registered, nicknamed "n" and of role 0 unless a test says otherwise.
Value userDictionary(const char* id, const char* name, Value role = Value(0)) {
    return Value{{"uId", id}, {"name", name}, {"role", std::move(role)}, {"isRegist", true}, {"nickName", "n"}};
}

// Only the newest prompt is looked at: a warning that a prompt of another kind has followed gives
// nullopt, as does no prompt at all.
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
    ASSERT_TRUE(SessionStore::storeSignIn(
        Value{{"code", "00000"}, {"user", userDictionary("u1", "王")}, {"accessToken", "tok-1"}}));
    EXPECT_EQ(SessionStore::storedUser()["uId"], Value("u1"));
    EXPECT_EQ(SessionStore::accessToken(), "tok-1");
    EXPECT_EQ(defaults().objectForKey(SessionStore::kUserIdKey), Value("u1"));
    EXPECT_EQ(app()->currentUser()->userId, Value("u1"));
    EXPECT_EQ(SessionStore::currentUser()->userId, Value("u1"));

    // What reached the disk: the user and the id, but the secret stays out of the defaults.
    const std::string file = foundation::readFile(defaults().file()).value_or("");
    // Finding "u1" also proves that the file was read. An unreadable file comes out as "", and the
    // search for the token below would then find nothing for the wrong reason.
    EXPECT_NE(file.find("u1"), std::string::npos);
    EXPECT_EQ(file.find("tok-1"), std::string::npos);

    // A reply without a token leaves the stored one; a numeric id is kept as its text.
    EXPECT_TRUE(SessionStore::storeSignIn(Value{{"code", "00000"}, {"user", userDictionary("u2", "李")}}));
    EXPECT_EQ(SessionStore::accessToken(), "tok-1");
    EXPECT_EQ(defaults().objectForKey(SessionStore::kUserIdKey), Value("u2"));
    EXPECT_TRUE(SessionStore::storeSignIn(Value{{"code", "00000"}, {"user", Value{{"uId", 77}}}}));
    EXPECT_EQ(defaults().objectForKey(SessionStore::kUserIdKey), Value("77"));

    // A reply without a user dictionary stores nothing, and says so.
    const auto noUser = SessionStore::storeSignIn(Value{{"code", "00000"}, {"user", "x"}, {"accessToken", "tok-9"}});
    // The user is what a sign-in cannot do without: this reply has a token, yet its "tok-9" must
    // not replace "tok-1" when the user is a mere string.
    EXPECT_TRUE(noUser.error().is(SessionStore::kErrorDomain, SessionStore::kNoUserError));
    EXPECT_EQ(SessionStore::accessToken(), "tok-1");
}

// Storing a sign-in is all or nothing. When the keychain write fails, neither the defaults nor the
// app's user may show the new one; otherwise the second half of this test would leave user u2 on
// the device with the token of u1.
TEST_F(SessionTest, ASignInWhoseTokenTheKeychainCannotKeepIsNotASignIn) {
    const auto keychain = tempDir() / "keychain" / "keychain.json";
    // Below a plain file nothing can be written, whoever runs the test.
    ASSERT_TRUE(foundation::writeFile(tempDir() / "plain", "x"));
    const auto unwritable = tempDir() / "plain" / "keychain.json";

    // From signed out: nothing is stored, and the failure reads as what went wrong.
    foundation::test::KeychainAccess::setFile(unwritable);
    const auto first = SessionStore::storeSignIn(
        Value{{"code", "00000"}, {"user", userDictionary("u1", "王")}, {"accessToken", "tok-1"}});
    ASSERT_FALSE(first.ok());
    EXPECT_TRUE(first.error().is(SessionStore::kErrorDomain, SessionStore::kTokenNotKeptError));
    EXPECT_NE(first.error().message.find("keychain"), std::string::npos) << first.error().message;
    EXPECT_FALSE(SessionStore::isSignedIn());
    EXPECT_EQ(app()->currentUser(), nullptr);
    EXPECT_TRUE(defaults().objectForKey(SessionStore::kUserIdKey).isNil());
    EXPECT_TRUE(UserDefaults(defaults().file()).objectForKey(SessionStore::kCurrentUserKey).isNil());

    // Over a session: the session that was there stays whole.
    foundation::test::KeychainAccess::setFile(keychain);
    ASSERT_TRUE(SessionStore::storeSignIn(
        Value{{"code", "00000"}, {"user", userDictionary("u1", "王")}, {"accessToken", "tok-1"}}));
    foundation::test::KeychainAccess::setFile(unwritable);
    EXPECT_FALSE(SessionStore::storeSignIn(
        Value{{"code", "00000"}, {"user", userDictionary("u2", "李")}, {"accessToken", "tok-2"}}));
    // Back to the file that holds tok-1 before looking, since the token is read from wherever the
    // keychain points.
    foundation::test::KeychainAccess::setFile(keychain);
    EXPECT_EQ(SessionStore::storedUser()["uId"], Value("u1"));
    EXPECT_EQ(app()->currentUser()->userId, Value("u1"));
    EXPECT_EQ(defaults().objectForKey(SessionStore::kUserIdKey), Value("u1"));
    EXPECT_EQ(SessionStore::accessToken(), "tok-1");
}

TEST_F(SessionTest, TheCurrentUserIsRebuiltFromTheStoredDictionaryOnEachAsk) {
    EXPECT_EQ(app()->currentUser(), nullptr);  // fresh start

    SessionStore::setStoredUser(userDictionary("u1", "王"));
    auto first = app()->currentUser();
    first->accessToken = "changed on the object only";
    first->nickName = "lost";
    auto second = app()->currentUser();
    // Two asks give two objects, so what is written on one is lost by the next: only the stored
    // dictionary carries a change over. It has no token here, so the second object has none
    // either.
    EXPECT_NE(first, second);
    EXPECT_TRUE(second->accessToken.isNil());
    EXPECT_EQ(second->nickName, Value("n"));

    // The launch object's nickname change reaches the stored dictionary, and only it.
    ZJLaunchProgress::setCurrentUserHadSetNickname("小王");
    EXPECT_EQ(app()->currentUser()->nickName, Value("小王"));
    // The whole dictionary is compared, so a nickname change that dropped or altered another key,
    // such as role or isRegist, would show.
    Value expected = userDictionary("u1", "王");
    expected.set("nickName", "小王");
    EXPECT_EQ(UserDefaults(defaults().file()).objectForKey(SessionStore::kCurrentUserKey), expected);

    // After logout the former user's object is still the answer, in core as in the shell.
    auto held = app()->currentUser();
    SessionStore::logout();
    // The user object is no sign of a session: it stays after a logout, while a fresh start gives
    // null. Whether anyone is signed in is for SessionStore::isSignedIn() to say.
    EXPECT_EQ(app()->currentUser(), held);
    EXPECT_EQ(SessionStore::currentUser(), held);
}

TEST_F(SessionTest, LogoutClearsTheSessionThenPostsItsFourNotificationsInOrder) {
    ASSERT_TRUE(SessionStore::storeSignIn(
        Value{{"code", "00000"}, {"user", userDictionary("u1", "王")}, {"accessToken", "t"}}));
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
                // The file is opened anew inside the observer, at the moment it is told. A check
                // made after logout() has returned could not tell whether the clearing came before
                // the posting or after it.
                const UserDefaults onDisk(defaults().file());
                // Cleared means more than gone: the user, the id, the version seen and the token
                // are absent, and the flag for reloading contacts is set, so an observer that
                // reloads at once finds all five done.
                const bool cleared = onDisk.objectForKey(SessionStore::kCurrentUserKey).isNil() &&
                                     onDisk.objectForKey(SessionStore::kUserIdKey).isNil() &&
                                     onDisk.objectForKey(SessionStore::kNewVersionTasteKey).isNil() &&
                                     onDisk.boolForKey(SessionStore::kShouldReloadContactKey) &&
                                     !SessionStore::accessToken();
                seen.push_back({n.name, n.object, cleared});
            }));
    }
    SessionStore::logout();

    // No pumping comes in between: the observers have run by the time logout() returns, so their
    // work is done on its caller's time.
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

// The server refusing the token a request carried as no longer taken ends the session on the
// device, once the request's own block has heard the refusal; only the token still stored
// counts, and only that refusal.
TEST_F(SessionTest, TheServerRefusingTheStoredTokenEndsTheSessionWithItsMessage) {
    struct Case {
        const char* name;
        Value reply;
        bool signedInAgainMeanwhile;  // a new sign-in stored while the request was on its way
        bool ends;
        const char* message;
    };
    // The session ends when the code is the string "10002" and the token the request carried is
    // still the stored one. Another code, the number 10002 or a newer sign-in leaves it alone. An
    // empty desc, or one that is a dictionary, still ends it, with a fixed text for the message.
    const Case cases[] = {
        {"the session ended", Value{{"code", "10002"}, {"desc", "请重新登录"}}, false, true, "请重新登录"},
        {"ended without words", Value{{"code", "10002"}, {"desc", ""}}, false, true, "请重新登录"},
        {"words that are no text", Value{{"code", "10002"}, {"desc", Value{{"x", 1}}}}, false, true, "请重新登录"},
        {"another refusal", Value{{"code", "10003"}, {"desc", "没有权限"}}, false, false, nullptr},
        {"the code as a number", Value{{"code", 10002}, {"desc", "请重新登录"}}, false, false, nullptr},
        {"the token of an earlier sign-in", Value{{"code", "10002"}, {"desc", "请重新登录"}}, true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t promptsBefore = widgets::ProgressPrompt::appPromptLog().size();
        ASSERT_TRUE(SessionStore::storeSignIn(
            Value{{"code", "00000"}, {"user", userDictionary("u1", "王")}, {"accessToken", "t1"}}));
        server.on("GET", "/status/list.do", StubReply::json(c.reply));
        int loggedOut = 0;
        auto token = foundation::NotificationCenter::defaultCenter().addObserver(
            NOTI_LOGOUT_ACTION, [&](const foundation::Notification&) { ++loggedOut; });
        bool heard = false;
        bool signedInWhenHeard = false;
        APIEngine::GET(
            "status/list.do", Value(), nullptr,
            [&](const Value&) {
                // Noted inside the caller's block: once the pump is over the session may be gone
                // already, and the order could no longer be seen.
                heard = true;
                signedInWhenHeard = SessionStore::isSignedIn();
            },
            nullptr);
        // The request already carries t1 and its reply waits for the pump, so storing t2 here
        // makes the refusal speak of a token that is no longer the stored one. Ending the session
        // on it would sign the user out of the new sign-in.
        if (c.signedInAgainMeanwhile) {
            ASSERT_TRUE(SessionStore::storeSignIn(
                Value{{"code", "00000"}, {"user", userDictionary("u1", "王")}, {"accessToken", "t2"}}));
        }
        ASSERT_TRUE(pump([&] { return heard; }));
        // The wait above stops as soon as the block has heard. The logout comes after the block,
        // so the loop has to run dry before the logout is looked for, or before its absence means
        // anything.
        foundation::RunLoop::main().runUntilIdle();

        EXPECT_EQ(server.lastRequest().header("accessToken"), "t1");
        EXPECT_TRUE(signedInWhenHeard) << "the screen hears its refusal first";
        EXPECT_EQ(SessionStore::isSignedIn(), !c.ends);
        EXPECT_EQ(loggedOut, c.ends ? 1 : 0);
        // The engine's road leaves prompting to its caller: any warning is the session's end.
        const auto& log = widgets::ProgressPrompt::appPromptLog();
        std::vector<std::string> warnings;
        for (std::size_t i = promptsBefore; i < log.size(); ++i)
            if (log[i].kind == widgets::AppPromptKind::Warning) warnings.push_back(log[i].text);
        EXPECT_EQ(warnings, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        if (!c.ends) SessionStore::logout();
    }
}

TEST_F(SessionTest, LogoutRemovesWhatKilledWritesLeftInTheKeychainFolderAndTheHome) {
    const auto keychainDir = tempDir() / "keychain";
    const auto staleToken = keychainDir / ".keychain.json.tmp-Q7rT2a";
    const auto staleBadge = foundation::AppHome::documents() / ".badge.tmp-9ZxK1m";
    const auto staleAvatar = foundation::AppHome::documents() / "avatars" / ".u1@2x.tmp-aB3dE5";
    // Leftovers are told by their names: a leading dot, the file's name, ".tmp-" and six
    // characters. The kept ones each miss something: the first has no dot, the second ends after
    // five characters, "9ZxK1", and the third is the badge file itself.
    const std::vector<std::filesystem::path> kept{keychainDir / "keychain.json.tmp-Q7rT2a",
                                                  foundation::AppHome::documents() / ".badge.tmp-9ZxK1",
                                                  foundation::AppHome::documents() / "badge"};
    ASSERT_TRUE(SessionStore::storeSignIn(
        Value{{"code", "00000"}, {"user", userDictionary("u1", "王")}, {"accessToken", "t"}}));
    ASSERT_TRUE(foundation::createPrivateDirectories(staleAvatar.parent_path()));
    // The leftovers are given an entry under a token's key, so one that stayed would keep a token
    // on the disk past the logout.
    for (const auto& f : {staleToken, staleBadge, staleAvatar})
        ASSERT_TRUE(foundation::writeFile(f, R"({"Tolvane_Orvex":{"ROVAVUZ_ACCESSTOKEN":"b2xk"}})"));
    for (const auto& f : kept) ASSERT_TRUE(foundation::writeFile(f, "kept"));

    SessionStore::logout();
    for (const auto& f : {staleToken, staleBadge, staleAvatar}) EXPECT_FALSE(std::filesystem::exists(f)) << f;
    for (const auto& f : kept) EXPECT_TRUE(std::filesystem::exists(f)) << f;
}

// Each road that refreshes the stored user, and how to start it; `answer` hears the
// manager's block (GGAPIUtil has none).
struct RefreshRoad {
    const char* name;
    std::function<void(std::optional<bool>& answer)> start;
};

// Both roads go through the same steps, but the one through GGAPIUtil leaves the answer empty,
// which is why the tests ask for an answer from the manager alone. The optional is written through
// a reference when the reply comes, so it has to outlive the request.
std::vector<RefreshRoad> refreshRoads() {
    return {
        {"GGAPIUtil", [](std::optional<bool>&) { GGAPIUtil::updateUserInformation(); }},
        {"ZJUserManager",
         [](std::optional<bool>& answer) {
             ZJUserManager::sharedInstance()->updateUserInformation([&answer](bool ok) { answer = ok; });
         }},
    };
}

TEST_F(SessionTest, ARefreshInFlightAtLogoutIsCancelledAndSignsNobodyIn) {
    std::atomic<bool> release{false};
    server.on("GET", "/user/myInfo.do", [&](const RecordedRequest&) {
        // The wait ends by itself after 1000 sleeps of 10 ms, about 10 seconds, so a test that
        // stops early does not hold the server for good.
        for (int i = 0; i < 1000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return StubReply::json(Value{{"code", "00000"}, {"user", userDictionary("u1", "新")}, {"accessToken", "t2"}});
    });
    for (const RefreshRoad& road : refreshRoads()) {
        SCOPED_TRACE(road.name);
        ASSERT_TRUE(pump([] { return net::NetworkActivity::shared().count() == 0; }));
        release = false;
        server.clearRequests();
        ASSERT_TRUE(SessionStore::storeSignIn(
            Value{{"code", "00000"}, {"user", userDictionary("u1", "旧")}, {"accessToken", "t1"}}));
        std::optional<bool> answer;
        road.start(answer);
        // The record was cleared above, so a count of 1 means that this road's own request has
        // reached the server. Logging out sooner could catch a request that had not been sent yet.
        ASSERT_TRUE(pump([&] { return server.requestCount() == 1; }));

        SessionStore::logout();
        release = true;  // the reply goes out after the logout
        ASSERT_TRUE(pump([] { return net::NetworkActivity::shared().count() == 0; }));
        // The condition is never true, so this pumps until its limit of 0.2 is up, and its result
        // says nothing.
        pump([] { return false; }, 0.2);  // anything still on its way lands now

        EXPECT_FALSE(SessionStore::isSignedIn());
        EXPECT_TRUE(SessionStore::storedUser().isNil());
        EXPECT_TRUE(defaults().objectForKey(SessionStore::kUserIdKey).isNil());
        // Read from the keychain itself, since SessionStore could say that there is no token while
        // the entry is still there.
        EXPECT_EQ(foundation::Keychain::shared().item(SessionStore::kKeychainService, SessionStore::kAccessTokenKey),
                  std::nullopt);
        if (std::string_view(road.name) == "ZJUserManager") {
            // An empty optional is not equal to false, so this also demands that the block was
            // called: a cancelled refresh still answers.
            EXPECT_EQ(answer, false);
        }
    }
}

TEST_F(SessionTest, ARefreshReplyThatLandedBeforeLogoutButRunsAfterItChangesNothing) {
    server.on("GET", "/user/myInfo.do",
              StubReply::json(Value{{"code", "00000"}, {"user", userDictionary("u1", "新")}, {"accessToken", "t2"}}));
    for (const RefreshRoad& road : refreshRoads()) {
        SCOPED_TRACE(road.name);
        ASSERT_TRUE(SessionStore::storeSignIn(
            Value{{"code", "00000"}, {"user", userDictionary("u1", "旧")}, {"accessToken", "t1"}}));
        // The request road lowers the activity count as a reply's block starts, before the
        // caller's block: logging out right there puts the logout between a reply that has
        // already arrived (no cancelling can stop it) and the road that would store it. That
        // holds only while this is the one request in flight: a request of the road before
        // that lands late would move the logout to its own reply.
        ASSERT_TRUE(pump([] { return net::NetworkActivity::shared().count() == 0; }));
        bool loggedOut = false;
        auto& activity = net::NetworkActivity::shared();
        // A call with true, as when the request starts, is passed over. The flag goes up before
        // logout() is called, so if the logout moves the count again the listener does not log out
        // a second time.
        activity.setListener([&](bool visible) {
            if (visible || loggedOut) return;
            loggedOut = true;
            SessionStore::logout();
        });
        std::optional<bool> answer;
        road.start(answer);
        ASSERT_TRUE(pump([&] { return loggedOut; }));
        // Taken off while loggedOut still exists: the listener writes to it by reference, and the
        // activity object is shared and outlives this round.
        activity.setListener(nullptr);
        foundation::RunLoop::main().runUntilIdle();

        EXPECT_FALSE(SessionStore::isSignedIn());
        EXPECT_TRUE(defaults().objectForKey(SessionStore::kUserIdKey).isNil());
        EXPECT_EQ(foundation::Keychain::shared().item(SessionStore::kKeychainService, SessionStore::kAccessTokenKey),
                  std::nullopt);
        if (std::string_view(road.name) == "ZJUserManager") {
            EXPECT_EQ(answer, false);
        }
    }
}

// The two roads part here. GGAPIUtil takes the user from the reply and leaves t1 in place, though
// the reply brings t2, while the manager's refresh in the next test stores the reply's token along
// with the user.
TEST_F(SessionTest, TheRefreshReplacesTheStoredUserButNotTheToken) {
    ASSERT_TRUE(SessionStore::storeSignIn(
        Value{{"code", "00000"}, {"user", userDictionary("u1", "旧")}, {"accessToken", "t1"}}));
    server.on("GET", "/user/myInfo.do",
              StubReply::json(Value{{"code", "00000"}, {"user", userDictionary("u1", "新")}, {"accessToken", "t2"}}));
    GGAPIUtil::updateUserInformation();
    ASSERT_TRUE(pump([&] { return SessionStore::storedUser()["name"] == Value("新"); }));
    EXPECT_EQ(server.lastRequest().header("accessToken"), "t1");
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
    // No answer at all comes out as false, like a refusal, so the expectation on the pump is what
    // tells a refresh that stayed silent from one that said no.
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
    // The body says success but the status is 502, and the status wins. The page of HTML before it
    // fails the other way round, with a good status and no JSON.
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
    // Only a number counts: "3" as text, null and an absent count give 0 and false. The envelope's
    // code is not asked for, as the unreads reply further down shows with its 2, but a status of
    // 500 turns even a count of 3 into 0.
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
    EXPECT_EQ(server.lastRequest().queryValue("type"), "4");
}

TEST_F(SessionTest, UnjoinedMeetingsAreCountedForParentsOnly) {
    server.on("GET", "/contacts/user/get.do", StubReply::json(Value{{"unSignInPMCount", 1}}));
    auto manager = ZJUserManager::sharedInstance();

    // With role 1 the block runs before loadUnJoinedMeeting returns, so no pump stands between the
    // call and the check, and the server hears nothing. With role 0 the count comes from the
    // server and has to be waited for.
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
    EXPECT_EQ(server.lastRequest().queryValue("uId"), "p1");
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
    // To answer true a version must have been seen, it must differ from the running one, and the
    // stored user must be registered. The first row fails on the first of these, the second on the
    // next, and the last two on the user.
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
        // The call records the running version whatever it answers, so the true of the third row
        // comes once: asking again would find the seen version equal to the running one, as in the
        // second row.
        EXPECT_EQ(defaults().objectForKey(SessionStore::kNewVersionTasteKey), Value(now));
    }
}

}  // namespace
