/*
 * Loads the students of one class and shows each as a contact row, from which a tap opens the
 * member's page and the invite button an invitation to the parent. members_ is the shared state:
 * the reply fills it, and the table callbacks read it by row. classItem_ supplies the title and
 * the request's class id, so it must be set before the view loads.
 */
#include "contacts/GGMemberListViewController.h"

#include <fmt/format.h>

#include "common/FeatureRoutes.h"
#include "contacts/AddressBookParts.h"
#include "contacts/GGContactCell.h"
#include "core/GGParentsItem.h"
#include "core/GGUserItem.h"
#include "core/OutsideText.h"
#include "kit/GGLoadingView.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "ui/Color.h"
#include "ui/NavigationController.h"

GGMemberListViewController::~GGMemberListViewController() = default;

std::shared_ptr<GGMemberListViewController> GGMemberListViewController::selfScreen() {
    return std::static_pointer_cast<GGMemberListViewController>(shared_from_this());
}

void GGMemberListViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    setup();
    // The table has to exist before the request starts, because the reply handler reloads it
    // without a null check.
    setupTableView();
    loadMemberList();
}

void GGMemberListViewController::setup() {
    configTitleViewWithText(fmt::format("{}家长", classItem_ ? shownText(classItem_->className) : std::string()));
}

void GGMemberListViewController::setupTableView() {
    auto root = view();
    tableView_ = ui::make<ui::TableView>(root->bounds(), ui::TableViewStyle::Plain);
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setBackgroundColor(ui::Color::clear());
    tableView_->setDelegate(selfScreen());
    tableView_->setDataSource(selfScreen());
    root->addSubview(tableView_);
}

void GGMemberListViewController::loadMemberList() {
    loading_ = true;
    std::weak_ptr<GGMemberListViewController> weak = selfScreen();
    const std::string classId = classItem_ ? outside_text::text(classItem_->classId) : std::string();
    ScreenRequest::get(kListPath, foundation::Value{{"classObjId", classId}})
        .spinner()
        .onEnd([weak] {
            if (auto self = weak.lock()) self->loading_ = false;
        })
        .send(*this, [weak](ReplyEnvelope& reply) {
            auto self = weak.lock();
            if (!self) return;
            const foundation::Array* students = reply.payload("students").asArray();
            // A reply without the array leaves the list and the screen as they are. An empty array
            // gets past this point and, with no members held, brings up the empty text.
            if (!students) return;
            // Students are appended to members_, not swapped in, so a second load on the same
            // screen would have to clear the vector first or list everyone twice.
            for (const auto& element : *students) self->members_.push_back(GGStudentItem::createByParamters(element));
            self->tableView_->reloadData();
            if (self->members_.empty()) GGLoadingView::showLoadingEmptyData2To(self->view(), kEmptyText);
        });
}

int GGMemberListViewController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(members_.size()); }

std::shared_ptr<ui::TableViewCell> GGMemberListViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                     const ui::IndexPath& path) {
    // A negative row turns into a huge unsigned number here, hence the separate sign test below. A
    // row outside the list still asks for a cell, with a null member.
    const auto row = static_cast<std::size_t>(path.row);
    return address_book::memberCell(table, path, path.row >= 0 && row < members_.size() ? members_[row] : nullptr, 0,
                                    std::static_pointer_cast<GGContactCellDelegate>(selfScreen()), false);
}

std::optional<double> GGMemberListViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return GGContactCell::kRowHeight;
}

void GGMemberListViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    // Deselected before the range check, so the highlight goes away even when the row opens
    // nothing.
    table.deselectRowAtIndexPath(path, true);
    const auto row = static_cast<std::size_t>(path.row);
    if (path.row < 0 || row >= members_.size()) return;
    address_book::openMemberPage(*this, members_[row], true);
}

void GGMemberListViewController::clickInviteButtonWithIndexPath(const ui::IndexPath&,
                                                                const std::shared_ptr<foundation::Object>& member) {
    // The delegate passes a plain object; one that is null or not a student yields null and the
    // tap is ignored.
    auto student = std::dynamic_pointer_cast<GGStudentItem>(member);
    if (!student) return;
    address_book::pushInvite(*this, std::nullopt, false, address_book::Invitee{student->studentName, "家长"});
}
