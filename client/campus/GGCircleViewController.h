#pragma once
// The campus feed. As the first tab ("校园") it lists the feed of the entry chosen in its
// class menu (a class, the grade, the school, the followed people); pushed by other
// screens it lists one class, one school or the school bulletin. The mode is fixed before
// the view loads. Pages come from the server ten at a time; in tab mode the first page of
// each feed is kept in the local table TbTopic, so the tab shows rows before the network
// answers. The list follows topics published or deleted elsewhere through notifications,
// and a tapped row opens the topic or the meeting.
//
// Rows are found by topic id whenever the list may have changed since an index was handed
// out, and a cached page never replaces rows that a reply has already brought.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "campus/GGCircleDetailViewControllerDelegate.h"
#include "campus/GGPostMenuViewDelegate.h"
#include "campus/GGTopicTableViewCellDelegate.h"
#include "campus/ZJNoneClassView.h"
#include "common/GGMeetingDetailViewControllerDelegate.h"
#include "common/GGMeetingItem.h"
#include "common/GGMenuView.h"
#include "common/GGMenuViewDelegate.h"
#include "common/GGStatusType.h"
#include "core/GGClassItem.h"
#include "core/GGSchoolItem.h"
#include "core/GGTopicItem.h"
#include "core/TbTopic.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/ValueDecl.h"
#include "kit/FirstBaseViewController.h"
#include "kit/GGLoadingViewDelegate.h"
#include "kit/Paging.h"
#include "kit/PullingRefreshTableView.h"
#include "kit/PullingRefreshTableViewDelegate.h"
#include "kit/ScreenDresses.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/SearchBar.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "widgets/ExtendedPageControl.h"
#include "widgets/SwipeView.h"
#include "widgets/SwipeViewDataSource.h"
#include "widgets/SwipeViewDelegate.h"

