/*
 * Lets the user pick a city from a sectioned list, by search, or by tapping the city found by
 * location. One screen object feeds both the full table and the search results table, and the
 * methods tell them apart with isResultsTable. The data is loaded once in viewDidLoad: sorted keys
 * make the sections, and a flat list of the same cities serves the search. A pick by any of the
 * three ways ends in choose, which stores the city, tells the delegate and leaves the screen. The
 * located city is kept by the launch object and read afresh through locatedCity.
 */
#include "shell/GGChooseCityViewController.h"

#include <algorithm>
#include <mutex>

#include "common/SearchMatching.h"
#include "core/GGUtil.h"
#include "foundation/Value.h"
#include "shell/CitiesHelper.h"
#include "shell/ZJLaunchProgress+Location.h"
#include "shell/ZJLaunchProgress.h"
#include "ui/Device.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"
#include "ui/TableViewCell.h"
#include "widgets/BlockAlertView.h"
#include "widgets/ProgressPrompt.h"

namespace {

constexpr ui::Color kIndexBlue = ui::Color::rgb255(10, 173, 202);
// Shared by the table, its index strip and the location row in its failed state, so that such a
// row blends into the list.
constexpr ui::Color kChooseCityGround = ui::Color::rgb255(243, 241, 241);
constexpr ui::Color kButtonGrey = ui::Color::rgb255(132, 132, 132);
constexpr ui::Color kHeaderTextGrey = ui::Color::rgb255(178, 178, 178);
constexpr ui::Color kRowTextGrey = ui::Color::rgb255(102, 102, 102);
// Used for the row itself and for the top of the table, so a change here moves both together.
constexpr double kLocationRowHeight = 44;

bool chooseCitySystemFrom7() { return ui::Device::compareVersions(ui::Device::current().systemVersion(), "7.0") >= 0; }

// The interface: the search bar, the location row under it, then the city table.
void buildGGChooseCityViewControllerNib(ui::NibContext& nib) {
    // May be null when the owner is of another class; the views are then built but not connected.
    auto owner = nib.ownerAs<GGChooseCityViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    const double w = screen.width();
    auto root = ui::make<ui::View>(ui::Rect(0, 0, w, screen.height()));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);

    // Added before the search bar, since later subviews lie on top; the other way round the image
    // would cover the bar.
    auto searchBackground = ui::make<ui::ImageView>(ui::Rect(0, 0, w, ui::SearchBar::kHeight));
    searchBackground->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    root->addSubview(searchBackground);
    auto bar = ui::make<ui::SearchBar>(ui::Rect(0, 0, w, ui::SearchBar::kHeight));
    bar->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    root->addSubview(bar);

    auto locationView = ui::make<ui::View>(ui::Rect(0, ui::SearchBar::kHeight, w, kLocationRowHeight));
    locationView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    auto caption = ui::make<ui::Label>(ui::Rect(16, 0, 80, kLocationRowHeight));
    caption->setText("定位城市:");
    caption->setFont(ui::Font::systemFont(14));
    caption->setTextColor(kButtonGrey);
    locationView->addSubview(caption);
    // The button starts where the caption ends (16 + 80 = 96) and stops 16 short of the right
    // edge: at a width of 320 it is 208 wide and ends at 304.
    auto locationButton = ui::make<ui::Button>(ui::Rect(96, 0, w - 112, kLocationRowHeight));
    locationButton->titleLabel()->setFont(ui::Font::systemFont(15));
    locationButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    locationButton->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    locationView->addSubview(locationButton);
    root->addSubview(locationView);

    // The table gets what is left under the bar and the location row, so the three never overlap.
    const double top = ui::SearchBar::kHeight + kLocationRowHeight;
    auto table = ui::make<ui::TableView>(ui::Rect(0, top, w, screen.height() - top), ui::TableViewStyle::Plain);
    table->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    root->addSubview(table);

