#include "circles/GGMoreCircleInformationCell.h"

#include <cmath>
#include <mutex>
#include <numbers>

#include "circles/MoreCircleRows.h"
#include "core/NSString+Blank.h"
#include "core/NotificationNames.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Strings.h"
#include "ui/AttributedString.h"
#include "ui/GraphicsContext.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"

namespace {

constexpr double kWidth = 320;
constexpr ui::Color kTitleColor = ui::Color::rgb255(64, 64, 64);
constexpr ui::Color kCaptionColor = ui::Color::rgb255(153, 153, 153);
constexpr ui::Color kCountColor = ui::Color::rgb255(120, 120, 120);
constexpr ui::Color kMessageColor = ui::Color::rgb255(153, 153, 153);
constexpr ui::Color kTimeColor = ui::Color::rgb255(204, 204, 204);

std::shared_ptr<ui::Label> label(const ui::Rect& frame, double size, ui::Color color, const std::string& text = "") {
    auto l = ui::make<ui::Label>(frame);
    l->setFont(ui::Font::withName("MicrosoftYaHei", size));
    l->setTextColor(color);
    l->setBackgroundColor(ui::Color::clear());
    if (!text.empty()) l->setText(text);
    return l;
}

}  // namespace

struct GGMoreCircleInformationCellNib {
    static void build(ui::NibContext& nib) {
        auto cell = ui::make<GGMoreCircleInformationCell>(ui::Rect{0, 0, kWidth, GGMoreCircleInformationCell::kHeight},
                                                          ui::TableViewCellStyle::Default);
        cell->layoutIfNeeded();
        const auto& content = cell->contentView();
        content->setBackgroundColor(ui::Color::clear());

        // The card starts at the cover's corner.
        auto cover = ui::make<ui::ImageView>(ui::Rect{10, 7, 90, 90});
        cover->setContentMode(ui::ContentMode::ScaleAspectFill);
        cover->setClipsToBounds(true);
        content->addSubview(cover);

        auto title = label({110, 14, 130, 26}, 19, kTitleColor);
        content->addSubview(title);

        auto join = ui::make<ui::Button>(ui::Rect{244, 15, 58, 26}, ui::ButtonType::Custom);
        join->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
        join->setTitleEdgeInsets(ui::EdgeInsets{0, 14, 0, 0});
        if (auto l = join->titleLabel()) l->setFont(ui::Font::withName("MicrosoftYaHei", 13));
        join->layer().setCornerRadius(3);
        join->setClipsToBounds(true);
        content->addSubview(join);
        auto joinImage = ui::make<ui::ImageView>(ui::Rect{250, 21, 14, 14});
        joinImage->setUserInteractionEnabled(false);
        content->addSubview(joinImage);

        content->addSubview(label({110, 48, 30, 18}, 13, kCaptionColor, "话题"));
        auto today = label({140, 48, 60, 18}, 13, kCountColor);
        content->addSubview(today);
        content->addSubview(label({200, 48, 30, 18}, 13, kCaptionColor, "成员"));
        auto members = label({230, 48, 70, 18}, 13, kCountColor);
        content->addSubview(members);

        auto message = ui::make<widgets::LinkLabel>(ui::Rect{110, 74, 192, 20});
        message->setBackgroundColor(ui::Color::clear());
        content->addSubview(message);

        content->addSubview(label({20, 108, 80, 16}, 12, kCaptionColor, "圈子成员"));
        for (std::size_t i = 0; i < GGMoreCircleInformationCell::kMemberPhotos; ++i) {
            auto photo = ui::make<ui::ImageView>(ui::Rect{20 + 46.0 * static_cast<double>(i), 130, 36, 36});
            photo->setContentMode(ui::ContentMode::ScaleAspectFill);
            content->addSubview(photo);
            cell->MemberPhoto_.push_back(photo);
        }

        std::weak_ptr<GGMoreCircleInformationCell> weak = cell;
        join->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
            if (auto row = weak.lock()) row->JoinButtonAction(sender);
        });

        cell->CircleCoverImage_ = cover;
        cell->CircleTitleLabel_ = title;
        cell->JoinButton_ = join;
        cell->joinImage_ = joinImage;
        cell->TodayNumLabel_ = today;
        cell->MemberNumLabel_ = members;
        cell->NewCircleMessageLabel_ = message;
        nib.addTopLevel(cell);
    }
};

