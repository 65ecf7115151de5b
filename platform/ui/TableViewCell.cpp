/*
 * Assembles one table row from a content view, lazily made labels and image view, an accessory,
 * two backgrounds and a separator, and places them by cell style. Setters store state and then
 * take one of two paths: changes of size or position mark the cell for layout, while accessory and
 * selection changes go through updateAccessory and updateSelectionLook, which add or remove
 * subviews at once. Frames are worked out in layoutSubviews, which reserves room for the
 * separator, editing control and accessory first and gives the content view what is left. The
 * layout also records the part sizes it used, so that layoutIfPartsChanged can tell later whether
 * the labels or image have outgrown it. A touch ending on an accessory glyph goes from the glyph
 * up to its cell and on to the cell's table.
 */
#include "ui/TableViewCell.h"

#include <algorithm>
#include <cmath>

#include "ui/Button.h"
#include "ui/GraphicsContext.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Screen.h"
#include "ui/TableView.h"

namespace ui {

namespace {

// Used at both edges: left of the image or text, right of the labels, and right of the accessory.
constexpr double kTableMargin = 15;
constexpr double kAccessoryGap = 10;
// Space kept free on the left of the content view while the cell is editing with a style other
// than None.
constexpr double kDeleteControlWidth = 38;

// The glyph of a built-in accessory: a chevron, a check mark, an info circle, or both.
class AccessoryGlyph : public View {
  public:
    // The frame size set here is what the cell's layout later reads to place the glyph, so it has
    // to be right before the glyph becomes the shown accessory.
    explicit AccessoryGlyph(TableViewCellAccessoryType type) : type_(type) {
        setBackgroundColor(std::nullopt);
        setOpaque(false);
        setFrame(Rect{Point{}, sizeFor(type)});
        // Only the detail buttons take touches (the table handles the rest of the row).
        setUserInteractionEnabled(type == TableViewCellAccessoryType::DetailButton ||
                                  type == TableViewCellAccessoryType::DetailDisclosureButton);
    }
    TableViewCellAccessoryType type() const { return type_; }

    static Size sizeFor(TableViewCellAccessoryType type) {
        switch (type) {
            case TableViewCellAccessoryType::DisclosureIndicator: return {8, 13};
            case TableViewCellAccessoryType::Checkmark: return {14, 11};
            case TableViewCellAccessoryType::DetailButton: return {22, 22};
            case TableViewCellAccessoryType::DetailDisclosureButton: return {45, 22};
            case TableViewCellAccessoryType::None: break;
        }
        return {};
    }

    void drawRect(GraphicsContext& ctx, const Rect&) override {
        const Rect b = bounds();
        const Color grey = Color::rgb255(199, 199, 204);
        ctx.setLineWidth(2);
        ctx.setLineCap(LineCap::Round);
        ctx.setLineJoin(LineJoin::Round);
        // Takes its context as a parameter and sets the line state itself, because drawKept passes
        // the context to draw on, and because info() leaves ctx with a line width of 1. In the 8
        // by 13 disclosure size the path runs from x 1 to 7 and y 1 to 12, so the 2-point round
        // stroke just fits the bounds.
        auto chevron = [&](GraphicsContext& c, double x, const Color& colour) {
            c.setLineWidth(2);
            c.setLineCap(LineCap::Round);
            c.setLineJoin(LineJoin::Round);
            c.setStrokeColor(colour);
            c.beginPath();
            c.moveTo(x + 1, b.midY() - 5.5);
            c.addLineTo(x + 7, b.midY());
            c.addLineTo(x + 1, b.midY() + 5.5);
            c.strokePath();
        };
        // The circle is inset by half its 1-point line: a 21-point ellipse starting at x + 0.5
        // covers exactly the 22 points that sizeFor allows.
        auto info = [&](double x) {
            ctx.setStrokeColor(tintColor());
            ctx.setLineWidth(1);
            ctx.strokeEllipseInRect(Rect{x + 0.5, b.midY() - 10.5, 21, 21});
            ctx.setFillColor(tintColor());
            ctx.fillRect(Rect{x + 10, b.midY() - 3, 2, 8});
            ctx.fillRect(Rect{x + 10, b.midY() - 7, 2, 2});
        };
        switch (type_) {
            case TableViewCellAccessoryType::DisclosureIndicator:
                // The same chevron on every row: its shape drawn once, then blended in.
                ctx.drawKept("table cell chevron", b, grey,
                             [&](GraphicsContext& c, const Color& colour) { chevron(c, 0, colour); });
                break;
            case TableViewCellAccessoryType::Checkmark:
                // In the 14 by 11 size the stroke goes from (1, 5.5) down to (5, 10) and up to
                // (13, 1).
                ctx.setStrokeColor(tintColor());
                ctx.beginPath();
                ctx.moveTo(1, b.midY());
                ctx.addLineTo(5, b.maxY() - 1);
                ctx.addLineTo(b.maxX() - 1, 1);
                ctx.strokePath();
                break;
            case TableViewCellAccessoryType::DetailButton: info(0); break;
            case TableViewCellAccessoryType::DetailDisclosureButton:
                info(0);
                // With a width of 45 the chevron starts at x 37, clear of the info circle that
                // ends at 22.
                chevron(ctx, b.maxX() - 8, grey);
                break;
            case TableViewCellAccessoryType::None: break;
        }
    }

