/*
 * Stores a layer's geometry, look, sublayers and recorded animations, and paints a free-standing
 * layer with cairo. Most setters take one of two paths: a layer that belongs to a view hands the
 * value to that view, a free-standing one stores it and notes a display change. Parents hold their
 * sublayers strongly and sublayers point back weakly. Animations go both into the layer's own key
 * table and into the AnimationLog, which calls back at the end; they never alter the stored
 * values. Painting starts at render(), which places the layer, and continues in
 * renderInOwnCoordinates(), which fixes the order of the parts.
 */
#include "ui/Layer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "foundation/RunLoop.h"
#include "ui/Animation.h"
#include "ui/AnimationLog.h"
#include "ui/DisplayChanges.h"
#include "ui/GraphicsContext.h"
#include "ui/View.h"
#include "ui/internal/Painting.h"

namespace ui {

Layer::Layer() = default;
Layer::~Layer() = default;

// Puts the anchor at the origin, applies the transform there, then moves the result to the
// position. With bounds 100 x 40, anchor (0.5, 0.5), position (60, 30) and no transform, the local
// rectangle (-50, -20, 100, 40) becomes (10, 10, 100, 40). The bounds origin plays no part.
Rect Layer::frame() const {
    if (view_) return view_->frame();
    Rect local{-anchorPoint_.x * bounds_.size.width, -anchorPoint_.y * bounds_.size.height, bounds_.size.width,
               bounds_.size.height};
    return transform_.affine().apply(local).offsetBy(position_.x, position_.y);
}

// The inverse of frame() for an untransformed layer: (10, 10, 100, 40) with a centred anchor gives
// size 100 x 40 and position (60, 30). The bounds origin and the transform stay as they are.
void Layer::setFrame(const Rect& f) {
    if (view_) {
        view_->setFrame(f);
        return;
    }
    Rect s = f.standardized();
    bounds_.size = s.size;
    position_ = {s.origin.x + anchorPoint_.x * s.size.width, s.origin.y + anchorPoint_.y * s.size.height};
    noteDisplayChange(*this);
}

// Called by the header's change() template once it has found that the new value differs.
void Layer::markChanged() { noteDisplayChange(*this); }

Rect Layer::bounds() const { return view_ ? view_->bounds() : bounds_; }
void Layer::setBounds(const Rect& b) {
    if (view_) return view_->setBounds(b);
    bounds_ = b;
    noteDisplayChange(*this);
}
Point Layer::position() const { return view_ ? view_->center() : position_; }
void Layer::setPosition(Point p) {
    if (view_) return view_->setCenter(p);
    position_ = p;
    noteDisplayChange(*this);
}

// Unlike position or opacity, the transform is stored here for a view's layer too, so there is no
// early return to the view.
void Layer::setTransform(const Transform3D& t) {
    transform_ = t;
    if (view_) noteAnimatedChange(view_, "transform");
    noteDisplayChange(*this);
}

// Only the free-standing path clamps here, so 1.5 is stored as 1; a view receives the value as
// given.
void Layer::setOpacity(double o) {
    if (view_) return view_->setAlpha(o);
    opacity_ = std::clamp(o, 0.0, 1.0);
    noteDisplayChange(*this);
}
void Layer::setHidden(bool h) {
    if (view_) return view_->setHidden(h);
    hidden_ = h;
    noteDisplayChange(*this);
}
void Layer::setBackgroundColor(std::optional<Color> c) {
    if (view_) return view_->setBackgroundColor(c);
    backgroundColor_ = c;
    noteDisplayChange(*this);
}
void Layer::setMasksToBounds(bool m) {
    if (view_) return view_->setClipsToBounds(m);
    masksToBounds_ = m;
    noteDisplayChange(*this);
}

// --- Sublayers ---

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) { insertSublayer(layer, sublayers_.size()); }

// A null layer or the layer itself is ignored. This layer must already be owned by a shared_ptr,
// because the child's back link is made from it; otherwise the call does nothing.
void Layer::insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index) {
    if (!layer || layer.get() == this) return;
    auto me = std::static_pointer_cast<Layer>(weak_from_this().lock());
    if (!me) return;
    auto keep = layer;
    layer->removeFromSuperlayer();
    // Clamped after the removal, since moving a layer within the same parent shortens the list.
    // With three sublayers, moving the first to index 3 leaves two, so the index becomes 2, the
    // end.
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), layer);
    layer->superlayer_ = me;
    noteDisplayChange(*this);
}

void Layer::removeFromSuperlayer() {
    auto sup = superlayer_.lock();
    if (!sup) return;
    // The parent is the one noted, because its picture is what loses the sublayer.
    noteDisplayChange(*sup);
    auto& s = sup->sublayers_;
    s.erase(std::remove_if(s.begin(), s.end(), [&](auto& l) { return l.get() == this; }), s.end());
    superlayer_.reset();
}

// --- Animations ---

LayerAnimation LayerAnimation::basic(std::string keyPath, double duration) {
    LayerAnimation a;
    a.kind = Kind::Basic;
    a.keyPath = std::move(keyPath);
    a.duration = duration;
    return a;
}

LayerAnimation LayerAnimation::keyframe(std::string keyPath, std::vector<foundation::Value> values, double duration) {
    LayerAnimation a;
    a.kind = Kind::Keyframe;
    a.keyPath = std::move(keyPath);
    a.values = std::move(values);
    a.duration = duration;
    return a;
}

