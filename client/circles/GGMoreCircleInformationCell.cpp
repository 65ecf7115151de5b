/*
 * Builds and fills a row that presents a circle with today's activity, its newest message and the
 * faces of members. buildFromNib() creates the views, awakeFromNib() prepares the slanted font and
 * the round photos, and layoutCellSubviews() writes the record into them. Rows are reused, so a
 * branch without data has to clear or hide what an earlier circle left behind.
 */
#include "circles/GGMoreCircleInformationCell.h"

#include <cmath>
#include <numbers>

#include "circles/CircleNibs.h"
#include "circles/MoreCircleRows.h"
#include "core/NSString+Blank.h"
#include "core/OutsideText.h"
#include "foundation/Strings.h"
#include "ui/AttributedString.h"
#include "ui/GraphicsContext.h"
#include "ui/Layer.h"

namespace {

constexpr ui::Color kCaptionColor = ui::Color::rgb255(153, 153, 153);
constexpr ui::Color kMessageColor = ui::Color::rgb255(153, 153, 153);
constexpr ui::Color kMoreCircleInformationTimeColor = ui::Color::rgb255(204, 204, 204);

}  // namespace

void GGMoreCircleInformationCell::buildFromNib(ui::NibContext& nib) {
    auto cell = ui::make<GGMoreCircleInformationCell>(ui::Rect{0, 0, 320, GGMoreCircleInformationCell::kHeight},
                                                      ui::TableViewCellStyle::Default);
    cell->buildCard({.titleFrame = {110, 14, 130, 26},
                     .countCaption = "话题",
                     .joinFrame = {244, 15, 58, 26},
                     .joinImageFrame = {250, 21, 14, 14},
                     .joinFontSize = 13,
                     .joinTitleInsets = {0, 14, 0, 0}});
    const auto& content = cell->contentView();
    auto message = ui::make<widgets::LinkLabel>(ui::Rect{110, 74, 192, 20});
    message->setBackgroundColor(ui::Color::clear());
    content->addSubview(message);

    content->addSubview(circle_nibs::label({20, 108, 80, 16}, 12, kCaptionColor, "圈子成员"));
    for (std::size_t i = 0; i < kMemberPhotos; ++i) {
        // A step of 46 with a width of 36 leaves gaps of 10: the photos start at x 20, 66, 112 and
        // so on.
        auto photo = ui::make<ui::ImageView>(ui::Rect{20 + 46.0 * static_cast<double>(i), 130, 36, 36});
        photo->setContentMode(ui::ContentMode::ScaleAspectFill);
        content->addSubview(photo);
        // The order matters: the photo at position i shows the user at position i.
        cell->MemberPhoto_.push_back(photo);
    }
    cell->NewCircleMessageLabel_ = message;
    nib.addTopLevel(cell);
}

void GGMoreCircleInformationCell::registerNib() {
    circle_nibs::registerOnce<GGMoreCircleInformationCell>(kNibName, buildFromNib);
}

GGMoreCircleInformationCell::~GGMoreCircleInformationCell() = default;

void GGMoreCircleInformationCell::awakeFromNib() {
    MoreCircleRow::awakeFromNib();
    // The tangent of 15 degrees is about 0.268, so a point 10 above the baseline moves about 2.7
    // to the right. This slants the system font without needing an italic face, which matters for
    // Chinese text.
    const double shear = std::tan(15 * std::numbers::pi / 180);
    articleFont_ = ui::Font::systemFont(13).withMatrix(ui::AffineTransform{1, 0, shear, 1, 0, 0});
    for (const auto& photo : MemberPhoto_) {
        // Half the width of 36 gives a radius of 18 and so a circle; the clipping below cuts the
        // image to it.
        photo->layer().setCornerRadius(photo->frame().width() / 2);
        photo->setClipsToBounds(true);
    }
}

void GGMoreCircleInformationCell::layoutCellSubviews() {
    // The record is used without a null check from here on, so this test has to stay first.
    if (!showRecord()) return;
    const auto& record = getMoreCircleImformation();
    // Replies and posts are added up: 3 replies and 2 posts today show "5".
    if (auto l = TodayNumLabel())
        l->setText(std::to_string(record->todayReplyNum.intValue() + record->todayPostCount.intValue()));
    if (auto l = NewCircleMessageLabel()) {
        const std::string message = outside_text::shownEnds(outside_text::text(record->replyNewMessage));
        // Both the raw field and the trimmed text are tested, since trimming can leave nothing to
        // show. The label is emptied so that a reused row does not keep the old message.
        if (isBlankString(record->replyNewMessage) || message.empty()) {
            l->setText("");
        } else {
            const std::string time = record->getUpdateTimeString();
            ui::AttributedString text(message + "  " + time);
            // Ranges count UTF-16 units, not the bytes of the string: a Chinese character has 3
            // bytes in UTF-8 but is 1 unit. With a message of 5 units and a time of 4, the message
            // covers 0 to 4, the two spaces 5 and 6, and the time starts at 7.
            const std::size_t messageLength = foundation::utf16Length(message);
            ui::TextAttributes messageAttributes;
            messageAttributes.font = articleFont_;
            messageAttributes.foregroundColor = kMessageColor;
            text.addAttributes(messageAttributes, ui::Range{0, messageLength});
            const std::size_t timeLength = foundation::utf16Length(time);
            if (timeLength > 0) {
                ui::TextAttributes timeAttributes;
                timeAttributes.font = ui::Font::systemFont(13);
                timeAttributes.foregroundColor = kMoreCircleInformationTimeColor;
                text.addAttributes(timeAttributes, ui::Range{messageLength + 2, timeLength});
            }
            // Shortening in the middle keeps the time at the end of the line visible.
            l->setLineBreakMode(ui::LineBreakMode::TruncateMiddle);
            l->setAttributedText(std::move(text));
        }
    }
    if (record->users) {
        const auto& users = *record->users;
        // Bounded by both lists: users beyond the available photos are not shown.
        for (std::size_t i = 0; i < users.size() && i < MemberPhoto_.size(); ++i) {
            MemberPhoto_[i]->setHidden(false);
            more_circles::loadImage(MemberPhoto_[i], users[i]->imageUrl);
        }
        // A reused row keeps no faces of the circle it showed before.
        for (std::size_t i = users.size(); i < MemberPhoto_.size(); ++i) MemberPhoto_[i]->setHidden(true);
    } else {
        for (const auto& photo : MemberPhoto_) photo->setHidden(true);
    }
}

void GGMoreCircleInformationCell::drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) {
    ui::TableViewCell::drawRect(ctx, rect);
    // The card ends 7 points short of the row's height, which leaves a gap before the next row.
    fillCard(ctx, bounds().height() - 7);
}
