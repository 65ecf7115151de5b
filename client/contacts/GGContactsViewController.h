#pragma once
// The older contacts chooser: the signed-in user's classes with their teachers and pupils,
// from the same cache row and list as the class address book, with ticks. Modes, set
// before the view loads:
//   0 "通讯录"     an address book (member pages, invitations, a search, the discussion
//                 groups' entry, and for grade heads and principals a way to other classes)
//   1 "创建讨论组" ticks members and creates a discussion group with a name
//   2 "提醒谁参加" ticks the pupils (for their parents) and teachers who may see a post
//   other        "选择联系人", whose confirmation does nothing
// Ticks are kept by class id and member id, so they survive the server's list replacing
// the cached one; a person ticked in two classes is delivered once.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "contacts/AddressBookParts.h"
#include "contacts/GGContactCellDelegate.h"
#include "contacts/GGContactGroupCellDelegate.h"
#include "contacts/GGContactGroupItem.h"
#include "contacts/GGContactsViewControllerDelegate.h"
#include "foundation/NotificationCenter.h"
#include "kit/FirstBaseViewController.h"
#include "kit/GGLoadingViewDelegate.h"
#include "kit/PullingRefreshTableView.h"
#include "kit/PullingRefreshTableViewDelegate.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/SearchBar.h"
#include "ui/SearchDisplayController.h"
#include "ui/SearchDisplayDelegate.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/TextField.h"
#include "ui/TextFieldDelegate.h"

