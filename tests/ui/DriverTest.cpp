// The test driver and finders, the application object, nib builders, the web view, the
// edit menu and pasteboard, and a rendered window with a navigation bar and an alert.

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "net/NetworkActivity.h"
#include "tests/support/ScreenFixture.h"
#include "tests/ui/ControllerTestSupport.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/ApplicationDelegate.h"
#include "ui/Button.h"
#include "ui/EditActionTarget.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LongPressGestureRecognizer.h"
#include "ui/MenuController.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/Pasteboard.h"
#include "ui/Rendering.h"
#include "ui/Screen.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/WebView.h"
#include "ui/Window.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"

namespace {

using tolvane::test::CallLog;
using tolvane::test::LoggingController;
using DriverCalls = std::vector<std::string>;

// Each test builds a small view tree, puts it on screen with show() or straight into the window,
// drives it through the ui::test helpers or the shared application, and checks what handlers and
// delegates noted down. Delegates append strings to a list, so one comparison covers which calls
// came, in what order and with what arguments. The application, pasteboard and edit menu are
// reached through shared accessors, so a test sets up the state it relies on or measures a change
// against a value read beforehand.
class DriverTest : public tolvane::test::ScreenTest {
  protected:
    DriverTest() : ScreenTest({.keyAndVisible = false}) {}
    // Handed to each LoggingController a test makes, so the root and pushed controllers of one
    // test share a single log.
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
};

std::shared_ptr<ui::Button> titledButton(const std::string& title, ui::Rect frame) {
    auto b = ui::Button::withType(ui::ButtonType::System);
    b->setTitle(title, ui::ControlState::Normal);
    b->setFrame(frame);
    return b;
}

// --- Taps and finders ---

TEST_F(DriverTest, TapReachesAButtonInsideAPushedScreenThroughHitTesting) {
    auto nav = ui::make<ui::NavigationController>(ui::make<LoggingController>(log, "root"));
    show(nav);
    auto pushed = ui::make<LoggingController>(log, "pushed");
    nav->pushViewController(pushed, true);
    // The push is animated. It is run to its end first, so the tap is aimed at the place where the
    // pushed view comes to rest.
    ui::test::finishAnimations();

    // The button sits in a label-like container that ignores touches: the tap passes it.
    auto holder = ui::make<ui::ImageView>(ui::Rect{20, 100, 280, 60});
    // Image views start with touches off, which the next test relies on. They are turned on here
    // so that hit testing can go through the holder to the button.
    holder->setUserInteractionEnabled(true);
    // The frame is in the holder's coordinates: with the holder at (20, 100), the button covers x
    // 30 to 130 and y 110 to 150 of the pushed view.
    auto send = titledButton("发送", {10, 10, 100, 40});
    holder->addSubview(send);
    pushed->view()->addSubview(holder);
    int sent = 0;
    send->addTarget(ui::ControlEvent::TouchUpInside, [&](ui::Control&) { ++sent; });
    // A button shows its title through a label of its own, so a text search could stop at that
    // label. The cast would then give null and the assertion below would end the test before any
    // tap.
    auto found = std::dynamic_pointer_cast<ui::Button>(ui::test::findByText("发送"));
    ASSERT_EQ(found, send);
    // tap() returns the view that took the touch, so this checks the hit test apart from the
    // button's action, which the counter checks.
    EXPECT_EQ(ui::test::tap(found), send);
    EXPECT_EQ(sent, 1);

    // A view laid over the button takes the tap instead.
    auto cover = ui::make<ui::View>(ui::Rect{0, 0, 320, 568});
    int coverTaps = 0;
    cover->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { ++coverTaps; }));
    // Added to the window after the navigation view, so it lies in front of the whole screen, not
    // just the pushed page.
    window->addSubview(cover);
    // tapReaches sends a real tap and tells whether the given view got it: coverTaps goes from 0
    // to 1 through this call alone, while sent keeps the 1 from the first tap.
    EXPECT_FALSE(ui::test::tapReaches(send));
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(coverTaps, 1);
}

class TouchedController : public ui::ViewController {
  public:
    // The base method is not called, so the touch ends here and travels no further up the
    // responder chain.
    void touchesBegan(const ui::TouchSet&, const ui::Event*) override { ++touches; }
    int touches = 0;
};

