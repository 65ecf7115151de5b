/*
 * Supplies the parent's variant of the discussion cell: its interface, the name's width limit and
 * the reports to its own delegate. Row heights are measured on a separate prototype cell, so a
 * height can be asked for before a row exists.
 */
#include "meetings/GGMeetingCommentLeftCell.h"

#include <algorithm>
#include <mutex>

#include "ui/NibRegistry.h"

namespace {

void buildGGMeetingCommentLeftCellNib(ui::NibContext& nib) {
    auto cell =
        ui::make<GGMeetingCommentLeftCell>(ui::Rect{0, 0, meeting_comment::kCellWidth, 76},
                                           ui::TableViewCellStyle::Default, GGMeetingCommentLeftCell::kReuseIdentifier);
    // The views must be connected before awakeFromNib(), which uses them without a null test.
    cell->connect(meeting_comment::build(*cell, false));
    cell->awakeFromNib();
    nib.addTopLevel(cell);
}

}  // namespace

GGMeetingCommentLeftCell::~GGMeetingCommentLeftCell() = default;

std::shared_ptr<GGMeetingCommentLeftCell> GGMeetingCommentLeftCell::cellFromNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGMeetingCommentLeftCellNib); });
    return ui::NibRegistry::loadAs<GGMeetingCommentLeftCell>(kNibName);
}

double GGMeetingCommentLeftCell::cellHeightWithReply(const GGReplyMsgItem& reply) {
    // Built on the first call and kept, which saves loading an interface for each measured row.
    static const std::shared_ptr<GGMeetingCommentLeftCell> prototype = cellFromNib();
    return meeting_comment::heightFor(prototype->views_, reply);
}

void GGMeetingCommentLeftCell::layoutName(double nameWidth) {
    auto frame = views_.name->frame();
    // The origin stays put, so the name grows to the right up to a limit: 120 stays 120, while 260
    // becomes 204.
    frame.size.width = std::min(nameWidth, 204.0);
    views_.name->setFrame(frame);
}

void GGMeetingCommentLeftCell::reportLongPress() {
    // With no living delegate the press is dropped.
    if (auto d = delegate()) d->didLongPressCommentWithReply(reply_, indexPath_);
}

void GGMeetingCommentLeftCell::reportHeaderTap() {
    if (auto d = delegate()) d->didTapHeaderImageViewWithReply(reply_);
}
