/*
 * Implements the view tree: geometry, subview order, layout, hit testing and the responder links,
 * with geometry and basic appearance stored in the view's Layer. Setters write the layer first and
 * then note the change for animation and display; a changed bounds size also resizes subviews by
 * their masks and asks for layout. A layout request marks the views up to the root and, if the
 * root is a window, queues one pass on the main loop that walks down the marked branches. Parents
 * own their subviews, and a view must itself be held by a shared_ptr before it can take them.
 */
#include "ui/View.h"

#include <fmt/format.h>

#include <algorithm>
#include <typeinfo>

#include "foundation/RunLoop.h"
#include "ui/Animation.h"
#include "ui/DisplayChanges.h"
#include "ui/GestureRecognizer.h"
#include "ui/Layer.h"

namespace ui {

namespace {

// One pass over the windows that asked for layout, on the main loop's next turn.
struct LayoutScheduler {
    // Weak, so a waiting request does not keep a closed window alive.
    std::vector<std::weak_ptr<View>> roots;
    bool posted = false;

    static LayoutScheduler& shared() {
        static LayoutScheduler* s = [] {
            auto* p = new LayoutScheduler;
            foundation::registerTestReset([] {
                LayoutScheduler::shared().roots.clear();
                LayoutScheduler::shared().posted = false;
            });
            return p;
        }();
        return *s;
    }

