#include "contacts/GGContactViewController.h"

#include <fmt/format.h>

#include <algorithm>

#include "contacts/AddressBookParts.h"
#include "contacts/GGContactCell.h"
#include "contacts/GGContactFirstSectionCell.h"
#include "contacts/GGContactGroupCell.h"
#include "contacts/GGGroupListViewController.h"
#include "contacts/GGInviteViewController.h"
#include "contacts/ShownText.h"
#include "core/APIEngine.h"
#include "core/GGClassItem.h"
#include "core/GGStudentItem.h"
#include "core/GGUserItem.h"
#include "core/NotificationNames.h"
#include "core/SessionStore.h"
#include "core/TbContact.h"
#include "foundation/Json.h"
#include "foundation/Strings.h"
#include "foundation/UserDefaults.h"
#include "kit/GGLoadingView.h"
#include "services/AnalyticsReporter.h"
#include "shell/FeatureRoutes.h"
#include "shell/SearchMatching.h"
#include "shell/ZJLaunchProgress.h"
#include "ui/Color.h"
#include "ui/Device.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "widgets/ProgressPrompt.h"

namespace {

constexpr ui::Color kGround = ui::Color::rgb255(242, 242, 242);

const char* titleOf(int type) {
    switch (type) {
        case GGContactViewController::kCreateGroup: return "创建讨论组";
        case GGContactViewController::kChooseMembers: return "选择联系人";
        case GGContactViewController::kChooseInvitees: return "提醒谁参加";
        default: return "通讯录";
    }
}

long long roleOf(const std::shared_ptr<GGUserItem>& user) { return user ? user->role.integerValue() : 0; }

std::string displayName(const foundation::Object* member) {
    if (auto student = dynamic_cast<const GGStudentItem*>(member)) return shownText(student->studentName);
    if (auto user = dynamic_cast<const GGUserItem*>(member)) return shownText(user->userName());
    return "";
}

bool hasItems(const auto& list) { return list && !list->empty(); }

}  // namespace

GGContactViewController::~GGContactViewController() = default;

std::shared_ptr<GGContactViewController> GGContactViewController::selfScreen() {
    return std::static_pointer_cast<GGContactViewController>(shared_from_this());
}

std::string GGContactViewController::memberId(const foundation::Object* member) {
    if (auto user = dynamic_cast<const GGUserItem*>(member)) return user->userId.description();
    if (auto student = dynamic_cast<const GGStudentItem*>(member)) return student->studnetId.description();
    return "";
}

// --- Loading the view -------------------------------------------------------------------

void GGContactViewController::viewDidLoad() {
    FirstBaseViewController::viewDidLoad();
    setupTableView();
    setupSubViews();
    setupSearchBar();
    addNotification();
    if (!foundation::UserDefaults::standard().boolForKey(SessionStore::kShouldReloadContactKey)) loadContactList(true);
}

void GGContactViewController::viewDidAppear(bool animated) {
    FirstBaseViewController::viewDidAppear(animated);
    services::AnalyticsReporter::shared().beginLogPageView(kPageName);
    if (contactType_ == kAddressBook) getGroupChatCount();
    auto& defaults = foundation::UserDefaults::standard();
    if (defaults.boolForKey(SessionStore::kShouldReloadContactKey)) {
        defaults.setBool(SessionStore::kShouldReloadContactKey, false);
        loadContactList(true);
        // The user and the role may have changed since the view loaded.
        setTableFooterView();
        setupSearchBar();
    }
}

void GGContactViewController::viewDidDisappear(bool animated) {
    FirstBaseViewController::viewDidDisappear(animated);
    services::AnalyticsReporter::shared().endLogPageView(kPageName);
}

void GGContactViewController::setupTableView() {
    auto root = view();
    const bool addressBook = contactType_ == kAddressBook;
    tableView_ = PullingRefreshTableView::initTableView(nullptr, ui::TableViewStyle::Plain, root->bounds(), kGround,
                                                        true, !addressBook, ui::TableViewCellSeparatorStyle::None,
                                                        ui::Color::rgb255(213, 213, 213), selfScreen());
    root->addSubview(tableView_);

    searchBar_ = ui::make<ui::SearchBar>(ui::Rect(0, 0, root->bounds().width(), ui::SearchBar::kHeight));
    searchDisplay_ = ui::SearchDisplayController::create(searchBar_, selfScreen());
    searchDisplay_->setDelegate(selfScreen());
    searchDisplay_->setSearchResultsDataSource(selfScreen());
    searchDisplay_->setSearchResultsDelegate(selfScreen());
    if (auto results = searchDisplay_->searchResultsTableView()) {
        results->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        results->setBackgroundColor(kGround);
    }
}

