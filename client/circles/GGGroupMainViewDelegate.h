#pragma once
// Where the circles tab's main view gets its banners and rows and reports its taps: the
// tab's screen. The last two are optional (the defaults do nothing).

#include <functional>
#include <optional>
#include <string>

class GGGroupMainViewCell;

class GGGroupMainViewDelegate {
  public:
    virtual ~GGGroupMainViewDelegate() = default;

    virtual bool gGGroupMainViewHasMoreCircles() = 0;
    virtual void gGGroupMainViewBottomButtonAction() = 0;
    virtual int gGGroupMainViewNumberOfTopBannerImages() = 0;
    // Nothing for an index past the end or a banner without a picture.
    virtual std::optional<std::string> gGGroupMainViewTopBannerImageUrlAtIndex(int index) = 0;
    virtual int gGGroupMainViewNumberOfGroups() = 0;
    virtual void gGGroupMainViewCell(GGGroupMainViewCell& cell, int behaviorsOfIndex) = 0;
    // Reload; call `completion` once when done.
    virtual void gGGroupMainViewChokeRefreshAction(std::function<void()> completion) = 0;
    virtual void gGGroupMainViewDidClickTopBannerAtIndex(int index) { (void)index; }
    virtual void gGGroupMainViewDidSelectGroupAtIndex(int index) { (void)index; }
};
