/*
 * Drives the interface from test code by turning calls into touches, pointer presses and clock
 * advances. Calls that take a point go to the key window, while calls that take a view aim at its
 * unclipped centre and enter at the root of its own tree, so hit testing decides what receives
 * them. Between calls, one held touch and one desktop pointer are kept as shared state, both
 * renewed by the test reset. Bars, tabs and dialogs are found by walking the shown controllers or
 * views, then pressed through the same tap path.
 */
#include "ui/test/Driver.h"

#include "foundation/RunLoop.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/AnimationLog.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Control.h"
#include "ui/DesktopInput.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/TabBar.h"
#include "ui/TabBarController.h"
#include "ui/TouchDelivery.h"
#include "ui/Window.h"
#include "ui/internal/PendingTransitions.h"
#include "ui/test/Finders.h"

namespace ui::test {

namespace {

// Holds the one finger the driver can keep down between calls. It is returned by reference so that
// callers can replace or clear it.
std::shared_ptr<Touch>& currentTouch() {
    static std::shared_ptr<Touch> touch;
    // A static initialiser runs once, so the reset is registered on the first use only, however
    // often the touch is asked for.
    static const bool registered = [] {
        foundation::registerTestReset([] { currentTouch().reset(); });
        return true;
    }();
    (void)registered;
    return touch;
}

// The desktop's pointer the driver moves, with the point it is at.
struct DriverPointer {
    DesktopPointer pointer;
    Point at;
};

DriverPointer& driverPointer() {
    // The reset block names `shared` inside its own initialiser, which works because the block is
    // only registered here and reads the pointer when a reset runs. A reset replaces the object,
    // so a reference obtained before it must not be used afterwards.
    static DriverPointer* shared = [] {
        foundation::registerTestReset([] {
            delete shared;
            shared = new DriverPointer;
        });
        return new DriverPointer;
    }();
    return *shared;
}

View* driverRootOf(View& view) {
    View* cur = &view;
    while (auto sup = cur->superview()) cur = sup.get();
    return cur;
}

// Where a finger aims for a view: the centre of the part of its bounds that its
// ancestors do not clip away, in root coordinates.
Point aimAt(const View& view) {
    Rect r = view.convertRectToView(view.bounds(), nullptr);
    for (auto sup = view.superview(); sup; sup = sup->superview()) {
        if (!sup->clipsToBounds()) continue;
        Rect clip = sup->convertRectToView(sup->bounds(), nullptr);
        // Each clipping ancestor narrows the rectangle further: a view spanning x 0 to 100 under a
        // clip from 60 to 200 is cut to 60 to 100, so the aim is x = 80. An ancestor that shares
        // no area with it is passed over, leaving the rectangle as it was.
        Rect cut = r.intersection(clip);
        if (!cut.isNull() && !cut.isEmpty()) r = cut;
    }
    return {r.midX(), r.midY()};
}

// Keeps overwriting `found`, so the last match in the order of visibleViews is the one returned.
template <class T>
std::shared_ptr<T> frontMostShown() {
    auto w = window();
    if (!w) return nullptr;
    std::shared_ptr<T> found;
    for (auto& v : visibleViews(w))
        if (auto t = std::dynamic_pointer_cast<T>(v); t && t->isVisible()) found = t;
    return found;
}

// Follows the top or selected child until a controller that is neither container, or a container
// with no child to show, which is then returned itself. `nav` is overwritten at each navigation
// controller passed, so it ends as the innermost, and stays untouched if there is none.
std::shared_ptr<ViewController> descend(std::shared_ptr<ViewController> c, std::shared_ptr<NavigationController>* nav) {
    while (c) {
        if (auto n = std::dynamic_pointer_cast<NavigationController>(c)) {
            if (nav) *nav = n;
            auto top = n->topViewController();
            if (!top) return c;
            c = top;
        } else if (auto tabs = std::dynamic_pointer_cast<TabBarController>(c)) {
            auto selected = tabs->selectedViewController();
            if (!selected) return c;
            c = selected;
        } else {
            return c;
        }
    }
    return c;
}

}  // namespace

std::shared_ptr<Window> window() { return Window::keyWindow(); }

Point centerInRoot(const View& view) { return aimAt(view); }

// --- Touches ---

std::shared_ptr<View> tapAt(Point point) {
    auto w = window();
    if (!w) return nullptr;
    return ui::tapAt(*w, point);
}

std::shared_ptr<View> doubleTapAt(Point point) {
    auto w = window();
    if (!w) return nullptr;
    ui::tapAt(*w, point, 1);
    return ui::tapAt(*w, point, 2);
}

std::shared_ptr<View> tap(const std::shared_ptr<View>& view) {
    if (!view) return nullptr;
    return ui::tapAt(*driverRootOf(*view), aimAt(*view));
}

bool tapReaches(const std::shared_ptr<View>& view) {
    auto hit = tap(view);
    return hit && view && hit->isDescendantOf(view.get());
}

std::shared_ptr<View> touchDown(const std::shared_ptr<View>& view) {
    if (!view) return nullptr;
    // A finger still held is lifted before the new aim is worked out, so whatever its end changes
    // in the layout is taken into account.
    touchUp();
    currentTouch() = touchBegin(*driverRootOf(*view), aimAt(*view));
    return currentTouch() ? currentTouch()->view() : nullptr;
}

std::shared_ptr<View> touchDownAt(Point point) {
    auto w = window();
    if (!w) return nullptr;
    touchUp();
    currentTouch() = touchBegin(*w, point);
    return currentTouch() ? currentTouch()->view() : nullptr;
}

void touchMoveTo(Point point) {
    if (auto t = currentTouch()) touchMove(t, point);
}

void touchUp() {
    // The shared slot is emptied before the end is delivered, so a handler that calls back into
    // the driver finds no finger down and cannot end the same touch twice.
    auto t = std::move(currentTouch());
    currentTouch().reset();
    if (t) touchEnd(t);
}

void touchCancel() {
    auto t = std::move(currentTouch());
    currentTouch().reset();
    if (t) ui::touchCancel(t);
}

std::shared_ptr<View> longPress(const std::shared_ptr<View>& view, double seconds) {
    auto hit = touchDown(view);
    advance(seconds);
    touchUp();
    return hit;
}

// --- The desktop's pointer ---

std::shared_ptr<View> pointerDown(const std::vector<Point>& path, double step) {
    auto w = window();
    if (!w || path.empty()) return nullptr;
    auto& d = driverPointer();
    // Hit tested before the press, since handling the press may change what lies under the point.
    auto hit = w->hitTest(path.front());
    d.pointer.press(*w, path.front());
    // The wait comes before each move: three points with a step of 0.1 advance the clock by 0.2
    // seconds in all, with none after the last.
    for (std::size_t i = 1; i < path.size(); ++i) {
        if (step > 0) advance(step);
        d.pointer.move(path[i]);
    }
    // pointerUp takes no point, so the release happens where the path ended.
    d.at = path.back();
    return hit;
}

void pointerUp() {
    auto& d = driverPointer();
    d.pointer.release(d.at);
}

std::shared_ptr<View> pointerDrag(const std::vector<Point>& path, double step) {
    auto hit = pointerDown(path, step);
    pointerUp();
    return hit;
}

bool wheelAt(Point point, double notches) {
    auto w = window();
    return w && driverPointer().pointer.turnWheel(*w, point, 0, notches);
}

// --- Bars ---

void tapBarButtonItem(const std::shared_ptr<BarButtonItem>& item) {
    if (!item) return;
    auto v = item->itemView();
    if (v && v->window()) tap(v);
    else item->performAction();
}

bool tapBackButton() {
    auto nav = visibleNavigationController();
    if (!nav || nav->isNavigationBarHidden()) return false;
    auto bar = nav->navigationBar();
    if (!bar || !bar->showsBackButton()) return false;
    return tapReaches(bar->backButton());
}

bool tapTab(std::size_t index) {
    // Passes down through navigation controllers only and stops at the first tab bar controller,
    // so with nested ones the outermost is tapped.
    for (auto c = topPresentedController(); c;) {
        if (auto tabs = std::dynamic_pointer_cast<TabBarController>(c)) {
            auto button = tabs->tabBar()->buttonForItem(index);
            return button && tapReaches(button);
        }
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(c)) c = nav->topViewController();
        else break;
    }
    return false;
}

