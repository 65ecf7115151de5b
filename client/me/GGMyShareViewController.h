#pragma once
// The topics one user published ("我的分享" on the own page, "发布的分享" on another
// user's), ten a page in server order, each further page older than the last.

#include <memory>
#include <vector>

#include "core/GGTopicItem.h"
#include "foundation/ValueDecl.h"
#include "kit/PullingRefreshTableView.h"
#include "kit/PullingRefreshTableViewDelegate.h"
#include "kit/SubBaseViewController.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

class GGMyShareViewController : public SubBaseViewController,
                                public PullingRefreshTableViewDelegate,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
  public:
    static constexpr const char* kPath = "status/listByUId.do";

    GGMyShareViewController() = default;
    ~GGMyShareViewController() override;

    void setUserType(int type) { userType_ = type; }
    int userType() const { return userType_; }
    void setUserId(foundation::Value userId) { userId_ = std::move(userId); }
    const foundation::Value& userId() const { return userId_; }
    const std::shared_ptr<PullingRefreshTableView>& shareListTableView() const { return shareListTableView_; }
    const std::vector<std::shared_ptr<GGTopicItem>>& teacherShare() const { return teacherShare_; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // The first page again (reset) or the next older one.
    void loadShareReset(bool reset);

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;
    void pullingTableViewDidStartRefreshing(PullingRefreshTableView& tableView) override;
    void pullingTableViewDidStartLoading(PullingRefreshTableView& tableView) override;

  private:
    std::shared_ptr<GGMyShareViewController> selfScreen();
    // The topic detail of the campus feed, with the reply box open.
    void openTopicDetail(const std::shared_ptr<GGTopicItem>& topic, int row);

    int userType_ = 0;
    foundation::Value userId_;
    std::shared_ptr<PullingRefreshTableView> shareListTableView_;
    std::vector<std::shared_ptr<GGTopicItem>> teacherShare_;
};
