/*
 * Shows a discussion group's settings and sends the changes made to them. Loading the screen
 * builds the views, connects them and requests the group's detail; the reply sets the creator id
 * and the member list, from which the table, the count, the name field and the exit button follow.
 * Choosing or removing members changes only the local list, and the server hears of it when the
 * user saves. Saving and deleting share one update request, while leaving has its own. Callbacks
 * hold the screen weakly, so a late answer does nothing once the screen is gone.
 */
#include "contacts/GGSetupGroupViewController.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>

#include "common/FeatureRoutes.h"
#include "contacts/GGContactViewController.h"
#include "contacts/GGGroupListViewController.h"
#include "contacts/GGSetupGroupCell.h"
#include "core/GGStudentItem.h"
#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/NotificationNames.h"
#include "core/OutsideText.h"
#include "core/SessionStore.h"
#include "foundation/Value.h"
#include "kit/FailedListLoad.h"
#include "kit/GGLoadingView.h"
#include "kit/QVNavigationController.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "services/AnalyticsReporter.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"
#include "widgets/BlockAlertView.h"
#include "widgets/ProgressPrompt.h"

namespace {

constexpr ui::Color kSetupGroupBorder = ui::Color::rgb255(199, 199, 199);

// The interface: the name field and the member count on top, the members, the exit button
// at the bottom.
void buildGGSetupGroupViewControllerNib(ui::NibContext& nib) {
    // May be null, which is why the connections below are made only inside a check.
    auto owner = nib.ownerAs<GGSetupGroupViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    const double w = screen.width();
    auto root = ui::make<ui::View>(ui::Rect(0, 0, w, screen.height()));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    auto name = ui::make<ui::TextField>(ui::Rect(10, 10, w - 20, 40));
    name->setBackgroundColor(ui::Color::white());
    name->setFont(ui::Font::systemFont(15));
    name->setPlaceholder(std::string("讨论组名称"));
    auto caption = ui::make<ui::Label>(ui::Rect(14, 58, 60, 20));
    caption->setText("成员人数");
    caption->setFont(ui::Font::systemFont(13));
    caption->setTextColor(ui::Color::rgb255(145, 145, 145));
    caption->setBackgroundColor(ui::Color::clear());
    auto count = ui::make<ui::Label>(ui::Rect(74, 58, 60, 20));
    count->setFont(ui::Font::systemFont(13));
    count->setTextColor(ui::Color::rgb255(145, 145, 145));
    count->setBackgroundColor(ui::Color::clear());
    const double exitHeight = 44;
    // On a screen 480 high the table gets 480 - 84 - 44 - 20 = 332 and ends at 416; the exit
    // button starts at 426, leaving 10 points on either side of it.
    auto table =
        ui::make<ui::TableView>(ui::Rect(0, 84, w, screen.height() - 84 - exitHeight - 20), ui::TableViewStyle::Plain);
    table->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    auto exit = ui::make<ui::Button>(ui::Rect(10, screen.height() - exitHeight - 10, w - 20, exitHeight));
    // The flexible top margin keeps the button at the bottom when the view's height changes.
    exit->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    exit->setBackgroundColor(ui::Color::white());
    exit->setTitleColor(ui::Color::rgb255(235, 70, 60), ui::ControlState::Normal);
    exit->setTitle(std::string("退出讨论组"), ui::ControlState::Normal);
    // Leaving is the starting state; handleGroupDetailData switches the tag once the user turns
    // out to be the creator.
    exit->setTag(GGSetupGroupViewController::kLeaveTag);
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{name, caption, count, table, exit})
        root->addSubview(v);
    if (owner) {
        owner->connect(table, name, count, exit);
        std::weak_ptr<GGSetupGroupViewController> weak = owner;
        exit->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto self = weak.lock()) self->exitGroupButtonAction();
        });
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

// Turns a missing or null value into an empty string, so the request still carries the key; other
// values pass unchanged.
foundation::Value setupGroupTextOrEmpty(const foundation::Value& value) {
    if (value.isNil() || value.isNull()) return foundation::Value("");
    return value;
}

