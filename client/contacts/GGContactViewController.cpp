/*
 * Runs the contact list as an address book or as one of three choosers, depending on contactType_.
 * Cached and fetched replies both pass through handleContactGroups, which rebuilds groups_, the
 * ticks in selectedMember_ and the flat allContactMembers_. The table methods read that state,
 * with section 0 for the discussion groups and one section for each class after it. Taps change
 * the ticks or the open classes, then reload the section; in a chooser the right button is rebuilt
 * as well, and pressing it hands over the result.
 */
#include "contacts/GGContactViewController.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/LaunchServices.h"
#include "contacts/GGContactFirstSectionCell.h"
#include "core/GGStudentItem.h"
#include "core/GGUserItem.h"
#include "core/OutsideText.h"
#include "core/SessionStore.h"
#include "kit/GGLoadingView.h"
#include "kit/ShownText.h"
#include "services/AnalyticsReporter.h"
#include "ui/NavigationController.h"

namespace {

const char* titleOf(int type) {
    switch (type) {
        case GGContactViewController::kCreateGroup: return "创建讨论组";
        case GGContactViewController::kChooseMembers: return "选择联系人";
        case GGContactViewController::kChooseInvitees: return "提醒谁参加";
        default: return "通讯录";
    }
}

// No user and a role that reads as 0 give the same answer, so callers treat both alike.
long long contactRoleOf(const std::shared_ptr<GGUserItem>& user) { return user ? user->role.integerValue() : 0; }

bool contactHasItems(const auto& list) { return list && !list->empty(); }

}  // namespace

GGContactViewController::~GGContactViewController() = default;

std::shared_ptr<GGContactViewController> GGContactViewController::selfScreen() {
    return std::static_pointer_cast<GGContactViewController>(shared_from_this());
}

// --- Loading the view -------------------------------------------------------------------

void GGContactViewController::viewDidLoad() {
    FirstBaseViewController::viewDidLoad();
    // The table comes first because setupSubViews uses tableView_ without checking it.
    setupTableView(view()->bounds());
    setupSubViews();
    setupSearchBar();
    startLoading();
}

void GGContactViewController::setupSubViews() {
    configTitleViewWithText(titleOf(contactType_));
    std::weak_ptr<GGContactViewController> weak = selfScreen();
    // The address book is left by popping it from the navigation stack, a chooser by dismissing
    // it. Both handlers hold the screen weakly, since the screen owns the buttons that keep them.
    if (contactType_ == kAddressBook) {
        configLeftItemWithImgNornalName("btn_back_normal", "btn_back_selected", [weak] {
            auto self = weak.lock();
            if (!self) return;
            self->setHidesBottomBarWhenPushed(false);
            if (auto nav = self->navigationController()) nav->popViewController(true);
        });
        setupInviteItem();
        tableView_->setTableHeaderView(searchBar_);
        setTableFooterView();
        return;
    }
    configLeftItemWithImgNornalName("btn_back_normal", "btn_back_selected", [weak] {
        if (auto self = weak.lock()) self->dismissViewController(true);
    });
    if (contactType_ == kCreateGroup) tableView_->setTableHeaderView(groupNameHeaderView());
    setupRightButton();
}

// --- The list --------------------------------------------------------------------------

void GGContactViewController::loadContactList(bool reset) {
    // The cached list is shown before the request goes out. The flag is read after that, so it
    // reflects what handling the cached list left behind, and while it is set no request is made.
    loadContacFromDB();
    if (!hasShowFailureClass_) requestContactList(reset);
}

void GGContactViewController::contactListEnded(bool current) {
    // A request of a former session says nothing about the list a newer one is loading.
    if (!current) return;
    if (tableView_) tableView_->tableViewDidFinishedLoading();
    GGLoadingView::hideAllLoadingViews(view());
}

void GGContactViewController::contactGroupsArrived(const foundation::Value& groups, bool reset) {
    handleContactGroups(groups, reset);
}

void GGContactViewController::loadContacFromDB() {
    // Handled as a reset, so the cached classes replace the ones on screen instead of being added
    // to them.
    if (auto cached = cachedContactGroups()) handleContactGroups(*cached, true);
}

