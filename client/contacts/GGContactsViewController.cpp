/*
 * Fills a two-level table from class data and turns ticks on its rows into a delivery to a
 * delegate or a new discussion group. The cached list goes in first and the server's answer
 * replaces or extends it; both pass through initContactWithData, which rebuilds the groups, prunes
 * the ticks and reloads the table. groups_ and showing_ run in parallel by section, while checked_
 * is keyed by class and so lives through a reload. Taps change showing_ or checked_ first and
 * reload the section afterwards, because the cells and row counts are computed from that state.
 * contactType_ decides which of these paths a tap or the right bar button takes.
 */
#include "contacts/GGContactsViewController.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/LaunchServices.h"
#include "core/GGStudentItem.h"
#include "core/GGUserItem.h"
#include "core/OutsideText.h"
#include "core/SessionStore.h"
#include "kit/GGLoadingView.h"
#include "kit/ShownText.h"
#include "services/AnalyticsReporter.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"

namespace {

// Values without a case of their own share the default title, and for them creatGroupAction ends
// without delivering anything.
const char* contactsTitleOf(int type) {
    switch (type) {
        case GGContactsViewController::kAddressBook: return "通讯录";
        case GGContactsViewController::kCreateGroup: return "创建讨论组";
        case GGContactsViewController::kChoosePostReaders: return "提醒谁参加";
        default: return "选择联系人";
    }
}

}  // namespace

GGContactsViewController::~GGContactsViewController() = default;

// Needs the screen to be owned by a shared_ptr already, so it cannot be used from the constructor.
// Callbacks keep the result as a weak_ptr, which lets the screen go while a button still holds its
// handler.
std::shared_ptr<GGContactsViewController> GGContactsViewController::selfScreen() {
    return std::static_pointer_cast<GGContactsViewController>(shared_from_this());
}

// Gives the key under which a section's ticks are kept in checked_. A class with id 7 gives "7",
// and the third group without an id gives "#2". Out of range gives an empty key; the methods that
// add ticks check the range first, so nothing is stored under it.
std::string GGContactsViewController::classKey(int section) const {
    if (section < 0 || static_cast<std::size_t>(section) >= groups_.size()) return "";
    const std::string id = outside_text::text(groups_[static_cast<std::size_t>(section)]->contactGroupId);
    // A class the server sent without id keeps its ticks by its place.
    return id.empty() ? fmt::format("#{}", section) : id;
}

// --- Loading the view -------------------------------------------------------------------

void GGContactsViewController::viewDidLoad() {
    FirstBaseViewController::viewDidLoad();
    auto root = view();
    setupTableView(ui::Rect(0, 0, 320, root->bounds().height() - 44));
    tableView_->setSeparatorInset({0, 0, 0, 0});
    // The bar stands over the list, which starts below it once there are classes to search.
    searchBar_->setHidden(true);
    root->addSubview(searchBar_);

    setTableFooterView();
    setupSearchBar();

    configTitleViewWithText(contactsTitleOf(contactType_));
    if (contactType_ == kAddressBook) {
        setupInviteItem();
    } else {
        // The choosers take the full height of the view, replacing the frame set above, which
        // leaves 44 points free at the bottom.
        tableView_->setFrame(root->bounds());
        std::weak_ptr<GGContactsViewController> weak = selfScreen();
        configLeftItemWithImgNornalName("btn_back_normal", "btn_back_selected", [weak] {
            if (auto self = weak.lock()) self->leave();
        });
        // The name field is the table's header view, so it scrolls with the list instead of taking
        // a fixed strip above it.
        if (contactType_ == kCreateGroup) tableView_->setTableHeaderView(groupNameHeaderView());
        setupRightButton();
    }
    // Comes last because initContactWithData uses tableView_ and searchBar_ without a null check,
    // and both must be in place before a list can arrive.
    startLoading();
}