// No ids give an empty list rather than a missing value, which deleting a group relies on.
foundation::Value idList(const std::vector<std::string>& ids) {
    foundation::Array list;
    for (const auto& id : ids) list.emplace_back(id);
    return foundation::Value(std::move(list));
}

}  // namespace

GGSetupGroupViewController::~GGSetupGroupViewController() = default;

// Needs the screen to be owned by a shared_ptr already, so it must not be called from a
// constructor. The cast is unchecked.
std::shared_ptr<GGSetupGroupViewController> GGSetupGroupViewController::selfScreen() {
    return std::static_pointer_cast<GGSetupGroupViewController>(shared_from_this());
}

// Called by the nib builder before viewDidLoad uses the views. The members are weak, so the view
// tree has to keep the controls alive.
void GGSetupGroupViewController::connect(std::weak_ptr<ui::TableView> table, std::weak_ptr<ui::TextField> name,
                                         std::weak_ptr<ui::Label> count, std::weak_ptr<ui::Button> exit) {
    tableView_ = std::move(table);
    groupNameTextField_ = std::move(name);
    numLabel_ = std::move(count);
    exitGroupButton_ = std::move(exit);
}

void GGSetupGroupViewController::loadView() {
    static std::once_flag registered;
    std::call_once(registered, [] { ui::NibRegistry::registerNib(kNibName, buildGGSetupGroupViewControllerNib); });
    // Passing this screen as the owner is what lets the builder connect the controls and set the
    // root view.
    ui::NibRegistry::load(kNibName, selfScreen());
    // Falls back to the base class when the builder left the screen without a view.
    if (!isViewLoaded()) SubBaseViewController::loadView();
}

void GGSetupGroupViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    if (auto table = tableView()) {
        // The table is given its data source and delegate before the request below goes out, so
        // the reply's reload finds them in place.
        table->setDataSource(selfScreen());
        table->setDelegate(selfScreen());
        table->setBackgroundColor(ui::Color::rgb255(243, 241, 241));
    }
    if (auto name = groupNameTextField()) {
        name->layer().setBorderWidth(0.5);
        name->layer().setBorderColor(kSetupGroupBorder);
        // The text starts 13 points in from the field's edge.
        name->setLeftView(ui::make<ui::View>(ui::Rect(0, 0, 13, name->frame().height())));
        name->setLeftViewMode(ui::TextFieldViewMode::Always);
        name->setDelegate(selfScreen());
    }
    if (auto exit = exitGroupButton()) {
        exit->layer().setBorderWidth(0.5);
        exit->layer().setBorderColor(kSetupGroupBorder);
    }
    configTitleViewWithText("讨论组设置");
    std::weak_ptr<GGSetupGroupViewController> weak = selfScreen();
    configRightItemWithTitle("完成", [weak] {
        if (auto self = weak.lock()) self->setupGroupAction();
    });
    // Comes last because the reply fills the field, button and table prepared above.
    loadGroupChatDetail();
}

// Begins the page view that viewDidDisappear ends; both must use the same page name to pair up.
void GGSetupGroupViewController::viewDidAppear(bool animated) {
    SubBaseViewController::viewDidAppear(animated);
    services::AnalyticsReporter::shared().beginLogPageView(kPageName);
}

void GGSetupGroupViewController::viewDidDisappear(bool animated) {
    SubBaseViewController::viewDidDisappear(animated);
    services::AnalyticsReporter::shared().endLogPageView(kPageName);
}

// Used while the chooser is being presented. Loading and saving set busy_ themselves and ask
// ScreenRequest for a spinner instead.
void GGSetupGroupViewController::showSpinner() {
    busy_ = true;
    if (auto v = view()) widgets::ProgressPrompt::showAddedTo(v, true);
}

void GGSetupGroupViewController::hideSpinner() {
    busy_ = false;
    if (auto v = view()) widgets::ProgressPrompt::hidePromptForView(*v, true);
}

// False until the detail has arrived, because ownerId_ is empty before that. The screen therefore
// starts in the layout of an ordinary member, with one section and no add row.
bool GGSetupGroupViewController::isCreator() const {
    auto me = SessionStore::currentUser();
    return !ownerId_.empty() && me && me->userId.description() == ownerId_;
}

