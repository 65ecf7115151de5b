/*
 * Shows a paged list of recommended teachers, narrowed by a subject menu in the title, along with
 * a name search that has its own results table. The controller is data source and delegate of both
 * tables, and listOf picks the array that belongs to the one asking. List requests pass through
 * loadRecommendList, where each raises listSerial_ so that an overtaken reply leaves the list
 * alone; searches carry searchSerial_ of their own. Follow changes come back from the rows and
 * from a pushed teacher page, and reload the single row concerned.
 */
#include "contacts/GGRecommendVViewController.h"

#include "common/FeatureRoutes.h"
#include "contacts/GGRecommendCell.h"
#include "contacts/GGSearchTeacherViewController.h"
#include "contacts/TeacherRows.h"
#include "core/GGUserItem.h"
#include "core/SubjectCodes.h"
#include "kit/FailedListLoad.h"
#include "kit/GGLoadingView.h"
#include "kit/Paging.h"
#include "kit/ScreenRequest.h"
#include "services/AnalyticsReporter.h"
#include "ui/Color.h"
#include "ui/Device.h"
#include "ui/Font.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Screen.h"
#include "widgets/ProgressPrompt.h"

namespace {

constexpr ui::Color kRecommendVGround = ui::Color::rgb255(242, 242, 242);

bool isRelease7() { return ui::Device::compareVersions(ui::Device::current().systemVersion(), "7.0") >= 0; }

void recommendVEvent(const char* name) { services::AnalyticsReporter::shared().event(name); }

}  // namespace

GGRecommendVViewController::~GGRecommendVViewController() = default;

// Needs the controller to be owned by a shared_ptr already, so it cannot be called from the
// constructor. The closures here hold its result weakly, so that a button or a pending request
// does not keep the screen alive.
std::shared_ptr<GGRecommendVViewController> GGRecommendVViewController::selfScreen() {
    return std::static_pointer_cast<GGRecommendVViewController>(shared_from_this());
}

// Pairs each menu title with the code sent as id; the first entry has none, which leaves the list
// unnarrowed. Built once, on first use, and needs subjects::all to hold at least three subjects.
const std::vector<std::pair<std::string, std::optional<std::string>>>& GGRecommendVViewController::menuEntries() {
    static const std::vector<std::pair<std::string, std::optional<std::string>>> entries = [] {
        std::vector<std::pair<std::string, std::optional<std::string>>> out{{kTitle, std::nullopt}};
        // The three main subjects: 语文 "01", 数学 "02", 英语 "03".
        for (const Subject& s : subjects::all().first(3)) out.emplace_back(s.name, std::string(s.code));
        return out;
    }();
    return entries;
}

// --- Loading the view -------------------------------------------------------------------

void GGRecommendVViewController::setSearchBarStyle(ui::SearchBar& bar, const std::string& placeHolder,
                                                   const std::string& searchIcon) {
    GGSearchTeacherViewController::setSearchBarStyle(bar, placeHolder, searchIcon);
}

// Makes the header only; viewDidLoad hangs it on the table once that exists. The 44 points below
// the bar are the strip's 32 with 6 above and 6 below.
void GGRecommendVViewController::buildHeaderView() {
    const double width = view()->bounds().width();
    headerView_ = ui::make<ui::View>(ui::Rect(0, 0, width, ui::SearchBar::kHeight + 44));
    headerView_->setBackgroundColor(ui::Color::rgb255(235, 235, 235));
    auto bar = ui::make<ui::SearchBar>(ui::Rect(0, 0, width, ui::SearchBar::kHeight));
    headerView_->addSubview(bar);
    // The search display reports to this controller in all three roles set below, so the table
    // methods are called for the results table as well and have to tell the two tables apart.
    searchDisplay_ = ui::SearchDisplayController::create(bar, selfScreen());
    searchDisplay_->setDelegate(selfScreen());
    searchDisplay_->setSearchResultsDataSource(selfScreen());
    searchDisplay_->setSearchResultsDelegate(selfScreen());

    // The strip under the bar leads to the teacher search.
    auto ground = ui::make<ui::ImageView>(ui::Rect(8, ui::SearchBar::kHeight + 6, width - 16, 32));
    ground->setImage(ui::Image::named("bg_search").resizable({1, 4, 1, 3}, ui::ImageResizingMode::Stretch));
    ground->setUserInteractionEnabled(true);
    auto field = ui::make<ui::TextField>(ui::Rect(10, 0, ground->frame().width() - 20, 32));
    field->setFont(ui::Font::systemFont(14));
    field->setPlaceholder(std::string("按姓名查找更多老师"));
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    // The field only looks like an input: with its interaction off and the button laid over it
    // afterwards, a tap on the strip opens the search screen.
    field->setUserInteractionEnabled(false);
    ground->addSubview(field);
    jumpButton_ = ui::make<ui::Button>(ground->bounds());
    std::weak_ptr<GGRecommendVViewController> weak = selfScreen();
    jumpButton_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->jumpToSearchViewAction();
    });
    ground->addSubview(jumpButton_);
    headerView_->addSubview(ground);
    searchBackgroundImageView_ = ground;
    searchTextField_ = field;
}

