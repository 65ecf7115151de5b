#include "campus/GGDetailCommentTableViewCell.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "core/GGUtil.h"
#include "core/ViewImageLoader.h"
#include "kit/PlainLabel.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"

namespace {

constexpr double kTextTop = 34;
constexpr double kQuoteHeight = 22;

double textHeight(const std::string& text) {
    auto probe = plainLabel(ui::Rect(0, 0, GGDetailCommentTableViewCell::kTextWidth, 10), 14, ui::Color::black());
    probe->setNumberOfLines(0);
    probe->setText(text);
    return std::ceil(probe->sizeThatFits({GGDetailCommentTableViewCell::kTextWidth, 100000}).height);
}

}  // namespace

GGDetailCommentTableViewCell::~GGDetailCommentTableViewCell() = default;

std::shared_ptr<GGDetailCommentTableViewCell> GGDetailCommentTableViewCell::cell() {
    auto c = ui::make<GGDetailCommentTableViewCell>(ui::Rect{0, 0, 320, 60}, ui::TableViewCellStyle::Default,
                                                    kReuseIdentifier);
    c->build();
    return c;
}

void GGDetailCommentTableViewCell::build() {
    setBackgroundColor(ui::Color::white());
    auto content = contentView();
    avatar_ = ui::make<ui::ImageView>(ui::Rect(10, 10, 36, 36));
    avatar_->layer().setCornerRadius(4);
    avatar_->setClipsToBounds(true);
    name_ = plainLabel(ui::Rect(kTextLeft, 10, 150, 18), 14, ui::Color::rgb255(87, 107, 149));
    time_ = plainLabel(ui::Rect(200, 10, 70, 18), 11, ui::Color::rgb255(153, 153, 153));
    time_->setTextAlignment(ui::TextAlignment::Right);
    floor_ = ui::make<ui::Button>(ui::Rect(272, 10, 38, 18));
    floor_->setTitleColor(ui::Color::rgb255(153, 153, 153), ui::ControlState::Normal);
    if (auto t = floor_->titleLabel()) {
        t->setFont(ui::Font::systemFont(11));
        t->setAdjustsFontSizeToFitWidth(true);
    }
    floor_->setUserInteractionEnabled(false);
    quote_ = plainLabel(ui::Rect(kTextLeft, kTextTop, kTextWidth, kQuoteHeight), 12, ui::Color::rgb255(136, 136, 136));
    quote_->setBackgroundColor(ui::Color::rgb255(242, 242, 242));
    quote_->setLineBreakMode(ui::LineBreakMode::TruncateTail);
    text_ = plainLabel(ui::Rect(kTextLeft, kTextTop, kTextWidth, 20), 14, ui::Color::rgb255(51, 51, 51));
    text_->setNumberOfLines(0);
    replyButton_ = ui::make<ui::Button>(ui::Rect(270, 30, 44, 24));
    replyButton_->setTitle(std::string("回复"), ui::ControlState::Normal);
    replyButton_->setTitleColor(ui::Color::rgb255(56, 204, 158), ui::ControlState::Normal);
    if (auto t = replyButton_->titleLabel()) t->setFont(ui::Font::systemFont(12));
    for (const std::shared_ptr<ui::View>& v :
         std::initializer_list<std::shared_ptr<ui::View>>{avatar_, name_, time_, floor_, quote_, text_, replyButton_})
        content->addSubview(v);
    std::weak_ptr<GGDetailCommentTableViewCell> weak = std::static_pointer_cast<GGDetailCommentTableViewCell>(self());
    for (auto* v : {static_cast<ui::View*>(avatar_.get()), static_cast<ui::View*>(name_.get())}) {
        v->setUserInteractionEnabled(true);
        QVView::setTapActionWithBlock(*v, [weak] {
            if (auto c = weak.lock()) c->tapHeaderImageView();
        });
    }
    text_->setUserInteractionEnabled(true);
    QVView::setLongPressActionWithBlock(*text_, [weak] {
        auto c = weak.lock();
        if (!c || !c->reply_) return;
        if (auto d = c->delegate()) d->didLongPressCommentWithReply(c->reply_, c->indexPath_);
    });
    replyButton_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto c = weak.lock()) c->commentButtonAction();
    });
}

std::string GGDetailCommentTableViewCell::quotedText(const GGReplyMsgItem& reply) {
    const auto& parent = reply.parentReply;
    if (!parent) return {};
    const std::string name = parent->replyUser ? shownText(parent->replyUser->userName()) : shownText(parent->userName);
    return fmt::format("回复{}楼 {}：{}", parent->replyIndex.integerValue(), name, shownText(parent->replyContent));
}

double GGDetailCommentTableViewCell::cellHeightWith(const std::shared_ptr<GGReplyMsgItem>& reply) {
    if (!reply) return 60;
    double height = kTextTop + textHeight(shownText(reply->replyContent)) + 12;
    if (reply->parentReply) height += kQuoteHeight + 4;
    return std::max(60.0, height);
}

void GGDetailCommentTableViewCell::layoutCellSubviews() {
    if (!reply_) return;
    const auto& user = reply_->replyUser;
    const long long role = user ? user->role.integerValue() : reply_->role.integerValue();
    ViewImageLoader::setImageForView(
        avatar_, user ? user->imageUrl : foundation::Value(),
        foundation::Value(role != 0 ? "placeholder_header_teacher" : "placeholder_header_student"));
    floor_->setTitle(fmt::format("{}楼", reply_->replyIndex.integerValue()), ui::ControlState::Normal);
    time_->setText(GGUtil::timeToText(foundation::Date{static_cast<double>(reply_->replyTime.integerValue() / 1000)}));
    name_->setText(user ? shownText(user->userName()) : shownText(reply_->userName));
    ui::Rect f = name_->frame();
    f.size.width = std::min(name_->sizeThatFits({std::numeric_limits<double>::max(), 18}).width, 150.0);
    name_->setFrame(f);

    double top = kTextTop;
    const std::string quote = quotedText(*reply_);
    quote_->setHidden(quote.empty());
    quote_->setText(quote);
    if (!quote.empty()) top += kQuoteHeight + 4;
    const std::string text = shownText(reply_->replyContent);
    text_->setText(text);
    text_->setFrame(ui::Rect(kTextLeft, top, kTextWidth, textHeight(text)));
}

void GGDetailCommentTableViewCell::tapHeaderImageView() {
    if (auto d = delegate(); d && reply_) d->didTapHeaderImageViewWithReply(reply_);
}

void GGDetailCommentTableViewCell::commentButtonAction() {
    if (auto d = delegate(); d && reply_) d->didClickCommentButtonWithReply(reply_);
}