// The way out has to match the way in: with fromPostView_ set the screen is popped from a
// navigation stack, otherwise it is dismissed as a presented screen. The opener must therefore set
// the flag to suit how it shows the screen.
void GGContactsViewController::leave() {
    if (fromPostView_) {
        if (auto nav = navigationController()) nav->popViewController(true);
    } else {
        dismissViewController(true);
    }
}

// --- The list --------------------------------------------------------------------------

void GGContactsViewController::loadContactList(bool reset) {
    // The cached classes are put up before the request, so there is something to read while the
    // server is asked.
    loadContacFromDB();
    GGLoadingView::hideAllLoadingViews(view());
    // Set before the request goes out: if the request ended at once, contactListEnded would clear
    // the flag first and a later assignment would leave it stuck on.
    loading_ = true;
    requestContactList(reset);
}

// Ends the loading state whether or not the reply is still current, hence the ignored argument.
// The table may not exist yet if the view has not loaded.
void GGContactsViewController::contactListEnded(bool) {
    loading_ = false;
    if (tableView_) tableView_->tableViewDidFinishedLoading();
}

// A reset with a filled list replaces what is shown, and without reset the new classes are
// appended. An empty or malformed answer clears nothing here, so groups from the cache stay in
// groups_. checked_ is left alone on purpose of the pruning in initContactWithData, which needs
// the old ticks.
void GGContactsViewController::contactGroupsArrived(const foundation::Value& groups, bool reset) {
    const foundation::Array* list = groups.asArray();
    if (list && !list->empty() && reset) {
        groups_.clear();
        showing_.clear();
        allContactMembers_.clear();
    }
    initContactWithData(groups);
}

// Empties the lists even when there is no cached row. In that case initContactWithData is not
// reached, so the ticks wait unpruned for the server's list.
void GGContactsViewController::loadContacFromDB() {
    groups_.clear();
    showing_.clear();
    allContactMembers_.clear();
    if (auto cached = cachedContactGroups()) initContactWithData(*cached);
}

// Appends to groups_ rather than replacing it, so a caller that wants a fresh list clears groups_,
// showing_ and allContactMembers_ together beforehand. The steps are layout, appending, pruning of
// ticks, then the button and the table, which both read the pruned state.
void GGContactsViewController::initContactWithData(const foundation::Value& groupList) {
    const foundation::Array* list = groupList.asArray();
    if (contactType_ == kAddressBook) {
        if (list && !list->empty()) {
            searchBar_->setHidden(false);
            ui::Rect frame = tableView_->frame();
            // The bottom edge is kept and only the top moves, so running this for the cached list
            // and again for the server's gives the same frame. With a search bar ending at 44 and
            // a table ending at 500, the height is 456 both times.
            const double bottom = frame.origin.y + frame.height();
            frame.origin.y = searchBar_->frame().origin.y + searchBar_->frame().height();
            frame.size.height = bottom - frame.origin.y;
            tableView_->setFrame(frame);
        } else {
            searchBar_->setHidden(true);
            tableView_->setTableHeaderView(nullptr);
            tableView_->setFrame(ui::Rect(0, 0, 320, view()->bounds().height() - 44));
            checkFailureClass();
        }
    }
    // Seeded with the people already collected, so that someone in two classes, or in an appended
    // list too, enters allContactMembers_ once.
    std::set<std::string> known;
    for (const auto& m : allContactMembers_) known.insert(memberId(m.get()));
    if (list) {
        bool first = true;
        for (const auto& dictionary : *list) {
            // Entries that are not dictionaries are skipped before anything is pushed, which keeps
            // groups_ and showing_ the same length and aligned by index.
            if (!dictionary.isDictionary()) continue;
            auto group = GGContactGroupItem::createByParameters(dictionary);
            dropRepeatedMembers(*group);
            for (const auto& m : *group->contactMembers())
                if (known.insert(memberId(m.get())).second) allContactMembers_.push_back(m);
            groups_.push_back(group);
            // The first class of each list starts open and the others closed.
            showing_.push_back(first);
            first = false;
        }
    }
    // Ticks outlive the list they were made on, by class id; those of people no longer
    // listed go.
    std::map<std::string, std::set<std::string>> kept;
    // Rebuilds the ticks from the listed members instead of deleting stale ones. If 11 and 12 were
    // ticked in class 7 and the class now holds 11 and 13, only 11 remains. Two groups with the
    // same class id add to one set.
    for (int s = 0; s < static_cast<int>(groups_.size()); ++s) {
        auto previous = checked_.find(classKey(s));
        if (previous == checked_.end()) continue;
        auto& ticks = kept[classKey(s)];
        for (const auto& m : *groups_[static_cast<std::size_t>(s)]->contactMembers())
            if (previous->second.count(memberId(m.get()))) ticks.insert(memberId(m.get()));
    }
    checked_ = std::move(kept);
    // Pruning may have lowered the count, so the button's title and enabled state are worked out
    // again.
    if (contactType_ != kAddressBook) setupRightButton();
    tableView_->reloadData();
}

