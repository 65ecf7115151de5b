#pragma once
// A label of attributed text with tappable links: per-range attributes, link ranges (set
// by hand or found in the text when link detection is on), line spacing and a minimum
// line height, truncation, vertical alignment, and background fills with rounded corners
// behind ranges (badges). A tap on a link tells the delegate the link's URL; a touch
// elsewhere goes on to the views and recognisers behind, as a plain label's would.
//
// Link geometry comes from the same Pango layout the text is drawn with, so
// rectsForLink() and linkAtPoint() match what shows. Ranges are UTF-16 ranges.
//
// The copy menu: nonLinkedPartOfLabelWasTapped() (the action of a tap recogniser the
// owner adds) makes the label first responder and shows the edit menu with the one item
// "复制" over the label; choosing it copies the plain text to the pasteboard.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/EditActionTarget.h"
#include "ui/Label.h"
#include "widgets/LinkLabelDelegate.h"

namespace ui {
class GestureRecognizer;
}

namespace widgets {

struct TextLink {
    ui::Range range;
    std::string url;
    bool operator==(const TextLink&) const = default;
};

// A coloured, rounded area behind a range: from the ascent to the descent of the range's
// font around the glyphs, grown on each side by the padding (negative values shrink).
struct TextBackgroundFill {
    ui::Range range;
    ui::Color color;
    double cornerRadius = 0;
    ui::EdgeInsets padding;
};

class LinkLabel : public ui::Label, public ui::EditActionTarget {
  public:
    enum class VerticalAlignment { Center = 0, Top = 1, Bottom = 2 };
    static constexpr const char* kCopyMenuTitle = "复制";
    static constexpr const char* kCopyAction = "copy:";

    LinkLabel();
    explicit LinkLabel(const ui::Rect& frame);

    std::shared_ptr<LinkLabelDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<LinkLabelDelegate> d) { delegate_ = std::move(d); }

    // --- Text (each new text drops the links and fills of the old one) ---
    void setText(const std::string& text) override;
    void setAttributedText(std::optional<ui::AttributedString> text) override;
    // The text as an attributed string with the label's font and colour over it all,
    // handed to `configure` to add per-range attributes before it is set.
    void setText(const std::string& text, const std::function<void(ui::AttributedString&)>& configure);

    // --- Links ---
    void addLinkToURL(const std::string& url, ui::Range range);
    const std::vector<TextLink>& links() const { return links_; }
    // Web links (http://, https://, www.) found in each new text.
    bool detectsLinks() const { return detectsLinks_; }
    void setDetectsLinks(bool on);
    // How links are drawn (default: system blue, underlined).
    const ui::TextAttributes& linkAttributes() const { return linkAttributes_; }
    void setLinkAttributes(ui::TextAttributes a);
    // The web links in a text (what detection adds).
    static std::vector<TextLink> detectWebLinks(const std::string& text);

    // --- Layout ---
    double lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(double s);
    double minimumLineHeight() const { return minimumLineHeight_; }
    void setMinimumLineHeight(double h);
    VerticalAlignment verticalAlignment() const { return verticalAlignment_; }
    void setVerticalAlignment(VerticalAlignment a);
    void addBackgroundFill(TextBackgroundFill fill);
    const std::vector<TextBackgroundFill>& backgroundFills() const { return fills_; }

    // What is drawn: the text with the label's paragraph settings and link looks.
    ui::AttributedString displayString() const;
    // Where the block of text goes in the bounds (after vertical alignment).
    ui::Rect textBlockRect() const;
    // The rectangles (one per line) that the characters of `range` cover, in bounds
    // coordinates; empty when none of them shows.
    std::vector<ui::Rect> rectsForRange(ui::Range range) const;
    std::vector<ui::Rect> rectsForLink(std::size_t index) const;
    // The link under a point (bounds coordinates), if any.
    std::optional<TextLink> linkAtPoint(ui::Point p) const;
    // The lines the text takes at the current width, and whether it was cut.
    int lineCount() const;
    bool isTruncated() const;

    // What a tap on a link does (the test side of a finger on it).
    void tapLink(std::size_t index);
    // The copy menu.
    void nonLinkedPartOfLabelWasTapped(ui::GestureRecognizer& recognizer);
    bool canBecomeFirstResponder() const override { return true; }
    bool canPerformAction(const std::string& action) const override;
    void performEditAction(const std::string& action) override;

    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event* event) override;

    void drawTextInRect(ui::GraphicsContext& ctx, const ui::Rect& rect) override;
    ui::Size sizeThatFits(const ui::Size& size) const override;

  protected:
    // Drops links and fills (each new text starts clean) and finds web links when asked.
    void resetLinksForNewText();

  private:
    struct Kept;
    ui::TextStyle layoutStyle() const;
    // The text laid out in the bounds, kept between frames until anything that changes
    // what the label shows asks for a redraw, or the bounds change.
    const Kept& laidOut() const;
    mutable std::shared_ptr<const Kept> kept_;
    std::optional<TextLink> activeLink_;
    std::weak_ptr<LinkLabelDelegate> delegate_;
    std::vector<TextLink> links_;
    std::vector<TextBackgroundFill> fills_;
    ui::TextAttributes linkAttributes_;
    double lineSpacing_ = 0;
    double minimumLineHeight_ = 0;
    VerticalAlignment verticalAlignment_ = VerticalAlignment::Center;
    bool detectsLinks_ = false;
};

}  // namespace widgets
