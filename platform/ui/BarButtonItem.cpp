/*
 * Builds the items a bar shows and, for an item without a custom view or a space's role, the
 * button that stands for it. The factories only store state; itemView() makes the button on first
 * request, and updateButton() copies the stored title, image, enabled state, tint and font into
 * it. Later changes of title, image, enabled state or tint go through updateButton() too, which
 * does nothing until the button exists. A tap comes back through a weak reference to
 * performAction(), so item and button do not keep each other alive.
 */
#include "ui/BarButtonItem.h"

#include "ui/Button.h"
#include "ui/GraphicsContext.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace ui {

namespace {

// The system's action item: a tray with an arrow rising out of it, drawn in the colour a
// system button gives its title (the bar's tint, dimmed while pressed).
class ActionGlyphButton final : public Button {
  public:
    ActionGlyphButton() : Button(ButtonType::System) {}

    // Button measures its title and image, and the glyph is neither, so the size is fixed here.
    // updateButton() reads it when it sets the frame.
    Size sizeThatFits(const Size&) const override { return {kWidth, kHeight}; }

    void drawRect(GraphicsContext& ctx, const Rect& rect) override {
        Button::drawRect(ctx, rect);
        const Rect b = bounds();
        const double cx = b.midX();
        // The glyph is 22 high and centred. In bounds of 30 by 30, cx is 15 and top is 4, so the
        // tray spans x 7 to 23 and y 12 to 26, and the arrow runs from y 19 up to its tip at y 5.
        const double top = b.midY() - 11;
        ctx.setStrokeColor(titleColorForState(state()).value_or(tintColor()));
        ctx.setLineWidth(1.5);
        ctx.setLineCap(LineCap::Round);
        ctx.setLineJoin(LineJoin::Round);
        // The tray, open at the top where the arrow leaves it.
        ctx.beginPath();
        ctx.moveTo(cx - 3.5, top + 8);
        ctx.addLineTo(cx - 8, top + 8);
        ctx.addLineTo(cx - 8, top + 22);
        ctx.addLineTo(cx + 8, top + 22);
        ctx.addLineTo(cx + 8, top + 8);
        ctx.addLineTo(cx + 3.5, top + 8);
        ctx.strokePath();
        // The arrow.
        ctx.beginPath();
        ctx.moveTo(cx, top + 15);
        ctx.addLineTo(cx, top + 1);
        ctx.moveTo(cx - 4, top + 5);
        ctx.addLineTo(cx, top + 1);
        ctx.addLineTo(cx + 4, top + 5);
        ctx.strokePath();
    }

    // The glyph's colour is read only in drawRect, so a new tint shows only after a redraw.
    void tintColorDidChange() override {
        Button::tintColorDidChange();
        setNeedsDisplay();
    }
    void setHighlighted(bool highlighted) override {
        Button::setHighlighted(highlighted);
        setNeedsDisplay();
    }

  private:
    static constexpr double kWidth = 30;
    static constexpr double kHeight = 30;
};

}  // namespace

BarButtonItem::~BarButtonItem() = default;

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
    auto item = std::make_shared<BarButtonItem>();
    item->customView_ = std::move(view);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, BarButtonItemStyle style, Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->title_ = std::move(title);
    item->style_ = style;
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(Image image, BarButtonItemStyle style, Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->image_ = std::move(image);
    item->style_ = style;
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withSystemItem(BarButtonSystemItem system, Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->systemItem_ = system;
    item->action_ = std::move(action);
    // Done and Save also take the Done style, which updateButton() turns into a bold title. Action
    // gets no title because itemView() gives it a drawn glyph, and the spaces need none because
    // they have no view.
    switch (system) {
        case BarButtonSystemItem::Done:
            item->title_ = "Done";
            item->style_ = BarButtonItemStyle::Done;
            break;
        case BarButtonSystemItem::Cancel: item->title_ = "Cancel"; break;
        case BarButtonSystemItem::Edit: item->title_ = "Edit"; break;
        case BarButtonSystemItem::Save:
            item->title_ = "Save";
            item->style_ = BarButtonItemStyle::Done;
            break;
        case BarButtonSystemItem::Undo: item->title_ = "Undo"; break;
        case BarButtonSystemItem::Redo: item->title_ = "Redo"; break;
        default: break;
    }
    return item;
}

bool BarButtonItem::isSpace() const {
    // An empty optional equals no value, so items made from a title, image or custom view are not
    // spaces.
    return systemItem_ == BarButtonSystemItem::FlexibleSpace || systemItem_ == BarButtonSystemItem::FixedSpace;
}

void BarButtonItem::setCustomView(std::shared_ptr<View> view) {
    // The old view is taken out of its bar here, since the item forgets it on the next line.
    if (customView_) customView_->removeFromSuperview();
    customView_ = std::move(view);
}

void BarButtonItem::setTitle(std::optional<std::string> title) {
    title_ = std::move(title);
    updateButton();
}

void BarButtonItem::setImage(Image image) {
    image_ = std::move(image);
    updateButton();
}

void BarButtonItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (customView_) {
        // Only a custom view that is a Control can be disabled; another kind of view keeps its
        // look, though performAction() still refuses to run.
        if (auto control = std::dynamic_pointer_cast<Control>(customView_)) control->setEnabled(enabled);
    }
    updateButton();
}

void BarButtonItem::setTintColor(std::optional<Color> c) {
    tintColor_ = c;
    updateButton();
}

void BarButtonItem::performAction() {
    if (!enabled_ || !action_) return;
    auto action = action_;  // the action may replace itself
    action(*this);
}

std::shared_ptr<View> BarButtonItem::itemView() {
    if (customView_) return customView_;
    if (isSpace()) return nullptr;
    if (!button_) {
        button_ = systemItem_ == BarButtonSystemItem::Action ? make<ActionGlyphButton>(Rect{})
                                                             : Button::withType(ButtonType::System);
        // The handler is stored in the button, which the item owns. A strong pointer in it would
        // form a cycle and neither would be freed.
        std::weak_ptr<BarButtonItem> weak = std::static_pointer_cast<BarButtonItem>(weak_from_this().lock());
        button_->addTarget(ControlEvent::TouchUpInside, [weak](Control&) {
            if (auto item = weak.lock()) item->performAction();
        });
        // Setters called before this point found no button, so their values are brought over now.
        updateButton();
    }
    return button_;
}

void BarButtonItem::updateButton() {
    if (!button_) return;
    button_->setTitle(title_, ControlState::Normal);
    button_->setImage(image_, ControlState::Normal);
    button_->setEnabled(enabled_);
    if (tintColor_) button_->setTintColor(tintColor_);
    if (style_ == BarButtonItemStyle::Done) button_->titleLabel()->setFont(Font::boldSystemFont(17));
    else button_->titleLabel()->setFont(Font::systemFont(17));
    // Measured after the title, image and font are set, because all three change the size. The
    // item's width is a minimum and so is the height of 30: a button measuring 42 by 21 becomes 42
    // by 30, or 60 by 30 with a width of 60. The origin is kept, as the bar places the view.
    Size s = button_->sizeThatFits({0, 0});
    button_->setFrame({button_->frame().origin, {std::max(width_, s.width), std::max(30.0, s.height)}});
}

}  // namespace ui