    void request(const std::shared_ptr<View>& root) {
        // A window waits in the list once, so many requests in one turn of the loop cost one pass
        // over it.
        for (const auto& w : roots)
            if (w.lock() == root) return;
        roots.push_back(root);
        if (posted) return;
        posted = true;
        foundation::RunLoop::main().post([] {
            auto& self = shared();
            // The flag is cleared and the list moved out before the layouts run. A request made
            // during the pass then posts a new turn instead of changing the list being walked.
            self.posted = false;
            auto pending = std::move(self.roots);
            self.roots.clear();
            for (auto& w : pending)
                if (auto r = w.lock()) r->layoutIfNeeded();
        });
    }
};

// The result is a bare pointer and is good only while something else holds the tree. The cast lets
// const callers such as window() hand out a mutable root.
View* rootOf(const View* v) {
    const View* cur = v;
    while (auto sup = cur->superview()) cur = sup.get();
    return const_cast<View*>(cur);
}

// Moves the middle of the bounds to zero, applies the transform there, then moves to the centre.
// With bounds (0, 0, 100, 50), no transform and centre (60, 35), the point (0, 0) goes to (-50,
// -25) and then to (10, 10). A bounds origin of (0, 20) would put it at (10, -10), which is how
// scrolled content shifts.
AffineTransform localToSuperview(const View& v) {
    Rect b = v.bounds();
    Point c = v.center();
    AffineTransform t = v.transform();
    return AffineTransform::makeTranslation(-(b.origin.x + b.size.width / 2), -(b.origin.y + b.size.height / 2))
        .concat(t)
        .concat(AffineTransform::makeTranslation(c.x, c.y));
}

}  // namespace

View::View() : layer_(std::make_shared<Layer>()) { layer_->view_ = this; }

View::View(const Rect& frame) : View() { setFrame(frame); }

View::~View() {
    // The layer is shared and can outlive the view, so its pointer back has to be cleared.
    if (layer_) layer_->view_ = nullptr;
    // Recognisers may have other owners too, and must not go on pointing at a dead view.
    for (auto& r : recognizers_) r->detach();
}

// --- Geometry ---

Rect View::bounds() const { return layer_->bounds_; }
Point View::center() const { return layer_->position_; }
AffineTransform View::transform() const { return layer_->transform_.affine(); }

// The frame is not stored; it is worked out from bounds size, centre and transform, so changing
// one of these changes it.
Rect View::frame() const {
    Rect b = layer_->bounds_;
    Point c = layer_->position_;
    AffineTransform t = transform();
    if (t.isIdentity()) return {c.x - b.size.width / 2, c.y - b.size.height / 2, b.size.width, b.size.height};
    Rect local{-b.size.width / 2, -b.size.height / 2, b.size.width, b.size.height};
    // Gives the upright box around the transformed bounds. A 100 by 50 view with centre (60, 60)
    // turned a quarter has the frame (35, 10, 50, 100).
    return t.apply(local).offsetBy(c.x, c.y);
}

// Works back from a frame to centre and bounds size, the reverse of frame(). A null rectangle is
// ignored, and a negative width or height is normalised first.
void View::setFrame(const Rect& f0) {
    if (f0.isNull()) return;
    Rect f = f0.standardized();
    Size old = layer_->bounds_.size;
    const Point oldPosition = layer_->position_;
    AffineTransform t = transform();
    Size size = f.size;
    if (!t.isIdentity()) {
        // Only the transforms that keep edges on the axes have an exact inverse size.
        if (t.b == 0 && t.c == 0 && t.a != 0 && t.d != 0) {
            // With a scale of 2, a 200 by 100 frame gives bounds of 100 by 50. The absolute value
            // is there because a flip changes the sign but not the size.
            size = {f.size.width / std::fabs(t.a), f.size.height / std::fabs(t.d)};
        } else if (t.a == 0 && t.d == 0 && t.b != 0 && t.c != 0) {
            // A quarter turn swaps the axes, so the bounds width comes from the frame height: a 50
            // by 100 frame gives bounds of 100 by 50.
            size = {f.size.height / std::fabs(t.b), f.size.width / std::fabs(t.c)};
        } else if (std::fabs(t.b) < 1e-12 && std::fabs(t.c) < 1e-12 && t.a != 0 && t.d != 0) {
            // A rotation computed with sine and cosine leaves tiny remainders where zero is meant,
            // so this branch and the next repeat the two above with a tolerance.
            size = {f.size.width / std::fabs(t.a), f.size.height / std::fabs(t.d)};
        } else if (std::fabs(t.a) < 1e-12 && std::fabs(t.d) < 1e-12 && t.b != 0 && t.c != 0) {
            size = {f.size.height / std::fabs(t.b), f.size.width / std::fabs(t.c)};
        } else {
            // At other angles many sizes could fit the same box, so the size is kept and the view
            // only moves.
            size = old;
        }
        // frame() adds the transform's own translation to the centre, so it is taken off here to
        // land on the requested middle.
        layer_->position_ = {f.midX() - t.tx, f.midY() - t.ty};
    } else {
        layer_->position_ = {f.midX(), f.midY()};
    }
    // Only the size is written; the bounds origin, and with it a scroll offset, stays as it was.
    layer_->bounds_.size = size;
    // Set again inside an animation block it is still the animation asked for; outside, the
    // same frame is no change (a table placing its rows again where they stand).
    noteAnimatedChange(this, "frame");
    if (old == size && oldPosition == layer_->position_) return;
    noteDisplayChange(*this);
    if (!(old == size)) boundsSizeChanged(old);
}

// The centre stays, so a view grows evenly on both sides: at centre x 50, going from 100 to 120
// wide moves the left edge from 0 to -10. A change of origin alone notes a display change but
// skips the resizing and layout of boundsSizeChanged.
void View::setBounds(const Rect& b0) {
    if (b0.isNull()) return;
    Rect b = b0.standardized();
    Size old = layer_->bounds_.size;
    layer_->bounds_ = b;
    noteAnimatedChange(this, "bounds");
    noteDisplayChange(*this);
    if (!(old == b.size)) boundsSizeChanged(old);
}

void View::setCenter(Point c) {
    layer_->position_ = c;
    noteAnimatedChange(this, "center");
    noteDisplayChange(*this);
}

// Bounds and centre are left alone, so the view turns or scales about its centre.
void View::setTransform(const AffineTransform& t) {
    layer_->transform_ = Transform3D::makeAffine(t);
    noteAnimatedChange(this, "transform");
    noteDisplayChange(*this);
}

// Call this after the new size is stored: the subviews read the new size from this view's bounds
// and get only the old one as an argument.
void View::boundsSizeChanged(Size oldSize) {
    if (autoresizesSubviews_) resizeSubviewsWithOldSize(oldSize);
    setNeedsLayout();
    if (contentMode_ == ContentMode::Redraw) setNeedsDisplay();
}

// --- Autoresizing ---

void View::resizeSubviewsWithOldSize(Size oldSize) {
    // Works on a copy, as resizing a subview can run code that changes the list.
    auto subs = subviews_;
    for (auto& s : subs) s->resizeWithOldSuperviewSize(oldSize);
}

namespace {
// Spreads the change `delta` of the superview's length over the flexible parts of one
// axis (leading margin, length, trailing margin) in proportion to their sizes; equally
// when the flexible parts are all zero.
void distribute(double& pos, double& len, double oldSuper, double delta, bool flexLead, bool flexLen, bool flexTrail) {
    int count = (flexLead ? 1 : 0) + (flexLen ? 1 : 0) + (flexTrail ? 1 : 0);
    if (count == 0 || delta == 0) return;
    double lead = pos, trail = oldSuper - pos - len;
    double total = (flexLead ? lead : 0) + (flexLen ? len : 0) + (flexTrail ? trail : 0);
    double dLead = 0, dLen = 0;
    // Guards the division. If all three parts are flexible and zero, a delta of 30 gives pos 10
    // and len 10, and the trailing margin takes the remaining 10 without being stored.
    if (total != 0) {
        if (flexLead) dLead = delta * lead / total;
        if (flexLen) dLen = delta * len / total;
    } else {
        if (flexLead) dLead = delta / count;
        if (flexLen) dLen = delta / count;
    }
    pos += dLead;
    len += dLen;
    // Shrinking can ask for more than there is: a flexible length of 20 with delta -50 would come
    // out at -30.
    if (len < 0) len = 0;
}
}  // namespace

void View::resizeWithOldSuperviewSize(Size oldSuperSize) {
    auto sup = superview();
    if (!sup || autoresizingMask_ == Autoresizing::None) return;
    Size now = sup->bounds().size;
    Rect f = frame();
    unsigned m = autoresizingMask_;
    distribute(f.origin.x, f.size.width, oldSuperSize.width, now.width - oldSuperSize.width,
               m & Autoresizing::FlexibleLeftMargin, m & Autoresizing::FlexibleWidth,
               m & Autoresizing::FlexibleRightMargin);
    distribute(f.origin.y, f.size.height, oldSuperSize.height, now.height - oldSuperSize.height,
               m & Autoresizing::FlexibleTopMargin, m & Autoresizing::FlexibleHeight,
               m & Autoresizing::FlexibleBottomMargin);
    // Going through setFrame passes the change down, since a new size here resizes this view's own
    // subviews in turn.
    setFrame(f);
}

// --- Hierarchy ---

std::shared_ptr<View> View::window() const {
    View* root = rootOf(this);
    // A tree whose root is not a window has no window, so views in it get nullptr.
    if (!root->isWindow()) return nullptr;
    return root->self();
}

void View::notifyWindowChange(View* oldWindow, View* newWindow, bool before) {
    (void)oldWindow;
    if (before) {
        willMoveToWindow(newWindow);
    } else {
        didMoveToWindow();
    }
    // The view itself hears first and then its subviews, from a copy because the callbacks may add
    // or remove some.
    auto subs = subviews_;
    for (auto& s : subs) s->notifyWindowChange(oldWindow, newWindow, before);
}

void View::addSubview(const std::shared_ptr<View>& view) {
    if (!view) return;
    // Already a child, it is only brought to the front, and no will/did move callbacks are sent.
    if (view->superview().get() == this) {
        bringSubviewToFront(view.get());
        setNeedsLayout();
        return;
    }
    insertAt(view, subviews_.size());
}

void View::insertSubview(const std::shared_ptr<View>& view, std::size_t index) {
    if (!view) return;
    if (view->superview().get() == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        subviews_.erase(it);
        // The index counts places after the view has been taken out: in [A, B, C], moving A to
        // index 1 gives [B, A, C]. One past the end is clamped to the end.
        subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())), view);
        noteOrderChange(*view);
        return;
    }
    insertAt(view, index);
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling) {
    if (!view) return;
    if (view->superview().get() == this) {
        subviews_.erase(std::find(subviews_.begin(), subviews_.end(), view));
        // Searched after the erase, which shifts positions and invalidates iterators. A sibling
        // that is not here, or is the view itself, is not found, and the view goes to the front.
        auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == sibling; });
        subviews_.insert(it == subviews_.end() ? subviews_.end() : it, view);
        noteOrderChange(*view);
        return;
    }
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == sibling; });
    insertAt(view, it == subviews_.end() ? subviews_.size() : static_cast<std::size_t>(it - subviews_.begin()));
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling) {
    if (!view) return;
    if (view->superview().get() == this) {
        subviews_.erase(std::find(subviews_.begin(), subviews_.end(), view));
        auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == sibling; });
        subviews_.insert(it == subviews_.end() ? subviews_.end() : it + 1, view);
        noteOrderChange(*view);
        return;
    }
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == sibling; });
    // The place after the sibling is the one in front of it, since later subviews lie above
    // earlier ones.
    insertAt(view, it == subviews_.end() ? subviews_.size() : static_cast<std::size_t>(it - subviews_.begin()) + 1);
}

