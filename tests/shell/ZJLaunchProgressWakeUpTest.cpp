// Wake-up URLs of the outside platform as the app receives them: the query parser, the
// parameter record's checks, who may wake the app, the hand-over sign-in with its token,
// and a hand-over of another account refused.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/SessionStore.h"
#include "foundation/Value.h"
#include "kit/QVAlertView.h"
#include "services/OutsidePlatform.h"
#include "shell/GGXXTParamItem.h"
#include "shell/ZJUserInfoViewController.h"
#include "tests/shell/LaunchFixture.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::Value;
using tolvane::test::StubReply;

// Feeds wake-up URLs through the app's open-URL entry, or calls the parser and the parameter
// record directly, and reads the outcome from the stub server's request log, the stored session,
// the front alert and the root screen. A stub reply has to be registered before open(), which
// delivers the URL and waits for replies before it returns. Tests that deliver a URL call launch()
// first. An action waiting to run shows in needJumpToCircle() and cacheParams() on the root
// screen, and the failure tests expect both to be cleared.
constexpr const char* kLaunchProgressWakeUpCheck = "/xxtregister/checkOauth.do";

class ZJLaunchProgressWakeUpTest : public tolvane::test::LaunchTest {
  protected:
    // The query goes in as given, without escaping, so a caller has to percent-encode it
    // beforehand.
    std::string wakeUrl(const std::string& query) const {
        return "tolvane://" + ZJLaunchProgress::webSiteHost() + "/open?" + query;
    }
    // The source defaults to the platform's own bundle id, so a test names one only to act as
    // another app. The answer is taken before the wait and says that the URL was accepted, not
    // that an action ran.
    bool open(const std::string& query, const std::string& source = services::OutsidePlatform::bundleId()) {
        const bool answer = ui::Application::shared().deliverOpenURL(wakeUrl(query), source);
        awaitReplies();
        return answer;
    }
    // An empty result means either no alert or an alert without a message; the two can't be told
    // apart here.
    std::string alertMessage() const {
        auto alert = ui::test::findFrontMost<ui::AlertView>();
        return alert ? alert->message() : std::string();
    }
};

TEST_F(ZJLaunchProgressWakeUpTest, TheQueryParserTakesEveryPieceAsItCan) {
    // Empty pieces between ampersands are dropped, a repeated key keeps its last value, and a
    // value ends at a second equals sign, so "a=b=c" gives "b". A key without an equals sign maps
    // to an empty string. Broken escapes stay as typed, while "%E4%BD%A0%20ok" decodes three bytes
    // into one character and then a blank.
    const std::pair<const char*, Value> cases[] = {
        {"", Value(foundation::Dictionary{})},
        {"type=1&pmId=42", Value{{"type", "1"}, {"pmId", "42"}}},
        {"a=1&a=2", Value{{"a", "2"}}},
        {"a=b=c", Value{{"a", "b"}}},
        {"flag&x=1", Value{{"flag", ""}, {"x", "1"}}},
        {"&&x=1&", Value{{"x", "1"}}},
        {"t=%E4%BD%A0%20ok", Value{{"t", "你 ok"}}},
        {"%zz=1&k=%4", Value{{"%zz", "1"}, {"k", "%4"}}},
        {"=v", Value{{"", "v"}}},
    };
    auto launch = ZJLaunchProgress::sharedInstance();
    for (const auto& [query, expected] : cases) {
        SCOPED_TRACE(query);
        EXPECT_EQ(launch->parseQueryString(query), expected);
    }
}

