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

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/GGContactViewControllerDelegate.h"
#include "contacts/AddressBookScreen.h"
#include "contacts/GGGroupBadgeItem.h"
#include "kit/ScreenDresses.h"

class GGContactViewController : public AddressBookScreen {
  public:
    enum ContactType : int { kAddressBook = 0, kCreateGroup = 3, kChooseMembers = 4, kChooseInvitees = 5 };

    static constexpr const char* kActivatingText = address_book::kActivatingText;
    static constexpr const char* kNoClassText = address_book::kNoClassText;
    static constexpr int kMaxNameLength = 20;

    GGContactViewController() : AddressBookScreen(kAddressBook, kMaxNameLength) { setDress(ScreenDresses::kWithBar); }
    ~GGContactViewController() override;

    void viewDidLoad() override;

    // Modes 3 to 5: a tap ticks a member instead of opening the member's page.
    bool isChooser() const { return contactType_ != kAddressBook; }

    // --- Loading ---
    // Shows the cached list, then asks the server unless a failed-class prompt stands.
    void loadContactList(bool reset) override;
    void loadContacFromDB();
    void handleContactGroups(const foundation::Value& groups, bool reset);
    void checkFailureClass() override;
    void reSetContact() override;

    // --- Choosing ---
    int getSelectedCount() const;
    void rightButtonAction();
    bool isTicked(const GGContactGroupItem& group, const Member& member) const;
    bool isGroupTicked(const GGContactGroupItem& group) const;

    // --- The table ---
    std::optional<int> numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // --- Cells ---
    void didSelectMember(const Member& member, const ui::IndexPath& path) override;
    void didSelectedContactGroup(const std::shared_ptr<GGContactGroupItem>& group, const ui::IndexPath& path) override;

    // --- State, for the screens around and for tests ---
    const std::vector<std::shared_ptr<GGContactGroupItem>>& groups() const { return groups_; }
    const std::shared_ptr<GGGroupBadgeItem>& groupBagde() const { return groupBagde_; }
    bool isShowing(const GGContactGroupItem& group) const;
    // The discussion-group row is shown.
    bool showsFirstSection() const;

  protected:
    void contactListEnded(bool current) override;
    void contactGroupsArrived(const foundation::Value& groups, bool reset) override;
    bool showsClasses() const override { return !groups_.empty(); }
    void groupChatCountArrived(const foundation::Value& reply) override;

  private:
    std::shared_ptr<GGContactViewController> selfScreen();
    void setupSubViews();
    void setupRightButton();
    // The section's group; nullptr for section 0 and out of range.
    std::shared_ptr<GGContactGroupItem> groupOfSection(int section) const;
    std::vector<Member>& tickedList(const GGContactGroupItem& group);
    void toggleMember(const std::shared_ptr<GGContactGroupItem>& group, const Member& member, int section);

    std::vector<std::shared_ptr<GGContactGroupItem>> groups_;
    std::set<const GGContactGroupItem*> showingGroups_;
    // Ticked records by class id, in tick order.
    std::map<std::string, std::vector<Member>> selectedMember_;
    std::shared_ptr<GGGroupBadgeItem> groupBagde_;
};