// With reset a non-empty list replaces everything; without it the classes are appended. An empty
// list, or a value that is no array, leaves the present classes in place even on a reset and goes
// to checkFailureClass instead.
void GGContactViewController::handleContactGroups(const foundation::Value& groupList, bool reset) {
    const foundation::Array* list = groupList.asArray();
    const bool empty = !list || list->empty();
    // The ticks of the list being replaced, by class id, so the new list keeps them.
    std::map<std::string, std::set<std::string>> previousTicks;
    // Tells a reload from a first load. On a first load the ticks come from selectedMembers_; on a
    // reload they come from what was ticked before. If 7 is preset and the user unticks it, its
    // class still has an entry in previousTicks, now without 7, so the reload does not tick it
    // again. A class that is new in the reload falls back to the preset.
    bool hadList = false;
    if (!empty && reset) {
        hadList = !groups_.empty();
        for (const auto& [groupId, ticked] : selectedMember_) {
            auto& ids = previousTicks[groupId];
            // Ids are kept instead of records, because the reply is parsed into new objects that
            // would never equal the old pointers.
            for (const auto& m : ticked) ids.insert(memberId(m.get()));
        }
        groups_.clear();
        // Holds plain pointers into groups_, so it must be emptied with it; a leftover address
        // could otherwise match a new group. As a result all classes are closed after a reset.
        showingGroups_.clear();
        selectedMember_.clear();
        allContactMembers_.clear();
    }
    hasShowFailureClass_ = false;
    if (empty) checkFailureClass();

    auto me = SessionStore::currentUser();
    const std::string myId = me ? outside_text::text(me->userId) : std::string();
    std::set<std::string> known;
    for (const auto& m : allContactMembers_) known.insert(memberId(m.get()));
    const std::set<std::string> preset(selectedMembers_.begin(), selectedMembers_.end());

    if (list) {
        for (const auto& dictionary : *list) {
            auto group = GGContactGroupItem::createByParameters(dictionary);
            groups_.push_back(group);
            const std::string groupId = group->contactGroupId.description();
            auto& ticked = selectedMember_[groupId];
            ticked.clear();
            auto previous = previousTicks.find(groupId);
            const std::set<std::string>& wanted =
                hadList && previous != previousTicks.end() ? previous->second : preset;

            dropRepeatedMembers(*group);
            auto& members = *group->contactMembers();
            for (auto it = members.begin(); it != members.end();) {
                const std::string id = memberId(it->get());
                if (isChooser()) {
                    // Users cannot choose themselves. erase returns the next element, so the loop
                    // continues without stepping: from [me, A, B] it goes straight on to A.
                    if (!myId.empty() && id == myId) {
                        it = members.erase(it);
                        continue;
                    }
                    if (wanted.count(id)) ticked.push_back(*it);
                }
                // A teacher of two classes stays listed under both but enters the flat list once.
                if (known.insert(id).second) allContactMembers_.push_back(*it);
                ++it;
            }
        }
    }
    if (isChooser()) setupRightButton();
    if (tableView_) tableView_->reloadData();
}

void GGContactViewController::checkFailureClass() {
    if (SessionStore::currentUser()) showEmptyListPrompt(true);
}

void GGContactViewController::groupChatCountArrived(const foundation::Value& reply) {
    groupBagde_ = GGGroupBadgeItem::creatByParameters(reply);
    // Both the presence of this row and its texts depend on groupBagde_, so the section is
    // reloaded as soon as the new counts are stored.
    if (tableView_) tableView_->reloadSections({0}, ui::TableViewRowAnimation::None);
    auto me = SessionStore::currentUser();
    const long long role = contactRoleOf(me);
    if (role == 0 && groupBagde_->groupCount.integerValue() == 0) {
        LaunchServices::didReadGroupChat();
        return;
    }
    // With a class, or with role 2, 3 or 4, the unread count decides: 5 messages raise the mark
    // and 0 clears it. For anyone else who gets this far the mark stays as it is.
    if ((me && contactHasItems(me->classItems)) || role == 2 || role == 3 || role == 4) {
        if (groupBagde_->messageCount.integerValue() != 0) {
            LaunchServices::groupChatHasMoreInfomation();
        } else {
            LaunchServices::didReadGroupChat();
        }
    }
}

