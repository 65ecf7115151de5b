#pragma once
// Fonts by name and size, laid out and measured with Pango. Every family the client names
// that is not installed ("MicrosoftYaHei", the system font) maps to the CJK-capable
// WenQuanYi Micro Hei; bold uses the face's bold or Pango's synthetic emboldening.
// A plain value; equality compares name, size and traits.

#include <optional>
#include <string>

#include "ui/Geometry.h"

namespace ui {

class Font {
  public:
    // The system font of 17 points.
    Font();

    static Font systemFont(double size);
    static Font boldSystemFont(double size);
    static Font italicSystemFont(double size);
    // The platform's fontWithName:size:. A name that is not installed falls back to the
    // system face but keeps the requested name (so it reads back); a name ending in
    // "-Bold" / "Bold" is bold.
    static Font withName(const std::string& name, double size);
    static double systemFontSize() { return 14; }
    static double labelFontSize() { return 17; }
    static double buttonFontSize() { return 18; }

    const std::string& fontName() const { return name_; }
    const std::string& familyName() const { return family_; }
    double pointSize() const { return size_; }
    bool isBold() const { return bold_; }
    bool isItalic() const { return italic_; }
    Font withSize(double size) const;
    Font bolded(bool bold = true) const;
    // A shear or other matrix applied to the glyphs (oblique text by matrix).
    Font withMatrix(const AffineTransform& m) const;
    const AffineTransform& matrix() const { return matrix_; }

    // Metrics in points from the face (Pango), positive values except descender (negative,
    // as the platform reports it).
    double ascender() const;
    double descender() const;
    double lineHeight() const;
    double leading() const;
    double capHeight() const;
    double xHeight() const;

    // The family actually used for layout (e.g. "WenQuanYi Micro Hei").
    std::string layoutFamily() const;
    // Pango font description string of this font ("WenQuanYi Micro Hei Bold 17px"-like).
    std::string pangoDescription() const;

    bool operator==(const Font& other) const;
    std::string description() const;

  private:
    Font(std::string name, std::string family, double size, bool bold, bool italic);
    std::string name_;
    std::string family_;
    double size_ = 17;
    bool bold_ = false;
    bool italic_ = false;
    AffineTransform matrix_;
};

}  // namespace ui
