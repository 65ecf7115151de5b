#include "meetings/GGMeetingCommentRightCell.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>

#include "core/GGUtil.h"
#include "kit/UIView+QVView.h"
#include "meetings/MeetingText.h"
#include "shell/ZJLaunchProgress.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"

namespace {

void buildNib(ui::NibContext& nib) {
    auto cell = ui::make<GGMeetingCommentRightCell>(ui::Rect{0, 0, meeting_comment::kCellWidth, 76},
                                                    ui::TableViewCellStyle::Default,
                                                    GGMeetingCommentRightCell::kReuseIdentifier);
    cell->connect(meeting_comment::build(*cell, true));
    cell->awakeFromNib();
    nib.addTopLevel(cell);
}

}  // namespace

GGMeetingCommentRightCell::~GGMeetingCommentRightCell() = default;

std::shared_ptr<GGMeetingCommentRightCell> GGMeetingCommentRightCell::cellFromNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildNib); });
    return ui::NibRegistry::loadAs<GGMeetingCommentRightCell>(kNibName);
}

double GGMeetingCommentRightCell::cellHeightWithReply(const GGReplyMsgItem& reply) {
    static const std::shared_ptr<GGMeetingCommentRightCell> prototype = cellFromNib();
    return meeting_comment::heightFor(prototype->views_, reply);
}

void GGMeetingCommentRightCell::awakeFromNib() {
    views_.date->setAdjustsFontSizeToFitWidth(true);
    views_.date->setMinimumScaleFactor(0.5);
    views_.avatar->layer().setCornerRadius(4);
    views_.avatar->setClipsToBounds(true);
    views_.bubble->setImage(
        ui::Image::named(kBubbleImage).resizable(ui::EdgeInsets{17, 20, 5, 10}, ui::ImageResizingMode::Stretch));
    views_.mark->layer().setCornerRadius(2);
    views_.mark->setClipsToBounds(true);
    views_.mark->sizeToFit();
}

void GGMeetingCommentRightCell::layoutCellSubviews() {
    if (!reply_) return;
    using meeting_comment::textHeight;
    const auto& user = reply_->replyUser;
    ZJLaunchProgress::setImageForView(views_.avatar, user ? user->imageUrl : foundation::Value(),
                                      foundation::Value(kAvatarPlaceholder));
    const std::string name = user ? meeting_text::of(user->userName()) : std::string();
    views_.name->setText(name);
    auto nameFrame = views_.name->frame();
    const double nameWidth =
        GGUtil::calculateLabelWidth(foundation::Value(name), views_.name->font(), nameFrame.height());
    const auto bubbleRight = views_.bubble->frame().maxX();
    static const char* const kMarks[] = {"级长", "校长", "辅导员", "班主任"};
    const int role = user ? user->role.intValue() : 0;
    const bool marked = role >= 2 && role <= 5;
    views_.mark->setHidden(!marked);
    if (marked) views_.mark->setText(kMarks[role - 2]);
    nameFrame.size.width = std::min(nameWidth, marked ? 186.0 : 228.0);
    views_.name->setFrame(nameFrame);
    QVView::setRight(*views_.name, marked ? views_.mark->frame().minX() - 2 : bubbleRight - 15);
    views_.floor->setTitle(fmt::format("{}", reply_->replyIndex.intValue()), ui::ControlState::Normal);
    views_.date->setText(meeting_comment::dateText(reply_->replyTime));
    const std::string company = user ? meeting_text::of(user->compName) : std::string();
    views_.description->setText(company);
    QVView::setHeight(*views_.description, textHeight(*views_.description, company));
    QVView::setTop(*views_.content, views_.description->frame().maxY() + 2);
    views_.content->setText(meeting_text::of(reply_->replyContent));
    QVView::setHeight(*views_.content, textHeight(*views_.content, meeting_text::of(reply_->replyContent)));
    QVView::setHeight(*views_.bubble, views_.content->frame().maxY() + 10);
    QVView::setTop(*views_.separator, views_.bubble->frame().maxY() + kSeparatorGap);

    std::weak_ptr<GGMeetingCommentRightCell> weak = std::static_pointer_cast<GGMeetingCommentRightCell>(self());
    views_.bubble->setUserInteractionEnabled(true);
    QVView::setLongPressActionWithBlock(*views_.bubble, [weak] {
        auto cell = weak.lock();
        if (!cell) return;
        if (auto d = cell->delegate()) d->didLongPressCommentWithReply(cell->reply_, cell->indexPath_);
    });
    for (ui::View* tappable :
         {static_cast<ui::View*>(views_.avatar.get()), static_cast<ui::View*>(views_.name.get())}) {
        tappable->setUserInteractionEnabled(true);
        QVView::setTapActionWithBlock(*tappable, [weak] {
            if (auto cell = weak.lock()) cell->tapHeaderImageView();
        });
    }
}

void GGMeetingCommentRightCell::tapHeaderImageView() {
    if (auto d = delegate()) d->didTapHeaderImageViewWithReply(reply_);
}
