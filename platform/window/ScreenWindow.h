#pragma once
// The on-screen window: one SDL window that shows the key window as the headless renderer
// draws it, at the device's screen size, and turns the mouse and keyboard into what a
// finger and the phone's keyboard would do:
// - the pointer, its wheel and typed text go through ui::DesktopPointer and ui::typeText
//   (ui/DesktopInput.h), where the UI layer decides who takes them: a press is a touch
//   through hit testing until a scroll view takes it as a drag, a picker's wheel turns under
//   it, and on a text being edited it selects; a notch of the wheel scrolls what is under the
//   pointer (or turns a picker's wheel a row);
// - IME composition (as marked text) and the editing keys (ui/TextKeys.h: the arrows,
//   Home, End, Backspace, Delete, Return, with Shift selecting; Ctrl+A, Ctrl+C, Ctrl+X,
//   Ctrl+V) go to the first responder when it takes text; Escape to the front-most sheet,
//   alert or screen that takes it (ui/EscapeKey.h);
// - while it is open the pasteboard is the desktop's clipboard (ui::Pasteboard).
//
// It draws only when something shown may have changed: input reached the view tree, a view
// in a window changed (ui::takeDisplayChange), another window became key, or the window was
// uncovered; a timer or a task whose work leaves the screen as it was draws nothing. As the
// main loop's waiter it sleeps in SDL's event wait until input, posted work or the next
// timer, so an idle client uses no CPU.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Error.h"
#include "foundation/RunLoop.h"

namespace window {

class ScreenWindow final : public foundation::RunLoop::Waiter {
  public:
    // Starts SDL's video (SDL picks the driver; $SDL_VIDEODRIVER=offscreen needs no
    // display) and opens a window of the device's screen size, shown at scale 2 when the
    // device's scale is 2 and the display has room for it, else at scale 1. A window the
    // desktop makes smaller takes the largest of those that fits, or a smaller one, so the
    // whole screen always shows. Fails when no video driver or window is available. Call on
    // the main loop's thread.
    static foundation::Result<std::unique_ptr<ScreenWindow>> open(const std::string& title = "Tolvane");
    ~ScreenWindow() override;
    ScreenWindow(const ScreenWindow&) = delete;
    ScreenWindow& operator=(const ScreenWindow&) = delete;

    // Window pixels per point: 2 or 1, less in a window smaller than the screen at 1.
    double shownScale() const;
    // SDL's id of the window, which its input events carry.
    std::uint32_t windowId() const;
    // True once the user closed the window; closing it also stops the main loop.
    bool isClosed() const;
    // Frames drawn so far (lets tests see that an idle window draws nothing).
    std::uint64_t framesDrawn() const;

    // Handles every waiting event without blocking, then draws when something shown may
    // have changed. For callers that drive the main loop themselves (tests).
    void processEvents();

    // --- The main loop's waiter (install with RunLoop::main().setWaiter) ---
    // Draws when needed, then sleeps until an event, a wake() or the timeout, and handles
    // the events that came.
    void wait(std::optional<double> seconds) override;
    void wake() override;

    struct Impl;

  private:
    explicit ScreenWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace window
