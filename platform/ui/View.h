#pragma once
// The retained, headless view: geometry, hierarchy, appearance, layout, drawing, hit
// testing and gesture recognisers, with the platform's semantics.
//
// Ownership: a superview owns its subviews (shared_ptr); superview and window are weak.
// Create views with make<T>(frame, args...) so the virtual set-up chain (setUp) runs once
// the object is owned by a shared_ptr and has its frame; plain std::make_shared works for
// views that need no set-up.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/Responder.h"

namespace ui {

// Held by pointer only: a file that calls into the layer or a recogniser includes its
// header.
class GestureRecognizer;
class GraphicsContext;
class Image;
class Layer;

// The platform's content modes with their raw values.
enum class ContentMode {
    ScaleToFill = 0,
    ScaleAspectFit = 1,
    ScaleAspectFill = 2,
    Redraw = 3,
    Center = 4,
    Top = 5,
    Bottom = 6,
    Left = 7,
    Right = 8,
    TopLeft = 9,
    TopRight = 10,
    BottomLeft = 11,
    BottomRight = 12,
};

// Autoresizing mask bits (combine with |).
namespace Autoresizing {
enum : unsigned {
    None = 0,
    FlexibleLeftMargin = 1 << 0,
    FlexibleWidth = 1 << 1,
    FlexibleRightMargin = 1 << 2,
    FlexibleTopMargin = 1 << 3,
    FlexibleHeight = 1 << 4,
    FlexibleBottomMargin = 1 << 5,
};
}

class View : public Responder {
  public:
    // Recomputes the view's frame from its superview's bounds on every layout pass.
    using LayoutRule = std::function<Rect(const Rect& superviewBounds)>;

    View();
    explicit View(const Rect& frame);
    ~View() override;

    // Two-phase creation hook, run by make<T>() after the frame is set. Subclasses
    // override it (calling the base first) for set-up that needs shared_from_this or
    // virtual dispatch.
    virtual void setUp() {}

    // --- Geometry ---
    // The frame in the superview's coordinates: with a transform, the bounding box of the
    // transformed bounds around the centre.
    Rect frame() const;
    virtual void setFrame(const Rect& frame);
    Rect bounds() const;
    virtual void setBounds(const Rect& bounds);
    Point center() const;
    virtual void setCenter(Point center);
    // The view transform (the affine part of the layer's transform), about the centre.
    AffineTransform transform() const;
    virtual void setTransform(const AffineTransform& t);

    // --- Hierarchy ---
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // The root of this view's tree when that root is a window (isWindow()), else nullptr.
    std::shared_ptr<View> window() const;
    template <class W>
    std::shared_ptr<W> windowAs() const {
        return std::dynamic_pointer_cast<W>(window());
    }
    // True for windows (the Window class answers true).
    virtual bool isWindow() const { return false; }
    // Whether it is, while it shows, what the person answers before anything it lies over (an
    // alert, a sheet, a popup): an input under it takes no keys until it goes.
    virtual bool isModal() const { return false; }

    // Adds at the front (or moves to the front when already a subview). A view added to
    // another superview is removed from its old one first.
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, std::size_t index);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    void exchangeSubviews(std::size_t index1, std::size_t index2);
    bool isDescendantOf(const View* view) const;  // self counts
    // Raised on this view and on every view above it by each change of what it shows or
    // holds: a picture kept of its subtree stays good while the stamp is older than it.
    std::uint64_t changeStamp() const { return changeStamp_; }
    void setChangeStamp(std::uint64_t stamp) const { changeStamp_ = stamp; }
    // The stamp of the latest change of what this view itself draws (not what it holds), and
    // of the latest change of its place in the order of drawing (see ui/DisplayChanges.h).
    std::uint64_t lookStamp() const { return lookStamp_; }
    void setLookStamp(std::uint64_t stamp) const { lookStamp_ = stamp; }
    std::uint64_t orderStamp() const { return orderStamp_; }
    void setOrderStamp(std::uint64_t stamp) const { orderStamp_ = stamp; }
    // Depth-first, self first.
    std::shared_ptr<View> viewWithTag(int tag);
    // Shared pointer to this view (nullptr when it is not owned by a shared_ptr).
    std::shared_ptr<View> self() { return std::static_pointer_cast<View>(weak_from_this().lock()); }
    std::shared_ptr<const View> self() const { return std::static_pointer_cast<const View>(weak_from_this().lock()); }

