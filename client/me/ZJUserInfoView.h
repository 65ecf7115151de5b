/*
 * Sits between the header and the page: it is the header's delegate and has a delegate of its own,
 * to which each header callback is forwarded under the same name. The user is passed straight to
 * the header and not kept here; only the type is remembered.
 */
#pragma once
// The personal page's content: the header (panel, counters, entries) laid out by the user
// type, and a table that stays empty. Every tap of the header goes on to the page.

#include <memory>
#include <optional>

#include "kit/QVBaseView.h"
#include "kit/QVTable.h"
#include "kit/QVTableLazyLoadDelegate.h"
#include "me/ZJMyHeaderView.h"
#include "me/ZJMyHeaderViewDelegate.h"
#include "me/ZJUserInfoViewDelegate.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

class GGUserItem;

class ZJUserInfoView : public QVBaseView,
                       public ZJMyHeaderViewDelegate,
                       public ui::TableViewDataSource,
                       public ui::TableViewDelegate,
                       public QVTableLazyLoadDelegate {
  public:
    // The header's height at creation, before a user is loaded; loadViewWithUserInfo does not
    // touch the frame itself.
    static constexpr double kHeaderHeight = 100;

    ~ZJUserInfoView() override;
    void initParams() override;
    void p_initHeaderView();
    // Needs the header made by initParams. It can be called again for another user or type, since
    // the same header is loaded anew.
    void loadViewWithUserInfo(const std::shared_ptr<GGUserItem>& user, int type);

    void headerListViewDidSelectIndex(ZJListView& listView, int index) override;
    void headerItemViewDidClickIndex(ZJItemView& itemView, int index) override;
    void headerViewClickHeaderImageView(ui::ImageView& imageView) override;
    void headerViewClickHelp() override;
    void headerViewClickMessage() override;
    void headerViewClickPhone() override;
    void headerPersonalViewClickModify() override;
    void headerDetailViewClickModify() override;
    void headerViewClickAddInfo() override;
    void headerViewClickFollow(ui::Button& button) override;

    std::optional<int> numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    // Zero until the first load, then the type last passed in, stored without a range check.
    int userType() const { return userType_; }
    std::shared_ptr<ZJUserInfoViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZJUserInfoViewDelegate> d) { delegate_ = std::move(d); }
    const std::shared_ptr<QVTable>& tableView() const { return tableView_; }
    const std::shared_ptr<ZJMyHeaderView>& headerView() const { return headerView_; }

  private:
    int userType_ = 0;
    // Weak, so this view does not keep its page alive; delegate() gives null once the page is
    // gone.
    std::weak_ptr<ZJUserInfoViewDelegate> delegate_;
    std::shared_ptr<QVTable> tableView_;
    std::shared_ptr<ZJMyHeaderView> headerView_;
};
