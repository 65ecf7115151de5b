/*
 * Builds and runs a one-table screen that asks the server for classes and opens the one tapped.
 * loadView makes the views through a registered builder, viewDidLoad wires the table and then
 * sends the query, and the reply fills schoolClasses_ and reloads the table. The table callbacks
 * take their rows from that list alone, so they work before, during and after the request. School
 * and grade have to be set before the view loads, as the query goes out from there.
 */
#include "shell/GGChooseClassViewController.h"

#include <mutex>

#include "common/FeatureRoutes.h"
#include "foundation/Value.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "shell/GGClassCell.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"

namespace {

// The interface: the table fills the screen.
void buildGGChooseClassViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<GGChooseClassViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::make<ui::View>(ui::Rect(0, 0, screen.width(), screen.height()));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    auto table = ui::make<ui::TableView>(root->bounds(), ui::TableViewStyle::Plain);
    table->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    root->addSubview(table);
    if (owner) {
        owner->setTableView(table);
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

// A missing text goes out as an empty parameter rather than being left out, so the server
// always sees both keys.
foundation::Value chooseClassTextOrEmpty(const foundation::Value& value) {
    if (value.isNil() || value.isNull()) return foundation::Value("");
    return value;
}

}  // namespace

GGChooseClassViewController::~GGChooseClassViewController() = default;

std::shared_ptr<GGChooseClassViewController> GGChooseClassViewController::selfScreen() {
    return std::static_pointer_cast<GGChooseClassViewController>(shared_from_this());
}

void GGChooseClassViewController::loadView() {
    static std::once_flag registered;
    std::call_once(registered, [] { ui::NibRegistry::registerNib(kNibName, buildGGChooseClassViewControllerNib); });
    ui::NibRegistry::load(kNibName, selfScreen());
    // Reached without a view when the builder got no owner to hand its root to; the base class
    // then supplies one.
    if (!isViewLoaded()) SubBaseViewController::loadView();
}

void GGChooseClassViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    setupSubViews();
    initializationData();
}

void GGChooseClassViewController::setupSubViews() {
    configTitleViewWithText(kTitle);
    if (auto table = tableView()) {
        table->setDelegate(selfScreen());
        table->setDataSource(selfScreen());
        table->setBackgroundColor(ui::Color::clear());
    }
}

void GGChooseClassViewController::initializationData() {
    // The reply appends to this list, which fits one query per view load. It is created before the
    // request goes out, so the reply handler can use it without a null test.
    if (!schoolClasses_) schoolClasses_ = std::make_shared<std::vector<std::shared_ptr<GGClassItem>>>();
    foundation::Dictionary parameters;
    parameters["schoolId"] = chooseClassTextOrEmpty(school_ ? school_->schoolId : foundation::Value());
    parameters["grade"] = foundation::Value(gradeIndex_.value_or(""));

    // Held weakly so that a pending query does not keep the screen alive; if the screen is gone by
    // then, the reply is dropped.
    std::weak_ptr<GGChooseClassViewController> weak = selfScreen();
    // A refusal carries no classes and says nothing.
    ScreenRequest::get(kQueryPath, foundation::Value(std::move(parameters)))
        .spinner()
        .quietRefusal()
        .send(*this, [weak](ReplyEnvelope& reply) {
            auto self = weak.lock();
            if (!self) return;
            if (const auto* list = reply.payload("classObj").asArray()) {
                // Elements that yield no item are left out, so the list holds no null pointers and
                // the row code can read an item directly.
                for (const auto& element : *list)
                    if (auto item = GGClassItem::createByParamters(element)) self->schoolClasses_->push_back(item);
            }
            if (auto table = self->tableView()) table->reloadData();
        });
}

int GGChooseClassViewController::numberOfRowsInSection(ui::TableView&, int) {
    // The table gets its data source before the list is created, hence the zero for a missing
    // list.
    return schoolClasses_ ? static_cast<int>(schoolClasses_->size()) : 0;
}

std::shared_ptr<ui::TableViewCell> GGChooseClassViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      const ui::IndexPath& path) {
    const auto row = static_cast<std::size_t>(path.row);
    // The sign is tested separately because the cast turns row -1 into a huge unsigned number. A
    // row outside the list gets a cell with an empty text.
    const bool inList = schoolClasses_ && path.row >= 0 && row < schoolClasses_->size();
    return GGClassCell::dequeue(table, inList ? shownText((*schoolClasses_)[row]->className) : std::string());
}

std::optional<double> GGChooseClassViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return GGClassCell::kRowHeight;
}

void GGChooseClassViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    const auto row = static_cast<std::size_t>(path.row);
    if (!schoolClasses_ || path.row < 0 || row >= schoolClasses_->size()) return;
    openClass((*schoolClasses_)[row]);
}

void GGChooseClassViewController::openClass(const std::shared_ptr<GGClassItem>& item) {
    if (!item) return;
    if (showContacts_) {
        openMemberList(item);
        return;
    }
    auto feed = FeatureRoutes::classFeed(item);
    // Without a navigation controller, or when no feed screen comes back, the tap opens nothing.
    if (auto nav = navigationController(); nav && feed) nav->pushViewController(feed, true);
}

void GGChooseClassViewController::openMemberList(const std::shared_ptr<GGClassItem>& item) {
    if (auto nav = navigationController()) nav->pushViewController(FeatureRoutes::memberList(item), true);
}
