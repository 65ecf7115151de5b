#pragma once
// Where the join-circles grid gets its tiles and reports the user's choices: the circles
// tab's screen. The first four are required; the others are optional: the texts answer
// nothing, the reports answer whether the delegate took them (the base does not).

#include <optional>
#include <string>

class GGGroupInitViewDelegate {
  public:
    virtual ~GGGroupInitViewDelegate() = default;

    virtual int gGGroupInitViewNumberOfGroups() = 0;
    // Nothing for an index past the end.
    virtual std::optional<std::string> gGGroupInitViewItemImageUrlOfIndex(int index) = 0;
    virtual std::string gGGroupInitViewItemTitleOfIndex(int index) = 0;
    virtual bool gGGroupInitViewItemIsSelectedOfIndex(int index) = 0;

    virtual std::optional<std::string> gGGroupInitViewTitle() { return std::nullopt; }
    virtual std::optional<std::string> gGGroupInitViewBottomButtonTitle() { return std::nullopt; }
    // A tile became selected or unselected; `index` counts over all pages.
    virtual bool gGGroupInitViewDidSelectedIndex(int index) {
        (void)index;
        return false;
    }
    virtual bool gGGroupInitViewDidUnSelectedIndex(int index) {
        (void)index;
        return false;
    }
    virtual bool gGGroupInitViewDidClickBottomButton() { return false; }
};