// Unlike a reload, this drops the ticks as well, so nothing chosen before carries over to the next
// list.
void GGContactsViewController::reSetContact() {
    LaunchServices::didReadGroupChat();
    groups_.clear();
    showing_.clear();
    checked_.clear();
    if (tableView_) tableView_->reloadData();
}

// --- Ticks -----------------------------------------------------------------------------

bool GGContactsViewController::isShowing(int section) const {
    // A section beyond showing_ counts as closed, which spares the callers a range check of their
    // own.
    return section >= 0 && static_cast<std::size_t>(section) < showing_.size() &&
           showing_[static_cast<std::size_t>(section)];
}

bool GGContactsViewController::isChecked(int section, const Member& member) const {
    auto it = checked_.find(classKey(section));
    return it != checked_.end() && it->second.count(memberId(member.get())) > 0;
}

// Adds up ticks, not people: someone ticked in two classes adds two, though creatGroupAction
// passes that person on once. Empty sets left behind by unticking add nothing.
int GGContactsViewController::getSelectedCount() const {
    int n = 0;
    for (const auto& [key, ids] : checked_) n += static_cast<int>(ids.size());
    return n;
}

// Has to run after each change of checked_, since the title and rightEnabled_ are snapshots. Three
// ticks give "开始(3)", none gives the bare word. The item itself stays tappable; the handler checks
// rightEnabled_ at the time of the tap.
void GGContactsViewController::setupRightButton() {
    const char* word = contactType_ == kChoosePostReaders ? "选择" : "开始";
    const int n = getSelectedCount();
    rightEnabled_ = n > 0;
    std::weak_ptr<GGContactsViewController> weak = selfScreen();
    configRightItemWithTitle(n > 0 ? fmt::format("{}({})", word, n) : std::string(word), [weak] {
        auto self = weak.lock();
        if (self && self->rightEnabled_) self->creatGroupAction();
    });
}

void GGContactsViewController::setCheckedButtonStateIndexPath(const ui::IndexPath& path) {
    if (path.section < 0 || static_cast<std::size_t>(path.section) >= groups_.size()) return;
    const auto& members = *groups_[static_cast<std::size_t>(path.section)]->contactMembers();
    // Row 0 is the class row, so member n stands in row n + 1. For row 0 the subtraction wraps to
    // a huge index, which the check below turns away before any access.
    const auto index = static_cast<std::size_t>(path.row - 1);
    if (path.row < 1 || index >= members.size()) return;
    auto& ticks = checked_[classKey(path.section)];
    const std::string id = memberId(members[index].get());
    // erase returns how many ids it removed: 1 means the member was ticked and now is not, 0 means
    // the tick has to be added.
    if (!ticks.erase(id)) ticks.insert(id);
    reloadSectionAfterTick(path.section);
}

