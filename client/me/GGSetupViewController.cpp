/*
 * Builds and runs the settings page: password change, push switch, image cache, update check,
 * feedback, terms and logout. Loading the view runs a registered builder that makes the controls
 * by hand, hands the screen weak references to those it needs later and wires each control to an
 * action method. Once the view is loaded, the screen adds the thin borders, sets the switch from
 * the state stored for the signed-in user and measures the cache in the background. Work that may
 * finish late holds the screen weakly or does not touch it.
 */
#include "me/GGSetupViewController.h"

#include <fmt/format.h>

#include <mutex>

#include "common/LaunchServices.h"
#include "core/GGUserItem.h"
#include "core/ServerAddress.h"
#include "core/SessionStore.h"
#include "core/TbUser.h"
#include "foundation/Config.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "kit/QVNavigationController.h"
#include "kit/ScreenRequest.h"
#include "kit/UIView+QVView.h"
#include "me/GGChangePassWordViewController.h"
#include "net/ImageCache.h"
#include "services/AnalyticsReporter.h"
#include "services/FeedbackViewController.h"
#include "services/StoreVersionChecker.h"
#include "ui/Button.h"
#include "ui/Device.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"
#include "widgets/BlockAlertView.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/WebViewScreen.h"

namespace {

// Row heights, box heights, separator positions and the logout button's place all follow from this
// value, so a change here moves the whole page.
constexpr double kSetupRow = 44;
constexpr int kOsType = 1;
constexpr int kVersionCode = 7;

void setupEvent(const char* id) { services::AnalyticsReporter::shared().event(id); }

// A button as wide as the row, so a tap anywhere along it counts. With x = 1 inside a box that
// starts at -1, the 16-point inset puts the text 16 points from the screen edge.
std::shared_ptr<ui::Button> rowButton(const ui::Rect& frame, const std::string& title) {
    auto b = ui::make<ui::Button>(frame);
    b->setTitle(title, ui::ControlState::Normal);
    b->setTitleColor(ui::Color::rgb255(51, 51, 51), ui::ControlState::Normal);
    b->titleLabel()->setFont(ui::Font::systemFont(15));
    b->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    b->setContentEdgeInsets({0, 16, 0, 0});
    return b;
}

// Made 1 point high here; setupSubViews thins it to 0.5 once the view is loaded.
std::shared_ptr<ui::View> setupLine(double y, double width) {
    auto l = ui::make<ui::View>(ui::Rect(16, y, width - 16, 1));
    l->setBackgroundColor(ui::Color::rgb255(200, 200, 200));
    return l;
}

// Two grouped boxes (the password; push, cache, update, feedback and terms) and the
// logout button under them.
void buildGGSetupViewControllerNib(ui::NibContext& nib) {
    // May be null: the views are then still built and listed as a top-level object, but no outlet
    // or action is connected.
    auto owner = nib.ownerAs<GGSetupViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    const double w = screen.width();
    auto root = ui::make<ui::View>(ui::Rect(0, 0, w, screen.height()));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);

    // One point wider than the screen on each side, so the left and right parts of the border that
    // setupSubViews draws fall outside the visible area and the top and bottom edges remain.
    auto account = ui::make<ui::View>(ui::Rect(-1, 15, w + 2, kSetupRow));
    account->setBackgroundColor(ui::Color::white());
    root->addSubview(account);
    auto password = rowButton(ui::Rect(1, 0, w, kSetupRow), "修改密码");
    account->addSubview(password);

