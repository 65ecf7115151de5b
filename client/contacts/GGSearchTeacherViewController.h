#pragma once
// "查找老师": teachers looked up by name on the server, each row with its follow toggle; a
// row opens the teacher's page. The search field at the top searches on its button or
// return; the search display searches as its text changes. Only the reply to the latest
// search fills the list: a new search replaces the list at once.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "contacts/GGRecommendCellDelegate.h"
#include "contacts/TeacherRows.h"
#include "kit/SubBaseViewController.h"
#include "ui/ImageView.h"
#include "ui/SearchBar.h"
#include "ui/SearchDisplayController.h"
#include "ui/SearchDisplayDelegate.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/TextField.h"
#include "ui/TextFieldDelegate.h"

class GGUserItem;

class GGSearchTeacherViewController : public SubBaseViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public ui::SearchDisplayDelegate,
                                      public ui::TextFieldDelegate,
                                      public GGRecommendCellDelegate {
  public:
    static constexpr const char* kNibName = "GGSearchTeacherViewController";
    static constexpr const char* kSearchPath = teacher_rows::kSearchPath;
    static constexpr const char* kPlaceholder = "输入老师姓名快速查找";

    GGSearchTeacherViewController() : SubBaseViewController(kNibName) {}
    ~GGSearchTeacherViewController() override;

    void loadView() override;
    void viewDidLoad() override;

    void searchTeacher(const std::string& name);
    void searchAction();
    // The search bar's look: a grey ground drawn from a snapshot, and the placeholder. The
    // icon is not used.
    static void setSearchBarStyle(ui::SearchBar& bar, const std::string& placeHolder, const std::string& searchIcon);

    void showTeacherDetail(const std::shared_ptr<GGUserItem>& user) override;
    void didFollowUser(const std::shared_ptr<GGUserItem>& user, const ui::IndexPath& path) override;

    std::optional<bool> shouldReloadTableForSearchString(ui::SearchDisplayController& controller,
                                                         const std::string& searchString) override;
    std::optional<bool> shouldReloadTableForSearchScope(ui::SearchDisplayController& controller, int scope) override;
    void searchDisplayControllerWillBeginSearch(ui::SearchDisplayController& controller) override;
    void searchDisplayControllerWillEndSearch(ui::SearchDisplayController& controller) override;
    std::optional<bool> textFieldShouldReturn(ui::TextField& field) override;

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    const std::vector<std::shared_ptr<GGUserItem>>& recommends() const { return recommends_; }
    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    std::shared_ptr<ui::TextField> searchTextField() const { return searchTextField_.lock(); }
    std::shared_ptr<ui::ImageView> searchBackgroundImageView() const { return searchBackgroundImageView_.lock(); }
    std::shared_ptr<ui::Button> searchButton() const { return searchButton_.lock(); }
    const std::shared_ptr<ui::SearchDisplayController>& searchDisplay() const { return searchDisplay_; }
    bool isLoading() const { return pending_ > 0; }

    // Outlets of the layout.
    void setTableView(std::weak_ptr<ui::TableView> v) { tableView_ = std::move(v); }
    void setSearchTextField(std::weak_ptr<ui::TextField> v) { searchTextField_ = std::move(v); }
    void setSearchBackgroundImageView(std::weak_ptr<ui::ImageView> v) { searchBackgroundImageView_ = std::move(v); }
    void setSearchButton(std::weak_ptr<ui::Button> v) { searchButton_ = std::move(v); }
    void setSearchDisplay(std::shared_ptr<ui::SearchDisplayController> d) { searchDisplay_ = std::move(d); }

  private:
    std::shared_ptr<GGSearchTeacherViewController> selfScreen();
    void reloadTables();

    std::vector<std::shared_ptr<GGUserItem>> recommends_;
    std::weak_ptr<ui::TableView> tableView_;
    std::weak_ptr<ui::TextField> searchTextField_;
    std::weak_ptr<ui::ImageView> searchBackgroundImageView_;
    std::weak_ptr<ui::Button> searchButton_;
    std::shared_ptr<ui::SearchDisplayController> searchDisplay_;
    // Each search's number; a reply of an older one is dropped.
    std::uint64_t searchSerial_ = 0;
    int pending_ = 0;
};