class GGCircleViewController : public FirstBaseViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public PullingRefreshTableViewDelegate,
                               public GGTopicTableViewCellDelegate,
                               public GGLoadingViewDelegate,
                               public GGCircleDetailViewControllerDelegate,
                               public GGMenuViewDelegate,
                               public GGPostMenuViewDelegate,
                               public GGMeetingDetailViewControllerDelegate,
                               public widgets::SwipeViewDataSource,
                               public widgets::SwipeViewDelegate {
  public:
    static constexpr const char* kTitle = "校园";
    static constexpr const char* kNibName = "GGCircleViewController";
    static constexpr const char* kBulletinTitle = "校园公告";
    static constexpr const char* kSchoolSearchPlaceholder = "输入学校名查看学校班级话题";
    static constexpr const char* kQuietSchoolText = "班里静悄悄，去校园首页逛逛吧";
    static constexpr const char* kLoadingTopicText = "加载中...";
    static constexpr const char* kRequestFailedText = "请求出错，请重试!";
    static constexpr const char* kNoInteractionText = "您没有通过班级验证，暂时不能互动哦！";
    // The tips bar ends with a full-width "！", the post placeholder with an ASCII "!".
    static constexpr const char* kQuietTipsText = "班里静悄悄！快来发布吧！";
    // Over a feed page read from the cache because the network is down.
    static constexpr const char* kKeptPageText = "网络不给力，这是上次保存的内容";
    static constexpr const char* kQuietPostText = "班里静悄悄！快来发布吧!";
    static constexpr const char* kFeedPath = "status/list.do";
    static constexpr const char* kClassSchoolPath = "status/listByCId_SchId.do";
    static constexpr const char* kBulletinPath = "status/master/topics.do";
    static constexpr const char* kMyInfoPath = "user/myInfo.do";
    static constexpr int kPageSize = 10;
    static constexpr double kQuietSchoolY = 330;
    static constexpr double kBannerHeight = 130;
    static constexpr ui::Color kGround = ui::Color::rgb255(242, 242, 242);

    GGCircleViewController();
    ~GGCircleViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    enum class Mode { Tab, Class, School, Bulletin };
    // Class wins over school, school over bulletin.
    Mode mode() const;

    // --- Set-up ---
    void setupNavigationBar();
    void setupTableView();
    void addNotifiCation();
    void setSearchBarStyle(ui::SearchBar& bar, const std::string& placeHolder, const std::string& searchIcon);
    void topicListUpdateUserInformation();

    // --- Loading ---
    void loadStatusListWithype(int type, bool loadLatest, bool shouldReload,
                               const std::shared_ptr<GGClassItem>& classItem);
    void loadTopicWithClassId(const foundation::Value& classId, const foundation::Value& schoolId,
                              const foundation::Value& headerMasterId, bool reset);
    void loadTopicFromDBLoadLatest(bool loadLatest);
    // Caches a first page's rows as they stood in the reply's text, as the transfer reads them
    // before the parse (never on the main loop): the text is written where it lies and never
    // copied.
    static void saveTopicToDBWith(std::string_view rows, const foundation::Value& userId,
                                  const foundation::Value& classId, int type);
    void loadTopicWithTopicArray(foundation::Value topics, bool shouldReload, bool loadLatest);
    // The page in place of the rows shown (`loadLatest`) or after them; the old page is let go
    // on the background queue.
    void showTopics(std::vector<std::shared_ptr<GGTopicItem>> topics, bool loadLatest, bool reload);
    void loadTopicWhenNoTopics();

    // --- Keeping the list current ---
    void reloadTopicList();
    void didSuccessFullPostTopic(const foundation::Notification& notification);
    void insertTopic(const std::shared_ptr<GGTopicItem>& topic, int index);
    void didSuccessfullyDeleteTopicWithIndex(long index) override;
    // A meeting deleted on its detail: its row goes as a topic's does.
    void didSuccessfullyDeleteTopicWithIndex(int index) override {
        didSuccessfullyDeleteTopicWithIndex(static_cast<long>(index));
    }
    // The row that holds the topic of this id now; nullopt when none does.
    std::optional<std::size_t> rowOfTopicId(const foundation::Value& topicId) const;

    // --- Class menu entries and the no-class placeholder ---
    void setupMenuViewReset(bool reset);
    bool didSelectTopicType(const std::shared_ptr<GGStatusType>& entry) override;
    bool didHideMenuView() override;
    void menuButtonClick();
    void showMenuView();
    void setUpNoneClassView();
    // The words of a counsellor's empty campus, when nothing else is on it.
    void showCounsellorWords();
    void didClickAddClassAction();
    static constexpr const char* kNoClassStaffText =
        "【班级】由同班的老师和学生家长组成，加入后您可以在这里向家长发布信息和分享心得，并且获得班级家长通讯录和同校老"
        "师通讯录。";
    // A counsellor joins no class of her own: she confirms those the teachers name.
    static constexpr const char* kNoClassCounsellorText =
        "【班级】老师新建的班级由学校确认后开通：“消息”会告诉您哪个班级在等待；点下方按钮，添加该班级并填写班主任手机"
        "号码即可。";
    // The empty campus of a counsellor who holds a class: it has no feed of her own.
    static constexpr const char* kCounsellorCampusText = "老师新建的班级等学校确认，“消息”会告诉您";
    static constexpr const char* kNoClassParentText =
        "【班级】由孩子同班的老师和家长组成，加入以后您可以关注孩子的学习情况，并且获得班级通讯录。";

    // --- Post menu ---
    void didClickMeetingButton() override;
    void didClickShareButton() override;

    // --- Prompts ---
    // The check before publishing; shows its alert and answers false when it fails.
    bool isApproveToInterAction();
    void setupPostButtonWithHidden(bool hidden);
    void checkFailureClass();
    void showTopTipsViewWithClassItem(const std::shared_ptr<GGClassItem>& classItem, bool showHotTopic);
    void didClickMessageViewWithLoadType(long loadType) override;
    // The failure placeholder's refresh button: the feed loads again as a pull would.
    void refreshData() override;
    void addTipsViewWithMessage(const std::string& message, int type);
    void tapTipsViewWithType(int type);
    void removeTipsView();
    // Says the rows shown are the page kept from before, not what the server has now.
    void showKeptPageNote();
    void showLiuchengPhotoView();
    void removeLiuchengImageView();
    // The tips bar while one shows, else nullptr.
    const std::shared_ptr<ui::View>& tipsView() const { return tipsView_; }
    const std::shared_ptr<ui::ImageView>& liuchengImageView() const { return liuchengImageView_; }

    // --- Meeting banner ---
    static constexpr const char* kMeetingListPath = "pm/list.do";
    static constexpr const char* kMeetingGetPath = "pm/get.do";
    static constexpr double kBannerInterval = 5;
    // `keptReminder`: the unread-meetings reminder a pull took down, put back if the load fails.
    void loadMeetingsReset(bool reset, const std::shared_ptr<GGClassItem>& classItem,
                           std::shared_ptr<ui::View> keptReminder = nullptr);
    void handleMeetingData(const foundation::Value& reply);
    void setupDDPageControl();
    void startTimer();
    void nextFeature();
    void showHaveUnReadMeetingTipsView();
    void loadTopicDetail(const foundation::Notification& notification);
    long numberOfItemsInSwipeView(widgets::SwipeView& swipeView) override;
    std::shared_ptr<ui::View> viewForItemAtIndex(widgets::SwipeView& swipeView, long index,
                                                 std::shared_ptr<ui::View> reusingView) override;
    std::optional<ui::Size> swipeViewItemSize(widgets::SwipeView& swipeView) override;
    void swipeViewCurrentItemIndexDidChange(widgets::SwipeView& swipeView) override;
    void didSelectItemAtIndex(widgets::SwipeView& swipeView, long index) override;
    const std::vector<std::shared_ptr<GGMeetingItem>>& parentMeetings() const { return parentMeetings_; }
    std::shared_ptr<widgets::SwipeView> bannerView() const { return bannerView_.lock(); }
    const std::shared_ptr<widgets::ExtendedPageControl>& pageControl() const { return pageControl_; }
    const std::shared_ptr<foundation::Timer>& timer() const { return timer_; }
    // Section 0 shows the banner: an active class the user has joined, as a class entry, while
    // its pages are on their way or there (not after a load that failed with none to keep).
    bool showsBanner() const;
    void setBannerLoadFailed(bool failed);

    // --- Table ---
    std::optional<int> numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& table, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    // The section that holds the topics.
    int topicSection() const;

    // --- Scrolling and pulling ---
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    void pullingTableViewDidStartRefreshing(PullingRefreshTableView& tableView) override;
    void pullingTableViewDidStartLoading(PullingRefreshTableView& tableView) override;

    // --- Rows ---
    void didClickUserWithUserId(const std::string& userId) override;

    // --- Mode and state ---
    const std::shared_ptr<GGClassItem>& seletedClassItem() const { return seletedClassItem_; }
    void setSeletedClassItem(std::shared_ptr<GGClassItem> item) { seletedClassItem_ = std::move(item); }
    const std::shared_ptr<GGSchoolItem>& selectedSchool() const { return selectedSchool_; }
    void setSelectedSchool(std::shared_ptr<GGSchoolItem> school) { selectedSchool_ = std::move(school); }
    const std::optional<std::string>& headmasterId() const { return headmasterId_; }
    void setHeadmasterId(std::optional<std::string> id) { headmasterId_ = std::move(id); }

    bool shouldGetFailureClass() const { return shouldGetFailureClass_; }
    bool shouldRefreshTable() const { return shouldRefreshTable_; }
    const std::vector<std::shared_ptr<GGTopicItem>>& topics() const { return topics_; }
    const std::vector<std::shared_ptr<GGStatusType>>& menuArray() const { return menuArray_; }
    const std::shared_ptr<GGStatusType>& statusType() const { return statusType_; }
    const std::shared_ptr<TbTopic>& tbTopic() const { return tbTopic_; }

    std::shared_ptr<PullingRefreshTableView> tableView() const { return tableView_; }
    std::shared_ptr<ui::View> meetingView() const { return meetingView_; }
    std::shared_ptr<ui::View> headerView() const { return headerView_; }
    std::shared_ptr<ui::SearchBar> searchBar() const { return searchBar_.lock(); }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<ui::ImageView> arrowImageView() const { return arrowImageView_; }
    const std::shared_ptr<GGMenuView>& menuView() const { return menuView_; }
    const std::shared_ptr<ZJNoneClassView>& noneClassView() const { return noneClassView_; }
    const std::shared_ptr<ui::Label>& navLabel() const { return navLabel_; }

    // Nib outlets.
    void setMeetingView(std::shared_ptr<ui::View> v) { meetingView_ = std::move(v); }
    void setHeaderView(std::shared_ptr<ui::View> v) { headerView_ = std::move(v); }
    void setSearchBar(std::weak_ptr<ui::SearchBar> v) { searchBar_ = std::move(v); }
    void setBannerView(std::weak_ptr<widgets::SwipeView> v) { bannerView_ = std::move(v); }

  protected:
    // Links into other screens; those of other folders go through FeatureRoutes.
    virtual void openTopicDetail(const std::shared_ptr<GGTopicItem>& topic, long index);
    virtual void openMeetingDetail(const std::shared_ptr<GGTopicItem>& topic, long index);
    virtual void openProfileEditing();
    virtual void openInvitation();
    virtual void openPostMenu();
    virtual void openAddChild();
    virtual void openMeetingChooser();
    virtual void openReadyMadeTopics();
    virtual void openMeetingList(const std::shared_ptr<GGClassItem>& classItem, int meetingType);

  private:
    std::shared_ptr<GGCircleViewController> selfScreen();
    void pushHidingBottomBar(const std::shared_ptr<ui::ViewController>& screen);
    // The cursor of the next page: empty texts for the first page or an empty list.
    void addCursor(foundation::Dictionary& parameters, bool firstPage) const;
    void endLoading();
    void showEmptyState(const std::shared_ptr<GGClassItem>& classItem);
    void applyTitle(const std::string& text);
    // Forgets the chosen entry, the title, the tips and the rows.
    void forgetFeed();
    // The chosen entry's class as the user now has it: when the school has opened or confirmed
    // it since the entry was chosen, the entry takes it and the feed starts again.
    void followChosenClass();
    // A pull (or a load of more) under way: a refresh started by code now would be lost.
    bool feedLoading() const;
    void userRequestFailed();
    bool hasMeetingSections() const;
    void showTabbar(ui::ScrollView& scrollView);
    // Gives the entries to the drop-down list / resets its marked row.
    void handMenuToDropDown();
    void resetMenuView();

    bool shouldGetFailureClass_ = false;
    bool shouldRefreshTable_ = false;
    // A reload was asked while a feed was shown: it is forgotten once the refreshed user
    // has come, and kept when that request fails.
    bool pendingReload_ = false;
    // The session the chosen entry was built for.
    std::uint64_t shownGeneration_ = 0;
    std::shared_ptr<GGClassItem> seletedClassItem_;
    std::shared_ptr<GGSchoolItem> selectedSchool_;
    std::optional<std::string> headmasterId_;

    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Button> menuButton_;
    std::shared_ptr<ui::ImageView> classBageImageView_;
    std::shared_ptr<ui::Label> navLabel_;
    std::shared_ptr<ZJNoneClassView> noneClassView_;
    std::shared_ptr<GGMenuView> menuView_;
    std::weak_ptr<widgets::SwipeView> bannerView_;
    std::shared_ptr<widgets::ExtendedPageControl> pageControl_;
    std::vector<std::shared_ptr<GGMeetingItem>> parentMeetings_;
    std::shared_ptr<foundation::Timer> timer_;
    // The banner timer waits while the screen is covered and starts again when it shows.
    bool onScreen_ = false;
    bool bannerTimerPaused_ = false;
    // Each banner request moves this on; a reply to an older one, or for another class,
    // is dropped.
    unsigned long meetingGeneration_ = 0;
    // The class whose meetings the banner holds.
    std::string meetingsClassId_;
    // The last banner load brought no pages: with none kept, the band is not drawn empty.
    bool bannerLoadFailed_ = false;
    // The unread-meetings reminder while it is up (the tips place may hold another prompt).
    std::weak_ptr<ui::View> meetingReminder_;
    std::shared_ptr<ui::ImageView> arrowImageView_;
    std::shared_ptr<PullingRefreshTableView> tableView_;
    std::shared_ptr<ui::View> headerView_;
    std::weak_ptr<ui::SearchBar> searchBar_;
    std::shared_ptr<ui::View> meetingView_;

    std::vector<std::shared_ptr<GGStatusType>> menuArray_;
    std::vector<std::shared_ptr<GGTopicItem>> topics_;
    // Bulletin mode: the pages behind `topics_`; the other feeds go on from their last row.
    PageTrail bulletinPages_;
    std::shared_ptr<GGStatusType> statusType_;
    std::shared_ptr<TbTopic> tbTopic_;
    std::shared_ptr<ui::View> tipsView_;
    std::shared_ptr<ui::ImageView> liuchengImageView_;
    // The invitation picture taken down for a pull, held by the pull's answer until it has
    // been handled: put up again as it is.
    std::weak_ptr<ui::ImageView> takenDownInvitation_;

    // Each first-page request of tab mode moves this on; a cached page read for an older
    // one, or after a reply of the current one arrived, is not applied.
    // Shared with the cache write of a first page, which reads it off the main loop.
    std::shared_ptr<std::atomic<unsigned long>> feedGeneration_ = std::make_shared<std::atomic<unsigned long>>(0);
    unsigned long feedGeneration() const { return feedGeneration_->load(); }
    void nextFeedGeneration() { ++*feedGeneration_; }
    // The generation the latest page request of tab mode was sent under: one under way for
    // an older one is not shown, and must not keep the current feed from being asked.
    unsigned long askedGeneration_ = 0;
    bool firstPageArrived_ = false;
    // The current first-page request could not be sent, or the server could not be reached:
    // a kept page shown for it is old, and where none is kept the feed says it is empty.
    bool firstPageOffline_ = false;
    // Where the kept page of the current first page stands: being read (a failure's empty
    // state waits for it, and shows only if nothing was kept), or shown.
    enum class KeptPage { None, Reading, Shown };
    KeptPage keptPage_ = KeptPage::None;
    bool emptyStateWaitsForKeptPage_ = false;
    // The topic handed to the screen opened from a row, to find its row again later.
    std::shared_ptr<GGTopicItem> openedTopic_;
    long openedIndex_ = -1;

    std::vector<foundation::ObserverToken> observers_;
};