void GGRecommendVViewController::buildTitleView() {
    auto titleView = ui::make<ui::View>(ui::Rect(85, 0, 150, 44));
    titleView->setBackgroundColor(ui::Color::clear());
    titleButton_ = ui::make<ui::Button>(ui::Rect(25, 0, 100, 44));
    std::weak_ptr<GGRecommendVViewController> weak = selfScreen();
    titleButton_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->menuButtonClick();
    });
    titleLabel_ = ui::make<ui::Label>(ui::Rect(25, 0, 100, 44));
    titleLabel_->setText(kTitle);
    titleLabel_->setFont(ui::Font::boldSystemFont(17));
    titleLabel_->setTextColor(ui::Color::white());
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    titleLabel_->setBackgroundColor(ui::Color::clear());
    // The label covers exactly the button's frame, so its interaction is off to let taps reach the
    // button underneath.
    titleLabel_->setUserInteractionEnabled(false);
    arrowImageView_ = ui::make<ui::ImageView>(ui::Rect(126, 18, 12, 8));
    arrowImageView_->setImage(ui::Image::named("icon_arrows_down"));
    titleView->addSubview(titleButton_);
    titleView->addSubview(titleLabel_);
    titleView->addSubview(arrowImageView_);
    navigationItem()->setTitleView(titleView);
}

void GGRecommendVViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    auto root = view();
    // Order matters from here: the header has to exist before the table takes it, and the load
    // comes last because it works on tableView_ from its first steps.
    buildHeaderView();
    tableView_ = PullingRefreshTableView::initTableView(nullptr, ui::TableViewStyle::Plain, root->bounds(),
                                                        kRecommendVGround, false, ui::TableViewCellSeparatorStyle::None,
                                                        ui::Color::rgb255(212, 212, 212), selfScreen());
    tableView_->setSeparatorInset({0, 0, 0, 0});
    root->addSubview(tableView_);
    tableView_->setTableHeaderView(headerView_);
    if (auto results = searchDisplay_->searchResultsTableView()) results->setSeparatorInset({0, 0, 0, 0});
    if (auto bar = searchDisplay_->searchBar()) setSearchBarStyle(*bar, "输入老师姓名快速查找", "icon_search");
    buildTitleView();
    loadRecommendList(subjectID_, true);
}

void GGRecommendVViewController::viewDidAppear(bool animated) {
    SubBaseViewController::viewDidAppear(animated);
    services::AnalyticsReporter::shared().beginLogPageView(kPageName);
}

void GGRecommendVViewController::viewDidDisappear(bool animated) {
    SubBaseViewController::viewDidDisappear(animated);
    services::AnalyticsReporter::shared().endLogPageView(kPageName);
    // The menu lies on the window; it goes with the screen.
    auto nav = navigationController();
    // A page pushed on top also makes this screen disappear but leaves it in the stack, and then
    // the menu is kept; once popped, or without a navigation controller, the screen takes its menu
    // away.
    bool inStack = false;
    if (nav)
        for (const auto& screen : nav->viewControllers()) inStack = inStack || screen.get() == this;
    if (!inStack && menuView_) menuView_->removeFromSuperview();
}

// --- The list --------------------------------------------------------------------------

