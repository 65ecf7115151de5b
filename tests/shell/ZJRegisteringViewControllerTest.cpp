// Registration as the root screen presents it, against the stub server: the texts of each
// role, the field checks, the one request with the agreed code, the session stored and
// the profile completion a second later, and what a refusal or a reply without a user
// leaves behind.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/SessionStore.h"
#include "foundation/UserDefaults.h"
#include "kit/QVPromt.h"
#include "shell/ZJLaunchProgress.h"
#include "shell/ZJRegisteringViewController.h"
#include "shell/ZJUserInfoViewController.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/StubServer.h"
#include "ui/WebView.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/WebViewScreen.h"

namespace {

using foundation::Value;
using tolvane::test::StubReply;

// Drives the registration screen through its own fields and button against a stub server, then
// checks the request bodies, the prompts, the stored session and the navigation stack. The fixture
// shows a plain controller as the root; open() presents a new screen over it, fill() types into
// it, and registerNow() taps and waits for the request to end. Each test sets its stub reply
// before the tap. The delays after a reply are stepped through with advance(), so what holds
// before and after a delay can be checked separately.
constexpr const char* kRegisteringPath = "/user/password/set.do";

class ZJRegisteringViewControllerTest : public tolvane::test::AppScreenTest {
  protected:
    // The stub server is a member, so it already exists when this body runs and its address can be
    // set before any screen is shown.
    ZJRegisteringViewControllerTest() {
        tolvane::test::useServerBase(server.baseUrl());
        root = showInNavigation(ui::make<ui::ViewController>());
    }
    // Can be called repeatedly within a test: an earlier presentation is dismissed first, and the
    // new screen starts with empty fields. The role is set before the screen is presented; 1 gives
    // the teacher's form and 0 the parent's.
    void open(long role) {
        if (root->presentedViewController()) {
            root->dismissViewController(false);
            settle();
        }
        screen = QVViewController::controller<ZJRegisteringViewController>();
        screen->setRole(role);
        nav = ui::make<QVNavigationController>(screen);
        present(nav, root);
    }
    // An empty argument leaves its field untouched, which is how the missing phone case is made. A
    // failed ASSERT here leaves only this helper, not the test that called it.
    void fill(const std::string& phone, const std::string& password) {
        if (!phone.empty()) {
            ASSERT_TRUE(ui::test::typeText(*screen->phoneTextField()->textField(), phone));
        }
        if (!password.empty()) {
            ASSERT_TRUE(ui::test::typeText(*screen->secretTextField()->textField(), password));
        }
        screen->view()->endEditing(true);
    }
    // The wait also ends when the tap started no request, so it proves nothing about sending; the
    // tests check requestCount() for that.
    void registerNow() {
        ui::test::tap(screen->registerButton());
        ASSERT_TRUE(pump([&] { return !screen->isRequesting(); }));
        drain();
    }
    // A missing prompt and a hidden one both give an empty string, so comparing with "" checks
    // that nothing is shown.
    std::string promptTitle() const {
        auto hud = screen->promt() ? screen->promt()->hud() : nullptr;
        return hud && hud->isVisible() ? hud->labelText() : std::string();
    }

