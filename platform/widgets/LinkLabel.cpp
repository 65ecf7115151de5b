/*
 * Draws attributed text with tappable links and rounded fills, and finds web addresses in plain
 * text. Text, links and paragraph settings are merged by displayString, laid out once by laidOut
 * and kept; hit testing, line rectangles and drawing in the bounds read that same layout, so they
 * agree. Changing anything shown must request a redraw, since that is what makes the kept layout
 * stale. New text clears links and fills, so they have to be added after it. Touches that begin on
 * a link are handled here through activeLink_, and others are passed to the base label.
 */
#include "widgets/LinkLabel.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "foundation/Strings.h"
#include "ui/GestureRecognizer.h"
#include "ui/GraphicsContext.h"
#include "ui/MenuController.h"
#include "ui/Pasteboard.h"
#include "ui/internal/TextEngine.h"

namespace widgets {

namespace {

// Works on single bytes. In the default C locale the bytes of a non-ASCII character are refused,
// so an address ends where, say, Chinese text follows it directly.
bool isUrlChar(unsigned char c) {
    if (std::isalnum(c)) return true;
    switch (c) {
        case '-':
        case '.':
        case '_':
        case '~':
        case ':':
        case '/':
        case '?':
        case '#':
        case '[':
        case ']':
        case '@':
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':
        case '%': return true;
        default: return false;
    }
}

bool startsWithNoCase(std::string_view s, std::size_t at, std::string_view prefix) {
    // The caller must keep at within the string, or this unsigned subtraction wraps. The prefix
    // has to be in lower case, as only the text is lowered.
    if (s.size() - at < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[at + i])) != prefix[i]) return false;
    }
    return true;
}

// The laid-out text of a label and where its block sits in the bounds.
struct Laid {
    ui::internal::LaidOutText text;
    std::string string;  // what Pango was given (sanitised)
    ui::Rect box;
};

Laid layOut(const LinkLabel& label, const ui::AttributedString& display, const ui::TextStyle& style) {
    Laid out;
    const ui::Rect b = label.bounds();
    out.text = ui::internal::layoutText(display.string(), &display, style, b.size, false, true);
    // What Pango was given: a text that costs too much to lay out is laid out cut.
    const char* laid = out.text.layout ? pango_layout_get_text(out.text.layout.get()) : nullptr;
    // Byte offsets are later computed on this copy and handed to Pango, so it has to be the very
    // string the layout holds, not the one passed in.
    out.string = laid ? std::string(laid) : foundation::sanitizeUtf8(display.string());
    // Capping the height makes a text taller than the label start at the top under each alignment.
    // Otherwise, in bounds 100 high, a block of 40 starts at 0, 30 or 60 for top, centre or
    // bottom.
    const double h = std::min(out.text.height, b.height());
    double y = b.y() + (b.height() - h) / 2;
    if (label.verticalAlignment() == LinkLabel::VerticalAlignment::Top) y = b.y();
    if (label.verticalAlignment() == LinkLabel::VerticalAlignment::Bottom) y = b.maxY() - h;
    out.box = ui::Rect(b.x(), y, b.width(), h);
    return out;
}

struct LineRect {
    ui::Rect rect;
    double baseline = 0;  // in the same coordinates
};

