/*
 * Shows circles in a table that reloads each time the screen is about to appear. The request fills
 * two lists, moreCircle_ for section 0 and moreTeacherCircle_ for section 1, and the table
 * callbacks derive sections, rows, heights and cells from them, so their tests for empty lists
 * must agree. Section 0 shows a text row when its list is empty; section 1 exists only when its
 * list has records. Selecting a row opens that circle's page, except that users treated as parents
 * get a message for section 1.
 */
#include "circles/ZJGetMoreCircleViewController.h"

#include "circles/GGGroup2ListViewController.h"
#include "circles/GGMoreCircleInformationCell.h"
#include "circles/GGMoreTeacherCircleInformationCell.h"
#include "circles/MoreCircleRows.h"
#include "core/GGUserItem.h"
#include "core/SessionStore.h"
#include "kit/FreshRowTimes.h"
#include "kit/ScreenRequest.h"
#include "ui/BackKey.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"

namespace {

using GetMoreCircleRecords = std::vector<std::shared_ptr<GGgetMoreCircleImformation>>;

// Gives null for a row outside the list. That covers the text row shown for an empty first list,
// whose row 0 has no record behind it.
std::shared_ptr<GGgetMoreCircleImformation> getMoreCircleRecordAt(const GetMoreCircleRecords& records, int row) {
    if (row < 0 || row >= static_cast<int>(records.size())) return nullptr;
    return records[row];
}

// With no current user the answer is also true, so section 1 stays closed until a user with a role
// other than 0 is known.
bool getMoreCircleIsParent() {
    auto user = SessionStore::currentUser();
    return !user || user->role.integerValue() == 0;
}

}  // namespace

ZJGetMoreCircleViewController::~ZJGetMoreCircleViewController() = default;

std::vector<std::shared_ptr<ui::View>> ZJGetMoreCircleViewController::getQVHeaderLeftViewsGroup() {
    auto back = ui::Button::withType(ui::ButtonType::Custom);
    back->setFrame({0, 0, 50, 21});
    back->setImage(ui::Image::named("icon_back"), ui::ControlState::Normal);
    back->setImage(ui::Image::named("icon_back_highlight"), ui::ControlState::Highlighted);
    back->addTarget<ZJGetMoreCircleViewController>(
        selfScreen(), ui::ControlEvent::TouchUpInside,
        [](ZJGetMoreCircleViewController& me, ui::Control&) { me.didBackAction(); });
    ui::markAsBackControl(back);
    return {back};
}

std::vector<std::shared_ptr<ui::View>> ZJGetMoreCircleViewController::getQVHeaderMidViewsGroup() {
    auto label = createNavLabelWithFont(ui::Font::withName("MicrosoftYaHei", 17));
    label->setText(kTitle);
    return {label};
}

ui::Image ZJGetMoreCircleViewController::backgroundImage() const {
    return ui::Image::named("circle_mainview_background");
}

void ZJGetMoreCircleViewController::configTableView(ui::TableView& table) {
    // The base class goes first, so the settings below have the last word.
    QVTableViewController::configTableView(table);
    setSupportLoadMore(false);
    setSupportRefresh(true);
    table.setBackgroundColor(ui::Color::clear());
    table.setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // Each cell interface is registered by name before the table is told to use that name. The two
    // kinds have separate identifiers because cellForRowAtIndexPath() casts the reused cell to the
    // class of its section.
    GGMoreCircleInformationCell::registerNib();
    GGMoreTeacherCircleInformationCell::registerNib();
    table.registerNib(GGMoreCircleInformationCell::kNibName, kCellIdentifier);
    table.registerNib(GGMoreTeacherCircleInformationCell::kNibName, kTeacherCellIdentifier);
}

void ZJGetMoreCircleViewController::willAppear() {
    QVTableViewController::willAppear();
    // Also runs on the way back from a circle page pushed by this screen.
    refreshing();
}

// Fetches both lists and reports the end of the refresh through the completion, on success,
// refusal and failure alike. Refusal and failure show a message and leave the lists as they were,
// so rows already loaded stay. The callbacks hold the screen weakly: a reply that arrives after it
// has gone changes nothing and does not call the completion.
bool ZJGetMoreCircleViewController::qvTableRefreshChokeAction(Completion completion) {
    // Offline the request road answers nothing: the pull must still end.
    if (!checkNetWorkAvaliabel()) {
        if (completion) completion();
        return true;
    }
    std::weak_ptr<ZJGetMoreCircleViewController> weak = selfScreen();
    ScreenRequest::get(kPath)
        .onRefusal([weak, completion](const ReplyEnvelope& reply) {
            auto screen = weak.lock();
            if (!screen) return;
            screen->showPromtWithWarnTitle(std::string(kPromtTitle), reply.refusalText(), ui::Image(), 1.0);
            if (completion) completion();
        })
        .onFailure([weak, completion] {
            auto screen = weak.lock();
            if (!screen) return;
            screen->showPromtWithErrorTitle(std::string(kPromtTitle), std::string(kNetworkError), ui::Image(), 1.0);
            if (completion) completion();
        })
        .send(*this, [weak, completion](ReplyEnvelope& reply) {
            auto screen = weak.lock();
            if (!screen) return;
            // Both lists are filled before the completion runs, so a table reload it starts sees
            // the new records.
            more_circles::takeLists(reply.reply(), screen->moreCircle_, screen->moreTeacherCircle_);
            if (completion) completion();
        });
    return true;
}