void GGContactViewController::setupSubViews() {
    configTitleViewWithText(titleOf(contactType_));
    std::weak_ptr<GGContactViewController> weak = selfScreen();
    if (contactType_ == kAddressBook) {
        configLeftItemWithImgNornalName("btn_back_normal", "btn_back_selected", [weak] {
            auto self = weak.lock();
            if (!self) return;
            self->setHidesBottomBarWhenPushed(false);
            if (auto nav = self->navigationController()) nav->popViewController(true);
        });
        configRightItemWithTitle("邀请", [weak] {
            if (auto self = weak.lock()) self->inviteAction();
        });
        tableView_->setTableHeaderView(searchBar_);
        setTableFooterView();
        return;
    }
    configLeftItemWithImgNornalName("btn_back_normal", "btn_back_selected", [weak] {
        if (auto self = weak.lock()) self->dismissChooser();
    });
    if (contactType_ == kCreateGroup) {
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
        groupNameTextFiled_->setDelegate(selfScreen());
        groupNameHeaderView_->addSubview(groupNameTextFiled_);
        tableView_->setTableHeaderView(groupNameHeaderView_);
    }
    setupRightButton();
}

void GGContactViewController::setupSearchBar() {
    if (searchBar_) address_book::setupSearchBar(*searchBar_);
}

void GGContactViewController::setTableFooterView() {
    if (!tableView_) return;
    const std::optional<std::string> title = address_book::footerButtonTitle();
    if (contactType_ != kAddressBook || !title) {
        tableView_->setTableFooterView(nullptr);
        return;
    }
    if (!footerView_) {
        footerView_ = address_book::footerView(view()->bounds().width(), searchStudentButton_);
        std::weak_ptr<GGContactViewController> weak = selfScreen();
        searchStudentButton_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto self = weak.lock()) self->searchStudentButtonAction();
        });
    }
    searchStudentButton_->setTitle(*title, ui::ControlState::Normal);
    tableView_->setTableFooterView(footerView_);
}

void GGContactViewController::addNotification() {
    std::weak_ptr<GGContactViewController> weak = selfScreen();
    reloadTopicToken_ = foundation::NotificationCenter::defaultCenter().addObserver(
        NOTI_RELOAD_TOPIC_LIST, [weak](const foundation::Notification&) {
            if (auto self = weak.lock()) self->reSetContact();
        });
}

// --- The list --------------------------------------------------------------------------

void GGContactViewController::loadContactList(bool reset) {
    loadContacFromDB();
    if (hasShowFailureClass_) return;
    const std::uint64_t generation = SessionStore::generation();
    std::weak_ptr<GGContactViewController> weak = selfScreen();
    auto failed = [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (self->tableView_) self->tableView_->tableViewDidFinishedLoading();
        GGLoadingView::showLoadingErrorViewTo(self->view(), self);
    };
    APIEngine::GET(
        kListPath, foundation::Value(),
        [failed](bool reachable) {
            if (!reachable) failed();
        },
        [weak, reset, generation](const foundation::Value& reply) {
            auto self = weak.lock();
            if (!self || !SessionStore::isGeneration(generation)) return;
            if (self->tableView_) self->tableView_->tableViewDidFinishedLoading();
            GGLoadingView::hideAllLoadingViews(self->view());
            if (!reply.isDictionary()) return;
            if (reply["code"].str() != "00000") {
                widgets::ProgressPrompt::showWarning(shownText(reply["desc"]));
                return;
            }
            const foundation::Value& groups = reply["group"];
            if (!groups.isArray()) return;
            self->handleContactGroups(groups, reset);
            auto me = SessionStore::currentUser();
            self->saveContactToDBWithContactArray(groups, me ? me->userId : foundation::Value());
        },
        [failed](const foundation::Error&) { failed(); });
}

void GGContactViewController::loadContacFromDB() {
    auto me = SessionStore::currentUser();
    if (!me) return;
    auto row = TbContact::getLatestContactWithUserId(me->userId);
    if (!row) return;
    const foundation::Value cached = foundation::parseJson(row->latestContact().description());
    handleContactGroups(cached.isArray() ? cached : foundation::Value(foundation::Array{}), true);
}