// selectedMember_ is not cleared here, but with no groups left its entries are not counted, and
// the next load starts again from selectedMembers_.
void GGContactViewController::reSetContact() {
    LaunchServices::didReadGroupChat();
    groups_.clear();
    showingGroups_.clear();
    allContactMembers_.clear();
    if (tableView_) tableView_->reloadData();
}

// --- Ticks -----------------------------------------------------------------------------

std::vector<GGContactViewController::Member>& GGContactViewController::tickedList(const GGContactGroupItem& group) {
    // Creates an empty entry for a class without one, so it suits changes; the const queries below
    // use find to leave the map as it is.
    return selectedMember_[group.contactGroupId.description()];
}

bool GGContactViewController::isTicked(const GGContactGroupItem& group, const Member& member) const {
    auto it = selectedMember_.find(group.contactGroupId.description());
    if (it == selectedMember_.end()) return false;
    // Compares records by pointer, so the same teacher in two classes is ticked separately in
    // each.
    return std::find(it->second.begin(), it->second.end(), member) != it->second.end();
}

bool GGContactViewController::isGroupTicked(const GGContactGroupItem& group) const {
    auto it = selectedMember_.find(group.contactGroupId.description());
    const std::size_t members = const_cast<GGContactGroupItem&>(group).contactMembers()->size();
    // The check for members keeps an empty class from appearing fully ticked, as 0 >= 0 would
    // hold. The const_cast above is needed because contactMembers() may create its list on first
    // read.
    return members > 0 && it != selectedMember_.end() && it->second.size() >= members;
}

int GGContactViewController::getSelectedCount() const {
    std::size_t n = 0;
    // Goes through the groups instead of the map, so ticks of classes no longer listed do not
    // count.
    for (const auto& group : groups_) {
        auto it = selectedMember_.find(group->contactGroupId.description());
        if (it != selectedMember_.end()) n += it->second.size();
    }
    return static_cast<int>(n);
}

void GGContactViewController::toggleMember(const std::shared_ptr<GGContactGroupItem>& group, const Member& member,
                                           int section) {
    if (!group || !member) return;
    auto& ticked = tickedList(*group);
    auto it = std::find(ticked.begin(), ticked.end(), member);
    if (it != ticked.end()) {
        ticked.erase(it);
    } else {
        ticked.push_back(member);
    }
    // The reload makes the table ask for these cells again, which updates the member's tick and
    // the heading's together.
    if (tableView_) tableView_->reloadSections({section}, ui::TableViewRowAnimation::None);
    setupRightButton();
}

void GGContactViewController::didSelectMember(const Member& member, const ui::IndexPath& path) {
    if (!isChooser()) return;
    toggleMember(groupOfSection(path.section), member, path.section);
}

void GGContactViewController::didSelectedContactGroup(const std::shared_ptr<GGContactGroupItem>& group,
                                                      const ui::IndexPath& path) {
    if (!group) return;
    auto& ticked = tickedList(*group);
    if (isGroupTicked(*group)) {
        ticked.clear();
    } else {
        // A partly ticked class becomes fully ticked: with 2 of 5 ticked, 3 are added, and the
        // next tap clears all 5. Skipping those already present matters because isGroupTicked
        // compares sizes, and duplicates would make a class look complete too early.
        for (const auto& m : *group->contactMembers())
            if (std::find(ticked.begin(), ticked.end(), m) == ticked.end()) ticked.push_back(m);
    }
    if (tableView_) tableView_->reloadSections({path.section}, ui::TableViewRowAnimation::None);
    setupRightButton();
}