    tolvane::test::StubServer server;
    std::shared_ptr<QVNavigationController> root;
    std::shared_ptr<QVNavigationController> nav;
    std::shared_ptr<ZJRegisteringViewController> screen;
};

TEST_F(ZJRegisteringViewControllerTest, EachRoleHasItsTextsAndSendsItsCode) {
    server.on("POST", kRegisteringPath, StubReply::json(Value{{"code", "10002"}, {"desc", "已注册"}}));
    for (long role : {1L, 0L}) {
        SCOPED_TRACE(role);
        open(role);
        EXPECT_EQ(screen->titleLabel()->text(), role ? "老师，您好!" : "家长，您好!");
        EXPECT_EQ(screen->messLabel()->text(),
                  role ? "  号码用于登录和找回密码，方便同事跟您联系" : "  号码用于登录和找回密码，方便老师跟您联系");
        if (role == 1) snapshot("shell_registering_teacher");
        // Cleared for each role, so the count of one below belongs to this role alone.
        server.clearRequests();
        fill("13812345678", "abc123");
        registerNow();
        ASSERT_EQ(server.requestCount(), 1u);
        // The whole body is compared, so an extra key fails the test just as a missing or changed
        // one does.
        EXPECT_EQ(server.requests().back().json, (Value{{"phone", "13812345678"},
                                                        {"validCode", "1234"},
                                                        {"password", "abc123"},
                                                        {"imei", GGUtil::getOpenUDID()},
                                                        {"role", role},
                                                        {"source", 1},
                                                        {"token", ZJLaunchProgress::deviceToken()}}));
        // A refusal: the kit shows the server's words, the screen's prompt goes 2 s later.
        EXPECT_EQ(promptTitle(), "已注册");
        advance(2.01);
        EXPECT_EQ(promptTitle(), "");
        // The refusal leaves the typed number in place, so the user can correct the form and try
        // again.
        EXPECT_EQ(screen->phoneTextField()->text(), "13812345678");
    }
}

// Each of the first four cases breaks one field only. 14812345678 has the full 11 digits and still
// fails, "abc12" is one character short, and "abc 123" has an allowed length of 7, so the space is
// what stops it.
TEST_F(ZJRegisteringViewControllerTest, FieldChecksStopTheRequest) {
    struct Case {
        const char* phone;
        std::string password;
        std::optional<std::string> sent;  // the password sent; none: nothing sent
    };
    // The one password rule: 6 to 30 characters, as login and the setting screens take it.
    const Case cases[] = {
        {"", "abc123", std::nullopt},
        {"14812345678", "abc123", std::nullopt},
        {"13812345678", "abc12", std::nullopt},
        {"13812345678", "abc 123", std::nullopt},
        {"13812345678", std::string(25, 'a'), std::string(25, 'a')},
        {"13812345678", std::string(35, 'a'), std::string(30, 'a')},  // cut to 30 while typing
    };
    server.on("POST", kRegisteringPath, StubReply::json(Value{{"code", "10002"}, {"desc", "x"}}));
    for (const Case& c : cases) {
        // The parentheses make the first addition produce a std::string; two plain C strings could
        // not be added.
        SCOPED_TRACE(c.phone + (" / " + c.password));
        open(0);
        server.clearRequests();
        fill(c.phone, c.password);
        ui::test::tap(screen->registerButton());
        pump([&] { return !screen->isRequesting(); });
        drain();
        EXPECT_EQ(server.requestCount(), c.sent ? 1u : 0u);
        // The EXPECT above does not end the test on a mismatch, so the count is checked again
        // before back() is called on a list that could be empty.
        if (c.sent && server.requestCount() == 1u) {
            EXPECT_EQ(server.requests().back().json["password"], Value(*c.sent));
        }
    }
}

TEST_F(ZJRegisteringViewControllerTest, AnAccountIsStoredAndTheProfileCompletionFollowsASecondLater) {
    server.on("POST", kRegisteringPath,
              StubReply::json(Value{{"code", "00000"},
                                    {"desc", ""},
                                    // The reply's role does not choose the form: the screen's does.
                                    {"user", Value{{"uId", "n1"}, {"isRegist", "0"}, {"role", 0}}},
                                    {"accessToken", "tok-n1"}}));
    open(1);
    fill("13812345678", "abc123");
    registerNow();
    // Between the reply and the delayed push the session is already stored while registration is
    // still the only screen on the stack.
    EXPECT_EQ(promptTitle(), "注册成功");
    EXPECT_EQ(SessionStore::accessToken(), "tok-n1");
    EXPECT_EQ(SessionStore::storedUser()["uId"], Value("n1"));
    EXPECT_EQ(foundation::UserDefaults::standard().objectForKey(SessionStore::kUserIdKey), Value("n1"));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // Just past the one second delay; settle() then lets the push finish before the stack is read.
    advance(1.01);
    settle();
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto completion = std::dynamic_pointer_cast<ZJUserInfoViewController>(nav->topViewController());
    ASSERT_NE(completion, nullptr);
    // The screen was opened with role 1 and the reply says 0, so true can only come from the
    // screen's own role.
    EXPECT_TRUE(completion->isTeacher());
}

TEST_F(ZJRegisteringViewControllerTest, ASuccessWithoutAUserIsAFailureTheUserCanRetry) {
    server.on("POST", kRegisteringPath, StubReply::json(Value{{"code", "00000"}, {"desc", ""}}));
    open(0);
    fill("13812345678", "abc123");
    registerNow();
    EXPECT_EQ(promptTitle(), ZJRegisteringViewController::kFailureTitle);
    EXPECT_FALSE(SessionStore::isSignedIn());
    // This is longer than the one second after which a success pushes the completion, so a stack
    // of one shows that no push was waiting.
    advance(2.1);
    settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // The fields still hold the first attempt's input. The requests were not cleared, so two means
    // the first attempt plus this retry.
    registerNow();
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(ZJRegisteringViewControllerTest, TheTermsLineOpensTheTermsPageOnTheServersHost) {
    server.on("GET", "/terms.html", StubReply::text("<p>使用协议</p>", 200, "text/html; charset=utf-8"));
    open(0);
    ui::test::tap(screen->provisionLabel());
    settle();
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto web = std::dynamic_pointer_cast<widgets::WebViewScreen>(nav->topViewController());
    ASSERT_NE(web, nullptr);
    const std::string address = ZJRegisteringViewController::termsAddress();
    EXPECT_EQ(web->url(), address);
    // The stub's port is not fixed here, so only the start and the end of the address are
    // compared.
    EXPECT_TRUE(address.starts_with("http://127.0.0.1:")) << address;
    EXPECT_TRUE(address.ends_with("/terms.html")) << address;
    // The page comes from the server's host on the page client's own thread: its request
    // arrives whenever that thread gets to it, so the page's load is waited for.
    ASSERT_TRUE(pump([&] { return web->webView() && !web->webView()->isLoading(); }));
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].path, "/terms.html");
    EXPECT_EQ(server.requestCount(kRegisteringPath), 0u);
}

}  // namespace
