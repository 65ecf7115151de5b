/*
 * Shows a list of users in a plain table and opens a user's page when a row is tapped. The view is
 * built in code and loaded through the nib registry, which connects the table; viewDidLoad then
 * makes the controller its delegate and data source. The row count, the cells and the taps read
 * the same list, so a row number is also an index into it.
 */
#include "meetings/GGSameQuestionNameListViewController.h"

#include <mutex>

#include "common/FeatureRoutes.h"
#include "core/GGUserItem.h"
#include "meetings/GGSameQuestionNameListCell.h"
#include "ui/Color.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"

namespace {

void buildGGSameQuestionNameListViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<GGSameQuestionNameListViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::make<ui::View>(ui::Rect(0, 0, 320, screen.height()));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    auto table = ui::make<ui::TableView>(root->bounds(), ui::TableViewStyle::Plain);
    // Separators are off because the cells draw their own line at the bottom.
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    root->addSubview(table);
    if (owner) {
        // The controller stores the table weakly; it stays alive as a subview of root, which
        // setView passes on.
        owner->connect(table);
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

}  // namespace

GGSameQuestionNameListViewController::~GGSameQuestionNameListViewController() = default;

std::shared_ptr<GGSameQuestionNameListViewController> GGSameQuestionNameListViewController::selfScreen() {
    return std::static_pointer_cast<GGSameQuestionNameListViewController>(shared_from_this());
}

void GGSameQuestionNameListViewController::loadView() {
    static std::once_flag registered;
    // The builder is registered once for the process, and the load after it runs for each
    // controller, with that controller as owner.
    std::call_once(registered,
                   [] { ui::NibRegistry::registerNib(kNibName, buildGGSameQuestionNameListViewControllerNib); });
    ui::NibRegistry::load(kNibName, selfScreen());
    // The base class supplies a view if the nib did not; the table getter then returns null and
    // setupTableView sets just the title.
    if (!isViewLoaded()) SubBaseViewController::loadView();
}

void GGSameQuestionNameListViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    setupTableView();
}

void GGSameQuestionNameListViewController::setupTableView() {
    if (auto table = SameQuestionNameListTableView()) {
        table->setDelegate(selfScreen());
        table->setDataSource(selfScreen());
        table->setBackgroundColor(ui::Color::rgb255(245, 245, 245));
    }
    configTitleViewWithText("同问");
}

MutableList<GGUserItem> GGSameQuestionNameListViewController::sameQuestionUserList() {
    // Made on first read, so the row count is 0 rather than a null access when no list was given.
    if (!sameQuestionUserList_) sameQuestionUserList_ = makeMutableList<GGUserItem>();
    return sameQuestionUserList_;
}

int GGSameQuestionNameListViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(sameQuestionUserList()->size());
}

std::shared_ptr<ui::TableViewCell> GGSameQuestionNameListViewController::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
    // Null when the table has no cell to reuse or the one it gives is of another type; both cases
    // fall through to a new cell from the nib.
    auto cell = std::dynamic_pointer_cast<GGSameQuestionNameListCell>(
        table.dequeueReusableCellWithIdentifier(GGSameQuestionNameListCell::kReuseIdentifier));
    if (!cell) {
        cell = GGSameQuestionNameListCell::cellFromNib();
        // Needed just once per cell, since the style stays with it through reuse. The grey of a
        // pressed row comes from the cell's own highlight handling.
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    // The index is not checked here: it relies on the table asking for rows below the count from
    // numberOfRowsInSection. A list that shrinks needs a table reload before further rows are
    // asked for.
    cell->setQuestioners((*sameQuestionUserList())[static_cast<std::size_t>(path.row)]);
    cell->setIndexPath(path);
    // Must come after setQuestioners, since it copies from the stored user; called earlier, a
    // reused cell would show the user of its former row.
    cell->layoutCellSubviews();
    return cell;
}

std::optional<double> GGSameQuestionNameListViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                                    const ui::IndexPath&) {
    return GGSameQuestionNameListCell::kRowHeight;
}

void GGSameQuestionNameListViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    auto list = sameQuestionUserList();
    // Leaves a tap without effect if the row no longer fits the list. With 3 users, rows 0 to 2
    // pass and row 3 returns here.
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= list->size()) return;
    const auto& user = (*list)[static_cast<std::size_t>(path.row)];
    // The page depends on the user's role as well as the id, so both go into the route.
    auto page = FeatureRoutes::userPage(FeatureRoutes::UserPageIds::ofRole(user->userId, user->role.intValue(), false));
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}
