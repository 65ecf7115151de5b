/*
 * Reads and moves views through their frames, sums positions along the superview chain and
 * attaches blocks to gestures. Each setter copies the frame, changes one part and sets the whole
 * frame back, so the other parts keep their values. For gestures, the set methods find or create
 * one recogniser of a private type per view and store the block on it; when the gesture fires, the
 * handler casts the recogniser back to that type and runs the block.
 */
#include <utility>

#include "kit/TextInputTaps.h"
#include "kit/UIView+QVView.h"
#include "ui/Application.h"
#include "ui/LongPressGestureRecognizer.h"
#include "ui/ScrollView.h"
#include "ui/TapGestureRecognizer.h"

namespace QVView {

namespace {

// The recognisers carry the view's block themselves, so it lives exactly as long as the
// view keeps the recogniser.
class BlockTapRecognizer : public ui::TapGestureRecognizer {
  public:
    std::function<void()> block;
};

class BlockLongPressRecognizer : public ui::LongPressGestureRecognizer {
  public:
    std::function<void()> block;
};

// Finds the recogniser an earlier call added. The types searched for are private to this code, so
// a tap or long-press recogniser added to the view by others is not mistaken for it.
template <class R>
std::shared_ptr<R> storedRecognizer(const ui::View& view) {
    for (const auto& recognizer : view.gestureRecognizers()) {
        if (auto hit = std::dynamic_pointer_cast<R>(recognizer)) return hit;
    }
    return nullptr;
}

bool statusBarIsLandscape() { return ui::isLandscape(ui::Application::shared().statusBarOrientation()); }

}  // namespace

double left(const ui::View& view) { return view.frame().origin.x; }

void setLeft(ui::View& view, double x) {
    auto f = view.frame();
    f.origin.x = x;
    view.setFrame(f);
}

double top(const ui::View& view) { return view.frame().origin.y; }

void setTop(ui::View& view, double y) {
    auto f = view.frame();
    f.origin.y = y;
    view.setFrame(f);
}

double right(const ui::View& view) {
    auto f = view.frame();
    return f.origin.x + f.size.width;
}

void setRight(ui::View& view, double r) {
    auto f = view.frame();
    // With x 10 and width 50, a right edge of 100 gives x 50; the width stays 50.
    f.origin.x = r - f.size.width;
    view.setFrame(f);
}

double bottom(const ui::View& view) {
    auto f = view.frame();
    return f.origin.y + f.size.height;
}

void setBottom(ui::View& view, double b) {
    auto f = view.frame();
    f.origin.y = b - f.size.height;
    view.setFrame(f);
}

double centerX(const ui::View& view) { return view.center().x; }

void setCenterX(ui::View& view, double x) { view.setCenter({x, view.center().y}); }

double centerY(const ui::View& view) { return view.center().y; }

void setCenterY(ui::View& view, double y) { view.setCenter({view.center().x, y}); }

double width(const ui::View& view) { return view.frame().size.width; }

void setWidth(ui::View& view, double w) {
    auto f = view.frame();
    f.size.width = w;
    view.setFrame(f);
}

double height(const ui::View& view) { return view.frame().size.height; }

void setHeight(ui::View& view, double h) {
    auto f = view.frame();
    f.size.height = h;
    view.setFrame(f);
}

double screenX(const ui::View& view) {
    double x = 0;
    // Starts at the view itself: a view at 10 inside a parent at 20, whose own superview is a root
    // at 0, gives 30.
    for (auto v = view.self(); v; v = v->superview()) x += left(*v);
    return x;
}

double screenY(const ui::View& view) {
    double y = 0;
    for (auto v = view.self(); v; v = v->superview()) y += top(*v);
    return y;
}

double screenViewX(const ui::View& view) {
    double x = 0;
    for (auto v = view.self(); v; v = v->superview()) {
        x += left(*v);
        if (auto scroll = std::dynamic_pointer_cast<const ui::ScrollView>(v)) {
            x -= scroll->contentOffset().x;
        }
    }
    return x;
}

double screenViewY(const ui::View& view) {
    double y = 0;
    for (auto v = view.self(); v; v = v->superview()) {
        y += top(*v);
        if (auto scroll = std::dynamic_pointer_cast<const ui::ScrollView>(v)) {
            // Scrolling moves the content without changing its frames. A row at 300 in a scroll
            // view at 64, scrolled by 100, shows at 300 + 64 - 100 = 264, where screenY answers
            // 364.
            y -= scroll->contentOffset().y;
        }
    }
    return y;
}

ui::Rect screenFrame(const ui::View& view) { return {screenViewX(view), screenViewY(view), width(view), height(view)}; }

ui::Point origin(const ui::View& view) { return view.frame().origin; }

void setOrigin(ui::View& view, ui::Point o) {
    auto f = view.frame();
    f.origin = o;
    view.setFrame(f);
}

ui::Size size(const ui::View& view) { return view.frame().size; }

void setSize(ui::View& view, ui::Size s) {
    auto f = view.frame();
    f.size = s;
    view.setFrame(f);
}

// A view 320 wide and 480 high answers 480 here in landscape and 320 otherwise. The view's frame
// itself is not changed.
double orientationWidth(const ui::View& view) { return statusBarIsLandscape() ? height(view) : width(view); }

double orientationHeight(const ui::View& view) { return statusBarIsLandscape() ? width(view) : height(view); }

ui::Point offsetFromView(const ui::View& view, const ui::View* ancestor) {
    ui::Point offset{0, 0};
    // The loop adds the view's origin before it looks at any parent, so this case has to be
    // answered first.
    if (&view == ancestor) return offset;
    for (auto v = view.self(); v; v = v->superview()) {
        offset.x += left(*v);
        offset.y += top(*v);
        auto parent = v->superview();
        // Stops before the ancestor's own origin is added: a view at (5, 5) in a parent at (10,
        // 20) directly inside the ancestor gives (15, 25). With a null ancestor the walk ends at
        // the root.
        if (!parent || parent.get() == ancestor) break;
    }
    return offset;
}

void removeAllSubviews(ui::View& view) {
    // Asks for the list afresh on each pass, because every removal changes it.
    while (!view.subviews().empty()) {
        auto last = view.subviews().back();
        last->removeFromSuperview();
    }
}

void setTapActionWithBlock(ui::View& view, std::function<void()> block) {
    auto recognizer = storedRecognizer<BlockTapRecognizer>(view);
    if (!recognizer) {
        recognizer = std::make_shared<BlockTapRecognizer>();
        // Keeps the view's tap from taking touches meant for a text input inside it. The
        // long-press recogniser is given no such delegate.
        recognizer->setDelegate(text_input_taps::leaveToTextInputs());
        // The target captures nothing and finds the block on the recogniser when it fires, so a
        // later block takes effect without adding a second target, which would run it twice.
        recognizer->addTarget([](ui::GestureRecognizer& g) { handleActionForTapGesture(g); });
        view.addGestureRecognizer(recognizer);
    }
    recognizer->block = std::move(block);
}

void setLongPressActionWithBlock(ui::View& view, std::function<void()> block) {
    auto recognizer = storedRecognizer<BlockLongPressRecognizer>(view);
    if (!recognizer) {
        recognizer = std::make_shared<BlockLongPressRecognizer>();
        recognizer->addTarget([](ui::GestureRecognizer& g) { handleActionForLongPressGesture(g); });
        view.addGestureRecognizer(recognizer);
    }
    recognizer->block = std::move(block);
}

void handleActionForTapGesture(ui::GestureRecognizer& recognizer) {
    if (recognizer.state() != ui::GestureState::Ended) return;
    // The handler can be called with any recogniser; one of another type carries no block and is
    // ignored.
    auto* tap = dynamic_cast<BlockTapRecognizer*>(&recognizer);
    if (!tap || !tap->block) return;
    // A copy, so a block that replaces itself finishes its run.
    auto block = tap->block;
    block();
}

void handleActionForLongPressGesture(ui::GestureRecognizer& recognizer) {
    // Began comes while the finger is still down, so the block doesn't wait for it to lift; the
    // later states of the same press return here.
    if (recognizer.state() != ui::GestureState::Began) return;
    auto* press = dynamic_cast<BlockLongPressRecognizer*>(&recognizer);
    if (!press || !press->block) return;
    // Copied as in the tap handler, since the block may set a new long-press block on its own
    // view.
    auto block = press->block;
    block();
}

}  // namespace QVView