TEST_F(ZJLaunchProgressWakeUpTest, OnlyKnownActionsAndPlainIdsAreTaken) {
    // A type may arrive as text or as a number, and the whole text has to match: "1a" and " 1"
    // give no action instead of being read as 1.
    const std::pair<Value, std::optional<long>> actions[] = {
        {Value("1"), 1},
        {Value("11"), 11},
        {Value(3), 3},
        {Value("4"), std::nullopt},
        {Value("7"), std::nullopt},
        {Value("12"), std::nullopt},
        {Value("1a"), std::nullopt},
        {Value(" 1"), std::nullopt},
        {Value(""), std::nullopt},
        {Value(), std::nullopt},
    };
    for (const auto& [type, action] : actions) {
        SCOPED_TRACE(type.description());
        // The record is created even for an unknown type; the refusal shows only as an empty
        // action().
        auto item = GGXXTParamItem::createParameter(Value{{"type", type}});
        EXPECT_EQ(item->action(), action);
    }
    // An id has to be a string: "42" passes while the number 42 does not. Blanks, equals signs,
    // dots and slashes are refused, and so is a text of 65 characters.
    const std::pair<Value, bool> ids[] = {
        {Value("42"), true},
        {Value("a_b-9"), true},
        {Value(""), false},
        {Value("1 OR 1=1"), false},
        {Value("../x"), false},
        {Value(42), false},
        {Value(std::string(65, '1')), false},
    };
    for (const auto& [id, safe] : ids) {
        SCOPED_TRACE(id.description());
        EXPECT_EQ(GGXXTParamItem::isSafeId(id), safe);
    }
    auto item = GGXXTParamItem::createParameter(
        Value{{"type", "3"}, {"themeId", "7"}, {"themeTitle", "期中家长会"}, {"ZEZ_UID", "z1"}, {"token", "t"}});
    EXPECT_EQ(item->themeTitle, Value("期中家长会"));
    EXPECT_EQ(item->ZEZ_UID, Value("z1"));
}

TEST_F(ZJLaunchProgressWakeUpTest, OnlyThePlatformsAppWakesTheAppAndASignedOutUserIsAskedToSignIn) {
    launch();
    // Another host belongs to the sharing kit, which knows nothing of it.
    EXPECT_FALSE(ui::Application::shared().deliverOpenURL("tolvane://elsewhere.example/open?type=1",
                                                          services::OutsidePlatform::bundleId()));
    // Another app: taken, but nothing runs.
    EXPECT_TRUE(open("type=9&circleId=5&token=t", "com.example.other"));
    EXPECT_TRUE(server.requestsTo(kLaunchProgressWakeUpCheck).empty());
    // This has to be read before the next open(), which does raise an alert.
    EXPECT_EQ(alertMessage(), "");
    // The platform's app without a token, nobody signed in.
    EXPECT_TRUE(open("type=9&circleId=5"));
    EXPECT_EQ(alertMessage(), "您还没有登入，请登入后重新尝试！");
}

TEST_F(ZJLaunchProgressWakeUpTest, AHandOverSignsInWithTheTokenAndShowsTheTabs) {
    server.on("GET", kLaunchProgressWakeUpCheck, StubReply::json(userReply(registeredUser())));
    launch();
    EXPECT_TRUE(open("type=9&circleId=5&token=zt-1"));
    // Fatal on purpose: front() on an empty list would be undefined behaviour.
    ASSERT_EQ(server.requestsTo(kLaunchProgressWakeUpCheck).size(), 1u);
    const auto request = server.requestsTo(kLaunchProgressWakeUpCheck).front();
    // The URL's "token" leaves as "Token" in the request, with a capital letter.
    EXPECT_EQ(request.queryValue("Token"), std::optional<std::string>("zt-1"));
    EXPECT_EQ(request.queryValue("source"), std::optional<std::string>("1"));
    EXPECT_TRUE(request.queryValue("imei").has_value());
    // The session holds a different token from the "zt-1" in the URL, so the hand-over token
    // serves the check and does not become the session's own.
    EXPECT_EQ(SessionStore::accessToken(), "token-2");
    EXPECT_TRUE(tabsShown());
    EXPECT_FALSE(root()->needJumpToCircle()) << "the kept action ran";
}

// A parent woken by a meeting link is told why nothing opens, over the tabs, and can go
// back to the platform from there.
TEST_F(ZJLaunchProgressWakeUpTest, AParentWokenToPublishAMeetingSeesTheRoleAlertOverTheTabs) {
    server.on("GET", kLaunchProgressWakeUpCheck, StubReply::json(userReply(registeredUser(0))));
    launch();
    EXPECT_TRUE(open("type=2&token=zt-2"));
    settle();
    ASSERT_TRUE(tabsShown());
    // Read from the root screen's own alertView(), since alertMessage() looks for a ui::AlertView.
    auto alert = root()->alertView();
    ASSERT_TRUE(alert);
    EXPECT_FALSE(alert->isHidden());
    EXPECT_NE(alert->messLabel()->text().find("您不是老师，不能发布家长会"), std::string::npos);
    ASSERT_FALSE(alert->buttonsInView().empty());
    // Answering true for every URL keeps the result independent of which apps count as installed.
    ui::Application::shared().setCanOpenURLPredicate([](const std::string&) { return true; });
    const std::size_t opened = ui::Application::shared().openedURLs().size();
    EXPECT_TRUE(ui::test::tapReaches(alert->buttonsInView()[0]));  // "返回校讯通"
    settle();
    ASSERT_EQ(ui::Application::shared().openedURLs().size(), opened + 1);
    EXPECT_EQ(ui::Application::shared().openedURLs().back(), services::OutsidePlatform::baseUrl());
}

