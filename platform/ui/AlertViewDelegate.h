#pragma once
// What a system alert tells its delegate. A tapped button sends clickedButtonAtIndex,
// then willDismiss, then didDismiss (after the fade-out); a dismissal in code sends only
// the two dismiss calls. The base bodies do nothing.

namespace ui {

class AlertView;

class AlertViewDelegate {
  public:
    virtual ~AlertViewDelegate() = default;
    virtual void clickedButtonAtIndex(AlertView&, long /*buttonIndex*/) {}
    virtual void willPresentAlertView(AlertView&) {}
    virtual void didPresentAlertView(AlertView&) {}
    virtual void willDismissWithButtonIndex(AlertView&, long /*buttonIndex*/) {}
    virtual void didDismissWithButtonIndex(AlertView&, long /*buttonIndex*/) {}
};

}  // namespace ui
