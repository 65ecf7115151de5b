#pragma once
// The simulated keyboard. It comes up when a text input that uses it becomes the first
// responder while it is down, and goes down when no such input is the first responder any
// more; a hand-over from one input to another leaves it up. Each show posts will-show
// then did-show, each hide will-hide then did-hide (once per change), synchronously,
// with the frames in screen coordinates, the duration 0.25 and the curve 7.

#include <memory>
#include <string>

#include "ui/Geometry.h"

namespace ui {

class GraphicsContext;
class View;

// Notification names and user-info keys (the platform's strings).
inline constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
// Rect values boxed with GeometryValue.
inline constexpr const char* kKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
// A double (seconds) and an integer (the animation curve).
inline constexpr const char* kKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline constexpr const char* kKeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

class Keyboard {
  public:
    static constexpr double kDefaultHeight = 216;
    static constexpr double kAnimationDuration = 0.25;
    static constexpr int kAnimationCurve = 7;

    static Keyboard& shared();

    bool isVisible() const { return visible_; }
    // Where the keyboard is now (screen coordinates): shownFrame() while up, else
    // hiddenFrame().
    Rect frame() const { return visible_ ? shownFrame() : hiddenFrame(); }
    // (0, H - height, W, height) for the main screen's W x H.
    Rect shownFrame() const;
    // Just below the screen.
    Rect hiddenFrame() const;
    double height() const { return height_; }
    void setHeight(double h) { height_ = h; }

    // The window the keyboard is up over (the first responder's), nullptr while it is down.
    std::shared_ptr<View> window() const;
    // Paints the plain keyboard panel, keys and labels, into `frame` (in the context's
    // coordinates), so that a picture of a window shows what a user sees while typing.
    static void drawPanel(GraphicsContext& ctx, const Rect& frame);

    // Brings the keyboard in line with the first responder (called by text inputs after
    // they become or resign first responder; does nothing during a hand-over).
    void update();

    // Held while one text input takes over from another, so the outgoing input's
    // resignation does not take the keyboard down; update() runs when the last one ends.
    class Handover {
      public:
        Handover();
        ~Handover();
        Handover(const Handover&) = delete;
        Handover& operator=(const Handover&) = delete;
    };

  private:
    // The shared reset: down, default height, no hand-over (nothing posted).
    void reset();
    Keyboard() = default;
    void post(const char* name, const Rect& begin, const Rect& end) const;
    double height_ = kDefaultHeight;
    int handovers_ = 0;
    bool visible_ = false;
};

}  // namespace ui