void GGContactViewController::setupRightButton() {
    if (!isChooser()) return;
    const int n = getSelectedCount();
    const std::string base = contactType_ == kChooseInvitees ? "选择" : "开始";
    const std::string title = n > 0 ? fmt::format("{}({})", base, n) : base;
    std::weak_ptr<GGContactViewController> weak = selfScreen();
    // An invitee chooser that opened with a preset may be confirmed with nobody ticked, which lets
    // the user take back the earlier choice. The handler captures this value, so the button must
    // be rebuilt after each change of ticks; the title alone would not be enough.
    const bool runs = n > 0 || (contactType_ == kChooseInvitees && !selectedMembers_.empty());
    configRightItemWithTitle(title, [weak, runs] {
        auto self = weak.lock();
        if (self && runs) self->rightButtonAction();
    });
}

void GGContactViewController::rightButtonAction() {
    GGContactViewControllerDelegate::Students students;
    GGContactViewControllerDelegate::Teachers teachers;
    std::vector<std::string> studentIds, teacherIds;
    std::set<std::string> seen;
    for (const auto& group : groups_) {
        auto it = selectedMember_.find(group->contactGroupId.description());
        if (it == selectedMember_.end()) continue;
        for (const auto& member : it->second) {
            const std::string id = memberId(member.get());
            // A teacher of two classes ticked in both is still one person.
            if (!id.empty() && !seen.insert(id).second) continue;
            if (auto user = std::dynamic_pointer_cast<GGUserItem>(member)) {
                teachers.push_back(user);
                if (!id.empty()) teacherIds.push_back(id);
            } else if (auto student = std::dynamic_pointer_cast<GGStudentItem>(member)) {
                students.push_back(student);
                if (!id.empty()) studentIds.push_back(id);
            }
        }
    }
    // Creating a group sends the ids and leaves the screen open at this point; the other choosers
    // report to the delegate and close at once.
    if (contactType_ == kCreateGroup) {
        if (!studentIds.empty() || !teacherIds.empty()) postGroupInformationStudents(studentIds, teacherIds);
        return;
    }
    if (auto d = delegate()) {
        d->didSelectedMembers(students, teachers);
        d->didSelectedWithSelectedMember(selectedMember_, students, teachers);
    }
    dismissViewController(true);
}

// --- The table -------------------------------------------------------------------------

std::shared_ptr<GGContactGroupItem> GGContactViewController::groupOfSection(int section) const {
    // Section 0 is the discussion row, so section 1 is groups_[0]. With 3 classes, section 3 gives
    // groups_[2] and section 4 gives null. Testing for less than 1 first keeps the cast to an
    // unsigned index from wrapping.
    if (section < 1 || static_cast<std::size_t>(section - 1) >= groups_.size()) return nullptr;
    return groups_[static_cast<std::size_t>(section - 1)];
}

bool GGContactViewController::isShowing(const GGContactGroupItem& group) const {
    return showingGroups_.count(&group) > 0;
}

bool GGContactViewController::showsFirstSection() const {
    if (contactType_ != kAddressBook) return false;
    auto me = SessionStore::currentUser();
    const long long role = contactRoleOf(me);
    // Role 0 sees the row once the reply reports at least one group. An approved user of role 3
    // sees it regardless of the flag, and the rest see it unless hasShowFailureClass_ is set.
    if (role == 0) return groupBagde_ && groupBagde_->groupCount.integerValue() != 0;
    if (role == 3 && me && me->isApproved) return true;
    return !hasShowFailureClass_;
}

std::optional<int> GGContactViewController::numberOfSectionsInTableView(ui::TableView& table) {
    if (isSearchTable(table)) return 1;
    // Section 0 is counted even when it has no rows, so the class numbering does not shift.
    return static_cast<int>(groups_.size()) + 1;
}

int GGContactViewController::numberOfRowsInSection(ui::TableView& table, int section) {
    if (isSearchTable(table)) return static_cast<int>(filteredCitiesArray_.size());
    if (section == 0) return showsFirstSection() ? 1 : 0;
    auto group = groupOfSection(section);
    if (!group || group->contactMembers()->empty()) return 0;
    // The heading takes one row and an open class adds its members: 5 members give 6 rows open and
    // 1 closed.
    return 1 + (isShowing(*group) ? static_cast<int>(group->contactMembers()->size()) : 0);
}

