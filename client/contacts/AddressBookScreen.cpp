/*
 * Holds the work the concrete contact screens share, while each subclass keeps its own list model
 * and supplies the loading, arrival and display hooks. A list request goes out through
 * requestContactList, and an accepted list passes first to the subclass through
 * contactGroupsArrived and then, as JSON text, into the signed-in user's stored row, where
 * cachedContactGroups can read it back. Searching filters allContactMembers_ into
 * filteredCitiesArray_. The view must exist before the table, the search controller and the footer
 * are built, since they take their sizes from it. Callbacks that outlive a call hold the screen
 * weakly and do nothing once it is gone.
 */
#include "contacts/AddressBookScreen.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "common/SearchMatching.h"
#include "contacts/GGGroupListViewController.h"
#include "core/GGStudentItem.h"
#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/NotificationNames.h"
#include "core/SessionStore.h"
#include "core/TbContact.h"
#include "foundation/Json.h"
#include "foundation/Strings.h"
#include "foundation/UserDefaults.h"
#include "kit/FailedListLoad.h"
#include "kit/GGLoadingView.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "services/AnalyticsReporter.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "widgets/ProgressPrompt.h"

namespace {

// Shared by the list table and the search results table, so the ground keeps its colour when a
// search opens.
constexpr ui::Color kGround = ui::Color::rgb255(242, 242, 242);

// The text a search is matched against. An object that is neither a pupil nor a user gives an
// empty name, which updateFilteredContentForUserName takes as never matching.
std::string displayName(const foundation::Object* member) {
    if (auto student = dynamic_cast<const GGStudentItem*>(member)) return shownText(student->studentName);
    if (auto user = dynamic_cast<const GGUserItem*>(member)) return shownText(user->userName());
    return "";
}

}  // namespace

AddressBookScreen::~AddressBookScreen() = default;

// Relies on shared_from_this, so the screen must already be owned by a shared_ptr: calling this
// from a constructor or destructor would throw. The cast is needed because the base hands back a
// pointer to its own type.
std::shared_ptr<AddressBookScreen> AddressBookScreen::selfBase() {
    return std::static_pointer_cast<AddressBookScreen>(shared_from_this());
}

std::string AddressBookScreen::memberId(const foundation::Object* member) { return address_book::memberId(member); }

// --- Building the screen ---------------------------------------------------------------

void AddressBookScreen::setupTableView(const ui::Rect& frame) {
    auto root = view();
    tableView_ = PullingRefreshTableView::initTableView(
        nullptr, ui::TableViewStyle::Plain, frame, kGround, true, contactType_ != kAddressBook,
        ui::TableViewCellSeparatorStyle::None, ui::Color::rgb255(213, 213, 213), selfBase());
    root->addSubview(tableView_);

    searchBar_ = ui::make<ui::SearchBar>(ui::Rect(0, 0, root->bounds().width(), ui::SearchBar::kHeight));
    // The results table gets this screen as its data source and delegate, just as the main table
    // reports here. Table callbacks therefore arrive for two tables, and isSearchTable tells them
    // apart.
    searchDisplay_ = ui::SearchDisplayController::create(searchBar_, selfBase());
    searchDisplay_->setDelegate(selfBase());
    searchDisplay_->setSearchResultsDataSource(selfBase());
    searchDisplay_->setSearchResultsDelegate(selfBase());
    if (auto results = searchDisplay_->searchResultsTableView()) {
        results->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        results->setBackgroundColor(kGround);
    }
}

void AddressBookScreen::setupSearchBar() {
    // Does nothing until setupTableView has made the bar.
    if (searchBar_) address_book::setupSearchBar(*searchBar_);
}

void AddressBookScreen::setTableFooterView() {
    if (!tableView_) return;
    // Can be called again whenever the user may have changed. The title is asked for each time,
    // while the view and its button are built once and kept. If the role goes from 2 to 3, the
    // same button gets the new title; if it goes to a role without a title, the footer is taken
    // off the table but stays in footerView_ for later.
    const std::optional<std::string> title = address_book::footerButtonTitle();
    if (contactType_ != kAddressBook || !title) {
        tableView_->setTableFooterView(nullptr);
        return;
    }
    if (!footerView_) {
        // This call also fills searchStudentButton_, so it has to come before the action is
        // attached. Attaching inside this branch keeps the action from being added again on later
        // calls.
        footerView_ = address_book::footerView(view()->bounds().width(), searchStudentButton_);
        // The screen owns the button and the button owns this closure, so a strong capture would
        // keep all of them alive for good.
        std::weak_ptr<AddressBookScreen> weak = selfBase();
        searchStudentButton_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto self = weak.lock()) self->searchStudentButtonAction();
        });
    }
    searchStudentButton_->setTitle(*title, ui::ControlState::Normal);
    tableView_->setTableFooterView(footerView_);
}

