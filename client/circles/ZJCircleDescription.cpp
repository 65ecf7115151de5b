/*
 * Lays out and animates the circle description panel over a bound view. initParams fixes the
 * content size and the swipe height, from which preparedOtherViews works out the strip that holds
 * the text and the join button. Opening and closing animate the panel's own height, and the full
 * frame is saved before each so that it can be put back. Taps on the background close the panel
 * through a weak pointer.
 */
#include "circles/ZJCircleDescription.h"

#include "kit/UIView+QVView.h"
#include "services/AnalyticsReporter.h"
#include "ui/Animation.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/Screen.h"

namespace {

constexpr ui::Color kCircleDescriptionGreen = ui::Color::rgb255(20, 196, 134);

}  // namespace

std::shared_ptr<ZJCircleDescription> ZJCircleDescription::zjCircleDescriptionWithBindView(
    const std::shared_ptr<ui::View>& bindView) {
    // The template argument makes the base factory create this class, so its overrides take part
    // in the setup.
    return QVSwipeLockView::swipeLockViewWithBindView<ZJCircleDescription>(bindView);
}

ZJCircleDescription::~ZJCircleDescription() = default;

void ZJCircleDescription::initParams() {
    QVSwipeLockView::initParams();
    // The height follows the screen: an application frame 548 high leaves 548 - 74 - 44 = 430.
    const double height = ui::Screen::main().applicationFrame().height() - 74 - 44;
    setContentSize(ui::Size{320, height});
    if (auto card = contentView()) card->layer().setCornerRadius(0);
    setBackgroundColor(ui::Color::clear());
    // The upper 60 percent of the card is the swipe area: 258 of a height of 430.
    setSwipeHeight(0.6 * height);
    if (const auto& background = backgroundImageView()) {
        background->setUserInteractionEnabled(true);
        // The background view stores the tap block; holding the panel strongly there would keep it
        // alive through its own view.
        std::weak_ptr<ZJCircleDescription> weak = std::static_pointer_cast<ZJCircleDescription>(self());
        QVView::setTapActionWithBlock(*background, [weak] {
            if (auto panel = weak.lock()) panel->hide();
        });
    }
    // The layout steps come last because preparedOtherViews reads the content size and swipe
    // height set above.
    preparedSwipeView();
    preparedOtherViews();
}

void ZJCircleDescription::initOtherViews() {
    auto card = contentView();
    if (!card) return;
    symbolImageView_ = ui::make<ui::ImageView>(ui::Rect{-1, 11, 100, 25});
    symbolImageView_->setImage(ui::Image::named("icon_new_circle_introl_symbol"));
    symbolImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    // Strip, button and text start without a frame; preparedOtherViews gives them one once the
    // sizes are known.
    hovView_ = ui::make<ui::View>(ui::Rect{});
    hovView_->setBackgroundColor(ui::Color::rgb255(246, 246, 246));
    hovView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    joinOrExitBtn_ = ui::Button::withType(ui::ButtonType::Custom);
    joinOrExitBtn_->setTitle(kJoinTitle, ui::ControlState::Normal);
    joinOrExitBtn_->setTitle(kQuitTitle, ui::ControlState::Selected);
    joinOrExitBtn_->setTitleColor(kCircleDescriptionGreen, ui::ControlState::Normal);
    joinOrExitBtn_->setTitleColor(kCircleDescriptionGreen, ui::ControlState::Selected);
    if (auto label = joinOrExitBtn_->titleLabel()) label->setFont(ui::Font::withName("MicrosoftYaHei", 14));
    joinOrExitBtn_->layer().setBorderWidth(1);
    joinOrExitBtn_->layer().setBorderColor(kCircleDescriptionGreen);
    // Half of the button's height of 26, which makes its ends round.
    joinOrExitBtn_->layer().setCornerRadius(13);
    joinOrExitBtn_->setClipsToBounds(true);
    joinOrExitBtn_->setBackgroundColor(ui::Color::clear());
    joinOrExitBtn_->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleRightMargin);
    descriptionLabel_ = ui::make<widgets::LinkLabel>(ui::Rect{});
    descriptionLabel_->setFont(ui::Font::withName("MicrosoftYaHei", 15));
    descriptionLabel_->setTextColor(ui::Color::rgb255(77, 77, 77));
    descriptionLabel_->setVerticalAlignment(widgets::LinkLabel::VerticalAlignment::Top);
    descriptionLabel_->setMinimumLineHeight(22);
    descriptionLabel_->setLineBreakMode(ui::LineBreakMode::TruncateTail);
    // Longer descriptions are cut after six lines, with the tail truncated.
    descriptionLabel_->setNumberOfLines(6);
    descriptionLabel_->setBackgroundColor(ui::Color::clear());
    descriptionLabel_->setAutoresizingMask(ui::Autoresizing::FlexibleHeight | ui::Autoresizing::FlexibleBottomMargin);
    hovView_->addSubview(joinOrExitBtn_);
    hovView_->addSubview(descriptionLabel_);
    card->addSubview(symbolImageView_);
    card->addSubview(hovView_);
}