LayerAnimation LayerAnimation::transition(std::string type, std::string subtype, double duration) {
    LayerAnimation a;
    a.kind = Kind::Transition;
    a.type = std::move(type);
    a.subtype = std::move(subtype);
    a.duration = duration;
    // A transition names no property, so this fixed word fills the key path; the effect itself is
    // in type and subtype.
    a.keyPath = "transition";
    return a;
}

// Records the animation in the log first, then stores it under its key and schedules its end. An
// empty key gets a generated one such as "__animation1"; the counter is shared by all layers.
void Layer::addAnimation(const LayerAnimation& animation, const std::string& key0) {
    static std::uint64_t anonymous = 0;
    std::string key = key0.empty() ? "__animation" + std::to_string(++anonymous) : key0;
    AnimationRecord rec;
    rec.kind = animation.kind == LayerAnimation::Kind::Transition ? AnimationKind::Transition : AnimationKind::Layer;
    rec.duration = animation.duration;
    rec.delay = animation.beginTime;
    rec.keyPath = animation.keyPath;
    rec.transitionType = animation.type;
    rec.transitionSubtype = animation.subtype;
    rec.startTime = foundation::RunLoop::main().now();
    if (view_)
        rec.changes.push_back(
            {view_, animation.kind == LayerAnimation::Kind::Transition ? "transition" : animation.keyPath});
    std::uint64_t id = AnimationLog::shared().add(rec);

    // An animation already under this key is removed first, so that its didStop hears of the end
    // and the key stands only once in the order list.
    if (animations_.count(key)) removeAnimation(key);
    animations_[key] = animation;
    animationOrder_.push_back(key);

    // A repeat count below 1 counts as one run, and reversing doubles each run. Duration 0.25,
    // repeat count 3, autoreverses and beginTime 0.1 give 0.25 * 3 * 2 + 0.1 = 1.6 seconds.
    double total = animation.duration * std::max(1.0, animation.repeatCount) * (animation.autoreverses ? 2 : 1) +
                   animation.beginTime;
    std::weak_ptr<Layer> weak = std::static_pointer_cast<Layer>(weak_from_this().lock());
    auto didStop = animation.didStop;
    bool removeAtEnd = animation.removedOnCompletion;
    // The layer is held weakly, so a pending end does not keep it alive, while didStop is copied
    // and runs even when the layer is gone.
    AnimationLog::shared().schedule(id, total, [weak, key, didStop, removeAtEnd](bool finished) {
        if (auto layer = weak.lock(); layer && removeAtEnd && finished) {
            layer->animations_.erase(key);
            auto& order = layer->animationOrder_;
            order.erase(std::remove(order.begin(), order.end(), key), order.end());
        }
        if (didStop) didStop(finished);
    });
}

// The pointer leads into the layer's own table and is good only until that key is removed or
// replaced.
const LayerAnimation* Layer::animationForKey(const std::string& key) const {
    auto it = animations_.find(key);
    return it == animations_.end() ? nullptr : &it->second;
}

std::vector<std::string> Layer::animationKeys() const { return animationOrder_; }

void Layer::removeAnimation(const std::string& key) {
    auto it = animations_.find(key);
    if (it == animations_.end()) return;
    // Copied before the erase, which destroys the record that holds it.
    auto didStop = it->second.didStop;
    animations_.erase(it);
    animationOrder_.erase(std::remove(animationOrder_.begin(), animationOrder_.end(), key), animationOrder_.end());
    // Its scheduled end still runs (finished = true) through the log; an explicit removal
    // reports unfinished now.
    if (didStop) foundation::RunLoop::main().post([didStop] { didStop(false); });
}

void Layer::removeAllAnimations() {
    // Walks a copy, because removeAnimation() erases from animationOrder_ during the loop.
    auto keys = animationOrder_;
    for (const auto& k : keys) removeAnimation(k);
}

// --- Rendering ---

void Layer::drawContents(GraphicsContext&) {}

void Layer::render(GraphicsContext& ctx) {
    if (hidden_ || opacity_ <= 0) return;
    ctx.saveGState();
    // The anchor point lands on the position, the transform turns around it, and the last shift
    // makes bounds coordinates valid for drawing. With bounds (0, 0, 100, 40), a centred anchor
    // and position (60, 30), the bounds point (50, 20) is drawn at (60, 30).
    ctx.translate(position_.x, position_.y);
    if (!transform_.isIdentity()) ctx.concat(transform_.affine());
    ctx.translate(-anchorPoint_.x * bounds_.size.width - bounds_.origin.x,
                  -anchorPoint_.y * bounds_.size.height - bounds_.origin.y);
    // A part-transparent layer is painted whole into a group and blended once, so overlapping
    // parts do not show through each other.
    bool group = opacity_ < 1;
    if (group) cairo_push_group(ctx.cairo());
    renderInOwnCoordinates(ctx, false);
    if (group) {
        cairo_pop_group_to_source(ctx.cairo());
        cairo_paint_with_alpha(ctx.cairo(), opacity_);
    }
    ctx.restoreGState();
}

void Layer::renderInOwnCoordinates(GraphicsContext& ctx, bool forView) {
    (void)forView;
    // The shadow comes before the clip because it falls outside the layer. The border comes after
    // the clip is lifted, and so lies over the sublayers.
    internal::paintLayerShadow(ctx, *this);
    ctx.saveGState();
    internal::clipToLayer(ctx, *this);
    internal::paintLayerBackground(ctx, *this);
    internal::paintLayerContents(ctx, *this);
    internal::paintSublayers(ctx, *this);
    ctx.restoreGState();
    internal::paintLayerBorder(ctx, *this);
}

}  // namespace ui