// Turns a UTF-16 range into byte offsets, cuts it at the line ends and asks Pango for the
// horizontal extent of each piece. A line on which the range has no width gives no rectangle.
std::vector<LineRect> rangeLineRects(const Laid& laid, ui::Range range) {
    std::vector<LineRect> rects;
    if (range.length == 0 || !laid.text.layout) return rects;
    const int total = static_cast<int>(laid.string.size());
    const int b0 = static_cast<int>(
        std::min<std::size_t>(foundation::utf16ToByteOffset(laid.string, range.location), laid.string.size()));
    const int b1 = static_cast<int>(
        std::min<std::size_t>(foundation::utf16ToByteOffset(laid.string, range.end()), laid.string.size()));
    // Covers a range that starts past the laid-out string, which can happen when the layout holds
    // a shortened text.
    if (b0 >= b1 || b0 >= total) return rects;
    PangoLayoutIter* iter = pango_layout_get_iter(laid.text.layout.get());
    int index = 0;
    double top = 0;
    do {
        // Lines beyond the visible count are not drawn, so they must not yield rectangles that
        // could be tapped.
        if (index >= laid.text.visibleLines) break;
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        int y0 = 0, y1 = 0;
        pango_layout_iter_get_line_yrange(iter, &y0, &y1);
        // Subtracted from the vertical positions below, so that the first line begins exactly at
        // the top of the box.
        if (index == 0) top = static_cast<double>(y0) / PANGO_SCALE;
        const double baseline = static_cast<double>(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE;
        const int lineStart = line->start_index;
        const int lineEnd = line->start_index + line->length;
        const int s = std::max(b0, lineStart);
        const int e = std::min(b1, lineEnd);
        if (s < e) {
            int* ranges = nullptr;
            int n = 0;
            // Text of mixed direction can give several x pairs for one stretch. They are joined
            // into one box from the leftmost to the rightmost edge, which may also span glyphs
            // outside the range. Pango allocates the array, and the caller frees it.
            pango_layout_line_get_x_ranges(line, s, e, &ranges, &n);
            double minX = 0, maxX = 0;
            for (int k = 0; k < n; ++k) {
                const double x0 = static_cast<double>(ranges[2 * k]) / PANGO_SCALE;
                const double x1 = static_cast<double>(ranges[2 * k + 1]) / PANGO_SCALE;
                if (k == 0 || x0 < minX) minX = x0;
                if (k == 0 || x1 > maxX) maxX = x1;
            }
            g_free(ranges);
            if (n > 0 && maxX > minX) {
                rects.push_back(
                    {ui::Rect(laid.box.x() + minX, laid.box.y() + static_cast<double>(y0) / PANGO_SCALE - top,
                              maxX - minX, static_cast<double>(y1 - y0) / PANGO_SCALE),
                     laid.box.y() + baseline - top});
            }
        }
        ++index;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return rects;
}

std::vector<ui::Rect> rangeRects(const Laid& laid, ui::Range range) {
    std::vector<ui::Rect> out;
    for (const auto& r : rangeLineRects(laid, range)) out.push_back(r.rect);
    return out;
}

}  // namespace

// Every setter that changes the text, its looks or the line rules asks for a redraw, so the
// count of those requests tells a kept layout from a stale one.
struct LinkLabel::Kept {
    int displayRequests = 0;
    ui::Rect bounds;
    PangoContext* context = nullptr;
    ui::AttributedString display;
    ui::TextStyle style;
    Laid laid;
};

// Rebuilds the layout when the redraw count, the bounds or the Pango context differs from what was
// kept. The returned reference lasts until the next rebuild, so don't hold it across a change to
// the label.
const LinkLabel::Kept& LinkLabel::laidOut() const {
    PangoContext* context = ui::internal::pangoContext();
    if (kept_ && kept_->displayRequests == displayRequestCount() && kept_->bounds == bounds() &&
        kept_->context == context)
        return *kept_;
    auto kept = std::make_shared<Kept>();
    kept->displayRequests = displayRequestCount();
    kept->bounds = bounds();
    kept->context = context;
    kept->display = displayString();
    kept->style = layoutStyle();
    kept->laid = layOut(*this, kept->display, kept->style);
    kept_ = std::move(kept);
    return *kept_;
}

LinkLabel::LinkLabel() : LinkLabel(ui::Rect{}) {}

LinkLabel::LinkLabel(const ui::Rect& frame) : ui::Label(frame) {
    setUserInteractionEnabled(true);
    linkAttributes_.foregroundColor = ui::Color::systemBlue();
    linkAttributes_.underlineStyle = 1;
}

// --- Text ---

void LinkLabel::resetLinksForNewText() {
    // Old ranges mean nothing in a new text. The base setter must have run already, because
    // detection reads text().
    links_.clear();
    fills_.clear();
    // If a finger is down on a link when the text changes, lifting it no longer reports that link.
    activeLink_.reset();
    if (detectsLinks_) links_ = detectWebLinks(text());
    // The links, fills and pressed link it drew are gone, even where the text is the one it
    // had (which the plain label does not count as a change).
    setNeedsDisplay();
}

void LinkLabel::setText(const std::string& text) {
    Label::setText(text);
    resetLinksForNewText();
}

void LinkLabel::setAttributedText(std::optional<ui::AttributedString> text) {
    Label::setAttributedText(std::move(text));
    resetLinksForNewText();
}

void LinkLabel::setText(const std::string& text, const std::function<void(ui::AttributedString&)>& configure) {
    ui::TextAttributes base;
    base.font = font();
    base.foregroundColor = textColor();
    ui::AttributedString s(text, base);
    // The configuring function sees the string before the label takes it. Links added to the label
    // from inside it would be cleared by the setter that follows.
    if (configure) configure(s);
    setAttributedText(std::move(s));
}

// --- Links ---

std::vector<TextLink> LinkLabel::detectWebLinks(const std::string& text) {
    // Scans byte by byte for a known prefix, extends over address characters, then trims
    // punctuation from the end.
    std::vector<TextLink> found;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t prefix = 0;
        bool www = false;
        if (startsWithNoCase(text, i, "http://")) {
            prefix = 7;
        } else if (startsWithNoCase(text, i, "https://")) {
            prefix = 8;
        } else if (startsWithNoCase(text, i, "www.") &&
                   (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1])))) {
            prefix = 4;
            www = true;
        }
        if (prefix == 0) {
            ++i;
            continue;
        }
        std::size_t end = i + prefix;
        while (end < text.size() && isUrlChar(static_cast<unsigned char>(text[end]))) ++end;
        // Sentence punctuation after an address is not part of it.
        while (end > i + prefix && std::string_view(".,;:!?)'\"").find(text[end - 1]) != std::string_view::npos) --end;
        if (end > i + prefix) {
            const std::string body = text.substr(i, end - i);
            found.push_back({ui::Range(foundation::utf16Length(std::string_view(text).substr(0, i)), end - i),
                             www ? "http://" + body : body});
        }
        // Trimming stops at the prefix, so the scan moves forward by at least the prefix length
        // after each match, even one that gave no link.
        i = std::max(end, i + prefix);
    }
    return found;
}

