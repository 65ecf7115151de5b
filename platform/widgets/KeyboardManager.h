#pragma once
// Keeps the text input being edited clear of the keyboard while it is enabled: when the
// keyboard will show (or another input begins editing while it is up), the key window's
// root view moves up just enough that the first responder's bottom edge sits
// keyboardDistanceFromTextField above the keyboard; when it will hide, the root view goes
// back. With the automatic toolbar on, each text field or
// text view being edited gets a toolbar above the keyboard with a "完成" button that ends
// editing (unless it has an accessory view of its own). Disabled, it does nothing and
// puts back what it moved.

#include <memory>
#include <optional>

#include "foundation/NotificationCenter.h"
#include "ui/Geometry.h"

namespace ui {
class View;
}

namespace widgets {

class KeyboardManager {
  public:
    static constexpr const char* kDoneTitle = "完成";
    static constexpr double kToolbarHeight = 44;

    static KeyboardManager& shared();

    bool isEnabled() const { return enabled_; }
    void setEnable(bool on);
    bool enableAutoToolbar() const { return autoToolbar_; }
    void setEnableAutoToolbar(bool on) { autoToolbar_ = on; }
    double keyboardDistanceFromTextField() const { return distance_; }
    void setKeyboardDistanceFromTextField(double d) { distance_ = d; }

    // How far the root view is moved up now (0 when nothing is moved).
    double currentShift() const { return shift_; }
    // The toolbar last given to an input (nullptr when none).
    std::shared_ptr<ui::View> toolbar() const { return toolbar_; }

  private:
    KeyboardManager() = default;
    // The shared reset: back to the defaults, watching nothing.
    void reset();
    void keyboardWillShow(const foundation::Notification& n);
    // Places the root view for the first responder and a keyboard at `keyboard`.
    void adjust(const ui::Rect& keyboard, double duration);
    void keyboardWillHide();
    void restore();

    foundation::ObserverToken showToken_;
    foundation::ObserverToken hideToken_;
    // Focus moving between inputs while the keyboard stays up.
    foundation::ObserverToken fieldBeginToken_;
    foundation::ObserverToken textViewBeginToken_;
    std::weak_ptr<ui::View> movedView_;
    std::optional<double> originalY_;
    std::shared_ptr<ui::View> toolbar_;
    double shift_ = 0;
    double distance_ = 10;
    bool enabled_ = false;
    bool autoToolbar_ = true;
};

}  // namespace widgets
