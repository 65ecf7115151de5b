// The login screen as the root screen presents it, against the stub server: the field
// checks before anything is sent, the request's body, the session stored on success and
// the notifications that hand over to the root screen, every failure prompt, the return
// keys and the keyboard.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/NotificationNames.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "kit/QVHeaderView.h"
#include "shell/ZJForgottenViewController.h"
#include "shell/ZJLaunchProgress.h"
#include "shell/ZJLoginViewController.h"
#include "shell/ZJUserInfoViewController.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/StubServer.h"
#include "ui/AnimationLog.h"
#include "ui/Application.h"
#include "ui/Keyboard.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::Value;
using tolvane::test::RecordedRequest;
using tolvane::test::StubReply;

// Drives the login screen by typing, tapping and pressing return, then compares field flags,
// prompt text, the stored session, posted notifications and the stub server's request log. The
// fixture points the app at the server and registers its observers before the first screen opens,
// so early notifications are not missed. A typical test registers a reply, calls fill() and then
// login(), which returns once the request has ended. Calling openLogin() again gives a new screen
// with empty fields, while the server, the session and the recorded notifications carry over.
constexpr const char* kLoginPath = "/user/login.do";
constexpr const char* kGoodPhone = "13812345678";
// Exactly six characters, the shortest password the field check accepts: "abc12" with five is
// refused.
constexpr const char* kGoodPassword = "abc123";

// Without a token the accessToken key is left out of the reply altogether, which lets a test tell
// a missing token from an empty one. The code is "00000" even when isRegist says the profile is
// incomplete.
Value successReply(const Value& isRegist, long role, std::optional<std::string> token) {
    Value reply{{"code", "00000"},
                {"desc", ""},
                {"user", Value{{"uId", "u42"}, {"name", "王老师"}, {"isRegist", isRegist}, {"role", role}}}};
    if (token) reply.set("accessToken", *token);
    return reply;
}

// The members screen and loginNav belong to the latest openLogin(), so a pointer copied earlier
// refers to an older screen. The list of posted names is not cleared between screens of one test.
class ZJLoginViewControllerTest : public tolvane::test::AppScreenTest {
  protected:
    // The order matters: the server address and the observers are in place before openLogin()
    // builds the screen. The root navigation holds a bare ui::ViewController, so tests look at the
    // posted names and not at the tabs.
    ZJLoginViewControllerTest() {
        tolvane::test::useServerBase(server.baseUrl());
        for (const char* name : {NOII_RELOAD_USER_INFO, NOTI_LOGIN_SUCCESS}) {
            observers.push_back(foundation::NotificationCenter::defaultCenter().addObserver(
                name, [this](const foundation::Notification& n) { posted.push_back(n.name); }));
        }
        root = showInNavigation(ui::make<ui::ViewController>());
        openLogin();
    }

    // As the root screen opens it: a new screen in a kit navigation controller of its own,
    // presented.
    void openLogin() {
        // A login screen that is still up is dismissed without animation and settled first, so the
        // new one is not presented while the old one is leaving.
        if (root->presentedViewController()) {
            root->dismissViewController(false);
            settle();
        }
        loginNav = QVViewController::navigationController<ZJLoginViewController>();
        // Kept apart from loginNav because the top controller changes once the completion or the
        // recovery screen is pushed, while the tests still read the login screen's fields.
        screen = std::dynamic_pointer_cast<ZJLoginViewController>(loginNav->topViewController());
        present(loginNav, root);
    }
    // Text goes in through the input driver, so the fields' own length limits apply as they do for
    // a user. An empty argument leaves its field untouched and does not clear it. A failed ASSERT
    // ends only this helper; the calling test goes on.
    void fill(const std::string& phone, const std::string& password) {
        if (!phone.empty()) {
            ASSERT_TRUE(ui::test::typeText(*screen->accountTextField()->textField(), phone));
        }
        if (!password.empty()) {
            ASSERT_TRUE(ui::test::typeText(*screen->secretTextField()->textField(), password));
        }
    }
    // Taps login and waits until the screen has handled what came back.
    void login() {
        ui::test::tap(screen->loginBtn());
        // The wait also ends at once when a field check stopped the login, since no request is
        // running then.
        ASSERT_TRUE(pump([&] { return !screen->isRequesting(); }));
        drain();
    }
    // Returns an empty string when there is no prompt, when it has no hud, and when the hud is
    // hidden, so expecting "" means that no text is visible.
    std::string promptTitle() const {
        auto hud = screen->promt() ? screen->promt()->hud() : nullptr;
        return hud && hud->isVisible() ? hud->labelText() : std::string();
    }
    // Writes straight to the user defaults under the session store's key, so the next login finds
    // a token without any registration for pushes taking place.
    static void storeDeviceToken(const std::string& token) {
        foundation::UserDefaults::standard().setObject(SessionStore::kDeviceTokenKey, token);
    }