void GGRecommendVViewController::loadRecommendList(const std::optional<std::string>& subject, bool reset) {
    // A refresh asks for page 1 but clears the teachers and resets pages_ only when its reply
    // arrives, so a failed refresh leaves both as they were.
    const int page = reset ? 1 : pages_.next();
    foundation::Value parameters{{"page", page}, {"size", kPageSize}};
    if (subject && !subject->empty()) parameters.set("id", *subject);
    GGLoadingView::hideAllLoadingViews(tableView_);
    // Raised before sending, so that requests still out are outdated at once: if request 4 is out
    // when 5 starts, the reply to 4 finds listSerial_ at 5 and is dropped.
    const std::uint64_t serial = ++listSerial_;
    ++pending_;
    std::weak_ptr<GGRecommendVViewController> weak = selfScreen();
    // The screen while the request is its latest list request: an older one changes nothing.
    auto latest = [weak, serial] {
        auto self = weak.lock();
        return self && serial == self->listSerial_ ? self : decltype(self)();
    };
    // Does nothing while there are teachers to show, so it has to run after the rows are in. A
    // screen of 320 by 568 points at scale 2 is 640 by 1136 pixels and counts as tall: a table 504
    // high then puts the text at 252 + 100 = 352, on other screens at 382.
    auto showEmpty = [latest] {
        auto self = latest();
        if (!self || !self->recommends_.empty()) return;
        const ui::Rect screen = ui::Screen::main().bounds();
        const double scale = ui::Screen::main().scale();
        const bool tall = screen.width() * scale == 640 && screen.height() * scale == 1136;
        const double y = self->tableView_->frame().height() / 2 + (tall ? 100 : 130);
        GGLoadingView::showLoadingEmptyData2To(self->tableView_, kEmptyText, y);
    };
    ScreenRequest::post(kListPath, parameters)
        .quietRefusal()
        .wantsList("recommends")
        .onEnd([weak, latest] {
            // pending_ went up for every request, so it comes down for outdated ones too; only the
            // latest ends the table's loading state, since otherwise a newer request would still
            // be out.
            if (auto self = weak.lock()) --self->pending_;
            if (auto self = latest(); self && self->tableView_) self->tableView_->tableViewDidFinishedLoading();
        })
        // A refusal too is a list that could not be had: its words, then, over no teachers, the
        // way to ask again; the teachers shown stay.
        .onFailure([latest](const ScreenRequest::Failure& failure) {
            if (failure.saysNothing()) return;
            auto self = latest();
            if (!self) return;
            failure.tellUntold();
            showFailedListLoad(failure, self->tableView_, !self->recommends_.empty(),
                               std::static_pointer_cast<GGLoadingViewDelegate>(self));
        })
        .send(*this, [latest, reset, showEmpty](ReplyEnvelope& reply) {
            auto self = latest();
            if (!self) return;
            if (reset) {
                self->recommends_.clear();
                self->pages_.reset();
            }
            const foundation::Value& list = reply.payload("recommends");
            // Counts the entries as they came, before conversion and merging, so that entries left
            // out there cannot make a full page look like the last. Without an array the count is
            // 0, which marks the end.
            const std::size_t count = list.asArray() ? list.asArray()->size() : 0;
            self->pages_.arrived(count);
            appendUnshown(self->recommends_, GGUserItem::usersIn(list), &GGUserItem::userId);
            // A page shorter than kPageSize is taken as the last. When the total is an exact
            // multiple of it, the end is known only after one more request brings nothing.
            self->tableView_->setReachedTheEnd(count < static_cast<std::size_t>(kPageSize));
            self->tableView_->reloadData();
            showEmpty();
        });
}

void GGRecommendVViewController::refreshData() { loadRecommendList(subjectID_, true); }

void GGRecommendVViewController::pullingTableViewDidStartRefreshing(PullingRefreshTableView& table) {
    if (&table == tableView_.get()) loadRecommendList(subjectID_, true);
}

void GGRecommendVViewController::pullingTableViewDidStartLoading(PullingRefreshTableView& table) {
    if (&table == tableView_.get()) loadRecommendList(subjectID_, false);
}