    // The first box ends at 15 + 44 = 59, so starting at 74 leaves the same 15-point gap as above
    // it. Five rows make the box 220 high.
    auto app = ui::make<ui::View>(ui::Rect(-1, 74, w + 2, kSetupRow * 5));
    app->setBackgroundColor(ui::Color::white());
    root->addSubview(app);
    auto pushTitle = ui::make<ui::Label>(ui::Rect(17, 0, 150, kSetupRow));
    pushTitle->setText("推送通知");
    pushTitle->setFont(ui::Font::systemFont(15));
    pushTitle->setTextColor(ui::Color::rgb255(51, 51, 51));
    app->addSubview(pushTitle);
    // Centred in its row: (44 - 31) / 2 = 6.5.
    auto pushSwitch = ui::make<ui::Switch>(ui::Rect(w - 64, 6.5, 51, 31));
    app->addSubview(pushSwitch);
    std::vector<std::weak_ptr<ui::View>> separators;
    auto clear = rowButton(ui::Rect(1, kSetupRow, w, kSetupRow), "清除缓存");
    app->addSubview(clear);
    auto cache = ui::make<ui::Label>(ui::Rect(w - 120, kSetupRow, 104, kSetupRow));
    cache->setTextAlignment(ui::TextAlignment::Right);
    cache->setFont(ui::Font::systemFont(14));
    cache->setTextColor(ui::Color::rgb255(150, 150, 150));
    app->addSubview(cache);
    auto update = rowButton(ui::Rect(1, kSetupRow * 2, w, kSetupRow), "检查更新");
    app->addSubview(update);
    auto feedback = rowButton(ui::Rect(1, kSetupRow * 3, w, kSetupRow), "意见反馈");
    app->addSubview(feedback);
    auto terms = rowButton(ui::Rect(1, kSetupRow * 4, w, kSetupRow), "使用条款");
    app->addSubview(terms);
    // Lines at 44, 88, 132 and 176, between the five rows; the box's own border closes the top and
    // bottom. They are added after the row buttons and so lie above them.
    for (int i = 1; i < 5; ++i) {
        auto l = setupLine(kSetupRow * i, w);
        app->addSubview(l);
        separators.push_back(l);
    }

    // Top edge at 74 + 220 + 30 = 324, 30 points under the second box.
    auto logout = ui::make<ui::Button>(ui::Rect(16, 74 + kSetupRow * 5 + 30, w - 32, 44));
    logout->setTitle(std::string("退出登录"), ui::ControlState::Normal);
    logout->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    logout->titleLabel()->setFont(ui::Font::systemFont(16));
    logout->setBackgroundColor(ui::Color::rgb255(230, 72, 62));
    logout->layer().setCornerRadius(4);
    root->addSubview(logout);

    if (owner) {
        owner->connect({account, app}, separators, pushSwitch, cache);
        // `owner` is captured by reference because this helper is used within the block alone. The
        // stored handler copies just the method pointer and is given the screen when it runs, so
        // it does not depend on the local.
        const auto on = [&owner](const std::shared_ptr<ui::Control>& control, unsigned events,
                                 void (GGSetupViewController::*action)(ui::Control*)) {
            control->addTarget<GGSetupViewController>(
                owner, events, [action](GGSetupViewController& s, ui::Control& c) { (s.*action)(&c); });
        };
        on(password, ui::ControlEvent::TouchUpInside, &GGSetupViewController::changePassWordButtonAction);
        on(pushSwitch, ui::ControlEvent::ValueChanged, &GGSetupViewController::notificationSwitch);
        on(clear, ui::ControlEvent::TouchUpInside, &GGSetupViewController::clearCachesButtonAction);
        on(update, ui::ControlEvent::TouchUpInside, &GGSetupViewController::checkUpdateButtonAction);
        on(feedback, ui::ControlEvent::TouchUpInside, &GGSetupViewController::aboutButtonAction);
        on(terms, ui::ControlEvent::TouchUpInside, &GGSetupViewController::agreenmentBtn);
        on(logout, ui::ControlEvent::TouchUpInside, &GGSetupViewController::logoutButtonAction);
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

// Gives an empty value when nobody is signed in; the switch state is then read and saved under
// that empty id.
foundation::Value currentUserId() {
    auto user = SessionStore::currentUser();
    return user ? user->userId : foundation::Value();
}

}  // namespace

GGSetupViewController::~GGSetupViewController() = default;

// The screen must already be owned by a shared_ptr, so this can't be used from a constructor or
// destructor.
std::shared_ptr<GGSetupViewController> GGSetupViewController::selfScreen() {
    return std::static_pointer_cast<GGSetupViewController>(shared_from_this());
}

// The references are weak because the view tree owns the controls; each use has to lock them and
// cope with a control that is gone.
void GGSetupViewController::connect(std::vector<std::weak_ptr<ui::View>> grouped,
                                    std::vector<std::weak_ptr<ui::View>> separators,
                                    std::weak_ptr<ui::Switch> pushSwitch, std::weak_ptr<ui::Label> cacheLabel) {
    groupedViews_ = std::move(grouped);
    separatorViews_ = std::move(separators);
    notificationSwitch_ = std::move(pushSwitch);
    cacheLabel_ = std::move(cacheLabel);
}

// The builder is registered once per process, then run with this screen as owner, which sets the
// view. If no view came out of that, the base class makes one.
void GGSetupViewController::loadView() {
    static std::once_flag registered;
    std::call_once(registered, [] { ui::NibRegistry::registerNib(kNibName, buildGGSetupViewControllerNib); });
    ui::NibRegistry::load(kNibName, selfScreen());
    if (!isViewLoaded()) SubBaseViewController::loadView();
}

void GGSetupViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    setupSubViews();
    getCacheSize();
}