void GGContactViewController::saveContactToDBWithContactArray(const foundation::Value& groups,
                                                              const foundation::Value& userId) {
    const std::optional<std::string> text = foundation::toJson(groups);
    if (!text) return;
    if (auto row = TbContact::getLatestContactWithUserId(userId)) {
        row->setLatestContact(foundation::Value(*text));
        row->save();
    } else {
        TbContact::saveLatestContactWithUserId(userId, foundation::Value(*text));
    }
}

void GGContactViewController::handleContactGroups(const foundation::Value& groupList, bool reset) {
    const foundation::Array* list = groupList.asArray();
    const bool empty = !list || list->empty();
    // The ticks of the list being replaced, by class id, so the new list keeps them.
    std::map<std::string, std::set<std::string>> previousTicks;
    bool hadList = false;
    if (!empty && reset) {
        hadList = !groups_.empty();
        for (const auto& [groupId, ticked] : selectedMember_) {
            auto& ids = previousTicks[groupId];
            for (const auto& m : ticked) ids.insert(memberId(m.get()));
        }
        groups_.clear();
        showingGroups_.clear();
        selectedMember_.clear();
        allContactMembers_.clear();
    }
    hasShowFailureClass_ = false;
    if (empty) checkFailureClass();

    auto me = SessionStore::currentUser();
    const std::string myId = me ? me->userId.description() : std::string();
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

            auto& members = *group->contactMembers();
            std::set<std::string> inGroup;
            for (auto it = members.begin(); it != members.end();) {
                const std::string id = memberId(it->get());
                // A person listed twice in one class is one row.
                if (!id.empty() && !inGroup.insert(id).second) {
                    it = members.erase(it);
                    continue;
                }
                if (isChooser()) {
                    if (!myId.empty() && id == myId) {
                        it = members.erase(it);
                        continue;
                    }
                    if (wanted.count(id)) ticked.push_back(*it);
                }
                if (known.insert(id).second) allContactMembers_.push_back(*it);
                ++it;
            }
        }
    }
    if (isChooser()) setupRightButton();
    if (tableView_) tableView_->reloadData();
}

void GGContactViewController::checkFailureClass() {
    if (!SessionStore::currentUser()) return;
    switch (address_book::emptyListCause()) {
        case address_book::EmptyListCause::kJoined: return;
        case address_book::EmptyListCause::kActivating: address_book::showActivating(*this); return;
        case address_book::EmptyListCause::kFailed:
            if (!hasShowFailureClass_) {
                hasShowFailureClass_ = true;
                address_book::showFailedClassAlert(*this);
            }
            return;
        case address_book::EmptyListCause::kNoClass:
            address_book::showNoClass(*this, selfScreen());
            hasShowFailureClass_ = true;
            return;
    }
}

void GGContactViewController::getGroupChatCount() {
    std::weak_ptr<GGContactViewController> weak = selfScreen();
    const std::uint64_t generation = SessionStore::generation();
    APIEngine::GET(
        kCountPath, foundation::Value(), nullptr,
        [weak, generation](const foundation::Value& reply) {
            auto self = weak.lock();
            if (!self || !SessionStore::isGeneration(generation)) return;
            if (!reply.isDictionary() || reply["code"].str() != "00000") return;
            self->groupBagde_ = GGGroupBadgeItem::creatByParameters(reply);
            if (self->tableView_) self->tableView_->reloadSections({0}, ui::TableViewRowAnimation::None);
            auto me = SessionStore::currentUser();
            const long long role = roleOf(me);
            auto& launch = *ZJLaunchProgress::sharedInstance();
            if (role == 0 && self->groupBagde_->groupCount.integerValue() == 0) {
                launch.didReadGroupChat();
                return;
            }
            if ((me && hasItems(me->classItems)) || role == 2 || role == 3 || role == 4) {
                if (self->groupBagde_->messageCount.integerValue() != 0) {
                    launch.groupChatHasMoreInfomation();
                } else {
                    launch.didReadGroupChat();
                }
            }
        },
        nullptr);
}

void GGContactViewController::reSetContact() {
    ZJLaunchProgress::sharedInstance()->didReadGroupChat();
    groups_.clear();
    showingGroups_.clear();
    allContactMembers_.clear();
    if (tableView_) tableView_->reloadData();
}

// --- Ticks -----------------------------------------------------------------------------

std::vector<GGContactViewController::Member>& GGContactViewController::tickedList(const GGContactGroupItem& group) {
    return selectedMember_[group.contactGroupId.description()];
}

