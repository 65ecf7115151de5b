#include "ui/DesktopInput.h"

#include <algorithm>
#include <cmath>

#include "ui/ScrollView.h"
#include "ui/TextInput.h"
#include "ui/Touch.h"
#include "ui/TouchDelivery.h"
#include "ui/View.h"
#include "ui/Wheel.h"

namespace ui {

namespace {

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The axes a scroll view can move along: content beyond its bounds, or bouncing asked for.
struct Axes {
    bool x = false;
    bool y = false;
};

Axes scrollableAxes(const ScrollView& scrollView) {
    Point min = scrollView.minimumContentOffset();
    Point max = scrollView.maximumContentOffset();
    return {max.x > min.x || scrollView.alwaysBounceHorizontal(), max.y > min.y || scrollView.alwaysBounceVertical()};
}

// The innermost enabled scroll view at or above `view` that can move along the main axis of
// `motion`.
std::shared_ptr<ScrollView> scrollViewFor(std::shared_ptr<View> view, Point motion) {
    const bool horizontal = std::abs(motion.x) > std::abs(motion.y);
    for (; view; view = view->superview()) {
        // A picker's wheels turn under the finger themselves.
        if (dynamic_cast<Wheel*>(view.get()) != nullptr) return nullptr;
        auto scrollView = std::dynamic_pointer_cast<ScrollView>(view);
        if (!scrollView || !scrollView->isScrollEnabled()) continue;
        Axes axes = scrollableAxes(*scrollView);
        if (horizontal ? axes.x : axes.y) return scrollView;
    }
    return nullptr;
}

// Whether a press on `view` is on a text being edited: there the pointer selects, and the
// number of clicks counts (a double click selects a word), rather than scrolling.
bool onTextBeingEdited(const std::shared_ptr<View>& view) {
    auto* input = dynamic_cast<TextInput*>(view.get());
    return input != nullptr && input->textInputView().isFirstResponder();
}

bool onTextInput(const std::shared_ptr<View>& view) { return dynamic_cast<TextInput*>(view.get()) != nullptr; }

}  // namespace

DesktopPointer::~DesktopPointer() = default;

bool DesktopPointer::isPressed() const { return touch_ != nullptr || dragged_ != nullptr; }

void DesktopPointer::press(View& root, Point point, int clicks) {
    cancel();
    root_ = root.self();
    pressedAt_ = point;
    slopPassed_ = false;
    // A finger's taps count on a text (a double tap selects a word); elsewhere each click
    // stays a tap of its own, as a person clicking twice means it.
    const int taps = clicks > 1 && onTextInput(root.hitTest(point)) ? clicks : 1;
    touch_ = touchBegin(root, point, taps);
}

void DesktopPointer::move(Point point) {
    if (dragged_) {
        Point offset = dragStartOffset_;
        if (dragX_) offset.x -= point.x - dragAnchor_.x;
        if (dragY_) offset.y -= point.y - dragAnchor_.y;
        dragged_->dragTo(offset);
        return;
    }
    if (!touch_) return;
    if (!slopPassed_ && distance(point, pressedAt_) >= kDragSlop) {
        slopPassed_ = true;
        // Decided once, when the press first leaves its spot: a scroll view that can move
        // that way takes it from the content (unless it may not cancel content touches). On
        // a text being edited the press selects: nothing scrolls it away.
        auto scrollView = onTextBeingEdited(touch_->view())
                              ? nullptr
                              : scrollViewFor(touch_->view(), {point.x - pressedAt_.x, point.y - pressedAt_.y});
        if (scrollView && scrollView->canCancelContentTouches()) {
            auto cancelled = std::move(touch_);
            touch_.reset();
            touchCancel(cancelled);
            if (scrollView->beginDragging()) {
                dragged_ = scrollView;
                dragAnchor_ = point;
                dragStartOffset_ = scrollView->contentOffset();
                Axes axes = scrollableAxes(*scrollView);
                dragX_ = axes.x;
                dragY_ = axes.y;
            }
            return;
        }
    }
    touchMove(touch_, point);
}

void DesktopPointer::release(Point point) {
    if (dragged_) {
        auto scrollView = std::move(dragged_);
        dragged_.reset();
        scrollView->endDragging();
        return;
    }
    if (!touch_) return;
    auto ending = std::move(touch_);
    touch_.reset();
    touchEnd(ending, point);
}

void DesktopPointer::cancel() {
    if (dragged_) {
        auto scrollView = std::move(dragged_);
        dragged_.reset();
        scrollView->endDragging();
    }
    if (touch_) {
        auto cancelled = std::move(touch_);
        touch_.reset();
        touchCancel(cancelled);
    }
}

bool DesktopPointer::turnWheel(View& root, Point point, double notchesX, double notchesY) {
    if (isPressed()) return false;
    auto keep = root.self();
    // Wheel up (positive) shows what is above: the offset goes down; to the right shows
    // what is to the right.
    const Point delta{notchesX * kWheelStep, -notchesY * kWheelStep};
    for (auto view = root.hitTest(point); view; view = view->superview()) {
        if (auto* wheel = dynamic_cast<Wheel*>(view.get())) {
            // One notch, one row: a picker's wheel under the pointer turns.
            if (wheel->turnByNotches(view->convertPointFromView(point, &root), notchesY)) return true;
            continue;
        }
        auto scrollView = std::dynamic_pointer_cast<ScrollView>(view);
        if (!scrollView || !scrollView->isScrollEnabled()) continue;
        const Point from = scrollView->contentOffset();
        Point step = delta;
        if (scrollView->isPagingEnabled()) {
            // A notch turns a whole page: a part of one would settle back where it was.
            const Size page = scrollView->bounds().size;
            step = {notchesX * page.width, -notchesY * page.height};
        }
        // Within the resting range, so nothing springs back.
        const Point to = scrollView->restingOffset({from.x + step.x, from.y + step.y});
        if (to == from) continue;
        scrollView->setContentOffset(to);
        return true;
    }
    return false;
}

std::vector<std::string> typedCharacters(std::string_view text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t next = i + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
        out.emplace_back(text.substr(i, next - i));
        i = next;
    }
    return out;
}

bool typeText(TextInput& input, std::string_view text) {
    if (text.empty()) return true;
    if (input.markedTextRange()) return input.confirmMarkedText(std::string(text));
    bool all = true;
    for (const std::string& character : typedCharacters(text)) all = input.insertText(character) && all;
    return all;
}

}  // namespace ui
