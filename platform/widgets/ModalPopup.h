#pragma once
// The modal popup container: one shared overlay that shows a given view on a panel in the
// middle of the key window over a dimmed background. The app sets it up once (panel
// colour, close button, rotation); the rest keeps its defaults: a tap outside the panel
// closes it, with animation. Escape closes it as its close button does.

#include <functional>
#include <memory>

#include "ui/Button.h"
#include "ui/EscapeKey.h"
#include "ui/View.h"

namespace widgets {

class ModalPopup : public ui::View, public ui::EscapeKeyTaker {
  public:
    static constexpr double kShowDuration = 0.3;
    static constexpr double kHideDuration = 0.2;
    // Space between the panel's edge and the view it shows.
    static constexpr double kPadding = 17;
    static constexpr double kCornerRadius = 5;

    static std::shared_ptr<ModalPopup> sharedInstance();

    ModalPopup();
    void setUp() override;

    // --- Settings ---
    // The colour of the panel behind the shown view (black at alpha 0.5 by default).
    ui::Color modalBackgroundColor() const { return modalBackgroundColor_; }
    void setModalBackgroundColor(const ui::Color& c);
    bool showCloseButton() const { return showCloseButton_; }
    void setShowCloseButton(bool on);
    // Whether the popup follows the interface's rotation. The popup itself does not lay
    // out differently when it turns; the flag is kept for the screens that ask.
    bool shouldRotate() const { return shouldRotate_; }
    void setShouldRotate(bool on) { shouldRotate_ = on; }
    bool tapOutsideToDismiss() const { return tapOutsideToDismiss_; }
    void setTapOutsideToDismiss(bool on) { tapOutsideToDismiss_ = on; }
    bool animateWhenDismissed() const { return animateWhenDismissed_; }
    void setAnimateWhenDismissed(bool on) { animateWhenDismissed_ = on; }

    // --- Showing ---
    // Shows `view` (keeping its size) in the key window; a view shown before is replaced.
    void showWithContentView(const std::shared_ptr<ui::View>& view, bool animated = true);
    // Hides the popup; `completion` runs once it is gone (at once when nothing shows).
    void hide(bool animated = true, std::function<void()> completion = {});
    bool isVisible() const { return visible_; }
    bool isModal() const override { return visible_; }
    std::shared_ptr<ui::View> contentView() const { return content_; }
    std::shared_ptr<ui::View> panel() const { return panel_; }
    std::shared_ptr<ui::Button> closeButton() const { return closeButton_; }
    // What a tap on the dimmed background does.
    void tapOutside();
    // While it shows: what its close button does, or a tap outside where it has no close
    // button; a popup that offers neither keeps the key and stays.
    bool escapeKeyPressed() override;

    void layoutSubviews() override;

  private:
    std::shared_ptr<ui::View> dim_;
    std::shared_ptr<ui::View> panel_;
    std::shared_ptr<ui::Button> closeButton_;
    std::shared_ptr<ui::View> content_;
    ui::Color modalBackgroundColor_ = ui::Color(0, 0, 0, 0.5);
    bool showCloseButton_ = true;
    bool shouldRotate_ = true;
    bool tapOutsideToDismiss_ = true;
    bool animateWhenDismissed_ = true;
    bool visible_ = false;
    // Bumped by each show and hide, so a stale hide completion does nothing.
    std::uint64_t generation_ = 0;
};

}  // namespace widgets
