#include "contacts/GGContactsViewController.h"

#include <fmt/format.h>

#include <algorithm>

#include "contacts/GGContactCell.h"
#include "contacts/GGContactGroupCell.h"
#include "contacts/GGGroupListViewController.h"
#include "contacts/GGInviteViewController.h"
#include "contacts/ShownText.h"
#include "core/APIEngine.h"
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
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "widgets/ProgressPrompt.h"

namespace {

constexpr ui::Color kGround = ui::Color::rgb255(242, 242, 242);

const char* titleOf(int type) {
    switch (type) {
        case GGContactsViewController::kAddressBook: return "通讯录";
        case GGContactsViewController::kCreateGroup: return "创建讨论组";
        case GGContactsViewController::kChoosePostReaders: return "提醒谁参加";
        default: return "选择联系人";
    }
}

std::string displayName(const foundation::Object* member) {
    if (auto student = dynamic_cast<const GGStudentItem*>(member)) return shownText(student->studentName);
    if (auto user = dynamic_cast<const GGUserItem*>(member)) return shownText(user->userName());
    return "";
}

}  // namespace

GGContactsViewController::~GGContactsViewController() = default;

std::shared_ptr<GGContactsViewController> GGContactsViewController::selfScreen() {
    return std::static_pointer_cast<GGContactsViewController>(shared_from_this());
}

std::string GGContactsViewController::memberId(const foundation::Object* member) {
    if (auto user = dynamic_cast<const GGUserItem*>(member)) return shownText(user->userId);
    if (auto student = dynamic_cast<const GGStudentItem*>(member)) return shownText(student->studnetId);
    return "";
}

std::string GGContactsViewController::classKey(int section) const {
    if (section < 0 || static_cast<std::size_t>(section) >= groups_.size()) return "";
    const std::string id = shownText(groups_[static_cast<std::size_t>(section)]->contactGroupId);
    // A class the server sent without id keeps its ticks by its place.
    return id.empty() ? fmt::format("#{}", section) : id;
}

// --- Loading the view -------------------------------------------------------------------

void GGContactsViewController::viewDidLoad() {
    FirstBaseViewController::viewDidLoad();
    auto root = view();
    const bool addressBook = contactType_ == kAddressBook;
    tableView_ = PullingRefreshTableView::initTableView(
        nullptr, ui::TableViewStyle::Plain, ui::Rect(0, 0, 320, root->bounds().height() - 44), kGround, true,
        !addressBook, ui::TableViewCellSeparatorStyle::None, ui::Color::rgb255(213, 213, 213), selfScreen());
    tableView_->setSeparatorInset({0, 0, 0, 0});
    root->addSubview(tableView_);

    // The bar stands over the list, which starts below it once there are classes to search.
    searchBar_ = ui::make<ui::SearchBar>(ui::Rect(0, 0, root->bounds().width(), ui::SearchBar::kHeight));
    searchBar_->setHidden(true);
    root->addSubview(searchBar_);
    searchDisplay_ = ui::SearchDisplayController::create(searchBar_, selfScreen());
    searchDisplay_->setDelegate(selfScreen());
    searchDisplay_->setSearchResultsDataSource(selfScreen());
    searchDisplay_->setSearchResultsDelegate(selfScreen());
    if (auto results = searchDisplay_->searchResultsTableView()) {
        results->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        results->setBackgroundColor(kGround);
    }

    setTableFooterView();
    setupSearchBar();

    configTitleViewWithText(titleOf(contactType_));
    std::weak_ptr<GGContactsViewController> weak = selfScreen();
    if (addressBook) {
        configRightItemWithTitle("邀请", [weak] {
            auto self = weak.lock();
            if (!self) return;
            auto me = SessionStore::currentUser();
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
            self->openInvite(inviteUser, isMother, std::nullopt);
        });
    } else {
        tableView_->setFrame(root->bounds());
        searchBar_->setHidden(true);
        configLeftItemWithImgNornalName("btn_back_normal", "btn_back_selected", [weak] {
            if (auto self = weak.lock()) self->leave();
        });
        if (contactType_ == kCreateGroup) {
            const double w = root->bounds().width();
            addGroupHeaderView_ = ui::make<ui::View>(ui::Rect(0, 0, w, 54));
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
            addGroupHeaderView_->addSubview(groupNameTextFiled_);
            tableView_->setTableHeaderView(addGroupHeaderView_);
        }
        setupRightButton();
    }
    if (!foundation::UserDefaults::standard().boolForKey(SessionStore::kShouldReloadContactKey)) loadContactList(true);
    reloadTopicToken_ = foundation::NotificationCenter::defaultCenter().addObserver(
        NOTI_RELOAD_TOPIC_LIST, [weak](const foundation::Notification&) {
            if (auto self = weak.lock()) self->reSetContact();
        });
}