void LinkLabel::addLinkToURL(const std::string& url, ui::Range range) {
    const std::size_t length = foundation::utf16Length(text());
    // Checking the location first keeps the subtraction below from wrapping. In a text of 10
    // units, a range at 8 with length 5 is cut to 2.
    if (range.location >= length || range.length == 0) return;
    range.length = std::min(range.length, length - range.location);
    links_.push_back({range, url});
    setNeedsDisplay();
}

void LinkLabel::setDetectsLinks(bool on) {
    detectsLinks_ = on;
    // Turning detection on also searches the present text, skipping links already listed with the
    // same range and URL. Turning it off keeps the links found so far and only affects later
    // texts.
    if (on) {
        for (auto& link : detectWebLinks(text())) {
            if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
        }
    }
    setNeedsDisplay();
}

void LinkLabel::setLinkAttributes(ui::TextAttributes a) {
    linkAttributes_ = std::move(a);
    setNeedsDisplay();
}

// --- Layout ---

void LinkLabel::setLineSpacing(double s) {
    lineSpacing_ = s;
    setNeedsDisplay();
}

void LinkLabel::setMinimumLineHeight(double h) {
    // Reaches the layout only through the paragraph style built in displayString, so it has no
    // effect on a text that brings its own.
    minimumLineHeight_ = h;
    setNeedsDisplay();
}

void LinkLabel::setVerticalAlignment(VerticalAlignment a) {
    verticalAlignment_ = a;
    setNeedsDisplay();
}

void LinkLabel::addBackgroundFill(TextBackgroundFill fill) {
    fills_.push_back(std::move(fill));
    setNeedsDisplay();
}