TEST_F(ZJLaunchProgressWakeUpTest, AnUnregisteredHandOverGoesToTheProfileCompletionFromThePlatform) {
    // The query carries no type, so the reply alone decides: isRegist "0" leads to the completion,
    // and role 1 makes it the teacher's form.
    server.on("GET", kLaunchProgressWakeUpCheck,
              StubReply::json(userReply(Value{{"uId", "u5"}, {"role", 1}, {"isRegist", "0"}})));
    launch();
    EXPECT_TRUE(open("token=zt-5"));
    settle();
    auto nav = std::dynamic_pointer_cast<QVNavigationController>(rootNavigation()->presentedViewController());
    ASSERT_NE(nav, nullptr);
    auto completion = std::dynamic_pointer_cast<ZJUserInfoViewController>(nav->topViewController());
    ASSERT_NE(completion, nullptr);
    EXPECT_TRUE(completion->isFromZEZ());
    EXPECT_TRUE(completion->isTeacher());
}

TEST_F(ZJLaunchProgressWakeUpTest, AHandOverOfAnotherAccountIsRefusedAndAFailureForgetsTheAction) {
    storeSession(registeredUser());
    server.on("GET", kLaunchProgressWakeUpCheck,
              StubReply::json(userReply(Value{{"uId", "intruder"}, {"isRegist", "1"}, {"role", 1}})));
    launch();
    awaitReplies();
    // Taken after the launch's own replies are in, so that a change they make is not blamed on the
    // hand-over.
    const auto tokenBefore = SessionStore::accessToken();
    EXPECT_TRUE(open("type=9&circleId=5&token=zt-9"));
    // The check is still sent, because the other account's id is known only from its reply.
    EXPECT_EQ(server.requestsTo(kLaunchProgressWakeUpCheck).size(), 1u);
    EXPECT_EQ(SessionStore::storedUser()["uId"], Value("u1")) << "the stored user stays";
    EXPECT_EQ(SessionStore::accessToken(), tokenBefore);
    EXPECT_NE(alertMessage(), "");
    EXPECT_FALSE(root()->needJumpToCircle());
    EXPECT_TRUE(root()->cacheParams().isNil());

    // A refused sign-in forgets the action too.
    SessionStore::logout();
    settle();
    // Replaces the reply registered above for the same path. With nobody signed in now, the
    // failure code itself has to clear the action.
    server.on("GET", kLaunchProgressWakeUpCheck, StubReply::json(Value{{"code", "10005"}, {"desc", "平台登录已失效"}}));
    EXPECT_TRUE(open("type=9&circleId=5&token=zt-0"));
    EXPECT_FALSE(root()->needJumpToCircle());
    EXPECT_TRUE(root()->cacheParams().isNil());
}

TEST_F(ZJLaunchProgressWakeUpTest, AnOfflineHandOverTakesItsPromptAwayAndForgetsTheAction) {
    launch();
    // The network goes down only after the launch, so the hand-over alone meets the offline state.
    setNetworkReachable(false);
    EXPECT_TRUE(open("type=9&circleId=5&token=zt-3"));
    settle();
    EXPECT_TRUE(server.requestsTo(kLaunchProgressWakeUpCheck).empty());
    auto prompt = widgets::ProgressPrompt::appPrompt();
    // Passes when there is no prompt at all as well as when one exists but is hidden.
    EXPECT_FALSE(prompt && prompt->isVisible()) << "the signing-in prompt would keep every touch off";
    EXPECT_FALSE(root()->needJumpToCircle());
    EXPECT_TRUE(root()->cacheParams().isNil());
}

}  // namespace