// Also serves as the retry action of a failed load, so it builds its parameters afresh on each
// call.
void GGSetupGroupViewController::loadGroupChatDetail() {
    foundation::Dictionary parameters;
    parameters["gId"] = setupGroupTextOrEmpty(groupItem_ ? groupItem_->groupId : foundation::Value());
    busy_ = true;
    std::weak_ptr<GGSetupGroupViewController> weak = selfScreen();
    // A group is had with its creator, on whom every choice of the screen hangs; a load that
    // brought none says so where the members would be, with a button that asks again.
    ScreenRequest::get(kGetPath, foundation::Value(std::move(parameters)))
        .spinner()
        .wantsRecord("groupChat", "createUId")
        .onEnd([weak] {
            if (auto self = weak.lock()) self->busy_ = false;
        })
        .onFailure([weak](const ScreenRequest::Failure& failure) {
            auto self = weak.lock();
            if (!self) return;
            // The third argument tells whether members are already listed. The retry closure holds
            // the screen weakly too, since it may outlive this callback.
            showFailedListLoad(failure, self->tableView(), !self->members_.empty(), [weak] {
                if (auto screen = weak.lock()) screen->loadGroupChatDetail();
            });
        })
        .send(*this, [weak](ReplyEnvelope& reply) {
            if (auto self = weak.lock()) self->handleGroupDetailData(reply.payload("groupChat"));
        });
}

// The creator id must be stored first: isCreator reads it, and the field, the button and the
// table's sections all depend on that answer.
void GGSetupGroupViewController::handleGroupDetailData(const foundation::Value& detail) {
    if (auto table = tableView()) GGLoadingView::hideAllLoadingViews(table);
    // Trimmed because isCreator compares the text exactly; a blank around the id would make the
    // creator look like an ordinary member.
    ownerId_ = std::string(outside_text::trimmedId(outside_text::text(detail["createUId"])));
    const bool creator = isCreator();
    if (auto name = groupNameTextField()) {
        // Only the creator can edit the name; for others it is shown in gray.
        name->setEnabled(creator);
        name->setTextColor(creator ? ui::Color::black() : ui::Color::lightGray());
        name->setText(shownText(detail["name"]));
    }
    if (auto exit = exitGroupButton()) {
        exit->setTitle(std::string(creator ? "删除讨论组" : "退出讨论组"), ui::ControlState::Normal);
        // The tag, not the title, is what exitGroupButtonAction reads, so the two must be changed
        // together.
        exit->setTag(creator ? kDeleteTag : kLeaveTag);
    }
    // An entry without an id is no member: it shows no row and is not counted.
    for (auto& t : GGUserItem::usersIn(detail["teacher"])) members_.push_back(std::move(t));
    // Students follow the teachers, and this order is also the row order. A value that is not a
    // list adds nobody.
    if (const auto* students = detail["student"].asArray())
        for (const auto& s : *students) {
            // Entries that are not dictionaries are skipped before an item is built from them.
            if (!s.isDictionary()) continue;
            auto student = GGStudentItem::createByParamters(s);
            if (outside_text::hasVisible(outside_text::text(student->studnetId)))
                members_.push_back(std::move(student));
        }
    showCount();
    if (auto table = tableView()) table->reloadData();
}

// Must be called after each change of members_. The add row is not counted, as it has no entry
// there.
void GGSetupGroupViewController::showCount() {
    if (auto count = numLabel()) count->setText(fmt::format("{}", members_.size()));
}

// --- The table -------------------------------------------------------------------------

std::optional<int> GGSetupGroupViewController::numberOfSectionsInTableView(ui::TableView&) {
    // The creator sees the add row as section 0 and the members as section 1; for others the
    // members are section 0. The row, cell, selection and removal code all depend on this
    // numbering.
    return isCreator() ? 2 : 1;
}

int GGSetupGroupViewController::numberOfRowsInSection(ui::TableView&, int section) {
    if (isCreator() && section == 0) return 1;
    return static_cast<int>(members_.size());
}