bool GGContactViewController::isTicked(const GGContactGroupItem& group, const Member& member) const {
    auto it = selectedMember_.find(group.contactGroupId.description());
    if (it == selectedMember_.end()) return false;
    return std::find(it->second.begin(), it->second.end(), member) != it->second.end();
}

bool GGContactViewController::isGroupTicked(const GGContactGroupItem& group) const {
    auto it = selectedMember_.find(group.contactGroupId.description());
    const std::size_t members = const_cast<GGContactGroupItem&>(group).contactMembers()->size();
    return members > 0 && it != selectedMember_.end() && it->second.size() >= members;
}

int GGContactViewController::getSelectedCount() const {
    std::size_t n = 0;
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

void GGContactViewController::postGroupInformationStudents(const std::vector<std::string>& students,
                                                           const std::vector<std::string>& teachers) {
    const std::string name = groupNameTextFiled_ ? groupNameTextFiled_->text() : std::string();
    if (name.empty()) {
        widgets::ProgressPrompt::showWarning(kNoNameWarning);
        return;
    }
    foundation::Array uIds, sIds;
    for (const auto& id : teachers) uIds.emplace_back(id);
    for (const auto& id : students) sIds.emplace_back(id);
    foundation::Dictionary parameters;
    parameters["name"] = foundation::Value(name);
    parameters["uId"] = foundation::Value(std::move(uIds));
    parameters["sId"] = foundation::Value(std::move(sIds));

    if (auto v = view()) widgets::ProgressPrompt::showAddedTo(v, true);
    const std::uint64_t generation = SessionStore::generation();
    std::weak_ptr<GGContactViewController> weak = selfScreen();
    auto hide = [weak] {
        auto self = weak.lock();
        if (self && self->view()) widgets::ProgressPrompt::hidePromptForView(*self->view(), true);
        return self;
    };
    APIEngine::POST(
        kCreatePath, foundation::Value(std::move(parameters)),
        [hide](bool reachable) {
            if (!reachable) hide();
        },
        [hide, generation](const foundation::Value& reply) {
            auto self = hide();
            if (!self || !SessionStore::isGeneration(generation)) return;
            if (reply["code"].str() == "00000") {
                self->handleCreateGroupResult(reply["groupChat"]);
            } else if (reply.isDictionary()) {
                widgets::ProgressPrompt::showWarning(shownText(reply["desc"]));
            }
        },
        [hide](const foundation::Error&) { hide(); });
}

void GGContactViewController::handleCreateGroupResult(const foundation::Value& groupChat) {
    auto group = std::make_shared<GGGroupChatItem>();
    group->groupId = groupChat["id"];
    group->groupName = groupChat["name"];
    group->createUser = groupChat["createUser"];
    group->messageCount = foundation::Value(0);
    std::weak_ptr<GGContactViewControllerDelegate> delegate = delegate_;
    dismissViewController(true, [delegate, group] {
        if (auto d = delegate.lock()) d->didSuccessCreateGroup(group);
    });
}

void GGContactViewController::dismissChooser() { dismissViewController(true); }

// --- Search ----------------------------------------------------------------------------

void GGContactViewController::updateFilteredContentForUserName(const std::string& text) {
    filteredCitiesArray_.clear();
    if (text.empty()) return;
    for (const auto& member : allContactMembers_) {
        const std::string name = displayName(member.get());
        if (!name.empty() && containsIgnoringCaseAndDiacritics(name, text)) filteredCitiesArray_.push_back(member);
    }
}

std::optional<bool> GGContactViewController::shouldReloadTableForSearchString(ui::SearchDisplayController&,
                                                                              const std::string& searchString) {
    services::AnalyticsReporter::shared().event("addressbook_search");
    updateFilteredContentForUserName(searchString);
    return true;
}

std::optional<bool> GGContactViewController::shouldReloadTableForSearchScope(ui::SearchDisplayController& controller,
                                                                             int) {
    updateFilteredContentForUserName(controller.searchBar() ? controller.searchBar()->text() : std::string());
    return true;
}

void GGContactViewController::searchDisplayControllerWillBeginSearch(ui::SearchDisplayController& controller) {
    if (controller.searchBar()) address_book::searchBarSearching(*controller.searchBar(), true);
}

void GGContactViewController::searchDisplayControllerWillEndSearch(ui::SearchDisplayController& controller) {
    if (controller.searchBar()) address_book::searchBarSearching(*controller.searchBar(), false);
}

std::optional<bool> GGContactViewController::shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                                           const std::string& text) {
    if (&field != groupNameTextFiled_.get()) return std::nullopt;
    const std::size_t current = foundation::utf16Length(field.text());
    const std::size_t replaced = std::min<std::size_t>(range.length, current);
    const std::size_t next = current - replaced + foundation::utf16Length(text);
    return next <= static_cast<std::size_t>(kMaxNameLength) || next < current;
}

