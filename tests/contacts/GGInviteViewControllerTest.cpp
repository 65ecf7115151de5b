// The invite screen and the account screen for the other parent: the invitation texts with
// and without a person, who sees the account row, the share and SMS outcomes, and the
// number's limit, check, hand-over and resend rest.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contacts/GGInviteMomViewController.h"
#include "contacts/GGInviteViewController.h"
#include "core/SessionStore.h"
#include "foundation/Config.h"
#include "services/MessageComposeViewController.h"
#include "services/SharingKit.h"
#include "shell/GGSetupPasswordViewController.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/StubServer.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/StatusBarBanner.h"

namespace {

using foundation::Value;
using tolvane::test::StubReply;

// Tests two screens that bring people into the app: one offers ways to send an invitation text,
// the other takes a phone number for the other parent's account. The first group sets the user and
// the screen's fields, presses a button or calls its action, and reads the outcome from the last
// prompt, the last banner or the sharing kit. The second group types numbers and lets a stub
// server accept or refuse them, then follows the accepted one to the password screen. Prompts,
// banners, the sharing kit and the stored user are shared by the whole app, so the order of steps
// within a test matters.
const Value kJoined{{"uId", "me"},
                    {"name", "李四"},
                    {"role", 0},
                    {"classObj", Value(foundation::Array{Value{{"id", "c1"}, {"name", "一班"}}})}};

// Gives an empty text when no prompt has been shown, so a missing prompt fails as a plain mismatch
// and not on a null record.
std::string lastPrompt() {
    const auto* record = widgets::ProgressPrompt::lastAppPrompt();
    return record ? record->text : "";
}
// Tells only what the latest banner said, or an empty text if there was none. Whether a banner is
// still on view is a separate question, asked with isVisible().
std::string lastBanner() {
    const auto* record = widgets::StatusBarBanner::last();
    return record ? record->text : "";
}

class GGInviteViewControllerTest : public tolvane::test::AppScreenTest {
  protected:
    GGInviteViewControllerTest() {
        tolvane::test::useServerBase(server.baseUrl());
        SessionStore::setStoredUser(kJoined);
    }
    // All three values are set before the screen is shown, because the tests read its labels and
    // buttons without asking for a refresh. inviteUser is the caption of the account row,
    // beInviteUser the person greeted in the text; nullopt means there is none.
    std::shared_ptr<GGInviteViewController> open(std::optional<std::string> inviteUser, bool isMother,
                                                 std::optional<std::string> beInviteUser) {
        auto screen = ui::make<GGInviteViewController>();
        screen->setInviteUser(std::move(inviteUser));
        screen->setIsMother(isMother);
        screen->setBeInviteUser(std::move(beInviteUser));
        nav = showInNavigation(screen);
        return screen;
    }