ui::TextStyle LinkLabel::layoutStyle() const {
    ui::TextStyle style;
    style.font = font();
    style.alignment = textAlignment();
    style.lineBreakMode = lineBreakMode();
    style.numberOfLines = numberOfLines();
    style.lineSpacing = lineSpacing_;
    return style;
}

ui::AttributedString LinkLabel::displayString() const {
    ui::AttributedString s = attributedText() ? *attributedText() : ui::AttributedString(text());
    const std::size_t length = s.length();
    if (length == 0) return s;
    // The label's own paragraph settings, unless the text brings its own.
    if (!s.attributesAt(0).paragraphStyle) {
        ui::ParagraphStyle p;
        p.alignment = textAlignment();
        p.lineSpacing = lineSpacing_;
        p.minimumLineHeight = minimumLineHeight_;
        p.lineBreakMode = lineBreakMode();
        s.addParagraphStyle(p, ui::Range(0, length));
    }
    // Link looks are put on this working string and not on the stored text, so new link attributes
    // reach existing links at the next build.
    for (const auto& link : links_) {
        ui::TextAttributes a = linkAttributes_;
        a.link = link.url;
        s.addAttributes(a, link.range);
    }
    return s;
}

ui::Rect LinkLabel::textBlockRect() const { return laidOut().laid.box; }

std::vector<ui::Rect> LinkLabel::rectsForRange(ui::Range range) const { return rangeRects(laidOut().laid, range); }

std::vector<ui::Rect> LinkLabel::rectsForLink(std::size_t index) const {
    if (index >= links_.size()) return {};
    return rectsForRange(links_[index].range);
}

std::optional<TextLink> LinkLabel::linkAtPoint(ui::Point p) const {
    // Answers without laying out the text when there is nothing to hit. Where links overlap, the
    // one earlier in the list wins.
    if (links_.empty()) return std::nullopt;
    const Laid& laid = laidOut().laid;
    for (const auto& link : links_) {
        for (const auto& r : rangeRects(laid, link.range)) {
            if (r.contains(p)) return link;
        }
    }
    return std::nullopt;
}

int LinkLabel::lineCount() const { return laidOut().laid.text.visibleLines; }

bool LinkLabel::isTruncated() const { return laidOut().laid.text.truncated; }

// --- Taps and the copy menu ---

void LinkLabel::tapLink(std::size_t index) {
    if (index >= links_.size()) return;
    // Copied because the delegate may set a new text, which clears links_ and would leave a
    // reference dangling.
    const std::string url = links_[index].url;
    if (auto d = delegate()) d->didSelectLinkWithURL(*this, url);
}

void LinkLabel::nonLinkedPartOfLabelWasTapped(ui::GestureRecognizer&) {
    becomeFirstResponder();
    auto& menu = ui::MenuController::shared();
    menu.setMenuItems({{kCopyMenuTitle, kCopyAction}});
    // The frame is in the superview's coordinates, hence the superview as the second argument.
    menu.setTargetRect(frame(), superview());
    menu.setMenuVisible(true, true);
}

bool LinkLabel::canPerformAction(const std::string& action) const { return action == kCopyAction; }

void LinkLabel::performEditAction(const std::string& action) {
    // Takes the whole text, even when the label shows it truncated.
    if (action == kCopyAction) ui::Pasteboard::general().setString(text());
}

void LinkLabel::touchesBegan(const ui::TouchSet& touches, const ui::Event* event) {
    // What is stored here decides how the rest of the touch is handled: with a link set, the end
    // of the touch goes to the delegate; without one, events go to the base class.
    activeLink_.reset();
    if (!touches.empty() && touches.front()) activeLink_ = linkAtPoint(touches.front()->locationInView(this));
    if (!activeLink_) Label::touchesBegan(touches, event);
}

void LinkLabel::touchesMoved(const ui::TouchSet& touches, const ui::Event* event) {
    if (!activeLink_) {
        Label::touchesMoved(touches, event);
        return;
    }
    // Sliding off the link gives it up.
    if (!touches.empty() && touches.front() && linkAtPoint(touches.front()->locationInView(this)) != activeLink_) {
        // Given up for good: sliding back onto the link does not set it again, so lifting the
        // finger there reports nothing.
        activeLink_.reset();
    }
}