    // Hooks, called before/after every superview or window change (also on removal,
    // with nullptr).
    virtual void willMoveToSuperview(View* newSuperview);
    virtual void didMoveToSuperview();
    virtual void willMoveToWindow(View* newWindow);
    virtual void didMoveToWindow();
    virtual void didAddSubview(View* subview);
    virtual void willRemoveSubview(View* subview);

    // --- Appearance ---
    bool isHidden() const;
    virtual void setHidden(bool hidden);
    double alpha() const;
    virtual void setAlpha(double alpha);
    // nullopt is the platform's nil (nothing painted).
    std::optional<Color> backgroundColor() const;
    virtual void setBackgroundColor(std::optional<Color> color);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    bool clipsToBounds() const;
    virtual void setClipsToBounds(bool clips);
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    virtual void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool on) { multipleTouchEnabled_ = on; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool on) { exclusiveTouch_ = on; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    ContentMode contentMode() const { return contentMode_; }
    virtual void setContentMode(ContentMode mode);
    // Inherited from the superview when unset; system blue at the root.
    Color tintColor() const;
    // The tint set on this view or the nearest superview; none where all take the default.
    std::optional<Color> explicitTintColor() const;
    // The tint set on this view itself, none when it takes its superview's.
    const std::optional<Color>& ownTintColor() const { return tintColor_; }
    virtual void setTintColor(std::optional<Color> color);
    virtual void tintColorDidChange() {}
    virtual EdgeInsets alignmentRectInsets() const { return {}; }

    // The view's layer (created with the view): corner radius, border, shadow, 3-D
    // transform, sublayers and layer animations. Opacity, hidden, background colour and
    // masksToBounds are the view's own alpha, hidden, background colour and clipping.
    Layer& layer() const { return *layer_; }
    std::shared_ptr<Layer> layerPtr() const { return layer_; }

    // --- Autoresizing and layout ---
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }
    // Applies the subviews' autoresizing masks for a change of this view's bounds size
    // from `oldSize` (called by setFrame/setBounds; public for tests and subclasses).
    void resizeSubviewsWithOldSize(Size oldSize);
    // Moves this view for its superview's size change from `oldSuperviewSize`.
    virtual void resizeWithOldSuperviewSize(Size oldSuperviewSize);

    // The base implementation applies the subviews' layout rules (in subview order).
    // Overrides call it first, as they would call the platform's.
    virtual void layoutSubviews();
    // Marks the view; a window's tree is laid out on the main loop's next turn (or by
    // layoutIfNeeded).
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Lays out this view if it needs it, then its subviews down the tree.
    void layoutIfNeeded();

    // Layout rules (the replacement of a constraint builder). "make" replaces whatever rule
    // the view had (a second make does not add a rule); "update" changes it only when one
    // is set (else it acts as make). Both mark the superview for layout.
    void makeLayoutRule(LayoutRule rule);
    void updateLayoutRule(LayoutRule rule);
    void removeLayoutRule();
    bool hasLayoutRule() const { return static_cast<bool>(layoutRule_); }
    // Runs the rule now against the superview's bounds (no-op without rule or superview).
    void applyLayoutRule();

    // Default: the current bounds size.
    virtual Size sizeThatFits(const Size& size) const;
    virtual void sizeToFit();
    // Default: (-1, -1), no intrinsic size.
    virtual Size intrinsicContentSize() const { return {-1, -1}; }

    // --- Drawing ---
    // Custom drawing in the view's own coordinates; the default draws nothing.
    virtual void drawRect(GraphicsContext& ctx, const Rect& rect);
    void setNeedsDisplay();
    void setNeedsDisplayInRect(const Rect& rect);
    bool needsDisplay() const { return needsDisplay_; }
    // How many times setNeedsDisplay was called (lets tests see a redraw request).
    int displayRequestCount() const { return displayRequests_; }
    // What the renderer paints for this view between its background and its subviews:
    // the default calls drawRect(bounds). Image views and buttons add their images here.
    virtual void renderContents(GraphicsContext& ctx);

    // --- What the renderer may know of the view's own drawing ---
    // A frame is drawn over the last one only where a change may land, pictures of still
    // subtrees are kept, and what an opaque fill will hide is left out: the renderer knows
    // the layer's own painting (background, shadow, border, contents, sublayers), and of
    // renderContents and drawRect only what these answer. Each answers for the class that
    // overrides it, as that class draws: a subclass that draws otherwise answers again, or is
    // drawn the safe way, as a view whose drawing may land anywhere its clips let it.
    //
    // Where renderContents may draw, in bounds coordinates; nothing: anywhere. A plain view
    // draws nothing there.
    virtual std::optional<Rect> ownDrawingReach();
    // The one picture renderContents draws and where in the bounds, when it draws nothing
    // else (an image view's): the renderer may keep it drawn inside rounded corners, and leave
    // out the background where the picture covers it opaquely. Null otherwise.
    virtual const Image* solePicture(Rect& at) const;
    // Whether what the view draws itself sets every pixel of its bounds whatever lies under
    // it (an opaque square background): a view says no when it draws something see-through
    // over its background by other means than its layer.
    virtual bool fillsBoundsOpaquely() const;

    // --- Coordinates (nullptr = the window, i.e. the root of the tree) ---
    Point convertPointToView(Point p, const View* view) const;
    Point convertPointFromView(Point p, const View* view) const;
    Rect convertRectToView(const Rect& r, const View* view) const;
    Rect convertRectFromView(const Rect& r, const View* view) const;

    // --- Hit testing ---
    // Hidden views, alpha below 0.01 and views without interaction are skipped; subviews
    // are tried last (front) first; a point outside the bounds is never inside, so a
    // subview sticking out of its superview is not hit there.
    virtual std::shared_ptr<View> hitTest(Point p, const Event* event = nullptr);
    virtual bool pointInside(Point p, const Event* event = nullptr) const;
    // Hidden/alpha/interaction test used by hitTest.
    virtual bool acceptsTouches() const;

    // --- Gesture recognisers ---
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    void removeAllGestureRecognizers();
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
    // Asked before a recogniser on this view or above begins (controls refuse ancestors'
    // single taps).
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer);

    // --- Responder chain ---
    std::shared_ptr<Responder> nextResponder() const override;
    // The controller whose root view this is (set by the controller).
    std::shared_ptr<Responder> viewController() const { return viewController_.lock(); }
    void setViewController(std::weak_ptr<Responder> controller) { viewController_ = std::move(controller); }
    // Resigns the first responder when it is this view or inside it. With `force` the
    // responder cannot refuse. Returns whether it resigned (true when there was none).
    bool endEditing(bool force);

    std::string description() const override;

  private:
    friend class Layer;
    void moveToSuperview(View* newSuperview);
    void notifyWindowChange(View* oldWindow, View* newWindow, bool before);
    void detachFromSuperview(bool notify);
    void insertAt(const std::shared_ptr<View>& view, std::size_t index);
    void boundsSizeChanged(Size oldSize);
    void scheduleLayoutPass();
    void layoutSubtree();
    AffineTransform transformToRoot() const;

    std::shared_ptr<Layer> layer_;
    std::weak_ptr<View> superview_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    std::weak_ptr<Responder> viewController_;
    LayoutRule layoutRule_;
    std::optional<Color> tintColor_;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    unsigned autoresizingMask_ = Autoresizing::None;
    int tag_ = 0;
    int displayRequests_ = 0;
    mutable std::uint64_t changeStamp_ = 0;
    mutable std::uint64_t lookStamp_ = 0;
    mutable std::uint64_t orderStamp_ = 0;
    bool opaque_ = true;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool exclusiveTouch_ = false;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = true;
    // This view or one under it waits for layout (set on the way up from each that asks).
    bool subtreeNeedsLayout_ = true;
    bool needsDisplay_ = true;
};

// Two-phase creation: constructs T(args...), sets the frame, then runs setUp().
template <class T, class... A>
requires std::is_base_of_v<View, T> std::shared_ptr<T> make(const Rect& frame, A&&... args) {
    auto view = std::make_shared<T>(std::forward<A>(args)...);
    view->setFrame(frame);
    view->setUp();
    return view;
}

template <class T>
requires std::is_base_of_v<View, T> std::shared_ptr<T> make() { return make<T>(Rect{}); }

}  // namespace ui