void GGContactsViewController::viewDidAppear(bool animated) {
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

void GGContactsViewController::viewDidDisappear(bool animated) {
    FirstBaseViewController::viewDidDisappear(animated);
    services::AnalyticsReporter::shared().endLogPageView(kPageName);
}

void GGContactsViewController::leave() {
    if (fromPostView_) {
        if (auto nav = navigationController()) nav->popViewController(true);
    } else {
        dismissViewController(true);
    }
}

// --- The list --------------------------------------------------------------------------

void GGContactsViewController::loadContactList(bool reset) {
    loadContacFromDB();
    GGLoadingView::hideAllLoadingViews(view());
    loading_ = true;
    const std::uint64_t generation = SessionStore::generation();
    std::weak_ptr<GGContactsViewController> weak = selfScreen();
    auto finish = [weak] {
        auto self = weak.lock();
        if (!self) return self;
        self->loading_ = false;
        if (self->tableView_) self->tableView_->tableViewDidFinishedLoading();
        return self;
    };
    auto failed = [finish] {
        if (auto self = finish()) GGLoadingView::showLoadingErrorViewTo(self->view(), self);
    };
    APIEngine::GET(
        kListPath, foundation::Value(),
        [failed](bool reachable) {
            if (!reachable) failed();
        },
        [finish, reset, generation](const foundation::Value& reply) {
            auto self = finish();
            if (!self || !SessionStore::isGeneration(generation) || !reply.isDictionary()) return;
            if (reply["code"].str() != "00000") {
                widgets::ProgressPrompt::showWarning(shownText(reply["desc"]));
                return;
            }
            const foundation::Value& groups = reply["group"];
            const foundation::Array* list = groups.asArray();
            if (!list) return;
            if (!list->empty() && reset) {
                self->groups_.clear();
                self->showing_.clear();
                self->allContactMembers_.clear();
            }
            self->initContactWithData(groups);
            auto me = SessionStore::currentUser();
            self->saveContactToDBWithContactArray(groups, me ? me->userId : foundation::Value());
        },
        [failed](const foundation::Error&) { failed(); });
}

void GGContactsViewController::loadContacFromDB() {
    groups_.clear();
    showing_.clear();
    allContactMembers_.clear();
    auto me = SessionStore::currentUser();
    if (!me) return;
    auto row = TbContact::getLatestContactWithUserId(me->userId);
    if (!row) return;
    const foundation::Value cached = foundation::parseJson(row->latestContact().description());
    initContactWithData(cached.isArray() ? cached : foundation::Value(foundation::Array{}));
}

void GGContactsViewController::saveContactToDBWithContactArray(const foundation::Value& groups,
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

void GGContactsViewController::initContactWithData(const foundation::Value& groupList) {
    const foundation::Array* list = groupList.asArray();
    if (contactType_ == kAddressBook) {
        if (list && !list->empty()) {
            searchBar_->setHidden(false);
            ui::Rect frame = tableView_->frame();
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
    std::set<std::string> known;
    for (const auto& m : allContactMembers_) known.insert(memberId(m.get()));
    if (list) {
        bool first = true;
        for (const auto& dictionary : *list) {
            if (!dictionary.isDictionary()) continue;
            auto group = GGContactGroupItem::createByParameters(dictionary);
            auto& members = *group->contactMembers();
            // A person listed twice in one class is one row.
            std::set<std::string> inGroup;
            for (auto it = members.begin(); it != members.end();) {
                const std::string id = memberId(it->get());
                if (!id.empty() && !inGroup.insert(id).second) {
                    it = members.erase(it);
                    continue;
                }
                if (known.insert(id).second) allContactMembers_.push_back(*it);
                ++it;
            }
            groups_.push_back(group);
            showing_.push_back(first);
            first = false;
        }
    }
    // Ticks outlive the list they were made on, by class id; those of people no longer
    // listed go.
    std::map<std::string, std::set<std::string>> kept;
    for (int s = 0; s < static_cast<int>(groups_.size()); ++s) {
        auto previous = checked_.find(classKey(s));
        if (previous == checked_.end()) continue;
        auto& ticks = kept[classKey(s)];
        for (const auto& m : *groups_[static_cast<std::size_t>(s)]->contactMembers())
            if (previous->second.count(memberId(m.get()))) ticks.insert(memberId(m.get()));
    }
    checked_ = std::move(kept);
    if (contactType_ != kAddressBook) setupRightButton();
    tableView_->reloadData();
}

void GGContactsViewController::reSetContact() {
    if (auto launch = ZJLaunchProgress::sharedInstance()) launch->didReadGroupChat();
    groups_.clear();
    showing_.clear();
    checked_.clear();
    if (tableView_) tableView_->reloadData();
}

void GGContactsViewController::refreshData() { loadContactList(true); }

// --- Ticks -----------------------------------------------------------------------------

bool GGContactsViewController::isShowing(int section) const {
    return section >= 0 && static_cast<std::size_t>(section) < showing_.size() &&
           showing_[static_cast<std::size_t>(section)];
}

bool GGContactsViewController::isChecked(int section, const Member& member) const {
    auto it = checked_.find(classKey(section));
    return it != checked_.end() && it->second.count(memberId(member.get())) > 0;
}

int GGContactsViewController::getSelectedCount() const {
    int n = 0;
    for (const auto& [key, ids] : checked_) n += static_cast<int>(ids.size());
    return n;
}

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
    const auto index = static_cast<std::size_t>(path.row - 1);
    if (path.row < 1 || index >= members.size()) return;
    auto& ticks = checked_[classKey(path.section)];
    const std::string id = memberId(members[index].get());
    if (!ticks.erase(id)) ticks.insert(id);
    reloadSectionAfterTick(path.section);
}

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

void GGContactsViewController::reloadSectionAfterTick(int section) {
    tableView_->beginUpdates();
    tableView_->reloadSections({section}, ui::TableViewRowAnimation::None);
    tableView_->endUpdates();
    setupRightButton();
}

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
    if (auto d = delegate()) d->didSelectedMembers(pupils, teachers);
    leave();
}

void GGContactsViewController::postGroupInformationStudents(const std::vector<std::string>& students,
                                                            const std::vector<std::string>& teachers) {
    const std::string name = groupNameTextFiled_ ? groupNameTextFiled_->text() : std::string();
    if (name.empty()) {
        widgets::ProgressPrompt::showWarning(kNoNameWarning);
        return;
    }
    foundation::Array uIds, sIds;
    for (const auto& id : teachers) uIds.emplace_back(id);
    for (const auto& id : students) sIds.emplace_back(id);
    auto root = view();
    widgets::ProgressPrompt::showAddedTo(root, true);
    const std::uint64_t generation = SessionStore::generation();
    std::weak_ptr<GGContactsViewController> weak = selfScreen();
    auto finish = [weak] {
        auto self = weak.lock();
        if (self)
            if (auto v = self->view()) widgets::ProgressPrompt::hidePromptForView(*v, true);
        return self;
    };
    APIEngine::POST(
        kCreatePath,
        foundation::Value{
            {"name", name}, {"uId", foundation::Value(std::move(uIds))}, {"sId", foundation::Value(std::move(sIds))}},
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
            const foundation::Value& made = reply["groupChat"];
            auto group = std::make_shared<GGGroupChatItem>();
            group->groupId = made["id"];
            group->groupName = made["name"];
            group->createUser = made["createUser"];
            group->messageCount = foundation::Value(0);
            std::weak_ptr<GGContactsViewControllerDelegate> delegate = self->delegate_;
            self->dismissViewController(true, [delegate, group] {
                if (auto d = delegate.lock()) d->didSuccessCreateGroup(group);
            });
        },
        [finish](const foundation::Error&) { finish(); });
}

std::optional<bool> GGContactsViewController::shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                                            const std::string& text) {
    if (&field != groupNameTextFiled_.get()) return std::nullopt;
    const std::size_t current = foundation::utf16Length(field.text());
    const std::size_t replaced = std::min<std::size_t>(range.length, current);
    const std::size_t next = current - replaced + foundation::utf16Length(text);
    return next <= static_cast<std::size_t>(kMaxNameLength) || next < current;
}

