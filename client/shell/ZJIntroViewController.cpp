#include "shell/ZJIntroViewController.h"

#include <algorithm>

#include "campus/GGCircleViewController.h"
#include "circles/GGGroupMainViewController.h"
#include "common/FeatureRoutes.h"
#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/NotificationNames.h"
#include "core/SessionStore.h"
#include "foundation/Config.h"
#include "kit/QVBaseView.h"
#include "kit/QVNavigationController.h"
#include "kit/ScreenRequest.h"
#include "me/GGMyViewController.h"
#include "shell/ZJLaunchProgress.h"
#include "shell/ZJLoginViewController.h"
#include "shell/ZJRegisteringViewController.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/NavigationBar.h"
#include "ui/TabBar.h"
#include "ui/TabBarItem.h"

using foundation::Value;

namespace {

constexpr ui::Color kBarGreen = ui::Color::rgb255(56, 204, 158);
constexpr ui::Color kTitleGrey = ui::Color::rgb255(102, 102, 102);
constexpr ui::Color kCircleBlue = ui::Color::rgb255(121, 181, 228);
constexpr double kTabTitleSize = 11;

ui::Image original(std::string_view name) {
    return ui::Image::named(name).withRenderingMode(ui::ImageRenderingMode::AlwaysOriginal);
}

ui::TextAttributes tabTitle(const ui::Color& color) {
    ui::TextAttributes attributes;
    attributes.font = ui::Font::systemFont(kTabTitleSize);
    attributes.foregroundColor = color;
    return attributes;
}

// The images of the me tab when there is no avatar.
void setDefaultMeImages(ui::TabBarItem& item) {
    item.setSelectedImage(original("tabbar_new_my_selected"));
    item.setImage(original("tabbar_new_my_normal"));
}

}  // namespace

void ZJIntroViewController::initLoadedView() {
    QVAFViewController::initLoadedView();
    initIntroView();
    initTabbarController();
    initBadgeViews();
    initNotification();
}

void ZJIntroViewController::willAppear() {
    QVAFViewController::willAppear();
    viewGuider();
}

void ZJIntroViewController::initNotification() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<ZJIntroViewController> weak = std::static_pointer_cast<ZJIntroViewController>(shared_from_this());
    auto on = [&](const char* name, std::function<void(ZJIntroViewController&, const foundation::Notification&)> f) {
        notificationTokens_.push_back(center.addObserver(name, [weak, f](const foundation::Notification& note) {
            if (auto self = weak.lock()) f(*self, note);
        }));
    };
    on(NOTI_LOGIN_SUCCESS, [](ZJIntroViewController& self, const auto&) { self.didLoginActionSuccess(); });
    on(NOTI_LOGOUT_ACTION, [](ZJIntroViewController& self, const auto&) { self.didLogoutAction(); });
    on(NOTI_STAY_CIRCLE_MAIN, [](ZJIntroViewController& self, const auto&) { self.didStayInZJCircleMainView(); });
    on(NOTI_STAY_CIRCLE_LIST,
       [](ZJIntroViewController& self, const foundation::Notification& note) { self.didStayInZJCircleListView(note); });
    on(NOTI_REFRESH_USER_INFO, [](ZJIntroViewController& self, const auto&) { self.didRefreshUserInfo(); });
}

void ZJIntroViewController::removeNotification() { notificationTokens_.clear(); }

void ZJIntroViewController::initIntroView() {
    introMainView_ = QVBaseView::viewWithFrame<ZJIntroMainView>(view()->bounds());
    introMainView_->setDelegate(std::static_pointer_cast<ZJIntroViewController>(shared_from_this()));
    introMainView_->prepared();
    introMainView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    view()->addSubview(introMainView_);
}

void ZJIntroViewController::viewDidAppear(bool animated) {
    QVAFViewController::viewDidAppear(animated);
    if (introMainView_) introMainView_->resumeTimer();
}