    void touchesEnded(const TouchSet& touches, const Event* event) override {
        // The glyph holds no pointer to its cell, so it walks up the superviews to the nearest
        // one. Once a cell is found the touch ends there, even when that cell has no table; only a
        // glyph outside any cell passes the touch to the base class.
        for (auto s = superview(); s; s = s->superview()) {
            if (auto cell = std::dynamic_pointer_cast<TableViewCell>(s)) {
                if (auto table = cell->tableView()) table->accessoryButtonTappedForCell(*cell);
                return;
            }
        }
        View::touchesEnded(touches, event);
    }

  private:
    TableViewCellAccessoryType type_;
};

}  // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {}

TableViewCell::~TableViewCell() = default;

std::shared_ptr<TableViewCell> TableViewCell::withStyle(TableViewCellStyle style, std::string reuseIdentifier) {
    return make<TableViewCell>(kDefaultFrame, style, std::move(reuseIdentifier));
}

void TableViewCell::setUp() {
    View::setUp();
    setBackgroundColor(Color::white());
    // The content view has the cell's size from the start, so parts added with
    // autoresizing masks before the first layout keep their margins.
    contentView_ = make<View>(bounds());
    contentView_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    // Without a colour of its own, the content view lets the cell's background and selected
    // background, which lie behind it, show through.
    contentView_->setBackgroundColor(std::nullopt);
    addSubview(contentView_);
    // Added last so that it lies above the content view; updateAccessory also uses it as the mark
    // to insert accessories below. It stays hidden until a layout finds a separator style other
    // than None.
    separator_ = std::make_shared<View>();
    separator_->setUserInteractionEnabled(false);
    separator_->setHidden(true);
    addSubview(separator_);
    setNeedsLayout();
}

// --- Parts ---

std::shared_ptr<Label> TableViewCell::textLabel() {
    // Made on first use, so a cell that never asks for a label has none, and the layout and
    // selection code must keep testing for null. The font depends on the style, which the label
    // reads only here.
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>();
        textLabel_->setBackgroundColor(std::nullopt);
        switch (style_) {
            case TableViewCellStyle::Default:
            case TableViewCellStyle::Subtitle: textLabel_->setFont(Font::systemFont(18)); break;
            case TableViewCellStyle::Value1: textLabel_->setFont(Font::systemFont(17)); break;
            case TableViewCellStyle::Value2:
                textLabel_->setFont(Font::boldSystemFont(15));
                textLabel_->setTextColor(Color::systemBlue());
                textLabel_->setTextAlignment(TextAlignment::Right);
                break;
        }
        if (contentView_) contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    // The Default style has no detail label, so callers must be ready for nullptr.
    if (style_ == TableViewCellStyle::Default) return nullptr;
    if (!detailTextLabel_) {
        detailTextLabel_ = std::make_shared<Label>();
        detailTextLabel_->setBackgroundColor(std::nullopt);
        switch (style_) {
            case TableViewCellStyle::Value1:
                detailTextLabel_->setFont(Font::systemFont(17));
                detailTextLabel_->setTextColor(Color::rgb255(142, 142, 147));
                detailTextLabel_->setTextAlignment(TextAlignment::Right);
                break;
            case TableViewCellStyle::Value2: detailTextLabel_->setFont(Font::systemFont(15)); break;
            case TableViewCellStyle::Subtitle: detailTextLabel_->setFont(Font::systemFont(12)); break;
            case TableViewCellStyle::Default: break;
        }
        if (contentView_) contentView_->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        // Index 0 keeps the image behind the labels, whichever was asked for first.
        if (contentView_) contentView_->insertSubview(imageView_, 0);
        setNeedsLayout();
    }
    return imageView_;
}

// --- Accessory ---

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
    accessoryType_ = type;
    updateAccessory();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
    accessoryView_ = std::move(view);
    updateAccessory();
}

