/*
 * Carries a reply cell's taps and long press, with the reply concerned, to the object that acts on
 * them.
 */
#pragma once
// What a reply row tells the topic detail.

#include <memory>

#include "core/GGReplyMsgItem.h"
#include "ui/IndexPath.h"

class GGDetailCommentTableViewCellDelegate {
  public:
    virtual ~GGDetailCommentTableViewCellDelegate() = default;
    virtual void didClickCommentButtonWithReply(const std::shared_ptr<GGReplyMsgItem>& reply) = 0;
    virtual void didTapHeaderImageViewWithReply(const std::shared_ptr<GGReplyMsgItem>& reply) = 0;
    // The path is whatever was last set on the cell.
    virtual void didLongPressCommentWithReply(const std::shared_ptr<GGReplyMsgItem>& reply,
                                              const ui::IndexPath& indexPath) = 0;
};