// Needs the outlets connected during loadView. A missing switch ends the method early, so anything
// that doesn't concern the switch belongs before that check.
void GGSetupViewController::setupSubViews() {
    configTitleViewWithText(kTitle);
    for (const auto& weak : groupedViews_) {
        if (auto v = weak.lock()) {
            v->layer().setBorderWidth(0.5);
            v->layer().setBorderColor(ui::Color::rgb255(200, 200, 200));
        }
    }
    for (const auto& weak : separatorViews_)
        if (auto v = weak.lock()) QVView::setHeight(*v, 0.5);
    auto pushSwitch = notificationSwitchView();
    if (!pushSwitch) return;
    // Systems before 7.0 draw a wider switch, so it moves left and slightly down: x from w - 64 to
    // w - 97, y from 6.5 to 9.5.
    if (!ui::Device::current().systemVersionAtLeast("7.0")) {
        const ui::Rect f = pushSwitch->frame();
        pushSwitch->setFrame({f.x() - 33, f.y() + 3, f.width(), f.height()});
    }
    pushSwitch->setOn(TbUser::switchStateWithUserId(currentUserId()).boolValue());
}

// Disk size is measured off the main thread, as it can take long, and the label is set back on the
// main thread. If the screen has gone by then, the result is dropped. 5767168 bytes read "5.5M",
// an empty cache "0.0M".
void GGSetupViewController::getCacheSize() {
    std::weak_ptr<GGSetupViewController> weak = selfScreen();
    foundation::dispatchAsyncGlobal([weak] {
        const std::uint64_t bytes = net::ImageCache::shared().diskSize();
        foundation::dispatchAsyncMain([weak, bytes] {
            auto self = weak.lock();
            if (!self) return;
            if (auto label = self->cacheLabel())
                label->setText(fmt::format("{:.1f}M", static_cast<double>(bytes) / 1048576.0));
        });
    });
}

// The label keeps the old figure until the new measurement comes back.
void GGSetupViewController::clearCachesButtonAction(ui::Control*) {
    setupEvent("setting_clearcache");
    auto& cache = net::ImageCache::shared();
    cache.clearMemory();
    cache.clearDisk();
    getCacheSize();
}

// The switch has already flipped when this runs, so isOn() is the state the user wants. It is
// stored per user as "1" or "0", which setupSubViews reads back as a boolean.
void GGSetupViewController::notificationSwitch(ui::Control*) {
    auto pushSwitch = notificationSwitchView();
    if (!pushSwitch) return;
    const foundation::Value userId = currentUserId();
    if (pushSwitch->isOn()) {
        setupEvent("setting_push_on");
        LaunchServices::registPushNotificationServer();
        TbUser::saveSwithState(foundation::Value("1"), userId);
    } else {
        setupEvent("setting_push_off");
        LaunchServices::unRegistPushNotificationServer();
        TbUser::saveSwithState(foundation::Value("0"), userId);
    }
}

