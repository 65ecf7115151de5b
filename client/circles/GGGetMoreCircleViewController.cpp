/*
 * Shows two lists of circles as two sections of one table and opens the circle that is tapped.
 * viewDidLoad builds the table and calls loadData, whose reply fills both lists and reloads the
 * table, which then asks the data source methods here. Scroll events are passed on to the table,
 * and its pulls come back as calls that load again. An empty first list is shown as one text row,
 * so the row count, cell, height and tap handling must agree on that case.
 */
#include "circles/GGGetMoreCircleViewController.h"

#include "circles/GGGroup2ListViewController.h"
#include "circles/GGMoreCircleInformationCell.h"
#include "circles/GGMoreTeacherCircleInformationCell.h"
#include "circles/MoreCircleRows.h"
#include "circles/ZJGetMoreCircleViewController.h"
#include "core/GGUserItem.h"
#include "core/SessionStore.h"
#include "kit/FreshRowTimes.h"
#include "kit/ScreenRequest.h"
#include "ui/Device.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "widgets/ProgressPrompt.h"

namespace {

using Records = std::vector<std::shared_ptr<GGgetMoreCircleImformation>>;

std::shared_ptr<GGgetMoreCircleImformation> recordAt(const Records& records, int row) {
    // Rows outside the list give null. The tap handler relies on this for the text row, which has
    // no record behind it.
    if (row < 0 || row >= static_cast<int>(records.size())) return nullptr;
    return records[row];
}

// A row of the layout `name`: a reused one, or a new one from the layout file.
template <class Cell>
std::shared_ptr<Cell> rowOf(ui::TableView& table, const char* name) {
    // The cast fails for an empty queue and for a queued cell of another class, and either way a
    // new row is loaded.
    if (auto cell = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCellWithIdentifier(name))) return cell;
    // The layout must be registered before it is loaded by name. The selection style is set on new
    // rows alone, since reused ones got it when they were made.
    Cell::registerNib();
    auto cell = ui::NibRegistry::loadAs<Cell>(name);
    if (cell) cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

}  // namespace

GGGetMoreCircleViewController::GGGetMoreCircleViewController() {
    const bool release7 = ui::Device::current().systemVersionAtLeast("7.0");
    setDress({false, release7 ? ui::StatusBarStyle::LightContent : ui::StatusBarStyle::BlackOpaque, std::nullopt});
}

GGGetMoreCircleViewController::~GGGetMoreCircleViewController() = default;

void GGGetMoreCircleViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    configTitleViewWithText(ZJGetMoreCircleViewController::kTitle);
    // selfScreen() uses shared_from_this, so a shared_ptr must already own the screen; the table
    // can't be built in the constructor.
    tableView_ = PullingRefreshTableView::initTableView(
        nullptr, ui::TableViewStyle::Plain, view()->bounds(), ui::Color::rgb255(238, 238, 238), false,
        ui::TableViewCellSeparatorStyle::None, ui::Color::clear(), selfScreen());
    view()->addSubview(tableView_);
    // Comes last, so that the table is there when the reply arrives.
    loadData();
}

void GGGetMoreCircleViewController::finishLoading() {
    if (tableView_) tableView_->tableViewDidFinishedLoading();
}

void GGGetMoreCircleViewController::loadData() {
    // Both callbacks hold the screen weakly and check it, so neither keeps a closed screen alive
    // or touches one that is gone.
    std::weak_ptr<GGGetMoreCircleViewController> weak = selfScreen();
    ScreenRequest::get(ZJGetMoreCircleViewController::kPath)
        .onEnd([weak] {
            // Ending the pull is kept apart from the handler that takes the lists, so it doesn't
            // hang on what the reply holds.
            if (auto screen = weak.lock()) screen->finishLoading();
        })
        .send(*this, [weak](ReplyEnvelope& reply) {
            auto screen = weak.lock();
            if (!screen) return;
            more_circles::takeLists(reply.reply(), screen->moreCircle_, screen->moreTeacherCircle_);
            // The lists are filled before this, because the table reads its row counts and records
            // from them.
            if (screen->tableView_) screen->tableView_->reloadData();
        });
}

void GGGetMoreCircleViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // Scrolling ends any editing in the screen, which puts the keyboard away.
    if (auto v = view()) v->endEditing(true);
    // Events from another scroll view must not drive this table's pull state.
    if (tableView_ && &scrollView == tableView_.get()) tableView_->tableViewDidScroll(scrollView);
}

void GGGetMoreCircleViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (tableView_ && &scrollView == tableView_.get()) tableView_->tableViewDidEndDragging(scrollView);
}

void GGGetMoreCircleViewController::pullingTableViewDidStartRefreshing(PullingRefreshTableView&) { loadData(); }

// There is no page to move on to: a pull at the bottom asks for the same lists as one at the top.
void GGGetMoreCircleViewController::pullingTableViewDidStartLoading(PullingRefreshTableView&) { loadData(); }

int GGGetMoreCircleViewController::numberOfRowsInSection(ui::TableView&, int section) {
    // No circles give 1 row for the text and 3 circles give 3. The second section has no such row,
    // so it can be empty under its title.
    if (section == 0) return moreCircle_.empty() ? 1 : static_cast<int>(moreCircle_.size());
    return static_cast<int>(moreTeacherCircle_.size());
}

std::optional<std::string> GGGetMoreCircleViewController::titleForHeaderInSection(ui::TableView&, int section) {
    if (section == 1) return std::string(ZJGetMoreCircleViewController::kTeachersTitle);
    return std::nullopt;
}

std::shared_ptr<ui::TableViewCell> GGGetMoreCircleViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                        const ui::IndexPath& path) {
    if (path.section == 0 && moreCircle_.empty()) {
        const char* identifier = ZJGetMoreCircleViewController::kEmptyCellIdentifier;
        auto cell = table.dequeueReusableCellWithIdentifier(identifier);
        if (!cell) cell = ui::TableViewCell::withStyle(ui::TableViewCellStyle::Default, identifier);
        if (const auto& text = cell->textLabel()) text->setText(ZJGetMoreCircleViewController::kEmptyText);
        return cell;
    }
    if (path.section == 0) {
        auto cell = rowOf<GGMoreCircleInformationCell>(table, GGMoreCircleInformationCell::kNibName);
        // If the layout can't be loaded, a plain cell stands in, so the table still gets a cell
        // for the row.
        if (!cell) return ui::TableViewCell::withStyle(ui::TableViewCellStyle::Default, "");
        cell->setGetMoreCircleImformation(recordAt(moreCircle_, path.row));
        // Laid out after the record is set, so that a reused row is arranged for its new content.
        cell->layoutCellSubviews();
        return cell;
    }
    auto cell = rowOf<GGMoreTeacherCircleInformationCell>(table, GGMoreTeacherCircleInformationCell::kNibName);
    if (!cell) return ui::TableViewCell::withStyle(ui::TableViewCellStyle::Default, "");
    cell->setGetMoreCircleImformation(recordAt(moreTeacherCircle_, path.row));
    cell->layoutCellSubviews();
    return cell;
}

std::optional<double> GGGetMoreCircleViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                             const ui::IndexPath& path) {
    // The same test as in numberOfRowsInSection; if the two differ, the text row gets the height
    // of a full one.
    return path.section == 0 && moreCircle_.empty() ? kEmptyRowHeight : kRowHeight;
}

void GGGetMoreCircleViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
    auto user = SessionStore::currentUser();
    // The second section is closed to users with role 0 and when nobody is signed in. This comes
    // before the record is looked up, so the message shows whatever the row holds.
    if (path.section == 1 && (!user || user->role.integerValue() == 0)) {
        widgets::ProgressPrompt::showError(more_circles::kTeachersOnly);
        return;
    }
    auto record = recordAt(path.section == 0 ? moreCircle_ : moreTeacherCircle_, path.row);
    // Stops a tap on the text row: with moreCircle_ empty, recordAt gives null for row 0. A record
    // without an id has no page to open either.
    if (!record || record->circleID.isNilOrNull()) return;
    auto page = QVViewController::controller<GGGroup2ListViewController>();
    page->setCircleId(record->circleID.description());
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void GGGetMoreCircleViewController::viewDidAppear(bool animated) {
    SubBaseViewController::viewDidAppear(animated);
    // Coming back from a circle doesn't load the lists again; this works on the rows already
    // showing.
    renewVisibleRowTimes(tableView_.get());
}
