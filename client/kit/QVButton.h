#pragma once
// The kit's raised flat button: a coloured face resting on a darker edge, so that it looks
// like a key a few points thick. Pressed (highlighted) or selected, the face and its
// contents sink by `depth` onto the edge.
//
// Face, edge (side) and border colours are kept per control state (normal 0, highlighted
// 1, disabled 2, selected 4, keyed by the exact value). A combined state, such as
// highlighted and selected at once, has no colours of its own: it is drawn with the
// normal state's and is not lowered. Setting a colour does not redraw by itself; the next change of
// state or frame (or an explicit redraw) shows it.

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"

class QVButton : public ui::Button {
  public:
    static constexpr ui::Color kDefaultFaceColor{0.333, 0.631, 0.851, 1};
    static constexpr ui::Color kDefaultSideColor{0.31, 0.498, 0.702, 1};

    QVButton();
    ~QVButton() override;

    // A new button of the custom type with the defaults (frame zero).
    static std::shared_ptr<QVButton> button();

    // The defaults: face, side and border colours for the four states, radius 6, margin 4,
    // depth 3, no border, white title.
    void flatButtonInit();

    // --- Colours ---
    // Stores the colour for normal, highlighted, selected and disabled.
    void setFaceColor(const ui::Color& color);
    void setSideColor(const ui::Color& color);
    void setBorderColor(const ui::Color& color);
    // The colour stored for the current state.
    std::optional<ui::Color> faceColor() const { return faceColorForState(state()); }
    std::optional<ui::Color> sideColor() const { return sideColorForState(state()); }
    std::optional<ui::Color> borderColor() const { return borderColorForState(state()); }
    // nullopt removes the state's colour.
    void setFaceColor(std::optional<ui::Color> color, unsigned state);
    void setSideColor(std::optional<ui::Color> color, unsigned state);
    void setBorderColor(std::optional<ui::Color> color, unsigned state);
    std::optional<ui::Color> faceColorForState(unsigned state) const;
    std::optional<ui::Color> sideColorForState(unsigned state) const;
    std::optional<ui::Color> borderColorForState(unsigned state) const;

    // --- Shape ---
    double radius() const { return radius_; }
    void setRadius(double r) { radius_ = r; }
    // Height of the edge strip below the face while the button is up.
    double margin() const { return margin_; }
    void setMargin(double m) { margin_ = m; }
    // How far the face sinks while pressed or selected.
    double depth() const { return depth_; }
    void setDepth(double d) { depth_ = d; }
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w) { borderWidth_ = w; }

    // Paints `image` onto the face at `frame` (replacing an image stored for the same
    // frame), in the order the frames were first given.
    void addAttachImage(const ui::Image& image, const ui::Rect& frame);
    const std::vector<std::pair<ui::Rect, ui::Image>>& attachImages() const { return attachImages_; }

    // --- Drawing and layout ---
    void layoutSubviews() override;
    void setFrame(const ui::Rect& frame) override;
    void setHighlighted(bool highlighted) override;
    void setSelected(bool selected) override;
    void setEnabled(bool enabled) override;
    void drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) override;
    // Fills and strokes, in the current colours, the rectangle with rounded corners: the
    // bottom ones of `radius`, the top ones as well unless the rectangle is lower than
    // twice that (then of its height less `radius`). Drawn half a point inside, so that
    // one-point lines fall on pixel centres.
    static void drawRoundedRect(const ui::Rect& rect, double radius, ui::GraphicsContext& context);

  private:
    using ColorTable = std::vector<std::pair<unsigned, ui::Color>>;
    static void store(ColorTable& table, std::optional<ui::Color> color, unsigned state);
    static std::optional<ui::Color> find(const ColorTable& table, unsigned state);
    // The colour the drawing uses for a state: its own; for a combined state without one,
    // the normal state's.
    static std::optional<ui::Color> drawingColor(const ColorTable& table, unsigned state);
    // Exactly highlighted or exactly selected.
    bool isLowered() const;

    double radius_ = 6;
    double margin_ = 4;
    double depth_ = 3;
    double borderWidth_ = 0;
    ColorTable faceColors_;
    ColorTable sideColors_;
    ColorTable borderColors_;
    std::vector<std::pair<ui::Rect, ui::Image>> attachImages_;
};
