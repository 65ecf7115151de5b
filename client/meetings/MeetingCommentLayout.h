#pragma once
// What the parent's and the staff's discussion cells share: their interface (the two are
// mirror images: the avatar on the left for parents, on the right for staff), the filling
// from a reply, and the height measure.

#include <memory>
#include <string>

#include "core/GGReplyMsgItem.h"
#include "kit/GGSeparatorView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

namespace meeting_comment {

inline constexpr double kCellWidth = 320;
inline constexpr double kNameTop = 16;
inline constexpr double kNameHeight = 18;
inline constexpr double kTextWidth = 228;

struct Views {
    std::shared_ptr<ui::ImageView> avatar;
    std::shared_ptr<ui::ImageView> bubble;
    std::shared_ptr<ui::Label> date;
    std::shared_ptr<ui::Label> name;
    std::shared_ptr<ui::Label> description;
    std::shared_ptr<ui::Label> content;
    std::shared_ptr<ui::Button> floor;
    std::shared_ptr<GGSeparatorView> separator;
    std::shared_ptr<ui::Label> mark;  // staff only
};

// Builds the views into the cell's content view; `staff` mirrors the layout and adds the
// mark.
Views build(ui::TableViewCell& cell, bool staff);
// The row height: the name's bottom, the description's height + 2, the content's height,
// and 35 for the bubble's padding and the gap to the next row.
double heightFor(const Views& prototype, const GGReplyMsgItem& reply);
// The text of a date label: the server's milliseconds, whole seconds.
std::string dateText(const foundation::Value& milliseconds);
// The height `text` needs in the label's font at the label's width.
double textHeight(const ui::Label& label, const std::string& text);

}  // namespace meeting_comment