// --- Table ---

std::optional<int> ZJGetMoreCircleViewController::numberOfSectionsInTableView(ui::TableView&) {
    // Section 0 is present even without records, because it then carries the text row.
    return moreTeacherCircle_.empty() ? 1 : 2;
}

int ZJGetMoreCircleViewController::numberOfRowsInSection(ui::TableView&, int section) {
    // An empty list still counts as one row. With no circles and three teacher circles the table
    // has two sections, of 1 and 3 rows.
    if (section == 0) return moreCircle_.empty() ? 1 : static_cast<int>(moreCircle_.size());
    return static_cast<int>(moreTeacherCircle_.size());
}

std::shared_ptr<ui::TableViewCell> ZJGetMoreCircleViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                        const ui::IndexPath& path) {
    if (path.section == 0 && moreCircle_.empty()) {
        auto cell = table.dequeueReusableCellWithIdentifier(kEmptyCellIdentifier);
        // configTableView() registers no interface for this identifier, so the cell is made by
        // hand when there is none to reuse.
        if (!cell) cell = ui::TableViewCell::withStyle(ui::TableViewCellStyle::Default, kEmptyCellIdentifier);
        cell->setBackgroundColor(ui::Color::clear());
        if (const auto& text = cell->textLabel()) {
            text->setText(kEmptyText);
            text->setTextColor(ui::Color::white());
            text->setBackgroundColor(ui::Color::clear());
        }
        return cell;
    }
    if (path.section == 0) {
        auto cell = std::dynamic_pointer_cast<GGMoreCircleInformationCell>(
            table.dequeueReusableCellWithIdentifier(kCellIdentifier, path));
        // The table needs a cell for every row, so a failed cast yields a blank one instead of
        // null.
        if (!cell) return ui::TableViewCell::withStyle(ui::TableViewCellStyle::Default, "");
        cell->setGetMoreCircleImformation(getMoreCircleRecordAt(moreCircle_, path.row));
        cell->layoutCellSubviews();
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<GGMoreTeacherCircleInformationCell>(
        table.dequeueReusableCellWithIdentifier(kTeacherCellIdentifier, path));
    if (!cell) return ui::TableViewCell::withStyle(ui::TableViewCellStyle::Default, "");
    // Removes the highlight only; a tap on the row still reaches didSelectRowAtIndexPath().
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setGetMoreCircleImformation(getMoreCircleRecordAt(moreTeacherCircle_, path.row));
    cell->layoutCellSubviews();
    return cell;
}

std::optional<double> ZJGetMoreCircleViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                             const ui::IndexPath& path) {
    if (path.section == 0) return moreCircle_.empty() ? kEmptyRowHeight : GGMoreCircleInformationCell::kHeight;
    // The last row has its own height: with three records, rows 0 and 1 get kHeight and row 2 gets
    // kLastHeight.
    const bool last = path.row + 1 == static_cast<int>(moreTeacherCircle_.size());
    return last ? GGMoreTeacherCircleInformationCell::kLastHeight : GGMoreTeacherCircleInformationCell::kHeight;
}

std::optional<double> ZJGetMoreCircleViewController::heightForHeaderInSection(ui::TableView&, int section) {
    // Must match viewForHeaderInSection(), which gives a view for section 1 alone; section 0 takes
    // no header space.
    return section == 1 ? kTeachersHeaderHeight : 0.0;
}

std::shared_ptr<ui::View> ZJGetMoreCircleViewController::viewForHeaderInSection(ui::TableView&, int section) {
    if (section != 1) return nullptr;
    const double width = view()->bounds().width();
    auto header = ui::make<ui::View>(ui::Rect{0, 0, width, kTeachersHeaderHeight});
    header->setBackgroundColor(ui::Color::clear());
    auto label = ui::make<ui::Label>(ui::Rect{10, 5, width, 25});
    label->setFont(ui::Font::systemFont(15));
    label->setTextColor(ui::Color::white());
    label->setBackgroundColor(ui::Color::clear());
    label->setText(kTeachersTitle);
    header->addSubview(label);
    return header;
}

void ZJGetMoreCircleViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
    // Tested before the record is looked up, so a parent gets the message for any row of section 1
    // and no page opens.
    if (path.section == 1 && getMoreCircleIsParent()) {
        showPromtWithTitle(std::string(kPromtTitle), std::string(more_circles::kTeachersOnly), 1.0);
        return;
    }
    auto record = getMoreCircleRecordAt(path.section == 0 ? moreCircle_ : moreTeacherCircle_, path.row);
    // Ends the tap on the empty-list row, and on a record without an id, which the next page could
    // not be given.
    if (!record || record->circleID.isNilOrNull()) return;
    auto page = QVViewController::controller<GGGroup2ListViewController>();
    // The id is set before the push, so the page has it by the time it comes on screen.
    page->setCircleId(record->circleID.description());
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void ZJGetMoreCircleViewController::viewDidAppear(bool animated) {
    QVTableViewController::viewDidAppear(animated);
    // Done on every appearance, without waiting for the refresh that willAppear() started.
    renewVisibleRowTimes(tableView().get());
}
