/*
 * Keeps a placeholder in step with a text view by redrawing instead of using a separate label. The
 * setters call the platform's version and then mark the view dirty, and typing arrives through the
 * text-change notification observed since setUp(). Both paths end in drawRect(), which decides
 * from the current text whether to draw the placeholder and asks placeholderRectForBounds() where.
 */
#include "kit/QVTextView.h"

#include "ui/GraphicsContext.h"

QVTextView::~QVTextView() = default;

void QVTextView::setUp() {
    ui::TextView::setUp();
    initialize();
}

void QVTextView::initialize() {
    // The filter is done here rather than by the centre's object, which would hold the
    // view strongly for as long as it observes.
    std::weak_ptr<QVTextView> weak = std::static_pointer_cast<QVTextView>(self());
    textChangeToken_ = foundation::NotificationCenter::defaultCenter().addObserver(
        ui::kTextViewTextDidChangeNotification, [weak](const foundation::Notification& n) {
            auto me = weak.lock();
            // The block receives this notification from every text view, so the identity test
            // drops those of the others.
            if (me && n.object.asObject().get() == me.get()) me->textChanged(n);
        });
}

void QVTextView::textChanged(const foundation::Notification&) { setNeedsDisplay(); }

void QVTextView::setText(const std::string& text) {
    ui::TextView::setText(text);
    setNeedsDisplay();
}

// Passes on the platform's answer; the redraw is requested even when nothing was inserted.
bool QVTextView::insertText(const std::string& text) {
    bool inserted = ui::TextView::insertText(text);
    setNeedsDisplay();
    return inserted;
}

void QVTextView::setAttributedText(std::optional<ui::AttributedString> text) {
    ui::TextView::setAttributedText(std::move(text));
    setNeedsDisplay();
}

void QVTextView::setContentInset(const ui::EdgeInsets& inset) {
    ui::TextView::setContentInset(inset);
    setNeedsDisplay();
}

void QVTextView::setFont(const ui::Font& font) {
    ui::TextView::setFont(font);
    setNeedsDisplay();
}

void QVTextView::setTextAlignment(ui::TextAlignment alignment) {
    ui::TextView::setTextAlignment(alignment);
    setNeedsDisplay();
}

void QVTextView::setPlaceholder(const std::string& placeholder) {
    // Only the string is compared, so the same words with other attributes have to go through
    // setAttributedPlaceholder().
    if (attributedPlaceholder_ && attributedPlaceholder_->string() == placeholder) return;
    ui::TextAttributes attributes;
    if (isFirstResponder()) {
        attributes = typingAttributes();
    } else {
        attributes.font = font();
        attributes.foregroundColor = kPlaceholderColor;
        if (textAlignment() != ui::TextAlignment::Left) {
            ui::ParagraphStyle paragraph;
            paragraph.alignment = textAlignment();
            attributes.paragraphStyle = paragraph;
        }
    }
    setAttributedPlaceholder(ui::AttributedString(placeholder, attributes));
}

std::string QVTextView::placeholder() const {
    return attributedPlaceholder_ ? attributedPlaceholder_->string() : std::string();
}

void QVTextView::setAttributedPlaceholder(std::optional<ui::AttributedString> placeholder) {
    // std::nullopt removes the placeholder, and drawRect() then draws only the platform's part.
    if (placeholder == attributedPlaceholder_) return;
    attributedPlaceholder_ = std::move(placeholder);
    setNeedsDisplay();
}

void QVTextView::drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) {
    ui::TextView::drawRect(ctx, rect);
    if (!text().empty() || !attributedPlaceholder_) return;
    ctx.drawText(*attributedPlaceholder_, placeholderRectForBounds(bounds()), textStyle(), kPlaceholderColor);
}

ui::Rect QVTextView::placeholderRectForBounds(const ui::Rect& bounds) const {
    const ui::EdgeInsets content = contentInset();
    ui::Rect r{bounds.x() + content.left, bounds.y() + content.top, bounds.width() - content.left - content.right,
               bounds.height() - content.top - content.bottom};
    // Follows the text's own layout so the placeholder starts where typed text would. For bounds
    // of 200 by 100, no content inset, container insets of 8 at top and bottom and a padding of 5,
    // the result is x 5, y 8, width 190, height 84.
    if (const ui::TextContainer* container = textContainer()) {
        const ui::EdgeInsets inset = textContainerInset();
        r = {r.x() + inset.left, r.y() + inset.top, r.width() - inset.left - inset.right,
             r.height() - inset.top - inset.bottom};
        const double padding = container->lineFragmentPadding();
        r.origin.x += padding;
        r.size.width -= 2 * padding;
    } else {
        // Without a container, fixed offsets stand in for its insets; the horizontal one applies
        // only if the content inset leaves the left edge at 0. A top inset of 10 and a left inset
        // of 0 give the origin (8, 18) for bounds starting at 0.
        r.origin.y += 8;
        if (content.left == 0) r.origin.x += 8;
    }
    return r;
}
