#pragma once
// The layer behind a view (and free-standing sublayers): corner radius, border, shadow,
// 3-D transform, contents image, sublayers, recorded animations. A view's own layer
// shares its geometry, opacity, hidden, background colour and clipping with the view;
// setting them on either changes both.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/ValueDecl.h"
#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/Image.h"
#include "ui/LayerAnimation.h"
#include "ui/Path.h"

namespace ui {

class GraphicsContext;
class View;

enum class ContentsGravity {
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    Resize,
    ResizeAspect,
    ResizeAspectFill,
};

class Layer : public foundation::Object {
  public:
    Layer();
    ~Layer() override;

    // --- Geometry (in the superlayer's coordinates) ---
    Rect frame() const;
    void setFrame(const Rect& frame);
    Rect bounds() const;
    void setBounds(const Rect& bounds);
    Point position() const;
    void setPosition(Point p);
    // Free-standing layers only; a view's layer keeps (0.5, 0.5).
    Point anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(Point p) { change(anchorPoint_, p); }
    // Neither the z position nor the contents scale changes how the stand-in draws.
    double zPosition() const { return zPosition_; }
    void setZPosition(double z) { zPosition_ = z; }
    const Transform3D& transform() const { return transform_; }
    void setTransform(const Transform3D& t);
    AffineTransform affineTransform() const { return transform_.affine(); }
    void setAffineTransform(const AffineTransform& t) { setTransform(Transform3D::makeAffine(t)); }
    // Translation applied to the sublayers only (sublayerTransform, 2-D part).
    const Transform3D& sublayerTransform() const { return sublayerTransform_; }
    void setSublayerTransform(const Transform3D& t) { change(sublayerTransform_, t); }

    // --- Appearance ---
    double opacity() const { return opacity_; }
    void setOpacity(double o);
    bool isHidden() const { return hidden_; }
    void setHidden(bool h);
    std::optional<Color> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> c);
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool m);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r) { change(cornerRadius_, r); }
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w) { change(borderWidth_, w); }
    Color borderColor() const { return borderColor_; }
    void setBorderColor(const Color& c) { change(borderColor_, c); }
    std::optional<Color> shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<Color> c) { change(shadowColor_, c); }
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size s) { change(shadowOffset_, s); }
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double r) { change(shadowRadius_, r); }
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double o) { change(shadowOpacity_, o); }
    const std::optional<Path>& shadowPath() const { return shadowPath_; }
    void setShadowPath(std::optional<Path> p) { change(shadowPath_, std::move(p)); }
    const Image& contents() const { return contents_; }
    void setContents(Image image) { change(contents_, std::move(image)); }
    ContentsGravity contentsGravity() const { return contentsGravity_; }
    void setContentsGravity(ContentsGravity g) { change(contentsGravity_, g); }
    double contentsScale() const { return contentsScale_; }
    void setContentsScale(double s) { contentsScale_ = s; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    // --- Sublayers (drawn above the view's own content, below its subviews) ---
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    void addSublayer(const std::shared_ptr<Layer>& layer);
    void insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index);
    void removeFromSuperlayer();
    std::shared_ptr<Layer> superlayer() const { return superlayer_.lock(); }
    // The view this is the layer of, or nullptr for a free-standing layer.
    View* view() const { return view_; }

    // --- Animations (recorded by key; also logged in the AnimationLog) ---
    void addAnimation(const LayerAnimation& animation, const std::string& key);
    const LayerAnimation* animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    void removeAnimation(const std::string& key);
    void removeAllAnimations();

    // Paints this free-standing layer and its sublayers at its frame in the context's
    // current coordinates (the superlayer's). A view's layer paints through the view.
    virtual void render(GraphicsContext& ctx);
    // Paints background, border-independent content (contents image, shape) in the
    // layer's own coordinates; subclasses override.
    virtual void drawContents(GraphicsContext& ctx);
    // Background and contents, then sublayers, then the border, in the layer's own
    // coordinates (used by the view renderer too).
    void renderInOwnCoordinates(GraphicsContext& ctx, bool forView);

  protected:
    // Takes a value that shows and counts a display change when it differs, so an idle
    // window draws again after a look change and not after a repeat of the same value.
    template <class T>
    void change(T& field, std::type_identity_t<T> value) {
        if (field == value) return;
        field = std::move(value);
        markChanged();
    }
    void markChanged();

  private:
    friend class View;
    View* view_ = nullptr;
    std::weak_ptr<Layer> superlayer_;
    std::vector<std::shared_ptr<Layer>> sublayers_;
    std::map<std::string, LayerAnimation> animations_;
    std::vector<std::string> animationOrder_;
    Rect bounds_;
    Point position_;
    Point anchorPoint_{0.5, 0.5};
    double zPosition_ = 0;
    Transform3D transform_;
    Transform3D sublayerTransform_;
    double opacity_ = 1;
    bool hidden_ = false;
    std::optional<Color> backgroundColor_;
    bool masksToBounds_ = false;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    Color borderColor_ = Color::black();
    std::optional<Color> shadowColor_ = Color::black();
    Size shadowOffset_{0, -3};
    double shadowRadius_ = 3;
    double shadowOpacity_ = 0;
    std::optional<Path> shadowPath_;
    Image contents_;
    ContentsGravity contentsGravity_ = ContentsGravity::Resize;
    double contentsScale_ = 1;
    std::string name_;
};

}  // namespace ui
