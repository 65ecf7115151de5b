/*
 * Builds font values and measures them through Pango. The factories and the with-style methods
 * only fill in or copy plain fields; nothing measured is stored in a Font. Each metric turns the
 * font into a Pango description when it is asked for, so a changed size or trait needs no refresh.
 * Pango answers in its own units, which are divided by PANGO_SCALE before they leave the two
 * helpers.
 */
#include "ui/Font.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "foundation/Strings.h"
#include "ui/internal/TextEngine.h"

namespace ui {

namespace {
constexpr const char* kSystemName = "System";
constexpr const char* kSystemBoldName = "System-Bold";
constexpr const char* kSystemItalicName = "System-Italic";

// Both are distances from the baseline and positive; descender() flips the sign of the second.
struct Metrics {
    double ascent = 0, descent = 0;
};

Metrics metricsFor(const Font& font) {
    auto desc = internal::fontDescription(font);
    PangoFontMetrics* m = pango_context_get_metrics(internal::pangoContext(), desc.get(), nullptr);
    Metrics r;
    r.ascent = static_cast<double>(pango_font_metrics_get_ascent(m)) / PANGO_SCALE;
    r.descent = static_cast<double>(pango_font_metrics_get_descent(m)) / PANGO_SCALE;
    // The metrics come with a reference of our own, so each call must drop it or leak.
    pango_font_metrics_unref(m);
    return r;
}

// Measures the ink box, not the logical one, so "x" gives the height of the drawn letter without
// the line's spacing.
double inkHeight(const Font& font, const char* sample) {
    internal::LayoutPtr layout(pango_layout_new(internal::pangoContext()));
    auto desc = internal::fontDescription(font);
    pango_layout_set_font_description(layout.get(), desc.get());
    pango_layout_set_text(layout.get(), sample, -1);
    PangoRectangle ink;
    pango_layout_get_extents(layout.get(), &ink, nullptr);
    return static_cast<double>(ink.height) / PANGO_SCALE;
}
}  // namespace

Font::Font() : Font(kSystemName, kSystemName, 17, false, false) {}

Font::Font(std::string name, std::string family, double size, bool bold, bool italic)
    : name_(std::move(name)), family_(std::move(family)), size_(size), bold_(bold), italic_(italic) {}

Font Font::systemFont(double size) { return Font(kSystemName, kSystemName, size, false, false); }
Font Font::boldSystemFont(double size) { return Font(kSystemBoldName, kSystemName, size, true, false); }
Font Font::italicSystemFont(double size) { return Font(kSystemItalicName, kSystemName, size, false, true); }

// Traits are read from the lower-cased name, the family from what precedes the first dash:
// "Foo-BoldOblique" is bold, italic and of family "Foo". "FooBold" is bold too but stays whole as
// the family. A "-medium" ending counts as bold.
Font Font::withName(const std::string& name, double size) {
    std::string lower = foundation::toLower(name);
    bool bold = foundation::endsWith(lower, "-bold") || foundation::endsWith(lower, "bold") ||
                foundation::contains(lower, "-bold") || foundation::endsWith(lower, "-medium");
    bool italic = foundation::contains(lower, "italic") || foundation::contains(lower, "oblique");
    std::string family = name;
    auto dash = family.find('-');
    // A dash in first place is not cut at, as that would leave an empty family.
    if (dash != std::string::npos && dash > 0) family = family.substr(0, dash);
    return Font(name, family, size, bold, italic);
}

Font Font::withSize(double size) const {
    Font f = *this;
    f.size_ = size;
    return f;
}

Font Font::bolded(bool bold) const {
    Font f = *this;
    f.bold_ = bold;
    // Equality compares names, so the system name must follow the trait: systemFont(17).bolded()
    // equals boldSystemFont(17). Other families keep the requested name and change only the flag.
    if (f.family_ == kSystemName) f.name_ = bold ? kSystemBoldName : kSystemName;
    return f;
}

Font Font::withMatrix(const AffineTransform& m) const {
    Font f = *this;
    f.matrix_ = m;
    return f;
}

double Font::ascender() const { return metricsFor(*this).ascent; }
double Font::descender() const { return -metricsFor(*this).descent; }
double Font::lineHeight() const { return internal::naturalLineHeight(*this); }
double Font::leading() const {
    Metrics m = metricsFor(*this);
    // With ascent 14, descent 4 and line height 20 this gives 2; a line height below their sum
    // gives 0, not a negative gap.
    return std::max(0.0, lineHeight() - (m.ascent + m.descent));
}
double Font::capHeight() const { return inkHeight(*this, "H"); }
double Font::xHeight() const { return inkHeight(*this, "x"); }

std::string Font::layoutFamily() const { return internal::kLayoutFamily; }

std::string Font::pangoDescription() const {
    auto d = internal::fontDescription(*this);
    // Pango allocates this string, so it is copied before g_free releases it.
    char* s = pango_font_description_to_string(d.get());
    std::string r = s ? s : "";
    g_free(s);
    return r;
}

// The matrix counts too, so a sheared font differs from its upright twin.
bool Font::operator==(const Font& o) const {
    return name_ == o.name_ && family_ == o.family_ && size_ == o.size_ && bold_ == o.bold_ && italic_ == o.italic_ &&
           matrix_ == o.matrix_;
}

std::string Font::description() const { return fmt::format("font {} {:g}pt", name_, size_); }

}  // namespace ui
