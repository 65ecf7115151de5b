#pragma once
// One circle's page: its banner, the type buttons with the invited experts, the posts in
// pages of one of three orders and three categories, the footer to write a post or ask the
// experts, the intro panel shown once per circle and user, and the description panel with
// joining, quitting and sharing. It leaves as its opener needs (pop, or hand back to the
// outside platform or the circles tab).
//
// Made with QVViewController::controller<GGGroup2ListViewController>(); the opener sets
// circleId (and isFromZEZ or isFromH5 for wake-ups) before showing it.

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "circles/GGCircleItem.h"
#include "circles/GGCircleListItem.h"
#include "circles/GGGroup2ListView.h"
#include "circles/GGGroup2ListViewDelegate.h"
#include "circles/GGGroupCDItem.h"
#include "circles/ZJCircleDescription.h"
#include "circles/ZJCircleIntro.h"
#include "foundation/NotificationCenter.h"
#include "kit/QVAFViewController.h"
#include "kit/QVMenu.h"
#include "kit/QVMenuDelegate.h"
#include "kit/QVSwipeLockViewDelegate.h"
#include "kit/ScreenDresses.h"
#include "ui/Button.h"

class GGGroup2ListViewController : public QVAFViewController,
                                   public QVMenuDelegate,
                                   public GGGroup2ListViewDelegate,
                                   public QVSwipeLockViewDelegate {
  public:
    GGGroup2ListViewController() { setDress(ScreenDresses::kOwnHeader); }
    static constexpr const char* kListPath = "circle/postList.do";
    static constexpr const char* kDetailPath = "circle/circleDetail.do";
    static constexpr const char* kJoinPath = "circle/joinCircle.do";
    static constexpr const char* kJoinNotification = "NOTI_CIRCLE_LISTVIEW_ISJOIN";
    static constexpr const char* kFromPlatformAlert = "GGGROUP2LISTVIEWALERTTYPEFROMXXT";
    static constexpr const char* kNotMember = "您还没加入圈子呢!";
    static constexpr const char* kLoading = "加载中..";
    // The empty row of a list that could not be had, in the words of the kit's placeholder
    // for a failed load: the circle's own empty text would say it has no posts.
    static constexpr const char* kListFailedText = "服务器君开小差了，暂时没有数据！";
    static constexpr int kPageSize = 25;
    // A page shorter than this ends the list.
    static constexpr int kShortPage = 10;
    static constexpr int kIntroIdentifier = 1;
    static constexpr int kDescriptionIdentifier = 2;
    static constexpr double kBackAfterJoin = 1.0;
    using Completion = GGGroup2ListViewDelegate::Completion;

    ~GGGroup2ListViewController() override;

    void initParams() override;
    void initLoadedView() override;
    void willAppear() override;
    void viewDidAppear(bool animated) override;
    std::vector<std::shared_ptr<ui::View>> getQVHeaderLeftViewsGroup() override;
    std::vector<std::shared_ptr<ui::View>> getQVHeaderMidViewsGroup() override;
    std::vector<std::shared_ptr<ui::View>> getQVHeaderRightViewsGroup() override;
    void didBackAction() override;
    void qvAlertView(const std::string& identifier, long index) override;
    void stillStayInTolvane();
    void initListView();
    void initCircleIntroView();
    void initNotification();
    void initCircleDescription();
    void removeNotification() override;
    void needRefresh();
    void changeIsJoined(const foundation::Value& joined);

    // --- GGGroup2ListViewDelegate ---
    int gGGroup2ListViewNumberOfArticles() override { return static_cast<int>(circleListArray_.size()); }
    void gGGroup2ListViewCell(GGGroup2ListCell& cell, int behaviorsOfIndex) override;
    void gGGroup2ListViewCellChokeRefreshAction(Completion completion) override;
    void gGGroup2ListViewCellChokeLoadMoreAction(Completion completion) override;
    bool gGGroup2ListViewLoadNotAnyMode() override { return listNotAnyMore_; }
    bool gGGroup2ListViewBehaviorsOfTopBanner(GGGroup2ListTopBanner* banner) override;
    std::string gGGroup2ListViewNoneMess() override;
    std::string gGGroup2ListViewTitleOfIndex(int index) override;
    int gGGroup2ListViewNumberOfSectionHeaderExperts() override;
    void gGGroup2ListViewSectionHeaderUserView(ZJCircleListSectionHeaderUserView& userView, int atIndex) override;
    void gGGroup2ListViewSectionHeaderDidSelectedType(int type) override;
    void gGGroup2ListViewSectionHeaderDidSelectedExpertsAtIndex(int index) override;
    void gGGroup2listViewSectionFooterAction(int type) override;
    void gGGroup2ListViewDidSelectedArticlesAtIndex(int index) override;
    void gGGroup2ListViewDidClickTopBanner() override;

    void getDataFromAPIActionWithComplete(Completion completion);
    void dataLoadCircleDetails(const foundation::Value& circle);
    void loadListWithCompleteBlock(Completion completion);
    void dataLoadCompleteWith(const foundation::Value& reply);
    void didClickEditButtonAction();
    void didJoinOrExitAction();
    void apiCallActionToJoinOrExit(bool join);

    // --- QVSwipeLockViewDelegate ---
    long qvSwipeLockViewNumberOfSwipeCellByIdentifier(int identifier) override;
    std::shared_ptr<ui::View> qvSwipeLockView(int identifier, std::shared_ptr<ui::View> swipeCell,
                                              long atIndex) override;
    void qvSwipeLockView(int identifier, QVSwipeLockView& reloadAction) override;
    void qvSwipeLockViewDidShow(int identifier) override;
    void qvSwipeLockViewDidHidden(int identifier) override;
    // An owner's picture in the intro or description panel, full screen.
    void openOwnerPicture(const std::string& url);

    void qvMenuDidSelectIndex(int row) override;
    void postGroupArticleAction(int type);
    void didSelectedShareType(ShareType type) override;

    // The user-defaults key of "intro shown" for this circle and the signed-in user.
    std::string introKey() const;

    // --- Accessors ---
    const std::string& circleId() const { return circleId_; }
    void setCircleId(std::string id) { circleId_ = std::move(id); }
    bool isFromZEZ() const { return isFromZEZ_; }
    void setIsFromZEZ(bool on) { isFromZEZ_ = on; }
    bool isFromH5() const { return isFromH5_; }
    void setIsFromH5(bool on) { isFromH5_ = on; }
    int viewType() const { return viewType_; }
    int listType() const { return listType_; }
    int pageNo() const { return pageNo_; }
    bool listNotAnyMore() const { return listNotAnyMore_; }
    const std::vector<std::shared_ptr<GGCircleListItem>>& circleListArray() const { return circleListArray_; }
    const std::shared_ptr<GGCircleItem>& circleItem() const { return circleItem_; }
    const std::shared_ptr<GGGroupCDItem>& circleIntroItem() const { return circleIntroItem_; }
    const std::shared_ptr<QVMenu>& menu() const { return menu_; }
    const std::shared_ptr<ui::Button>& editBtn() const { return editBtn_; }
    const std::shared_ptr<GGGroup2ListView>& listView() const { return listView_; }
    const std::shared_ptr<ZJCircleIntro>& circleIntro() const { return circleIntro_; }
    const std::shared_ptr<ZJCircleDescription>& circleDescription() const { return circleDescription_; }
    // The authors' and owners' pictures it keeps, by address.
    const std::map<std::string, ui::Image>& cacheImages() const { return cacheImages_; }

  private:
    std::shared_ptr<GGGroup2ListViewController> selfScreen() {
        return std::static_pointer_cast<GGGroup2ListViewController>(shared_from_this());
    }
    foundation::Value listParameters() const;
    void openPostComposer(bool isSeekHelp);
    // The user's page (the me folder's), pushed.
    void openUserPage(const foundation::Value& userId);

    std::string circleId_;
    bool isFromZEZ_ = false;
    bool isFromH5_ = false;
    int viewType_ = 0;
    int listType_ = 0;
    int pageNo_ = 1;
    bool listNotAnyMore_ = false;
    bool loadComplete_ = false;
    // The last first page asked for never came (offline, the server out of reach).
    bool listFailed_ = false;
    std::vector<std::shared_ptr<GGCircleListItem>> circleListArray_;
    std::shared_ptr<GGCircleItem> circleItem_;
    std::shared_ptr<GGGroupCDItem> circleIntroItem_;
    // Pictures of authors and owners by address, each decoded to the size its view draws.
    // Kept while the screen lives, within kCachedImagesBytes: past it the first kept go (a
    // row shown again has its picture from the decoded pictures' cache or the disk).
    std::map<std::string, ui::Image> cacheImages_;
    std::list<std::string> cacheImagesOrder_;  // first kept first
    std::size_t cacheImagesBytes_ = 0;
    static constexpr std::size_t kCachedImagesBytes = 4u << 20;
    void keepCachedImage(const std::string& address, const ui::Image& image);
    std::shared_ptr<QVMenu> menu_;
    std::shared_ptr<ui::Button> editBtn_;
    std::shared_ptr<GGGroup2ListView> listView_;
    std::shared_ptr<ZJCircleIntro> circleIntro_;
    std::shared_ptr<ZJCircleDescription> circleDescription_;
};
