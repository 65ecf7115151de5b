#pragma once
// A desktop's pointer, wheel and typed text, turned into what a finger and the phone's
// keyboard do. The on-screen window hands its events here and the test driver acts through
// the same calls, so both meet one rule for who takes a press:
// - a press, its moves and its release are a touch through hit testing (taps, long presses,
//   controls, table rows); the desktop's click count reaches only a text input (a double
//   click selects a word there), elsewhere each click is a tap of its own;
// - when the press first leaves its spot (kDragSlop points), a scroll view around it that
//   can move that way (and may cancel content touches) takes it from the content: the touch
//   is cancelled and the content follows the pointer as a drag (beginDragging, dragTo,
//   endDragging and its spring-back). A picker's wheel turns under the pointer itself, and
//   on a text being edited the press selects: no scroll view takes either;
// - a notch of the wheel turns a picker's wheel under the pointer one row, or scrolls the
//   innermost scroll view under it that can still move that way, within its resting range
//   (a whole page on a paged view).
//   It is no drag: nothing hears a drag begin or end (a list that hides the tab bar while
//   dragged, or springs back to its end when let go near it, is not told), so each notch
//   moves the content and it stays there, however slowly the wheel turns;
// - typed text reaches an input one character at a time, each through its should-change
//   rule, as keys; while a composition shows, what is typed is the IME's choice for it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Geometry.h"

namespace ui {

class ScrollView;
class TextInput;
class Touch;
class View;

class DesktopPointer {
  public:
    // How far (points) a press moves before a scroll view under it takes it as a drag; below
    // this it stays a touch, so a shaky click is still a tap.
    static constexpr double kDragSlop = 8;
    // Points the content moves for one notch of the wheel.
    static constexpr double kWheelStep = 40;

    DesktopPointer() = default;
    // A press still under way is dropped, nothing delivered: its owner cancels it first when
    // the views should hear of it.
    ~DesktopPointer();
    DesktopPointer(const DesktopPointer&) = delete;
    DesktopPointer& operator=(const DesktopPointer&) = delete;

    // The button goes down at `point` of `root` (a window, or the root of a bare view tree);
    // `clicks` is the desktop's count of quick clicks. A press under way is cancelled first.
    void press(View& root, Point point, int clicks = 1);
    // The pointer moves with the button held; ignored when no press is under way.
    void move(Point point);
    void release(Point point);
    // The press under way ends without a release (the window lost the pointer): a touch is
    // cancelled, a drag let go where it is.
    void cancel();
    // A press (a touch or a drag) is under way.
    bool isPressed() const;
    // The scroll view the press drags, or nullptr.
    std::shared_ptr<ScrollView> draggedScrollView() const { return dragged_; }

    // Notches of the wheel at `point` of `root` (`notchesY` positive: away from the user,
    // showing what is above; `notchesX` positive: showing what is to the right). Ignored
    // while a press is under way. Whether anything moved.
    bool turnWheel(View& root, Point point, double notchesX, double notchesY);

  private:
    std::weak_ptr<View> root_;
    std::shared_ptr<Touch> touch_;
    Point pressedAt_;
    bool slopPassed_ = false;
    std::shared_ptr<ScrollView> dragged_;
    Point dragAnchor_;
    Point dragStartOffset_;
    bool dragX_ = false;
    bool dragY_ = false;
};

// The characters (code points) of UTF-8 text, each as its own string; a cut sequence at the
// end is one character.
std::vector<std::string> typedCharacters(std::string_view text);

// Text typed on the keyboard arrives at `input`: while a composition shows it is the IME's
// choice for it; else each character goes in through should-change. False when a character
// was refused (nothing typed refuses nothing).
bool typeText(TextInput& input, std::string_view text);

}  // namespace ui
