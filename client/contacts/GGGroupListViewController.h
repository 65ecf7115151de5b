#pragma once
// "讨论组": the discussion groups of the signed-in user with their unread badges, loaded
// afresh each time the screen comes into view. A row opens the group's chat; staff get
// "创建", which opens the member chooser and, once the group is made, its chat.

#include <memory>
#include <optional>
#include <vector>

#include "common/GGContactViewControllerDelegate.h"
#include "common/GGGroupChatItem.h"
#include "contacts/GGGroupChatViewControllerDelegate.h"
#include "kit/SubBaseViewController.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

class GGGroupListViewController : public SubBaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public GGContactViewControllerDelegate,
                                  public GGGroupChatViewControllerDelegate {
  public:
    static constexpr const char* kNibName = "GGGroupListViewController";
    static constexpr const char* kListPath = "groupChat/list.do";
    static constexpr const char* kPageName = "addressbook_forum_forumlist";
    static constexpr const char* kEmptyText = "暂无讨论组";

    GGGroupListViewController() : SubBaseViewController(kNibName) {}
    ~GGGroupListViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Loads the list; `reset` empties it before the reply's groups go in.
    void getGroupChatList(bool reset);
    void pushToGroupChatDetailController(const std::shared_ptr<GGGroupChatItem>& group);
    void didSuccessCreateGroup(const std::shared_ptr<GGGroupChatItem>& group) override;
    void didSuccessfullLoadData() override;

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    void setTableView(std::weak_ptr<ui::TableView> table) { tableView_ = std::move(table); }
    const std::vector<std::shared_ptr<GGGroupChatItem>>& groups() const { return groups_; }
    bool isLoading() const { return loading_; }

  private:
    std::shared_ptr<GGGroupListViewController> selfScreen();
    void openCreator();

    std::weak_ptr<ui::TableView> tableView_;
    std::vector<std::shared_ptr<GGGroupChatItem>> groups_;
    bool loading_ = false;
};
