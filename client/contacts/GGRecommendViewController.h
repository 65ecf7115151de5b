#pragma once
// A list of users with a follow toggle on each row, in one of three modes chosen before
// the view loads:
//   0 "关注"     the users a given user follows (paged, pull down and up)
//   1 "粉丝"     the users that follow a given user (paged, pull down and up)
//   2 "关注名师" batches of ten recommended teachers, a next-batch button and a button
//               that follows the whole batch
// A staff member's row opens that user's page.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/GGMyViewControllerDelegate.h"
#include "contacts/GGRecommendCellDelegate.h"
#include "kit/FirstBaseViewController.h"
#include "kit/GGLoadingViewDelegate.h"
#include "kit/Paging.h"
#include "kit/PullingRefreshTableView.h"
#include "kit/PullingRefreshTableViewDelegate.h"
#include "kit/ScreenDresses.h"
#include "ui/Button.h"
#include "ui/GestureRecognizerDelegate.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

class GGUserItem;
class ScreenRequest;

class GGRecommendViewController : public FirstBaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public PullingRefreshTableViewDelegate,
                                  public GGLoadingViewDelegate,
                                  public GGRecommendCellDelegate,
                                  public GGMyViewControllerDelegate,
                                  public ui::GestureRecognizerDelegate {
  public:
    enum ListCellType : int { kFollows = 0, kFans = 1, kRecommended = 2 };

    static constexpr const char* kFollowsPath = "friendship/list.do";
    static constexpr const char* kFansPath = "friendship/fans/list.do";
    static constexpr const char* kRecommendPath = "recommend/paging.do";
    static constexpr const char* kFollowAllPath = "friendship/create.do";
    static constexpr int kPageSize = 10;
    static constexpr double kBottomHeight = 50;

    GGRecommendViewController() { setDress(ScreenDresses::kWithBar); }
    ~GGRecommendViewController() override;

    // --- Set by the opener before the view loads ---
    void setUid(std::string uid) { uid_ = std::move(uid); }
    const std::string& uid() const { return uid_; }
    void setListCellType(int type) { listCellType_ = type; }
    int listCellType() const { return listCellType_; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Modes 0 and 1: the first page (`first`) or the next one.
    void loadUsersList(bool first);
    // Mode 2: a batch that replaces the list when `replace`.
    void loadRecomendUsersList(bool replace);
    // Appends the users of a reply's list: an entry that names no one by an id, or gives no
    // name to show, is no row, and one already shown is not shown again.
    void handleUsersWithUserArray(const foundation::Value& array);

    void refreshData() override;
    void nextPageButtonAction();
    void followAllButtonAction();

    void didFollowUser(const std::shared_ptr<GGUserItem>& user, const ui::IndexPath& path) override;
    void didUnFollowUser(const std::shared_ptr<GGUserItem>& user, const ui::IndexPath& path) override;
    bool didChangeFollowState(bool followState, const std::string& userId) override;

    void pullingTableViewDidStartRefreshing(PullingRefreshTableView& table) override;
    void pullingTableViewDidStartLoading(PullingRefreshTableView& table) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    const std::vector<std::shared_ptr<GGUserItem>>& users() const { return users_; }
    int recommendPage() const { return recommendPage_; }
    const std::shared_ptr<PullingRefreshTableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::TableView>& tableView1() const { return tableView1_; }
    std::shared_ptr<ui::View> bottomView() const { return bottomView_.lock(); }
    std::shared_ptr<ui::Button> nextPageButton() const { return nextPageButton_.lock(); }
    std::shared_ptr<ui::Button> followAllButton() const { return followAllButton_.lock(); }
    // A request is outstanding.
    bool isLoading() const { return pending_ > 0; }

  private:
    std::shared_ptr<GGRecommendViewController> selfScreen();
    // `request` under the spinner, counted by isLoading() until it ends; `ended` hears every
    // end after that, while the screen lives.
    ScreenRequest spinnerRequest(ScreenRequest request, std::function<void(GGRecommendViewController&)> ended = {});
    void buildBottomView();
    void setupNavigationBar();
    std::shared_ptr<ui::TableView> modeTable() const;
    const char* pageName() const;
    const char* emptyText() const;

    std::string uid_;
    int listCellType_ = kFollows;
    int recommendPage_ = 0;
    int pending_ = 0;
    std::vector<std::shared_ptr<GGUserItem>> users_;
    // Modes 0 and 1: the pages behind `users_`; a pull up asks for the one after the last.
    PageTrail pages_;
    // Mode 2: the entries the batch behind `users_` listed, those that make no row too; a
    // batch that listed a page's worth is full.
    std::size_t listedRows_ = 0;
    std::shared_ptr<PullingRefreshTableView> tableView_;
    std::shared_ptr<ui::TableView> tableView1_;
    std::weak_ptr<ui::View> bottomView_;
    std::weak_ptr<ui::Button> nextPageButton_;
    std::weak_ptr<ui::Button> followAllButton_;
};
