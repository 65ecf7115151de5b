/*
 * Fills a discussion cell from its reply and stacks the parts from top to bottom, each position
 * resting on the frame set just before it. The subclass supplies the look, the name's placement
 * and the reports to its delegate. The views must be connected before awakeFromNib(), and the
 * reply set before layoutCellSubviews().
 */
#include "meetings/GGMeetingCommentCell.h"

#include <fmt/format.h>

#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/ViewImageLoader.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "ui/Image.h"
#include "ui/Layer.h"

GGMeetingCommentCell::~GGMeetingCommentCell() = default;

void GGMeetingCommentCell::awakeFromNib() {
    views_.date->setAdjustsFontSizeToFitWidth(true);
    views_.date->setMinimumScaleFactor(0.5);
    views_.avatar->layer().setCornerRadius(4);
    // The corner radius alone does not cut the picture; clipping makes the rounded corners show.
    views_.avatar->setClipsToBounds(true);
    const Look l = look();
    // The caps keep the bubble's edges at their own size while the middle stretches to the height
    // set on layout.
    views_.bubble->setImage(ui::Image::named(l.bubbleImage).resizable(l.bubbleCaps, ui::ImageResizingMode::Stretch));
}

void GGMeetingCommentCell::layoutCellSubviews() {
    if (!reply_) return;
    using meeting_comment::textHeight;
    const Look l = look();
    const auto& user = reply_->replyUser;
    // A reply without an author passes an empty address along with the placeholder, and the name
    // and company below become empty text.
    ViewImageLoader::setImageForView(views_.avatar, user ? user->imageUrl : foundation::Value(),
                                     foundation::Value(l.avatarPlaceholder));
    const std::string name = user ? shownText(user->userName()) : std::string();
    views_.name->setText(name);
    // The name is measured with the label's own font and height, after its text is set, because
    // layoutName() relies on both.
    layoutName(
        GGUtil::calculateLabelWidth(foundation::Value(name), views_.name->font(), views_.name->frame().height()));
    views_.floor->setTitle(fmt::format("{}", reply_->replyIndex.intValue()), ui::ControlState::Normal);
    views_.date->setText(meeting_comment::dateText(reply_->replyTime));
    const std::string company = user ? shownText(user->compName) : std::string();
    views_.description->setText(company);
    QVView::setHeight(*views_.description, textHeight(*views_.description, company));
    // The order matters from here on. A description ending at 40 puts the content at 42; if that
    // is 30 high it ends at 72, and the bubble becomes 82 high.
    QVView::setTop(*views_.content, views_.description->frame().maxY() + 2);
    views_.content->setText(shownText(reply_->replyContent));
    QVView::setHeight(*views_.content, textHeight(*views_.content, shownText(reply_->replyContent)));
    QVView::setHeight(*views_.bubble, views_.content->frame().maxY() + 10);
    QVView::setTop(*views_.separator, views_.bubble->frame().maxY() + l.separatorGap);

    // The cell owns these views and they keep the blocks, so a strong capture would form a cycle
    // and the cell would never be freed.
    std::weak_ptr<GGMeetingCommentCell> weak = std::static_pointer_cast<GGMeetingCommentCell>(self());
    views_.bubble->setUserInteractionEnabled(true);
    QVView::setLongPressActionWithBlock(*views_.bubble, [weak] {
        if (auto cell = weak.lock()) cell->reportLongPress();
    });
    for (ui::View* tappable :
         {static_cast<ui::View*>(views_.avatar.get()), static_cast<ui::View*>(views_.name.get())}) {
        tappable->setUserInteractionEnabled(true);
        QVView::setTapActionWithBlock(*tappable, [weak] {
            if (auto cell = weak.lock()) cell->tapHeaderImageView();
        });
    }
}

void GGMeetingCommentCell::tapHeaderImageView() { reportHeaderTap(); }
