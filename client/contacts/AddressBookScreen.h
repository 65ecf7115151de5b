#pragma once
// The base of the two class address books (the class address book with its member chooser,
// and the older contacts chooser): what they do alike around their own list models. The
// class list kept per user and asked of the server, the search over every member, the
// group-name field, the invitations, the member pages, the way to other classes for grade
// heads and principals, and the discussion-group counts, which each screen shows its own
// way.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/GGContactViewControllerDelegate.h"
#include "contacts/AddressBookParts.h"
#include "contacts/GGContactCell.h"
#include "contacts/GGContactCellDelegate.h"
#include "contacts/GGContactGroupCell.h"
#include "contacts/GGContactGroupCellDelegate.h"
#include "contacts/GGContactGroupItem.h"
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

class AddressBookScreen : public FirstBaseViewController,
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

    // Both screens' address-book mode; the chooser modes differ between them.
    static constexpr int kAddressBook = 0;
    static constexpr const char* kListPath = "contacts/group/list.do";
    static constexpr const char* kCountPath = address_book::kCountPath;
    static constexpr const char* kCreatePath = "groupChat/create.do";
    static constexpr const char* kPageName = "addressbook_page";
    static constexpr const char* kNoNameWarning = "请输入讨论组名称";
    static constexpr const char* kBadMemberWarning = address_book::kBadMemberWarning;

    ~AddressBookScreen() override;

    // --- Set by the opener before the view loads ---
    int contactType() const { return contactType_; }
    void setContactType(int type) { contactType_ = type; }
    const std::vector<std::string>& selectedMembers() const { return selectedMembers_; }
    void setSelectedMembers(std::vector<std::string> ids) { selectedMembers_ = std::move(ids); }
    // Hears of the choice made or the group created; not owned.
    std::shared_ptr<GGContactViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGContactViewControllerDelegate> d) { delegate_ = std::move(d); }

    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // --- The class list ---
    virtual void loadContactList(bool reset) = 0;
    void saveContactToDBWithContactArray(const foundation::Value& groups, const foundation::Value& userId);
    virtual void checkFailureClass() = 0;
    virtual void reSetContact() = 0;
    void refreshData() override;
    // Every member's id: a teacher's userId, a pupil's studnetId, else the empty text.
    static std::string memberId(const foundation::Object* member);

    // --- The address book's search bar and footer (grade heads' and principals' way to
    // other classes' parents) ---
    void setupSearchBar();
    void setTableFooterView();
    void searchStudentButtonAction();

    // --- The discussion groups' counts (address-book mode) ---
    void getGroupChatCount();
    // Counts have been asked for and every request for them has been answered or has
    // failed, so what they said is on screen.
    bool groupChatCountLoaded() const { return countRequests_ > 0 && countsPending_ == 0; }

    // --- Creating a discussion group ---
    void postGroupInformationStudents(const std::vector<std::string>& students,
                                      const std::vector<std::string>& teachers);
    void handleCreateGroupResult(const foundation::Value& groupChat);

    // --- Search ---
    void updateFilteredContentForUserName(const std::string& text);
    std::optional<bool> shouldReloadTableForSearchString(ui::SearchDisplayController& controller,
                                                         const std::string& searchString) override;
    std::optional<bool> shouldReloadTableForSearchScope(ui::SearchDisplayController& controller, int scope) override;
    void searchDisplayControllerWillBeginSearch(ui::SearchDisplayController& controller) override;
    void searchDisplayControllerWillEndSearch(ui::SearchDisplayController& controller) override;

    // --- Fields, cells, table, placeholders ---
    std::optional<bool> shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                      const std::string& text) override;
    void clickInviteButtonWithIndexPath(const ui::IndexPath& path, const Member& member) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;
    void pullingTableViewDidStartRefreshing(PullingRefreshTableView& table) override;
    void didClickMessageViewWithLoadType(long loadType) override;

    // --- What the screen holds ---
    const std::vector<Member>& allContactMembers() const { return allContactMembers_; }
    const std::vector<Member>& filteredCitiesArray() const { return filteredCitiesArray_; }
    bool hasShowFailureClass() const { return hasShowFailureClass_; }
    const std::shared_ptr<PullingRefreshTableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::SearchDisplayController>& searchDisplay() const { return searchDisplay_; }
    const std::shared_ptr<ui::SearchBar>& searchBar() const { return searchBar_; }
    const std::shared_ptr<ui::TextField>& groupNameTextFiled() const { return groupNameTextFiled_; }
    const std::shared_ptr<ui::View>& footerView() const { return footerView_; }
    const std::shared_ptr<ui::Button>& searchStudentButton() const { return searchStudentButton_; }

  protected:
    // `type`: the mode until the opener sets one; `nameLimit`: the longest group name, in
    // UTF-16 units.
    AddressBookScreen(int type, int nameLimit) : contactType_(type), nameLimit_(nameLimit) {}

    // The list table at `frame` (pull-down refresh in the address book only) and the search
    // controller with its bar, which each screen places itself.
    void setupTableView(const ui::Rect& frame);
    // Builds the group-name field and its header; the caller places the header.
    const std::shared_ptr<ui::View>& groupNameHeaderView();
    // The invitation item of the address book.
    void setupInviteItem();
    // Watches for the topic lists' reload, then loads unless a reload waits for the next
    // appearance.
    void startLoading();

    // The kept list of the signed-in user: nullopt without a row, an empty array when its
    // text is not a list.
    static std::optional<foundation::Value> cachedContactGroups();
    // Asks the server for the classes; an accepted list goes to `contactGroupsArrived` and
    // into the cache.
    void requestContactList(bool reset);
    // Every end of the list request, before anything else (a missing network or a failure
    // then says so): `current` NO for a request sent before a sign-out.
    virtual void contactListEnded(bool current) = 0;
    virtual void contactGroupsArrived(const foundation::Value& groups, bool reset) = 0;
    // Whether the list shows a class.
    virtual bool showsClasses() const = 0;
    // An accepted counts reply, of the signed-in user's session.
    virtual void groupChatCountArrived(const foundation::Value& reply) = 0;

    // What an empty list says about the user's classes; the failed-class alert once.
    // `noClassHolds`: the no-class message also holds back further list requests.
    void showEmptyListPrompt(bool noClassHolds);

    // A person listed twice in one class is one row: the later rows go.
    static void dropRepeatedMembers(GGContactGroupItem& group);
    bool isSearchTable(const ui::TableView& table) const;
    std::shared_ptr<GGContactCell> memberCell(ui::TableView& table, const ui::IndexPath& path, const Member& member,
                                              bool ticked);
    std::shared_ptr<GGContactGroupCell> groupCell(ui::TableView& table, const ui::IndexPath& path,
                                                  const std::shared_ptr<GGContactGroupItem>& group, bool open,
                                                  bool ticked);
    void openGroupList();

    int contactType_;
    std::vector<std::string> selectedMembers_;
    std::weak_ptr<GGContactViewControllerDelegate> delegate_;
    std::vector<Member> allContactMembers_;
    std::vector<Member> filteredCitiesArray_;
    bool hasShowFailureClass_ = false;

    std::shared_ptr<PullingRefreshTableView> tableView_;
    std::shared_ptr<ui::SearchBar> searchBar_;
    std::shared_ptr<ui::SearchDisplayController> searchDisplay_;
    std::shared_ptr<ui::TextField> groupNameTextFiled_;
    std::shared_ptr<ui::View> footerView_;
    std::shared_ptr<ui::Button> searchStudentButton_;

  private:
    std::shared_ptr<AddressBookScreen> selfBase();

    int nameLimit_;
    std::shared_ptr<ui::View> groupNameHeaderView_;
    std::uint64_t countRequests_ = 0;
    std::uint64_t countsPending_ = 0;
    foundation::ObserverToken reloadTopicToken_;
};