// Joins a view that is not yet a child of this one; callers deal with reordering themselves. The
// will-callbacks run while the old links still stand, and the did-callbacks once the new ones do.
void View::insertAt(const std::shared_ptr<View>& view, std::size_t index) {
    if (view.get() == this || isDescendantOf(view.get())) return;  // would make a cycle
    auto me = self();
    if (!me) return;  // a view must be owned by a shared_ptr to take subviews
    std::shared_ptr<View> keep = view;
    View* oldWindow = view->window().get();
    View* newWindow = window().get();
    auto oldSuper = view->superview();

    view->willMoveToSuperview(this);
    // Sent only when the window differs, so a move between two parents in one window gives
    // superview callbacks alone.
    if (oldWindow != newWindow) view->notifyWindowChange(oldWindow, newWindow, true);
    if (oldSuper) {
        oldSuper->willRemoveSubview(view.get());
        auto& s = oldSuper->subviews_;
        s.erase(std::remove(s.begin(), s.end(), view), s.end());
    }
    // Clamped this late because the callbacks above may have changed the list since the caller
    // chose the index.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    view->superview_ = me;
    // The superview link is already set, so window() gives the new window inside didMoveToWindow.
    if (oldWindow != newWindow) view->notifyWindowChange(oldWindow, newWindow, false);
    view->didMoveToSuperview();
    didAddSubview(view.get());
    // Who holds the view changed: both holders' kept pictures are stale, and it may now be
    // drawn before or after what it was drawn after or before.
    if (oldSuper) stampChange(*oldSuper);
    stampChange(*this);
    noteOrderChange(*view);
    view->setNeedsLayout();
    setNeedsLayout();
}