TEST_F(DriverTest, TouchesNoViewTakesTravelUpToTheController) {
    auto screen = ui::make<TouchedController>();
    auto nav = ui::make<ui::NavigationController>(screen);
    show(nav);
    auto picture = ui::make<ui::ImageView>(ui::Rect{0, 100, 320, 200});  // takes no touches
    screen->view()->addSubview(picture);
    // The picture lets the touch fall through to the controller's view behind it. That view has no
    // handling of its own, so the touch goes on to its controller, and exactly once.
    ui::test::tap(picture);
    EXPECT_EQ(screen->touches, 1);
    // The chain does not end at the controller: the next step is the view that holds its view,
    // here the navigation controller's content view.
    EXPECT_EQ(screen->nextResponder(), nav->contentView());
}

TEST_F(DriverTest, FindersSeeOnlyShownViewsByTextTypeAndTag) {
    auto root = ui::make<LoggingController>(log, "root");
    show(root);
    auto label = ui::make<ui::Label>(ui::Rect{0, 0, 100, 20});
    label->setText("圈子");
    label->setTag(418);
    auto hiddenLabel = ui::make<ui::Label>(ui::Rect{0, 30, 100, 20});
    // Same text as the shown label, so only its hidden state can keep it out of the results below.
    hiddenLabel->setText("圈子");
    hiddenLabel->setHidden(true);
    auto button = titledButton("加入圈子", {0, 60, 100, 40});
    root->view()->addSubview(label);
    root->view()->addSubview(hiddenLabel);
    root->view()->addSubview(button);

    // The match is on the whole text: the button's title also contains these characters but is not
    // returned. The next line finds it by a part of its title instead.
    EXPECT_EQ(ui::test::findAllByText("圈子"), (std::vector<std::shared_ptr<ui::View>>{label}));
    EXPECT_EQ(ui::test::findByTextContaining("加入"), button);
    EXPECT_EQ(ui::test::find<ui::Button>(), button);
    EXPECT_EQ(ui::test::findAll<ui::Label>().size(), 2u);  // the label and the button's title
    EXPECT_EQ(ui::test::findByTag(418), label);
    // A fully transparent view counts as not shown, just like a hidden one, though it is still in
    // the tree with its tag.
    label->setAlpha(0);
    EXPECT_EQ(ui::test::findByTag(418), nullptr);

    // Other view types make their text known through a reader.
    class Field : public ui::View {
      public:
        std::string value = "13800000000";
    };
    ui::test::registerTextReader([](const ui::View& v) -> std::optional<std::string> {
        // Returning nullopt for other types says that this reader knows nothing of the view, which
        // is different from saying that its text is empty. The lambda captures nothing, so it
        // stays valid however long it is registered.
        if (auto* f = dynamic_cast<const Field*>(&v)) return f->value;
        return std::nullopt;
    });
    root->view()->addSubview(ui::make<Field>(ui::Rect{0, 120, 200, 30}));
    EXPECT_TRUE(ui::test::isTextShown("13800000000"));
}

TEST_F(DriverTest, LongPressHoldsTheFingerOnTheClock) {
    auto root = ui::make<LoggingController>(log, "root");
    show(root);
    auto target = ui::make<ui::View>(ui::Rect{50, 50, 100, 100});
    root->view()->addSubview(target);
    int began = 0;
    auto press = std::make_shared<ui::LongPressGestureRecognizer>([&](ui::GestureRecognizer& g) {
        // The handler can be called for more than one state of the same press, so only Began is
        // counted; counting each call could give more than one for a single press.
        if (g.state() == ui::GestureState::Began) ++began;
    });
    target->addGestureRecognizer(press);
    ui::test::touchDown(target);
    // Time passes on the test's clock, not in real seconds. Letting go after 0.2 is too early for
    // the recognizer, so the first touch must leave the count at 0.
    ui::test::advance(0.2);
    EXPECT_EQ(began, 0);
    ui::test::touchUp();
    // longPress moves the clock on by itself, far enough for the press to be recognized. The total
    // of 1 also shows that the short touch before it did not fire late.
    ui::test::longPress(target);
    EXPECT_EQ(began, 1);
}

// --- Application ---

