#pragma once
// What a discussion reply cell reports to the screen that shows it.

#include <memory>

#include "core/GGReplyMsgItem.h"
#include "ui/IndexPath.h"

class GGMeetingCommentLeftCellDelegate {
  public:
    virtual ~GGMeetingCommentLeftCellDelegate() = default;
    // A long press began on the reply's bubble.
    virtual void didLongPressCommentWithReply(const std::shared_ptr<GGReplyMsgItem>& reply,
                                              const ui::IndexPath& indexPath) = 0;
    // A tap ended on the author's avatar or name.
    virtual void didTapHeaderImageViewWithReply(const std::shared_ptr<GGReplyMsgItem>& reply) = 0;
};