const std::shared_ptr<ui::View>& AddressBookScreen::groupNameHeaderView() {
    // Built on first use and kept, so text already typed survives further calls. Until then
    // groupNameTextFiled_ is null, which postGroupInformationStudents treats as an empty name. In
    // a view 320 wide the field is 300 wide, with 10 points on either side and 8 above and below
    // its 38 within the 54 of the header.
    if (groupNameHeaderView_) return groupNameHeaderView_;
    const double w = view()->bounds().width();
    groupNameHeaderView_ = ui::make<ui::View>(ui::Rect(0, 0, w, 54));
    groupNameTextFiled_ = ui::make<ui::TextField>(ui::Rect(10, 8, w - 20, 38));
    groupNameTextFiled_->setBackgroundColor(ui::Color::white());
    groupNameTextFiled_->setPlaceholder(std::string("讨论组名称"));
    groupNameTextFiled_->setFont(ui::Font::systemFont(15));
    groupNameTextFiled_->layer().setBorderWidth(0.5);
    groupNameTextFiled_->layer().setBorderColor(ui::Color::rgb255(199, 199, 199));
    // The text starts 13 points in from the field's edge.
    groupNameTextFiled_->setLeftView(ui::make<ui::View>(ui::Rect(0, 0, 13, 38)));
    groupNameTextFiled_->setLeftViewMode(ui::TextFieldViewMode::Always);
    groupNameTextFiled_->setDelegate(selfBase());
    groupNameHeaderView_->addSubview(groupNameTextFiled_);
    return groupNameHeaderView_;
}

void AddressBookScreen::setupInviteItem() {
    std::weak_ptr<AddressBookScreen> weak = selfBase();
    configRightItemWithTitle("邀请", [weak] {
        auto self = weak.lock();
        if (!self) return;
        // A parent invites the first child's missing father, else mother.
        auto me = SessionStore::currentUser();
        // Stays empty for a user whose role is not 0, for one without children, and when the first
        // child has both parents. The invitation screen opens in those cases too, just without a
        // named person. The user is read at the tap, not when the item is made, so a changed
        // profile counts.
        std::optional<std::string> inviteUser;
        bool isMother = false;
        if (me && me->role.integerValue() == 0 && me->studentItems && !me->studentItems->empty()) {
            const auto& child = me->studentItems->front();
            if (!child->fatherItem) {
                inviteUser = fmt::format("{}的爸爸", shownText(child->studentName));
            } else if (!child->motherItem) {
                isMother = true;
                inviteUser = fmt::format("{}的妈妈", shownText(child->studentName));
            }
        }
        address_book::pushInvite(*self, inviteUser, isMother, std::nullopt);
    });
}

void AddressBookScreen::startLoading() {
    std::weak_ptr<AddressBookScreen> weak = selfBase();
    reloadTopicToken_ = foundation::NotificationCenter::defaultCenter().addObserver(
        NOTI_RELOAD_TOPIC_LIST, [weak](const foundation::Notification&) {
            if (auto self = weak.lock()) self->reSetContact();
        });
    // With the flag set, viewDidAppear makes the first load instead. Loading here as well would
    // ask for the same list twice.
    if (!foundation::UserDefaults::standard().boolForKey(SessionStore::kShouldReloadContactKey)) loadContactList(true);
}

void AddressBookScreen::viewDidAppear(bool animated) {
    FirstBaseViewController::viewDidAppear(animated);
    services::AnalyticsReporter::shared().beginLogPageView(kPageName);
    if (contactType_ == kAddressBook) getGroupChatCount();
    auto& defaults = foundation::UserDefaults::standard();
    if (defaults.boolForKey(SessionStore::kShouldReloadContactKey)) {
        // Cleared before the load starts, so one raised flag causes one reload, and later
        // appearances do not repeat it even if this request fails.
        defaults.setBool(SessionStore::kShouldReloadContactKey, false);
        loadContactList(true);
        // The user and the role may have changed since the view loaded.
        setTableFooterView();
        setupSearchBar();
    }
}

void AddressBookScreen::viewDidDisappear(bool animated) {
    FirstBaseViewController::viewDidDisappear(animated);
    services::AnalyticsReporter::shared().endLogPageView(kPageName);
}