// --- Search ----------------------------------------------------------------------------

void GGContactsViewController::updateFilteredContentForUserName(const std::string& text) {
    filteredCitiesArray_.clear();
    if (text.empty()) return;
    for (const auto& member : allContactMembers_) {
        const std::string name = displayName(member.get());
        if (!name.empty() && containsIgnoringCaseAndDiacritics(name, text)) filteredCitiesArray_.push_back(member);
    }
}

std::optional<bool> GGContactsViewController::shouldReloadTableForSearchString(ui::SearchDisplayController&,
                                                                               const std::string& searchString) {
    services::AnalyticsReporter::shared().event("addressbook_search");
    updateFilteredContentForUserName(searchString);
    return true;
}

std::optional<bool> GGContactsViewController::shouldReloadTableForSearchScope(ui::SearchDisplayController& controller,
                                                                              int) {
    updateFilteredContentForUserName(controller.searchBar() ? controller.searchBar()->text() : std::string());
    return true;
}

// --- The table -------------------------------------------------------------------------

bool GGContactsViewController::isSearchTable(const ui::TableView& table) const {
    return searchDisplay_ && searchDisplay_->searchResultsTableView().get() == &table;
}

std::optional<int> GGContactsViewController::numberOfSectionsInTableView(ui::TableView& table) {
    if (isSearchTable(table)) return 1;
    return static_cast<int>(groups_.size());
}