void View::removeFromSuperview() { detachFromSuperview(true); }

// With notify false the view is unlinked in the same way, but the move and removal callbacks are
// left out.
void View::detachFromSuperview(bool notify) {
    auto sup = superview();
    if (!sup) return;
    // The superview's list may hold the last reference, and the erase below would otherwise
    // destroy this view in the middle of the call.
    auto keep = self();
    View* oldWindow = window().get();
    // Done while the view is still linked, so the responder can resign with its chain and window
    // intact.
    if (oldWindow) {
        // A first responder leaving the window stops being one.
        if (auto fr = std::dynamic_pointer_cast<View>(Responder::currentFirstResponder());
            fr && fr->isDescendantOf(this)) {
            Responder::setResignForced(true);
            fr->resignFirstResponder();
            // The flag is shared by all responders, so it must go back to false straight after
            // this one call.
            Responder::setResignForced(false);
        }
    }
    if (notify) {
        willMoveToSuperview(nullptr);
        if (oldWindow) notifyWindowChange(oldWindow, nullptr, true);
        sup->willRemoveSubview(this);
    }
    auto& s = sup->subviews_;
    s.erase(std::remove_if(s.begin(), s.end(), [&](auto& v) { return v.get() == this; }), s.end());
    superview_.reset();
    stampChange(*sup);
    if (notify) {
        if (oldWindow) notifyWindowChange(oldWindow, nullptr, false);
        didMoveToSuperview();
    }
    sup->setNeedsLayout();
}