// --- The class list --------------------------------------------------------------------

std::optional<foundation::Value> AddressBookScreen::cachedContactGroups() {
    // No signed-in user counts as having no row. Callers can tell "nothing kept" (nullopt) from
    // "kept, but holding no classes" (an empty array).
    auto me = SessionStore::currentUser();
    if (!me) return std::nullopt;
    auto row = TbContact::getLatestContactWithUserId(me->userId);
    if (!row) return std::nullopt;
    foundation::Value cached = foundation::parseJson(row->latestContact().description());
    return cached.isArray() ? cached : foundation::Value(foundation::Array{});
}

void AddressBookScreen::requestContactList(bool reset) {
    // Taken before the request leaves and compared when it ends, so that contactListEnded can
    // learn whether the session changed in between.
    const std::uint64_t generation = SessionStore::generation();
    std::weak_ptr<AddressBookScreen> weak = selfBase();
    // Takes down a placeholder left by an earlier try, such as the no-class message, before the
    // new answer decides what to show.
    if (tableView_) GGLoadingView::hideAllLoadingViews(tableView_);
    ScreenRequest::get(kListPath)
        .onEnd([weak, generation] {
            if (auto self = weak.lock()) self->contactListEnded(SessionStore::isGeneration(generation));
        })
        // A list that could not be had is said; the classes shown (those kept from the last
        // time too) stay, and over none the table offers to ask again.
        .onFailure([weak](const ScreenRequest::Failure& failure) {
            auto self = weak.lock();
            if (!self || failure.saysNothing()) return;
            failure.tellUntold();
            showFailedListLoad(failure, self->tableView_, self->showsClasses(),
                               std::static_pointer_cast<GGLoadingViewDelegate>(self));
        })
        .send(*this, [weak, reset](ReplyEnvelope& reply) {
            auto self = weak.lock();
            if (!self) return;
            const foundation::Value& groups = reply.payload("group");
            // A reply whose group is not a list is dropped here: the subclass is not told of it,
            // and the kept row is not overwritten with it.
            if (!groups.isArray()) return;
            self->contactGroupsArrived(groups, reset);
            auto me = SessionStore::currentUser();
            self->saveContactToDBWithContactArray(groups, me ? me->userId : foundation::Value());
        });
}

void AddressBookScreen::saveContactToDBWithContactArray(const foundation::Value& groups,
                                                        const foundation::Value& userId) {
    // If the list cannot be written as JSON, the method leaves before touching the store and the
    // earlier row stays as it was.
    const std::optional<std::string> text = foundation::toJson(groups);
    if (!text) return;
    // A user's existing row is updated in place; a new one is added only when there is none.
    if (auto row = TbContact::getLatestContactWithUserId(userId)) {
        row->setLatestContact(foundation::Value(*text));
        row->save();
    } else {
        TbContact::saveLatestContactWithUserId(userId, foundation::Value(*text));
    }
}

void AddressBookScreen::refreshData() { loadContactList(true); }

void AddressBookScreen::showEmptyListPrompt(bool noClassHolds) {
    switch (address_book::emptyListCause()) {
        case address_book::EmptyListCause::kJoined: return;
        case address_book::EmptyListCause::kActivating: address_book::showActivating(*this); return;
        case address_book::EmptyListCause::kFailed:
            // The flag is shared with the no-class case below. After a no-class message with
            // noClassHolds set, a later kFailed answer raises no alert either, for as long as the
            // flag stays set.
            if (hasShowFailureClass_) return;
            hasShowFailureClass_ = true;
            address_book::showFailedClassAlert(*this);
            return;
        case address_book::EmptyListCause::kNoClass:
            address_book::showNoClass(*this, selfBase());
            if (noClassHolds) hasShowFailureClass_ = true;
            return;
    }
}

// The load type is not looked at, so any message view whose tap arrives here leads to the profile
// editor.
void AddressBookScreen::didClickMessageViewWithLoadType(long) { address_book::pushProfileEditor(*this); }

// --- The discussion groups' counts -----------------------------------------------------

