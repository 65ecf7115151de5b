#pragma once
// What the post detail view asks of the post detail screen and tells it. The view holds
// no data: counts, heights, the header and the rows all come from here.

#include <functional>
#include <string>

class GGGroupDetailHeaderView;
namespace ui {
class TableViewCell;
}

class GGGroupDetailViewDelegate {
  public:
    using Completion = std::function<void()>;

    virtual ~GGGroupDetailViewDelegate() = default;
    // Fills the header; false: no header is shown.
    virtual bool gGGroupDetailDataForHeaderView(GGGroupDetailHeaderView& headerView) = 0;
    virtual int gGGroupDetailViewNumberOfResponse() = 0;
    virtual double gGGroupDetailViewCellHeightAtIndex(int index) = 0;
    virtual void gGGroupDetailViewCell(ui::TableViewCell& cell, int behavoirsOfIndex) = 0;
    // Must call `completion` once the load is over.
    virtual void gGGroupDetailViewChokeRefreshAction(Completion completion) = 0;
    virtual void gGGroupDetailViewChokeLoadMoreAction(Completion completion) = 0;
    virtual bool gGGroupDetailViewNotAnyMoreResponse() = 0;
    virtual int gGGroupDetailViewNumberOfPages() = 0;
    // 0-based.
    virtual int gGGroupDetailViewCurrentSelectedPageNo() = 0;
    // True: the compact header.
    virtual bool gGGroupDetailViewIsHeaderSort() = 0;
    virtual void gGGroupDetailViewAskLoadPage(int index) = 0;
    virtual void gGGroupDetailViewAskOpenUrl(const std::string& url) = 0;

    // --- Optional: nothing happens without them ---
    virtual void gGGroupDetailViewDidClickUserHeaderImageAtIndex(int index) { (void)index; }
    virtual void gGGroupDetailViewDidClickToResponseIndex(int index) { (void)index; }
    virtual void gGGroupDetailViewDidClickPraiseToSelected(bool selected) { (void)selected; }
    virtual void gGGroupDetailViewDidClickResponse(int index, int imageAtIndex) {
        (void)index;
        (void)imageAtIndex;
    }
    virtual void gGGroupDetailViewAskForShare() {}
    virtual void gGGroupDetailViewAskForResponse() {}
    virtual void gGGroupDetailViewDidLongPressCellAtIndex(int index) { (void)index; }
    virtual void gGGroupDetailViewDidLongPressHeaderView() {}
    virtual void gGGroupDetailViewDidClickImageViewAtIndex(int index) { (void)index; }
};