class AppDelegate : public ui::ApplicationDelegate {
  public:
    // withSource decides which of the two URL entries answers. With true, openURL records the call
    // and returns false; with false it declines and the application turns to handleOpenURL, which
    // returns true. The differing results show which entry gave the answer.
    explicit AppDelegate(bool withSource) : withSource_(withSource) {}
    bool didFinishLaunchingWithOptions(ui::Application&, const foundation::Value& options) override {
        calls.push_back("launch");
        launchPush = options[ui::kLaunchOptionsRemoteNotificationKey];
        return true;
    }
    void applicationWillResignActive(ui::Application&) override { calls.push_back("resign"); }
    void applicationDidEnterBackground(ui::Application&) override { calls.push_back("background"); }
    void applicationWillEnterForeground(ui::Application&) override { calls.push_back("foreground"); }
    void applicationDidBecomeActive(ui::Application& app) override {
        calls.push_back("active");
        app.setApplicationIconBadgeNumber(0);
    }
    std::optional<bool> handleOpenURL(ui::Application&, const std::string& url) override {
        calls.push_back("handle " + url);
        return true;
    }
    std::optional<bool> openURL(ui::Application&, const std::string& url, const std::string& source,
                                const foundation::Value&) override {
        // nullopt stands for an entry the delegate does not implement. It is returned before
        // anything is recorded, so the list shows only the entry that really handled the URL.
        if (!withSource_) return std::nullopt;
        calls.push_back("open " + url + " from " + source);
        return false;
    }
    void didRegisterForRemoteNotificationsWithDeviceToken(ui::Application&, const foundation::Bytes& token) override {
        calls.push_back("token " + std::to_string(token.size()));
    }
    void didReceiveRemoteNotification(ui::Application&, const foundation::Value& payload) override {
        calls.push_back("push " + payload["type"].description());
    }
    DriverCalls calls;
    foundation::Value launchPush;

  private:
    bool withSource_;
};

TEST_F(DriverTest, ApplicationDrivesItsDelegateThroughLaunchAndActivity) {
    auto& app = ui::Application::shared();
    auto delegate = std::make_shared<AppDelegate>(true);
    app.setDelegate(delegate);
    // Each activation is announced after the delegate has heard it.
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        ui::Application::kDidBecomeActiveNotification,
        [&](const foundation::Notification&) { delegate->calls.push_back("notified"); });
    // Set to a value other than 0 beforehand, so that the 0 read after launch can only come from
    // the delegate's reset on becoming active.
    app.setApplicationIconBadgeNumber(5);
    foundation::Value options =
        foundation::Dictionary{{ui::kLaunchOptionsRemoteNotificationKey, foundation::Dictionary{{"type", "1"}}}};
    EXPECT_TRUE(app.launch(options));
    EXPECT_EQ(delegate->launchPush["type"].description(), "1");
    EXPECT_EQ(app.applicationState(), ui::ApplicationState::Active);
    EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
    app.enterBackground();
    app.becomeActive();
    app.deliverRemoteNotification(foundation::Dictionary{{"type", "3"}});
    app.deliverDeviceToken(foundation::Bytes(32, 0xab));
    // Launch gives the first three entries, entering the background gives "resign" and
    // "background", and coming back gives "foreground", "active" and "notified". The last two are
    // the push of type 3 and the token, logged by its size of 32 bytes.
    EXPECT_EQ(delegate->calls, (DriverCalls{"launch", "active", "notified", "resign", "background", "foreground",
                                            "active", "notified", "push 3", "token 32"}));
}

TEST_F(DriverTest, OpenedURLsGoToTheEntryWithTheSourceApplicationFirst) {
    auto& app = ui::Application::shared();
    auto both = std::make_shared<AppDelegate>(true);
    app.setDelegate(both);
    // false is a real answer, not a refusal to answer: the application returns it and does not go
    // on to handleOpenURL, as the single entry in both->calls confirms.
    EXPECT_FALSE(app.deliverOpenURL("wx123://pay", "com.tencent.xin"));
    auto onlyHandle = std::make_shared<AppDelegate>(false);
    app.setDelegate(onlyHandle);
    EXPECT_TRUE(app.deliverOpenURL("tolvane://wake?type=1", "com.school.app"));
    EXPECT_EQ(both->calls, (DriverCalls{"open wx123://pay from com.tencent.xin"}));
    EXPECT_EQ(onlyHandle->calls, (DriverCalls{"handle tolvane://wake?type=1"}));
}

