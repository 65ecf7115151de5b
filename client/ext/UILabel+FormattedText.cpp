#include <functional>

#include "ext/UILabel+FormattedText.h"
#include "ui/AttributedString.h"

namespace {

// What the label shows as attributed text: its own, or its plain text in its font and
// colour (as the platform answers for a label given plain text).
ui::AttributedString currentAttributedText(const ui::Label& label) {
    if (label.attributedText()) return *label.attributedText();
    ui::TextAttributes attributes;
    attributes.font = label.font();
    attributes.foregroundColor = label.textColor();
    return ui::AttributedString(label.text(), attributes);
}

void rebuild(ui::Label& label, const std::function<void(ui::AttributedString&)>& change) {
    // A label without any text has nothing to format; leave it exactly as it is.
    if (!label.attributedText() && label.text().empty()) return;
    ui::AttributedString text = currentAttributedText(label);
    change(text);
    label.setAttributedText(std::move(text));
}

}  // namespace

void setTextColor(ui::Label& label, const ui::Color& color, ui::Range range) {
    rebuild(label, [&](ui::AttributedString& text) { text.addForegroundColor(color, range); });
}

void setFont(ui::Label& label, const ui::Font& font, ui::Range range) {
    rebuild(label, [&](ui::AttributedString& text) { text.addFont(font, range); });
}

void setLineSpace(ui::Label& label, double spacing) {
    rebuild(label, [&](ui::AttributedString& text) {
        ui::ParagraphStyle style;
        style.lineSpacing = spacing;
        text.addParagraphStyle(style, ui::Range(0, text.length()));
    });
}