    if (owner) {
        auto search = ui::SearchDisplayController::create(bar, owner);
        owner->connect(table, bar->textField(), searchBackground, locationView, locationButton, search);
        // The action receives the screen as an argument, so the closure captures nothing and holds
        // no pointer of its own to the screen.
        locationButton->addTarget<GGChooseCityViewController>(
            owner, ui::ControlEvent::TouchUpInside,
            [](GGChooseCityViewController& s, ui::Control& c) { s.locationAction(&c); });
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

std::shared_ptr<ZJLaunchProgress> launch() { return ZJLaunchProgress::sharedInstance(); }

// An empty name counts as no city, so callers have one failure case to test. Appearing, tapping
// the row, refreshing it and coming back to the app all decide by this answer.
std::optional<std::string> locatedCity() {
    auto l = launch();
    if (!l) return std::nullopt;
    auto city = launch_location::locationCity(*l);
    if (city && city->empty()) return std::nullopt;
    return city;
}

}  // namespace

GGChooseCityViewController::GGChooseCityViewController() : SubBaseViewController(kNibName) {
    // The light status bar is asked for from system 7.0 on; below that the style stays unset.
    setDress({false, chooseCitySystemFrom7() ? std::optional(ui::StatusBarStyle::LightContent) : std::nullopt,
              std::nullopt});
}

GGChooseCityViewController::~GGChooseCityViewController() = default;

// Needs the screen to be owned by a shared pointer already, so it must not be called from the
// constructor.
std::shared_ptr<GGChooseCityViewController> GGChooseCityViewController::selfScreen() {
    return std::static_pointer_cast<GGChooseCityViewController>(shared_from_this());
}

// The views are taken as weak pointers, because the view tree owns them. The search controller is
// not part of that tree, so the screen holds it with a strong pointer.
void GGChooseCityViewController::connect(std::weak_ptr<ui::TableView> table, std::weak_ptr<ui::TextField> searchField,
                                         std::weak_ptr<ui::ImageView> searchBackground,
                                         std::weak_ptr<ui::View> locationView, std::weak_ptr<ui::Button> locationButton,
                                         std::shared_ptr<ui::SearchDisplayController> search) {
    tableView_ = std::move(table);
    searchTextField_ = std::move(searchField);
    searchBackgroundImageView_ = std::move(searchBackground);
    locationView_ = std::move(locationView);
    locationButton_ = std::move(locationButton);
    searchDisplay_ = std::move(search);
}

void GGChooseCityViewController::loadView() {
    static std::once_flag registered;
    // The builder is registered just once, and before the load below, which finds it by name.
    std::call_once(registered, [] { ui::NibRegistry::registerNib(kNibName, buildGGChooseCityViewControllerNib); });
    ui::NibRegistry::load(kNibName, selfScreen());
    // Covers a load that set no view, for instance because the owner did not match; the base class
    // then makes one.
    if (!isViewLoaded()) SubBaseViewController::loadView();
}

void GGChooseCityViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    configTitleViewWithText(kTitle);
    auto me = selfScreen();
    if (auto table = tableView()) {
        table->setDataSource(me);
        table->setDelegate(me);
        table->setSectionIndexColor(kIndexBlue);
        table->setSectionIndexBackgroundColor(kChooseCityGround);
        table->setBackgroundColor(kChooseCityGround);
    }
    if (auto background = searchBackgroundImageView()) setSearchBackground(*background);
    if (auto button = locationButton()) {
        button->setTitleColor(kButtonGrey, ui::ControlState::Normal);
        button->setTitleColor(kButtonGrey, ui::ControlState::Selected);
    }
    // The search is given this screen as its helper, and the results table is then answered by the
    // same table methods as the city list.
    if (searchDisplay_) setUpSearch(*searchDisplay_, me, kSearchPlaceholder);
    // The data is filled before the screen appears. The location row is refreshed next, so that it
    // shows a city or the failure text from the start.
    initCityData();
    refreshTopCellString();

    std::weak_ptr<GGChooseCityViewController> weak = me;
    // The closure holds the screen weakly, so a registered observer does not keep a closed screen
    // alive. On return to the app the location is asked for again only if there is still no city,
    // for example after the user has switched the service on in the settings.
    activeObserver_ = foundation::NotificationCenter::defaultCenter().addObserver(
        kDidBecomeActiveNotification, [weak](const foundation::Notification&) {
            auto self = weak.lock();
            if (self && !locatedCity()) self->updateLocation();
        });
}

// Rebuilds everything from the helper's dictionary, clearing the lists first so that a second call
// does not double them. With the keys B and A the sections become A, B, and the flat list holds
// the cities of A before those of B.
void GGChooseCityViewController::initCityData() {
    allCitiesDictionary_ = CitiesHelper::allCitiesDictionary();
    allCitiesKey_.clear();
    if (const auto* dict = allCitiesDictionary_.asDictionary())
        for (const auto& [key, cities] : *dict) allCitiesKey_.push_back(key);
    // The position of a key in this sorted list is its section number everywhere below. The order
    // is by bytes, so capitals come before small letters.
    std::sort(allCitiesKey_.begin(), allCitiesKey_.end());
    allCitiesArray_.clear();
    for (const auto& key : allCitiesKey_) {
        // A key whose value is not an array adds nothing to the search list, but it keeps its
        // place as a section.
        if (const auto* cities = allCitiesDictionary_[key].asArray()) {
            for (const auto& name : *cities) {
                auto item = std::make_shared<GGCityItem>();
                item->cityName = name.description();
                allCitiesArray_.push_back(item);
            }
        }
    }
}

