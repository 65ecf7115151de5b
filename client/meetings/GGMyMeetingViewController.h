#pragma once
// The parent meetings of one person: those a parent signed in to and those still to
// attend (two tabs), those a child attended, or those a teacher published (paged by time).
// Openers set userType (0 the signed-in parent, 1 another parent's child by the child's
// id, 2 the signed-in teacher, 3 another teacher) and userId, then push it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GGTopicItem.h"
#include "core/MutableList.h"
#include "kit/PullingRefreshTableView.h"
#include "kit/PullingRefreshTableViewDelegate.h"
#include "kit/ScreenDresses.h"
#include "kit/SubBaseViewController.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

class GGMyMeetingViewController : public SubBaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public PullingRefreshTableViewDelegate {
  public:
    static constexpr const char* kNibName = "GGMyMeetingViewController";
    static constexpr const char* kParentPath = "pm/p/list.do";
    static constexpr const char* kTeacherPath = "status/listByUId.do";
    static constexpr int kPageSize = 10;
    static constexpr int kSignedTag = 101;
    static constexpr int kUnsignedTag = 102;
    enum UserType { kMyParent = 0, kOtherChild = 1, kMyTeacher = 2, kOtherTeacher = 3 };

    GGMyMeetingViewController() : SubBaseViewController(kNibName) { setDress(ScreenDresses::kWithBar); }
    ~GGMyMeetingViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    MutableList<GGTopicItem> joinMetting();
    MutableList<GGTopicItem> unjoinMeeting();

    void setup();
    void setuptableview();
    void meetingButtonAction(ui::Control* sender);
    void moveLineViewWithTarget(const ui::View& target);
    // A fresh start (the newest meetings) or the page after the last shown.
    void loadMeetingsReset(bool reset);

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;
    void pullingTableViewDidStartRefreshing(PullingRefreshTableView& tableView) override;
    void pullingTableViewDidStartLoading(PullingRefreshTableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    int userType() const { return userType_; }
    void setUserType(int type) { userType_ = type; }
    const std::string& userId() const { return userId_; }
    void setUserId(std::string id) { userId_ = std::move(id); }
    int MyJoinMeetingType() const { return myJoinMeetingType_; }

    const std::shared_ptr<PullingRefreshTableView>& tableView() const { return tableView_; }
    struct Outlets {
        std::weak_ptr<ui::View> lineVIew;
        std::weak_ptr<ui::Label> joinMeetingCountLable;
        std::weak_ptr<ui::Label> unJoinMeetingCountLable;
        std::weak_ptr<ui::View> myMeetingButtonView;
    };
    const Outlets& outlets() const { return outlets_; }
    const std::vector<std::shared_ptr<ui::Button>>& myMeetingButton() const { return myMeetingButton_; }
    void connect(Outlets outlets, std::vector<std::shared_ptr<ui::Button>> buttons);

  private:
    std::shared_ptr<GGMyMeetingViewController> selfScreen();
    const MutableList<GGTopicItem>* shownList();
    // Takes one reply list into `list`: a fresh start that brings items replaces it, an
    // empty fresh start empties it; answers how many items came.
    static std::size_t take(const foundation::Value& items, MutableList<GGTopicItem>& list, bool reset);
    void finishLoading();
    // Whether either tab has meetings to keep when a load fails.
    bool hasMeetings() const;

    int userType_ = kMyParent;
    std::string userId_;
    int myJoinMeetingType_ = 0;
    MutableList<GGTopicItem> joinMetting_;
    MutableList<GGTopicItem> unjoinMeeting_;
    std::shared_ptr<PullingRefreshTableView> tableView_;
    Outlets outlets_;
    std::vector<std::shared_ptr<ui::Button>> myMeetingButton_;
};