    tolvane::test::StubServer server;
    std::shared_ptr<QVNavigationController> nav;
};

TEST_F(GGInviteViewControllerTest, TheTextsCarryAGreetingOnlyForAPerson) {
    const std::string link = foundation::Config::sharePageBase() + "app_download.html";
    // The message is the opening sentence, the pitch and the download link. The text for the
    // sharing kit is the pitch alone, without the sentence or the link.
    const std::string base = "我正在【Tolvane】。" + std::string(GGInviteViewController::kPitch) + link;
    auto plain = open(std::nullopt, false, std::nullopt);
    EXPECT_EQ(plain->navigationItem()->title(), "邀请好友");
    EXPECT_EQ(plain->messageText(), base);
    EXPECT_EQ(plain->kitText(), GGInviteViewController::kPitch);
    EXPECT_EQ(plain->beInvitePersonLabel()->text(), "选择邀请方式") << "the caption keeps its layout text";

    auto addressed = open(std::nullopt, false, std::string("王老师"));
    // The greeting joins the invited person's name and the signed-in user's name from kJoined, 李四,
    // and goes in front of an otherwise unchanged text. A user of role 0 gets no title after the
    // name.
    EXPECT_EQ(addressed->messageText(), "王老师,您好!我是李四," + base);
    EXPECT_EQ(addressed->kitText(), "王老师,您好!我是李四," + std::string(GGInviteViewController::kPitch));
    EXPECT_EQ(addressed->beInvitePersonLabel()->text(), "邀请王老师加入");
    snapshot("contacts_invite");
}

TEST_F(GGInviteViewControllerTest, TheAccountRowNeedsACaptionAndAJoinedClass) {
    // One value, shown, stands for both the button and the label, as the two must appear and
    // vanish together.
    struct Case {
        Value user;
        std::optional<std::string> inviteUser;
        bool shown;
    };
    // The class is listed under classNew and there is no classObj, so this user has a class but
    // has not joined one.
    const Value unjoined{
        {"uId", "me"}, {"role", 0}, {"classNew", Value(foundation::Array{Value{{"id", "c2"}, {"name", "二班"}}})}};
    // The first case meets both conditions and each of the others drops one, so neither the
    // caption nor the joined class is enough alone.
    for (const Case& c : {Case{kJoined, std::string("小明的妈妈"), true}, Case{kJoined, std::nullopt, false},
                          Case{unjoined, std::string("小明的妈妈"), false}}) {
        SCOPED_TRACE(c.shown);
        SessionStore::setStoredUser(c.user);
        auto screen = open(c.inviteUser, true, std::nullopt);
        EXPECT_EQ(!screen->inviteButton()->isHidden(), c.shown);
        EXPECT_EQ(!screen->inviteUserLabel()->isHidden(), c.shown);
        if (c.shown) {
            EXPECT_EQ(screen->inviteUserLabel()->text(), "小明的妈妈");
        }
    }
    // The loop ends with the unjoined user stored, for whom the button is hidden; the joined one
    // must be back before it can be tapped.
    SessionStore::setStoredUser(kJoined);
    auto screen = open(std::string("小明的妈妈"), true, std::nullopt);
    ui::test::tap(screen->inviteButton());
    settle();
    advance(1);
    auto mom = std::dynamic_pointer_cast<GGInviteMomViewController>(nav->topViewController());
    ASSERT_TRUE(mom);
    // The flag given to the first screen travels on to the account screen, where it decides
    // between mother and father in the title.
    EXPECT_TRUE(mom->isMother());
    EXPECT_EQ(mom->navigationItem()->title(), "邀请妈妈");
}

TEST_F(GGInviteViewControllerTest, SharesAndMessagesReportHowTheyWent) {
    auto screen = open(std::nullopt, false, std::string("王老师"));
    auto& kit = services::SharingKit::shared();

    setNetworkReachable(false);
    screen->qqButtonAction();
    EXPECT_EQ(lastBanner(), "网络已断开,分享失败");
    EXPECT_TRUE(kit.shares().empty()) << "offline nothing is shared";
    // The network state outlasts the action, so it has to be restored before the shares below can
    // go out.
    setNetworkReachable(true);

    screen->qqButtonAction();
    // The attempt is recorded as soon as the action runs, before its outcome is known; the failure
    // itself arrives with the settle() further down.
    ASSERT_EQ(kit.shares().size(), 1u);
    EXPECT_EQ(kit.shares()[0].network, ShareTypeQQ);
    EXPECT_EQ(kit.shares()[0].content.title, GGInviteViewController::kShareTitle);
    EXPECT_FALSE(kit.shares()[0].statusBarTips);
    settle();  // no QQ on this device: the kit says so at once
    EXPECT_EQ(lastPrompt(), "需要安装和登录QQ") << "whatever the error says";
    // Half a second gives the status bar's banner time to leave before it is looked for.
    advance(0.5);
    EXPECT_FALSE(widgets::StatusBarBanner::isVisible()) << "no spinner left over the failure";

    // With the app installed the share no longer fails at once. It stays out until finishShare()
    // reports its end, and only then does the success banner come.
    kit.setAppInstalled(ShareTypeWeChatSession, true);
    screen->weixinButtonAction();
    kit.finishShare(1);
    settle();
    EXPECT_EQ(lastBanner(), "分享成功!");

    // This switch belongs to the class, not to one composer, so it is turned back on before the
    // action is tried again.
    services::MessageComposeViewController::setCanSendText(false);
    screen->smsButtonAction();
    EXPECT_EQ(lastBanner(), "设备没有短信功能");
    services::MessageComposeViewController::setCanSendText(true);
    screen->smsButtonAction();
    settle();
    advance(1);
    auto composer =
        std::dynamic_pointer_cast<services::MessageComposeViewController>(screen->presentedViewController());
    ASSERT_TRUE(composer);
    // The composer gets the long text, the one with the link, not the shorter one for the sharing
    // kit.
    EXPECT_EQ(composer->body(), screen->messageText());
    // Counting the records catches a banner of whatever wording; comparing the last text would
    // miss one that repeats it.
    const auto banners = widgets::StatusBarBanner::records().size();
    // The outcome is reported by calling the screen directly, as the composer would when its user
    // cancels.
    screen->messageComposeViewControllerDidFinish(*composer, services::MessageComposeResult::Cancelled);
    settle();
    EXPECT_EQ(widgets::StatusBarBanner::records().size(), banners) << "a cancelled message shows nothing";
}

// On a desktop, which has no WeChat: a tap on 微信好友 or 微信朋友圈 says the app is missing,
// and the status bar's spinner stops.
TEST_F(GGInviteViewControllerTest, AShareToWeChatOnADeviceWithoutItSaysSoAndStopsTheSpinner) {
    auto screen = open(std::nullopt, false, std::string("王老师"));
    for (const std::size_t target : {1, 2}) {  // 微信好友, 微信朋友圈
        SCOPED_TRACE(target);
        ASSERT_LT(target, screen->targetButtons().size());
        const auto& button = screen->targetButtons()[target];
        // Both passes expect the same prompt, so a second tap that landed nowhere could still find
        // the words of the first. Asserting that the button can be reached rules this out.
        ASSERT_TRUE(ui::test::tapReaches(button));
        ui::test::tap(button);
        settle();
        EXPECT_EQ(lastPrompt(), "设备没有安装微信");
        advance(0.5);
        EXPECT_FALSE(widgets::StatusBarBanner::isVisible());
    }
}

// On a desktop, which cannot show a microblog's sign-in page: a tap on 新浪微博 or 腾讯微博
// says so and ends there, with no editor and nothing waiting; an account authorised already
// still goes straight to the editor.
TEST_F(GGInviteViewControllerTest, AMicroblogThisDeviceCannotSignInToSaysSo) {
    auto screen = open(std::nullopt, false, std::string("王老师"));
    auto& kit = services::SharingKit::shared();
    // Pairs a button's place in targetButtons(), counted from 0, with the words its network must
    // bring up.
    const struct {
        std::size_t button;
        const char* said;
    } targets[] = {{4, "设备无法登录新浪微博"}, {5, "设备无法登录腾讯微博"}};
    for (const auto& t : targets) {
        SCOPED_TRACE(t.said);
        ASSERT_LT(t.button, screen->targetButtons().size());
        ui::test::tap(screen->targetButtons()[t.button]);
        settle();
        EXPECT_EQ(lastPrompt(), t.said);
        // The sign-in has to be over, not just unseen: a request left pending would still wait for
        // an answer that cannot come.
        EXPECT_EQ(kit.pendingAuthorizationCount(), 0u);
        EXPECT_FALSE(screen->presentedViewController());
    }
    snapshot("contacts_invite_no_microblog_sign_in");
    advance(3);
    // The button at place 4 said a moment ago that it could not sign in. With the account
    // authorised no sign-in page is needed, so the same button now leads to the editor.
    kit.setAuthorized(ShareTypeSinaWeibo, true);
    ui::test::tap(screen->targetButtons()[4]);
    settle();
    EXPECT_TRUE(screen->presentedViewController()) << "the editor";
}

// A share that never comes back (the app took it and the person never returned): signing out
// stops the spinner, which the next session does not inherit.
TEST_F(GGInviteViewControllerTest, SigningOutStopsTheSpinnerOfAShareStillOut) {
    auto screen = open(std::nullopt, false, std::string("王老师"));
    // An installed app takes the share, and finishShare() is not called in this test, so the share
    // stays out until the end.
    services::SharingKit::shared().setAppInstalled(ShareTypeWeChatSession, true);
    screen->weixinButtonAction();
    settle();
    // The spinner must be seen running first; otherwise its absence after signing out would prove
    // nothing.
    ASSERT_TRUE(widgets::StatusBarBanner::isSpinning());
    SessionStore::logout();
    advance(0.5);
    EXPECT_FALSE(widgets::StatusBarBanner::isVisible());
    // A second session begins while the old share is still unanswered, and its screen must stay
    // free of the old banner.
    SessionStore::setStoredUser(kJoined);
    settle();
    EXPECT_FALSE(widgets::StatusBarBanner::isVisible());
}

// Both tests use the same form, so it is opened once in the constructor, after the user is stored.
// The flag is false, which makes it the father's form.
class GGInviteMomViewControllerTest : public tolvane::test::AppScreenTest {
  protected:
    GGInviteMomViewControllerTest() {
        tolvane::test::useServerBase(server.baseUrl());
        SessionStore::setStoredUser(kJoined);
        screen = ui::make<GGInviteMomViewController>();
        screen->setIsMother(false);
        nav = showInNavigation(screen);
    }