void GGChooseCityViewController::viewWillAppear(bool animated) {
    SubBaseViewController::viewWillAppear(animated);
    // A located city becomes the selected one each time the screen appears. The delegate hears
    // nothing of it, since only choose reports a pick.
    if (auto city = locatedCity()) {
        setSelectedCity(*city);
    } else if (launch_location::locationAllowed()) {
        updateLocation();
    }
}

// Keeps three places in step: the field, the button's title and the launch object. Change the city
// through here, or they drift apart.
void GGChooseCityViewController::setSelectedCity(const std::string& city) {
    selectedCity_ = city;
    if (auto button = locationButton()) button->setTitle(city, ui::ControlState::Normal);
    if (auto l = launch()) launch_location::setSelectedCity(*l, city);
}

void GGChooseCityViewController::updateLocation() {
    auto l = launch();
    if (!l) return;
    // This case is reached by a tap on the row or by a return to the app without permission; the
    // user is told why nothing happens and no request is started.
    if (!launch_location::locationAllowed()) {
        widgets::BlockAlertView::show(kServicesOffTitle, kServicesOffMessage, std::nullopt, {kServicesOffButton},
                                      nullptr, nullptr);
        return;
    }
    // The set-up has to come before the request on the launch object.
    launch_location::setUpLocation(*l);
    // The answer may arrive after the user has left, so the closure holds the screen weakly and
    // gives up when it is gone.
    std::weak_ptr<GGChooseCityViewController> weak = selfScreen();
    launch_location::updateLocationOnCompletion(*l, [weak](const std::optional<std::string>&) {
        auto self = weak.lock();
        if (!self) return;
        // The name passed to the closure is ignored; the row reads the city again through
        // locatedCity, so a missing and an empty name both show the failure text.
        self->refreshTopCellString();
        if (auto v = self->view()) widgets::ProgressPrompt::hidePromptForView(*v, true);
    });
}

// Brings text and background into line with the current answer of locatedCity: white with a city,
// the list's ground colour with the failure text. It changes no selection.
void GGChooseCityViewController::refreshTopCellString() {
    auto button = locationButton();
    auto row = locationView();
    if (auto city = locatedCity()) {
        if (button) button->setAttributedTitle(ui::AttributedString(*city), ui::ControlState::Normal);
        if (row) row->setBackgroundColor(ui::Color::white());
    } else {
        if (button) button->setAttributedTitle(ui::AttributedString(kLocationFailed), ui::ControlState::Normal);
        if (row) row->setBackgroundColor(kChooseCityGround);
    }
}

// The row does two jobs: with a city it picks that city, and without one a tap is a new try at
// locating.
void GGChooseCityViewController::locationAction(ui::Control*) {
    auto city = locatedCity();
    if (!city) {
        updateLocation();
        return;
    }
    choose(*city);
}

// The common end of each pick. The city is stored first, so the delegate is given the new name and
// finds the launch object already updated; the screen is popped last, after the delegate has been
// told.
void GGChooseCityViewController::choose(const std::string& city) {
    setSelectedCity(city);
    if (auto d = delegate()) d->didSelectedCityWithName(selectedCity_);
    if (auto nav = navigationController()) nav->popViewController(true);
}

// Compares addresses, as both tables call the same methods and nothing else marks the results
// table. Without a search controller the answer is false.
bool GGChooseCityViewController::isResultsTable(const ui::TableView& table) const {
    return searchDisplay_ && searchDisplay_->searchResultsTableView().get() == &table;
}

// Answers by reference, so a section out of range needs an object that outlives the call: the
// static empty value. With two keys, sections 0 and 1 are valid, and -1 or 2 give the empty value.
// The reference into the dictionary holds only until initCityData runs again.
const foundation::Value& GGChooseCityViewController::citiesOfSection(int section) const {
    static const foundation::Value none;
    if (section < 0 || static_cast<std::size_t>(section) >= allCitiesKey_.size()) return none;
    return allCitiesDictionary_[allCitiesKey_[static_cast<std::size_t>(section)]];
}

std::optional<int> GGChooseCityViewController::numberOfSectionsInTableView(ui::TableView& table) {
    // Search results have no letters to group by, so they form a single section.
    if (isResultsTable(table)) return 1;
    return static_cast<int>(allCitiesKey_.size());
}

int GGChooseCityViewController::numberOfRowsInSection(ui::TableView& table, int section) {
    if (isResultsTable(table)) return static_cast<int>(filteredCitiesArray_.size());
    return static_cast<int>(citiesOfSection(section).count());
}

