#include "circles/GGMoreTeacherCircleInformationCell.h"

#include <mutex>

#include "circles/MoreCircleRows.h"
#include "core/GGUserItem.h"
#include "core/NotificationNames.h"
#include "core/SessionStore.h"
#include "foundation/NotificationCenter.h"
#include "ui/Font.h"
#include "ui/GraphicsContext.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"
#include "widgets/ProgressPrompt.h"

namespace {

constexpr double kWidth = 320;
constexpr ui::Color kTitleColor = ui::Color::rgb255(64, 64, 64);
constexpr ui::Color kCaptionColor = ui::Color::rgb255(153, 153, 153);
constexpr ui::Color kCountColor = ui::Color::rgb255(120, 120, 120);

std::shared_ptr<ui::Label> label(const ui::Rect& frame, double size, ui::Color color, const std::string& text = "") {
    auto l = ui::make<ui::Label>(frame);
    l->setFont(ui::Font::withName("MicrosoftYaHei", size));
    l->setTextColor(color);
    l->setBackgroundColor(ui::Color::clear());
    if (!text.empty()) l->setText(text);
    return l;
}

}  // namespace

struct GGMoreTeacherCircleInformationCellNib {
    static void build(ui::NibContext& nib) {
        auto cell = ui::make<GGMoreTeacherCircleInformationCell>(
            ui::Rect{0, 0, kWidth, GGMoreTeacherCircleInformationCell::kHeight}, ui::TableViewCellStyle::Default);
        cell->layoutIfNeeded();
        const auto& content = cell->contentView();
        content->setBackgroundColor(ui::Color::clear());

        // The card runs from the cover's corner down to the button's bottom edge.
        auto cover = ui::make<ui::ImageView>(ui::Rect{10, 7, 90, 90});
        cover->setContentMode(ui::ContentMode::ScaleAspectFill);
        cover->setClipsToBounds(true);
        content->addSubview(cover);

        auto title = label({110, 14, 190, 26}, 19, kTitleColor);
        content->addSubview(title);
        content->addSubview(label({110, 48, 30, 18}, 13, kCaptionColor, "回复"));
        auto today = label({140, 48, 60, 18}, 13, kCountColor);
        content->addSubview(today);
        content->addSubview(label({200, 48, 30, 18}, 13, kCaptionColor, "成员"));
        auto members = label({230, 48, 70, 18}, 13, kCountColor);
        content->addSubview(members);

        auto join = ui::make<ui::Button>(ui::Rect{110, 110, 192, 34}, ui::ButtonType::Custom);
        join->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
        if (auto l = join->titleLabel()) l->setFont(ui::Font::withName("MicrosoftYaHei", 15));
        join->layer().setCornerRadius(3);
        join->setClipsToBounds(true);
        content->addSubview(join);
        auto joinImage = ui::make<ui::ImageView>(ui::Rect{166, 120, 14, 14});
        joinImage->setUserInteractionEnabled(false);
        content->addSubview(joinImage);

        std::weak_ptr<GGMoreTeacherCircleInformationCell> weak = cell;
        join->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
            if (auto row = weak.lock()) row->JoinButtonAction(sender);
        });

        cell->CircleCoverImage_ = cover;
        cell->CircleTitleLabel_ = title;
        cell->TodayNumLabel_ = today;
        cell->MemberNumLabel_ = members;
        cell->JoinButton_ = join;
        cell->joinImage_ = joinImage;
        nib.addTopLevel(cell);
    }
};

void GGMoreTeacherCircleInformationCell::registerNib() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!ui::NibRegistry::has(kNibName))
            ui::NibRegistry::registerNib(kNibName, GGMoreTeacherCircleInformationCellNib::build);
    });
}

GGMoreTeacherCircleInformationCell::~GGMoreTeacherCircleInformationCell() = default;

void GGMoreTeacherCircleInformationCell::awakeFromNib() {
    if (auto l = CircleTitleLabel()) {
        l->setFont(ui::Font::withName("MicrosoftYaHei", 19));
        l->setTextColor(kTitleColor);
    }
    if (auto l = MemberNumLabel()) l->setFont(ui::Font::withName("MicrosoftYaHei", 13));
    if (auto l = TodayNumLabel()) l->setFont(ui::Font::withName("MicrosoftYaHei", 13));
    setBackgroundColor(ui::Color::clear());
    cellBackgroundColor_ = ui::Color::white();
}

void GGMoreTeacherCircleInformationCell::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    cellBackgroundColor_ = highlighted ? more_circles::kHighlightColor : ui::Color::white();
    setNeedsDisplay();
}

void GGMoreTeacherCircleInformationCell::layoutCellSubviews() {
    auto user = SessionStore::currentUser();
    isCanJoined_ = user ? static_cast<int>(user->role.integerValue()) : 0;
    const auto& record = record_;
    isJoined_ = record && record->isJoined;
    more_circles::showJoinState(JoinButton(), joinImage(), isJoined_);
    if (!record) return;
    if (auto l = CircleTitleLabel())
        l->setText(record->circleName.isNilOrNull() ? "" : record->circleName.description());
    if (auto l = TodayNumLabel()) l->setText(more_circles::countText(record->todayReplyNum));
    if (auto l = MemberNumLabel()) l->setText(more_circles::countText(record->memberNum));
    circleID_ = record->circleID.isNilOrNull() ? "" : record->circleID.description();
    more_circles::loadImage(CircleCoverImage(), record->circleCover);
}

void GGMoreTeacherCircleInformationCell::JoinButtonAction(ui::Control& sender) {
    (void)sender;
    if (isCanJoined_ == 0) {
        widgets::ProgressPrompt::showWarning(more_circles::kTeachersOnly);
        return;
    }
    std::weak_ptr<GGMoreTeacherCircleInformationCell> weak =
        std::static_pointer_cast<GGMoreTeacherCircleInformationCell>(shared_from_this());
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

void GGMoreTeacherCircleInformationCell::drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) {
    ui::TableViewCell::drawRect(ctx, rect);
    auto cover = CircleCoverImage();
    auto join = JoinButton();
    if (!cover || !join) return;
    const double top = cover->frame().y();
    ctx.setFillColor(cellBackgroundColor_);
    ctx.fillRect(ui::Rect{cover->frame().x(), top, bounds().width() - 20, join->frame().maxY() - top});
}
