/*
 * One screen object answers its table, its name field, its rows' remove buttons and the member
 * chooser, so their callbacks meet in the same private fields. The opener hands over the group
 * with setGroupItem and a listener with setDelegate, and the views arrive through connect. The
 * group item is owned jointly, while the delegate and the views are held weakly, so code that uses
 * them has to lock and test for null at each use.
 */
#pragma once
// "讨论组设置": one discussion group's name and members. The creator renames it, adds
// members through the chooser, removes members and saves all with "完成" in one update,
// or deletes the group; any other member may leave it. After an update the screen
// returns to the chat; after leaving or dissolving, to the group list.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/GGContactViewControllerDelegate.h"
#include "common/GGGroupChatItem.h"
#include "contacts/GGSetupGroupCellDelegate.h"
#include "contacts/GGSetupGroupViewControllerDelegate.h"
#include "kit/SubBaseViewController.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/TextField.h"
#include "ui/TextFieldDelegate.h"

class GGSetupGroupViewController : public SubBaseViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public ui::TextFieldDelegate,
                                   public GGSetupGroupCellDelegate,
                                   public GGContactViewControllerDelegate {
  public:
    using Member = std::shared_ptr<foundation::Object>;

    static constexpr const char* kNibName = "GGSetupGroupViewController";
    // This path and the two below are relative to the server base that APIClient is configured
    // with.
    static constexpr const char* kGetPath = "groupChat/get.do";
    static constexpr const char* kUpdatePath = "groupChat/update.do";
    static constexpr const char* kExitPath = "groupChat/exit.do";
    static constexpr const char* kPageName = "addressbook_forum_set";
    static constexpr const char* kDissolvedCode = "20120";
    // The leave and delete tags must stay different, or code that gets only a tag could not tell
    // which one is meant.
    static constexpr int kLeaveTag = 1000;
    static constexpr int kDeleteTag = 1001;
    static constexpr long kMaxNameLength = 20;

    // The base is built before any field of this class exists; passing kNibName is fine because it
    // is a static constant.
    GGSetupGroupViewController() : SubBaseViewController(kNibName) {}
    ~GGSetupGroupViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void loadGroupChatDetail();
    void handleGroupDetailData(const foundation::Value& detail);
    void setupGroupAction();
    // Teachers and students travel as two lists while members_ keeps everyone in one, so the
    // caller has to split them. Both lists have the same type: swapped arguments would still
    // compile.
    void updateGroupWithTeachers(const std::vector<std::string>& teachers, const std::vector<std::string>& students,
                                 const foundation::Value& groupId, const std::string& groupName);
    void exitGroupButtonAction();
    void popToGroupListController();
    bool isCreator() const;

    // --- From the chooser and the rows ---
    void didSelectedWithSelectedMember(const SelectedMember& selectedMember, const Students& students,
                                       const Teachers& teachers) override;
    // A path is only a position and goes stale when rows go: once row 1 is removed, the former row
    // 3 is row 2. The member pointer still names the same person.
    void didClickRemovebutton(const Member& member, const ui::IndexPath& path) override;

    // --- The table and the name field ---
    std::optional<int> numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<bool> shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                      const std::string& text) override;

    // --- Set by the opener ---
    const std::shared_ptr<GGGroupChatItem>& groupItem() const { return groupItem_; }
    // Replaces the pointer and nothing else: members_ and ownerId_ keep what they held and no
    // request is sent. The item stays shared with the opener, so a change made through it shows on
    // both sides.
    void setGroupItem(std::shared_ptr<GGGroupChatItem> group) { groupItem_ = std::move(group); }
    std::shared_ptr<GGSetupGroupViewControllerDelegate> delegate() const { return delegate_.lock(); }
    // Held weakly, so the screen neither keeps its listener alive nor forms an ownership cycle
    // with it.
    void setDelegate(std::weak_ptr<GGSetupGroupViewControllerDelegate> d) { delegate_ = std::move(d); }

    // --- Views and state ---
    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    std::shared_ptr<ui::TextField> groupNameTextField() const { return groupNameTextField_.lock(); }
    std::shared_ptr<ui::Label> numLabel() const { return numLabel_.lock(); }
    std::shared_ptr<ui::Button> exitGroupButton() const { return exitGroupButton_.lock(); }
    // The weak pointers keep nothing alive: the views need another owner, or the accessors above
    // return null.
    void connect(std::weak_ptr<ui::TableView> table, std::weak_ptr<ui::TextField> name, std::weak_ptr<ui::Label> count,
                 std::weak_ptr<ui::Button> exit);
    // A reference to the live list, not a copy; copy it before doing anything that may add or
    // remove members while you iterate.
    const std::vector<Member>& members() const { return members_; }
    const std::string& ownerId() const { return ownerId_; }
    bool isBusy() const { return busy_; }

  private:
    // Of no use in the constructor, when no shared pointer owns the object yet.
    std::shared_ptr<GGSetupGroupViewController> selfScreen();
    void showCount();
    void exitGroup();
    void showSpinner();
    void hideSpinner();
    void openChooser();
    // Opens a member's page.
    void pushToProfilecontrollerWithUser(const Member& member);

    std::shared_ptr<GGGroupChatItem> groupItem_;
    std::weak_ptr<GGSetupGroupViewControllerDelegate> delegate_;
    std::weak_ptr<ui::TableView> tableView_;
    std::weak_ptr<ui::TextField> groupNameTextField_;
    std::weak_ptr<ui::Label> numLabel_;
    std::weak_ptr<ui::Button> exitGroupButton_;
    // Held as general objects, so a reader has to cast to the concrete type before using an entry.
    std::vector<Member> members_;
    // Starts empty, so a comparison with it says nothing until an owner's id has been stored.
    std::string ownerId_;
    bool busy_ = false;
};
