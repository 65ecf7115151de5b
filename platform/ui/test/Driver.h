#pragma once
// The test driver: acts on the key window as a user would (taps and touches through hit
// testing and touch delivery, so the control or recogniser that a finger would reach is the
// one that acts), finishes animations, rotates the device, and answers what is on screen.
// Text input, scrolling, tables and pickers add their own functions to this namespace in
// their own headers.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/Device.h"
#include "ui/Geometry.h"

namespace ui {
class ActionSheet;
class AlertView;
class BarButtonItem;
class NavigationController;
class Responder;
class Touch;
class View;
class ViewController;
class Window;
}  // namespace ui

namespace ui::test {

// The window the driver acts on: the key window.
std::shared_ptr<Window> window();

// --- Touches (points in the window's coordinates) ---
// A whole tap at a point of the key window. Returns the view hit (nullptr: none).
std::shared_ptr<View> tapAt(Point point);
// Two taps at the point in quick succession (the second one's tap count is 2): on a text, a
// double tap selects a word. Returns the view hit.
std::shared_ptr<View> doubleTapAt(Point point);
// A tap at the centre of the view's visible bounds, through hit testing from the root of
// its tree (so a view covered by another is not reached). Returns the view hit.
std::shared_ptr<View> tap(const std::shared_ptr<View>& view);
// Like tap, and true only when the hit view is `view` or inside it.
bool tapReaches(const std::shared_ptr<View>& view);
// A finger that goes down on the view (or point) and stays there until touchUp().
std::shared_ptr<View> touchDown(const std::shared_ptr<View>& view);
std::shared_ptr<View> touchDownAt(Point point);
void touchMoveTo(Point point);
void touchUp();
void touchCancel();
// Down, held for `seconds` on the main loop's clock (timers and long-press recognisers
// fire), then up.
std::shared_ptr<View> longPress(const std::shared_ptr<View>& view, double seconds = 0.6);

// --- The desktop's pointer and wheel, as the on-screen window hands them on ---
// (ui/DesktopInput.h: a press is a touch until a scroll view takes it as a drag; a picker's
// wheel and a text being edited keep it.) Points in the key window's coordinates.
// The button goes down at `path`'s first point, moves through the others, one each `step`
// seconds of the main loop's clock, and comes up at the last. Returns the view first hit.
std::shared_ptr<View> pointerDrag(const std::vector<Point>& path, double step = 0);
// The same, held at the last point until pointerUp().
std::shared_ptr<View> pointerDown(const std::vector<Point>& path, double step = 0);
void pointerUp();
// Notches of the mouse wheel at a point (positive: away from the user, showing what is
// above). Whether anything moved.
bool wheelAt(Point point, double notches);

// The centre of the view's bounds in the coordinates of its tree's root.
Point centerInRoot(const View& view);

// --- Bars ---
// Taps the item's view; an item with no view (or none on screen) runs its action.
void tapBarButtonItem(const std::shared_ptr<BarButtonItem>& item);
// Taps the back button of the visible navigation bar; false when none shows.
bool tapBackButton();
// Taps tab `index` of the visible tab bar controller; false when there is none.
bool tapTab(std::size_t index);

// --- System alerts and sheets ---
// The front-most alert or sheet shown in the key window, or nullptr.
std::shared_ptr<AlertView> topAlert();
std::shared_ptr<ActionSheet> topActionSheet();
// Taps the button with the index (as the platform counts) or the title on the
// front-most alert or sheet. False when there is none or no such button.
bool pressAlertButton(long index);
bool pressAlertButton(const std::string& title);

// --- Time ---
// Finishes every pending animation and container transition now (their completions run,
// in order, including those they start), and runs the main loop's ready work. The clock
// does not move.
void finishAnimations();
// Advances the main loop's (manual) clock, firing what falls due.
void advance(double seconds);

// --- Device ---
// The device turns; see Application::rotateTo. Returns whether the interface rotated.
bool rotate(InterfaceOrientation orientation);

// --- What is on screen ---
// The last controller presented over the key window's root (the root when none).
std::shared_ptr<ViewController> topPresentedController();
// Going down from topPresentedController() through the shown children (navigation top,
// selected tab): the innermost navigation controller, and the innermost controller.
std::shared_ptr<NavigationController> visibleNavigationController();
std::shared_ptr<ViewController> visibleViewController();
// The stack of visibleNavigationController() (empty when none).
std::vector<std::shared_ptr<ViewController>> navigationStack();
std::shared_ptr<Responder> firstResponder();

}  // namespace ui::test
