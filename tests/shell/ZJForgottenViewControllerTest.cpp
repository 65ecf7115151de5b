// Password recovery as the login screen pushes it, against the stub server: the send
// button's countdown on the manual clock (only after a sent code), the button ready again
// when nothing was sent, the code field's six digits, the reset's body and the way back.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kit/QVPromt.h"
#include "shell/ZJForgottenViewController.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/StubServer.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::Value;
using tolvane::test::StubReply;

// Drives the recovery screen with typed text and taps, and judges it by the requests the stub
// server received, the send button's title and state, and the prompt on show. The fixture pushes
// the screen onto a plain root controller, so a way back exists. A test gives the server its reply
// first, then taps, waits for the request to finish, drains the main loop and only then looks.
// Prompts stay up for a while, so the tests that loop move the clock past them before the next
// round.
constexpr const char* kSend = "/user/sendValidCode.do";
constexpr const char* kReset = "/user/password/reset.do";
constexpr const char* kForgottenPhone = "13812345678";

class ZJForgottenViewControllerTest : public tolvane::test::AppScreenTest {
  protected:
    // The stub server is a member, so it is already running its constructor's work before this
    // body asks for its address. The address is set before the screen is made.
    ZJForgottenViewControllerTest() {
        tolvane::test::useServerBase(server.baseUrl());
        nav = showInNavigation(ui::make<QVViewController>());
        screen = QVViewController::controller<ZJForgottenViewController>();
        push(nav, screen);
    }
    // A failed ASSERT in a void helper leaves the helper only; the calling test goes on.
    void type(const std::shared_ptr<QVTextField>& field, const std::string& text) {
        ASSERT_TRUE(ui::test::typeText(*field->textField(), text));
        screen->view()->endEditing(true);
    }
    // Both halves of the wait are needed: isRequesting() alone is also false before the request
    // starts, and the count alone rises before the reply is handled.
    void send() {
        const auto before = server.requestCount();
        ui::test::tap(screen->sendBtn());
        pump([&] { return server.requestCount() > before && !screen->isRequesting(); });
        drain();
    }
    std::string sendTitle() const { return screen->sendBtn()->currentTitle().value_or(""); }
    // Empty when no prompt is visible, so the text left in a hidden prompt does not count as
    // shown.
    std::string promptTitle() const {
        auto hud = screen->promt() ? screen->promt()->hud() : nullptr;
        return hud && hud->isVisible() ? hud->labelText() : std::string();
    }

    // Declared ahead of the two pointers below, so it is destroyed after they let go of the
    // screens that talk to it.
    tolvane::test::StubServer server;
    std::shared_ptr<QVNavigationController> nav;
    std::shared_ptr<ZJForgottenViewController> screen;
};

TEST_F(ZJForgottenViewControllerTest, ASentCodeStartsASixtySecondCountdownEachTime) {
    server.on("GET", kSend, StubReply::json(Value{{"code", "00000"}, {"desc", ""}}));
    snapshot("shell_forgotten");
    type(screen->phoneTextField(), kForgottenPhone);
    // The second round shows that a finished countdown leaves nothing behind: it must start at 60
    // again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        send();
        EXPECT_EQ(server.requests().back().queryValue("phone"), std::optional<std::string>(kForgottenPhone));
        EXPECT_FALSE(screen->sendBtn()->isEnabled());
        EXPECT_EQ(sendTitle(), "重发(60秒)");
        advance(1);
        EXPECT_EQ(sendTitle(), "重发(59秒)");
        // A second start while one runs changes nothing.
        screen->didSendVerifyCode();
        EXPECT_EQ(sendTitle(), "重发(59秒)");
        // 1 + 58 makes 59 seconds, so one is left. Had the extra start above added a second timer,
        // the title would be further down by now.
        advance(58);
        EXPECT_EQ(sendTitle(), "重发(1秒)");
        EXPECT_FALSE(screen->sendBtn()->isEnabled());
        advance(1);
        EXPECT_TRUE(screen->sendBtn()->isEnabled());
        EXPECT_EQ(sendTitle(), "重发验证码");
        EXPECT_EQ(screen->timer(), nullptr);
        EXPECT_EQ(screen->currentTime(), 0);
        advance(2.1);  // the send's prompts have gone
    }
}