// --- The table -------------------------------------------------------------------------

bool GGContactViewController::isSearchTable(const ui::TableView& table) const {
    return searchDisplay_ && searchDisplay_->searchResultsTableView().get() == &table;
}

std::shared_ptr<GGContactGroupItem> GGContactViewController::groupOfSection(int section) const {
    if (section < 1 || static_cast<std::size_t>(section - 1) >= groups_.size()) return nullptr;
    return groups_[static_cast<std::size_t>(section - 1)];
}

bool GGContactViewController::isShowing(const GGContactGroupItem& group) const {
    return showingGroups_.count(&group) > 0;
}

bool GGContactViewController::showsFirstSection() const {
    if (contactType_ != kAddressBook) return false;
    auto me = SessionStore::currentUser();
    const long long role = roleOf(me);
    if (role == 0) return groupBagde_ && groupBagde_->groupCount.integerValue() != 0;
    if (role == 3 && me && me->isApproved) return true;
    return !hasShowFailureClass_;
}

std::optional<int> GGContactViewController::numberOfSectionsInTableView(ui::TableView& table) {
    if (isSearchTable(table)) return 1;
    return static_cast<int>(groups_.size()) + 1;
}

int GGContactViewController::numberOfRowsInSection(ui::TableView& table, int section) {
    if (isSearchTable(table)) return static_cast<int>(filteredCitiesArray_.size());
    if (section == 0) return showsFirstSection() ? 1 : 0;
    auto group = groupOfSection(section);
    if (!group || group->contactMembers()->empty()) return 0;
    return 1 + (isShowing(*group) ? static_cast<int>(group->contactMembers()->size()) : 0);
}

std::shared_ptr<ui::TableViewCell> GGContactViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                  const ui::IndexPath& path) {
    auto memberCell = [&](const Member& member, bool ticked) {
        auto cell = std::dynamic_pointer_cast<GGContactCell>(
            table.dequeueReusableCellWithIdentifier(GGContactCell::kReuseIdentifier));
        if (!cell) {
            cell = GGContactCell::cellFromNib();
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        }
        cell->memberItem = member;
        cell->contactType = contactType_;
        cell->indexPath = path;
        cell->delegate = std::static_pointer_cast<GGContactCellDelegate>(selfScreen());
        cell->changeCheckButtonWithChecked(ticked);
        return std::static_pointer_cast<ui::TableViewCell>(cell);
    };
    if (isSearchTable(table)) {
        const auto row = static_cast<std::size_t>(path.row);
        return memberCell(row < filteredCitiesArray_.size() ? filteredCitiesArray_[row] : nullptr, false);
    }
    if (path.section == 0) {
        auto cell = std::dynamic_pointer_cast<GGContactFirstSectionCell>(
            table.dequeueReusableCellWithIdentifier(GGContactFirstSectionCell::kReuseIdentifier));
        if (!cell) {
            cell = GGContactFirstSectionCell::cellFromNib();
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        }
        const long long groups = groupBagde_ ? groupBagde_->groupCount.integerValue() : 0;
        const long long unread = groupBagde_ ? groupBagde_->messageCount.integerValue() : 0;
        if (auto forum = cell->forumLabel.lock())
            forum->setText(groups != 0 ? fmt::format("{}个讨论组", groups) : "讨论组");
        if (auto badge = cell->badgeImageView.lock()) badge->setHidden(unread == 0);
        if (auto count = cell->groupMessageLabel.lock()) {
            count->setHidden(unread == 0);
            count->setText(unread != 0 ? fmt::format("{}", unread) : std::string());
        }
        return cell;
    }
    auto group = groupOfSection(path.section);
    if (path.row == 0 || !group) {
        auto cell = std::dynamic_pointer_cast<GGContactGroupCell>(
            table.dequeueReusableCellWithIdentifier(GGContactGroupCell::kReuseIdentifier));
        if (!cell) {
            cell = GGContactGroupCell::cellFromNib();
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        }
        cell->contactGroup = group;
        cell->changeCellStateWithOpen(group && isShowing(*group));
        cell->changeCheckButtonWithChecked(group && isGroupTicked(*group));
        cell->contactType = contactType_;
        cell->indexPath = path;
        cell->delegate = std::static_pointer_cast<GGContactGroupCellDelegate>(selfScreen());
        return cell;
    }
    const auto& members = *group->contactMembers();
    const auto index = static_cast<std::size_t>(path.row - 1);
    Member member = index < members.size() ? members[index] : nullptr;
    return memberCell(member, member && isTicked(*group, member));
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
        if (!isChooser() && row < filteredCitiesArray_.size()) openMember(filteredCitiesArray_[row]);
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
    if (isChooser()) {
        toggleMember(group, members[index], path.section);
    } else {
        openMember(members[index]);
    }
}