class GGContactsViewController : public FirstBaseViewController,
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

    enum ContactType : int { kAddressBook = 0, kCreateGroup = 1, kChoosePostReaders = 2 };

    static constexpr const char* kListPath = "contacts/group/list.do";
    static constexpr const char* kCreatePath = "groupChat/create.do";
    static constexpr const char* kCountPath = address_book::kCountPath;
    static constexpr const char* kPageName = "addressbook_page";
    static constexpr const char* kNoNameWarning = "请输入讨论组名称";
    static constexpr const char* kBadMemberWarning = "用户信息有误";
    static constexpr int kMaxNameLength = 10;

    GGContactsViewController() = default;
    ~GGContactsViewController() override;

    // --- Set by the opener before the view loads ---
    void setContactType(int type) { contactType_ = type; }
    int contactType() const { return contactType_; }
    void setDelegate(std::weak_ptr<GGContactsViewControllerDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<GGContactsViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setFromPostViewForChooseTheMessagePeople(bool on) { fromPostView_ = on; }
    bool fromPostViewForChooseTheMessagePeople() const { return fromPostView_; }
    void setSelectedMembers(std::vector<std::string> ids) { selectedMembers_ = std::move(ids); }
    const std::vector<std::string>& selectedMembers() const { return selectedMembers_; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void loadContactList(bool reset);
    void loadContacFromDB();
    void saveContactToDBWithContactArray(const foundation::Value& groups, const foundation::Value& userId);
    void initContactWithData(const foundation::Value& groups);
    void setupRightButton();
    int getSelectedCount() const;
    void setCheckedButtonStateIndexPath(const ui::IndexPath& path);
    void clickCheckButtonWithSection(int section);
    void creatGroupAction();
    void postGroupInformationStudents(const std::vector<std::string>& students,
                                      const std::vector<std::string>& teachers);
    void reSetContact();
    void refreshData() override;
    void updateFilteredContentForUserName(const std::string& text);
    static std::string memberId(const foundation::Object* member);

    // --- The address book's extras ---
    // The discussion groups' entry over the list, by the counts the server gives.
    void getGroupChatCount();
    void setTableFooterView();
    void setupSearchBar();
    // What an empty list says about the user's classes; the failed-class alert once.
    void checkFailureClass();
    void forumButtonAction();
    void searchStudentButtonAction();
    void didClickMessageViewWithLoadType(long loadType) override;
    void searchDisplayControllerWillBeginSearch(ui::SearchDisplayController& controller) override;
    void searchDisplayControllerWillEndSearch(ui::SearchDisplayController& controller) override;

    // --- Cells and table ---
    void didSelectMember(const Member& member, const ui::IndexPath& path) override;
    void clickInviteButtonWithIndexPath(const ui::IndexPath& path, const Member& member) override;
    void didSelectedContactGroup(const std::shared_ptr<GGContactGroupItem>& group, const ui::IndexPath& path) override;
    std::optional<int> numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;
    void pullingTableViewDidStartRefreshing(PullingRefreshTableView& table) override;
    std::optional<bool> shouldReloadTableForSearchString(ui::SearchDisplayController& controller,
                                                         const std::string& searchString) override;
    std::optional<bool> shouldReloadTableForSearchScope(ui::SearchDisplayController& controller, int scope) override;
    std::optional<bool> shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                      const std::string& text) override;

    // --- What the screen holds ---
    const std::vector<std::shared_ptr<GGContactGroupItem>>& groups() const { return groups_; }
    bool isShowing(int section) const;
    bool isChecked(int section, const Member& member) const;
    const std::vector<Member>& allContactMembers() const { return allContactMembers_; }
    const std::vector<Member>& filteredCitiesArray() const { return filteredCitiesArray_; }
    const std::shared_ptr<PullingRefreshTableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::TextField>& groupNameTextFiled() const { return groupNameTextFiled_; }
    const std::shared_ptr<ui::SearchDisplayController>& searchDisplay() const { return searchDisplay_; }
    const std::shared_ptr<ui::SearchBar>& searchBar() const { return searchBar_; }
    bool isLoading() const { return loading_; }
    bool hasShowFailureClass() const { return hasShowFailureClass_; }
    const std::shared_ptr<ui::View>& headerView() const { return headerView_; }
    const std::shared_ptr<ui::Button>& forumButton() const { return forumButton_; }
    const std::shared_ptr<ui::Label>& groupMessageLabel() const { return groupMessageLabel_; }
    const std::shared_ptr<ui::ImageView>& bageImageView() const { return bageImageView_; }
    const std::shared_ptr<ui::View>& footerView() const { return footerView_; }
    const std::shared_ptr<ui::Button>& searchStudentButton() const { return searchStudentButton_; }

  private:
    std::shared_ptr<GGContactsViewController> selfScreen();
    std::string classKey(int section) const;
    bool isSearchTable(const ui::TableView& table) const;
    void leave();
    void openMember(const Member& member, bool fromList);
    void openInvite(const std::optional<std::string>& inviteUser, bool isMother,
                    const std::optional<std::string>& beInviteUser);
    void reloadSectionAfterTick(int section);
    void buildAddressBookViews();

    int contactType_ = kChoosePostReaders;
    std::weak_ptr<GGContactsViewControllerDelegate> delegate_;
    bool fromPostView_ = false;
    std::vector<std::string> selectedMembers_;

    std::vector<std::shared_ptr<GGContactGroupItem>> groups_;
    std::vector<bool> showing_;
    // Ticked member ids by class id.
    std::map<std::string, std::set<std::string>> checked_;
    std::vector<Member> allContactMembers_;
    std::vector<Member> filteredCitiesArray_;
    bool loading_ = false;
    bool rightEnabled_ = false;
    bool hasShowFailureClass_ = false;

    std::shared_ptr<PullingRefreshTableView> tableView_;
    std::shared_ptr<ui::SearchBar> searchBar_;
    std::shared_ptr<ui::SearchDisplayController> searchDisplay_;
    std::shared_ptr<ui::View> addGroupHeaderView_;
    std::shared_ptr<ui::TextField> groupNameTextFiled_;
    std::shared_ptr<ui::View> headerView_;
    std::shared_ptr<ui::Button> forumButton_;
    std::shared_ptr<ui::ImageView> forumImageView_;
    std::shared_ptr<ui::Label> groupMessageLabel_;
    std::shared_ptr<ui::ImageView> bageImageView_;
    std::shared_ptr<ui::View> footerView_;
    std::shared_ptr<ui::Button> searchStudentButton_;
    foundation::ObserverToken reloadTopicToken_;
};