// Ticks the whole class, or clears it if it was complete. With two of three members ticked a tap
// ticks all three, and the next tap leaves none. An empty class returns early, because all_of is
// true for an empty range.
void GGContactsViewController::clickCheckButtonWithSection(int section) {
    if (section < 0 || static_cast<std::size_t>(section) >= groups_.size()) return;
    const auto& members = *groups_[static_cast<std::size_t>(section)]->contactMembers();
    if (members.empty()) return;
    auto& ticks = checked_[classKey(section)];
    const bool all = std::all_of(members.begin(), members.end(),
                                 [&](const Member& m) { return ticks.count(memberId(m.get())) > 0; });
    ticks.clear();
    if (!all)
        for (const auto& m : members) ticks.insert(memberId(m.get()));
    reloadSectionAfterTick(section);
}

// Reloads the whole section, not just the tapped row, because the class row shows a tick of its
// own that depends on all its members.
void GGContactsViewController::reloadSectionAfterTick(int section) {
    tableView_->beginUpdates();
    tableView_->reloadSections({section}, ui::TableViewRowAnimation::None);
    tableView_->endUpdates();
    setupRightButton();
}

// The member is found again from the path, so the path has to be one of the main table with its
// class row counted.
void GGContactsViewController::didSelectMember(const Member&, const ui::IndexPath& path) {
    setCheckedButtonStateIndexPath(path);
}

void GGContactsViewController::didSelectedContactGroup(const std::shared_ptr<GGContactGroupItem>&,
                                                       const ui::IndexPath& path) {
    clickCheckButtonWithSection(path.section);
}

// --- Confirmation ----------------------------------------------------------------------

void GGContactsViewController::creatGroupAction() {
    GGContactViewControllerDelegate::Students pupils;
    GGContactViewControllerDelegate::Teachers teachers;
    std::vector<std::string> pupilIds, teacherIds;
    std::set<std::string> delivered;
    for (int s = 0; s < static_cast<int>(groups_.size()); ++s) {
        for (const auto& member : *groups_[static_cast<std::size_t>(s)]->contactMembers()) {
            if (!isChecked(s, member)) continue;
            const std::string id = memberId(member.get());
            // A person ticked in two classes goes once.
            if (!id.empty() && !delivered.insert(id).second) continue;
            auto pupil = std::dynamic_pointer_cast<GGStudentItem>(member);
            auto teacher = std::dynamic_pointer_cast<GGUserItem>(member);
            if (contactType_ == kChoosePostReaders) {
                if (pupil) pupils.push_back(pupil);
                if (teacher) teachers.push_back(teacher);
            } else if (contactType_ == kCreateGroup && !id.empty()) {
                (pupil ? pupilIds : teacherIds).push_back(id);
            }
        }
    }
    if (contactType_ == kCreateGroup) {
        if (pupilIds.empty() && teacherIds.empty()) return;
        postGroupInformationStudents(pupilIds, teacherIds);
        return;
    }
    if (contactType_ != kChoosePostReaders || (pupils.empty() && teachers.empty())) return;
    // The delegate hears of the choice before the screen goes away. If there is no delegate, the
    // screen still closes.
    if (auto d = delegate()) d->didSelectedMembers(pupils, teachers);
    leave();
}

// --- The table -------------------------------------------------------------------------

std::optional<int> GGContactsViewController::numberOfSectionsInTableView(ui::TableView& table) {
    if (isSearchTable(table)) return 1;
    return static_cast<int>(groups_.size());
}

int GGContactsViewController::numberOfRowsInSection(ui::TableView& table, int section) {
    if (isSearchTable(table)) return static_cast<int>(filteredCitiesArray_.size());
    if (section < 0 || static_cast<std::size_t>(section) >= groups_.size()) return 0;
    const auto count = groups_[static_cast<std::size_t>(section)]->contactMembers()->size();
    // The class row stays when a group is closed. A class of five members has six rows open and
    // one closed.
    return 1 + (isShowing(section) ? static_cast<int>(count) : 0);
}

