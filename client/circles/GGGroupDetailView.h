#pragma once
// The content of the circle post detail screen: the replies in a pull-to-refresh,
// load-more table under the post header (the full header on the first page, the compact
// one on the others), one empty-state row when there are no replies, a page chip with its
// menu, a reply bar that only asks for the composer (and offers sharing), and the floating
// experts badge. Everything it shows comes from its delegate; every tap goes back to it.
//
// Commands that reload run on a later turn of the main loop, in the order they were given.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "circles/GGExpertView.h"
#include "circles/GGGroupDetailHeaderView.h"
#include "circles/GGGroupDetailViewDelegate.h"
#include "common/GGDetailView.h"
#include "kit/GGRTextView.h"
#include "kit/QVBaseView.h"
#include "kit/QVMenu.h"
#include "kit/QVMenuDelegate.h"
#include "kit/QVTable.h"
#include "kit/QVTableLazyLoadDelegate.h"
#include "kit/ZJPageMenuTitle.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "widgets/GrowingTextViewDelegate.h"

class GGGroupDetailView : public QVBaseView,
                          public ui::TableViewDataSource,
                          public ui::TableViewDelegate,
                          public QVTableLazyLoadDelegate,
                          public widgets::GrowingTextViewDelegate,
                          public QVMenuDelegate {
  public:
    static constexpr const char* kCellIdentifier = "ZJCIRCLEDETAILVIEWCELLIDENTIFIER";
    static constexpr const char* kNoneCellIdentifier = "GGGROUPDETAILVIEWNONECELLIDENTIFIER";
    static constexpr const char* kShareImage = "icon_circle_share";
    static constexpr const char* kShareEvent = "content_replyframe";
    static constexpr const char* kNoneAll = "还没有人评论";
    static constexpr const char* kNoneExperts = "还没有专家参与讨论";
    static constexpr const char* kNoneAuthor = "楼主还在沉默";
    // In the empty row in place of the texts above, when the load failed: with nothing kept,
    // and over a post this screen still shows from an earlier load.
    static constexpr const char* kLoadFailed = "网络不给力";
    static constexpr const char* kLoadFailedKept = "网络不给力，这是上次保存的内容";
    // Seconds between the reload and the scroll to a floor.
    static constexpr double kScrollDelay = 0.15;
    // Where the experts badge rests: on the first line of the content, below the 64-point bar.
    static constexpr double kExpertViewTop = 64;

    ~GGGroupDetailView() override;

    void initParams() override;
    void paramsPrepared() override;
    void prepared() override;
    void initBlocks();
    void initMenu();
    void initInputView();
    void initHeaderView();
    void initTableView();
    void handleLongPress(ui::GestureRecognizer& recognizer);
    void initExpertView();
    void preparedData();
    std::optional<bool> growingTextViewShouldBeginEditing(widgets::GrowingTextView& textView) override;
    void gGGroupDetailViewAskForShare();
    void qvMenuDidSelectIndex(int row) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    void willDisplayCell(ui::TableView& table, ui::TableViewCell& cell, const ui::IndexPath& path) override;
    bool qvTableRefreshChokeAction(Completion completion) override;
    bool qvTableLoadMoreChokeAction(Completion completion) override;
    std::optional<bool> qvTableLoadNotAnyMore() override;
    void reloadTopBanner();
    void reloadMenuPages();
    void setViewType(int index);
    void setListTypeIndex(int index) { listTypeIndex_ = index; }
    // What the empty row says after a failed load (none: the load did not fail); the
    // controller reloads the table after.
    void setLoadFailure(std::optional<std::string> text) { loadFailure_ = std::move(text); }
    const std::optional<std::string>& loadFailure() const { return loadFailure_; }
    void setCountRepliesAll(int all, int experts, int authors);
    void setExpertsCount(int count);
    void reloadData();
    // Reloads, then scrolls floor `index` (1-based, on the shown rows) to the bottom of the
    // visible area; outside 1 ... rows nothing scrolls.
    void reloadDataThenScrollerToIndex(int index);
    void scrollTableToIndex(int index);
    void refreshing();
    void launchRefreshing();
    void didReportAnOffenceAnIndexPath(const std::optional<ui::IndexPath>& indexPath);
    void didPraisedCount(const foundation::Value& count, bool isSelected);

    // --- Accessors ---
    std::shared_ptr<GGGroupDetailViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGGroupDetailViewDelegate> d) { delegate_ = std::move(d); }
    const std::shared_ptr<GGGroupDetailHeaderView>& headerView() const { return headerView_; }
    bool isNoneCell() const { return isNoneCell_; }
    int listTypeIndex() const { return listTypeIndex_; }
    const std::shared_ptr<QVTable>& qvTable() const { return qvTable_; }
    const std::shared_ptr<GGRTextView>& textView() const { return textView_; }
    const std::shared_ptr<QVMenu>& menu() const { return menu_; }
    const std::shared_ptr<ZJPageMenuTitle>& menuTitle() const { return menuTitle_; }
    const std::shared_ptr<GGExpertView>& expertView() const { return expertView_; }

  private:
    std::shared_ptr<GGGroupDetailView> selfView() { return std::static_pointer_cast<GGGroupDetailView>(self()); }
    // Runs `fn` on a later turn of the main loop, keeping the view alive until then.
    void later(std::function<void(GGGroupDetailView&)> fn);
    void keepExpertViewOnThePost(const ui::ScrollView& table);

    std::weak_ptr<GGGroupDetailViewDelegate> delegate_;
    std::shared_ptr<GGGroupDetailHeaderView> headerView_;
    bool isNoneCell_ = true;
    int listTypeIndex_ = 0;
    std::optional<std::string> loadFailure_;
    std::shared_ptr<QVTable> qvTable_;
    std::shared_ptr<GGRTextView> textView_;
    std::shared_ptr<QVMenu> menu_;
    std::shared_ptr<ZJPageMenuTitle> menuTitle_;
    std::shared_ptr<GGExpertView> expertView_;
    std::shared_ptr<std::function<void(int)>> click2ResponseBlock_;
    std::shared_ptr<GGDetailView::LinkAction> clickLinkBlock_;
    std::shared_ptr<std::function<void(int)>> clickUserHeaderImage_;
    std::shared_ptr<std::function<void(int, int)>> clickResponseImage_;
    std::shared_ptr<GGGroupDetailHeaderView::PraiseAction> headPraiseBlock_;
    std::shared_ptr<GGGroupDetailHeaderView::PlainAction> headResponseBlock_;
    std::shared_ptr<GGDetailView::LinkAction> headClickLinkBlock_;
    std::shared_ptr<GGDetailView::ImageAction> headClickImageViewBlock_;
};