std::shared_ptr<ui::TableViewCell> GGSetupGroupViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                     const ui::IndexPath& path) {
    // Null both when there is nothing to reuse and when the cell is of another type; either way a
    // new one is built.
    auto cell = std::dynamic_pointer_cast<GGSetupGroupCell>(
        table.dequeueReusableCellWithIdentifier(GGSetupGroupCell::kReuseIdentifier));
    if (!cell) {
        cell = GGSetupGroupCell::cellFromNib();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    const bool creator = isCreator();
    // All of the cell's inputs are set again each time, since a reused cell still holds those of
    // its previous row.
    cell->indexPath = path;
    cell->delegate = std::static_pointer_cast<GGSetupGroupCellDelegate>(selfScreen());
    cell->canRemove = creator;
    const bool addRow = creator && path.section == 0;
    const auto row = static_cast<std::size_t>(path.row);
    // A null member is how the cell knows it is the add row. The sign is checked as well as the
    // size, because a negative row becomes a huge value when cast to size_t.
    cell->member = !addRow && path.row >= 0 && row < members_.size() ? members_[row] : nullptr;

    const int rows = numberOfRowsInSection(table, path.section);
    if (auto back = cell->backgroundImageView.lock()) {
        // The first row is tested before the last, so a section with a single row gets the top
        // image. Three rows get top, middle and bottom.
        if (path.row == 0) {
            back->setImage(ui::Image::named("bg_white_content_top").resizable({1, 0, 0, 0}));
        } else if (path.row == rows - 1) {
            back->setImage(ui::Image::named("bg_white_content_bottom").resizable({0, 0, 1, 0}));
        } else {
            back->setImage(ui::Image::named("bg_white_content_middle"));
        }
    }
    // Set both ways: a reused cell may come from a row that had no line.
    if (auto line = cell->separatorView.lock()) line->setHidden(path.row == rows - 1 && path.row != 0);
    // The cell turns its member into text, pictures and hidden views during layout, so without
    // this a reused cell could keep showing the previous member.
    cell->setNeedsLayout();
    return cell;
}

std::optional<double> GGSetupGroupViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return GGSetupGroupCell::kRowHeight;
}

void GGSetupGroupViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
    // Ends editing of the name before another screen opens.
    if (auto v = view()) v->endEditing(true);
    if (isCreator() && path.section == 0) {
        openChooser();
        return;
    }
    const auto row = static_cast<std::size_t>(path.row);
    // Member rows index members_ directly in both layouts, as the add row has a section of its
    // own.
    if (path.row >= 0 && row < members_.size()) pushToProfilecontrollerWithUser(members_[row]);
}

// Shows the spinner until the chooser has been presented, then hides it in the completion. The
// result comes back through didSelectedWithSelectedMember.
void GGSetupGroupViewController::openChooser() {
    services::AnalyticsReporter::shared().event("addressbook_forum_set_invite");
    showSpinner();
    std::vector<std::string> ids;
    // The chooser gets the ids of the members now listed, including additions and removals that
    // have not been saved yet.
    for (const auto& m : members_) ids.push_back(GGContactViewController::memberId(m.get()));
    auto chooser = ui::make<GGContactViewController>();
    chooser->setDelegate(std::static_pointer_cast<GGContactViewControllerDelegate>(selfScreen()));
    chooser->setContactType(GGContactViewController::kChooseMembers);
    chooser->setSelectedMembers(std::move(ids));
    auto nav = ui::make<QVNavigationController>(chooser);
    std::weak_ptr<GGSetupGroupViewController> weak = selfScreen();
    presentViewController(nav, true, [weak] {
        if (auto self = weak.lock()) self->hideSpinner();
    });
}

std::optional<bool> GGSetupGroupViewController::shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                                              const std::string& text) {
    // Leaves the decision to the shared helper, with kMaxNameLength as the limit.
    return GGUtil::textField(field, range, text, kMaxNameLength);
}

// --- Members ---------------------------------------------------------------------------

void GGSetupGroupViewController::didSelectedWithSelectedMember(const SelectedMember&, const Students& students,
                                                               const Teachers& teachers) {
    // The choice replaces the whole list instead of being merged, so anyone missing from it is
    // dropped. The current user is put back by hand, in first place, followed by teachers and then
    // students.
    members_.clear();
    if (auto me = SessionStore::currentUser()) members_.push_back(me);
    for (const auto& t : teachers) members_.push_back(t);
    for (const auto& s : students) members_.push_back(s);
    if (auto table = tableView()) table->reloadData();
    showCount();
}