// --- Alerts and sheets ---

std::shared_ptr<AlertView> topAlert() { return frontMostShown<AlertView>(); }
std::shared_ptr<ActionSheet> topActionSheet() { return frontMostShown<ActionSheet>(); }

namespace {
// The front-most of the two kinds decides.
template <class F>
bool onFrontMostDialog(F&& f) {
    // Alerts and sheets are tracked in one pass, so the later of either kind wins. `f` receives
    // the button count and two lookups by index, which lets one callback serve both classes.
    auto w = window();
    if (!w) return false;
    std::shared_ptr<View> front;
    for (auto& v : visibleViews(w)) {
        if (auto a = std::dynamic_pointer_cast<AlertView>(v); a && a->isVisible()) front = v;
        if (auto s = std::dynamic_pointer_cast<ActionSheet>(v); s && s->isVisible()) front = v;
    }
    if (auto a = std::dynamic_pointer_cast<AlertView>(front))
        return f(
            a->numberOfButtons(), [a](long i) { return a->buttonAtIndex(i); },
            [a](long i) { return a->buttonTitleAtIndex(i); });
    if (auto s = std::dynamic_pointer_cast<ActionSheet>(front))
        return f(
            s->numberOfButtons(), [s](long i) { return s->buttonAtIndex(i); },
            [s](long i) { return s->buttonTitleAtIndex(i); });
    return false;
}
}  // namespace

