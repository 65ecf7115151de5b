#pragma once
// One circle post with its replies ("详情页"): loads the post and the first page of
// replies side by side on its first appearance, pages the replies ten at a time (more at
// the end of the list, or a page from the page menu) with a page cache, filters them to
// all, the experts' or the author's replies, jumps to a reply's floor, and leaves as its
// opener needs (pop, dismiss, or hand back to the outside platform or the circles tab).
//
// Made with QVViewController::controller<GGGroupDetailViewController>(); the opener sets
// articleId (and, for pushes and messages, the floor and how to leave) before showing it.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "circles/GGAttachementObject.h"
#include "circles/GGCircleDetailItem.h"
#include "circles/GGCircleResponseItem.h"
#include "circles/GGExpertObject.h"
#include "circles/GGGroupAttachsView.h"
#include "circles/GGGroupDetailHeaderViewDelegate.h"
#include "circles/GGGroupDetailView.h"
#include "circles/GGGroupDetailViewDelegate.h"
#include "circles/GGGroupHelpView.h"
#include "foundation/NotificationCenter.h"
#include "kit/QVPhotoAlbumViewController.h"
#include "kit/ScreenDresses.h"

class GGGroupDetailViewController : public QVPhotoAlbumViewController,
                                    public GGGroupDetailViewDelegate,
                                    public GGGroupDetailHeaderViewDelegate {
  public:
    GGGroupDetailViewController() { setDress(ScreenDresses::kOwnHeader); }
    static constexpr const char* kTitle = "详情页";
    static constexpr const char* kDetailPath = "circle/postDetail.do";
    static constexpr const char* kReplyPath = "circle/replyList.do";
    static constexpr const char* kJumpNotification = "NOTI_CIRCLE_DETAIL_JUMPTOREPORT";
    static constexpr const char* kFromPlatformAlert = "ZJARTICLEALERTVIEWTYPEISFROMXXT";
    static constexpr const char* kUnavailableAlert = "ZJARTICLEALERTVIEWTYPEUNAVALIABLE";
    static constexpr const char* kReportPostAlert = "ZJARTICLEALERTVIEWTYPEREPORTANOFFENCE";
    static constexpr const char* kReportReplyAlert = "ZJARTICLEALERTVIEWTYPEREPORTANREPLY";
    static constexpr const char* kLoadingText = "加载中";
    static constexpr int kPageSize = 10;
    using Completion = GGGroupDetailViewDelegate::Completion;

    ~GGGroupDetailViewController() override;

    void initParams() override;
    void initLoadedView() override;
    void willAppear() override;
    void viewDidAppear(bool animated) override;
    // Starts a pull-refresh at once (also when one ran before).
    void refreshing();
    void removeNotification() override;
    void initNotification();
    QVHeaderStruct getQVHeaderStruct() const override;
    std::vector<std::shared_ptr<ui::View>> getQVHeaderLeftViewsGroup() override;
    std::vector<std::shared_ptr<ui::View>> getQVHeaderMidViewsGroup() override;
    std::vector<std::shared_ptr<ui::View>> getQVHeaderRightViewsGroup() override;
    // Marks that filter in the header; sends nothing.
    void setZJSegmentViewSelectedIndex(int index);
    void otherActions();
    void didBackAction() override;
    void qvAlertView(const std::string& identifier, long index) override;
    void stillStayInTolvane();
    void loadAttachView();
    void attachsViewDidClickShareAction();
    void attachsViewDidClickDownloadAction(const std::string& url);
    void initHelpView();
    void helpViewDidClickAction();
    void loadDetailView();
    void notAvaliableAction();
    // Only with a post: the kit's share sheet.
    void shareAction();
    void didUnJoinedAction();
    void reportAnOffenceWith(const std::string& id, bool isArticle, std::optional<ui::IndexPath> indexPath);
    void reportAnOffenceSuccess(bool isArticle, std::optional<ui::IndexPath> indexPath);
    void didClickUserImageToUserInfomationByUid(const foundation::Value& uid, bool isTeacher);
    void openImageWithViewImageUrl(const std::string& url);
    void actionSheetDidHideWithIdentity(int identity, long buttonIndex, const std::string& buttonTitle) override;
    void copyContentIsArticle(bool isArticle);
    void reportAnOffenceOfThisArticle();
    void reportAnOffenceAtResponseOfIndex(int index);
    void didSelectedShareType(ShareType type) override;
    void countingActionForServer();
    bool isResourceShareType() const { return isResourceShareType_; }
    bool hadReportAnOffence() const { return hadReportAnOffence_; }
    int reportIndex() const { return reportIndex_; }

    // --- GGGroupDetailHeaderViewDelegate ---
    foundation::Value gGGroupDetailHeaderUserImageAtIndex(int index) override;
    foundation::Value gGGroupDetailHeaderUserNameAtIndex(int index) override;
    foundation::Value gGGroupDetailHeaderUserTipsAtIndex(int index) override;
    void gGGroupDetailHeaderDidClickUserAtIndex(int index) override;
    void gGGroupDetailHeaderDidClickTypeForTag(int tag) override;
    void gGGroupDetailHeaderDidClickUserHeaderImage() override;

    // --- GGGroupDetailViewDelegate ---
    bool gGGroupDetailDataForHeaderView(GGGroupDetailHeaderView& headerView) override;
    int gGGroupDetailViewNumberOfResponse() override;
    double gGGroupDetailViewCellHeightAtIndex(int index) override;
    void gGGroupDetailViewCell(ui::TableViewCell& cell, int behavoirsOfIndex) override;
    void gGGroupDetailViewChokeRefreshAction(Completion completion) override;
    void gGGroupDetailViewChokeLoadMoreAction(Completion completion) override;
    bool gGGroupDetailViewNotAnyMoreResponse() override;
    int gGGroupDetailViewNumberOfPages() override;
    int gGGroupDetailViewCurrentSelectedPageNo() override { return pageNo_ - 1; }
    bool gGGroupDetailViewIsHeaderSort() override { return pageNo_ != 1; }
    void gGGroupDetailViewAskLoadPage(int index) override;
    void gGGroupDetailViewAskOpenUrl(const std::string& url) override;
    void gGGroupDetailViewDidClickUserHeaderImageAtIndex(int index) override;
    void gGGroupDetailViewDidClickToResponseIndex(int index) override;
    void gGGroupDetailViewDidClickPraiseToSelected(bool selected) override;
    void gGGroupDetailViewDidClickResponse(int index, int imageAtIndex) override;
    void gGGroupDetailViewAskForShare() override;
    void gGGroupDetailViewAskForResponse() override;
    void gGGroupDetailViewDidLongPressCellAtIndex(int index) override;
    void gGGroupDetailViewDidLongPressHeaderView() override;
    void gGGroupDetailViewDidClickImageViewAtIndex(int index) override;
    // The post's reply count; -1 before the post has loaded.
    long gGGroupDetailViewNumberOfTotalReplies() const;

    void getReplayDataFromAPIActionWithCompletion(Completion completion);
    // `listed`: how many entries the server's page had, rows or not.
    void setResponseWithArray(const std::vector<std::shared_ptr<GGCircleResponseItem>>& replies, std::size_t listed);
    // Loads `page` in place of the shown replies; a row of 1 or more scrolls to that floor
    // of the page.
    void loadReplyByPageNo(int page, int index);
    void hadPostAReportSuccess(const foundation::Notification& note);
    // Shows the page of floor `floor` and scrolls to it (only under the "all" filter).
    void needJumpToFloorIndex(const foundation::Value& floor);

    // --- Accessors ---
    const std::string& articleId() const { return articleId_; }
    void setArticleId(std::string id) { articleId_ = std::move(id); }
    bool isFromZEZ() const { return isFromZEZ_; }
    void setIsFromZEZ(bool on) { isFromZEZ_ = on; }
    bool isFromH5() const { return isFromH5_; }
    void setIsFromH5(bool on) { isFromH5_ = on; }
    bool needJumpToFloor() const { return needJumpToFloor_; }
    void setNeedJumpToFloor(bool on) { needJumpToFloor_ = on; }
    long jumpFloorIndex() const { return jumpFloorIndex_; }
    void setJumpFloorIndex(long floor) { jumpFloorIndex_ = floor; }
    bool needDissmiss() const { return needDissmiss_; }
    void setNeedDissmiss(bool on) { needDissmiss_ = on; }
    const std::string& viewFlag() const { return viewFlag_; }
    const std::shared_ptr<GGGroupDetailView>& detailView() const { return detailView_; }
    int pageNo() const { return pageNo_; }
    bool listNotAnyMore() const { return listNotAnyMore_; }
    // Whether the last pull failed (offline or a failed transfer).
    bool loadFailed() const { return loadFailed_; }
    const std::shared_ptr<GGCircleDetailItem>& detailItem() const { return detailItem_; }
    const std::vector<std::shared_ptr<GGCircleResponseItem>>& responseArray() const { return responseArray_; }
    const std::shared_ptr<GGAttachementObject>& attachItem() const { return attachItem_; }
    const std::shared_ptr<GGGroupAttachsView>& attachView() const { return attachView_; }
    const std::shared_ptr<GGGroupHelpView>& helpView() const { return helpView_; }
    const std::vector<std::shared_ptr<GGExpertObject>>& expertsArray() const { return expertsArray_; }

  private:
    std::shared_ptr<GGGroupDetailViewController> selfScreen() {
        return std::static_pointer_cast<GGGroupDetailViewController>(shared_from_this());
    }
    foundation::Value replyParameters(int page) const;
    // Keeps what is shown and has the empty row say whether the last pull failed.
    void showLoadFailure(bool failed);
    // The three counts of a reply list, when all are numbers.
    void applyReplyCounts(const foundation::Value& reply);
    static std::vector<std::shared_ptr<GGCircleResponseItem>> repliesOf(const foundation::Value& list);
    std::shared_ptr<GGCircleResponseItem> replyAt(int index) const;
    // Pages are cached per filter, so a filter change never shows another filter's page.
    std::string cacheKeyFor(int page) const { return viewFlag_ + "/" + std::to_string(page); }
    // The reply composer, for the post (nullptr) or one of its replies.
    void openReplyComposer(const std::shared_ptr<GGCircleResponseItem>& reply);
    // The user's page (the me folder's), pushed.
    void openUserPage(const foundation::Value& userId, bool isTeacher);
    bool isMember() const;
    static std::string signedInUserId();

    std::string articleId_;
    bool isFromZEZ_ = false;
    bool isFromH5_ = false;
    bool needJumpToFloor_ = false;
    long jumpFloorIndex_ = -1;
    bool needDissmiss_ = false;
    std::string viewFlag_ = "0";
    std::shared_ptr<GGGroupDetailView> detailView_;
    int pageNo_ = 1;
    bool listNotAnyMore_ = false;
    bool loadFailed_ = false;
    std::shared_ptr<GGCircleDetailItem> detailItem_;
    std::vector<std::shared_ptr<GGCircleResponseItem>> responseArray_;
    // A page as it came: its rows, and how many entries the server listed on it (rows or not),
    // which alone says whether the list goes on after it.
    struct CachedPage {
        std::vector<std::shared_ptr<GGCircleResponseItem>> rows;
        std::size_t listed = 0;
    };
    std::map<std::string, CachedPage> cacheDictionary_;
    std::map<std::string, ui::Image> cacheImages_;
    int reportIndex_ = 0;
    bool hadReportAnOffence_ = false;
    std::shared_ptr<GGGroupAttachsView> attachView_;
    std::shared_ptr<std::function<void()>> attachsViewShareAction_;
    std::shared_ptr<std::function<void(const std::string&)>> attachsViewDownloadAction_;
    bool isResourceShareType_ = false;
    std::shared_ptr<GGAttachementObject> attachItem_;
    std::shared_ptr<GGGroupHelpView> helpView_;
    std::shared_ptr<std::function<void()>> didClickHelpAction_;
    std::vector<std::shared_ptr<GGExpertObject>> expertsArray_;
};