void View::bringSubviewToFront(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == view; });
    // Already in front, it changes nothing drawn.
    if (it == subviews_.end() || it + 1 == subviews_.end()) return;
    // Noted once it is certain that the order will change.
    noteOrderChange(*view);
    // The view moves to the end and the others keep their order: B in [A, B, C, D] gives [A, C, D,
    // B].
    std::rotate(it, it + 1, subviews_.end());
}

void View::sendSubviewToBack(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == view; });
    if (it == subviews_.end()) return;
    noteOrderChange(*view);
    // Turns only the part up to the view: C in [A, B, C, D] gives [C, A, B, D].
    std::rotate(subviews_.begin(), it, it + 1);
}

void View::exchangeSubviews(std::size_t i, std::size_t j) {
    if (i >= subviews_.size() || j >= subviews_.size()) return;
    std::swap(subviews_[i], subviews_[j]);
    noteOrderChange(*subviews_[i]);
    noteOrderChange(*subviews_[j]);
}

// A view counts as its own descendant, which endEditing and detachFromSuperview rely on when the
// view itself is first responder. Null gives false.
bool View::isDescendantOf(const View* view) const {
    if (!view) return false;
    const View* cur = this;
    while (cur) {
        if (cur == view) return true;
        auto sup = cur->superview();
        cur = sup.get();
    }
    return false;
}

std::shared_ptr<View> View::viewWithTag(int tag) {
    // The view itself is tested before its subviews, and the search goes depth first from back to
    // front, so the first match wins when tags repeat.
    if (tag_ == tag) return self();
    for (auto& s : subviews_)
        if (auto found = s->viewWithTag(tag)) return found;
    return nullptr;
}

void View::willMoveToSuperview(View*) {}
void View::didMoveToSuperview() {}
void View::willMoveToWindow(View*) {}
void View::didMoveToWindow() {}
void View::didAddSubview(View*) {}
void View::willRemoveSubview(View*) {}

// --- Appearance ---

bool View::isHidden() const { return layer_->hidden_; }
void View::setHidden(bool hidden) {
    const bool same = layer_->hidden_ == hidden;
    layer_->hidden_ = hidden;
    // Noted before the early return, so setting the same value inside an animation block still
    // counts as asked for.
    noteAnimatedChange(this, "hidden");
    if (same) return;
    noteDisplayChange(*this);
}
double View::alpha() const { return layer_->opacity_; }
void View::setAlpha(double alpha) {
    // Out of range values are clamped, so 1.5 is stored as 1.
    layer_->opacity_ = std::clamp(alpha, 0.0, 1.0);
    noteAnimatedChange(this, "alpha");
    noteDisplayChange(*this);
}
std::optional<Color> View::backgroundColor() const { return layer_->backgroundColor_; }
void View::setBackgroundColor(std::optional<Color> color) {
    const bool same = layer_->backgroundColor_ == color;
    layer_->backgroundColor_ = color;
    noteAnimatedChange(this, "backgroundColor");
    if (same) return;
    setNeedsDisplay();
}
bool View::clipsToBounds() const { return layer_->masksToBounds_; }
void View::setClipsToBounds(bool clips) {
    layer_->masksToBounds_ = clips;
    noteDisplayChange(*this);
}
void View::setContentMode(ContentMode mode) {
    contentMode_ = mode;
    setNeedsDisplay();
}

// Takes the nearest colour set on this view or above it, looked up anew on each call, so a view
// moved to another parent picks up that parent's tint.
std::optional<Color> View::explicitTintColor() const {
    for (const View* v = this; v;) {
        if (v->tintColor_) return v->tintColor_;
        auto sup = v->superview();
        v = sup.get();
    }
    return std::nullopt;
}

Color View::tintColor() const { return explicitTintColor().value_or(Color::systemBlue()); }

void View::setTintColor(std::optional<Color> color) {
    tintColor_ = color;
    noteDisplayChange(*this);
    tintColorDidChange();
}

// --- Layout ---

void View::layoutSubviews() {
    // Only children with a rule are placed here. A subclass that overrides this without calling it
    // leaves those rules unapplied.
    auto subs = subviews_;
    for (auto& s : subs)
        if (s->layoutRule_) s->applyLayoutRule();
}

