#pragma once
// What the share sheets ask of the object that fills them, and what they tell it. The
// first three are required; the button callbacks are optional and do nothing unless
// overridden (the sheets of this program have no repost or report button, but a holder
// may still forward those).

#include <memory>

namespace ui {
class View;
}

class AWActionSheetDelegate {
  public:
    virtual ~AWActionSheetDelegate() = default;

    // How many items the row holds.
    virtual int numberOfItemsInActionSheet() = 0;
    // A new, filled item view for the position, normally an AWActionSheetCell whose index
    // is the position; the sheet uses the view's own size.
    virtual std::shared_ptr<ui::View> cellForActionAtIndex(int index) = 0;
    // The user tapped the item whose index is `index`.
    virtual void didTapOnItemAtIndex(int index) = 0;

    virtual void didClickDeleteButton() {}
    virtual void didClickRepostButton() {}
    virtual void didClickReportButton() {}
    virtual void didClickUnSiginListButton() {}
};
