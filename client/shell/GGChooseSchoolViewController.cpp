/*
 * Runs a screen that lists one city's schools and filters them by name as the user searches. The
 * city comes from the signed-in user, from locating the phone, or from the city chooser, and each
 * of these ends in loadSchoolListWithCityName, whose reply fills schoolArray_ and reloads the
 * table. The search works on that loaded list alone and puts its matches in filteredCitiesArray_;
 * listFor picks between the two lists for the table callbacks. A tapped school either goes to the
 * delegate, after which the screen pops, or opens the class chooser.
 */
#include "shell/GGChooseSchoolViewController.h"

#include <mutex>

#include "common/SearchMatching.h"
#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/NSString+Blank.h"
#include "foundation/Value.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "services/AnalyticsReporter.h"
#include "shell/GGAppDelegate.h"
#include "shell/GGChooseCityViewController.h"
#include "shell/GGChooseClassViewController.h"
#include "shell/GGClassCell.h"
#include "shell/ZJLaunchProgress+Location.h"
#include "shell/ZJLaunchProgress.h"
#include "ui/Button.h"
#include "ui/Device.h"
#include "ui/Font.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"

namespace {

constexpr ui::Color kChooseSchoolTableGround = ui::Color::rgb255(243, 241, 241);

// The interface: the search bar on top, under it the city row (city, spinner, change
// button), then the school table.
void buildGGChooseSchoolViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<GGChooseSchoolViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    const double w = screen.width();
    auto root = ui::make<ui::View>(ui::Rect(0, 0, w, screen.height()));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);

    auto searchBackground = ui::make<ui::ImageView>(ui::Rect(0, 0, w, ui::SearchBar::kHeight));
    searchBackground->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    root->addSubview(searchBackground);
    auto bar = ui::make<ui::SearchBar>(ui::Rect(0, 0, w, ui::SearchBar::kHeight));
    bar->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    root->addSubview(bar);

    auto cityRow = ui::make<ui::View>(ui::Rect(0, ui::SearchBar::kHeight, w, 44));
    cityRow->setBackgroundColor(ui::Color::white());
    cityRow->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    auto cityTitle = ui::make<ui::Label>(ui::Rect(16, 0, 70, 44));
    cityTitle->setText("当前城市:");
    cityTitle->setFont(ui::Font::systemFont(14));
    cityTitle->setTextColor(ui::Color::rgb255(132, 132, 132));
    cityRow->addSubview(cityTitle);
    auto cityLabel = ui::make<ui::Label>(ui::Rect(88, 0, 140, 44));
    cityLabel->setFont(ui::Font::systemFont(15));
    cityLabel->setTextColor(ui::Color::rgb255(51, 51, 51));
    cityRow->addSubview(cityLabel);
    // Shares its place with the city name: centred at 100, 22 and 20 wide, it covers x 90 to 110,
    // while the label starts at 88. When the phone is located, the name is set right after the
    // spinner stops.
    auto spinner = ui::make<ui::ActivityIndicatorView>(ui::Rect{0, 0, 20, 20}, ui::ActivityIndicatorStyle::Gray);
    spinner->setCenter({100, 22});
    cityRow->addSubview(spinner);
    // On a screen 320 wide the button starts at 230, just past the city label, which ends at 88 +
    // 140 = 228. The flexible left margin below keeps it at the right edge when the row widens.
    auto change = ui::make<ui::Button>(ui::Rect(w - 90, 0, 90, 44));
    change->setTitle("切换城市", ui::ControlState::Normal);
    change->setTitleColor(ui::Color::rgb255(10, 173, 202), ui::ControlState::Normal);
    change->titleLabel()->setFont(ui::Font::systemFont(14));
    change->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
    cityRow->addSubview(change);
    root->addSubview(cityRow);

    const double top = ui::SearchBar::kHeight + 44;
    auto table = ui::make<ui::TableView>(ui::Rect(0, top, w, screen.height() - top), ui::TableViewStyle::Plain);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    root->addSubview(table);

    if (owner) {
        // The display controller is not in the view tree; the shared pointer the owner takes in
        // connect keeps it alive, while the views are held by root.
        auto search = ui::SearchDisplayController::create(bar, owner);
        owner->connect(cityLabel, table, bar->textField(), spinner, searchBackground, search, change);
        change->addTarget<GGChooseSchoolViewController>(
            owner, ui::ControlEvent::TouchUpInside,
            [](GGChooseSchoolViewController& s, ui::Control& c) { s.changeCityAction(&c); });
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

}  // namespace

GGChooseSchoolViewController::~GGChooseSchoolViewController() = default;

// shared_from_this needs a shared_ptr that already owns the screen, so the wiring is left to
// loadView and later and must not move into the constructor.
std::shared_ptr<GGChooseSchoolViewController> GGChooseSchoolViewController::selfScreen() {
    return std::static_pointer_cast<GGChooseSchoolViewController>(shared_from_this());
}

