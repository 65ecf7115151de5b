#pragma once
// The me tab's root, and the page of any other user. One class shows four kinds of page,
// told apart by its user type:
//   0 the signed-in parent's own page      1 the family page of another parent's child
//   2 the signed-in staff member's own page 3 the page of a user given by id
// A profile header over a short table of fixed rows (address book, meetings, shares,
// invitation) whose number and content follow the type. It loads the shown person's
// record and status count each time it appears and on pull-down.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/GGMyViewControllerDelegate.h"
#include "core/GGStudentItem.h"
#include "core/GGTopicItem.h"
#include "foundation/NotificationCenter.h"
#include "foundation/ValueDecl.h"
#include "kit/FirstBaseViewController.h"
#include "kit/PullingRefreshTableView.h"
#include "kit/PullingRefreshTableViewDelegate.h"
#include "kit/ScreenDresses.h"
#include "kit/ScreenRequest.h"
#include "me/GGProfileView.h"
#include "me/GGProfileViewDelegate.h"
#include "me/GGSetupViewControllerDelegate.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

class GGUserItem;

class GGMyViewController : public FirstBaseViewController,
                           public GGProfileViewDelegate,
                           public GGSetupViewControllerDelegate,
                           public PullingRefreshTableViewDelegate,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate {
  public:
    static constexpr const char* kTitle = "我的";
    static constexpr const char* kUserPath = "contacts/user/get.do";
    static constexpr const char* kStudentPath = "contacts/student/get.do";
    static constexpr const char* kStatusPath = "status/listByCId_SchId.do";
    // Where the own page's last counts (meetings, shares) are kept between launches.
    static constexpr const char* kKeptCountsKey = "ZJMyKeptCounts";
    static constexpr double kRowHeight = 50;
    static constexpr double kNoStudentsHeaderHeight = 271.5;
    // Said on the page, under the header, when the person's own record could not be had: with
    // the person kept on the device (or shown before) in the header, or with nothing.
    static constexpr const char* kKeptUserText = "网络不给力，这是上次保存的内容";
    static constexpr const char* kNoUserText = "服务器君开小差了，暂时没有数据！";
    static constexpr double kNoticeHeight = 40;
    // The failure picture and its words below the rows take this much height at least.
    static constexpr double kTopicsFailureHeight = 180;

    // The page's title and its setup or back button are on the bar: shown, whichever screen
    // it is uncovered from.
    GGMyViewController() { setDress(ScreenDresses::kWithBar); }
    ~GGMyViewController() override;

    // --- Opening a page (with none set: the signed-in user's own page) ---
    void setUid(foundation::Value uid) { uid_ = std::move(uid); }
    const foundation::Value& uid() const { return uid_; }
    void setParentId(foundation::Value parentId) { parentId_ = std::move(parentId); }
    const foundation::Value& parentId() const { return parentId_; }
    void setSid(foundation::Value sid) { sid_ = std::move(sid); }
    const foundation::Value& sid() const { return sid_; }
    // Stored for openers that pass it on; the page does not act on it.
    void setShouldHideBottomBar(bool on) { shouldHideBottomBar_ = on; }
    bool shouldHideBottomBar() const { return shouldHideBottomBar_; }
    void setDelegate(std::weak_ptr<GGMyViewControllerDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<GGMyViewControllerDelegate> delegate() const { return delegate_.lock(); }
    // The me tab's own page: neither another user's nor a parent's or child's id was given.
    bool isOwnPage() const { return uid_.isNil() && parentId_.isNil() && sid_.isNil(); }

    int userType() const { return userType_; }
    const std::shared_ptr<GGStudentItem>& student() const { return student_; }
    const std::shared_ptr<GGUserItem>& teacher() const { return teacher_; }
    const std::vector<std::shared_ptr<GGTopicItem>>& topics() const { return topics_; }
    const std::shared_ptr<PullingRefreshTableView>& tableView() const { return tableView_; }
    const std::shared_ptr<GGProfileView>& noStudentsProfile() const { return noStudentsProfile_; }
    const std::shared_ptr<GGProfileView>& hasStudentsProfile() const { return hasStudentsProfile_; }
    // The unread message count last posted with NOTI_RECIVE_NEW_MESSAGE (nullopt before).
    const std::optional<long long>& newMessageCount() const { return newMessageCount_; }

    // --- Lifecycle ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // --- Steps of the page ---
    void setupUserType();
    void setupTableView();
    void setupNavigationbar();
    void loadUserInformation();
    void loadUserTopicList(bool reset);
    void pushSetupController();
    void editButtonAction(ui::Control* sender);
    // Resets the page for the signed-in user.
    void didChangeLoginUser() override;

    // --- The header's requests ---
    bool didClickTopImageView() override;
    bool didClickMessageButton() override;
    bool didClickFollowButtonWithUserId(const std::string& userId) override;
    bool didClickFansButtonWithUserId(const std::string& userId) override;
    bool didClickInviteButtonWithUserGender(int gender) override;
    bool didclickSendMessageButtonWithUserId(const std::string& userId, const std::string& userName) override;
    bool didFollowUserId(const std::string& userId, bool followState) override;

    // --- Table ---
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    // The words the page shows of a record that could not be had; empty when it came.
    const std::string& userFailureText() const { return userFailureText_; }
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;
    void pullingTableViewDidStartRefreshing(PullingRefreshTableView& tableView) override;

  private:
    enum class Install { ParentWithoutChildren, Staff };
    std::shared_ptr<GGMyViewController> selfScreen();
    void loadUser(const foundation::Value& userId, Install install);
    void loadChild(const foundation::Value& parentId, const foundation::Value& sid);
    void handleUserReply(const foundation::Value& reply, Install install);
    // A header whose user could not be had: the signed-in user's own page shows the user kept
    // on the device until a pull brings the server's.
    void showKeptUser(const foundation::Value& userId, Install install);
    // Says on the page that the record could not be had (`failure` from the load), or takes
    // the words away once it came.
    void showUserFailure(const ScreenRequest::Failure* failure);
    // Says that the topics could not be had below the rows, where they would follow.
    void showTopicsFailure(const ScreenRequest::Failure& failure);
    void hideTopicsFailure();
    static void keepCounts(const GGUserItem& record);
    static void keptCounts(GGUserItem& shown);
    void handleChildReply(const foundation::Value& reply, bool withParentId);
    void handleStatusReply(const foundation::Value& reply);
    void setupUserInformation(const std::shared_ptr<GGUserItem>& user);
    void setupStudentInformation(const std::shared_ptr<GGStudentItem>& child);
    void setupOtherStudentInformation(const std::shared_ptr<GGStudentItem>& child);
    void setupTeacherInformation(const std::shared_ptr<GGUserItem>& user);
    void setupTableHeaderWithTeacher(const std::shared_ptr<GGUserItem>& teacher,
                                     const std::shared_ptr<GGStudentItem>& student);
    void setHeaderOnNextTurn(std::shared_ptr<GGProfileView> header);
    void setHeader(const std::shared_ptr<GGProfileView>& header);
    void hideSpinner();
    void pushHidingBottomBar(const std::shared_ptr<ui::ViewController>& screen);
    const char* pageName() const;

    // Screens of other features, opened from this page once they are part of the app.
    void openAddressBook();
    void openMeetings(const foundation::Value& userId);
    void openInvite();
    void openMyShares(const foundation::Value& userId);
    void openFollowList(const std::string& userId, int listCellType);
    void openInviteMom(bool isMother);
    void openChat(const std::string& userId, const std::string& userName);
    void openProfileEditor();

    foundation::Value uid_;
    foundation::Value parentId_;
    foundation::Value sid_;
    bool shouldHideBottomBar_ = false;
    std::weak_ptr<GGMyViewControllerDelegate> delegate_;
    int userType_ = 0;
    std::vector<std::shared_ptr<GGTopicItem>> topics_;
    std::shared_ptr<PullingRefreshTableView> tableView_;
    std::shared_ptr<GGStudentItem> student_;
    std::shared_ptr<GGUserItem> teacher_;
    std::string userFailureText_;
    std::shared_ptr<GGProfileView> noStudentsProfile_;
    std::shared_ptr<GGProfileView> hasStudentsProfile_;
    std::optional<long long> newMessageCount_;
    std::vector<foundation::ObserverToken> observers_;
};