void LinkLabel::touchesEnded(const ui::TouchSet& touches, const ui::Event* event) {
    if (!activeLink_) {
        Label::touchesEnded(touches, event);
        return;
    }
    const std::string url = activeLink_->url;
    activeLink_.reset();
    // The URL is copied and the pressed link cleared before the call, and this reference keeps the
    // label alive if the delegate lets go of it meanwhile.
    auto keep = self();
    if (auto d = delegate()) d->didSelectLinkWithURL(*this, url);
}

void LinkLabel::touchesCancelled(const ui::TouchSet& touches, const ui::Event* event) {
    // A cancelled press on a link is dropped without telling the delegate.
    if (activeLink_) {
        activeLink_.reset();
        return;
    }
    Label::touchesCancelled(touches, event);
}

// --- Drawing and measuring ---

void LinkLabel::drawTextInRect(ui::GraphicsContext& ctx, const ui::Rect& rect) {
    const Kept& kept = laidOut();
    const ui::AttributedString& display = kept.display;
    if (display.string().empty()) return;
    const ui::TextStyle& style = kept.style;
    const Laid& laid = kept.laid;
    // Fills are painted before the text so that the glyphs lie on top of them.
    for (const auto& fill : fills_) {
        // The fill hugs the glyphs of its range's font (ascent to descent on the
        // baseline), grown by the padding.
        const ui::Font runFont = fill.range.location < display.length()
                                     ? display.attributesAt(fill.range.location).font.value_or(font())
                                     : font();
        for (const auto& line : rangeLineRects(laid, fill.range)) {
            const double ascent = runFont.ascender();
            // The font's descender is negative below the baseline, so the sign is turned to get a
            // height.
            const double descent = -runFont.descender();
            const ui::EdgeInsets& p = fill.padding;
            // With an ascent of 15, a descent of 4 and a padding of 2 above and below, the area
            // starts 17 above the baseline and is 23 high.
            const ui::Rect area(line.rect.x() - p.left, line.baseline - ascent - p.top,
                                line.rect.width() + p.left + p.right, ascent + descent + p.top + p.bottom);
            // Negative padding can shrink the area to nothing.
            if (area.width() <= 0 || area.height() <= 0) continue;
            ctx.saveGState();
            ctx.setFillColor(fill.color);
            ctx.beginPath();
            ctx.addRoundedRect(area, fill.cornerRadius);
            ctx.fillPath();
            ctx.restoreGState();
        }
    }
    ui::Color color = textColor();
    if (!isEnabled()) color = color.withAlpha(color.a * 0.5);
    // Drawn in the bounds (as Label::drawRect asks), the text laid out above is the one to
    // show: laying it out again for the drawing cost as much as the first time.
    if (rect.size == bounds().size) {
        ctx.drawText(laid.text, ui::Point(rect.x(), laid.box.y()), color);
        return;
    }
    // For a rectangle of another size the kept line breaks may not fit, so the text is laid out
    // anew; only the vertical position comes from the kept layout.
    ctx.drawText(display, ui::Rect(rect.x(), laid.box.y(), rect.width(), rect.height()), style, color);
}

// Measures with a layout of its own, because the proposed size can differ from the bounds the kept
// one was made for.
ui::Size LinkLabel::sizeThatFits(const ui::Size& size) const {
    const auto display = displayString();
    if (display.string().empty()) return {0, 0};
    ui::TextStyle style = layoutStyle();
    ui::Size constraint{size.width, 0};
    if (numberOfLines() == 1) {
        // A single-line label is measured without the proposed width and without an ellipsis, so
        // the result is the full width of the text and can exceed what was offered.
        constraint = {0, 0};
        style.lineBreakMode = ui::LineBreakMode::Clip;
    }
    const auto laid = ui::internal::layoutText(display.string(), &display, style, constraint, false, true);
    // Rounded up so that a label given this size is not a fraction too small: 100.2 becomes 101.
    return {std::ceil(laid.width), std::ceil(laid.height)};
}

}  // namespace widgets