    tolvane::test::StubServer server;
    std::shared_ptr<QVNavigationController> root;
    std::shared_ptr<QVNavigationController> loginNav;
    std::shared_ptr<ZJLoginViewController> screen;
    std::vector<foundation::ObserverToken> observers;
    // Names in the order they were posted, which lets a test check the sequence as well as the
    // set.
    std::vector<std::string> posted;
};

TEST_F(ZJLoginViewControllerTest, GoodInputSignsInAndHandsOverToTheRootScreen) {
    server.on("POST", kLoginPath, StubReply::json(successReply("1", 1, "tok-1")));
    fill(kGoodPhone, kGoodPassword);
    ui::test::tap(screen->loginBtn());
    // This and the next check have to come before pump(), which lets the reply in; after that the
    // waiting text is gone.
    EXPECT_EQ(promptTitle(), "正在登入,请稍候..");
    EXPECT_EQ(ui::test::firstResponder(), nullptr) << "editing ended before the request";
    ASSERT_TRUE(pump([&] { return !screen->isRequesting(); }));
    drain();

    const RecordedRequest request = server.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, kLoginPath);
    // The whole body is compared, so an unexpected extra key, such as a device token, would fail
    // here too. The source is the number 1, not a text.
    EXPECT_EQ(
        request.json,
        (Value{{"phone", kGoodPhone}, {"password", kGoodPassword}, {"imei", GGUtil::getOpenUDID()}, {"source", 1}}));
    EXPECT_EQ(request.header("channel"), ZJLaunchProgress::currentChannel());

    EXPECT_EQ(SessionStore::accessToken(), "tok-1");
    EXPECT_EQ(SessionStore::storedUser()["uId"], Value("u42"));
    EXPECT_EQ(foundation::UserDefaults::standard().objectForKey(SessionStore::kUserIdKey), Value("u42"));
    // The order counts: the user info reload is posted before the login success.
    EXPECT_EQ(posted, (std::vector<std::string>{NOII_RELOAD_USER_INFO, NOTI_LOGIN_SUCCESS}));
    EXPECT_EQ(promptTitle(), "");
    // No device token yet: the login asked for pushes (before 8.0 by types).
    EXPECT_EQ(ui::Application::shared().registrationLog(), (std::vector<std::string>{"types:7"}));
}

TEST_F(ZJLoginViewControllerTest, TheBodyCarriesTheDeviceTokenOnlyWhenOneIsStored) {
    // A refusal code is enough, as only the request matters here, and it leaves no session behind
    // between the two logins.
    server.on("POST", kLoginPath, StubReply::json(Value{{"code", "10001"}, {"desc", "x"}}));
    fill(kGoodPhone, kGoodPassword);
    login();
    EXPECT_TRUE(server.lastRequest().json["token"].isNil());

    storeDeviceToken("0a1b2c");
    // Counted after the first login, which ran without a stored token, so the later comparison
    // covers the second login alone.
    const auto askedBefore = ui::Application::shared().registrationLog().size();
    openLogin();
    fill(kGoodPhone, kGoodPassword);
    login();
    EXPECT_EQ(server.lastRequest().json["token"], Value(ZJLaunchProgress::deviceToken()));
    // What is sent is the result of deviceToken(), not the bare stored text: for "0a1b2c" it
    // begins with "0a1b2c&&".
    EXPECT_TRUE(server.lastRequest().json["token"].str().starts_with("0a1b2c&&"));
    EXPECT_EQ(ui::Application::shared().registrationLog().size(), askedBefore) << "a stored token: no new ask";
}