void ZJIntroViewController::viewDidDisappear(bool animated) {
    QVAFViewController::viewDidDisappear(animated);
    if (introMainView_) introMainView_->pauseTimer();
}

// --- The landing view's choices ---

void ZJIntroViewController::introMainViewClickZJLogin() {
    if (auto nav = navigationController()) {
        nav->presentViewController(QVViewController::navigationController<ZJLoginViewController>(), true);
    }
}

void ZJIntroViewController::introMainViewDidClickRegisterIsTeacher(bool isTeacher) {
    auto registering = QVViewController::controller<ZJRegisteringViewController>();
    registering->setRole(isTeacher ? 1 : 0);
    if (auto nav = navigationController())
        nav->presentViewController(ui::make<QVNavigationController>(registering), true);
}

void ZJIntroViewController::introMainViewClickZEZLogin() { ZJLaunchProgress::getAuthorFromZEZ(); }

void ZJIntroViewController::introMainViewClickZJNewVersionTaste() {
    didLoginAutoAction();
    didLoginActionSuccess();
}

bool ZJIntroViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
    if (ui::Device::current().model().starts_with("iPad")) return true;
    return o != ui::InterfaceOrientation::PortraitUpsideDown;
}

// --- Tab bar ---

void ZJIntroViewController::applyAppearance() {
    auto& barAppearance = ui::NavigationBar::appearance();
    barAppearance.backgroundImages[ui::BarMetrics::Default] = GGUtil::imageWithColor(kBarGreen);
    // The white title the app's own screens set, for the bars of screens it does not make
    // (the feedback screen, the photo picker), which would otherwise read black on green.
    ui::TextAttributes title;
    title.foregroundColor = ui::Color::white();
    title.shadowColor = ui::Color::clear();
    title.font = ui::Font::boldSystemFont(17);
    barAppearance.titleTextAttributes = title;
    auto& tabAppearance = ui::TabBar::appearance();
    tabAppearance.backgroundImage = ui::Image::named("tabbar_new_background");
    tabAppearance.selectionIndicatorImage = GGUtil::imageWithColor(ui::Color::clear());
    tabAppearance.shadowImage = ui::Image();
    auto& itemAppearance = ui::TabBarItem::appearance();
    itemAppearance.titleTextAttributes[ui::ControlState::Normal] = tabTitle(kTitleGrey);
    itemAppearance.titleTextAttributes[ui::ControlState::Selected] = tabTitle(kBarGreen);
    itemAppearance.titlePositionAdjustment = {0, 0};
}

void ZJIntroViewController::initTabbarController() {
    auto campus = ui::make<QVNavigationController>(ui::make<GGCircleViewController>());
    auto circles = QVViewController::navigationController<GGGroupMainViewController>();
    auto me = ui::make<QVNavigationController>(ui::make<GGMyViewController>());

    tabbarController_ = ui::make<QVTabBarController>();
    tabbarController_->setDelegate(std::static_pointer_cast<ZJIntroViewController>(shared_from_this()));
    tabbarController_->setViewControllers({campus, circles, me});
    tabbarController_->setSelectedIndex(1);

    applyAppearance();

    auto bar = tabbarController_->tabBar();
    bar->setClipsToBounds(true);
    bar->setAutoresizesSubviews(true);

    auto schoolItem = campus->tabBarItem();
    schoolItem->setTitle("校园");
    schoolItem->setImage(original("tabbar_new_school_normal"));
    schoolItem->setSelectedImage(original("tabbar_new_school_selected"));

    auto circleItem = circles->tabBarItem();
    circleItem->setTitle("圈子");
    circleItem->setImage(original("tabbar_new_circle_normal"));
    circleItem->setSelectedImage(original("tabbar_new_circle_selected"));
    circleItem->setTitleTextAttributes(tabTitle(kCircleBlue), ui::ControlState::Selected);

    auto meItem = me->tabBarItem();
    meItem->setTitle("我的");
    const ui::Image avatar = ZJLaunchProgress::userImage();
    if (avatar) {
        const ui::Image untinted = avatar.withRenderingMode(ui::ImageRenderingMode::AlwaysOriginal);
        meItem->setSelectedImage(untinted);
        meItem->setImage(untinted);
    } else {
        setDefaultMeImages(*meItem);
    }
}

