#pragma once
// The pull-to-refresh table most lists use. It does no work itself: when the user lets go
// past a threshold it shows a spinner, shifts its content inset and tells its pulling
// delegate; the owner sends its request and, once the reply is handled, calls
// tableViewDidFinishedLoading (then setReachedTheEnd as the reply says, then reloadData).
// A refresh and a load never run together: while either indicator loads, scroll reports
// and releases are ignored.
//
// The owner forwards its scroll callbacks: tableViewDidScroll on every scroll,
// tableViewDidEndDragging when the drag ends. The pulling delegate is not retained.

#include <memory>
#include <optional>
#include <string>

#include "kit/LoadingView.h"
#include "kit/PullingRefreshTableViewDelegate.h"
#include "ui/KeyValueObservers.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

class PullingRefreshTableView : public ui::TableView {
  public:
    static constexpr double kAnimationDuration = 0.18;

    explicit PullingRefreshTableView(ui::TableViewStyle style = ui::TableViewStyle::Plain);
    ~PullingRefreshTableView() override;
    // Header and footer indicators as large as the table, the content size observed.
    void setUp() override;

    // initWithFrame:style:.
    static std::shared_ptr<PullingRefreshTableView> initWithFrame(const ui::Rect& frame, ui::TableViewStyle style);
    // initWithFrame:pullingDelegate: (plain style).
    static std::shared_ptr<PullingRefreshTableView> initWithFrame(
        const ui::Rect& frame, std::weak_ptr<PullingRefreshTableViewDelegate> delegate);

    // The class factories: `table` or, when null, a new one; the owner becomes table
    // delegate, data source and pulling delegate; no automatic next page; flexible size.
    template <class Owner>
    static std::shared_ptr<PullingRefreshTableView> initTableView(
        std::shared_ptr<PullingRefreshTableView> table, ui::TableViewStyle style, const ui::Rect& frame,
        std::optional<ui::Color> backgroundColor, bool headerOnly, ui::TableViewCellSeparatorStyle separatorStyle,
        const ui::Color& separatorColor, const std::shared_ptr<Owner>& owner) {
        return configure(std::move(table), style, frame, backgroundColor, headerOnly, std::nullopt, separatorStyle,
                         separatorColor, owner, owner, owner);
    }
    template <class Owner>
    static std::shared_ptr<PullingRefreshTableView> initTableView(std::shared_ptr<PullingRefreshTableView> table,
                                                                  ui::TableViewStyle style, const ui::Rect& frame,
                                                                  std::optional<ui::Color> backgroundColor,
                                                                  bool headerOnly, bool normalTable,
                                                                  ui::TableViewCellSeparatorStyle separatorStyle,
                                                                  const ui::Color& separatorColor,
                                                                  const std::shared_ptr<Owner>& owner) {
        return configure(std::move(table), style, frame, backgroundColor, headerOnly, normalTable, separatorStyle,
                         separatorColor, owner, owner, owner);
    }

    void setReachedTheEnd(bool reached);
    void setHeaderOnly(bool headerOnly);
    void setNormalTable(bool normalTable);
    // Scrolls one page on (no further than the content height), over 0.7 s.
    void scrollToNextPage();

    // The owner's two scroll callbacks.
    void tableViewDidScroll(ui::ScrollView& scrollView);
    void tableViewDidEndDragging(ui::ScrollView& scrollView);

    void tableViewDidFinishedLoading();
    // The owner's "done": the loading indicator returns to normal with the new date and
    // the inset back to zero; a non-empty message then flashes in an orange strip.
    void tableViewDidFinishedLoadingWithMessage(std::optional<std::string> message);
    // Slides a message strip in at the top of the visible area and out again (about 2 s).
    void flashMessage(const std::string& message);

    // Starts a refresh without scrolling.
    void quietRefreshing();
    // Refresh by code: scrolls past the threshold, then lets go.
    void launchRefreshing();

    void reloadData() override;
    void reloadRowsAtIndexPaths(const std::vector<ui::IndexPath>& indexPaths,
                                ui::TableViewRowAnimation animation) override;
    void reloadSections(const std::vector<int>& sections, ui::TableViewRowAnimation animation) override;
    // Puts the footer under the content and the content inset back to zero.
    void resetFooterView();

    // --- Accessors ---
    std::shared_ptr<PullingRefreshTableViewDelegate> pullingDelegate() const { return pullingDelegate_.lock(); }
    void setPullingDelegate(std::weak_ptr<PullingRefreshTableViewDelegate> d) { pullingDelegate_ = std::move(d); }
    bool autoScrollToNextPage() const { return autoScrollToNextPage_; }
    void setAutoScrollToNextPage(bool on) { autoScrollToNextPage_ = on; }
    bool reachedTheEnd() const { return reachedTheEnd_; }
    bool isHeaderOnly() const { return headerOnly_; }
    bool isNormalTable() const { return normalTable_; }
    const std::shared_ptr<LoadingView>& headerView() const { return headerView_; }
    const std::shared_ptr<LoadingView>& footerView() const { return footerView_; }
    double refreshViewHeight() const { return refreshViewHeight_; }
    void setRefreshViewHeight(double h) { refreshViewHeight_ = h; }
    // The message strip while a message shows, else nullptr.
    const std::shared_ptr<ui::Label>& msgLabel() const { return msgLabel_; }

  private:
    static std::shared_ptr<PullingRefreshTableView> configure(
        std::shared_ptr<PullingRefreshTableView> table, ui::TableViewStyle style, const ui::Rect& frame,
        std::optional<ui::Color> backgroundColor, bool headerOnly, std::optional<bool> normalTable,
        ui::TableViewCellSeparatorStyle separatorStyle, const ui::Color& separatorColor,
        std::weak_ptr<ui::TableViewDataSource> dataSource, std::weak_ptr<ui::TableViewDelegate> delegate,
        std::weak_ptr<PullingRefreshTableViewDelegate> pullingDelegate);
    bool anyLoading() const;
    void placeFooter();
    void contentSizeChanged();
    std::shared_ptr<PullingRefreshTableView> selfTable() {
        return std::static_pointer_cast<PullingRefreshTableView>(self());
    }

    std::shared_ptr<LoadingView> headerView_;
    std::shared_ptr<LoadingView> footerView_;
    std::shared_ptr<ui::Label> msgLabel_;
    bool isFooterInAction_ = false;
    bool autoScrollToNextPage_ = false;
    bool reachedTheEnd_ = false;
    bool headerOnly_ = false;
    bool normalTable_ = false;
    std::weak_ptr<PullingRefreshTableViewDelegate> pullingDelegate_;
    double refreshViewHeight_ = 44.0;
    ui::KeyValueObservers::Token contentSizeToken_;
};