// A scroll of either table puts the keyboard away, but only the main table's scrolls go on to its
// pulling logic.
void GGRecommendVViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (auto v = view()) v->endEditing(true);
    if (&scrollView == tableView_.get()) tableView_->tableViewDidScroll(scrollView);
}

void GGRecommendVViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (&scrollView == tableView_.get()) tableView_->tableViewDidEndDragging(scrollView);
}

// --- The subject menu ------------------------------------------------------------------

void GGRecommendVViewController::menuButtonClick() {
    if (!menuView_) menuView_ = ui::make<GGMenuView>(ui::Screen::main().bounds());
    arrowImageView_->setImage(ui::Image::named("icon_arrows_up"));
    std::vector<foundation::Value> titles;
    for (const auto& [title, code] : menuEntries()) titles.emplace_back(title);
    menuView_->setMenuArray(titles);
    menuView_->setDelegate(std::static_pointer_cast<GGMenuViewDelegate>(selfScreen()));
    menuView_->show();
}

bool GGRecommendVViewController::didHideMenuView() {
    if (arrowImageView_) arrowImageView_->setImage(ui::Image::named("icon_arrows_down"));
    return true;
}

// Entries are found by their title, so titles have to differ. Choosing 数学 loads with id "02"; the
// first entry has no code, loads with the empty text and so sends no id. subjectID_ is kept for
// the refreshes and further pages that follow.
bool GGRecommendVViewController::didSelectMenuItem(const foundation::Value& item) {
    const std::string title = item.description();
    titleLabel_->setText(title);
    for (const auto& [entry, code] : menuEntries()) {
        if (entry != title) continue;
        loadRecommendList(code.value_or(""), true);
        subjectID_ = code;
        break;
    }
    return true;
}

// --- Searching by name -----------------------------------------------------------------

void GGRecommendVViewController::updateFilteredContentForTeacherName(const std::string& name) {
    // The serial goes up first so that a search still out counts as overtaken, and the array is
    // cleared because the callback appends: hits for the previous text would otherwise stay above
    // the new ones.
    ++searchSerial_;
    filteredTeachersArray_.clear();
    std::weak_ptr<GGRecommendVViewController> weak = selfScreen();
    teacher_rows::searchByName(*this, name,
                               teacher_rows::latestSearchOf(selfScreen(), &GGRecommendVViewController::pending_,
                                                            &GGRecommendVViewController::searchSerial_),
                               [weak](teacher_rows::Users teachers) {
                                   auto self = weak.lock();
                                   if (!self) return;
                                   self->filteredTeachersArray_.insert(self->filteredTeachersArray_.end(),
                                                                       teachers.begin(), teachers.end());
                                   if (auto results = self->searchDisplay_->searchResultsTableView())
                                       results->reloadData();
                               });
}

// Returning true has the results table reload with the list just cleared; the hits bring a reload
// of their own when they arrive.
std::optional<bool> GGRecommendVViewController::shouldReloadTableForSearchString(ui::SearchDisplayController&,
                                                                                 const std::string& searchString) {
    updateFilteredContentForTeacherName(searchString);
    return true;
}

std::optional<bool> GGRecommendVViewController::shouldReloadTableForSearchScope(ui::SearchDisplayController& controller,
                                                                                int) {
    updateFilteredContentForTeacherName(controller.searchBar() ? controller.searchBar()->text() : std::string());
    return true;
}

void GGRecommendVViewController::searchDisplayControllerWillBeginSearch(ui::SearchDisplayController& controller) {
    if (isRelease7() && controller.searchBar()) controller.searchBar()->setAlpha(0.9);
}

void GGRecommendVViewController::searchDisplayControllerWillEndSearch(ui::SearchDisplayController& controller) {
    if (isRelease7() && controller.searchBar()) controller.searchBar()->setAlpha(1.0);
}

void GGRecommendVViewController::jumpToSearchViewAction() {
    recommendVEvent("school_bestteahcer_search");
    if (auto nav = navigationController()) nav->pushViewController(ui::make<GGSearchTeacherViewController>(), true);
}

// --- Follow changes and pages ----------------------------------------------------------

