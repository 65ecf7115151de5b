/*
 * Supplies the staff variant of the discussion cell, which adds a title mark and lines the name up
 * from the right. The base fills the cell and calls back into layoutName() once the name is known;
 * presses and taps go to this cell's own delegate.
 */
#include "meetings/GGMeetingCommentRightCell.h"

#include <algorithm>
#include <mutex>

#include "core/GGUserItem.h"
#include "kit/UIView+QVView.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"

namespace {

void buildGGMeetingCommentRightCellNib(ui::NibContext& nib) {
    auto cell = ui::make<GGMeetingCommentRightCell>(ui::Rect{0, 0, meeting_comment::kCellWidth, 76},
                                                    ui::TableViewCellStyle::Default,
                                                    GGMeetingCommentRightCell::kReuseIdentifier);
    cell->connect(meeting_comment::build(*cell, true));
    // awakeFromNib() is not virtual, so the version that also styles the mark runs because the
    // cell is held here by its concrete type.
    cell->awakeFromNib();
    nib.addTopLevel(cell);
}

}  // namespace

GGMeetingCommentRightCell::~GGMeetingCommentRightCell() = default;

std::shared_ptr<GGMeetingCommentRightCell> GGMeetingCommentRightCell::cellFromNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGMeetingCommentRightCellNib); });
    return ui::NibRegistry::loadAs<GGMeetingCommentRightCell>(kNibName);
}

double GGMeetingCommentRightCell::cellHeightWithReply(const GGReplyMsgItem& reply) {
    // Measured on this class's own prototype, since its interface is built with a different flag
    // from the parent's cell.
    static const std::shared_ptr<GGMeetingCommentRightCell> prototype = cellFromNib();
    return meeting_comment::heightFor(prototype->views_, reply);
}

void GGMeetingCommentRightCell::awakeFromNib() {
    GGMeetingCommentCell::awakeFromNib();
    views_.mark->layer().setCornerRadius(2);
    views_.mark->setClipsToBounds(true);
    views_.mark->sizeToFit();
}

// Staff names sit against the bubble's right edge, after the mark of their title.
void GGMeetingCommentRightCell::layoutName(double nameWidth) {
    auto frame = views_.name->frame();
    const auto bubbleRight = views_.bubble->frame().maxX();
    static const char* const kMarks[] = {"级长", "校长", "辅导员", "班主任"};
    const auto& user = reply_->replyUser;
    // A reply without an author counts as role 0 and so gets no mark.
    const int role = user ? user->role.intValue() : 0;
    // Roles 2 to 5 match the four entries of kMarks in order: role 4 reads index 2, "辅导员".
    // Extending the range needs a new entry too, or the index runs past the array.
    const bool marked = role >= 2 && role <= 5;
    views_.mark->setHidden(!marked);
    if (marked) views_.mark->setText(kMarks[role - 2]);
    // A visible mark takes room from the name, so the limit drops from 228 to 186.
    frame.size.width = std::min(nameWidth, marked ? 186.0 : 228.0);
    views_.name->setFrame(frame);
    // Moved after the width is final, because the right edge is what must line up. With the bubble
    // ending at 300 and no mark, the name ends at 285.
    QVView::setRight(*views_.name, marked ? views_.mark->frame().minX() - 2 : bubbleRight - 15);
}

void GGMeetingCommentRightCell::reportLongPress() {
    if (auto d = delegate()) d->didLongPressCommentWithReply(reply_, indexPath_);
}

void GGMeetingCommentRightCell::reportHeaderTap() {
    if (auto d = delegate()) d->didTapHeaderImageViewWithReply(reply_);
}
