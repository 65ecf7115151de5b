/*
 * Keeps a button's titles, colours and images per control state and shows those of the current
 * state through a label and an image view made on demand. Setters for content and state end in
 * updateForState(), which looks up the values for state(), pushes them into the subviews and asks
 * for layout and redraw. Layout then places image and title side by side as one group, using the
 * same measurements that sizeThatFits() adds up. The background image has no subview:
 * renderContents() draws it. Subviews can be attached only once the button has an owner, so
 * layoutSubviews() tries again.
 */
#include "ui/Button.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "ui/GraphicsContext.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TextLayout.h"

namespace ui {

namespace {
constexpr double kDefaultTitleSize = 15;
}

// Not opaque, so what lies behind shows around the title and image.
Button::Button(ButtonType type) : type_(type) { setOpaque(false); }

Button::~Button() = default;

std::shared_ptr<Button> Button::withType(ButtonType type) { return make<Button>(Rect{}, type); }

template <class T>
const T* Button::lookup(const std::map<unsigned, T>& m, unsigned state) {
    // The state is a set of bits and is matched whole, then Normal is tried. With entries for
    // Normal and Selected, a button both selected and highlighted gets the Normal one. The pointer
    // leads into the map, so callers copy the value before the map can change.
    auto it = m.find(state);
    if (it != m.end()) return &it->second;
    it = m.find(ControlState::Normal);
    return it == m.end() ? nullptr : &it->second;
}

namespace {
constexpr double kDisabledImageAlpha = 0.45;
}

// --- Per-state content ---

void Button::setTitle(std::optional<std::string> title, unsigned state) {
    // No value removes the entry, so the state falls back to Normal's title. An empty string is a
    // value and is kept, which gives that state a blank title instead.
    if (title) titles_[state] = std::move(*title);
    else titles_.erase(state);
    updateForState();
}

std::optional<std::string> Button::titleForState(unsigned state) const {
    if (const auto* t = lookup(titles_, state)) return *t;
    return std::nullopt;
}

void Button::setTitleColor(std::optional<Color> color, unsigned state) {
    if (color) titleColors_[state] = *color;
    else titleColors_.erase(state);
    updateForState();
}

std::optional<Color> Button::titleColorForState(unsigned state) const {
    // Because lookup falls back to Normal, a colour set for Normal also holds while pressed or
    // disabled, and the tint rules below are then not reached.
    if (const auto* c = lookup(titleColors_, state)) return *c;
    if (type_ == ButtonType::Custom) return Color::white();
    Color tint = tintColor();
    // Disabled is tested before Highlighted, so grey wins when both bits are set. Pressing scales
    // the tint's own alpha: 1 becomes 0.2 and 0.5 becomes 0.1.
    if (state & ControlState::Disabled) return Color::withWhite(0.56, 1);
    if (state & ControlState::Highlighted) return tint.withAlpha(tint.a * 0.2);
    return tint;
}

void Button::setTitleShadowColor(std::optional<Color> color, unsigned state) {
    if (color) titleShadowColors_[state] = *color;
    else titleShadowColors_.erase(state);
    updateForState();
}

std::optional<Color> Button::titleShadowColorForState(unsigned state) const {
    if (const auto* c = lookup(titleShadowColors_, state)) return *c;
    return std::nullopt;
}

void Button::setImage(Image image, unsigned state) {
    // An empty image removes the entry, so it cannot be used to hide Normal's image in another
    // state.
    if (image) images_[state] = std::move(image);
    else images_.erase(state);
    updateForState();
}

Image Button::imageForState(unsigned state) const {
    if (const auto* i = lookup(images_, state)) return *i;
    return {};
}

void Button::setBackgroundImage(Image image, unsigned state) {
    if (image) backgroundImages_[state] = std::move(image);
    else backgroundImages_.erase(state);
    updateForState();
}

Image Button::backgroundImageForState(unsigned state) const {
    if (const auto* i = lookup(backgroundImages_, state)) return *i;
    return {};
}

void Button::setAttributedTitle(std::optional<AttributedString> title, unsigned state) {
    if (title) attributedTitles_[state] = std::move(*title);
    else attributedTitles_.erase(state);
    updateForState();
}

std::optional<AttributedString> Button::attributedTitleForState(unsigned state) const {
    if (const auto* t = lookup(attributedTitles_, state)) return *t;
    return std::nullopt;
}

Color Button::currentTitleColor() const { return titleColorForState(state()).value_or(Color::white()); }

// --- Subviews ---

std::shared_ptr<Label> Button::titleLabel() {
    // The defaults are applied only when the label is made, so a font a caller sets on it later
    // survives state changes.
    if (!titleLabel_) {
        titleLabel_ = std::make_shared<Label>();
        titleLabel_->setFont(Font::systemFont(kDefaultTitleSize));
        titleLabel_->setTextAlignment(TextAlignment::Center);
        titleLabel_->setLineBreakMode(LineBreakMode::TruncateMiddle);
        titleLabel_->setTextColor(currentTitleColor());
    }
    ensureSubviews();
    return titleLabel_;
}

std::shared_ptr<ImageView> Button::imageView() {
    if (!imageView_) imageView_ = std::make_shared<ImageView>();
    ensureSubviews();
    return imageView_;
}

void Button::ensureSubviews() {
    // Without an owner there is no shared pointer to this button yet, as during construction.
    if (!self()) return;  // not owned yet: added on the first layout
    if (imageView_ && imageView_->superview().get() != this) {
        // Below the title, as the platform orders them.
        if (titleLabel_ && titleLabel_->superview().get() == this) insertSubviewBelow(imageView_, titleLabel_.get());
        else addSubview(imageView_);
    }
    // Added after the image view, so the title ends up on top whichever of the two was made first.
    if (titleLabel_ && titleLabel_->superview().get() != this) addSubview(titleLabel_);
}

void Button::updateForState() {
    unsigned s = state();
    // An attributed title wins over a plain one. Since its lookup falls back to Normal, an
    // attributed title for Normal also hides a plain title set just for Highlighted.
    if (auto attributed = attributedTitleForState(s)) {
        titleLabel()->setAttributedText(*attributed);
    } else if (auto title = titleForState(s)) {
        titleLabel()->setText(*title);
    } else if (titleLabel_) {
        // Clears what an earlier state left in the label. A button that never had a title does not
        // get a label for this.
        titleLabel_->setText("");
    }
    if (titleLabel_) {
        titleLabel_->setTextColor(currentTitleColor());
        auto shadow = titleShadowColorForState(s);
        titleLabel_->setShadowColor(shadow);
    }
    Image img = imageForState(s);
    // An existing image view is updated even when this state has no image, or it would go on
    // showing the last one.
    if (img || imageView_) {
        imageView()->setImage(img);
        // A disabled button without an image of its own for that state shows its image
        // dimmed, so it does not look tappable.
        const bool dim = (s & ControlState::Disabled) && adjustsImageWhenDisabled_ && images_.find(s) == images_.end();
        // Written on each pass, so the image returns to full strength when the button is enabled
        // again.
        imageView_->setAlpha(dim ? kDisabledImageAlpha : 1.0);
    }
    // A new title or image can change the sizes, and the background image is drawn by the button
    // itself, so both layout and drawing are due.
    setNeedsLayout();
    setNeedsDisplay();
}

void Button::setContentEdgeInsets(const EdgeInsets& i) {
    contentEdgeInsets_ = i;
    setNeedsLayout();
}
void Button::setTitleEdgeInsets(const EdgeInsets& i) {
    titleEdgeInsets_ = i;
    setNeedsLayout();
}
void Button::setImageEdgeInsets(const EdgeInsets& i) {
    imageEdgeInsets_ = i;
    setNeedsLayout();
}

void Button::setEnabled(bool enabled) {
    // The base class goes first: updateForState() reads state(), which must already include the
    // change. The setters below keep the same order.
    Control::setEnabled(enabled);
    updateForState();
}
void Button::setSelected(bool selected) {
    Control::setSelected(selected);
    updateForState();
}
void Button::setHighlighted(bool highlighted) {
    Control::setHighlighted(highlighted);
    updateForState();
}
void Button::setTintColor(std::optional<Color> color) {
    Control::setTintColor(color);
    // The title colour may derive from the tint and is copied into the label, so it has to be
    // copied again.
    updateForState();
}

// --- Layout ---

Size Button::titleSize() const {
    // Reads the member, not titleLabel(), so that measuring a button without a title creates no
    // label.
    if (!titleLabel_) return {};
    if (titleLabel_->text().empty() && !titleLabel_->attributedText()) return {};
    return titleLabel_->sizeThatFits({0, 0});
}

Size Button::imageSize() const {
    Image img = imageForState(state());
    return img ? img.size() : Size{};
}

Rect Button::backgroundRectForBounds(const Rect& bounds) const { return bounds; }

Rect Button::contentRectForBounds(const Rect& bounds) const { return insetRect(bounds, contentEdgeInsets_); }

namespace {
// Places a box of `size` in `content` by the alignments, then moves it by the edge insets
// the way the platform does: half the difference when centred.
Rect place(Size size, double x, const Rect& content, ContentVerticalAlignment v, ContentHorizontalAlignment h,
           const EdgeInsets& insets) {
    // The caller has already aligned x for image and title together; only the insets are added to
    // it here. Vertically each box is aligned on its own.
    double y;
    switch (v) {
        case ContentVerticalAlignment::Top: y = content.origin.y + insets.top; break;
        case ContentVerticalAlignment::Bottom:
            y = content.origin.y + content.size.height - size.height - insets.bottom;
            break;
        case ContentVerticalAlignment::Fill:
            y = content.origin.y + insets.top;
            // Fill stretches the height only: in content 44 high with insets of 4 above and 6
            // below, the box starts at 4 and is 34 high.
            size.height = content.size.height - insets.top - insets.bottom;
            break;
        default:
            // With content 44 high, a box 20 high and a top inset of 4, y is 12 + 2 = 14.
            y = content.origin.y + (content.size.height - size.height) / 2 + (insets.top - insets.bottom) / 2;
            break;
    }
    switch (h) {
        case ContentHorizontalAlignment::Left: x += insets.left; break;
        case ContentHorizontalAlignment::Right: x -= insets.right; break;
        default: x += (insets.left - insets.right) / 2; break;
    }
    return {x, y, size.width, size.height};
}
}  // namespace

Rect Button::imageRectForContentRect(const Rect& content) const {
    Size img = imageSize();
    if (img.width <= 0 || img.height <= 0) return {content.midX(), content.midY(), 0, 0};
    img.width = std::min(img.width, content.size.width);
    img.height = std::min(img.height, content.size.height);
    Size title = titleSize();
    // The image keeps its width and the title gives way. This sum must match the one in
    // titleRectForContentRect(), or the two boxes would overlap or drift apart. In content 100
    // wide, an image of 20 leaves 80, so a title of 120 is cut to 80. The lower bound of 0 covers
    // content too narrow for image and insets.
    double available = std::max(0.0, content.size.width - img.width - titleEdgeInsets_.left - titleEdgeInsets_.right);
    title.width = std::min(title.width, available);
    double total = img.width + title.width;
    double x;
    switch (contentHorizontalAlignment()) {
        case ContentHorizontalAlignment::Left: x = content.origin.x; break;
        case ContentHorizontalAlignment::Right: x = content.origin.x + content.size.width - total; break;
        // Centres the pair as one: in content 100 wide, an image of 20 and a title of 50 make 70,
        // so the image starts at 15 and the title at 35.
        default: x = content.origin.x + (content.size.width - total) / 2; break;
    }
    return place(img, x, content, contentVerticalAlignment(), contentHorizontalAlignment(), imageEdgeInsets_);
}

Rect Button::titleRectForContentRect(const Rect& content) const {
    Size title = titleSize();
    if (title.width <= 0 && title.height <= 0) return {content.midX(), content.midY(), 0, 0};
    Size img = imageSize();
    img.width = std::min(img.width, content.size.width);
    double available = std::max(0.0, content.size.width - img.width - titleEdgeInsets_.left - titleEdgeInsets_.right);
    title.width = std::min(title.width, available);
    title.height = std::min(title.height, std::max(0.0, content.size.height));
    double total = img.width + title.width;
    double x;
    switch (contentHorizontalAlignment()) {
        case ContentHorizontalAlignment::Left: x = content.origin.x + img.width; break;
        // The title ends at the right edge, which leaves the image, placed by the total width,
        // directly to its left.
        case ContentHorizontalAlignment::Right: x = content.origin.x + content.size.width - title.width; break;
        default: x = content.origin.x + (content.size.width - total) / 2 + img.width; break;
    }
    return place(title, x, content, contentVerticalAlignment(), contentHorizontalAlignment(), titleEdgeInsets_);
}

void Button::layoutSubviews() {
    Control::layoutSubviews();
    // Attaches a label or image view that was made before the button had an owner.
    ensureSubviews();
    Rect content = contentRectForBounds(bounds());
    if (imageView_) imageView_->setFrame(imageRectForContentRect(content));
    if (titleLabel_) titleLabel_->setFrame(titleRectForContentRect(content));
}

// The offered size is ignored. Widths add up, the taller of the two sets the height, and the
// background image is a minimum; title and image insets do not count. An image of 20 by 20 and a
// title of 50 by 18, with content insets of 10 at the sides and 5 above and below, give 90 by 30;
// a background of 100 by 24 makes it 100 by 30.
Size Button::sizeThatFits(const Size&) const {
    Size img = imageSize(), title = titleSize();
    Size bg = backgroundImageForState(state()).size();
    double w = img.width + title.width + contentEdgeInsets_.left + contentEdgeInsets_.right;
    double h = std::max(img.height, title.height) + contentEdgeInsets_.top + contentEdgeInsets_.bottom;
    return {std::max(w, bg.width), std::max(h, bg.height)};
}

Size Button::intrinsicContentSize() const { return sizeThatFits({0, 0}); }

void Button::renderContents(GraphicsContext& ctx) {
    Control::renderContents(ctx);
    // Looked up at each drawing, so a state change needs only the redraw that updateForState()
    // asks for.
    Image bg = currentBackgroundImage();
    if (bg) ctx.drawImage(bg, backgroundRectForBounds(bounds()));
}

// The test is on the exact class, so a subclass that draws for itself, such as one overriding
// drawRect, reports no known reach unless it overrides this too.
std::optional<Rect> Button::ownDrawingReach() {
    // Its title and image are subviews, which say where they draw; a class of its own may
    // draw anything until it says where. Said nowhere, a see-through button (a disabled one)
    // would be drawn through a group of the whole frame.
    if (typeid(*this) != typeid(Button)) return std::nullopt;
    const Rect b = bounds();
    return currentBackgroundImage() ? b.unionWith(backgroundRectForBounds(b)) : b;
}

}  // namespace ui