// Does no layout by itself; it marks the view and leaves the work to the next pass or to
// layoutIfNeeded().
void View::setNeedsLayout() {
    needsLayout_ = true;
    noteHoldingChange(*this);
    scheduleLayoutPass();
}

void View::scheduleLayoutPass() {
    // Every view on the way up learns that something under it waits for layout, so a pass
    // walks only into the branches that have some.
    View* root = this;
    root->subtreeNeedsLayout_ = true;
    while (auto sup = root->superview()) {
        root = sup.get();
        root->subtreeNeedsLayout_ = true;
    }
    // Outside a window the marks simply stay. insertAt asks for layout again when the tree is
    // attached, and that request reaches the window.
    if (!root->isWindow()) return;
    if (auto r = root->self()) LayoutScheduler::shared().request(r);
}

void View::layoutIfNeeded() {
    // Layout code may remove this view from its parent, so it is held until the walk is done.
    auto keep = self();
    layoutSubtree();
}

void View::layoutSubtree() {
    if (!subtreeNeedsLayout_) return;
    // Cleared before the walk: a layout on the way that asks for another marks it again.
    subtreeNeedsLayout_ = false;
    if (needsLayout_) {
        // Also cleared before the call, so a request made inside layoutSubviews stays marked for a
        // later pass and does not loop in this one.
        needsLayout_ = false;
        layoutSubviews();
    }
    auto subs = subviews_;
    // The parent has laid out first, so children work with their new sizes. One that was moved
    // elsewhere during the walk is skipped, as it now belongs to another branch.
    for (auto& s : subs)
        if (s->superview().get() == this) s->layoutSubtree();
}

void View::makeLayoutRule(LayoutRule rule) {
    layoutRule_ = std::move(rule);
    // The rule is run by the superview's layoutSubviews, so it is the superview that needs layout.
    // Without one the rule waits, and insertAt marks the new superview later.
    if (auto sup = superview()) sup->setNeedsLayout();
}

void View::updateLayoutRule(LayoutRule rule) { makeLayoutRule(std::move(rule)); }

// The view keeps the frame the rule last gave it.
void View::removeLayoutRule() { layoutRule_ = nullptr; }

void View::applyLayoutRule() {
    auto sup = superview();
    if (!layoutRule_ || !sup) return;
    // The rule is given the superview's bounds and returns a frame in the superview's coordinates.
    setFrame(layoutRule_(sup->bounds()));
}

// Answers with the current size, so sizeToFit keeps the size unless a subclass overrides this.
Size View::sizeThatFits(const Size&) const { return bounds().size; }

void View::sizeToFit() {
    Size s = sizeThatFits(bounds().size);
    Rect f = frame();
    // The frame's origin is kept, not the centre, so the view grows to the right and downward.
    setFrame({f.origin.x, f.origin.y, s.width, s.height});
}

// --- Drawing ---

void View::drawRect(GraphicsContext&, const Rect&) {}

void View::setNeedsDisplay() {
    needsDisplay_ = true;
    ++displayRequests_;
    noteDisplayChange(*this);
}

// The rectangle is ignored and the whole view is marked.
void View::setNeedsDisplayInRect(const Rect&) { setNeedsDisplay(); }

std::optional<Rect> View::ownDrawingReach() {
    // A class of its own may draw anything in renderContents or drawRect until it says where.
    if (typeid(*this) != typeid(View)) return std::nullopt;
    // Reached only by a plain View, whose drawRect draws nothing.
    return bounds();
}

const Image* View::solePicture(Rect&) const { return nullptr; }

bool View::fillsBoundsOpaquely() const {
    const auto bg = layer_->backgroundColor();
    // Rounded corners leave parts of the bounds uncovered, so a corner radius above zero fails the
    // test even with a solid colour. The view's own alpha is not looked at here.
    return bg && bg->a >= 1 && layer_->cornerRadius() <= 0;
}

void View::renderContents(GraphicsContext& ctx) {
    // Cleared before drawing, so a setNeedsDisplay made from drawRect is not lost.
    needsDisplay_ = false;
    drawRect(ctx, bounds());
}

// --- Coordinates ---

AffineTransform View::transformToRoot() const {
    AffineTransform m;
    const View* cur = this;
    while (auto sup = cur->superview()) {
        m = m.concat(localToSuperview(*cur));
        cur = sup.get();
    }
    // The root's own bounds origin is its coordinate space.
    return m;
}