void TableViewCell::setEditingAccessoryType(TableViewCellAccessoryType type) {
    editingAccessoryType_ = type;
    updateAccessory();
}

void TableViewCell::updateAccessory() {
    std::shared_ptr<View> wanted;
    // While editing, only the editing accessory type counts. A custom accessory view is then taken
    // out but stays in accessoryView_, so it returns when editing ends; outside editing it wins
    // over accessoryType_.
    TableViewCellAccessoryType type = editing_ ? editingAccessoryType_ : accessoryType_;
    if (accessoryView_ && !editing_) {
        wanted = accessoryView_;
    } else if (type != TableViewCellAccessoryType::None) {
        // A glyph of the right type is kept, so setting the same type again on a reused cell makes
        // no new view.
        auto glyph = std::dynamic_pointer_cast<AccessoryGlyph>(shownAccessory_);
        wanted = (glyph && glyph->type() == type) ? shownAccessory_ : std::make_shared<AccessoryGlyph>(type);
    }
    if (shownAccessory_ != wanted) {
        // The superview test leaves the old accessory alone if it has since been moved into
        // another view.
        if (shownAccessory_ && shownAccessory_->superview().get() == this) shownAccessory_->removeFromSuperview();
        shownAccessory_ = wanted;
        if (shownAccessory_) insertSubviewBelow(shownAccessory_, separator_.get());
    }
    setNeedsLayout();
}

// --- Backgrounds and selection ---

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style) {
    selectionStyle_ = style;
    updateSelectionLook(false);
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_ && backgroundView_->superview().get() == this) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        // Goes to the very back, so a selected background already in place ends up just above it.
        insertSubview(backgroundView_, 0);
        backgroundView_->setFrame(bounds());
    }
}

std::shared_ptr<View> TableViewCell::selectedBackgroundView() {
    // Creates the default view but does not show it; updateSelectionLook adds it to the cell when
    // the cell is lit.
    if (!selectedBackgroundView_) {
        selectedBackgroundView_ = std::make_shared<View>();
        selectedBackgroundView_->setBackgroundColor(selectionColor());
    }
    return selectedBackgroundView_;
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
    if (selectedBackgroundView_ && selectedBackgroundView_->superview().get() == this) {
        selectedBackgroundView_->removeFromSuperview();
    }
    // The old view has to leave the cell before the pointer is replaced. If the cell is lit, the
    // new view appears at once; passing null while lit brings back a default one.
    selectedBackgroundView_ = std::move(view);
    updateSelectionLook(false);
}

void TableViewCell::setSelected(bool selected, bool animated) {
    selected_ = selected;
    updateSelectionLook(animated);
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
    highlighted_ = highlighted;
    updateSelectionLook(animated);
}

void TableViewCell::updateSelectionLook(bool) {
    // Either flag is enough, so a cell that is unhighlighted while still selected stays lit.
    // Selection style None suppresses the label and image highlight as well as the background.
    bool lit = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
    if (lit) {
        auto bg = selectedBackgroundView();
        bg->setFrame(bounds());
        if (bg->superview().get() != this) {
            // The selected background sits directly above the background view when there is one
            // (index 1), else at the back (index 0), and so stays behind the content in both
            // cases.
            std::size_t index = (backgroundView_ && backgroundView_->superview().get() == this) ? 1 : 0;
            insertSubview(bg, index);
        }
    } else if (selectedBackgroundView_ && selectedBackgroundView_->superview().get() == this) {
        // Only taken out of the cell; the pointer is kept for the next time the cell lights up.
        selectedBackgroundView_->removeFromSuperview();
    }
    if (textLabel_) textLabel_->setHighlighted(lit);
    if (detailTextLabel_) detailTextLabel_->setHighlighted(lit);
    if (imageView_) imageView_->setHighlighted(lit);
}

