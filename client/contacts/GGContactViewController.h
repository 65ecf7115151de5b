#pragma once
// The class address book, and the member chooser of the system. It shows the signed-in
// user's classes as collapsible groups of teachers and pupils: the list kept for the user
// in the local database at once, then the server's. The mode is set before the view
// loads:
//   0  "通讯录"      the address book: a discussion-group row, a search, member pages,
//                   invitations, and for grade heads and principals a way to other classes
//   3  "创建讨论组"  ticks members and creates a discussion group with a name
//   4  "选择联系人"  ticks members for the discussion-group settings
//   5  "提醒谁参加"  ticks the invitees of a meeting
// Ticks are kept by class id and member id, so they survive the server's list replacing
// the cached one; each person is delivered once. The signed-in user is never offered as a
// choice. Replies of a request sent before a logout are dropped unread.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "contacts/AddressBookParts.h"
#include "contacts/GGContactCellDelegate.h"
#include "contacts/GGContactGroupCellDelegate.h"
#include "contacts/GGContactGroupItem.h"
#include "contacts/GGContactViewControllerDelegate.h"
#include "contacts/GGGroupBadgeItem.h"
#include "foundation/NotificationCenter.h"
#include "kit/FirstBaseViewController.h"
#include "kit/GGLoadingViewDelegate.h"
#include "kit/PullingRefreshTableView.h"
#include "kit/PullingRefreshTableViewDelegate.h"
#include "ui/Button.h"
#include "ui/SearchBar.h"
#include "ui/SearchDisplayController.h"
#include "ui/SearchDisplayDelegate.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/TextField.h"
#include "ui/TextFieldDelegate.h"