TEST_F(ZJLoginViewControllerTest, EachFieldCheckStopsTheLoginOnItsField) {
    // Accepted input is answered with a refusal, so no case signs a user in and the next one
    // starts from the same state.
    server.on("POST", kLoginPath, StubReply::json(Value{{"code", "10001"}, {"desc", "x"}}));
    // One value per case is enough because at most one field is marked as refused at a time.
    enum Refused { kNone, kPhone, kPassword };
    struct Case {
        const char* what;
        std::string phone;
        std::string password;
        Refused refused;
        std::string sentPassword = {};  // when not the one typed
    };
    // The over-long case appends five "b" to these thirty "a", so a cut that kept the wrong end
    // would show up in the sent password.
    const std::string thirty(30, 'a');
    // The two symbol rows together cover the ASCII punctuation. They are split because 22 and 13
    // characters would make 35, and the field would cut that to thirty.
    const Case cases[] = {
        {"empty phone", "", kGoodPassword, kPhone},
        {"ten digits", "1381234567", kGoodPassword, kPhone},
        {"not a mobile range", "14812345678", kGoodPassword, kPhone},
        {"letters in the number", "1381234567a", kGoodPassword, kPhone},
        {"twelve digits typed: cut to eleven", "138123456789", kGoodPassword, kNone},
        {"empty password", kGoodPhone, "", kPassword},
        {"five characters", kGoodPhone, "abc12", kPassword},
        {"a blank", kGoodPhone, "abc 123", kPassword},
        {"not ASCII", kGoodPhone, "密码abc123", kPassword},
        {"six characters", kGoodPhone, "abc123", kNone},
        {"printable symbols", kGoodPhone, "a!\"#$%&'()*+,-./:;<=>?", kNone},
        {"the other symbols", kGoodPhone, "b@[\\]^_`{|}~1", kNone},
        {"thirty characters", kGoodPhone, thirty, kNone},
        {"thirty-five typed: cut to thirty", kGoodPhone, thirty + "bbbbb", kNone, thirty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Makes the request count below belong to this case alone.
        server.clearRequests();
        openLogin();
        fill(c.phone, c.password);
        ui::test::tap(screen->loginBtn());
        if (c.refused == kNone) {
            ASSERT_TRUE(pump([&] { return !screen->isRequesting(); }));
            ASSERT_EQ(server.requestCount(), 1u);
            // One expected number fits every accepted case: the twelve digits "138123456789" lose
            // their last one and become the same "13812345678".
            EXPECT_EQ(server.lastRequest().json["phone"], Value(std::string(kGoodPhone)));
            EXPECT_EQ(server.lastRequest().json["password"],
                      Value(c.sentPassword.empty() ? c.password : c.sentPassword));
        } else {
            // Gives a request that should not have been started time to show up, so that the zero
            // count below means something.
            drain();
            EXPECT_EQ(server.requestCount(), 0u);
            EXPECT_EQ(promptTitle(), "") << "the field shows the refusal, no text does";
            EXPECT_EQ(screen->accountTextField()->isAvaliabel(), c.refused != kPhone);
            // The number is checked first: a refused number leaves the password unchecked.
            EXPECT_EQ(screen->secretTextField()->isAvaliabel(), c.refused != kPassword);
        }
        settle();
    }
}

TEST_F(ZJLoginViewControllerTest, APasswordPutInWholeIsHeldToTheSameRule) {
    // Text set in code is not cut while typing; the rule still holds it to 30.
    fill(kGoodPhone, "");
    // One character over the limit of thirty. No reply is registered in this test, since the check
    // has to stop the login before anything is sent.
    screen->secretTextField()->setText(std::string(31, 'a'));
    ui::test::tap(screen->loginBtn());
    drain();
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_FALSE(screen->secretTextField()->isAvaliabel());
}

TEST_F(ZJLoginViewControllerTest, ARefusedLoginShowsItsDescAndStoresNothing) {
    server.on("POST", kLoginPath, StubReply::json(Value{{"code", "10002"}, {"desc", "密码错误"}}));
    fill(kGoodPhone, kGoodPassword);
    login();
    EXPECT_EQ(promptTitle(), "密码错误");
    // Waits for the prompt's display time plus its fade, with 0.01 on top so the clock stands past
    // the end and not exactly on it.
    advance(QVAFViewController::kPromtDuration + widgets::ProgressPrompt::kAnimationDuration + 0.01);
    EXPECT_EQ(promptTitle(), "");
    // Both fields keep their text after a refusal, so the user can correct one without typing the
    // other again.
    EXPECT_EQ(screen->accountTextField()->text(), kGoodPhone);
    EXPECT_EQ(screen->secretTextField()->text(), kGoodPassword);
    EXPECT_TRUE(SessionStore::storedUser().isNil());
    EXPECT_EQ(SessionStore::accessToken(), std::nullopt);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(ui::test::topPresentedController(), loginNav);
}

TEST_F(ZJLoginViewControllerTest, FailuresShowTheKitsPromptsAndLeaveTheScreenAsItWas) {
    // A case without a reply switches the network off; "sent" then says whether a request should
    // reach the server at all.
    struct Case {
        const char* what;
        std::optional<StubReply> reply;  // nullopt: offline
        const char* prompt;
        bool sent;
    };
    const Case cases[] = {
        {"offline", std::nullopt, "网络不给力", false},
        {"server error", StubReply::text("oops", 500), "请求出错，请重试!", true},
        {"no envelope", StubReply::json(Value{{"desc", ""}, {"accessToken", "t"}}),
         "不可用的返回数据格式，请联系开发人员!", true},
        // A success that names no user signs nobody in, with a `desc` or without.
        {"success without a user", StubReply::json(Value{{"code", "00000"}, {"desc", ""}, {"accessToken", "t"}}),
         "请求出错，请重试!", true},
        {"success without a user or desc", StubReply::json(Value{{"code", "00000"}}), "请求出错，请重试!", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.clearRequests();
        // Set in both directions on each pass, so the offline case does not leave the following
        // ones without a network.
        setNetworkReachable(c.reply.has_value());
        // Registering the same path again replaces the previous case's reply.
        if (c.reply) server.on("POST", kLoginPath, *c.reply);
        openLogin();
        fill(kGoodPhone, kGoodPassword);
        login();
        EXPECT_EQ(promptTitle(), c.prompt);
        EXPECT_EQ(server.requestCount(), c.sent ? 1u : 0u);
        EXPECT_TRUE(SessionStore::storedUser().isNil());
        EXPECT_EQ(SessionStore::accessToken(), std::nullopt);
        EXPECT_TRUE(posted.empty());
        EXPECT_EQ(screen->secretTextField()->text(), kGoodPassword);
        settle();
    }
}

TEST_F(ZJLoginViewControllerTest, AnIncompleteProfileGoesOnToItsCompletion) {
    // Stored beforehand so that a login which wiped the token would be noticed; with an empty
    // store, keeping and clearing would look alike.
    ASSERT_TRUE(SessionStore::setAccessToken("kept"));
    // Signs in a user with role 2 whose isRegist is "0", and sends no token.
    server.on("POST", kLoginPath, StubReply::json(successReply("0", 2, std::nullopt)));
    fill(kGoodPhone, kGoodPassword);
    login();
    EXPECT_EQ(SessionStore::storedUser()["uId"], Value("u42"));
    EXPECT_EQ(SessionStore::accessToken(), "kept") << "a reply without a token keeps the stored one";
    EXPECT_TRUE(posted.empty()) << "only a registered user goes on to the tabs";
    EXPECT_EQ(promptTitle(), "");
    EXPECT_EQ(ui::test::topPresentedController(), loginNav);
    settle();
    // Two controllers mean that the completion was pushed on top of the login screen in the same
    // navigation controller, not presented over it.
    ASSERT_EQ(loginNav->viewControllers().size(), 2u);
    auto completion = std::dynamic_pointer_cast<ZJUserInfoViewController>(loginNav->topViewController());
    ASSERT_NE(completion, nullptr);
    EXPECT_TRUE(completion->isTeacher()) << "a grade head gets the staff form";
    EXPECT_FALSE(completion->isFromZEZ());

    // A parent gets the parent form.
    server.on("POST", kLoginPath, StubReply::json(successReply("0", 0, std::nullopt)));
    openLogin();
    fill(kGoodPhone, kGoodPassword);
    login();
    settle();
    // Looked up again because openLogin() replaced loginNav; the earlier pointer still refers to
    // the teacher's form.
    completion = std::dynamic_pointer_cast<ZJUserInfoViewController>(loginNav->topViewController());
    ASSERT_NE(completion, nullptr);
    EXPECT_FALSE(completion->isTeacher());
}

TEST_F(ZJLoginViewControllerTest, ReturnKeysMoveOnThenLogInAMomentLater) {
    server.on("POST", kLoginPath, StubReply::json(Value{{"code", "10001"}, {"desc", "x"}}));
    ASSERT_TRUE(ui::test::typeText(*screen->accountTextField()->textField(), kGoodPhone));
    // Return in the number field only moves the focus on; return in the password field ends
    // editing and schedules the login.
    ui::test::pressReturn(*screen->accountTextField()->textField());
    EXPECT_EQ(ui::test::firstResponder(), screen->secretTextField()->textField());
    ASSERT_TRUE(ui::test::typeText(*screen->secretTextField()->textField(), kGoodPassword));
    ui::test::pressReturn(*screen->secretTextField()->textField());
    EXPECT_EQ(ui::test::firstResponder(), nullptr);
    advance(0.1);
    EXPECT_FALSE(screen->isRequesting());
    // A condition that is never true makes pump() simply wait, so a request sent too early would
    // reach the server before the count is read.
    pump([] { return false; }, 0.1);
    EXPECT_EQ(server.requestCount(), 0u);
    // The stub may answer before a look at the screen could catch it waiting: count the
    // requests instead.
    advance(0.06);  // 0.15 s after the return key
    // The count is part of the condition because isRequesting() is also false before the request
    // starts. The clock now stands at 0.1 + 0.06 = 0.16 s, just past the delay of 0.15 s.
    ASSERT_TRUE(pump([&] { return server.requestCount() == 1 && !screen->isRequesting(); }));
    // Waits once more to show that the return key led to a single request and no second one
    // follows.
    pump([] { return false; }, 0.1);
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(ZJLoginViewControllerTest, TheScrollViewMakesRoomForTheKeyboard) {
    // Measured while the keyboard is down, as the reference for the heights below.
    const double full = screen->view()->bounds().height();
    EXPECT_EQ(screen->scrollView()->frame(), screen->view()->bounds());
    ASSERT_TRUE(ui::test::beginEditing(*screen->accountTextField()->textField()));
    EXPECT_DOUBLE_EQ(screen->scrollView()->frame().height(), full - ui::Keyboard::shared().height());
    const auto* resize = ui::AnimationLog::shared().last();
    ASSERT_NE(resize, nullptr);
    // The scroll view shrinks over the same time the keyboard takes to slide in, so the two move
    // together.
    EXPECT_DOUBLE_EQ(resize->duration, ui::Keyboard::kAnimationDuration);

    // Moving to the password keeps the keyboard up and the room made.
    ui::test::pressReturn(*screen->accountTextField()->textField());
    EXPECT_DOUBLE_EQ(screen->scrollView()->frame().height(), full - ui::Keyboard::shared().height());

    // A tap anywhere ends editing; the scroll view takes the whole height again.
    ui::test::tapAt({160, 400});
    EXPECT_EQ(ui::test::firstResponder(), nullptr);
    EXPECT_DOUBLE_EQ(screen->scrollView()->frame().height(), full);
    // Only the height follows the keyboard; the width has to come through both changes untouched.
    EXPECT_DOUBLE_EQ(screen->scrollView()->frame().width(), 320);
}

TEST_F(ZJLoginViewControllerTest, LaysOutItsControlsAndLeavesByTheBackButton) {
    const auto& scroll = screen->scrollView();
    EXPECT_DOUBLE_EQ(scroll->contentInset().top, screen->getQVHeaderHeight());
    // The top inset keeps the content clear of the header, and the offset has to start at minus
    // that height, or the first field would lie behind the bar.
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, -screen->getQVHeaderHeight()) << "the fields start below the bar";
    // The last control ends at 222 + 20 = 242, so a content height of 292 leaves 50 points below
    // it.
    EXPECT_EQ(scroll->contentSize(), (ui::Size{320, 292}));
    // The rows are 52 high with uneven gaps: 15 + 52 + 10 gives 77 for the password, 77 + 52 + 26
    // gives 155 for the button, and 155 + 52 + 15 gives 222 for the link.
    EXPECT_EQ(screen->accountTextField()->frame(), (ui::Rect{0, 15, 320, 52}));
    EXPECT_EQ(screen->secretTextField()->frame(), (ui::Rect{0, 77, 320, 52}));
    EXPECT_EQ(screen->loginBtn()->frame(), (ui::Rect{0, 155, 320, 52}));
    EXPECT_EQ(screen->forgottenLabel()->frame(), (ui::Rect{0, 222, 320, 20}));
    EXPECT_TRUE(screen->secretTextField()->secureTextEntry());
    EXPECT_TRUE(ui::test::isTextShown("登录"));
    EXPECT_EQ(ui::test::textOf(*screen->forgottenLabel()), "忘记密码，点击找回");
    snapshot("ZJLoginViewController");

    // The link pushes the password recovery; its back button returns here.
    ui::test::tap(screen->forgottenLabel());
    settle();
    ASSERT_EQ(loginNav->viewControllers().size(), 2u);
    auto recovery = std::dynamic_pointer_cast<ZJForgottenViewController>(loginNav->topViewController());
    ASSERT_NE(recovery, nullptr);
    // Calls the back action directly; the login screen's own back button is tapped further down.
    recovery->didBackAction();
    settle();
    EXPECT_EQ(loginNav->viewControllers().size(), 1u);

    const auto& back = screen->getQVHeaderView()->leftItems().front();
    // Checks that the touch arrives at the button and is not caught by a view lying over it.
    ASSERT_TRUE(ui::test::tapReaches(back));
    settle();
    EXPECT_EQ(ui::test::topPresentedController(), root);
}

TEST_F(ZJLoginViewControllerTest, BackFromAResetThePhoneJustResetIsFilledIn) {
    server.on("POST", "/user/password/reset.do", StubReply::json(Value{{"code", "00000"}, {"desc", ""}}));
    // The number stays empty, so the one found at the end can only have come from the reset.
    fill("", "old123");
    ui::test::tap(screen->forgottenLabel());
    settle();
    auto recovery = std::dynamic_pointer_cast<ZJForgottenViewController>(loginNav->topViewController());
    ASSERT_NE(recovery, nullptr);
    ASSERT_TRUE(ui::test::typeText(*recovery->phoneTextField()->textField(), "13912345678"));
    ASSERT_TRUE(ui::test::typeText(*recovery->verifyTextField()->textField(), "654321"));
    ASSERT_TRUE(ui::test::typeText(*recovery->secretTextField()->textField(), "new123"));
    // Ends editing before the tap, so the keyboard is not up when the button is pressed.
    recovery->view()->endEditing(true);
    ui::test::tap(recovery->comfirmBtn());
    // Waiting for isRequesting() alone could end before the request has begun, hence the count of
    // one as well.
    ASSERT_TRUE(pump([&] { return server.requestCount() == 1 && !recovery->isRequesting(); }));
    // Nothing here taps back: the recovery screen returns by itself after a successful reset, once
    // this time has passed.
    advance(2.01);
    settle();
    ASSERT_EQ(loginNav->topViewController(), screen);
    EXPECT_EQ(screen->accountTextField()->text(), "13912345678");
    // The old password typed before is no use any more.
    EXPECT_EQ(screen->secretTextField()->text(), "");
}

}  // namespace
