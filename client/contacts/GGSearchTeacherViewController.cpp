/*
 * Runs the teacher search screen: a name typed in the strip's field or in the search display's bar
 * goes to searchTeacher, which empties recommends_ and asks the server, and the reply fills
 * recommends_ and reloads the tables. The layout is built in code, registered as a nib and wired
 * to the screen through its outlet setters, so loadView must run before viewDidLoad styles those
 * outlets. The main table and the search results table share this object as data source and the
 * one list, so both show the same teachers.
 */
#include "contacts/GGSearchTeacherViewController.h"

#include <mutex>

#include "common/FeatureRoutes.h"
#include "contacts/GGRecommendCell.h"
#include "contacts/TeacherRows.h"
#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "ui/Color.h"
#include "ui/Device.h"
#include "ui/Font.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"
#include "widgets/ProgressPrompt.h"

namespace {

constexpr ui::Color kSearchTeacherGround = ui::Color::rgb255(242, 242, 242);
constexpr double kStripHeight = 44;

bool searchTeacherIsRelease7() {
    return ui::Device::compareVersions(ui::Device::current().systemVersion(), "7.0") >= 0;
}

// Builds the whole view tree and, when the nib's owner is this screen's class, hands it the
// outlets, the delegates and finally the view. Without such an owner the tree is still a top-level
// object, but nothing is wired. The screen holds the plain views only weakly, so it is their place
// under root that keeps them alive.
void buildGGSearchTeacherViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<GGSearchTeacherViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::make<ui::View>(ui::Rect(0, 0, screen.width(), screen.height()));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    auto strip = ui::make<ui::View>(ui::Rect(0, 0, screen.width(), kStripHeight));
    strip->setBackgroundColor(ui::Color::rgb255(235, 235, 235));
    strip->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    // On a 320-point-wide screen the ground spans 8 to 252 and the button 258 to 312, which leaves
    // a gap of 6 between them and a margin of 8 at the right.
    auto ground = ui::make<ui::ImageView>(ui::Rect(8, 7, screen.width() - 76, 30));
    // An image view in UIKit ignores touches by default, and the text field is its subview, so
    // without this the field could not be tapped.
    ground->setUserInteractionEnabled(true);
    auto field = ui::make<ui::TextField>(ui::Rect(8, 0, ground->frame().width() - 12, 30));
    field->setFont(ui::Font::systemFont(14));
    field->setPlaceholder(std::string(GGSearchTeacherViewController::kPlaceholder));
    field->setReturnKeyType(ui::ReturnKeyType::Search);
    ground->addSubview(field);
    auto button = ui::make<ui::Button>(ui::Rect(screen.width() - 62, 7, 54, 30));
    button->setTitle(std::string("搜索"), ui::ControlState::Normal);
    button->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    button->setBackgroundColor(ui::Color::rgb255(87, 163, 221));
    if (auto title = button->titleLabel()) title->setFont(ui::Font::systemFont(14));
    strip->addSubview(ground);
    strip->addSubview(button);
    auto table = ui::make<ui::TableView>(ui::Rect(0, kStripHeight, screen.width(), screen.height() - kStripHeight),
                                         ui::TableViewStyle::Plain);
    table->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    table->setBackgroundColor(kSearchTeacherGround);
    root->addSubview(table);
    root->addSubview(strip);
    if (owner) {
        // The screen owns the view tree that owns this button, so a strong capture in the button's
        // action would form a cycle and keep the screen alive.
        std::weak_ptr<GGSearchTeacherViewController> weak = owner;
        button->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto self = weak.lock()) self->searchAction();
        });
        auto bar = ui::make<ui::SearchBar>(ui::Rect(0, 0, screen.width(), ui::SearchBar::kHeight));
        auto display = ui::SearchDisplayController::create(bar, owner);
        display->setDelegate(owner);
        display->setSearchResultsDataSource(owner);
        display->setSearchResultsDelegate(owner);
        owner->setTableView(table);
        owner->setSearchTextField(field);
        owner->setSearchBackgroundImageView(ground);
        owner->setSearchButton(button);
        owner->setSearchDisplay(display);
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

}  // namespace

GGSearchTeacherViewController::~GGSearchTeacherViewController() = default;

// Needs the screen to be held by a shared_ptr already, since shared_from_this throws otherwise; it
// therefore cannot be used from the constructor.
std::shared_ptr<GGSearchTeacherViewController> GGSearchTeacherViewController::selfScreen() {
    return std::static_pointer_cast<GGSearchTeacherViewController>(shared_from_this());
}

void GGSearchTeacherViewController::loadView() {
    // The builder is registered once per process, however many of these screens open; load then
    // runs it with this screen as owner.
    static std::once_flag registered;
    std::call_once(registered, [] { ui::NibRegistry::registerNib(kNibName, buildGGSearchTeacherViewControllerNib); });
    ui::NibRegistry::load(kNibName, selfScreen());
    if (!isViewLoaded()) SubBaseViewController::loadView();
}

void GGSearchTeacherViewController::setSearchBarStyle(ui::SearchBar& bar, const std::string& placeHolder,
                                                      const std::string&) {
    auto ground = ui::make<ui::View>(ui::Rect(0, 0, 320, 64));
    ground->setBackgroundColor(ui::Color::rgb255(235, 235, 235));
    // The form with a bar position and metrics came with iOS 7, so older systems get the plain
    // setter.
    if (searchTeacherIsRelease7()) {
        bar.setBackgroundImage(GGUtil::makeAShotWithView(*ground), ui::BarPosition::Any, ui::BarMetrics::Default);
    } else {
        bar.setBackgroundImage(GGUtil::makeAShotWithView(*ground));
    }
    bar.setPlaceholder(placeHolder);
}

void GGSearchTeacherViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    if (auto ground = searchBackgroundImageView())
        ground->setImage(ui::Image::named("bg_search").resizable({1, 4, 1, 3}, ui::ImageResizingMode::Stretch));
    if (auto field = searchTextField()) {
        field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
        field->setDelegate(selfScreen());
    }
    configTitleViewWithText("查找老师");
    if (auto table = tableView()) {
        table->setDataSource(selfScreen());
        table->setDelegate(selfScreen());
        table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    }
    if (searchDisplay_) {
        if (auto results = searchDisplay_->searchResultsTableView()) {
            results->setBackgroundColor(kSearchTeacherGround);
            results->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        }
        if (auto bar = searchDisplay_->searchBar()) setSearchBarStyle(*bar, kPlaceholder, "icon_search");
    }
}

// --- Searching -------------------------------------------------------------------------

void GGSearchTeacherViewController::reloadTables() {
    if (auto table = tableView()) table->reloadData();
    if (searchDisplay_ && searchDisplay_->isActive())
        if (auto results = searchDisplay_->searchResultsTableView()) results->reloadData();
}

void GGSearchTeacherViewController::searchTeacher(const std::string& name) {
    // Raising the number comes first, even for an empty name: it makes any outstanding reply an
    // older one, so clearing the field also stops a late reply from filling the list again.
    ++searchSerial_;
    recommends_.clear();
    // The rows are gone from the list, so the table must hear of it now, before the reply;
    // otherwise it would go on asking for rows that no longer exist.
    if (auto table = tableView()) table->reloadData();
    if (name.empty()) return;
    std::weak_ptr<GGSearchTeacherViewController> weak = selfScreen();
    teacher_rows::searchByName(*this, name,
                               teacher_rows::latestSearchOf(selfScreen(), &GGSearchTeacherViewController::pending_,
                                                            &GGSearchTeacherViewController::searchSerial_),
                               [weak](teacher_rows::Users teachers) {
                                   // The handler holds the screen weakly, so a reply that arrives
                                   // after the screen is gone changes nothing.
                                   auto self = weak.lock();
                                   if (!self) return;
                                   self->recommends_.insert(self->recommends_.end(), teachers.begin(), teachers.end());
                                   self->reloadTables();
                               });
}

void GGSearchTeacherViewController::searchAction() {
    if (auto v = view()) v->endEditing(true);
    auto field = searchTextField();
    searchTeacher(field ? field->text() : std::string());
}

std::optional<bool> GGSearchTeacherViewController::textFieldShouldReturn(ui::TextField& field) {
    if (&field != searchTextField().get()) return std::nullopt;
    searchAction();
    return false;
}

std::optional<bool> GGSearchTeacherViewController::shouldReloadTableForSearchString(ui::SearchDisplayController&,
                                                                                    const std::string& searchString) {
    // The true returned below reloads the results table at once, when the list has just been
    // emptied; the teachers appear later, when the reply calls reloadTables.
    searchTeacher(searchString);
    return true;
}

std::optional<bool> GGSearchTeacherViewController::shouldReloadTableForSearchScope(
    ui::SearchDisplayController& controller, int) {
    // The scope's index is ignored: a change of scope just repeats the search for the text in the
    // bar.
    searchTeacher(controller.searchBar() ? controller.searchBar()->text() : std::string());
    return true;
}

void GGSearchTeacherViewController::searchDisplayControllerWillBeginSearch(ui::SearchDisplayController& controller) {
    if (searchTeacherIsRelease7() && controller.searchBar()) controller.searchBar()->setAlpha(0.9);
}

void GGSearchTeacherViewController::searchDisplayControllerWillEndSearch(ui::SearchDisplayController& controller) {
    if (searchTeacherIsRelease7() && controller.searchBar()) controller.searchBar()->setAlpha(1.0);
}

// --- Rows ------------------------------------------------------------------------------

void GGSearchTeacherViewController::showTeacherDetail(const std::shared_ptr<GGUserItem>& user) {
    auto page = teacher_rows::page(user);
    if (!page) return;
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void GGSearchTeacherViewController::didFollowUser(const std::shared_ptr<GGUserItem>& user, const ui::IndexPath& path) {
    // The row is checked against the list as it is now: if a new search has left two teachers, a
    // report for row 3 is dropped.
    if (!user || path.row < 0 || static_cast<std::size_t>(path.row) >= recommends_.size()) return;
    // The passed user object takes the old one's place, so the reloaded row draws the state it
    // carries.
    recommends_[static_cast<std::size_t>(path.row)] = user;
    if (auto table = tableView()) table->reloadData();
}

int GGSearchTeacherViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(recommends_.size());
}

std::shared_ptr<ui::TableViewCell> GGSearchTeacherViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                        const ui::IndexPath& path) {
    auto cell = teacher_rows::cell(table, path, recommends_,
                                   std::static_pointer_cast<GGRecommendCellDelegate>(selfScreen()), false);
    cell->layoutCellSubviews();
    return cell;
}

std::optional<double> GGSearchTeacherViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                             const ui::IndexPath& path) {
    return teacher_rows::height(recommends_, path);
}

void GGSearchTeacherViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    // Deselecting comes first so that the highlight goes even if the row turns out to be beyond
    // the list.
    table.deselectRowAtIndexPath(path, true);
    const auto row = static_cast<std::size_t>(path.row);
    if (path.row >= 0 && row < recommends_.size()) showTeacherDetail(recommends_[row]);
}