void GGContactViewController::openMember(const Member& member) {
    auto me = SessionStore::currentUser();
    const std::string myId = me ? me->userId.description() : std::string();
    if (auto user = std::dynamic_pointer_cast<GGUserItem>(member)) {
        const std::string id = user->userId.description();
        if (!myId.empty() && id == myId) return;
        if (id.empty()) {
            widgets::ProgressPrompt::showWarning(kBadMemberWarning);
            return;
        }
        openUserPage(id, "");
        return;
    }
    if (auto student = std::dynamic_pointer_cast<GGStudentItem>(member)) {
        const bool mine =
            !myId.empty() && ((student->fatherItem && student->fatherItem->parentId.description() == myId) ||
                              (student->motherItem && student->motherItem->parentId.description() == myId));
        if (mine) return;
        const std::string id = student->studnetId.description();
        if (id.empty()) {
            widgets::ProgressPrompt::showWarning(kBadMemberWarning);
            return;
        }
        openUserPage("", id);
    }
}

void GGContactViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (&scrollView != tableView_.get()) return;
    if (auto v = view()) v->endEditing(true);
    tableView_->tableViewDidScroll(scrollView);
}

void GGContactViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (&scrollView == tableView_.get()) tableView_->tableViewDidEndDragging(scrollView);
}

void GGContactViewController::pullingTableViewDidStartRefreshing(PullingRefreshTableView&) {
    if (contactType_ != kAddressBook) return;
    getGroupChatCount();
    loadContactList(true);
}

// --- Buttons and links -----------------------------------------------------------------

void GGContactViewController::refreshData() { loadContactList(true); }

void GGContactViewController::didClickMessageViewWithLoadType(long) { openProfileEditor(); }

void GGContactViewController::searchStudentButtonAction() {
    if (auto nav = navigationController()) nav->pushViewController(address_book::otherClassesChooser(), true);
}

void GGContactViewController::inviteAction() {
    auto me = SessionStore::currentUser();
    std::optional<std::string> inviteUser;
    bool isMother = false;
    if (me && roleOf(me) == 0 && hasItems(me->studentItems)) {
        const auto& child = me->studentItems->front();
        if (!child->fatherItem) {
            inviteUser = fmt::format("{}的爸爸", shownText(child->studentName));
        } else if (!child->motherItem) {
            isMother = true;
            inviteUser = fmt::format("{}的妈妈", shownText(child->studentName));
        }
    }
    openInvite(inviteUser, isMother, std::nullopt);
}

void GGContactViewController::clickInviteButtonWithIndexPath(const ui::IndexPath&, const Member& member) {
    if (!member) return;
    if (auto student = std::dynamic_pointer_cast<GGStudentItem>(member)) {
        openInvite(std::nullopt, false, fmt::format("{}家长", shownText(student->studentName)));
    } else {
        openInvite(std::nullopt, false, fmt::format("{}老师", displayName(member.get())));
    }
}

void GGContactViewController::openGroupList() {
    auto list = ui::make<GGGroupListViewController>();
    list->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(list, true);
}

void GGContactViewController::openUserPage(const std::string& uid, const std::string& sid) {
    FeatureRoutes::UserPageIds ids;
    if (!uid.empty()) ids.uid = foundation::Value(uid);
    if (!sid.empty()) ids.sid = foundation::Value(sid);
    if (auto nav = navigationController()) nav->pushViewController(FeatureRoutes::userPage(ids), true);
}

void GGContactViewController::openInvite(const std::optional<std::string>& inviteUser, bool isMother,
                                         const std::optional<std::string>& beInviteUser) {
    auto invite = ui::make<GGInviteViewController>();
    invite->setInviteUser(inviteUser);
    invite->setIsMother(isMother);
    invite->setBeInviteUser(beInviteUser);
    invite->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(invite, true);
}

void GGContactViewController::openProfileEditor() { address_book::pushProfileEditor(*this); }