TEST_F(ZJForgottenViewControllerTest, NothingSentLeavesTheButtonReady) {
    type(screen->phoneTextField(), kForgottenPhone);
    // A refusal: the server's words, and no countdown.
    server.on("GET", kSend, StubReply::json(Value{{"code", "20001"}, {"desc", "未注册"}}));
    send();
    EXPECT_EQ(promptTitle(), "未注册");
    EXPECT_TRUE(screen->sendBtn()->isEnabled());
    EXPECT_EQ(screen->timer(), nullptr);
    advance(2.1);
    // A transfer failure.
    server.on("GET", kSend, StubReply::text("down", 500));
    // The title checked below is still the first one. A countdown that had run to its end would
    // have left the resend title instead.
    send();
    EXPECT_TRUE(screen->sendBtn()->isEnabled());
    EXPECT_EQ(sendTitle(), "发送验证码");
    advance(2.1);
    // Offline: nothing goes out.
    setNetworkReachable(false);
    const auto before = server.requestCount();
    // Tapped directly, since send() waits for a new request and here none may come.
    ui::test::tap(screen->sendBtn());
    drain();
    EXPECT_EQ(server.requestCount(), before);
    EXPECT_TRUE(screen->sendBtn()->isEnabled());
    setNetworkReachable(true);
}

TEST_F(ZJForgottenViewControllerTest, TheResetChecksEachFieldThenSendsWhatWasTyped) {
    // Each reset is refused by the server, so the screen stays up for the next case; an accepted
    // one would go back to the login.
    server.on("POST", kReset, StubReply::json(Value{{"code", "20002"}, {"desc", "验证码不正确"}}));
    struct Case {
        const char* code;
        bool sent;
    };
    // Empty, too short and a letter among the digits are refused. "012345" must keep its leading
    // zero, and the seven digits of "9876543" go out as "987654".
    const Case cases[] = {{"", false}, {"12345", false}, {"12a456", false}, {"012345", true}, {"9876543", true}};
    type(screen->phoneTextField(), kForgottenPhone);
    type(screen->secretTextField(), "abc123");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Cleared by hand because the empty case types nothing and would otherwise keep the
        // previous code.
        screen->verifyTextField()->setText("");
        if (*c.code) {
            type(screen->verifyTextField(), c.code);
        }
        const auto before = server.requestCount();
        ui::test::tap(screen->comfirmBtn());
        // For a refused code the condition should not come true, so the short limit is just the
        // time in which a wrong request could show up.
        pump([&] { return server.requestCount() > before && !screen->isRequesting(); }, c.sent ? 5 : 0.2);
        drain();
        EXPECT_EQ(server.requestCount(), before + (c.sent ? 1 : 0));
        // A code refused here says why, not only by its tint.
        if (!c.sent) {
            EXPECT_EQ(promptTitle(), ZJForgottenViewController::kCodeLengthTitle);
            advance(ZJForgottenViewController::kRefusalDuration + 0.1);
        } else {
            EXPECT_EQ(server.requests().back().json, (Value{{"phone", kForgottenPhone},
                                                            {"validCode", std::string(c.code).substr(0, 6)},
                                                            {"password", "abc123"}}));
            advance(2.1);
        }
    }
}

TEST_F(ZJForgottenViewControllerTest, AResetGoesBackToTheLoginTwoSecondsLater) {
    server.on("POST", kReset, StubReply::json(Value{{"code", "00000"}, {"desc", ""}}));
    type(screen->phoneTextField(), kForgottenPhone);
    type(screen->verifyTextField(), "654321");
    type(screen->secretTextField(), "abc123");
    ui::test::tap(screen->comfirmBtn());
    ASSERT_TRUE(pump([&] { return server.requestCount() == 1 && !screen->isRequesting(); }));
    drain();
    EXPECT_EQ(promptTitle(), "密码修改成功");
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    // Just past the two seconds, so the delayed return is due; settle() then lets the screen
    // change finish before the stack is counted.
    advance(2.01);
    settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

}  // namespace
