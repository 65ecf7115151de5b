#pragma once
// "搜索学校": the schools of one city, narrowed by a search on their names. The city is the
// signed-in user's, else the located one; the change-city button opens the city chooser.
// Choose mode (the default) hands the chosen school to the delegate and pops; browse mode
// (schoolListType 1) opens the class chooser for the school instead.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/GGChooseSchoolViewControllerDelegate.h"
#include "core/GGSchoolItem.h"
#include "kit/ScreenDresses.h"
#include "kit/SubBaseViewController.h"
#include "shell/ChooserSearch.h"
#include "shell/CityViewControllerDelegate.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/SearchBar.h"
#include "ui/SearchBarDelegate.h"
#include "ui/SearchDisplayController.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/TextField.h"

class GGChooseSchoolViewController : public SubBaseViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public ChooserSearch,
                                     public ui::SearchBarDelegate,
                                     public CityViewControllerDelegate {
  public:
    static constexpr const char* kNibName = "GGChooseSchoolViewController";
    static constexpr const char* kTitle = "搜索学校";
    static constexpr const char* kQueryPath = "basic/school/query.do";
    static constexpr const char* kBrowsePlaceholder = "输入学校名查看学校班级话题";
    static constexpr const char* kChoosePlaceholder = "输入学校名查找学校";
    static constexpr const char* kLocationFailed = "定位失败";
    static constexpr const char* kPageName = "school_search_page";
    static constexpr int kBrowseType = 1;

    using SchoolList = std::vector<std::shared_ptr<GGSchoolItem>>;

    GGChooseSchoolViewController() : SubBaseViewController(kNibName) { setDress(ScreenDresses::kWithBar); }
    ~GGChooseSchoolViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // The city chooser's answer: the list is loaded afresh for the city.
    void didSelectedCityWithName(const std::string& name) override;
    // Asks for the city's schools; with reset a reply's schools replace the list.
    void loadSchoolListWithCityName(const std::optional<std::string>& city, bool reset);
    // Finds the phone's city and loads its schools.
    void loacationCity();
    void changeCityAction(ui::Control* sender);

    // --- Tables (the school table and the search results) ---
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void willDisplayCell(ui::TableView& table, ui::TableViewCell& cell, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    std::shared_ptr<GGChooseSchoolViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGChooseSchoolViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    long schoolListType() const { return schoolListType_; }
    void setSchoolListType(long type) { schoolListType_ = type; }

    // Outlets. The search text field is the search bar's own field: the bar is its
    // delegate, so it gives up the keyboard only when editing ends.
    std::shared_ptr<ui::Label> cityLabel() const { return cityLabel_.lock(); }
    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    std::shared_ptr<ui::TextField> searchTextField() const { return searchTextField_.lock(); }
    std::shared_ptr<ui::ActivityIndicatorView> locationCityActivity() const { return locationCityActivity_.lock(); }
    std::shared_ptr<ui::ImageView> searchBackgroundImageView() const { return searchBackgroundImageView_.lock(); }
    const std::shared_ptr<ui::SearchDisplayController>& searchDisplay() const { return searchDisplay_; }
    std::shared_ptr<ui::Button> changeCityButton() const { return changeCityButton_.lock(); }

    // nullptr until the first load.
    const std::shared_ptr<SchoolList>& schoolArray() const { return schoolArray_; }
    const SchoolList& filteredCitiesArray() const { return filteredCitiesArray_; }
    const std::optional<std::string>& currentCity() const { return currentCity_; }

    // The nib connects these.
    void connect(std::weak_ptr<ui::Label> cityLabel, std::weak_ptr<ui::TableView> table,
                 std::weak_ptr<ui::TextField> searchField, std::weak_ptr<ui::ActivityIndicatorView> spinner,
                 std::weak_ptr<ui::ImageView> searchBackground, std::shared_ptr<ui::SearchDisplayController> search,
                 std::weak_ptr<ui::Button> changeCity);

  private:
    std::shared_ptr<GGChooseSchoolViewController> selfScreen();
    void setupViews();
    void filterFor(const std::string& text) override;
    bool isResultsTable(const ui::TableView& table) const;
    const SchoolList& listFor(const ui::TableView& table) const;

    std::weak_ptr<ui::Label> cityLabel_;
    std::weak_ptr<GGChooseSchoolViewControllerDelegate> delegate_;
    long schoolListType_ = 0;
    std::weak_ptr<ui::TableView> tableView_;
    std::weak_ptr<ui::TextField> searchTextField_;
    std::weak_ptr<ui::ActivityIndicatorView> locationCityActivity_;
    std::weak_ptr<ui::ImageView> searchBackgroundImageView_;
    std::shared_ptr<SchoolList> schoolArray_;
    SchoolList filteredCitiesArray_;
    std::optional<std::string> currentCity_;
    std::shared_ptr<ui::SearchDisplayController> searchDisplay_;
    std::weak_ptr<ui::Button> changeCityButton_;
};