void GGSetupGroupViewController::didClickRemovebutton(const Member& member, const ui::IndexPath&) {
    services::AnalyticsReporter::shared().event("addressbook_forum_set_remove");
    // Searches by pointer, not by the given path, which may be out of date after other rows have
    // gone. A second tap for the same member finds nothing and ends here.
    auto it = std::find(members_.begin(), members_.end(), member);
    if (it == members_.end()) return;
    // The row is taken before the erase, which invalidates the iterator.
    const int row = static_cast<int>(it - members_.begin());
    // The list must shrink before the table deletes the row, so that numberOfRowsInSection already
    // gives the new count.
    members_.erase(it);
    if (auto table = tableView()) {
        // For the creator, removing the third member deletes row 2 of section 1, since section 0
        // holds the add row.
        table->deleteRowsAtIndexPaths({{isCreator() ? 1 : 0, row}}, ui::TableViewRowAnimation::Fade);
        // The remaining rows need new index paths, and a new first or last row needs another
        // background.
        table->reloadData();
    }
    showCount();
}

// --- Saving, leaving, deleting -----------------------------------------------------------

void GGSetupGroupViewController::setupGroupAction() {
    auto field = groupNameTextField();
    const std::string name = field ? field->text() : std::string();
    // Checked before anything is gathered or sent, so an empty name leaves the screen as it was.
    if (name.empty()) {
        widgets::ProgressPrompt::showWarning("请填写讨论组名称");
        return;
    }
    if (auto v = view()) v->endEditing(true);
    // The request takes user ids and student ids in separate lists, so the mixed member list is
    // split by type.
    std::vector<std::string> teachers, students;
    for (const auto& m : members_) {
        if (auto user = std::dynamic_pointer_cast<GGUserItem>(m)) {
            teachers.push_back(user->userId.description());
        } else if (auto student = std::dynamic_pointer_cast<GGStudentItem>(m)) {
            students.push_back(outside_text::text(student->studnetId));
        }
    }
    const foundation::Value groupId = groupItem_ ? groupItem_->groupId : foundation::Value();
    // One teacher and no students means the group will be dissolved, so the user is asked first.
    // One teacher and one student is saved without a question.
    if (teachers.size() == 1 && students.empty()) {
        std::weak_ptr<GGSetupGroupViewController> weak = selfScreen();
        // The lists, id and name are copied into the closure because the answer comes after this
        // method has returned.
        widgets::BlockAlertView::show(
            "提示", "讨论组将被解散，您确定继续？", std::string("取消"), {"继续"},
            [weak, teachers, students, groupId, name](long) {
                if (auto self = weak.lock()) self->updateGroupWithTeachers(teachers, students, groupId, name);
            },
            nullptr);
        return;
    }
    updateGroupWithTeachers(teachers, students, groupId, name);
}

// Saves the full member lists and the name, not just the differences. Deletion uses it too, with
// both lists empty.
void GGSetupGroupViewController::updateGroupWithTeachers(const std::vector<std::string>& teachers,
                                                         const std::vector<std::string>& students,
                                                         const foundation::Value& groupId,
                                                         const std::string& groupName) {
    foundation::Dictionary parameters;
    parameters["gId"] = setupGroupTextOrEmpty(groupId);
    parameters["name"] = foundation::Value(groupName);
    parameters["uId"] = idList(teachers);
    parameters["sId"] = idList(students);
    busy_ = true;
    std::weak_ptr<GGSetupGroupViewController> weak = selfScreen();
    // The standard refusal message is turned off because one refusal code means success here;
    // onRefusal shows the text for the others.
    ScreenRequest::post(kUpdatePath, foundation::Value(std::move(parameters)))
        .spinner()
        .quietRefusal()
        .onEnd([weak] {
            if (auto self = weak.lock()) self->busy_ = false;
        })
        .onRefusal([weak](const ReplyEnvelope& reply) {
            auto self = weak.lock();
            if (!self) return;
            // An ordinary refusal only shows its text and keeps the screen open, so the user can
            // correct the input and save again.
            if (!reply.hasCode(kDissolvedCode)) {
                widgets::ProgressPrompt::showWarning(reply.refusalText());
                return;
            }
            widgets::ProgressPrompt::showSuccess("讨论组已解散");
            // The dissolved group no longer exists, so the group list is told to reload and the
            // user goes back to it, past the screens that belonged to the group.
            foundation::NotificationCenter::defaultCenter().post(NOTI_RELOAD_GROUP_LIST, foundation::Value(self));
            self->popToGroupListController();
        })
        .send(*this, [weak](ReplyEnvelope& reply) {
            auto self = weak.lock();
            if (!self) return;
            // The name passed on is the one in the server's reply, not the text typed into the
            // field.
            const std::string name = shownText(reply.payload("groupChat")["name"]);
            if (auto d = self->delegate()) d->didUpdateGroupInformation(name);
            foundation::NotificationCenter::defaultCenter().post(NOTI_RELOAD_GROUP_LIST, foundation::Value(self));
            // After a normal save the group still exists, so only this screen is popped.
            if (auto nav = self->navigationController()) nav->popViewController(true);
        });
}