void GGSetupViewController::changePassWordButtonAction(ui::Control*) {
    setupEvent("setting_editpsw");
    auto screen = ui::make<GGChangePassWordViewController>();
    presentViewController(ui::make<QVNavigationController>(screen), true);
}

void GGSetupViewController::checkUpdateButtonAction(ui::Control*) {
    // In-house builds ask the app's own server and return before the store checker, so one tap
    // starts one kind of check.
    if (LaunchServices::isEnterpriseApp()) {
        // The in-house check, asked here so that a failed request is told apart from "no
        // update": only a reply that says so reads "已是最新版本".
        const foundation::Value parameters{{"osType", foundation::Value(kOsType)},
                                           {"channel", foundation::Value(LaunchServices::currentChannel())},
                                           {"versionCode", foundation::Value(kVersionCode)}};
        // A refused reply is read as well: without a numeric `type` it says nothing.
        const auto read = [](const ReplyEnvelope& reply) {
            // A newer version shows no message from this callback; it speaks up when there is
            // none.
            LaunchServices::enterpriseVersionCheckResult(reply.reply(), [](bool hasNew) {
                if (!hasNew) widgets::ProgressPrompt::showSuccess(kUpToDate);
            });
        };
        // The handlers capture nothing of the screen, so they can still run after it has closed.
        ScreenRequest::get(kCheckPath, parameters)
            .heardAfterClose()
            .onRefusal(read)
            .onFailure([] { widgets::ProgressPrompt::showWarning(kCheckFailed); })
            .send(*this, read);
        return;
    }
    auto& checker = services::StoreVersionChecker::shared();
    // The checker is shared, so this screen makes itself the delegate before each check; the "no
    // new version" answer then arrives in versionCheckerDidNotFindNewVersion.
    checker.setDelegate(selfScreen());
    checker.checkVersion();
    setupEvent("setting_checkversion");
}

void GGSetupViewController::versionCheckerDidNotFindNewVersion() { widgets::ProgressPrompt::showSuccess(kUpToDate); }

void GGSetupViewController::aboutButtonAction(ui::Control*) {
    setupEvent("setting_feedback");
    presentViewController(ui::make<services::FeedbackViewController>(foundation::Config::analyticsKey()), true);
}

// The page is pushed, not presented, so without a navigation controller nothing opens.
void GGSetupViewController::agreenmentBtn(ui::Control*) {
    auto web = ui::make<widgets::WebViewScreen>();
    web->setURL(ServerAddress::resolve(kTermsPage));
    web->setApplicationActivities({widgets::WebViewScreen::openInBrowserActivity()});
    web->setExcludedActivityTypes(
        {widgets::kActivityTypeMail, widgets::kActivityTypeMessage, widgets::kActivityTypePostToWeibo});
    if (auto nav = navigationController()) nav->pushViewController(web, true);
}

// The event counts taps on the button, including those then cancelled. The alert holds the screen
// weakly, and the button index is ignored because "退出" is the sole entry in its list.
void GGSetupViewController::logoutButtonAction(ui::Control*) {
    setupEvent("setting_quit");
    std::weak_ptr<GGSetupViewController> weak = selfScreen();
    widgets::BlockAlertView::show(
        "提示", "您确定退出？", std::string("取消"), {"退出"},
        [weak](long) {
            if (auto self = weak.lock()) self->logout();
        },
        nullptr);
}

void GGSetupViewController::logout() {
    // The session's own sign-out: it also cancels the requests still in flight and moves
    // the session on, so no late reply signs the user in again.
    SessionStore::logout();
}

// Passed straight on to the delegate; with none set, nothing happens.
void GGSetupViewController::didSuccessLogin() {
    if (auto d = delegate()) d->didChangeLoginUser();
}