void GGChooseSchoolViewController::connect(std::weak_ptr<ui::Label> cityLabel, std::weak_ptr<ui::TableView> table,
                                           std::weak_ptr<ui::TextField> searchField,
                                           std::weak_ptr<ui::ActivityIndicatorView> spinner,
                                           std::weak_ptr<ui::ImageView> searchBackground,
                                           std::shared_ptr<ui::SearchDisplayController> search,
                                           std::weak_ptr<ui::Button> changeCity) {
    cityLabel_ = std::move(cityLabel);
    tableView_ = std::move(table);
    searchTextField_ = std::move(searchField);
    locationCityActivity_ = std::move(spinner);
    searchBackgroundImageView_ = std::move(searchBackground);
    searchDisplay_ = std::move(search);
    changeCityButton_ = std::move(changeCity);
}

void GGChooseSchoolViewController::loadView() {
    static std::once_flag registered;
    std::call_once(registered, [] { ui::NibRegistry::registerNib(kNibName, buildGGChooseSchoolViewControllerNib); });
    ui::NibRegistry::load(kNibName, selfScreen());
    if (!isViewLoaded()) SubBaseViewController::loadView();
}

void GGChooseSchoolViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    // Comes before the city is decided, because the branch without a stored city asks this object
    // for the location at once.
    if (auto launch = ZJLaunchProgress::sharedInstance()) launch_location::setUpLocation(*launch);
    setupViews();

    auto user = GGAppDelegate::sharedDelegate()->currentUser();
    // With no user the value stays nil and is meant to take the same path as a blank city: the
    // phone is located.
    const foundation::Value city = user ? user->cityName : foundation::Value();
    if (isBlankString(city)) {
        loacationCity();
    } else {
        if (auto spinner = locationCityActivity()) spinner->stopAnimating();
        if (auto label = cityLabel()) label->setText(shownText(city));
        loadSchoolListWithCityName(city.description(), true);
    }
}

void GGChooseSchoolViewController::setupViews() {
    configTitleViewWithText(kTitle);
    auto me = selfScreen();
    if (auto background = searchBackgroundImageView()) setSearchBackground(*background);
    if (auto spinner = locationCityActivity()) spinner->setHidesWhenStopped(true);
    if (auto table = tableView()) {
        table->setDataSource(me);
        table->setDelegate(me);
        table->setBackgroundColor(kChooseSchoolTableGround);
    }
    if (searchDisplay_) {
        // The mode is read here once for the placeholder, so setSchoolListType has to come before
        // the view loads. Type 0 gets the choosing text and other values the browsing one.
        setUpSearch(*searchDisplay_, me, schoolListType_ == 0 ? kChoosePlaceholder : kBrowsePlaceholder);
        auto results = searchDisplay_->searchResultsTableView();
        results->setBackgroundColor(kChooseSchoolTableGround);
        results->setSeparatorInset(ui::EdgeInsets{});
        results->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        searchDisplay_->searchBar()->setDelegate(me);
    }
}

void GGChooseSchoolViewController::viewDidAppear(bool animated) {
    SubBaseViewController::viewDidAppear(animated);
    // Paired with endLogPageView under the same page name. Opening the city chooser ends the page
    // view and coming back starts another, so one visit may count several times.
    services::AnalyticsReporter::shared().beginLogPageView(kPageName);
}

void GGChooseSchoolViewController::viewDidDisappear(bool animated) {
    SubBaseViewController::viewDidDisappear(animated);
    services::AnalyticsReporter::shared().endLogPageView(kPageName);
}

// Called by the city chooser. The label changes at once, but the old city's schools stay in the
// table until the reply arrives.
void GGChooseSchoolViewController::didSelectedCityWithName(const std::string& name) {
    if (auto label = cityLabel()) label->setText(name);
    loadSchoolListWithCityName(name, true);
}

void GGChooseSchoolViewController::loacationCity() {
    if (auto spinner = locationCityActivity()) spinner->startAnimating();
    auto launch = ZJLaunchProgress::sharedInstance();
    if (!launch) return;
    // Locating the phone may outlast the screen; a weak pointer lets the screen go meanwhile and
    // makes the late answer a no-op.
    std::weak_ptr<GGChooseSchoolViewController> weak = selfScreen();
    launch_location::updateLocationOnCompletion(*launch, [weak](const std::optional<std::string>& city) {
        auto self = weak.lock();
        if (!self) return;
        if (auto spinner = self->locationCityActivity()) spinner->stopAnimating();
        // The services-off warning arrives in place of a city: it is a failure to locate,
        // never a city to show or to ask the server about.
        const bool located = city && *city != launch_location::kServicesOffWarning;
        // A missing city and the services-off warning both show the failure text and leave the
        // school list alone; just a real city name goes on to the server.
        if (auto label = self->cityLabel()) label->setText(located ? *city : std::string(kLocationFailed));
        if (located) self->loadSchoolListWithCityName(*city, true);
    });
}