int GGContactsViewController::numberOfRowsInSection(ui::TableView& table, int section) {
    if (isSearchTable(table)) return static_cast<int>(filteredCitiesArray_.size());
    if (section < 0 || static_cast<std::size_t>(section) >= groups_.size()) return 0;
    const auto count = groups_[static_cast<std::size_t>(section)]->contactMembers()->size();
    return 1 + (isShowing(section) ? static_cast<int>(count) : 0);
}

std::shared_ptr<ui::TableViewCell> GGContactsViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                   const ui::IndexPath& path) {
    auto memberCell = [&](const Member& member, bool ticked) {
        auto cell = std::dynamic_pointer_cast<GGContactCell>(
            table.dequeueReusableCellWithIdentifier(GGContactCell::kReuseIdentifier));
        if (!cell) {
            cell = GGContactCell::cellFromNib();
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        }
        cell->memberItem = member;
        cell->contactType = contactType_ == kAddressBook ? 0 : contactType_;
        cell->indexPath = path;
        cell->delegate = std::static_pointer_cast<GGContactCellDelegate>(selfScreen());
        cell->changeCheckButtonWithChecked(ticked);
        if (auto check = cell->checkButton.lock()) {
            const bool preset = contactType_ == kChoosePostReaders && member &&
                                std::find(selectedMembers_.begin(), selectedMembers_.end(), memberId(member.get())) !=
                                    selectedMembers_.end();
            check->setEnabled(!preset);
            check->setImage(preset ? ui::Image::named("icon_checkbox_1") : ui::Image(), ui::ControlState::Disabled);
        }
        return std::static_pointer_cast<ui::TableViewCell>(cell);
    };
    if (isSearchTable(table)) {
        const auto row = static_cast<std::size_t>(path.row);
        return memberCell(row < filteredCitiesArray_.size() ? filteredCitiesArray_[row] : nullptr, false);
    }
    if (path.section < 0 || static_cast<std::size_t>(path.section) >= groups_.size()) return memberCell(nullptr, false);
    const auto& group = groups_[static_cast<std::size_t>(path.section)];
    const auto& members = *group->contactMembers();
    if (path.row == 0) {
        auto cell = std::dynamic_pointer_cast<GGContactGroupCell>(
            table.dequeueReusableCellWithIdentifier(GGContactGroupCell::kReuseIdentifier));
        if (!cell) {
            cell = GGContactGroupCell::cellFromNib();
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        }
        cell->contactGroup = group;
        cell->delegate = std::static_pointer_cast<GGContactGroupCellDelegate>(selfScreen());
        cell->indexPath = path;
        cell->contactType = contactType_ == kAddressBook ? 0 : contactType_;
        cell->changeCellStateWithOpen(isShowing(path.section));
        const bool all = !members.empty() && std::all_of(members.begin(), members.end(),
                                                         [&](const Member& m) { return isChecked(path.section, m); });
        cell->changeCheckButtonWithChecked(all);
        return cell;
    }
    const auto index = static_cast<std::size_t>(path.row - 1);
    const Member member = index < members.size() ? members[index] : nullptr;
    return memberCell(member, member && isChecked(path.section, member));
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
            openMember(filteredCitiesArray_[row], false);
        return;
    }
    if (path.section < 0 || static_cast<std::size_t>(path.section) >= groups_.size()) return;
    if (path.row == 0) {
        services::AnalyticsReporter::shared().event("addressbook_group_user");
        showing_[static_cast<std::size_t>(path.section)] = !showing_[static_cast<std::size_t>(path.section)];
        table.reloadSections({path.section}, ui::TableViewRowAnimation::Fade);
        return;
    }
    const auto& members = *groups_[static_cast<std::size_t>(path.section)]->contactMembers();
    const auto index = static_cast<std::size_t>(path.row - 1);
    if (index >= members.size()) return;
    if (contactType_ == kCreateGroup) {
        setCheckedButtonStateIndexPath(path);
    } else if (contactType_ == kAddressBook) {
        openMember(members[index], true);
    }
}