std::shared_ptr<ui::TableViewCell> GGContactViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                  const ui::IndexPath& path) {
    if (isSearchTable(table)) {
        const auto row = static_cast<std::size_t>(path.row);
        return memberCell(table, path, row < filteredCitiesArray_.size() ? filteredCitiesArray_[row] : nullptr, false);
    }
    if (path.section == 0) {
        auto cell = std::dynamic_pointer_cast<GGContactFirstSectionCell>(
            table.dequeueReusableCellWithIdentifier(GGContactFirstSectionCell::kReuseIdentifier));
        if (!cell) {
            cell = GGContactFirstSectionCell::cellFromNib();
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        }
        // Until the counts have arrived both numbers are 0, which gives the plain title and no
        // badge.
        const long long groups = groupBagde_ ? groupBagde_->groupCount.integerValue() : 0;
        const long long unread = groupBagde_ ? groupBagde_->messageCount.integerValue() : 0;
        if (auto forum = cell->forumLabel.lock())
            forum->setText(groups != 0 ? fmt::format("{}个讨论组", groups) : "讨论组");
        // Visibility is set both ways on each pass, since a reused cell may still show an earlier
        // badge.
        if (auto badge = cell->badgeImageView.lock()) badge->setHidden(unread == 0);
        if (auto count = cell->groupMessageLabel.lock()) {
            count->setHidden(unread == 0);
            count->setText(unread != 0 ? fmt::format("{}", unread) : std::string());
        }
        return cell;
    }
    auto group = groupOfSection(path.section);
    if (path.row == 0 || !group)
        return groupCell(table, path, group, group && isShowing(*group), group && isGroupTicked(*group));
    const auto& members = *group->contactMembers();
    // Row 0 is the heading, so row 1 is the first member. An index past the end gives a row
    // without a member instead of reading outside the list.
    const auto index = static_cast<std::size_t>(path.row - 1);
    Member member = index < members.size() ? members[index] : nullptr;
    return memberCell(table, path, member, member && isTicked(*group, member));
}

std::optional<double> GGContactViewController::heightForRowAtIndexPath(ui::TableView& table,
                                                                       const ui::IndexPath& path) {
    if (isSearchTable(table)) return GGContactCell::kRowHeight;
    if (path.section == 0) return GGContactFirstSectionCell::kRowHeight;
    return path.row == 0 ? GGContactGroupCell::kRowHeight : GGContactCell::kRowHeight;
}

void GGContactViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    if (auto v = view()) v->endEditing(true);
    table.deselectRowAtIndexPath(path, true);
    if (isSearchTable(table)) {
        const auto row = static_cast<std::size_t>(path.row);
        // In a chooser, tapping a search result opens nothing and changes no tick.
        if (!isChooser() && row < filteredCitiesArray_.size())
            address_book::openMemberPage(*this, filteredCitiesArray_[row], true);
        return;
    }
    if (path.section == 0) {
        services::AnalyticsReporter::shared().event("addressbook_forum_inlet");
        openGroupList();
        return;
    }
    auto group = groupOfSection(path.section);
    if (!group) return;
    if (path.row == 0) {
        // The open state changes before the reload, because numberOfRowsInSection reads it to
        // decide how many rows the section now has.
        if (isShowing(*group)) {
            showingGroups_.erase(group.get());
        } else {
            showingGroups_.insert(group.get());
        }
        table.reloadSections({path.section}, ui::TableViewRowAnimation::Fade);
        return;
    }
    const auto& members = *group->contactMembers();
    const auto index = static_cast<std::size_t>(path.row - 1);
    if (index >= members.size()) return;
    // A tap anywhere on a member row does the same in a chooser as its tick box; in the address
    // book it opens the member's page.
    if (isChooser()) {
        toggleMember(group, members[index], path.section);
    } else {
        address_book::openMemberPage(*this, members[index], true);
    }
}

void GGContactViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // Scrolling any other view, such as the search results, neither closes the keyboard nor
    // reaches the main table's own scroll handling.
    if (&scrollView != tableView_.get()) return;
    if (auto v = view()) v->endEditing(true);
    tableView_->tableViewDidScroll(scrollView);
}
