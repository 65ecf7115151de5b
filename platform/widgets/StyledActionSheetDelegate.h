#pragma once
// What the styled action sheet tells its delegate.

namespace widgets {

class StyledActionSheet;

class StyledActionSheetDelegate {
  public:
    virtual ~StyledActionSheetDelegate() = default;
    // A button was tapped (or the sheet was cancelled by a touch outside it: the cancel
    // button's index). Indices count the buttons in display order.
    virtual void clickedButtonAtIndex(StyledActionSheet& sheet, long buttonIndex) = 0;
};

}  // namespace widgets