bool pressAlertButton(long index) {
    return onFrontMostDialog([index](long count, auto button, auto) {
        // The range is checked before the button is looked up; with two buttons, only 0 and 1
        // pass.
        if (index < 0 || index >= count) return false;
        return tapReaches(button(index));
    });
}

bool pressAlertButton(const std::string& title) {
    return onFrontMostDialog([&title](long count, auto button, auto titleAt) {
        // Where several buttons share a title, the first is tapped and the result is that tap's
        // alone.
        for (long i = 0; i < count; ++i)
            if (titleAt(i) == title) return tapReaches(button(i));
        return false;
    });
}

// --- Time ---

void finishAnimations() {
    auto& loop = foundation::RunLoop::main();
    // Completions may start further animations or transitions, hence the repeated rounds until
    // both counts are empty. The limit of 100 ends the loop even when each completion starts
    // another.
    for (int round = 0; round < 100; ++round) {
        loop.runUntilIdle();
        internal::finishPendingTransitions();
        AnimationLog::shared().finishAll();
        loop.runUntilIdle();
        if (AnimationLog::shared().pendingCount() == 0 && !internal::hasPendingTransitions()) break;
    }
}

void advance(double seconds) { foundation::RunLoop::main().advance(seconds); }

// --- Device ---

bool rotate(InterfaceOrientation orientation) { return Application::shared().rotateTo(orientation); }

// --- Screens ---

std::shared_ptr<ViewController> topPresentedController() {
    auto w = window();
    if (!w || !w->rootViewController()) return nullptr;
    return w->rootViewController()->topmostPresented();
}

std::shared_ptr<NavigationController> visibleNavigationController() {
    std::shared_ptr<NavigationController> nav;
    descend(topPresentedController(), &nav);
    return nav;
}

std::shared_ptr<ViewController> visibleViewController() { return descend(topPresentedController(), nullptr); }

std::vector<std::shared_ptr<ViewController>> navigationStack() {
    auto nav = visibleNavigationController();
    return nav ? nav->viewControllers() : std::vector<std::shared_ptr<ViewController>>{};
}

std::shared_ptr<Responder> firstResponder() { return Responder::currentFirstResponder(); }

}  // namespace ui::test
