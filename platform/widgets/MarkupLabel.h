#pragma once
// A link label fed with simple mark-up: runs of "<a href='URL'>text</a>" (single or
// double quotes) among plain text. The tags are taken out; each run's text becomes a link
// whose URL is the href exactly as written. Anything that is not such a run stays as
// literal text. Links are drawn in linkAttributes (by default the label's own text colour,
// not underlined); a tap on one tells the delegate its href.

#include <string>
#include <vector>

#include "widgets/LinkLabel.h"

namespace widgets {

class MarkupLabel : public LinkLabel {
  public:
    struct Parsed {
        std::string text;
        std::vector<TextLink> links;
    };

    MarkupLabel();
    explicit MarkupLabel(const ui::Rect& frame);

    // Takes mark-up: text() then answers the plain text, markup() what was given.
    void setText(const std::string& markup) override;
    const std::string& markup() const { return markup_; }
    static Parsed parse(const std::string& markup);

    // The size the text needs at the current width (height unbounded).
    ui::Size optimumSize() const;

  private:
    std::string markup_;
};

}  // namespace widgets