std::shared_ptr<ui::TableViewCell> GGContactsViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                   const ui::IndexPath& path) {
    auto member = [&](const Member& m, bool ticked) {
        auto cell = memberCell(table, path, m, ticked);
        if (auto check = cell->checkButton.lock()) {
            // People named in selectedMembers_ show a fixed checkbox in this mode. Both properties
            // are set for the other members too, so a cell that showed such a person before does
            // not keep the disabled state.
            const bool preset = contactType_ == kChoosePostReaders && m &&
                                std::find(selectedMembers_.begin(), selectedMembers_.end(), memberId(m.get())) !=
                                    selectedMembers_.end();
            check->setEnabled(!preset);
            check->setImage(preset ? ui::Image::named("icon_checkbox_1") : ui::Image(), ui::ControlState::Disabled);
        }
        return std::static_pointer_cast<ui::TableViewCell>(cell);
    };
    if (isSearchTable(table)) {
        const auto row = static_cast<std::size_t>(path.row);
        return member(row < filteredCitiesArray_.size() ? filteredCitiesArray_[row] : nullptr, false);
    }
    // A path outside the current groups gets a cell without a member instead of an access past the
    // end.
    if (path.section < 0 || static_cast<std::size_t>(path.section) >= groups_.size()) return member(nullptr, false);
    const auto& group = groups_[static_cast<std::size_t>(path.section)];
    const auto& members = *group->contactMembers();
    if (path.row == 0) {
        // The test for an empty class is needed because all_of is true for no elements, which
        // would show a class without members as ticked.
        const bool all = !members.empty() && std::all_of(members.begin(), members.end(),
                                                         [&](const Member& m) { return isChecked(path.section, m); });
        return groupCell(table, path, group, isShowing(path.section), all);
    }
    const auto index = static_cast<std::size_t>(path.row - 1);
    const Member shown = index < members.size() ? members[index] : nullptr;
    return member(shown, shown && isChecked(path.section, shown));
}

std::optional<double> GGContactsViewController::heightForRowAtIndexPath(ui::TableView& table,
                                                                        const ui::IndexPath& path) {
    if (isSearchTable(table) || path.row != 0) return GGContactCell::kRowHeight;
    return GGContactGroupCell::kRowHeight;
}

void GGContactsViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    if (auto v = view()) v->endEditing(true);
    table.deselectRowAtIndexPath(path, true);
    if (isSearchTable(table)) {
        const auto row = static_cast<std::size_t>(path.row);
        if (contactType_ == kAddressBook && row < filteredCitiesArray_.size())
            address_book::openMemberPage(*this, filteredCitiesArray_[row], false);
        return;
    }
    if (path.section < 0 || static_cast<std::size_t>(path.section) >= groups_.size()) return;
    if (path.row == 0) {
        services::AnalyticsReporter::shared().event("addressbook_group_user");
        // Flipped before the reload, since numberOfRowsInSection reads it to decide whether the
        // members have rows.
        showing_[static_cast<std::size_t>(path.section)] = !showing_[static_cast<std::size_t>(path.section)];
        table.reloadSections({path.section}, ui::TableViewRowAnimation::Fade);
        return;
    }
    const auto& members = *groups_[static_cast<std::size_t>(path.section)]->contactMembers();
    const auto index = static_cast<std::size_t>(path.row - 1);
    if (index >= members.size()) return;
    // When post readers are chosen, a tap on the row does nothing; ticks arrive through
    // didSelectMember and didSelectedContactGroup instead.
    if (contactType_ == kCreateGroup) {
        setCheckedButtonStateIndexPath(path);
    } else if (contactType_ == kAddressBook) {
        address_book::openMemberPage(*this, members[index], true);
    }
}

void GGContactsViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (auto v = view()) v->endEditing(true);
    // Scrolling in the search results arrives here as well and must not be passed on as movement
    // of the main table.
    if (&scrollView == tableView_.get()) tableView_->tableViewDidScroll(scrollView);
}

// --- The address book's extras ---------------------------------------------------------

