#pragma once
// What the kit's alert tells the screen that owns it. Both calls carry the identifier the
// screen gave the alert, not the alert itself, so one screen tells its alerts apart by
// that string.

#include <string>

class QVAlertViewDelegate {
  public:
    virtual ~QVAlertViewDelegate() = default;
    // An item button was tapped; `index` counts the item titles from 0.
    virtual void qvAlertView(const std::string& identifier, long index) = 0;
    // The close button was tapped. Optional: the default does nothing.
    virtual void qvAlertViewDidClickCancelAction(const std::string& /*identifier*/) {}
};