void GGMoreCircleInformationCell::registerNib() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!ui::NibRegistry::has(kNibName))
            ui::NibRegistry::registerNib(kNibName, GGMoreCircleInformationCellNib::build);
    });
}

GGMoreCircleInformationCell::~GGMoreCircleInformationCell() = default;

void GGMoreCircleInformationCell::awakeFromNib() {
    const double shear = std::tan(15 * std::numbers::pi / 180);
    articleFont_ = ui::Font::systemFont(13).withMatrix(ui::AffineTransform{1, 0, shear, 1, 0, 0});
    for (const auto& photo : MemberPhoto_) {
        photo->layer().setCornerRadius(photo->frame().width() / 2);
        photo->setClipsToBounds(true);
    }
    setBackgroundColor(ui::Color::clear());
    if (auto l = CircleTitleLabel()) {
        l->setFont(ui::Font::withName("MicrosoftYaHei", 19));
        l->setTextColor(kTitleColor);
    }
    if (auto l = MemberNumLabel()) l->setFont(ui::Font::withName("MicrosoftYaHei", 13));
    if (auto l = TodayNumLabel()) l->setFont(ui::Font::withName("MicrosoftYaHei", 13));
    cellBackgroundColor_ = ui::Color::white();
}

void GGMoreCircleInformationCell::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    cellBackgroundColor_ = highlighted ? more_circles::kHighlightColor : ui::Color::white();
    setNeedsDisplay();
}

void GGMoreCircleInformationCell::layoutCellSubviews() {
    const auto& record = record_;
    isJoined_ = record && record->isJoined;
    more_circles::showJoinState(JoinButton(), joinImage(), isJoined_);
    if (!record) return;
    if (auto l = CircleTitleLabel())
        l->setText(record->circleName.isNilOrNull() ? "" : record->circleName.description());
    if (auto l = TodayNumLabel())
        l->setText(std::to_string(record->todayReplyNum.intValue() + record->todayPostCount.intValue()));
    if (auto l = MemberNumLabel()) l->setText(more_circles::countText(record->memberNum));
    if (auto l = NewCircleMessageLabel()) {
        if (isBlankString(record->replyNewMessage)) {
            l->setText("");
        } else {
            const std::string message = record->replyNewMessage.description();
            const std::string time = record->getUpdateTimeString();
            ui::AttributedString text(message + "  " + time);
            const std::size_t messageLength = foundation::utf16Length(message);
            ui::TextAttributes messageAttributes;
            messageAttributes.font = articleFont_;
            messageAttributes.foregroundColor = kMessageColor;
            text.addAttributes(messageAttributes, ui::Range{0, messageLength});
            const std::size_t timeLength = foundation::utf16Length(time);
            if (timeLength > 0) {
                ui::TextAttributes timeAttributes;
                timeAttributes.font = ui::Font::systemFont(13);
                timeAttributes.foregroundColor = kTimeColor;
                text.addAttributes(timeAttributes, ui::Range{messageLength + 2, timeLength});
            }
            l->setLineBreakMode(ui::LineBreakMode::TruncateMiddle);
            l->setAttributedText(std::move(text));
        }
    }
    circleID_ = record->circleID.isNilOrNull() ? "" : record->circleID.description();
    more_circles::loadImage(CircleCoverImage(), record->circleCover);
    if (record->users) {
        const auto& users = *record->users;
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

void GGMoreCircleInformationCell::JoinButtonAction(ui::Control& sender) {
    (void)sender;
    std::weak_ptr<GGMoreCircleInformationCell> weak =
        std::static_pointer_cast<GGMoreCircleInformationCell>(shared_from_this());
    const bool joined = isJoined_;
    // The record is taken now: the row may show another circle by the time the reply comes.
    more_circles::joinOrQuit(circleID_, joined, [weak, joined, record = record_] {
        auto cell = weak.lock();
        if (!cell) return;
        if (record) record->isJoined = !joined;
        if (cell->record_ == record) cell->layoutCellSubviews();
        foundation::NotificationCenter::defaultCenter().post(NOTI_CIRCLE_MAINVIEW_REFRESH, foundation::Value(true));
    });
}

void GGMoreCircleInformationCell::drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) {
    ui::TableViewCell::drawRect(ctx, rect);
    auto cover = CircleCoverImage();
    if (!cover) return;
    ctx.setFillColor(cellBackgroundColor_);
    ctx.fillRect(ui::Rect{cover->frame().x(), cover->frame().y(), bounds().width() - 20, bounds().height() - 7});
}