void AddressBookScreen::getGroupChatCount() {
    // The running total doubles as the request's number. With requests 1 and 2 both out,
    // countRequests_ is 2: reply 2 is shown, and reply 1, landing later, fails the comparison and
    // is dropped. countsPending_ goes from 2 to 0 meanwhile, because it counts every request and
    // not just the latest.
    const std::uint64_t request = ++countRequests_;
    ++countsPending_;
    std::weak_ptr<AddressBookScreen> weak = selfBase();
    ScreenRequest::get(kCountPath)
        .quietRefusal()
        .unwaited()
        .onEnd([weak] {
            // Counted down at the request's end and not in the reply handler, which handles
            // accepted replies only; otherwise a failed request would keep groupChatCountLoaded
            // false.
            if (auto self = weak.lock()) --self->countsPending_;
        })
        .send(*this, [weak, request](ReplyEnvelope& reply) {
            auto self = weak.lock();
            // Only the latest request's count is current: an older one landing last would
            // bring back a badge already read.
            if (self && request == self->countRequests_) self->groupChatCountArrived(reply.reply());
        });
}

// --- Creating a discussion group -------------------------------------------------------

void AddressBookScreen::postGroupInformationStudents(const std::vector<std::string>& students,
                                                     const std::vector<std::string>& teachers) {
    // The name is checked before anything is sent, so an empty one, or a field never built, ends
    // in the warning and no request.
    const std::string name = groupNameTextFiled_ ? groupNameTextFiled_->text() : std::string();
    if (name.empty()) {
        widgets::ProgressPrompt::showWarning(kNoNameWarning);
        return;
    }
    // Teachers go under uId and pupils under sId, matching the two kinds of id memberId returns.
    // An empty selection on one side is still sent, as an empty array.
    foundation::Array uIds, sIds;
    for (const auto& id : teachers) uIds.emplace_back(id);
    for (const auto& id : students) sIds.emplace_back(id);
    std::weak_ptr<AddressBookScreen> weak = selfBase();
    ScreenRequest::post(kCreatePath, foundation::Value{{"name", name},
                                                       {"uId", foundation::Value(std::move(uIds))},
                                                       {"sId", foundation::Value(std::move(sIds))}})
        .spinner()
        .send(*this, [weak](ReplyEnvelope& reply) {
            if (auto self = weak.lock()) self->handleCreateGroupResult(reply.payload("groupChat"));
        });
}

void AddressBookScreen::handleCreateGroupResult(const foundation::Value& groupChat) {
    auto group = std::make_shared<GGGroupChatItem>();
    group->groupId = groupChat["id"];
    group->groupName = groupChat["name"];
    group->createUser = groupChat["createUser"];
    // Not read from the reply: a group just created starts its count at zero.
    group->messageCount = foundation::Value(0);
    // The closure holds the delegate and the group but not the screen, so the news gets through
    // even if dismissing releases the screen. It is given only once the dismissal has finished,
    // and a delegate gone by then is skipped.
    std::weak_ptr<GGContactViewControllerDelegate> delegate = delegate_;
    dismissViewController(true, [delegate, group] {
        if (auto d = delegate.lock()) d->didSuccessCreateGroup(group);
    });
}

std::optional<bool> AddressBookScreen::shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                                     const std::string& text) {
    // No answer is given for other fields; the limit concerns the group name alone.
    if (&field != groupNameTextFiled_.get()) return std::nullopt;
    // A pasted name too long is cut to the limit, as every name field does.
    return GGUtil::textField(field, range, text, nameLimit_);
}

// --- Search ----------------------------------------------------------------------------

void AddressBookScreen::updateFilteredContentForUserName(const std::string& text) {
    // Emptied before the text is looked at, so clearing the search field leaves no old matches
    // behind. Matches keep the order of allContactMembers_, and the members are shared with that
    // list, not copied.
    filteredCitiesArray_.clear();
    if (text.empty()) return;
    for (const auto& member : allContactMembers_) {
        const std::string name = displayName(member.get());
        if (!name.empty() && containsIgnoringCaseAndDiacritics(name, text)) filteredCitiesArray_.push_back(member);
    }
}

std::optional<bool> AddressBookScreen::shouldReloadTableForSearchString(ui::SearchDisplayController&,
                                                                        const std::string& searchString) {
    services::AnalyticsReporter::shared().event("addressbook_search");
    // The filter must finish before true is returned, because true makes the controller reload the
    // results table from filteredCitiesArray_.
    updateFilteredContentForUserName(searchString);
    return true;
}

std::optional<bool> AddressBookScreen::shouldReloadTableForSearchScope(ui::SearchDisplayController& controller, int) {
    // The scope plays no part: the bar's current text is simply filtered again, and a missing bar
    // counts as empty text.
    updateFilteredContentForUserName(controller.searchBar() ? controller.searchBar()->text() : std::string());
    return true;
}