TEST_F(DriverTest, UrlsTheAppOpensAreRecordedAndAnsweredByThePredicate) {
    auto& app = ui::Application::shared();
    EXPECT_TRUE(app.openURL("http://example.org/page"));
    EXPECT_FALSE(app.canOpenURL("weixin://"));
    // rfind with position 0 can match only at the start, so this is a prefix test. Once set, the
    // predicate decides for web addresses too, which is why the http URL that opened before is now
    // turned down.
    app.setCanOpenURLPredicate([](const std::string& url) { return url.rfind("weixin:", 0) == 0; });
    EXPECT_TRUE(app.openURL("weixin://app"));
    EXPECT_FALSE(app.openURL("http://example.org/other"));
    // The record holds each URL the application was asked to open, the refused one included, but
    // not the one only passed to canOpenURL.
    EXPECT_EQ(app.openedURLs(),
              (std::vector<std::string>{"http://example.org/page", "weixin://app", "http://example.org/other"}));
}

TEST_F(DriverTest, StatusBarRegistrationAndActivityIndicatorAreKept) {
    auto& app = ui::Application::shared();
    app.setStatusBarStyle(ui::StatusBarStyle::LightContent);
    app.setStatusBarHidden(true, ui::StatusBarAnimation::Fade);
    EXPECT_EQ(app.statusBarStyle(), ui::StatusBarStyle::LightContent);
    EXPECT_TRUE(app.isStatusBarHidden());
    // A hidden status bar takes up no room, so its frame is the empty rectangle.
    EXPECT_EQ(app.statusBarFrame(), ui::Rect{});

    app.registerUserNotificationSettings(7);
    app.registerForRemoteNotifications();
    app.unregisterForRemoteNotifications();
    app.registerForRemoteNotificationTypes(7);
    EXPECT_EQ(app.registrationLog(), (std::vector<std::string>{"settings:7", "register", "unregister", "types:7"}));
    // The types were registered after the unregister call, so they are the ones in force.
    EXPECT_EQ(app.enabledRemoteNotificationTypes(), 7u);

    auto& activity = net::NetworkActivity::shared();
    activity.setEnabled(true);
    // The indicator follows the count of running requests: one increment shows it, and the
    // matching decrement brings the count back to 0 and hides it.
    activity.increment();
    EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());
    activity.decrement();
    EXPECT_FALSE(app.isNetworkActivityIndicatorVisible());
}

// --- Nibs ---

class LoadingView : public ui::View {
  public:
    // Notes whether both outlets were set at the moment of the call. Checking them after loading
    // would not show that they were connected before the view awoke.
    void awakeFromNib() { awokeWithOutlets = titleLabel.lock() != nullptr && retryButton.lock() != nullptr; }
    // The outlets are weak because the view already owns these subviews through its tree.
    std::weak_ptr<ui::Label> titleLabel;
    std::weak_ptr<ui::Button> retryButton;
    bool awokeWithOutlets = false;
    int retries = 0;
};

class EditController : public ui::ViewController {
  public:
    // The name given to the base class is the one the nib is looked up by, so it must match the
    // name registered in the test.
    EditController() : ui::ViewController("EditController") {}
    std::weak_ptr<ui::ImageView> shareImage;
};

TEST_F(DriverTest, NibBuildersConnectOutletsAndActionsThenAwake) {
    ui::NibRegistry::registerNib("TestLoadingView", [](ui::NibContext& nib) {
        auto view = ui::make<LoadingView>(ui::Rect{0, 0, 320, 200});
        auto label = ui::make<ui::Label>(ui::Rect{0, 0, 320, 30});
        auto button = titledButton("重新加载", {110, 100, 100, 40});
        view->addSubview(label);
        view->addSubview(button);
        view->titleLabel = label;
        view->retryButton = button;
        // The view owns the button and the button owns its handler. A strong pointer in the
        // handler would close that circle and the view would never be freed.
        std::weak_ptr<LoadingView> weak = view;
        button->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto v = weak.lock()) ++v->retries;
        });
        // The order of these calls sets the index of each object: the loading view is 0, which
        // loadAs takes by default, and the plain view is 1.
        nib.addTopLevel(view);
        nib.addTopLevel(ui::make<ui::View>(ui::Rect{0, 0, 10, 10}));
    });
    auto objects = ui::NibRegistry::load("TestLoadingView");
    ASSERT_EQ(objects.size(), 2u);
    auto view = ui::NibRegistry::loadAs<LoadingView>("TestLoadingView");
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->awokeWithOutlets);
    EXPECT_EQ(ui::NibRegistry::loadAs<LoadingView>("TestLoadingView", nullptr, 1), nullptr);  // a plain view
    EXPECT_TRUE(ui::NibRegistry::load("Missing").empty());

    // The view must be in the window before it can be tapped, since touches are delivered by hit
    // testing.
    window->addSubview(view);
    ui::test::tap(view->retryButton.lock());
    EXPECT_EQ(view->retries, 1);

    // A controller named after a nib takes its view and outlets from it when the view loads.
    ui::NibRegistry::registerNib("EditController", [](ui::NibContext& nib) {
        auto owner = nib.ownerAs<EditController>();
        auto root = ui::make<ui::View>(ui::Rect{0, 0, 320, 480});
        auto image = ui::make<ui::ImageView>(ui::Rect{0, 0, 100, 100});
        root->addSubview(image);
        // The outlet is weak, so the image lives on only because root holds it and the controller
        // holds root through setView.
        owner->shareImage = image;
        owner->setView(root);
    });
    auto controller = ui::make<EditController>();
    // Asking for the view is what loads it. The 320 by 480 size comes from the builder, which
    // shows that the controller made no default view of its own.
    EXPECT_EQ(controller->view()->frame().size, (ui::Size{320, 480}));
    EXPECT_TRUE(controller->shareImage.lock());
}