void ZJCircleDescription::preparedOtherViews() {
    // The views are created together, so the strip stands for all of them; it is null when there
    // was no content view to put them in.
    if (!hovView_) return;
    const double h = contentSize().height;
    symbolImageView_->setFrame(ui::Rect{-1, 11, 100, 25});
    // The strip fills what the swipe area leaves: for a height of 430 it starts at 258 and is 172
    // high.
    hovView_->setFrame(ui::Rect{0, swipeHeight(), 320, h - swipeHeight()});
    const double hov = hovView_->frame().height();
    joinOrExitBtn_->setFrame(ui::Rect{0, 0, 75, 26});
    // The centre lies 25 above the strip's lower edge, in the strip's own coordinates: at 172 high
    // it is y 147, so the button runs from 134 to 160.
    joinOrExitBtn_->setCenter(ui::Point{hovView_->frame().width() / 2, hov - 25});
    descriptionLabel_->setFrame(ui::Rect{40, 15, 240, hov - 50});
}

void ZJCircleDescription::contentViewPrepared() {
    QVSwipeLockView::contentViewPrepared();
    auto card = contentView();
    if (!card) return;
    ui::Rect frame = card->frame();
    frame.origin.x = 0;
    frame.size.width = bounds().width();
    // The card spans the panel's width and rests on its lower edge: a card 430 high in a panel 500
    // high starts at y 70.
    frame.origin.y = bounds().height() - frame.height();
    card->setFrame(frame);
}

// Needs the views from initOtherViews; the label pointer is used unchecked.
void ZJCircleDescription::setDescription(const std::string& text) { descriptionLabel_->setText(text); }

void ZJCircleDescription::setHasJoinedCircle(bool joined) {
    joinOrExitBtn_->setSelected(joined);
    // The title for the normal state is rewritten on each call, so passing false after true brings
    // back the join title.
    joinOrExitBtn_->setTitle(joinOrExitBtn_->isSelected() ? kQuitTitle : kJoinTitle, ui::ControlState::Normal);
}

void ZJCircleDescription::showAnimation() {
    services::AnalyticsReporter::shared().event("theme_file_open");
    // Taken before the height is set to 0, since this frame is the target the panel grows back to.
    const ui::Rect full = frame();
    setHidden(false);
    setAlpha(kStartAlpha);
    // The collapsed height is set outside the animation block, which makes it the starting point
    // instead of part of the movement.
    QVView::setHeight(*this, 0);
    std::weak_ptr<ZJCircleDescription> weak = std::static_pointer_cast<ZJCircleDescription>(self());
    ui::animate(kAnimationDuration, [weak, full] {
        auto panel = weak.lock();
        if (!panel) return;
        panel->setFrame(full);
        panel->setAlpha(1);
    });
}

void ZJCircleDescription::hideAnimation() {
    services::AnalyticsReporter::shared().event("theme_file_close");
    // Saved before the panel shrinks, for the completion block to restore.
    const ui::Rect full = frame();
    std::weak_ptr<ZJCircleDescription> weak = std::static_pointer_cast<ZJCircleDescription>(self());
    ui::animate(
        kAnimationDuration,
        [weak] {
            auto panel = weak.lock();
            if (!panel) return;
            QVView::setHeight(*panel, 0);
            panel->setAlpha(kStartAlpha);
        },
        [weak, full](bool) {
            auto panel = weak.lock();
            if (!panel) return;
            panel->setAlpha(1);
            // showAnimation takes the current frame as its target, so a height left at 0 would
            // make the next opening grow to nothing. Alpha is restored for the same clean start.
            panel->setFrame(full);
            panel->setHidden(true);
        });
}
