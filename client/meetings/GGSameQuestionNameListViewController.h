/*
 * The screen that opens this one passes in the users, and the table is served from that list
 * without any request. The controller is both data source and delegate of its table, so it has to
 * be owned by a shared_ptr before its view loads.
 */
#pragma once
// "同问": everyone who asked a question, in the order given; a row opens the user's page.

#include <memory>
#include <optional>

#include "core/MutableList.h"
#include "kit/SubBaseViewController.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

class GGUserItem;

class GGSameQuestionNameListViewController : public SubBaseViewController,
                                             public ui::TableViewDataSource,
                                             public ui::TableViewDelegate {
  public:
    static constexpr const char* kNibName = "GGSameQuestionNameListViewController";

    GGSameQuestionNameListViewController() : SubBaseViewController(kNibName) {}
    ~GGSameQuestionNameListViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void setupTableView();

    // Does not return null: a missing list is replaced by an empty one, which is then kept.
    MutableList<GGUserItem> sameQuestionUserList();
    // Stores the list without reloading the table, so rows already on screen stay as they are
    // until the table next reads its data. Passing null leads to an empty list.
    void setSameQuestionUserList(MutableList<GGUserItem> users) { sameQuestionUserList_ = std::move(users); }

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    // Null before the view is loaded and after the table is destroyed.
    std::shared_ptr<ui::TableView> SameQuestionNameListTableView() const { return table_.lock(); }
    void connect(std::weak_ptr<ui::TableView> table) { table_ = std::move(table); }

  private:
    std::shared_ptr<GGSameQuestionNameListViewController> selfScreen();

    MutableList<GGUserItem> sameQuestionUserList_;
    // Weak because the view tree owns the table.
    std::weak_ptr<ui::TableView> table_;
};