void GGContactsViewController::openMember(const Member& member, bool fromList) {
    auto me = SessionStore::currentUser();
    const std::string myId = me ? shownText(me->userId) : std::string();
    FeatureRoutes::UserPageIds ids;
    if (auto user = std::dynamic_pointer_cast<GGUserItem>(member)) {
        const std::string id = shownText(user->userId);
        if (!myId.empty() && id == myId) return;
        ids.uid = user->userId;
    } else if (auto student = std::dynamic_pointer_cast<GGStudentItem>(member)) {
        const bool mine = !myId.empty() && ((student->fatherItem && shownText(student->fatherItem->parentId) == myId) ||
                                            (student->motherItem && shownText(student->motherItem->parentId) == myId));
        if (mine) return;
        ids.sid = student->studnetId;
    } else {
        return;
    }
    if (memberId(member.get()).empty()) {
        if (fromList) widgets::ProgressPrompt::showWarning(kBadMemberWarning);
        return;
    }
    if (auto nav = navigationController()) nav->pushViewController(FeatureRoutes::userPage(ids), true);
}

void GGContactsViewController::clickInviteButtonWithIndexPath(const ui::IndexPath&, const Member& member) {
    if (!member) return;
    if (auto student = std::dynamic_pointer_cast<GGStudentItem>(member)) {
        openInvite(std::nullopt, false, fmt::format("{}家长", shownText(student->studentName)));
    } else {
        openInvite(std::nullopt, false, fmt::format("{}老师", displayName(member.get())));
    }
}

void GGContactsViewController::openInvite(const std::optional<std::string>& inviteUser, bool isMother,
                                          const std::optional<std::string>& beInviteUser) {
    auto invite = ui::make<GGInviteViewController>();
    invite->setInviteUser(inviteUser);
    invite->setIsMother(isMother);
    invite->setBeInviteUser(beInviteUser);
    invite->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(invite, true);
}

void GGContactsViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (auto v = view()) v->endEditing(true);
    if (&scrollView == tableView_.get()) tableView_->tableViewDidScroll(scrollView);
}

void GGContactsViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (&scrollView == tableView_.get()) tableView_->tableViewDidEndDragging(scrollView);
}

