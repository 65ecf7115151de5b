#pragma once
// "关注名师": the teachers the server recommends for following, ten a page, narrowed to one
// subject through the menu under the title. A search bar looks teachers up by name in
// place; the strip under it opens the teacher search. Each row follows or unfollows its
// teacher; a row opens the teacher's page. A refresh replaces the list only when a good
// reply arrives, and only the reply to the latest search fills the results.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/GGMenuView.h"
#include "common/GGMenuViewDelegate.h"
#include "common/GGMyViewControllerDelegate.h"
#include "contacts/GGRecommendCellDelegate.h"
#include "contacts/TeacherRows.h"
#include "kit/GGLoadingViewDelegate.h"
#include "kit/Paging.h"
#include "kit/PullingRefreshTableView.h"
#include "kit/PullingRefreshTableViewDelegate.h"
#include "kit/ScreenDresses.h"
#include "kit/SubBaseViewController.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/SearchBar.h"
#include "ui/SearchDisplayController.h"
#include "ui/SearchDisplayDelegate.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/TextField.h"

class GGUserItem;

class GGRecommendVViewController : public SubBaseViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public PullingRefreshTableViewDelegate,
                                   public ui::SearchDisplayDelegate,
                                   public GGLoadingViewDelegate,
                                   public GGMenuViewDelegate,
                                   public GGRecommendCellDelegate,
                                   public GGMyViewControllerDelegate {
  public:
    static constexpr const char* kListPath = "recommend/paging.do";
    static constexpr const char* kSearchPath = teacher_rows::kSearchPath;
    static constexpr const char* kTitle = "关注名师";
    static constexpr const char* kEmptyText = "没有更多推荐老师";
    static constexpr const char* kPageName = "school_bestteahcer_page";
    static constexpr int kPageSize = 10;

    GGRecommendVViewController() { setDress(ScreenDresses::kWithBar); }
    ~GGRecommendVViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // The first page of `subject` (replacing the list once it arrives) or the next page.
    void loadRecommendList(const std::optional<std::string>& subject, bool reset);
    void updateFilteredContentForTeacherName(const std::string& name);
    void menuButtonClick();
    void jumpToSearchViewAction();
    static void setSearchBarStyle(ui::SearchBar& bar, const std::string& placeHolder, const std::string& searchIcon);
    // The menu's entries: the whole list, then the subjects offered, as (title, code).
    static const std::vector<std::pair<std::string, std::optional<std::string>>>& menuEntries();

    void refreshData() override;
    bool didSelectMenuItem(const foundation::Value& item) override;
    bool didHideMenuView() override;
    void didFollowUser(const std::shared_ptr<GGUserItem>& user, const ui::IndexPath& path) override;
    void didUnFollowUser(const std::shared_ptr<GGUserItem>& user, const ui::IndexPath& path) override;
    void showTeacherDetail(const std::shared_ptr<GGUserItem>& user) override;
    bool didChangeFollowState(bool followState, const std::string& userId) override;

    void pullingTableViewDidStartRefreshing(PullingRefreshTableView& table) override;
    void pullingTableViewDidStartLoading(PullingRefreshTableView& table) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;
    std::optional<bool> shouldReloadTableForSearchString(ui::SearchDisplayController& controller,
                                                         const std::string& searchString) override;
    std::optional<bool> shouldReloadTableForSearchScope(ui::SearchDisplayController& controller, int scope) override;
    void searchDisplayControllerWillBeginSearch(ui::SearchDisplayController& controller) override;
    void searchDisplayControllerWillEndSearch(ui::SearchDisplayController& controller) override;

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    const std::optional<std::string>& subjectID() const { return subjectID_; }
    const std::vector<std::shared_ptr<GGUserItem>>& recommends() const { return recommends_; }
    const std::vector<std::shared_ptr<GGUserItem>>& filteredTeachersArray() const { return filteredTeachersArray_; }
    const std::shared_ptr<PullingRefreshTableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::View>& headerView() const { return headerView_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::ImageView>& arrowImageView() const { return arrowImageView_; }
    const std::shared_ptr<ui::Button>& titleButton() const { return titleButton_; }
    const std::shared_ptr<ui::Button>& jumpButton() const { return jumpButton_; }
    const std::shared_ptr<GGMenuView>& menuView() const { return menuView_; }
    const std::shared_ptr<ui::SearchDisplayController>& searchDisplay() const { return searchDisplay_; }
    std::shared_ptr<ui::TextField> searchTextField() const { return searchTextField_.lock(); }
    std::shared_ptr<ui::ImageView> searchBackgroundImageView() const { return searchBackgroundImageView_.lock(); }
    bool isLoading() const { return pending_ > 0; }

  private:
    std::shared_ptr<GGRecommendVViewController> selfScreen();
    void buildHeaderView();
    void buildTitleView();
    bool isResultsTable(const ui::TableView& table) const;
    std::vector<std::shared_ptr<GGUserItem>>& listOf(const ui::TableView& table);
    void openPage(const std::shared_ptr<GGUserItem>& user);

    std::optional<std::string> subjectID_ = std::string();
    std::vector<std::shared_ptr<GGUserItem>> recommends_;
    // The pages behind `recommends_`: a pull up asks for the one after the last full page,
    // counted in the entries each page listed, those that name no one too.
    PageCursor pages_{kPageSize};
    std::vector<std::shared_ptr<GGUserItem>> filteredTeachersArray_;
    std::shared_ptr<PullingRefreshTableView> tableView_;
    std::shared_ptr<ui::View> headerView_;
    std::weak_ptr<ui::ImageView> searchBackgroundImageView_;
    std::weak_ptr<ui::TextField> searchTextField_;
    std::shared_ptr<ui::Button> jumpButton_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::ImageView> arrowImageView_;
    std::shared_ptr<ui::Button> titleButton_;
    std::shared_ptr<GGMenuView> menuView_;
    std::shared_ptr<ui::SearchDisplayController> searchDisplay_;
    // Each list load's and each search's number; a reply of an older one is dropped.
    std::uint64_t listSerial_ = 0;
    std::uint64_t searchSerial_ = 0;
    int pending_ = 0;
};