// --- Web view ---

class WebRecorder : public ui::WebViewDelegate {
  public:
    std::optional<bool> shouldStartLoadWithRequest(ui::WebView&, const net::HttpRequest& r,
                                                   ui::WebViewNavigationType) override {
        calls.push_back("should " + r.url);
        // The request is recorded before it is judged, so a refused load still leaves its "should"
        // entry. Any URL containing "Token=" is refused.
        return r.url.find("Token=") == std::string::npos;
    }
    void webViewDidStartLoad(ui::WebView&) override { calls.push_back("start"); }
    void webViewDidFinishLoad(ui::WebView&) override { calls.push_back("finish"); }
    void didFailLoadWithError(ui::WebView&, const foundation::Error& e) override {
        calls.push_back("fail " + e.message);
    }
    DriverCalls calls;
};

TEST_F(DriverTest, WebViewAsksBeforeEveryLoadAndReportsWhatTheTestDrives) {
    auto web = ui::make<ui::WebView>(ui::Rect{0, 0, 320, 480});
    auto delegate = std::make_shared<WebRecorder>();
    web->setDelegate(delegate);
    net::HttpRequest login;
    login.url = "http://open.example.org/oauth/login.do?display=mobile";
    web->loadRequest(login);
    EXPECT_TRUE(web->isLoading());
    web->finishLoad();
    // A redirect that carries the token is refused and never shown.
    EXPECT_FALSE(web->navigate(net::HttpRequest{"GET", "http://open.example.org/back?Token=abc"}));
    EXPECT_EQ(web->currentURL(), login.url);
    std::string page = "<html>ok</html>";
    web->loadData(foundation::Bytes(page.begin(), page.end()), "text/html", "utf-8", "http://open.example.org/next");
    web->failLoad(foundation::Error{"transport", 7, "down"});
    // The refused redirect has a "should" entry with no "start" after it. The page loaded from
    // data is asked about under its base URL, then starts and fails, so it has no "finish".
    EXPECT_EQ(delegate->calls,
              (DriverCalls{"should " + login.url, "start", "finish", "should http://open.example.org/back?Token=abc",
                           "should http://open.example.org/next", "start", "fail down"}));
    ASSERT_TRUE(web->currentLoad());
    EXPECT_EQ(web->currentLoad()->html, std::optional<std::string>(page));
    EXPECT_EQ(web->currentLoad()->baseURL, "http://open.example.org/next");
    // The second page entered the history although its load failed, while the refused redirect did
    // not, so going back leads straight to the login page.
    EXPECT_TRUE(web->canGoBack());
    web->goBack();
    EXPECT_EQ(web->currentURL(), login.url);
    EXPECT_TRUE(web->canGoForward());
}

// --- Edit menu and pasteboard ---

class CopyLabel : public ui::Label, public ui::EditActionTarget {
  public:
    bool canBecomeFirstResponder() const override { return true; }
    // The menu asks this for each of its items, so "paste:" is left out and only the copy item is
    // shown.
    bool canPerformAction(const std::string& action) const override { return action == "copy:"; }
    void performEditAction(const std::string& action) override {
        if (action == "copy:") ui::Pasteboard::general().setString(text());
    }
};