void ZJIntroViewController::hideTabbar(std::function<void()> completion) {
    if (!tabbarController_ || tabbarController_->isTabbarHidden()) return;
    tabbarController_->setHidden(true, std::move(completion));
}

void ZJIntroViewController::showTabbar(std::function<void()> completion) {
    if (!tabbarController_ || !tabbarController_->isTabbarHidden()) return;
    tabbarController_->setHidden(false, std::move(completion));
}

bool ZJIntroViewController::shouldSelectViewController(ui::TabBarController&, ui::ViewController&) {
    showTabbar({});
    return true;
}

std::shared_ptr<ui::NavigationController> ZJIntroViewController::tabNavigation(std::size_t index) const {
    if (!tabbarController_) return nullptr;
    const auto& tabs = tabbarController_->viewControllers();
    if (index >= tabs.size()) return nullptr;
    return std::dynamic_pointer_cast<ui::NavigationController>(tabs[index]);
}

// --- Session ---

void ZJIntroViewController::viewGuider() {
    if (SessionStore::isRegisteredUserStored()) {
        if (ZJLaunchProgress::newVersionTasted()) {
            // After an update the user enters through the try-out button, once.
            if (introMainView_) introMainView_->setChannelType(ZJIntroMainView::kChannelTypeExperience);
        } else {
            didLoginAutoAction();
            didLoginActionSuccess();
        }
    } else if (introMainView_) {
        introMainView_->setChannelType(ZJLaunchProgress::currentChannelType());
    }
    // Records the running version; the answer was taken above.
    ZJLaunchProgress::newVersionTasted();
}

void ZJIntroViewController::didLoginAutoAction() {
    loadMyProfileUpdateLocalUserWithCompletion(
        [] { foundation::NotificationCenter::defaultCenter().post(NOII_RELOAD_USER_INFO); });
}

void ZJIntroViewController::didRefreshUserInfo() {
    if (!SessionStore::isRegisteredUserStored()) return;
    loadMyProfileUpdateLocalUserWithCompletion(
        [] { foundation::NotificationCenter::defaultCenter().post(NOTI_RECIVE_NEW_IMAGE); });
}

void ZJIntroViewController::loadMyProfileUpdateLocalUserWithCompletion(std::function<void()> completion) {
    Value parameters;
    if (ZJLaunchProgress::isDeviceTokenAvaliable()) {
        parameters = Value{{"deviceToken", ZJLaunchProgress::deviceToken()}, {"source", 1}};
    }
    // A reply that lands after a logout must not sign the user in again: the request drops it.
    // A refusal stores nothing, but the block still runs.
    ScreenRequest::get("user/myInfo.do", parameters)
        .onRefusal([completion](const ReplyEnvelope&) {
            if (completion) completion();
        })
        .send(*this, [completion](ReplyEnvelope& reply) {
            (void)SessionStore::storeSignIn(reply.reply());
            if (completion) completion();
        });
}

void ZJIntroViewController::didLoginActionSuccess() {
    initMyBadgeBehavior();
    if (!tabbarController_) return;
    tabbarController_->setSelectedIndex(1);
    auto nav = navigationController();
    if (!nav) return;
    const auto& stack = nav->viewControllers();
    const bool shown = std::find(stack.begin(), stack.end(), tabbarController_) != stack.end();
    if (!shown) nav->pushViewController(tabbarController_, false);

    if (needJumpToCircle_) {
        needJumpToCircle_ = false;
        const Value params = cacheParams_;
        std::weak_ptr<ZJIntroViewController> weak = std::static_pointer_cast<ZJIntroViewController>(shared_from_this());
        if (nav->presentedViewController()) {
            nav->dismissViewController(false, [weak, params] {
                if (auto self = weak.lock()) self->handleZEZParameter(GGXXTParamItem::createParameter(params));
            });
        } else {
            handleZEZParameter(GGXXTParamItem::createParameter(params));
        }
    } else if (nav->presentedViewController()) {
        nav->dismissViewController(false);
    }
}