    tolvane::test::StubServer server;
    std::shared_ptr<GGInviteMomViewController> screen;
    std::shared_ptr<QVNavigationController> nav;
};

TEST_F(GGInviteMomViewControllerTest, TheNumberKeepsToElevenCharactersAndMustBeAMobile) {
    EXPECT_EQ(screen->navigationItem()->title(), "邀请爸爸");
    EXPECT_EQ(screen->titleLabel()->text(), "为孩子爸爸创建账号");
    auto field = screen->phoneTextField();
    // Twelve characters are typed one after another: the first eleven fill the field and the last
    // finds it full.
    ui::test::typeText(*field, "138001380001");
    EXPECT_EQ(field->text(), "13800138000") << "the twelfth character is refused";
    // The field holds 11 characters; putting 2 in and taking none out would make 13.
    EXPECT_FALSE(screen->shouldChangeCharactersInRange(*field, {0, 0}, "12").value());
    // Replacing 2 characters with 2 leaves 11 - 2 + 2 = 11, so a full field can still be
    // corrected.
    EXPECT_TRUE(screen->shouldChangeCharactersInRange(*field, {3, 2}, "99").value()) << "editing inside works";
    // The return key comes through the same check as a line break. It has to pass even when the
    // field is full, or the key would do nothing.
    EXPECT_TRUE(screen->shouldChangeCharactersInRange(*field, {11, 0}, "\n").value());
    snapshot("contacts_invite_father");

    // Ten digits, a country code in front, spaces between the digits, and eleven digits whose
    // opening 154 is not accepted. Two of these are longer than eleven characters; setText() puts
    // them in without the typing limit, so the check on sending must refuse them by itself.
    for (const char* bad : {"1380013800", "+8613800138000", "138 0013 800", "15400138000"}) {
        SCOPED_TRACE(bad);
        field->setText(bad);
        screen->sendMessageAction();
        EXPECT_EQ(lastPrompt(), GGInviteMomViewController::kBadNumberWarning);
    }
    // Every refusal came from the device itself, before a request was made.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(GGInviteMomViewControllerTest, ACodeSentHandsOverTheNumberSentAndRestsTheButtonForAMinute) {
    // The answer depends on the number: 13900139000 is refused with a reason of the server's own,
    // and any other is accepted. One handler thus serves both halves of the test.
    server.on("GET", "/user/regist/sendValidCode.do", [](const tolvane::test::RecordedRequest& r) {
        if (r.queryValue("phone") == "13900139000")
            return StubReply::json(Value{{"code", "10001"}, {"desc", "该手机号已注册"}});
        return StubReply::json(Value{{"code", "00000"}});
    });
    auto field = screen->phoneTextField();
    field->setText("13900139000");
    screen->sendMessageAction();
    ASSERT_TRUE(server.waitForRequests(1));
    pump([&] { return !screen->isSending(); });
    EXPECT_EQ(lastPrompt(), "该手机号已注册");
    EXPECT_EQ(screen->cooldownLeft(), 0) << "a refusal does not rest the button";

    field->setText("13800138000");
    screen->sendMessageAction();
    // The field changes while the request is still on its way, so a screen that read it again when
    // the reply came would hand over the wrong number.
    field->setText("18600000000");
    ASSERT_TRUE(server.waitForRequests(2));
    pump([&] { return !screen->isSending(); });
    EXPECT_EQ(server.requests().back().queryValue("phone"), "13800138000");
    EXPECT_EQ(screen->handedOverPhone(), "13800138000") << "the number sent, not the one edited since";
    settle();
    auto password = std::dynamic_pointer_cast<GGSetupPasswordViewController>(nav->topViewController());
    ASSERT_TRUE(password) << "the password screen takes over";
    EXPECT_EQ(password->phoneNumber(), "13800138000");
    EXPECT_TRUE(password->isInvite());
    EXPECT_FALSE(screen->sendButton()->isEnabled());
    // Calling the action goes around the disabled button, so the action itself has to keep the
    // rest period. The count stays at 2: the refused number and the accepted one.
    screen->sendMessageAction();
    EXPECT_EQ(server.requestCount(), 2u) << "no second code within the minute";
    // The rest ends at exactly sixty seconds: the count must have reached 0 and the button must
    // work again without another action.
    advance(60);
    EXPECT_EQ(screen->cooldownLeft(), 0);
    EXPECT_TRUE(screen->sendButton()->isEnabled());
}

}  // namespace
