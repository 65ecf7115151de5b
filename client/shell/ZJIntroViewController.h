#pragma once
// The root screen: the root of the window's navigation controller for the process's life.
// While nobody registered is signed in it shows the landing view; it owns the tab bar of
// the three tabs ("校园", "圈子", "我的") and pushes it when a registered user is signed in,
// silently signing a stored user in again; logout pops back to it. It also keeps the three
// unread flags and counts behind the me tab's badge, sends the in-house version check and
// puts the avatar on the me tab.
//
// Each appearance decides again (viewGuider): a registered user stored → the tabs, at
// once, while "user/myInfo.do" refreshes the user (after an update, the landing view's
// try-out button first); otherwise the landing view in the build's layout.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/NotificationCenter.h"
#include "foundation/ValueDecl.h"
#include "kit/QVAFViewController.h"
#include "kit/QVBadgeView.h"
#include "kit/QVTabBarController.h"
#include "shell/GGXXTParamItem.h"
#include "shell/IntroMainViewDelegate.h"
#include "shell/ZJIntroMainView.h"
#include "ui/TabBarControllerDelegate.h"

class ZJIntroViewController : public QVAFViewController,
                              public IntroMainViewDelegate,
                              public ui::TabBarControllerDelegate {
  public:
    // The me tab's badge, in tab-bar coordinates over the third tab of a 320-point bar.
    static constexpr ui::Rect kBadgeFrame{275, 0, 40, 20};
    static constexpr const char* kMeetingCountFailure = "未能获取家长会统计信息";
    // What the in-house version check sends: iOS, and the build number of this build.
    static constexpr int kOsType = 1;
    static constexpr int kVersionCode = 7;

    // --- Set-up ---
    bool showHeaderView() const override { return false; }
    // The kit's set-up, then the landing view, the tab bar, the badge, the observers.
    void initLoadedView() override;
    // The kit's step, then viewGuider().
    void willAppear() override;
    void initNotification();
    void removeNotification() override;
    // The landing view, filling the screen and stretching with it.
    void initIntroView();
    // The landing view's carousel turns only while the screen is visible.
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void initTabbarController();
    // The app's bar and tab looks, process-wide: every bar made from here on takes them.
    static void applyAppearance();
    void initBadgeViews();
    // Phones: every orientation but upside down; tablets: any.
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;

    // --- The landing view's choices ---
    // Presents the login screen in a kit navigation controller from the root navigation
    // controller.
    void introMainViewClickZJLogin() override;
    // Presents the registration for the role in a kit navigation controller.
    void introMainViewDidClickRegisterIsTeacher(bool isTeacher) override;
    // The hand-over to the outside platform's app (ZJLaunchProgress::getAuthorFromZEZ).
    void introMainViewClickZEZLogin() override;
    // After an update: the registered user enters (the silent sign-in, then the tabs).
    void introMainViewClickZJNewVersionTaste() override;

    // --- Tab bar ---
    // Hides (or shows) the tab bar when it is shown (hidden); otherwise nothing, and the
    // block does not run.
    void hideTabbar(std::function<void()> completion);
    void showTabbar(std::function<void()> completion);
    // Switching tabs always brings a hidden tab bar back.
    bool shouldSelectViewController(ui::TabBarController& tabs, ui::ViewController& controller) override;

    // --- Session ---
    // The landing view or the tabs, for the session as stored now.
    void viewGuider();
    // Refreshes the stored user from the server, then posts NOII_RELOAD_USER_INFO.
    void didLoginAutoAction();
    // On NOTI_REFRESH_USER_INFO (a device token arrived, the me tab reloaded): refreshes
    // the stored user of a registered session, then posts NOTI_RECIVE_NEW_IMAGE.
    void didRefreshUserInfo();
    // GET "user/myInfo.do" (with the device-token text and source 1 when a token is
    // stored); stores the session from the reply, then runs `completion`. A reply that
    // lands after a logout is dropped.
    void loadMyProfileUpdateLocalUserWithCompletion(std::function<void()> completion);
    // After a sign-in: fetch the unread counts, select "圈子", push the tab bar (once: a
    // second sign-in while the tabs are shown does not push another), dismiss what the
    // root navigation controller presents.
    void didLoginActionSuccess();
    // After logout: every tab back to its root, the me tab's default images, the landing
    // view on top, push registration withdrawn.
    void didLogoutAction();
    // Tab `index`'s navigation controller dismisses what it presents and pops to its root.
    void resetTabbarNavigationItem(std::size_t index);
    // A circles screen opened from the outside platform asked to stay in the circles.
    void didStayInZJCircleMainView();
    void didStayInZJCircleListView(const foundation::Notification& notification);

    // --- Wake-up URLs of the outside platform (ZJIntroViewController+WakeUp.cpp) ---
    // The action a wake-up asks for, by its `type`; an unknown action or an id that is no
    // plain id opens nothing. Screens open over whatever is presented (the circle actions
    // first close it, unless it holds an unsent draft).
    void handleZEZParameter(const std::shared_ptr<GGXXTParamItem>& item);
    // Whether the user may publish a meeting: a teacher with a joined class, any staff
    // role; a parent is offered the way back to the platform.
    bool isApproveToInterAction();
    void qvAlertView(const std::string& identifier, long index) override;
    // A hand-over with the platform's token: the query is kept and the token is checked
    // at the server. A registered user stored already keeps the session only when the
    // token is that user's own; another account is refused and asked to sign in.
    void didWakeUpFromZEZParameter(const foundation::Value& query);
    void loginFromZEZByAccessToken(const foundation::Value& token);
    void loadedData(const foundation::Value& reply);
    // Forgets a kept wake-up (failure, logout).
    void clearWakeUp();
    static constexpr const char* kRoleAlertIdentifier = "ZJINTROVIEWWAKEUPACTIONROLEERROR";

    // --- Unread counts and the badge ---
    // Hides the badge, then asks for the three counts (at the same time).
    void initMyBadgeBehavior();
    // Each stores its flag and redraws the badge: the message count while messages wait,
    // else a dot while group chats or meetings wait, else nothing.
    void setIsGroupChatHasMore(bool on);
    void setIsMessageHasMore(bool on);
    void setIsMeetingHasMore(bool on);
    bool isGroupChatHasMore() const { return isGroupChatHasMore_; }
    bool isMessageHasMore() const { return isMessageHasMore_; }
    bool isMeetingHasMore() const { return isMeetingHasMore_; }
    std::int32_t groupChatMessCount() const { return groupChatMessCount_; }
    std::int32_t messageMessCount() const { return messageMessCount_; }
    std::int32_t meetingMessCount() const { return meetingMessCount_; }
    void setGroupChatMessCount(std::int32_t n) { groupChatMessCount_ = n; }
    void setMessageMessCount(std::int32_t n) { messageMessCount_ = n; }
    void setMeetingMessCount(std::int32_t n) { meetingMessCount_ = n; }
    // GET "groupChat/count.do", "message/unreads.do" (with `type`) and, for a parent,
    // "contacts/user/get.do".
    void getGroupChatCount();
    void loadMessageType(int type);
    void loadUnJoinedMeeting();

    // --- Avatar and version ---
    // The saved avatar as both images of the me tab, the badge back on top.
    void resetTabbarImage();
    // GET "upgrade/check.do"; the launch object reads the reply.
    void enterpriseVersionCheckerComplete(std::function<void(bool)> complete);

    // --- Accessors ---
    const std::shared_ptr<ZJIntroMainView>& introMainView() const { return introMainView_; }
    const std::shared_ptr<QVTabBarController>& tabbarController() const { return tabbarController_; }
    const std::shared_ptr<QVBadgeView>& myBadgeView() const { return myBadgeView_; }
    bool needJumpToCircle() const { return needJumpToCircle_; }
    void setNeedJumpToCircle(bool on) { needJumpToCircle_ = on; }
    const foundation::Value& cacheParams() const { return cacheParams_; }
    void setCacheParams(foundation::Value params) { cacheParams_ = std::move(params); }

  private:
    // Stores a fetched count: the number when the reply holds one under `key`, else 0.
    static std::int32_t countIn(const foundation::Value& reply, const char* key);
    void redrawBadge(std::int32_t& count);
    std::shared_ptr<ui::NavigationController> tabNavigation(std::size_t index) const;

    std::shared_ptr<ZJIntroMainView> introMainView_;
    std::shared_ptr<QVTabBarController> tabbarController_;
    std::shared_ptr<QVBadgeView> myBadgeView_;
    bool isGroupChatHasMore_ = false;
    bool isMessageHasMore_ = false;
    bool isMeetingHasMore_ = false;
    std::int32_t groupChatMessCount_ = 0;
    std::int32_t messageMessCount_ = 0;
    std::int32_t meetingMessCount_ = 0;
    void presentWakeUpScreen(const std::shared_ptr<ui::ViewController>& screen, bool greyBar, bool dismissFirst);

    bool needJumpToCircle_ = false;
    foundation::Value cacheParams_;
    // The stored user a hand-over must belong to (set while one is checked).
    std::optional<std::string> handOverUserId_;
    std::vector<foundation::ObserverToken> notificationTokens_;
};
