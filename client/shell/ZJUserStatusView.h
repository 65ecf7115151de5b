#pragma once
// The overlay that asks a new user whether they register as a teacher or as a parent: a
// panel with one button for each over a full-size background that dims the screen below.
// A tap on the background outside the panel closes it without an answer. The owner wires
// the two buttons to its own actions.
//
// Built by the interface "ZJUserStatusView".

#include <memory>

#include "kit/QVBaseView.h"
#include "ui/Button.h"
#include "ui/Geometry.h"

class ZJUserStatusView : public QVBaseView {
  public:
    static constexpr const char* kNibName = "ZJUserStatusView";
    static constexpr double kFadeDuration = 0.15;
    static constexpr double kDimAlpha = 0.8;

    ~ZJUserStatusView() override;

    // The overlay from its interface, with `frame`, prepared.
    static std::shared_ptr<ZJUserStatusView> statusViewWithFrame(const ui::Rect& frame);

    // The kit's step, then the background takes taps and a tap hides the overlay.
    void prepared() override;

    // Adds the overlay to `view` (nothing without one) and fades the dimming in.
    void showInView(const std::shared_ptr<ui::View>& view);
    // Fades the dimming out, then leaves the superview; nothing while it has none.
    void hide();
    void showInViewAnimation();
    void hideAnimation();

    // --- Outlets ---
    std::shared_ptr<ui::Button> teacherBtn() const { return teacherBtn_.lock(); }
    void setTeacherBtn(std::weak_ptr<ui::Button> button) { teacherBtn_ = std::move(button); }
    std::shared_ptr<ui::Button> parentsBtn() const { return parentsBtn_.lock(); }
    void setParentsBtn(std::weak_ptr<ui::Button> button) { parentsBtn_ = std::move(button); }

  private:
    std::weak_ptr<ui::Button> teacherBtn_;
    std::weak_ptr<ui::Button> parentsBtn_;
};