void ZJIntroViewController::didLogoutAction() {
    clearWakeUp();
    for (std::size_t i = 0; i < 3; ++i) resetTabbarNavigationItem(i);
    if (auto me = tabNavigation(2)) setDefaultMeImages(*me->tabBarItem());
    if (auto nav = navigationController()) nav->popToRootViewController(false);
    ZJLaunchProgress::unRegistPushNotificationServer();
}

void ZJIntroViewController::resetTabbarNavigationItem(std::size_t index) {
    auto nav = tabNavigation(index);
    if (!nav) return;
    if (nav->presentedViewController()) nav->dismissViewController(false);
    nav->popToRootViewController(false);
}

void ZJIntroViewController::didStayInZJCircleMainView() {
    auto nav = navigationController();
    if (!nav) return;
    std::weak_ptr<ZJIntroViewController> weak = std::static_pointer_cast<ZJIntroViewController>(shared_from_this());
    nav->dismissViewController(true, [weak] {
        auto self = weak.lock();
        if (!self || !self->tabbarController_) return;
        self->tabbarController_->setSelectedIndex(1);
        if (auto circles = self->tabNavigation(1)) circles->popToRootViewController(false);
    });
}

void ZJIntroViewController::didStayInZJCircleListView(const foundation::Notification& notification) {
    if (!notification.object.isDictionary() || notification.object["circleId"].isNil()) return;
    if (!tabbarController_) return;
    tabbarController_->setSelectedIndex(1);
    auto circles = tabNavigation(1);
    if (circles) circles->popToRootViewController(false);
    if (auto nav = navigationController()) nav->dismissViewController(true);
    if (!circles) return;
    if (auto page = FeatureRoutes::circleList(notification.object["circleId"].description(), false, false)) {
        page->setHidesBottomBarWhenPushed(true);
        circles->pushViewController(page, true);
    }
}

// --- Unread counts and the badge ---

void ZJIntroViewController::initBadgeViews() {
    myBadgeView_ = ui::make<QVBadgeView>(kBadgeFrame);
    myBadgeView_->setTextColor(ui::Color::white());
    myBadgeView_->setFillColor(ui::Color::red());
    myBadgeView_->setStrokeColor(ui::Color::clear());
    myBadgeView_->setStrokeWidth(0);
    myBadgeView_->setShadow(false);
    myBadgeView_->setShine(false);
    myBadgeView_->setHideWhenEmpty(false);
    myBadgeView_->setFont(ui::Font::boldSystemFont(10));
    myBadgeView_->setStyle(0);
    myBadgeView_->setHidden(true);
    if (tabbarController_) tabbarController_->tabBar()->addSubview(myBadgeView_);
}

void ZJIntroViewController::initMyBadgeBehavior() {
    if (myBadgeView_) myBadgeView_->setHidden(true);
    getGroupChatCount();
    loadMessageType(0);
    loadUnJoinedMeeting();
}

std::int32_t ZJIntroViewController::countIn(const Value& reply, const char* key) {
    const Value& count = reply[key];
    return count.isNumber() ? count.intValue() : 0;
}

void ZJIntroViewController::getGroupChatCount() {
    // A refused count counts as none.
    const auto counted = [this](const ReplyEnvelope& reply) {
        groupChatMessCount_ = countIn(reply.reply(), "messageCount");
        setIsGroupChatHasMore(groupChatMessCount_ > 0);
    };
    ScreenRequest::get("groupChat/count.do").onRefusal(counted).send(*this, counted);
}

