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

#include "common/GGContactsViewControllerDelegate.h"
#include "contacts/AddressBookScreen.h"
#include "kit/ScreenDresses.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

class GGContactsViewController : public AddressBookScreen {
  public:
    enum ContactType : int { kAddressBook = 0, kCreateGroup = 1, kChoosePostReaders = 2 };

    static constexpr int kMaxNameLength = 10;

    GGContactsViewController() : AddressBookScreen(kChoosePostReaders, kMaxNameLength) {
        setDress(ScreenDresses::kWithBar);
    }
    ~GGContactsViewController() override;

    // --- Set by the opener before the view loads ---
    void setFromPostViewForChooseTheMessagePeople(bool on) { fromPostView_ = on; }
    bool fromPostViewForChooseTheMessagePeople() const { return fromPostView_; }

    void viewDidLoad() override;

    void loadContactList(bool reset) override;
    void loadContacFromDB();
    void initContactWithData(const foundation::Value& groups);
    void setupRightButton();
    int getSelectedCount() const;
    void setCheckedButtonStateIndexPath(const ui::IndexPath& path);
    void clickCheckButtonWithSection(int section);
    void creatGroupAction();
    void reSetContact() override;

    // --- The address book's extras ---
    void checkFailureClass() override;
    void forumButtonAction();

    // --- Cells and table ---
    void didSelectMember(const Member& member, const ui::IndexPath& path) override;
    void didSelectedContactGroup(const std::shared_ptr<GGContactGroupItem>& group, const ui::IndexPath& path) override;
    std::optional<int> numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // --- What the screen holds ---
    const std::vector<std::shared_ptr<GGContactGroupItem>>& groups() const { return groups_; }
    bool isShowing(int section) const;
    bool isChecked(int section, const Member& member) const;
    bool isLoading() const { return loading_; }
    const std::shared_ptr<ui::View>& headerView() const { return headerView_; }
    const std::shared_ptr<ui::Button>& forumButton() const { return forumButton_; }
    const std::shared_ptr<ui::Label>& groupMessageLabel() const { return groupMessageLabel_; }
    const std::shared_ptr<ui::ImageView>& bageImageView() const { return bageImageView_; }

  protected:
    void contactListEnded(bool current) override;
    void contactGroupsArrived(const foundation::Value& groups, bool reset) override;
    bool showsClasses() const override { return !groups_.empty(); }
    void groupChatCountArrived(const foundation::Value& reply) override;

  private:
    std::shared_ptr<GGContactsViewController> selfScreen();
    std::string classKey(int section) const;
    void leave();
    void reloadSectionAfterTick(int section);
    void buildAddressBookViews();

    bool fromPostView_ = false;

    std::vector<std::shared_ptr<GGContactGroupItem>> groups_;
    std::vector<bool> showing_;
    // Ticked member ids by class id.
    std::map<std::string, std::set<std::string>> checked_;
    bool loading_ = false;
    bool rightEnabled_ = false;

    std::shared_ptr<ui::View> headerView_;
    std::shared_ptr<ui::Button> forumButton_;
    std::shared_ptr<ui::ImageView> forumImageView_;
    std::shared_ptr<ui::Label> groupMessageLabel_;
    std::shared_ptr<ui::ImageView> bageImageView_;
};