void TableViewCell::setEditing(bool editing, bool) {
    if (editing == editing_) return;
    // Must be set before updateAccessory, which reads it to choose between the normal and the
    // editing accessory.
    editing_ = editing;
    updateAccessory();
    setNeedsLayout();
}

void TableViewCell::setEditingStyle(TableViewCellEditingStyle style) {
    if (style == editingStyle_) return;
    // Kept even when the cell is not editing, but it moves the content only while editing_ is set.
    editingStyle_ = style;
    setNeedsLayout();
}

void TableViewCell::setIndentationLevel(int level) {
    indentationLevel_ = level;
    setNeedsLayout();
}

void TableViewCell::setIndentationWidth(double w) {
    indentationWidth_ = w;
    setNeedsLayout();
}

// --- Separator ---

void TableViewCell::setSeparatorInset(std::optional<EdgeInsets> inset) {
    separatorInset_ = inset;
    setNeedsLayout();
}

void TableViewCell::applyTableSeparator(TableViewCellSeparatorStyle style, const Color& color,
                                        const EdgeInsets& inset) {
    // A table hands each cell its separator whenever it shows it: the same one again is no change.
    if (style == separatorStyle_ && color == separatorColor_ && inset == tableSeparatorInset_) return;
    separatorStyle_ = style;
    separatorColor_ = color;
    // Stored apart from separatorInset_, so the cell's own inset, when set, still wins in the
    // layout.
    tableSeparatorInset_ = inset;
    setNeedsLayout();
    layoutIfNeeded();
}

bool TableViewCell::separatorShown() const { return separatorStyle_ != TableViewCellSeparatorStyle::None; }

void TableViewCell::prepareForReuse() {
    // Clears only the selection, highlight and editing state. Texts, image, accessory and
    // indentation survive, so whoever fills a reused cell must set them again.
    setSelected(false, false);
    setHighlighted(false, false);
    setEditing(false, false);
}

// --- Layout ---

