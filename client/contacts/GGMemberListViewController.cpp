#include "contacts/GGMemberListViewController.h"

#include <fmt/format.h>

#include "contacts/GGContactCell.h"
#include "contacts/GGInviteViewController.h"
#include "contacts/ShownText.h"
#include "core/APIEngine.h"
#include "core/GGParentsItem.h"
#include "core/GGUserItem.h"
#include "core/SessionStore.h"
#include "shell/FeatureRoutes.h"
#include "ui/Color.h"
#include "ui/NavigationController.h"
#include "widgets/ProgressPrompt.h"

GGMemberListViewController::~GGMemberListViewController() = default;

std::shared_ptr<GGMemberListViewController> GGMemberListViewController::selfScreen() {
    return std::static_pointer_cast<GGMemberListViewController>(shared_from_this());
}

void GGMemberListViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    setup();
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
    auto root = view();
    widgets::ProgressPrompt::showAddedTo(root, true);
    loading_ = true;
    const std::uint64_t generation = SessionStore::generation();
    std::weak_ptr<GGMemberListViewController> weak = selfScreen();
    auto finish = [weak] {
        auto self = weak.lock();
        if (!self) return self;
        self->loading_ = false;
        if (auto v = self->view()) widgets::ProgressPrompt::hidePromptForView(*v, true);
        return self;
    };
    const std::string classId = classItem_ ? shownText(classItem_->classId) : std::string();
    APIEngine::GET(
        kListPath, foundation::Value{{"classObjId", classId}},
        [finish](bool reachable) {
            if (!reachable) finish();
        },
        [finish, generation](const foundation::Value& reply) {
            auto self = finish();
            if (!self || !SessionStore::isGeneration(generation) || !reply.isDictionary()) return;
            if (reply["code"].str() != "00000") {
                widgets::ProgressPrompt::showWarning(shownText(reply["desc"]));
                return;
            }
            const foundation::Array* students = reply["students"].asArray();
            if (!students) return;
            for (const auto& element : *students) self->members_.push_back(GGStudentItem::createByParamters(element));
            self->tableView_->reloadData();
        },
        [finish](const foundation::Error&) { finish(); });
}

int GGMemberListViewController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(members_.size()); }

std::shared_ptr<ui::TableViewCell> GGMemberListViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                     const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<GGContactCell>(
        table.dequeueReusableCellWithIdentifier(GGContactCell::kReuseIdentifier));
    if (!cell) {
        cell = GGContactCell::cellFromNib();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    const auto row = static_cast<std::size_t>(path.row);
    cell->memberItem = path.row >= 0 && row < members_.size() ? members_[row] : nullptr;
    cell->delegate = std::static_pointer_cast<GGContactCellDelegate>(selfScreen());
    cell->contactType = 0;
    cell->indexPath = path;
    cell->changeCheckButtonWithChecked(false);
    return cell;
}

std::optional<double> GGMemberListViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return GGContactCell::kRowHeight;
}

void GGMemberListViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    const auto row = static_cast<std::size_t>(path.row);
    if (path.row < 0 || row >= members_.size()) return;
    const auto& student = members_[row];
    auto me = SessionStore::currentUser();
    const std::string myId = me ? shownText(me->userId) : std::string();
    const bool mine = !myId.empty() && ((student->fatherItem && shownText(student->fatherItem->parentId) == myId) ||
                                        (student->motherItem && shownText(student->motherItem->parentId) == myId));
    if (mine) return;
    if (shownText(student->studnetId).empty()) {
        widgets::ProgressPrompt::showWarning(kBadMemberWarning);
        return;
    }
    FeatureRoutes::UserPageIds ids;
    ids.sid = student->studnetId;
    if (auto nav = navigationController()) nav->pushViewController(FeatureRoutes::userPage(ids), true);
}

void GGMemberListViewController::clickInviteButtonWithIndexPath(const ui::IndexPath&,
                                                                const std::shared_ptr<foundation::Object>& member) {
    auto student = std::dynamic_pointer_cast<GGStudentItem>(member);
    if (!student) return;
    auto invite = ui::make<GGInviteViewController>();
    invite->setHidesBottomBarWhenPushed(true);
    invite->setBeInviteUser(fmt::format("{}家长", shownText(student->studentName)));
    if (auto nav = navigationController()) nav->pushViewController(invite, true);
}