class GGContactViewController : public FirstBaseViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public PullingRefreshTableViewDelegate,
                                public ui::SearchDisplayDelegate,
                                public ui::TextFieldDelegate,
                                public GGContactCellDelegate,
                                public GGContactGroupCellDelegate,
                                public GGLoadingViewDelegate {
  public:
    using Member = std::shared_ptr<foundation::Object>;

    enum ContactType : int { kAddressBook = 0, kCreateGroup = 3, kChooseMembers = 4, kChooseInvitees = 5 };

    static constexpr const char* kListPath = "contacts/group/list.do";
    static constexpr const char* kCountPath = address_book::kCountPath;
    static constexpr const char* kCreatePath = "groupChat/create.do";
    static constexpr const char* kPageName = "addressbook_page";
    static constexpr const char* kNoNameWarning = "请输入讨论组名称";
    static constexpr const char* kBadMemberWarning = "用户信息有误";
    static constexpr const char* kActivatingText = address_book::kActivatingText;
    static constexpr const char* kNoClassText = address_book::kNoClassText;
    static constexpr int kMaxNameLength = 20;

    GGContactViewController() = default;
    ~GGContactViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // --- Set by the opener before the view loads ---
    int contactType() const { return contactType_; }
    void setContactType(int type) { contactType_ = type; }
    std::shared_ptr<GGContactViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGContactViewControllerDelegate> d) { delegate_ = std::move(d); }
    const std::vector<std::string>& selectedMembers() const { return selectedMembers_; }
    void setSelectedMembers(std::vector<std::string> ids) { selectedMembers_ = std::move(ids); }
    bool isChooser() const { return contactType_ != kAddressBook; }

    // --- Loading ---
    // Shows the cached list, then asks the server unless a failed-class prompt stands.
    void loadContactList(bool reset);
    void loadContacFromDB();
    void saveContactToDBWithContactArray(const foundation::Value& groups, const foundation::Value& userId);
    void handleContactGroups(const foundation::Value& groups, bool reset);
    void checkFailureClass();
    void getGroupChatCount();
    void reSetContact();

    // --- Choosing ---
    int getSelectedCount() const;
    void rightButtonAction();
    void postGroupInformationStudents(const std::vector<std::string>& students,
                                      const std::vector<std::string>& teachers);
    void handleCreateGroupResult(const foundation::Value& groupChat);
    bool isTicked(const GGContactGroupItem& group, const Member& member) const;
    bool isGroupTicked(const GGContactGroupItem& group) const;
    // Every member's id: a teacher's userId, a pupil's studnetId, else the empty text.
    static std::string memberId(const foundation::Object* member);

    // --- Search ---
    void updateFilteredContentForUserName(const std::string& text);

    // --- The table ---
    std::optional<int> numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;
    void pullingTableViewDidStartRefreshing(PullingRefreshTableView& table) override;

    // --- Search controller, name field, cells, placeholders ---
    std::optional<bool> shouldReloadTableForSearchString(ui::SearchDisplayController& controller,
                                                         const std::string& searchString) override;
    std::optional<bool> shouldReloadTableForSearchScope(ui::SearchDisplayController& controller, int scope) override;
    void searchDisplayControllerWillBeginSearch(ui::SearchDisplayController& controller) override;
    void searchDisplayControllerWillEndSearch(ui::SearchDisplayController& controller) override;
    std::optional<bool> shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                      const std::string& text) override;
    void didSelectMember(const Member& member, const ui::IndexPath& path) override;
    void clickInviteButtonWithIndexPath(const ui::IndexPath& path, const Member& member) override;
    void didSelectedContactGroup(const std::shared_ptr<GGContactGroupItem>& group, const ui::IndexPath& path) override;
    void refreshData() override;
    void didClickMessageViewWithLoadType(long loadType) override;

    // --- State, for the screens around and for tests ---
    const std::vector<std::shared_ptr<GGContactGroupItem>>& groups() const { return groups_; }
    const std::vector<Member>& allContactMembers() const { return allContactMembers_; }
    const std::vector<Member>& filteredCitiesArray() const { return filteredCitiesArray_; }
    const std::shared_ptr<GGGroupBadgeItem>& groupBagde() const { return groupBagde_; }
    bool hasShowFailureClass() const { return hasShowFailureClass_; }
    bool isShowing(const GGContactGroupItem& group) const;
    const std::shared_ptr<PullingRefreshTableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::SearchDisplayController>& searchDisplay() const { return searchDisplay_; }
    const std::shared_ptr<ui::TextField>& groupNameTextFiled() const { return groupNameTextFiled_; }
    const std::shared_ptr<ui::Button>& searchStudentButton() const { return searchStudentButton_; }
    // The discussion-group row is shown.
    bool showsFirstSection() const;

  private:
    std::shared_ptr<GGContactViewController> selfScreen();
    void setupTableView();
    void setupSubViews();
    void setupSearchBar();
    void setupRightButton();
    void setTableFooterView();
    void addNotification();
    // The section's group; nullptr for section 0 and out of range.
    std::shared_ptr<GGContactGroupItem> groupOfSection(int section) const;
    std::vector<Member>& tickedList(const GGContactGroupItem& group);
    void toggleMember(const std::shared_ptr<GGContactGroupItem>& group, const Member& member, int section);
    bool isSearchTable(const ui::TableView& table) const;
    void openMember(const Member& member);
    void searchStudentButtonAction();
    void inviteAction();
    void dismissChooser();

    // Links to screens of other folders.
    void openGroupList();
    void openUserPage(const std::string& userId, const std::string& studentId);
    void openInvite(const std::optional<std::string>& inviteUser, bool isMother,
                    const std::optional<std::string>& beInviteUser);
    void openProfileEditor();

    int contactType_ = kAddressBook;
    std::weak_ptr<GGContactViewControllerDelegate> delegate_;
    std::vector<std::string> selectedMembers_;
    std::vector<std::shared_ptr<GGContactGroupItem>> groups_;
    std::set<const GGContactGroupItem*> showingGroups_;
    // Ticked records by class id, in tick order.
    std::map<std::string, std::vector<Member>> selectedMember_;
    std::vector<Member> allContactMembers_;
    std::vector<Member> filteredCitiesArray_;
    std::shared_ptr<GGGroupBadgeItem> groupBagde_;
    bool hasShowFailureClass_ = false;

    std::shared_ptr<PullingRefreshTableView> tableView_;
    std::shared_ptr<ui::SearchBar> searchBar_;
    std::shared_ptr<ui::SearchDisplayController> searchDisplay_;
    std::shared_ptr<ui::View> groupNameHeaderView_;
    std::shared_ptr<ui::TextField> groupNameTextFiled_;
    std::shared_ptr<ui::View> footerView_;
    std::shared_ptr<ui::Button> searchStudentButton_;
    foundation::ObserverToken reloadTopicToken_;
};