void TableViewCell::layoutSubviews() {
    View::layoutSubviews();
    Rect b = bounds();
    double hairline = Screen::main().hairline();
    double lineHeight = separatorShown() ? hairline : 0;
    // A shown separator takes its hairline from the content height: a 44-point cell with a 0.5
    // hairline leaves 43.5, and without a separator the full 44.
    double height = std::max(0.0, b.height() - lineHeight);

    if (backgroundView_) backgroundView_->setFrame(b);
    if (selectedBackgroundView_ && selectedBackgroundView_->superview().get() == this) {
        selectedBackgroundView_->setFrame(b);
    }

    // Indentation and the editing control add up: level 2 at width 10 gives 20, and 58 while
    // editing with a style other than None.
    double left = indentationLevel_ * indentationWidth_;
    if (editing_ && editingStyle_ != TableViewCellEditingStyle::None) left += kDeleteControlWidth;
    double right = b.width();
    if (shownAccessory_) {
        // Keeps the accessory's own size and changes only its position. In a 320-wide cell an
        // 8-wide chevron lands at x 297, and the content then ends at 287.
        Size s = shownAccessory_->frame().size;
        double x = b.width() - kTableMargin - s.width;
        shownAccessory_->setFrame(Rect{x, std::round((height - s.height) / 2), s.width, s.height});
        right = x - kAccessoryGap;
    }
    contentView_->setFrame(Rect{left, 0, std::max(0.0, right - left), height});

    if (separator_) {
        EdgeInsets inset = separatorInset_.value_or(tableSeparatorInset_);
        separator_->setHidden(!separatorShown());
        separator_->setBackgroundColor(separatorColor_);
        separator_->setFrame(
            Rect{inset.left, b.height() - hairline, std::max(0.0, b.width() - inset.left - inset.right), hairline});
        // Subviews added to the cell since the last layout would otherwise cover the line.
        bringSubviewToFront(separator_.get());
    }

    // The style's label layout inside the content view.
    double w = contentView_->bounds().width();
    double h = contentView_->bounds().height();
    double x = kTableMargin;
    if (imageView_ && !imageView_->image().isNull()) {
        // The image keeps its natural size and pushes the text along: 40 wide puts the text at x
        // 70. A null image takes the other branch, which collapses the view to nothing and leaves
        // the text at 15.
        Size s = imageView_->image().size();
        imageView_->setFrame(Rect{kTableMargin, std::round((h - s.height) / 2), s.width, s.height});
        x = kTableMargin + s.width + kTableMargin;
    } else if (imageView_) {
        imageView_->setFrame(Rect{});
    }
    double available = std::max(0.0, w - x - kTableMargin);
    // Remembers the sizes this layout is based on, for layoutIfPartsChanged to compare with.
    laidOutFor_ = partSizes();
    auto fitted = [](const std::shared_ptr<Label>& label) { return label ? label->sizeThatFits(Size{0, 0}) : Size{}; };
    switch (style_) {
        case TableViewCellStyle::Default:
            if (textLabel_) textLabel_->setFrame(Rect{x, 0, available, h});
            break;
        case TableViewCellStyle::Value1: {
            // The detail text gets its width first and the title has what remains. With a content
            // width of 287 and no image, 257 is available; a 100-wide detail starts at x 172, and
            // the title may be 147 wide, ending 10 points before it.
            Size ds = fitted(detailTextLabel_);
            double dw = std::min(ds.width, available);
            if (detailTextLabel_) {
                detailTextLabel_->setFrame(Rect{w - kTableMargin - dw, std::round((h - ds.height) / 2), dw, ds.height});
            }
            if (textLabel_) {
                Size ts = fitted(textLabel_);
                double tw = std::min(ts.width, std::max(0.0, available - dw - (dw > 0 ? kAccessoryGap : 0)));
                textLabel_->setFrame(Rect{x, std::round((h - ts.height) / 2), tw, ts.height});
            }
            break;
        }
        case TableViewCellStyle::Value2: {
            // Both columns are fixed: the detail starts at 15 + 67 + 6 = 88 whatever the title
            // holds, and an image does not shift either of them.
            constexpr double kTitleWidth = 67;
            if (textLabel_) textLabel_->setFrame(Rect{kTableMargin, 0, kTitleWidth, h});
            double dx = kTableMargin + kTitleWidth + 6;
            if (detailTextLabel_) detailTextLabel_->setFrame(Rect{dx, 0, std::max(0.0, w - dx - kTableMargin), h});
            break;
        }
        case TableViewCellStyle::Subtitle: {
            Size ts = fitted(textLabel_);
            Size ds = fitted(detailTextLabel_);
            // An empty detail label does not count towards the height, so the title stays centred
            // alone. In a height of 43.5, a 22-high title with a 15-high detail starts at y 3;
            // with an empty detail it starts at 11.
            bool hasDetail = detailTextLabel_ && !detailTextLabel_->text().empty();
            double total = ts.height + (hasDetail ? ds.height : 0);
            double y = std::round((h - total) / 2);
            if (textLabel_) textLabel_->setFrame(Rect{x, y, available, ts.height});
            if (detailTextLabel_) detailTextLabel_->setFrame(Rect{x, y + ts.height, available, ds.height});
            break;
        }
    }
}

TableViewCell::PartSizes TableViewCell::partSizes() const {
    PartSizes sizes;
    // Measured for every style, since the image's frame follows its size in each of them. A null
    // image leaves the default size.
    if (imageView_ && !imageView_->image().isNull()) sizes.image = imageView_->image().size();
    // Only these styles place their labels by what the labels hold.
    if (style_ == TableViewCellStyle::Value1 || style_ == TableViewCellStyle::Subtitle) {
        // Has to measure with the same Size{0, 0} as the layout, or the recorded sizes would not
        // describe the frames that were set.
        if (textLabel_) sizes.text = textLabel_->sizeThatFits(Size{0, 0});
        if (detailTextLabel_) {
            sizes.detail = detailTextLabel_->sizeThatFits(Size{0, 0});
            sizes.hasDetail = !detailTextLabel_->text().empty();
        }
    }
    return sizes;
}

void TableViewCell::layoutIfPartsChanged() {
    // Only marks the cell for layout. New text that measures the same costs nothing, and in the
    // Default and Value2 styles a text change never triggers a layout here, because partSizes
    // leaves their labels out.
    if (laidOutFor_ != partSizes()) setNeedsLayout();
}

}  // namespace ui