void GGContactsViewController::pullingTableViewDidStartRefreshing(PullingRefreshTableView&) {
    if (contactType_ != kAddressBook) return;
    getGroupChatCount();
    loadContactList(true);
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
    for (const auto& v :
         std::initializer_list<std::shared_ptr<ui::View>>{forumButton_, forumImageView_, bageImageView_, line})
        headerView_->addSubview(v);
    forumImageView_->setUserInteractionEnabled(false);
    bageImageView_->setUserInteractionEnabled(false);

    footerView_ = address_book::footerView(w, searchStudentButton_);
    searchStudentButton_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->searchStudentButtonAction();
    });
}

void GGContactsViewController::getGroupChatCount() {
    std::weak_ptr<GGContactsViewController> weak = selfScreen();
    const std::uint64_t generation = SessionStore::generation();
    APIEngine::GET(
        kCountPath, foundation::Value(), nullptr,
        [weak, generation](const foundation::Value& reply) {
            auto self = weak.lock();
            if (!self || !SessionStore::isGeneration(generation) || !self->tableView_) return;
            if (!reply.isDictionary() || reply["code"].str() != "00000") return;
            auto me = SessionStore::currentUser();
            const long long role = address_book::currentRole();
            const foundation::Value& count = reply["count"];
            const foundation::Value& unread = reply["messageCount"];
            if (role == 0 && count.integerValue() == 0) {
                self->tableView_->setTableHeaderView(nullptr);
                return;
            }
            const bool joined = me && me->classItems && !me->classItems->empty();
            if (!joined && role != 2 && role != 3 && role != 4) return;
            self->buildAddressBookViews();
            self->forumButton_->setTitle(
                count.integerValue() != 0 ? fmt::format("{}个讨论组", shownText(count)) : std::string("讨论组"),
                ui::ControlState::Normal);
            if (unread.integerValue() != 0) {
                self->groupMessageLabel_->setText(shownText(unread));
                self->bageImageView_->setHidden(false);
            } else {
                self->bageImageView_->setHidden(true);
            }
            self->tableView_->setTableHeaderView(self->headerView_);
        },
        nullptr);
}

void GGContactsViewController::setTableFooterView() {
    if (!tableView_) return;
    const std::optional<std::string> title = address_book::footerButtonTitle();
    if (contactType_ != kAddressBook || !title) {
        tableView_->setTableFooterView(nullptr);
        return;
    }
    buildAddressBookViews();
    searchStudentButton_->setTitle(*title, ui::ControlState::Normal);
    tableView_->setTableFooterView(footerView_);
}

void GGContactsViewController::setupSearchBar() {
    if (searchBar_) address_book::setupSearchBar(*searchBar_);
}

void GGContactsViewController::checkFailureClass() {
    switch (address_book::emptyListCause()) {
        case address_book::EmptyListCause::kJoined: return;
        case address_book::EmptyListCause::kActivating: address_book::showActivating(*this); return;
        case address_book::EmptyListCause::kFailed:
            if (hasShowFailureClass_) return;
            hasShowFailureClass_ = true;
            address_book::showFailedClassAlert(*this);
            return;
        case address_book::EmptyListCause::kNoClass: address_book::showNoClass(*this, selfScreen()); return;
    }
}

void GGContactsViewController::forumButtonAction() {
    services::AnalyticsReporter::shared().event("addressbook_forum_inlet");
    auto list = ui::make<GGGroupListViewController>();
    list->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(list, true);
}

void GGContactsViewController::searchStudentButtonAction() {
    if (auto nav = navigationController()) nav->pushViewController(address_book::otherClassesChooser(), true);
}

void GGContactsViewController::didClickMessageViewWithLoadType(long) { address_book::pushProfileEditor(*this); }

void GGContactsViewController::searchDisplayControllerWillBeginSearch(ui::SearchDisplayController& controller) {
    if (controller.searchBar()) address_book::searchBarSearching(*controller.searchBar(), true);
}

void GGContactsViewController::searchDisplayControllerWillEndSearch(ui::SearchDisplayController& controller) {
    if (controller.searchBar()) address_book::searchBarSearching(*controller.searchBar(), false);
}