void AddressBookScreen::searchDisplayControllerWillBeginSearch(ui::SearchDisplayController& controller) {
    if (controller.searchBar()) address_book::searchBarSearching(*controller.searchBar(), true);
}

void AddressBookScreen::searchDisplayControllerWillEndSearch(ui::SearchDisplayController& controller) {
    if (controller.searchBar()) address_book::searchBarSearching(*controller.searchBar(), false);
}

// --- The table -------------------------------------------------------------------------

void AddressBookScreen::dropRepeatedMembers(GGContactGroupItem& group) {
    // The group must already have its member list, as it is dereferenced at once. Members without
    // an id are all kept, since nothing shows that two of them are the same person. Ids "7", "",
    // "7", "" leave "7", "", "". The set is captured by reference so that copies of the predicate
    // made by the algorithm share one record of what was seen.
    auto& members = *group.contactMembers();
    std::set<std::string> seen;
    std::erase_if(members, [&seen](const Member& m) {
        const std::string id = memberId(m.get());
        return !id.empty() && !seen.insert(id).second;
    });
}

bool AddressBookScreen::isSearchTable(const ui::TableView& table) const {
    // Compares identity, not content. Before setupTableView has run there is no search controller,
    // and the answer is false.
    return searchDisplay_ && searchDisplay_->searchResultsTableView().get() == &table;
}

std::shared_ptr<GGContactCell> AddressBookScreen::memberCell(ui::TableView& table, const ui::IndexPath& path,
                                                             const Member& member, bool ticked) {
    return address_book::memberCell(table, path, member, contactType_,
                                    std::static_pointer_cast<GGContactCellDelegate>(selfBase()), ticked);
}

std::shared_ptr<GGContactGroupCell> AddressBookScreen::groupCell(ui::TableView& table, const ui::IndexPath& path,
                                                                 const std::shared_ptr<GGContactGroupItem>& group,
                                                                 bool open, bool ticked) {
    auto cell = std::dynamic_pointer_cast<GGContactGroupCell>(
        table.dequeueReusableCellWithIdentifier(GGContactGroupCell::kReuseIdentifier));
    if (!cell) {
        cell = GGContactGroupCell::cellFromNib();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    // Everything below is set on each call, for new and reused cells alike, because a cell from
    // the queue still carries the group, path and tick of the row it showed last.
    cell->contactGroup = group;
    cell->delegate = std::static_pointer_cast<GGContactGroupCellDelegate>(selfBase());
    cell->indexPath = path;
    cell->contactType = contactType_;
    cell->changeCellStateWithOpen(open);
    cell->changeCheckButtonWithChecked(ticked);
    return cell;
}

void AddressBookScreen::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    // The results table reports its drags here too; only the main table has the pull-down handling
    // that needs to hear of them.
    if (&scrollView == tableView_.get()) tableView_->tableViewDidEndDragging(scrollView);
}

void AddressBookScreen::pullingTableViewDidStartRefreshing(PullingRefreshTableView&) {
    // The chooser modes leave here without asking for anything, so a refresh cannot replace the
    // list while members are being chosen.
    if (contactType_ != kAddressBook) return;
    getGroupChatCount();
    loadContactList(true);
}

// --- Pages opened from the list --------------------------------------------------------

void AddressBookScreen::openGroupList() {
    auto list = ui::make<GGGroupListViewController>();
    list->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(list, true);
}

void AddressBookScreen::searchStudentButtonAction() {
    if (auto nav = navigationController()) nav->pushViewController(address_book::otherClassesChooser(), true);
}

void AddressBookScreen::clickInviteButtonWithIndexPath(const ui::IndexPath&, const Member& member) {
    if (!member) return;
    // A pupil's row invites that pupil's parents, hence the pupil's name with "家长"; a user's row
    // invites the teacher. Both names are passed on raw, unlike the names in setupInviteItem,
    // which go through shownText.
    if (auto student = std::dynamic_pointer_cast<GGStudentItem>(member)) {
        address_book::pushInvite(*this, std::nullopt, false, address_book::Invitee{student->studentName, "家长"});
    } else if (auto user = std::dynamic_pointer_cast<GGUserItem>(member)) {
        address_book::pushInvite(*this, std::nullopt, false,
                                 address_book::Invitee{foundation::Value(user->sentUserName()), "老师"});
    } else {
        // A member of neither type still opens the invitation, as a teacher with an empty name.
        address_book::pushInvite(*this, std::nullopt, false, address_book::Invitee{foundation::Value(""), "老师"});
    }
}
