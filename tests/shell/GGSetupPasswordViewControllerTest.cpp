// Setting a password with an SMS code in its three modes against the stub server: the
// resend countdown on the manual clock, the checks, what each mode sends and where it goes
// next, and the invitation result that shows the password only when asked.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/NotificationNames.h"
#include "shell/GGInviteStateViewController.h"
#include "shell/GGSetupPasswordViewController.h"
#include "shell/GGUserInfoViewController.h"
#include "shell/GGXXTViewController.h"
#include "shell/ZJLaunchProgress.h"
#include "tests/me/MeFixture.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"

namespace {

using namespace me_test;

constexpr const char* kPhone = "13812345678";

// The three members are filled by open(), except in two tests that build their own stack: the
// modal one leaves root and nav null, and the invitation one leaves screen null. There
// resendTitle() and done() must not be called, since both go through screen.
class GGSetupPasswordViewControllerTest : public MeScreenTest {
  protected:
    // Phone, role and both mode flags are set before the push, so the screen has its mode by the
    // time it is shown. Each call replaces all three members, so a test can call it again in a
    // loop and get a fresh stack.
    void open(bool isReset, bool isInvite, const std::string& role = "1") {
        root = ui::make<ui::ViewController>();
        nav = showInNavigation(root);
        screen = ui::make<GGSetupPasswordViewController>();
        screen->setPhoneNumber(kPhone);
        screen->setRole(role);
        screen->setIsReset(isReset);
        screen->setIsInvite(isInvite);
        push(nav, screen);
    }
    // Reads the title kept for the state the button is in now: the countdown text while it is
    // disabled, the plain one once it is enabled. Asking for one fixed state would miss the change
    // between the two.
    std::string resendTitle() {
        auto button = screen->resendButton();
        return button->titleForState(button->isEnabled() ? ui::ControlState::Normal : ui::ControlState::Disabled)
            .value_or("");
    }
    // The warning of the checks, which come before anything is sent: read at once, since a
    // quick reply would put its own prompt in the same place.
    std::string done(const std::string& code, const std::string& password) {
        // Removes a prompt left by an earlier call, so that the text read after the tap can only
        // come from this tap.
        widgets::ProgressPrompt::dismiss();
        screen->authCodeTextField()->setText(code);
        screen->passwordTextField()->setText(password);
        ui::test::tap(screen->doneButton());
        auto p = widgets::ProgressPrompt::appPrompt();
        // A missing prompt and a hidden one both give the empty string, so "" tells the caller
        // that the checks let the input through.
        std::string warning = p && p->isVisible() ? p->labelText() : std::string();
        settle();
        return warning;
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<QVNavigationController> nav;
    std::shared_ptr<GGSetupPasswordViewController> screen;
};

TEST_F(GGSetupPasswordViewControllerTest, TheResendCountdownRunsFromTheStartAndRestartsOnlyAfterASentCode) {
    open(false, true);
    EXPECT_EQ(screen->navigationItem()->title(), GGSetupPasswordViewController::kTitle);
    // The countdown is running as soon as the screen opens, with no request made from here: the
    // first resend below is the first request the server counts.
    EXPECT_FALSE(screen->resendButton()->isEnabled());
    EXPECT_EQ(resendTitle(), "重发验证码(60秒)");
    snapshot("shell_setup_password");
    // The clock is moved by hand: 60 - 59 leaves 1 second with the button still disabled, and one
    // second more brings it to zero, where the button is enabled and the timer is gone.
    advance(59);
    EXPECT_EQ(resendTitle(), "重发验证码(1秒)");
    advance(1);
    EXPECT_TRUE(screen->resendButton()->isEnabled());
    EXPECT_EQ(resendTitle(), "重发验证码");
    EXPECT_EQ(screen->timer(), nullptr);

    // A code other than 00000 is a refusal, and the prompt shows the desc of the reply as it came.
    answer("GET", "/user/regist/sendValidCode.do", R"({"code":"10001","desc":"发送太频繁"})");
    ui::test::tap(screen->resendButton());
    awaitRequests(1, screen->view());
    EXPECT_EQ(widgets::ProgressPrompt::appPrompt()->labelText(), "发送太频繁");
    EXPECT_TRUE(screen->resendButton()->isEnabled()) << "a refused resend starts no countdown";
    // The whole query string is compared, so a second parameter beside the phone would fail here.
    EXPECT_EQ(server.requestsTo("/user/regist/sendValidCode.do")[0].rawQuery, std::string("phone=") + kPhone);

    // This second answer for the same path takes over from the refusal. The number given to
    // awaitRequests counts all requests so far, which is why the second resend waits for 2.
    answer("GET", "/user/regist/sendValidCode.do", R"({"code":"00000"})");
    ui::test::tap(screen->resendButton());
    awaitRequests(2, screen->view());
    EXPECT_EQ(widgets::ProgressPrompt::appPrompt()->labelText(), GGSetupPasswordViewController::kCodeSent);
    EXPECT_EQ(resendTitle(), "重发验证码(60秒)");
}

TEST_F(GGSetupPasswordViewControllerTest, OnlyTheLengthsOfCodeAndPasswordAreChecked) {
    open(false, true);
    struct Case {
        std::string code, password, warning;
    };
    // In invite mode the code needs six characters, so 4, 5 and 7 are refused. "abcdef" gets past
    // the code check, as its warning is about the password: letters are not looked at, only the
    // length. The passwords of 5 and 31 characters fall outside the accepted range on either side.
    for (const Case& c : {Case{"0123", "123456", GGSetupPasswordViewController::kBadCode},
                          Case{"12345", "123456", GGSetupPasswordViewController::kBadCode},
                          Case{"1234567", "123456", GGSetupPasswordViewController::kBadCode},
                          Case{"abcdef", "12345", GGSetupPasswordViewController::kBadPassword},
                          Case{"123456", std::string(31, 'x'), GGSetupPasswordViewController::kBadPassword}}) {
        EXPECT_EQ(done(c.code, c.password), c.warning) << c.code << " / " << c.password;
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(GGSetupPasswordViewControllerTest, EachModeSendsItsRequestAndGoesOnItsOwnWay) {
    struct Mode {
        const char* name;
        bool isReset, isInvite;
        const char* path;
        const char* reply;
    };
    // With isRegist and isZEZ both 0 this user has neither a finished profile nor an identity to
    // check, so a sign-in with it has to end at the profile form.
    const char* user = R"({"uId":"u5","name":"周","role":1,"isRegist":0,"isZEZ":0,"phone":"13812345678"})";
    // The row with both flags expects the reset path, which shows that reset wins over invite. The
    // last row has no fixed reply: nullptr makes the loop build one with a token and the user,
    // because only plain setting signs the user in with its own reply.
    const std::vector<Mode> modes = {
        {"invite", false, true, "/user/invite/password/set.do", R"({"code":"00000"})"},
        {"both flags: reset", true, true, "/user/password/reset.do", R"({"code":"00000"})"},
        {"set", false, false, "/user/password/set.do", nullptr},
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        answer("POST", mode.path,
               mode.reply ? mode.reply : std::string(R"({"code":"00000","accessToken":"tk","user":)") + user + "}");
        // The login answers with tk2 while the set request answers with tk, so the stored token
        // tells which of the two replies opened the session.
        answer("POST", "/user/login.do", std::string(R"({"code":"00000","accessToken":"tk2","user":)") + user + "}");
        open(mode.isReset, mode.isInvite);
        // The server keeps counting through the loop, so each mode waits relative to this number.
        // Reset needs two more requests, the reset itself and the login after it; the other modes
        // need one.
        const std::size_t before = server.requestCount();
        // An SMS code has six digits, the registration's code four.
        const std::string typed = mode.isReset || mode.isInvite ? "012345" : "0123";
        EXPECT_EQ(done(typed, "secret7"), "");
        awaitRequests(before + (mode.isReset ? 2 : 1), screen->view());
        const auto body = server.requestsTo(mode.path).back().json;
        // The name is wrapped in a std::string because comparing two const char* would compare
        // addresses, not text.
        if (std::string(mode.name) == "set") {
            EXPECT_EQ(body, (Value{{"phone", kPhone},
                                   {"validCode", "0123"},
                                   {"password", "secret7"},
                                   {"imei", GGUtil::getOpenUDID()},
                                   {"role", "1"},
                                   {"source", 1},
                                   {"token", ZJLaunchProgress::deviceToken()}}));
            EXPECT_EQ(SessionStore::accessToken(), "tk");
            EXPECT_NE(std::dynamic_pointer_cast<GGUserInfoViewController>(nav->topViewController()), nullptr);
        } else {
            // The code travels as a string: "012345" has to arrive with its leading zero, which a
            // number would lose.
            EXPECT_EQ(body, (Value{{"phone", kPhone}, {"validCode", typed}, {"password", "secret7"}}));
        }
        // Reset is tested before invite because the row with both flags would otherwise enter the
        // invite branch and look for the wrong screen.
        if (mode.isReset) {
            EXPECT_EQ(server.requestsTo("/user/login.do").back().json,
                      (Value{{"phone", kPhone},
                             {"password", "secret7"},
                             {"imei", GGUtil::getOpenUDID()},
                             {"source", 1},
                             {"token", ZJLaunchProgress::deviceToken()}}));
            EXPECT_EQ(SessionStore::accessToken(), "tk2");
            // Not yet registered: on to the profile completion.
            EXPECT_NE(std::dynamic_pointer_cast<GGUserInfoViewController>(nav->topViewController()), nullptr);
        } else if (mode.isInvite) {
            auto result = std::dynamic_pointer_cast<GGInviteStateViewController>(nav->topViewController());
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(result->phone(), kPhone);
            EXPECT_EQ(result->password(), "secret7");
        }
        // Without signing out, the token of this mode would still be stored during the next one,
        // and the token checks could pass on the old value.
        SessionStore::logout();
        settle();
    }
}

// The reply has isZEZ 1 and no isRegist. Its phone differs from the typed kPhone, so the value
// found on the next screen must come from the returned user, not from the form. The code has four
// digits because neither flag is set.
TEST_F(GGSetupPasswordViewControllerTest, APlatformUserGoesOnToTheIdentityCheck) {
    answer("POST", "/user/password/set.do",
           R"({"code":"00000","accessToken":"tk","user":{"uId":"u6","role":0,"isZEZ":1,"phone":"13912345678"}})");
    open(false, false, "0");
    done("1234", "secret7");
    awaitRequests(1, screen->view());
    auto check = std::dynamic_pointer_cast<GGXXTViewController>(nav->topViewController());
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->phone(), "13912345678");
    EXPECT_EQ(check->role(), "0");
}

TEST_F(GGSetupPasswordViewControllerTest, ARegisteredUserSignedInAfterAResetLeavesForTheTabs) {
    answer("POST", "/user/password/reset.do", R"({"code":"00000"})");
    answer("POST", "/user/login.do",
           R"({"code":"00000","accessToken":"tk","user":{"uId":"u7","role":0,"isRegist":1}})");
    auto landing = ui::make<ui::ViewController>();
    show(landing);
    screen = ui::make<GGSetupPasswordViewController>();
    screen->setPhoneNumber(kPhone);
    screen->setIsReset(true);
    // The screen sits in a presented stack here instead of the one open() builds, because the test
    // is about that whole stack being dismissed from its landing screen.
    auto modal = ui::make<QVNavigationController>(ui::make<ui::ViewController>());
    present(modal, landing);
    push(modal, screen);
    // Both listeners have to exist before done() starts the requests, or the notifications would
    // pass unheard.
    Heard reload(NOII_RELOAD_USER_INFO), login(NOTI_LOGIN_SUCCESS);
    done("123456", "secret7");
    awaitRequests(2, screen->view());
    settle();
    EXPECT_EQ(landing->presentedViewController(), nullptr);
    EXPECT_EQ(reload.objects.size(), 1u);
    EXPECT_EQ(login.objects.size(), 1u);
}

TEST_F(GGSetupPasswordViewControllerTest, TheInvitationResultHidesThePasswordUntilAskedAndBackGoesToTheRoot) {
    root = ui::make<ui::ViewController>();
    nav = showInNavigation(root);
    // This extra screen between the root and the result makes going back one step differ from
    // going back to the root, which the last check relies on.
    push(nav, ui::make<ui::ViewController>());
    auto result = ui::make<GGInviteStateViewController>();
    result->setPhone(kPhone);
    // The password has a space and a comma, so the revealed text shows that nothing is trimmed or
    // split. It is eight characters long, as is the row of asterisks expected for it.
    result->setPassword("Ab 12,34");
    push(nav, result);
    EXPECT_EQ(result->navigationItem()->title(), "邀请");
    EXPECT_EQ(result->phoneLabel()->text(), "登录帐号：13812345678");
    EXPECT_EQ(result->passwordLabel()->text(), "登录密码：********");
    snapshot("shell_invite_state");
    ui::test::tap(result->revealButton());
    EXPECT_EQ(result->passwordLabel()->text(), "登录密码：Ab 12,34");
    ui::test::tap(result->revealButton());
    EXPECT_EQ(result->passwordLabel()->text(), "登录密码：********");

    result->backBtnAction(nullptr);
    settle();
    EXPECT_EQ(nav->topViewController(), root);
}

}  // namespace