void GGChooseSchoolViewController::loadSchoolListWithCityName(const std::optional<std::string>& city, bool reset) {
    // Recorded when the request goes out, so currentCity_ can name a city whose schools are not in
    // the list yet, or do not arrive because of a refusal.
    currentCity_ = city;
    // Created before the request, as the reply handler uses it without a null test.
    if (!schoolArray_) schoolArray_ = std::make_shared<SchoolList>();
    foundation::Dictionary parameters;
    parameters["cityName"] = foundation::Value(city.value_or(""));
    std::weak_ptr<GGChooseSchoolViewController> weak = selfScreen();
    // A city the server answers for without schools has none: with reset its list empties.
    // A refusal says nothing about the city, nor to the user, and leaves the list alone.
    ScreenRequest::get(kQueryPath, foundation::Value(std::move(parameters)))
        .spinner()
        .quietRefusal()
        .send(*this, [weak, reset](ReplyEnvelope& reply) {
            auto self = weak.lock();
            if (!self) return;
            // Cleared here and not when the request is sent, so the rows stay up while waiting.
            // Without reset the new schools are appended: 20 rows and a reply of 5 give 25.
            if (reset) self->schoolArray_->clear();
            if (const auto* list = reply.payload("school").asArray()) {
                // Elements that yield no school are skipped, which keeps null pointers out of the
                // list; the cell and search code rely on that.
                for (const auto& element : *list)
                    if (auto school = GGSchoolItem::createByParamters(element)) self->schoolArray_->push_back(school);
            }
            if (auto table = self->tableView()) table->reloadData();
        });
}

void GGChooseSchoolViewController::changeCityAction(ui::Control*) {
    if (auto field = searchTextField()) field->resignFirstResponder();
    auto chooser = ui::make<GGChooseCityViewController>();
    // Without this the choice would not come back here; it arrives in didSelectedCityWithName
    // while this screen is still below on the stack.
    chooser->setDelegate(selfScreen());
    if (auto nav = navigationController()) nav->pushViewController(chooser, true);
}

bool GGChooseSchoolViewController::isResultsTable(const ui::TableView& table) const {
    return searchDisplay_ && searchDisplay_->isActive() && searchDisplay_->searchResultsTableView().get() == &table;
}

// Compares addresses, so the results table gets the matches and any other table the loaded
// schools. The result is a reference to a member or to the static empty list, which stands in
// until the first load; row numbers checked against it hold just until the next load or search
// changes that list.
const GGChooseSchoolViewController::SchoolList& GGChooseSchoolViewController::listFor(
    const ui::TableView& table) const {
    static const SchoolList none;
    if (searchDisplay_ && searchDisplay_->searchResultsTableView().get() == &table) return filteredCitiesArray_;
    return schoolArray_ ? *schoolArray_ : none;
}

int GGChooseSchoolViewController::numberOfRowsInSection(ui::TableView& table, int) {
    return static_cast<int>(listFor(table).size());
}

std::shared_ptr<ui::TableViewCell> GGChooseSchoolViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                       const ui::IndexPath& path) {
    const SchoolList& list = listFor(table);
    const auto row = static_cast<std::size_t>(path.row);
    return GGClassCell::dequeue(table,
                                path.row >= 0 && row < list.size() ? shownText(list[row]->schoolName) : std::string());
}

std::optional<double> GGChooseSchoolViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return GGClassCell::kRowHeight;
}

void GGChooseSchoolViewController::willDisplayCell(ui::TableView& table, ui::TableViewCell& cell,
                                                   const ui::IndexPath&) {
    // The results table's rows start at the left edge like the school table's.
    if (searchDisplay_ && searchDisplay_->searchResultsTableView().get() == &table)
        cell.setSeparatorInset(ui::EdgeInsets{});
}

void GGChooseSchoolViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    const SchoolList& list = listFor(table);
    const auto row = static_cast<std::size_t>(path.row);
    if (path.row < 0 || row >= list.size()) return;
    // A copy of the pointer and not a reference into the list: should the delegate cause the list
    // to change, the school still stays alive to the end of this method.
    const std::shared_ptr<GGSchoolItem> school = list[row];
    if (schoolListType_ == kBrowseType) {
        auto chooser = ui::make<GGChooseClassViewController>();
        chooser->setSchool(school);
        if (auto nav = navigationController()) nav->pushViewController(chooser, true);
        return;
    }
    // Told before the pop, while this screen is still on the stack. If the delegate is gone the
    // screen pops all the same.
    if (auto d = delegate()) d->didSelectSchool(school);
    if (auto nav = navigationController()) nav->popViewController(true);
}

void GGChooseSchoolViewController::filterFor(const std::string& text) {
    // Cleared first, so that with no list loaded the result is empty and not the matches of an
    // earlier search.
    filteredCitiesArray_.clear();
    if (!schoolArray_) return;
    for (const auto& school : *schoolArray_)
        if (containsIgnoringCaseAndDiacritics(school->schoolName.description(), text))
            filteredCitiesArray_.push_back(school);
}