std::shared_ptr<ui::TableViewCell> GGChooseCityViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                     const ui::IndexPath& path) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    // Look and colours are set only when a cell is made, while the text is set below for each row,
    // since a reused cell still carries its former city.
    if (!cell) {
        cell = ui::TableViewCell::withStyle(ui::TableViewCellStyle::Default, kCellIdentifier);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(ui::Color::clear());
        cell->textLabel()->setTextColor(kRowTextGrey);
        cell->textLabel()->setBackgroundColor(ui::Color::clear());
    }
    std::string name;
    const auto row = static_cast<std::size_t>(path.row);
    if (isResultsTable(table)) {
        // A row beyond the filtered list leaves the name empty, which also wipes the old text of a
        // reused cell.
        if (path.row >= 0 && row < filteredCitiesArray_.size()) name = filteredCitiesArray_[row]->cityName;
    } else {
        name = citiesOfSection(path.section)[row].description();
    }
    cell->textLabel()->setText(name);
    return cell;
}

std::optional<std::vector<std::string>> GGChooseCityViewController::sectionIndexTitlesForTableView(
    ui::TableView& table) {
    // No index strip beside the results, as their single section has nothing to jump to.
    if (isResultsTable(table)) return std::nullopt;
    return allCitiesKey_;
}

std::optional<int> GGChooseCityViewController::sectionForSectionIndexTitle(ui::TableView&, const std::string&,
                                                                           int index) {
    // The index titles are the section keys in the same order, so the third title (index 2)
    // belongs to section 2 and no lookup is needed.
    return index;
}

std::optional<double> GGChooseCityViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return kRowHeight;
}

std::optional<double> GGChooseCityViewController::heightForHeaderInSection(ui::TableView& table, int) {
    // Matches the missing header view below: the results table leaves no gap above its rows.
    if (isResultsTable(table)) return 0.0;
    return kHeaderHeight;
}

std::shared_ptr<ui::View> GGChooseCityViewController::viewForHeaderInSection(ui::TableView& table, int section) {
    if (isResultsTable(table) || section < 0 || static_cast<std::size_t>(section) >= allCitiesKey_.size())
        return nullptr;
    auto header = ui::make<ui::ImageView>(ui::Rect(0, 0, 320, kHeaderHeight));
    // The insets mark the edges that keep their size while the middle of the image stretches to
    // fill the header.
    header->setImage(ui::Image::named("bg_letter").resizable(ui::EdgeInsets{1, 4, 1, 3}));
    auto label = ui::make<ui::Label>(ui::Rect(16, 0, 90, kHeaderHeight));
    label->setTextColor(kHeaderTextGrey);
    label->setBackgroundColor(ui::Color::clear());
    label->setText(allCitiesKey_[static_cast<std::size_t>(section)]);
    header->addSubview(label);
    return header;
}

void GGChooseCityViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    const auto row = static_cast<std::size_t>(path.row);
    if (isResultsTable(table)) {
        if (path.row < 0 || row >= filteredCitiesArray_.size()) return;
        // Copied before the search is closed, because filterFor clears this list, and a reference
        // into it could be left dangling.
        const std::string city = filteredCitiesArray_[row]->cityName;
        if (auto bar = searchDisplay_->searchBar()) bar->resignFirstResponder();
        searchDisplay_->setActive(false, false);
        // Screens lying above this one go first, because choose pops just one. With home, chooser
        // and another screen on the stack, this leaves home and chooser, and choose then returns
        // to home.
        if (auto nav = navigationController()) nav->popToViewController(this, false);
        choose(city);
        return;
    }
    const foundation::Value& name = citiesOfSection(path.section)[row];
    // An entry that is not text is shown in the list by its description, but a tap on it does
    // nothing.
    if (!name.isString()) return;
    choose(name.str());
}

void GGChooseCityViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // The results table comes back from the keyboard with a bottom inset it keeps.
    auto* table = dynamic_cast<ui::TableView*>(&scrollView);
    // The city table keeps its inset. The test for a positive bottom also stops this from writing
    // the inset anew at each scroll step.
    if (table && isResultsTable(*table) && table->contentInset().bottom > 0) table->setContentInset(ui::EdgeInsets{});
}

// Goes through the whole flat list for each search text, so deleting a letter brings cities back.
// The results keep the order of the sections and share the items with the full list; a city listed
// under two keys appears twice.
void GGChooseCityViewController::filterFor(const std::string& text) {
    filteredCitiesArray_.clear();
    for (const auto& city : allCitiesArray_)
        if (containsIgnoringCaseAndDiacritics(city->cityName, text)) filteredCitiesArray_.push_back(city);
}