TEST_F(DriverTest, EditMenuShowsOnlyWhatTheFirstResponderCanDo) {
    auto label = ui::make<CopyLabel>(ui::Rect{0, 0, 200, 30});
    label->setText("家长会通知");
    window->addSubview(label);
    auto& menu = ui::MenuController::shared();
    menu.setMenuItems({{"复制", "copy:"}, {"粘贴", "paste:"}});
    menu.setTargetRect(label->bounds(), label);
    menu.setMenuVisible(true);
    EXPECT_FALSE(menu.isMenuVisible());  // nobody to perform it yet

    // The menu gets its actions from the first responder. The target rectangle set above only
    // places it, which is why the same call to show it had no effect before this line.
    ASSERT_TRUE(label->becomeFirstResponder());
    EXPECT_EQ(ui::test::firstResponder(), label);
    menu.setMenuVisible(true, true);
    ASSERT_TRUE(menu.isMenuVisible());
    EXPECT_EQ(menu.visibleItems(), (std::vector<ui::MenuItem>{{"复制", "copy:"}}));
    // The pasteboard is shared and may have been written to earlier, so the test compares the
    // change in the count, not the count itself. One more means that choosing the item wrote
    // exactly once.
    long before = ui::Pasteboard::general().changeCount();
    EXPECT_TRUE(menu.chooseItem("复制"));
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_EQ(ui::Pasteboard::general().string(), std::optional<std::string>("家长会通知"));
    EXPECT_EQ(ui::Pasteboard::general().changeCount(), before + 1);
}

// --- Rendering ---

TEST_F(DriverTest, SnapshotOfAWindowWithANavigationBarAndAnAlert) {
    // The size and scale must be set before the window is made, because the window takes its
    // bounds from the screen. At scale 1 a point is one pixel, so the coordinates given to pixelAt
    // are the same as those of the views.
    ui::Device::current().setScreenSize({320, 480});
    ui::Device::current().setScreenScale(1);
    window = ui::make<ui::Window>(ui::Screen::main().bounds());
    auto root = ui::make<LoggingController>(log, "root");
    root->setTitle("设置");
    auto nav = ui::make<ui::NavigationController>(root);
    nav->navigationBar()->setBarTintColor(ui::Color::rgb255(56, 204, 158));
    show(nav);
    root->view()->setBackgroundColor(ui::Color::white());
    ui::Image before = ui::renderView(*window, 1);
    // Column 5 is near the left edge of the bar, clear of the title in its middle, so the pixel
    // shows the plain tint.
    EXPECT_TRUE(before.pixelAt(5, 40).nearlyEquals(ui::Color::rgb255(56, 204, 158), 0.02));
    EXPECT_TRUE(before.pixelAt(160, 300).nearlyEquals(ui::Color::white(), 0.02));

    auto alert = ui::make<ui::AlertView>(ui::Rect{}, "提示", "确定退出登录吗？", std::weak_ptr<ui::AlertViewDelegate>{},
                                         "取消", std::vector<std::string>{"确定"});
    alert->show();
    ui::Image shot = ui::renderView(*window, 1);

    snapshot("controller-nav-bar-alert");
    // The dim darkens the bar and the page; the alert's panel stays light.
    ui::Color bar = shot.pixelAt(5, 40);
    // The bar's green starts at 204/255, or 0.8, so it must fall below 0.6. The dim takes white to
    // about 0.6, as checked below, which puts this green near 0.48.
    EXPECT_LT(bar.g, 204.0 / 255 - 0.2);
    // The dim darkens the tint without turning it grey, so green still outweighs red.
    EXPECT_GT(bar.g, bar.r);
    ui::Color page = shot.pixelAt(5, 300);
    EXPECT_TRUE(page.nearlyEquals(ui::Color::withWhite(0.6), 0.03));
    ui::Rect panel = alert->panel()->frame();
    // The point is taken from the panel's real frame, since the alert was given an empty rectangle
    // and set its own layout. It lies 4 across and 6 down from the corner, inside the panel and
    // away from its text.
    ui::Color panelTop = shot.pixelAt(static_cast<int>(panel.minX()) + 4, static_cast<int>(panel.minY()) + 6);
    // The dimmed page is near 0.6, so a red above 0.9 shows that the panel is drawn over the dim
    // and not under it.
    EXPECT_GT(panelTop.r, 0.9);
}

}  // namespace