// Goes by way of the root, so both views must share one for the result to mean anything. A null
// view stands for the root's coordinates.
Point View::convertPointToView(Point p, const View* view) const {
    Point inRoot = transformToRoot().apply(p);
    if (!view) return inRoot;
    return view->transformToRoot().inverted().apply(inRoot);
}

Point View::convertPointFromView(Point p, const View* view) const {
    Point inRoot = view ? view->transformToRoot().apply(p) : p;
    return transformToRoot().inverted().apply(inRoot);
}

Rect View::convertRectToView(const Rect& r, const View* view) const {
    AffineTransform m = transformToRoot();
    // The two steps are joined into one matrix before the rectangle is touched. Converting to a
    // root rectangle first would take the surrounding box twice and enlarge a rotated one.
    if (view) m = m.concat(view->transformToRoot().inverted());
    return m.apply(r);
}

Rect View::convertRectFromView(const Rect& r, const View* view) const {
    AffineTransform m = view ? view->transformToRoot() : AffineTransform{};
    m = m.concat(transformToRoot().inverted());
    return m.apply(r);
}

// --- Hit testing ---

bool View::acceptsTouches() const { return !isHidden() && alpha() >= 0.01 && userInteractionEnabled_; }

bool View::pointInside(Point p, const Event*) const { return bounds().contains(p); }

std::shared_ptr<View> View::hitTest(Point p, const Event* event) {
    // The point is in this view's own coordinates. A subview that sticks out of the bounds cannot
    // be hit there, even where it is drawn.
    if (!acceptsTouches() || !pointInside(p, event)) return nullptr;
    auto subs = subviews_;
    // Walks from the last subview to the first because the last lies in front, so of two
    // overlapping views the upper one wins.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        // The inverse brings the point into the subview's coordinates: for an unscaled subview at
        // (20, 30) with zero bounds origin, (25, 35) becomes (5, 5).
        Point q = localToSuperview(**it).inverted().apply(p);
        if (auto hit = (*it)->hitTest(q, event)) return hit;
    }
    // No subview took the point, so the view itself is the hit.
    return self();
}

// --- Gesture recognisers ---

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    if (!recognizer) return;
    if (auto old = recognizer->view()) {
        if (old.get() == this) return;
        // A recogniser belongs to one view at a time, so it leaves the old one before joining this
        // one.
        old->removeGestureRecognizer(recognizer.get());
    }
    recognizers_.push_back(recognizer);
    recognizer->attachTo(self());
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    auto it = std::find_if(recognizers_.begin(), recognizers_.end(), [&](auto& r) { return r.get() == recognizer; });
    if (it == recognizers_.end()) return;
    // The list may hold the last reference, and detach() is still to be called after the erase.
    auto keep = *it;
    recognizers_.erase(it);
    keep->detach();
}

void View::removeAllGestureRecognizers() {
    // Moved out first, so code run by detach() sees an empty list and cannot disturb the loop.
    auto all = std::move(recognizers_);
    recognizers_.clear();
    for (auto& r : all) r->detach();
}

bool View::gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }

// --- Responder chain ---

std::shared_ptr<Responder> View::nextResponder() const {
    // A view with a controller passes events to it first; the plain path is straight to the
    // superview.
    if (auto vc = viewController_.lock()) return vc;
    return superview();
}

bool View::endEditing(bool force) {
    auto fr = std::dynamic_pointer_cast<View>(Responder::currentFirstResponder());
    // With nothing under this view being edited there is nothing to end, which counts as success.
    if (!fr || !fr->isDescendantOf(this)) return true;
    // Unforced, the responder may refuse, and its answer is handed back to the caller.
    if (!force) return fr->resignFirstResponder();
    Responder::setResignForced(true);
    bool ok = fr->resignFirstResponder();
    Responder::setResignForced(false);
    return ok;
}

std::string View::description() const {
    Rect f = frame();
    return fmt::format("<View frame = ({} {}; {} {}); tag = {}>", f.origin.x, f.origin.y, f.size.width, f.size.height,
                       tag_);
}

}  // namespace ui