void ZJIntroViewController::loadMessageType(int type) {
    const auto counted = [this](const ReplyEnvelope& reply) {
        messageMessCount_ = countIn(reply.reply(), "unreads");
        setIsMessageHasMore(messageMessCount_ > 0);
    };
    ScreenRequest::get("message/unreads.do", Value{{"type", type}}).onRefusal(counted).send(*this, counted);
}

void ZJIntroViewController::loadUnJoinedMeeting() {
    auto user = SessionStore::currentUser();
    if (!user || user->role.intValue() != 0) {
        isMeetingHasMore_ = false;
        meetingMessCount_ = 0;
        return;
    }
    const Value uId = user->userId.isNil() ? Value("") : user->userId;
    const auto counted = [this](const ReplyEnvelope& reply) {
        meetingMessCount_ = countIn(reply.reply(), "unSignInPMCount");
        setIsMeetingHasMore(meetingMessCount_ > 0);
    };
    ScreenRequest::get("contacts/user/get.do", Value{{"uId", uId}})
        .onRefusal(counted)
        .onFailure([this] { showPromtWithErrorTitle(kMeetingCountFailure, std::nullopt, {}, 2); })
        .send(*this, counted);
}

void ZJIntroViewController::setIsGroupChatHasMore(bool on) {
    isGroupChatHasMore_ = on;
    redrawBadge(groupChatMessCount_);
}

void ZJIntroViewController::setIsMessageHasMore(bool on) {
    isMessageHasMore_ = on;
    // Read messages leave no count behind, so the me tab never announces them again.
    if (!on) messageMessCount_ = 0;
    redrawBadge(messageMessCount_);
    foundation::NotificationCenter::defaultCenter().post(NOTI_RECIVE_NEW_MESSAGE, Value(messageMessCount_));
}

void ZJIntroViewController::setIsMeetingHasMore(bool on) {
    isMeetingHasMore_ = on;
    redrawBadge(meetingMessCount_);
}

void ZJIntroViewController::redrawBadge(std::int32_t& count) {
    if (!myBadgeView_) return;
    myBadgeView_->setHidden(!isGroupChatHasMore_ && !isMessageHasMore_ && !isMeetingHasMore_);
    if (isMessageHasMore_) {
        myBadgeView_->setValue(std::to_string(messageMessCount_));
    } else if (isGroupChatHasMore_ || isMeetingHasMore_) {
        myBadgeView_->setValue("0");
    } else {
        myBadgeView_->setValue("");
        count = 0;
    }
}

// --- Avatar and version ---

void ZJIntroViewController::resetTabbarImage() {
    auto me = tabNavigation(2);
    const ui::Image avatar = ZJLaunchProgress::userImage();
    if (!me || !avatar) return;
    const ui::Image untinted = avatar.withRenderingMode(ui::ImageRenderingMode::AlwaysOriginal);
    me->tabBarItem()->setSelectedImage(untinted);
    me->tabBarItem()->setImage(untinted);
    if (myBadgeView_) tabbarController_->tabBar()->bringSubviewToFront(myBadgeView_.get());
}

void ZJIntroViewController::enterpriseVersionCheckerComplete(std::function<void(bool)> complete) {
    const Value parameters{
        {"osType", kOsType}, {"channel", ZJLaunchProgress::currentChannel()}, {"versionCode", kVersionCode}};
    // A refused reply is read as well: without a numeric `type` it says nothing.
    const auto read = [complete](const ReplyEnvelope& reply) {
        ZJLaunchProgress::sharedInstance()->enterpriseVersionCheckResult(reply.reply(), complete);
    };
    ScreenRequest::get("upgrade/check.do", parameters)
        .onRefusal(read)
        .onFailure([complete] {
            if (complete) complete(false);
        })
        .send(*this, read);
}
