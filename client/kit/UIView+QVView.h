#pragma once
// Convenience operations every view answers, the platform's own included: single parts of
// the frame, the position on the screen, searches up and down the view tree, the offset
// inside an ancestor, and tap or long-press handlers given as blocks. Values are in points;
// the frame is the view's frame in its superview's coordinates.
//
// Screen positions add each view's left (or top) up the superview chain; transforms and
// bounds origins are not counted, except the content offsets of scroll views in
// screenViewX/screenViewY.

#include <functional>
#include <memory>

#include "ui/Geometry.h"
#include "ui/GestureRecognizer.h"
#include "ui/View.h"

namespace QVView {

double left(const ui::View& view);
void setLeft(ui::View& view, double x);
double top(const ui::View& view);
void setTop(ui::View& view, double y);
double right(const ui::View& view);
// Moves the view so that its right edge is at `right`; the width is kept.
void setRight(ui::View& view, double right);
double bottom(const ui::View& view);
// Moves the view so that its bottom edge is at `bottom`; the height is kept.
void setBottom(ui::View& view, double bottom);
double centerX(const ui::View& view);
void setCenterX(ui::View& view, double x);
double centerY(const ui::View& view);
void setCenterY(ui::View& view, double y);
double width(const ui::View& view);
void setWidth(ui::View& view, double width);
double height(const ui::View& view);
void setHeight(ui::View& view, double height);

// The sums of left (top) over the view and all its ancestors.
double screenX(const ui::View& view);
double screenY(const ui::View& view);
// As screenX/screenY, less the content offset of every scroll view in the chain, the view
// itself included.
double screenViewX(const ui::View& view);
double screenViewY(const ui::View& view);
// (screenViewX, screenViewY, width, height).
ui::Rect screenFrame(const ui::View& view);

ui::Point origin(const ui::View& view);
void setOrigin(ui::View& view, ui::Point origin);
ui::Size size(const ui::View& view);
void setSize(ui::View& view, ui::Size size);

// Width and height as the status bar's orientation sees them: swapped in landscape.
double orientationWidth(const ui::View& view);
double orientationHeight(const ui::View& view);

// The view itself when it is a T, else the first T found depth first in subview order.
template <class T>
std::shared_ptr<T> descendantOrSelfWithClass(ui::View& view) {
    if (auto self = std::dynamic_pointer_cast<T>(view.self())) return self;
    for (const auto& child : view.subviews()) {
        if (auto hit = descendantOrSelfWithClass<T>(*child)) return hit;
    }
    return nullptr;
}
// The view itself when it is a T, else the nearest ancestor that is one.
template <class T>
std::shared_ptr<T> ancestorOrSelfWithClass(ui::View& view) {
    if (auto self = std::dynamic_pointer_cast<T>(view.self())) return self;
    auto parent = view.superview();
    return parent ? ancestorOrSelfWithClass<T>(*parent) : nullptr;
}

// The sum of the origins of the view and its ancestors up to (not including) `ancestor`,
// or up to the root when `ancestor` is not one; (0, 0) for the view itself.
ui::Point offsetFromView(const ui::View& view, const ui::View* ancestor);

// Removes the last subview, again and again, until none is left.
void removeAllSubviews(ui::View& view);

// Runs `block` when a tap on the view ends. The recogniser is made once per view; later
// calls replace the block (an empty one clears it). User interaction is left as it is.
// A block that refers to the view's owner should capture it weakly.
void setTapActionWithBlock(ui::View& view, std::function<void()> block);
// Runs `block` once when a long press on the view is recognised (not again when it ends).
void setLongPressActionWithBlock(ui::View& view, std::function<void()> block);
// The recognisers' actions: the stored block for the ended (tap) or began (long press)
// state, when one is stored.
void handleActionForTapGesture(ui::GestureRecognizer& recognizer);
void handleActionForLongPressGesture(ui::GestureRecognizer& recognizer);

}  // namespace QVView
