#pragma once
// Text with attribute runs (the platform's attributed string). Ranges are in UTF-16 units.
// Runs always cover the whole string and never overlap; an attribute that is absent in a
// run is unset there (the label's own font/colour apply when drawing).

#include <optional>
#include <string>
#include <vector>

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Range.h"
#include "ui/TextTypes.h"

namespace ui {

struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::Natural;
    double lineSpacing = 0;
    double paragraphSpacing = 0;
    double minimumLineHeight = 0;
    double maximumLineHeight = 0;
    double firstLineHeadIndent = 0;
    double headIndent = 0;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
    bool operator==(const ParagraphStyle&) const = default;
};

struct TextAttributes {
    std::optional<Font> font;
    std::optional<Color> foregroundColor;
    std::optional<Color> backgroundColor;
    std::optional<ParagraphStyle> paragraphStyle;
    std::optional<Color> shadowColor;
    std::optional<Size> shadowOffset;
    std::optional<double> kern;
    std::optional<int> underlineStyle;
    std::optional<int> strikethroughStyle;
    std::optional<std::string> link;
    bool operator==(const TextAttributes&) const = default;
    bool empty() const { return *this == TextAttributes{}; }
    // The attributes set in `other` replace those here.
    void merge(const TextAttributes& other);
};

class AttributedString {
  public:
    struct Run {
        Range range;
        TextAttributes attributes;
        bool operator==(const Run&) const = default;
    };

    AttributedString() = default;
    explicit AttributedString(std::string text, TextAttributes attributes = {});

    // The plain text (the platform's `string`).
    const std::string& string() const { return text_; }
    // In UTF-16 units.
    std::size_t length() const;

    // Merges the given attributes into the range (the platform's addAttributes:range:).
    // A range reaching past the end is clipped.
    void addAttributes(const TextAttributes& attributes, Range range);
    // Replaces all attributes of the range.
    void setAttributes(const TextAttributes& attributes, Range range);
    void addFont(const Font& font, Range range);
    void addForegroundColor(const Color& color, Range range);
    void addParagraphStyle(const ParagraphStyle& style, Range range);
    void removeAllAttributes(Range range) { setAttributes({}, range); }

    // The attributes at a UTF-16 index, and optionally the run's range.
    TextAttributes attributesAt(std::size_t index, Range* effectiveRange = nullptr) const;
    // Adjacent runs with equal attributes are merged.
    const std::vector<Run>& runs() const { return runs_; }

    void append(const AttributedString& other);
    void append(const std::string& text, const TextAttributes& attributes = {});
    // Replaces the characters of the range; the new text takes the attributes of the
    // first replaced character (or of the one before when the range is empty).
    void replaceCharacters(Range range, const std::string& text);
    AttributedString substring(Range range) const;

    // isEqualToAttributedString: same text and same attributes at every index.
    bool operator==(const AttributedString& other) const;

  private:
    void normalize();
    void splitAt(std::size_t index);
    std::string text_;
    std::vector<Run> runs_;
};

}  // namespace ui
