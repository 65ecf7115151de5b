#pragma once
// A second more-circles screen on the plain pushed-screen base, with a pull-to-refresh table
// whose pulls, up or down, reload both lists through the request engine. Nothing in the
// app opens it; ZJGetMoreCircleViewController is the one the circles tab uses.

#include <memory>
#include <vector>

#include "circles/GGgetMoreCircleImformation.h"
#include "kit/PullingRefreshTableView.h"
#include "kit/PullingRefreshTableViewDelegate.h"
#include "kit/SubBaseViewController.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

class GGGetMoreCircleViewController : public SubBaseViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public PullingRefreshTableViewDelegate {
  public:
    static constexpr double kRowHeight = 152;
    static constexpr double kEmptyRowHeight = 80;

    // Dressed with the bar shown, under the status bar's light text (black opaque before
    // system 7).
    GGGetMoreCircleViewController();
    using SubBaseViewController::SubBaseViewController;
    ~GGGetMoreCircleViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // Loads both lists anew.
    void loadData();

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;
    void pullingTableViewDidStartRefreshing(PullingRefreshTableView& tableView) override;
    void pullingTableViewDidStartLoading(PullingRefreshTableView& tableView) override;

    std::optional<int> numberOfSectionsInTableView(ui::TableView&) override { return 2; }
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    const std::shared_ptr<PullingRefreshTableView>& tableView() const { return tableView_; }
    const std::vector<std::shared_ptr<GGgetMoreCircleImformation>>& moreCircle() const { return moreCircle_; }
    const std::vector<std::shared_ptr<GGgetMoreCircleImformation>>& moreTeacherCircle() const {
        return moreTeacherCircle_;
    }

  private:
    std::shared_ptr<GGGetMoreCircleViewController> selfScreen() {
        return std::static_pointer_cast<GGGetMoreCircleViewController>(shared_from_this());
    }
    void finishLoading();

    std::shared_ptr<PullingRefreshTableView> tableView_;
    std::vector<std::shared_ptr<GGgetMoreCircleImformation>> moreCircle_;
    std::vector<std::shared_ptr<GGgetMoreCircleImformation>> moreTeacherCircle_;
};
