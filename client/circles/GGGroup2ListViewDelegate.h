#pragma once
// What a circle page's view asks of the page and tells it: the view holds no data.

#include <functional>
#include <string>

class GGGroup2ListCell;
class GGGroup2ListTopBanner;
class ZJCircleListSectionHeaderUserView;

class GGGroup2ListViewDelegate {
  public:
    using Completion = std::function<void()>;

    virtual ~GGGroup2ListViewDelegate() = default;
    virtual int gGGroup2ListViewNumberOfArticles() = 0;
    virtual void gGGroup2ListViewCell(GGGroup2ListCell& cell, int behaviorsOfIndex) = 0;
    // Must call `completion` once the load is over.
    virtual void gGGroup2ListViewCellChokeRefreshAction(Completion completion) = 0;
    virtual void gGGroup2ListViewCellChokeLoadMoreAction(Completion completion) = 0;
    virtual bool gGGroup2ListViewLoadNotAnyMode() = 0;
    // Fills the banner when one is given; false while there is nothing to show.
    virtual bool gGGroup2ListViewBehaviorsOfTopBanner(GGGroup2ListTopBanner* banner) = 0;
    virtual std::string gGGroup2ListViewNoneMess() = 0;
    virtual std::string gGGroup2ListViewTitleOfIndex(int index) = 0;
    virtual int gGGroup2ListViewNumberOfSectionHeaderExperts() = 0;
    virtual void gGGroup2ListViewSectionHeaderUserView(ZJCircleListSectionHeaderUserView& userView, int atIndex) = 0;
    virtual void gGGroup2ListViewSectionHeaderDidSelectedType(int type) = 0;
    virtual void gGGroup2ListViewSectionHeaderDidSelectedExpertsAtIndex(int index) = 0;
    // 0 post, 1 seek help.
    virtual void gGGroup2listViewSectionFooterAction(int type) = 0;
    // --- Optional ---
    virtual void gGGroup2ListViewDidSelectedArticlesAtIndex(int index) { (void)index; }
    virtual void gGGroup2ListViewDidClickTopBanner() {}
};