void GGRecommendVViewController::didFollowUser(const std::shared_ptr<GGUserItem>& user, const ui::IndexPath& path) {
    // Only a follow is reported to analytics; refreshing the row is the same work for both, so it
    // is left to didUnFollowUser.
    recommendVEvent("school_bestteahcer_follow");
    didUnFollowUser(user, path);
}

// The same path can exist in both tables, so it cannot name the table by itself. For row 2,
// filteredTeachersArray_[2] is compared with the user, as an object and not by id; a match means
// the results table, anything else the main one.
void GGRecommendVViewController::didUnFollowUser(const std::shared_ptr<GGUserItem>& user, const ui::IndexPath& path) {
    // The row tells which table it is in by the list that holds its user.
    const bool inResults = path.row >= 0 && static_cast<std::size_t>(path.row) < filteredTeachersArray_.size() &&
                           filteredTeachersArray_[static_cast<std::size_t>(path.row)] == user;
    auto& list = inResults ? filteredTeachersArray_ : recommends_;
    if (!user || path.row < 0 || static_cast<std::size_t>(path.row) >= list.size()) return;
    list[static_cast<std::size_t>(path.row)] = user;
    std::shared_ptr<ui::TableView> table =
        inResults ? searchDisplay_->searchResultsTableView() : std::static_pointer_cast<ui::TableView>(tableView_);
    if (table) table->reloadRowsAtIndexPaths({path}, ui::TableViewRowAnimation::None);
}

// Tapped rows and avatars both lead here. The page gets this controller as its delegate, which is
// how didChangeFollowState hears of a follow made there; when no page results, nothing is pushed.
void GGRecommendVViewController::openPage(const std::shared_ptr<GGUserItem>& user) {
    auto page = teacher_rows::page(user, std::static_pointer_cast<GGMyViewControllerDelegate>(selfScreen()));
    if (!page) return;
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void GGRecommendVViewController::showTeacherDetail(const std::shared_ptr<GGUserItem>& user) { openPage(user); }

// Looks the user up by id as text, since the caller gives an id and not the object, and reloads
// the first match. An empty id, or one not in recommends_, changes nothing.
bool GGRecommendVViewController::didChangeFollowState(bool followState, const std::string& userId) {
    if (userId.empty()) return true;
    for (std::size_t i = 0; i < recommends_.size(); ++i) {
        if (recommends_[i]->userId.description() != userId) continue;
        recommends_[i]->isFollowed1 = foundation::Value(followState ? "1" : "0");
        tableView_->beginUpdates();
        tableView_->reloadRowsAtIndexPaths({{0, static_cast<int>(i)}}, ui::TableViewRowAnimation::Fade);
        tableView_->endUpdates();
        break;
    }
    return true;
}

// --- Tables ----------------------------------------------------------------------------

bool GGRecommendVViewController::isResultsTable(const ui::TableView& table) const {
    // Compared by address; without a search display or a results table the answer is false, and
    // listOf falls back to the recommended teachers.
    return searchDisplay_ && searchDisplay_->searchResultsTableView().get() == &table;
}

std::vector<std::shared_ptr<GGUserItem>>& GGRecommendVViewController::listOf(const ui::TableView& table) {
    return isResultsTable(table) ? filteredTeachersArray_ : recommends_;
}

int GGRecommendVViewController::numberOfRowsInSection(ui::TableView& table, int) {
    return static_cast<int>(listOf(table).size());
}

std::shared_ptr<ui::TableViewCell> GGRecommendVViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                     const ui::IndexPath& path) {
    auto cell = teacher_rows::cell(table, path, listOf(table),
                                   std::static_pointer_cast<GGRecommendCellDelegate>(selfScreen()), true);
    // Has to follow the call above, because it draws from the user the cell holds and returns at
    // once when there is none.
    cell->layoutCellSubviews();
    return cell;
}

std::optional<double> GGRecommendVViewController::heightForRowAtIndexPath(ui::TableView& table,
                                                                          const ui::IndexPath& path) {
    return teacher_rows::height(listOf(table), path);
}

void GGRecommendVViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    const auto& list = listOf(table);
    // The cast value is used as an index only after the row has proved not negative and within the
    // list; a tap outside it merely loses its highlight.
    const auto row = static_cast<std::size_t>(path.row);
    if (path.row >= 0 && row < list.size()) openPage(list[row]);
}
