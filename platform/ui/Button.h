#pragma once
// The platform's button: per-state title, title colour, image and background image with
// fallback to the normal state; a title label and an image view laid out by the edge
// insets; highlight while touched.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ui/AttributedString.h"
#include "ui/Control.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace ui {

enum class ButtonType { Custom = 0, System = 1, DetailDisclosure = 2, InfoLight = 3, InfoDark = 4, ContactAdd = 5 };

class Button : public Control {
  public:
    explicit Button(ButtonType type = ButtonType::Custom);
    ~Button() override;
    // The platform's buttonWithType: (frame zero).
    static std::shared_ptr<Button> withType(ButtonType type);
    ButtonType buttonType() const { return type_; }

    // --- Per-state content. A state without its own value uses the normal state's. ---
    // nullopt removes the state's own title.
    void setTitle(std::optional<std::string> title, unsigned state);
    std::optional<std::string> titleForState(unsigned state) const;
    void setTitleColor(std::optional<Color> color, unsigned state);
    // Also falls back to the type's default colours (custom: white; system: the tint,
    // dimmed when highlighted, grey when disabled).
    std::optional<Color> titleColorForState(unsigned state) const;
    void setTitleShadowColor(std::optional<Color> color, unsigned state);
    std::optional<Color> titleShadowColorForState(unsigned state) const;
    void setImage(Image image, unsigned state);
    Image imageForState(unsigned state) const;
    void setBackgroundImage(Image image, unsigned state);
    Image backgroundImageForState(unsigned state) const;
    void setAttributedTitle(std::optional<AttributedString> title, unsigned state);
    std::optional<AttributedString> attributedTitleForState(unsigned state) const;

    // The values for the current state().
    std::optional<std::string> currentTitle() const { return titleForState(state()); }
    Color currentTitleColor() const;
    Image currentImage() const { return imageForState(state()); }
    Image currentBackgroundImage() const { return backgroundImageForState(state()); }
    std::optional<AttributedString> currentAttributedTitle() const { return attributedTitleForState(state()); }

    // The subviews (created on first use; both ignore touches).
    std::shared_ptr<Label> titleLabel();
    std::shared_ptr<ImageView> imageView();

    EdgeInsets contentEdgeInsets() const { return contentEdgeInsets_; }
    void setContentEdgeInsets(const EdgeInsets& i);
    EdgeInsets titleEdgeInsets() const { return titleEdgeInsets_; }
    void setTitleEdgeInsets(const EdgeInsets& i);
    EdgeInsets imageEdgeInsets() const { return imageEdgeInsets_; }
    void setImageEdgeInsets(const EdgeInsets& i);
    bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool on) { adjustsImageWhenHighlighted_ = on; }
    bool adjustsImageWhenDisabled() const { return adjustsImageWhenDisabled_; }
    void setAdjustsImageWhenDisabled(bool on) { adjustsImageWhenDisabled_ = on; }
    bool showsTouchWhenHighlighted() const { return showsTouchWhenHighlighted_; }
    void setShowsTouchWhenHighlighted(bool on) { showsTouchWhenHighlighted_ = on; }
    bool reversesTitleShadowWhenHighlighted() const { return reversesTitleShadow_; }
    void setReversesTitleShadowWhenHighlighted(bool on) { reversesTitleShadow_ = on; }

    // --- Layout (overridable as the platform's) ---
    virtual Rect backgroundRectForBounds(const Rect& bounds) const;
    virtual Rect contentRectForBounds(const Rect& bounds) const;
    virtual Rect titleRectForContentRect(const Rect& contentRect) const;
    virtual Rect imageRectForContentRect(const Rect& contentRect) const;

    void layoutSubviews() override;
    Size sizeThatFits(const Size& size) const override;
    Size intrinsicContentSize() const override;
    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    void setTintColor(std::optional<Color> color) override;
    // Paints the background image over drawRect's content (it is the back-most layer of
    // the button's own subviews on the platform).
    void renderContents(GraphicsContext& ctx) override;
    std::optional<Rect> ownDrawingReach() override;

  protected:
    // Pushes the current state's title, colours and image into the subviews.
    void updateForState();

  private:
    void ensureSubviews();
    Size titleSize() const;
    Size imageSize() const;
    template <class T>
    static const T* lookup(const std::map<unsigned, T>& m, unsigned state);

    ButtonType type_;
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, Color> titleColors_;
    std::map<unsigned, Color> titleShadowColors_;
    std::map<unsigned, Image> images_;
    std::map<unsigned, Image> backgroundImages_;
    std::map<unsigned, AttributedString> attributedTitles_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    EdgeInsets contentEdgeInsets_;
    EdgeInsets titleEdgeInsets_;
    EdgeInsets imageEdgeInsets_;
    bool adjustsImageWhenHighlighted_ = true;
    bool adjustsImageWhenDisabled_ = true;
    bool showsTouchWhenHighlighted_ = false;
    bool reversesTitleShadow_ = false;
};

}  // namespace ui
