#pragma once
// A bottom sheet that slides up over a dimmed window. A subclass builds its content, then
// calls showWithAnimation; a tap on the dimmed area (or dismissWithAnimation) slides it
// away. While shown, the main window (the application delegate's) holds the sheet and its
// dim view, so the caller need not keep a reference. The dim view is found again by its
// tag, so one sheet of this kind is shown at a time. Escape does what a tap on the dimmed
// area does, unless a subclass gives it its cancel button's action.

#include <memory>

#include "ui/EscapeKey.h"
#include "ui/GestureRecognizer.h"
#include "ui/View.h"

class GGPickerBaseView : public ui::View, public ui::EscapeKeyTaker {
  public:
    bool isModal() const override { return true; }
    static constexpr int kDimViewTag = 418;
    static constexpr double kDimAlpha = 0.4;
    static constexpr double kShowDuration = 0.3;
    static constexpr double kHideDuration = 0.25;

    GGPickerBaseView() = default;
    ~GGPickerBaseView() override;

    // Puts the dim view and the sheet on the main window and slides the sheet up until
    // its bottom meets the window's. Nothing happens without a main window.
    virtual void showWithAnimation();
    // Slides the sheet down, fades the dim view, and removes both when that ends.
    virtual void dismissWithAnimation();
    // The dim view's tap: dismisses once the tap is recognised.
    void tapDetector(ui::GestureRecognizer& recognizer);
    // Until the sheet begins to leave: cancelSheet(). Leaving, it keeps the key and does
    // nothing more.
    bool escapeKeyPressed() override;

    // The view the sheet is shown for; subclasses store it before showing (the base always
    // uses the main window).
    const std::shared_ptr<ui::View>& presentView() const { return presentView_; }
    void setPresentView(std::shared_ptr<ui::View> view) { presentView_ = std::move(view); }

  protected:
    // What Escape does: the sheet goes, as a tap on the dimmed area takes it.
    virtual void cancelSheet() { dismissWithAnimation(); }

  private:
    std::shared_ptr<ui::View> presentView_;
    bool dismissing_ = false;
};
