/*
 * Declares a screen that serves two tables from one object, the full city list and the search
 * matches; each table callback is handed the table it is asked about, so that one can be told from
 * the other. The cities are held as a keyed value with a separate list of keys, and again as a
 * flat list of items, while search matches have a list of their own. The opener sets the delegate
 * before pushing the screen, as GGChooseSchoolViewController does, and takes the chosen name in
 * didSelectedCityWithName. The views are held weakly, so callers must be ready for a view accessor
 * to return nullptr.
 */
#pragma once
// "选择城市": the shipped city list by initial letter with a section index, a search over
// it, and on top the city found by locating the phone. A chosen city goes to the delegate
// and to the launch object (which stores it), then the screen pops.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/NotificationCenter.h"
#include "foundation/ValueDecl.h"
#include "kit/SubBaseViewController.h"
#include "shell/ChooserSearch.h"
#include "shell/CityViewControllerDelegate.h"
#include "shell/GGCityItem.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/SearchBar.h"
#include "ui/SearchDisplayController.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/TextField.h"

class GGChooseCityViewController : public SubBaseViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public ChooserSearch {
  public:
    static constexpr const char* kNibName = "GGChooseCityViewController";
    static constexpr const char* kTitle = "选择城市";
    static constexpr const char* kSearchPlaceholder = "请输入您想查找的城市";
    static constexpr const char* kLocationFailed = "定位失败,请点击重试";
    static constexpr const char* kServicesOffTitle = "定位服务已关闭";
    static constexpr const char* kServicesOffMessage = "请在系统设置中开启定位服务(设置>隐私>定位服务>开启Tolvane)";
    static constexpr const char* kServicesOffButton = "知道了";
    static constexpr const char* kCellIdentifier = "GGChooseCityCell";
    // Posted by the application when it turns active.
    static constexpr const char* kDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
    static constexpr double kHeaderHeight = 22;
    static constexpr double kRowHeight = 44;

    using CityList = std::vector<std::shared_ptr<GGCityItem>>;

    // Dressed with the bar shown, under the status bar's light text from system 7 on.
    GGChooseCityViewController();
    ~GGChooseCityViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Keeps the city, shows it on the location button and hands it to the launch object.
    void setSelectedCity(const std::string& city);
    // Returns a reference into the screen: a caller that needs the name after the next
    // setSelectedCity, or after the screen is gone, must copy it.
    const std::string& selectedCity() const { return selectedCity_; }
    void locationAction(ui::Control* sender);
    void updateLocation();
    void refreshTopCellString();
    void initCityData();

    // --- Tables ---
    std::optional<int> numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<std::vector<std::string>> sectionIndexTitlesForTableView(ui::TableView& table) override;
    std::optional<int> sectionForSectionIndexTitle(ui::TableView& table, const std::string& title, int index) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    std::shared_ptr<CityViewControllerDelegate> delegate() const { return delegate_.lock(); }
    // The weak pointer keeps this screen from extending the delegate's life; whoever opens the
    // chooser must stay alive by other means, as the school screen does on the navigation stack.
    void setDelegate(std::weak_ptr<CityViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // Outlets.
    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    std::shared_ptr<ui::TextField> searchTextField() const { return searchTextField_.lock(); }
    std::shared_ptr<ui::ImageView> searchBackgroundImageView() const { return searchBackgroundImageView_.lock(); }
    std::shared_ptr<ui::View> locationView() const { return locationView_.lock(); }
    std::shared_ptr<ui::Button> locationButton() const { return locationButton_.lock(); }
    const std::shared_ptr<ui::SearchDisplayController>& searchDisplay() const { return searchDisplay_; }

    const std::vector<std::string>& allCitiesKey() const { return allCitiesKey_; }
    const CityList& allCitiesArray() const { return allCitiesArray_; }
    const CityList& filteredCitiesArray() const { return filteredCitiesArray_; }

    // The nib connects these.
    void connect(std::weak_ptr<ui::TableView> table, std::weak_ptr<ui::TextField> searchField,
                 std::weak_ptr<ui::ImageView> searchBackground, std::weak_ptr<ui::View> locationView,
                 std::weak_ptr<ui::Button> locationButton, std::shared_ptr<ui::SearchDisplayController> search);

  private:
    std::shared_ptr<GGChooseCityViewController> selfScreen();
    // Tells the results table from the city table. Both call the same data source methods, so a
    // section or row number means nothing until the table is known.
    bool isResultsTable(const ui::TableView& table) const;
    const foundation::Value& citiesOfSection(int section) const;
    // Reached through the ChooserSearch base, which is why it can stay private here.
    void filterFor(const std::string& text) override;
    // The three steps of a choice: keep it, tell the delegate, pop.
    void choose(const std::string& city);

    std::weak_ptr<ui::TableView> tableView_;
    std::weak_ptr<ui::TextField> searchTextField_;
    std::weak_ptr<ui::ImageView> searchBackgroundImageView_;
    std::weak_ptr<ui::View> locationView_;
    std::weak_ptr<ui::Button> locationButton_;
    std::weak_ptr<CityViewControllerDelegate> delegate_;
    // Cities grouped under their keys. The keys are repeated as a plain list in allCitiesKey_,
    // since a table asks for a section by number and not by name; the two have to be filled
    // together.
    foundation::Value allCitiesDictionary_;
    std::vector<std::string> allCitiesKey_;
    // Both lists hold shared pointers, so a city can be in the full list and among the matches
    // without a copy of its item.
    CityList filteredCitiesArray_;
    CityList allCitiesArray_;
    std::string selectedCity_;
    // The one outlet held strongly: it is a controller and not a view, so no superview keeps it
    // alive.
    std::shared_ptr<ui::SearchDisplayController> searchDisplay_;
    // Declared last and therefore destroyed first, while the lists and pointers above it still
    // exist.
    foundation::ObserverToken activeObserver_;
};