void GGContactsViewController::buildAddressBookViews() {
    if (headerView_) return;
    const double w = view()->bounds().width();
    headerView_ = ui::make<ui::View>(ui::Rect(0, 0, w, 56));
    headerView_->setBackgroundColor(ui::Color::white());
    forumImageView_ = ui::make<ui::ImageView>(ui::Rect(15, 8, 40, 40));
    forumImageView_->setBackgroundColor(ui::Color::rgb255(87, 163, 221));
    forumImageView_->setImage(ui::Image::named("icon_contact_forum"));
    forumImageView_->layer().setCornerRadius(4);
    forumImageView_->setClipsToBounds(true);
    forumButton_ = ui::make<ui::Button>(ui::Rect(0, 0, w, 56));
    forumButton_->setTitleColor(ui::Color::rgb255(51, 51, 51), ui::ControlState::Normal);
    if (auto title = forumButton_->titleLabel()) title->setFont(ui::Font::systemFont(15));
    // The title sits left of the middle, clear of the picture at the start of the row.
    forumButton_->setContentEdgeInsets(ui::EdgeInsets{0, 60, 0, 0});
    forumButton_->setTitleEdgeInsets(ui::EdgeInsets{0, -150, 0, 0});
    std::weak_ptr<GGContactsViewController> weak = selfScreen();
    forumButton_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->forumButtonAction();
    });
    bageImageView_ = ui::make<ui::ImageView>(ui::Rect(w - 40, 18, 20, 20));
    bageImageView_->setImage(ui::Image::named("bg_contact_badge"));
    bageImageView_->setHidden(true);
    // The number sits on the badge and goes with it.
    groupMessageLabel_ = ui::make<ui::Label>(bageImageView_->bounds());
    groupMessageLabel_->setFont(ui::Font::systemFont(11));
    groupMessageLabel_->setTextColor(ui::Color::white());
    groupMessageLabel_->setTextAlignment(ui::TextAlignment::Center);
    bageImageView_->addSubview(groupMessageLabel_);
    auto line = ui::make<ui::View>(ui::Rect(0, 55.5, w, 0.5));
    line->setBackgroundColor(ui::Color::rgb255(213, 213, 213));
    // The button spans the row and is added first, so the picture, badge and line are drawn above
    // it.
    for (const auto& v :
         std::initializer_list<std::shared_ptr<ui::View>>{forumButton_, forumImageView_, bageImageView_, line})
        headerView_->addSubview(v);
    // With interaction off, touches on the picture and the badge reach the button beneath, and the
    // whole row reacts.
    forumImageView_->setUserInteractionEnabled(false);
    bageImageView_->setUserInteractionEnabled(false);
}

// Decides from the reply and the user whether the discussion-group row is shown. Role 0 with no
// groups removes it. A user without classes whose role is not 2, 3 or 4 leaves the header as it
// stands. Otherwise the row is filled and set, so a count of 3 reads "3个讨论组" and a count of 0 just
// "讨论组".
void GGContactsViewController::groupChatCountArrived(const foundation::Value& reply) {
    if (!tableView_) return;
    const long long role = address_book::currentRole();
    const foundation::Value& count = reply["count"];
    const foundation::Value& unread = reply["messageCount"];
    if (role == 0 && count.integerValue() == 0) {
        tableView_->setTableHeaderView(nullptr);
        return;
    }
    auto me = SessionStore::currentUser();
    const bool joined = me && me->classItems && !me->classItems->empty();
    if (!joined && role != 2 && role != 3 && role != 4) return;
    buildAddressBookViews();
    forumButton_->setTitle(
        count.integerValue() != 0 ? fmt::format("{}个讨论组", outside_text::text(count)) : std::string("讨论组"),
        ui::ControlState::Normal);
    // The badge is hidden again when nothing is unread, because the same view is reused and could
    // still show an earlier number.
    if (unread.integerValue() != 0) {
        groupMessageLabel_->setText(shownText(unread));
        bageImageView_->setHidden(false);
    } else {
        bageImageView_->setHidden(true);
    }
    tableView_->setTableHeaderView(headerView_);
}

void GGContactsViewController::checkFailureClass() { showEmptyListPrompt(false); }

void GGContactsViewController::forumButtonAction() {
    services::AnalyticsReporter::shared().event("addressbook_forum_inlet");
    openGroupList();
}
