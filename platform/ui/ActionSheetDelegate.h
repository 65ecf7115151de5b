#pragma once
// What a system action sheet tells its delegate. A tapped button sends
// clickedButtonAtIndex, then willDismiss, then didDismiss (after the slide-out); a
// dismissal in code sends only the two dismiss calls. The base bodies do nothing.

namespace ui {

class ActionSheet;

class ActionSheetDelegate {
  public:
    virtual ~ActionSheetDelegate() = default;
    virtual void clickedButtonAtIndex(ActionSheet&, long /*buttonIndex*/) {}
    virtual void willPresentActionSheet(ActionSheet&) {}
    virtual void didPresentActionSheet(ActionSheet&) {}
    virtual void willDismissWithButtonIndex(ActionSheet&, long /*buttonIndex*/) {}
    virtual void didDismissWithButtonIndex(ActionSheet&, long /*buttonIndex*/) {}
};

}  // namespace ui
