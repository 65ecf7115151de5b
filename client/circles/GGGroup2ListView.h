/*
 * Declares the view that stands between a table and the page that has the data. It takes on the
 * table's data source, delegate and load interfaces and those of the section header and footer,
 * and holds its own delegate weakly while owning the parts it builds. It stores no posts itself,
 * so a delegate whose list has changed since the table last counted must check the indexes it is
 * given.
 */
#pragma once
// A circle's page: the top banner as the table's header, one section whose header holds
// the type buttons and the experts strip, the posts (or one empty row), and the footer bar
// with the post and seek-help buttons over the bottom edge. The data comes from its
// delegate, the page.
//
// reloadData, refreshing, launchRefreshing and reloadTopBanner run on a later turn of the
// main loop.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "circles/GGGroup2ListTopBanner.h"
#include "circles/GGGroup2ListViewDelegate.h"
#include "circles/ZJCircleListSectionFooter.h"
#include "circles/ZJCircleListSectionHeader.h"
#include "circles/ZJCircleListSectionHeaderDelegate.h"
#include "kit/QVBaseView.h"
#include "kit/QVTable.h"
#include "kit/QVTableLazyLoadDelegate.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

class GGGroup2ListView : public QVBaseView,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate,
                         public QVTableLazyLoadDelegate,
                         public ZJCircleListSectionHeaderDelegate,
                         public ZJCircleListSectionFooterDelegate {
  public:
    static constexpr const char* kCellIdentifier = "GGGROUP2LISTCELLIDENTIFIER";
    static constexpr const char* kNoneCellIdentifier = "GGGROUPDETAILVIEWNONECELLIDENTIFIER";
    static constexpr double kScrollToTopDuration = 0.2;

    ~GGGroup2ListView() override;

    void initParams() override;
    void paramsPrepared() override;
    void prepared() override;
    void initTopBanner();
    void initTableView();
    // Runs at once and reloads the whole table, not just the banner; reloadTopBanner queues this
    // same method.
    void preparedData();

    // --- Section header and footer ---
    int zjCircleListSectionHeaderNumberOfExperts() override;
    void zjCircleListSectionHeaderUserView(ZJCircleListSectionHeaderUserView& userView, int atIndex) override;
    void zjCircleListSectionHeaderDidSelectedType(int type) override;
    void zjCircleListSectionHeaderReloadView() override;
    void zjCircleListSectionHeaderDidSelectedExpertsAtIndex(int index) override;
    void zjCircleListSectionFooterDidSelectedType(int type) override;

    // --- The table ---
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void willDisplayCell(ui::TableView& table, ui::TableViewCell& cell, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& table, int section) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;
    // Here and in the load-more method the completion goes on to the delegate, whose page calls it
    // when the list load has ended.
    bool qvTableRefreshChokeAction(Completion completion) override;
    bool qvTableLoadMoreChokeAction(Completion completion) override;
    // Without a delegate the answer is false, not an empty optional.
    std::optional<bool> qvTableLoadNotAnyMore() override;

    void clickForGroupDetail();
    // The completion may be empty. With no table it runs before this returns, otherwise when the
    // animation ends.
    void scrollToTopComplete(std::function<void()> completion);
    void reloadData();
    void refreshing();
    void launchRefreshing();
    void reloadTopBanner();

    // --- Accessors ---
    std::shared_ptr<GGGroup2ListViewDelegate> delegate() const { return delegate_.lock(); }
    // Setting the delegate loads nothing by itself.
    void setDelegate(std::weak_ptr<GGGroup2ListViewDelegate> d) { delegate_ = std::move(d); }
    const std::shared_ptr<GGGroup2ListTopBanner>& banner() const { return banner_; }
    const std::shared_ptr<QVTable>& qvTable() const { return qvTable_; }
    const std::shared_ptr<ZJCircleListSectionHeader>& header() const { return header_; }
    const std::shared_ptr<ZJCircleListSectionFooter>& footer() const { return footer_; }
    bool isNone() const { return isNone_; }

  private:
    std::shared_ptr<GGGroup2ListView> selfView() { return std::static_pointer_cast<GGGroup2ListView>(self()); }
    // Queues fn on the main loop with a weak hold on the view, so fn gets a live view or does not
    // run.
    void later(std::function<void(GGGroup2ListView&)> fn);

    std::weak_ptr<GGGroup2ListViewDelegate> delegate_;
    // Kept here even while it is off the table, so that it can be put back without being built
    // again.
    std::shared_ptr<GGGroup2ListTopBanner> banner_;
    std::shared_ptr<QVTable> qvTable_;
    std::shared_ptr<ZJCircleListSectionHeader> header_;
    std::shared_ptr<ZJCircleListSectionFooter> footer_;
    // Written by numberOfRowsInSection alone and read by the other row methods, so it holds for
    // the table's last count, not for the delegate's present one. It starts true, as no post has
    // been counted.
    bool isNone_ = true;
};