// The button's tag decides between leaving and deleting. Either way nothing is sent until the user
// confirms.
void GGSetupGroupViewController::exitGroupButtonAction() {
    auto exit = exitGroupButton();
    std::weak_ptr<GGSetupGroupViewController> weak = selfScreen();
    if (exit && exit->tag() == kLeaveTag) {
        services::AnalyticsReporter::shared().event("addressbook_forum_set_quit");
        widgets::BlockAlertView::show(
            "提示", "您确定退出此讨论组吗？", std::string("取消"), {"退出"},
            [weak](long) {
                if (auto self = weak.lock()) self->exitGroup();
            },
            nullptr);
        return;
    }
    widgets::BlockAlertView::show(
        "提示", "您确定删除此讨论组吗？", std::string("取消"), {"删除"},
        [weak](long) {
            auto self = weak.lock();
            if (!self) return;
            const auto& group = self->groupItem_;
            // Empty lists stand for deletion. The name is the one stored with the group, so an
            // unsaved edit in the field is not sent. When the reply has the dissolved code,
            // updateGroupWithTeachers returns to the group list.
            self->updateGroupWithTeachers({}, {}, group ? group->groupId : foundation::Value(),
                                          group ? outside_text::text(group->groupName) : std::string());
        },
        nullptr);
}

// Sends only the group id. The reply's content is not read: its arrival is enough to reload the
// group list and go back.
void GGSetupGroupViewController::exitGroup() {
    foundation::Dictionary parameters;
    parameters["gId"] = setupGroupTextOrEmpty(groupItem_ ? groupItem_->groupId : foundation::Value());
    std::weak_ptr<GGSetupGroupViewController> weak = selfScreen();
    ScreenRequest::get(kExitPath, foundation::Value(std::move(parameters))).send(*this, [weak](ReplyEnvelope&) {
        auto self = weak.lock();
        if (!self) return;
        foundation::NotificationCenter::defaultCenter().post(NOTI_RELOAD_GROUP_LIST, foundation::Value(self));
        self->popToGroupListController();
    });
}

// Goes back to the first group list found among the navigation controller's screens. If there is
// none, the current screen stays.
void GGSetupGroupViewController::popToGroupListController() {
    auto nav = navigationController();
    if (!nav) return;
    for (const auto& screen : nav->viewControllers()) {
        if (std::dynamic_pointer_cast<GGGroupListViewController>(screen)) {
            nav->popToViewController(screen.get(), true);
            // Returns at once so that the loop does not go on over a list of screens the pop may
            // have changed.
            return;
        }
    }
}

// Fills in one id, uid for a user or sid for a student, which tells the page which kind of person
// to show. A null or other member opens nothing.
void GGSetupGroupViewController::pushToProfilecontrollerWithUser(const Member& member) {
    FeatureRoutes::UserPageIds ids;
    if (auto user = std::dynamic_pointer_cast<GGUserItem>(member)) {
        ids.uid = user->userId;
    } else if (auto student = std::dynamic_pointer_cast<GGStudentItem>(member)) {
        ids.sid = student->studnetId;
    } else {
        return;
    }
    if (auto nav = navigationController()) nav->pushViewController(FeatureRoutes::userPage(ids), true);
}
