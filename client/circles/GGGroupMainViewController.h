#pragma once
// The circles tab's root screen (tab 1): the banners and the circles the user has joined,
// all from one request, "circle/myCircleList.do". It reloads on its first appearance, on a
// pull, and when another screen posts "NOTI_CIRCLE_MAINVIEW_REFRESH" (YES: now; NO: at
// the next appearance). Everything it opens is pushed with the tab bar hidden. The circles
// tab is made by the kit's class operation:
// QVViewController::navigationController<GGGroupMainViewController>().

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "circles/GGCircleInitItem.h"
#include "circles/GGFocusItem.h"
#include "circles/GGGroupInitView.h"
#include "circles/GGGroupInitViewDelegate.h"
#include "circles/GGGroupMainView.h"
#include "circles/GGGroupMainViewDelegate.h"
#include "circles/GGMyGroupItem.h"
#include "kit/QVAFViewController.h"
#include "kit/ScreenDresses.h"

class GGGroupMainViewController : public QVAFViewController,
                                  public GGGroupMainViewDelegate,
                                  public GGGroupInitViewDelegate {
  public:
    // The circles tab draws its own header, the status bar's light text over it.
    GGGroupMainViewController() { setDress(ScreenDresses::kOwnHeader); }
    static constexpr const char* kTitle = "圈子";
    static constexpr const char* kPath = "circle/myCircleList.do";
    static constexpr const char* kLoadingTitle = "正在请求,请稍候..";
    static constexpr const char* kNoMoreTitle = "温馨提示";
    static constexpr const char* kNoMoreMessage = "暂无更多,敬请期待!";
    static constexpr const char* kBackgroundImage = "circle_mainview_background";
    static constexpr const char* kPageName = "quanzi_page";
    static constexpr const char* kMoreEvent = "quanzi_circlelist_more";
    static constexpr const char* kBannerEvent = "quanzi_focus_click";
    static constexpr const char* kCircleEvent = "quanzi_circlelist_click";
    static constexpr const char* kJoinPath = "circle/joinCircle.do";
    static constexpr const char* kGridTitle = "推荐圈子";
    static constexpr const char* kGridButtonTitle = "进入我的圈子";
    static constexpr const char* kNoChoiceTitle = "提示";
    static constexpr const char* kNoChoiceMessage = "请至少选择一个圈子";
    static constexpr const char* kJoiningTitle = "正在加入圈子，请稍候..";
    static constexpr const char* kJoinedTitle = "加入成功";
    static constexpr double kGridAnimationDuration = 0.3;
    // Posted by nothing in the app; pops to this screen and may open a circle.
    static constexpr const char* kPushNotification = "NOTI_CIRCLE_MAINVIEW_PUSH";

    ~GGGroupMainViewController() override;

    void initParams() override;
    void initLoadedView() override;
    void willAppear() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    ui::Image backgroundImage() const override;
    std::vector<std::shared_ptr<ui::View>> getQVHeaderMidViewsGroup() override;
    void initMainView();
    void initGroupInitView();
    void initNotification();
    void removeNotification() override;
    void getRefreshNotification(const foundation::Notification& note);
    void getPushStoreHouseNotification(const foundation::Notification& note);

    // --- GGGroupMainViewDelegate ---
    bool gGGroupMainViewHasMoreCircles() override { return hasMore_; }
    void gGGroupMainViewBottomButtonAction() override;
    int gGGroupMainViewNumberOfTopBannerImages() override;
    std::optional<std::string> gGGroupMainViewTopBannerImageUrlAtIndex(int index) override;
    int gGGroupMainViewNumberOfGroups() override;
    void gGGroupMainViewCell(GGGroupMainViewCell& cell, int behaviorsOfIndex) override;
    void gGGroupMainViewChokeRefreshAction(std::function<void()> completion) override;
    void gGGroupMainViewDidClickTopBannerAtIndex(int index) override;
    void gGGroupMainViewDidSelectGroupAtIndex(int index) override;

    // --- GGGroupInitViewDelegate ---
    int gGGroupInitViewNumberOfGroups() override;
    std::optional<std::string> gGGroupInitViewItemImageUrlOfIndex(int index) override;
    std::string gGGroupInitViewItemTitleOfIndex(int index) override;
    bool gGGroupInitViewItemIsSelectedOfIndex(int index) override;
    std::optional<std::string> gGGroupInitViewTitle() override { return kGridTitle; }
    std::optional<std::string> gGGroupInitViewBottomButtonTitle() override { return kGridButtonTitle; }
    bool gGGroupInitViewDidSelectedIndex(int index) override;
    bool gGGroupInitViewDidUnSelectedIndex(int index) override;
    // Joins every chosen circle with one request.
    bool gGGroupInitViewDidClickBottomButton() override;
    // Fades the grid in, when there is something to recommend.
    void gGGroupInitViewShowAnimation();
    // Fades the grid out, then hides it.
    void gGGroupInitViewHiddenAnimation();

    // --- Accessors ---
    const std::shared_ptr<GGGroupMainView>& mainView() const { return mainView_; }
    const std::shared_ptr<GGGroupInitView>& groupInitView() const { return groupInitView_; }
    const std::vector<std::shared_ptr<GGMyGroupItem>>& groupsArray() const { return groupsArray_; }
    const std::vector<std::shared_ptr<GGFocusItem>>& focusArray() const { return focusArray_; }
    const std::vector<std::shared_ptr<GGCircleInitItem>>& recommendArray() const { return recommendArray_; }
    bool hasMore() const { return hasMore_; }
    bool needRefresh() const { return needRefresh_; }

  private:
    // Where the screen leads; each pushes with the tab bar hidden.
    void openCirclePage(const std::string& circleId);
    void openPostDetail(const std::string& articleId);
    void openMoreCircles();
    // The recommended circle at `index`, or nothing past the end.
    std::shared_ptr<GGCircleInitItem> recommendAt(int index) const;
    void pushHidingTabBar(const std::shared_ptr<ui::ViewController>& screen);
    std::shared_ptr<GGGroupMainViewController> selfScreen() {
        return std::static_pointer_cast<GGGroupMainViewController>(shared_from_this());
    }

    std::shared_ptr<GGGroupMainView> mainView_;
    std::shared_ptr<GGGroupInitView> groupInitView_;
    std::vector<std::shared_ptr<GGMyGroupItem>> groupsArray_;
    std::vector<std::shared_ptr<GGFocusItem>> focusArray_;
    std::vector<std::shared_ptr<GGCircleInitItem>> recommendArray_;
    bool hasMore_ = true;
    bool needRefresh_ = true;
};
