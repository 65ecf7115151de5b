#pragma once
// "<class>家长": the pupils of one class with the state of their parents, so that a grade
// head or a principal reaches the families of any class of their grade or school and
// invites them. Loaded once, when the view loads.

#include <memory>
#include <vector>

#include "contacts/AddressBookParts.h"
#include "contacts/GGContactCellDelegate.h"
#include "core/GGClassItem.h"
#include "core/GGStudentItem.h"
#include "kit/ScreenDresses.h"
#include "kit/SubBaseViewController.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

class GGMemberListViewController : public SubBaseViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public GGContactCellDelegate {
  public:
    static constexpr const char* kListPath = "contacts/student/list.do";
    static constexpr const char* kBadMemberWarning = address_book::kBadMemberWarning;
    // Said over the list when the class has no pupil with parents to show.
    static constexpr const char* kEmptyText = "暂无家长";

    GGMemberListViewController() { setDress(ScreenDresses::kWithBar); }
    ~GGMemberListViewController() override;

    void setClassItem(std::shared_ptr<GGClassItem> item) { classItem_ = std::move(item); }
    const std::shared_ptr<GGClassItem>& classItem() const { return classItem_; }

    void viewDidLoad() override;
    void setup();
    void setupTableView();
    void loadMemberList();

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void clickInviteButtonWithIndexPath(const ui::IndexPath& path,
                                        const std::shared_ptr<foundation::Object>& member) override;

    const std::vector<std::shared_ptr<GGStudentItem>>& members() const { return members_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    bool isLoading() const { return loading_; }

  private:
    std::shared_ptr<GGMemberListViewController> selfScreen();

    std::shared_ptr<GGClassItem> classItem_;
    std::shared_ptr<ui::TableView> tableView_;
    std::vector<std::shared_ptr<GGStudentItem>> members_;
    bool loading_ = false;
};
