/*
 * Builds a circle's introduction panel on top of the swipe panel it extends, and fills the strip
 * of owners at its foot. initOtherViews() creates the views, preparedOtherViews() places them from
 * the content size and the swipe area's height, and setCircleName() rebuilds the strip. The steps
 * must come in that order, since the strip is sized from the frame the scroll view already has.
 */
#include "circles/ZJCircleIntro.h"

#include <algorithm>
#include <cmath>

#include "core/OutsideText.h"
#include "core/ViewImageLoader.h"
#include "kit/UIView+QVView.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/TapGestureRecognizer.h"

ZJCircleIntro::~ZJCircleIntro() = default;

void ZJCircleIntro::initParams() {
    QVSwipeLockView::initParams();
    // The content size has to be set before the layout call, which computes its frames from it.
    setContentSize(kIntroContentSize);
    preparedOtherViews();
}

void ZJCircleIntro::initOtherViews() {
    auto card = contentView();
    if (!card) return;
    cancelBtn_ = ui::Button::withType(ui::ButtonType::Custom);
    cancelBtn_->setImage(ui::Image::named("icon_new_circle_intro"), ui::ControlState::Normal);
    // The panel owns the button and the button owns this handler, so a strong pointer here would
    // form a cycle and keep the panel alive for good.
    std::weak_ptr<ZJCircleIntro> weak = std::static_pointer_cast<ZJCircleIntro>(self());
    cancelBtn_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto panel = weak.lock()) panel->hide();
    });
    symbolImageView_ = ui::make<ui::ImageView>(ui::Rect{-1, 15, 100, 25});
    symbolImageView_->setImage(ui::Image::named("icon_new_circle_introl_symbol"));
    symbolImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    circleLabel_ = ui::make<ui::Label>(ui::Rect{});
    circleLabel_->setBackgroundColor(ui::Color::clear());
    circleLabel_->setFont(ui::Font::withName("MicrosoftYaHei", 14));
    circleLabel_->setTextColor(ui::Color::rgb255(153, 153, 153));
    circleLabel_->setTextAlignment(ui::TextAlignment::Center);
    moreLabel_ = ui::make<QVLabel>(ui::Rect{}, ui::EdgeInsets{10, 15, 10, 15});
    // The system font slanted by tan 15°.
    moreLabel_->setFont(ui::Font::systemFont(13).withMatrix(ui::AffineTransform(1, 0, std::tan(M_PI / 12), 1, 0, 0)));
    moreLabel_->setBackgroundColor(ui::Color::rgb255(245, 245, 245));
    moreLabel_->setTextColor(ui::Color::rgb255(205, 205, 205));
    moreLabel_->setTextAlignment(ui::TextAlignment::Left);
    moreLabel_->setText(kMoreText);
    scrollView_ = ui::make<ui::ScrollView>(ui::Rect{});
    scrollView_->setBackgroundColor(ui::Color::rgb255(245, 245, 245));
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setContentInset(ui::EdgeInsets{0, 15, 0, 15});
    // The close button is added last so that it lies above the other views in its corner.
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{symbolImageView_, circleLabel_, moreLabel_,
                                                                          scrollView_, cancelBtn_}) {
        card->addSubview(v);
    }
}

void ZJCircleIntro::preparedOtherViews() {
    // The views are created together, so the button stands for all of them; without them there is
    // nothing to place.
    if (!cancelBtn_) return;
    const double w = contentSize().width;
    const double h = contentSize().height;
    cancelBtn_->setFrame(ui::Rect{w - 45, 0, 45, 45});
    symbolImageView_->setFrame(ui::Rect{-1, 15, 100, 25});
    circleLabel_->setFrame(ui::Rect{20, 50, w - 40, 20});
    moreLabel_->setFrame(ui::Rect{0, swipeHeight(), w, 30});
    const double top = moreLabel_->frame().maxY();
    // The strip takes what is left below the caption. With a swipe height of, say, 257, the
    // caption ends at 287 and the strip gets 63 of the 350 points. The clamp keeps the height from
    // going negative.
    scrollView_->setFrame(ui::Rect{0, top, w, std::max(0.0, h - top)});
}

void ZJCircleIntro::setCircleName(const foundation::Value& name,
                                  const std::vector<std::shared_ptr<GGGroupCDOwner>>& ownes) {
    circleLabel_->setText(outside_text::shown(name));
    // The strip is rebuilt from nothing on each call, so owners from an earlier call do not
    // remain.
    QVView::removeAllSubviews(*scrollView_);
    double x = 0;
    for (const auto& owner : ownes) {
        // A null owner is skipped before x advances, so it leaves no gap between its neighbours.
        if (!owner) continue;
        auto picture = ui::make<ui::ImageView>(ui::Rect{x, 0, 33, 33});
        picture->setContentMode(ui::ContentMode::ScaleAspectFill);
        picture->setClipsToBounds(true);
        // Half of the 33-point side, which together with the clipping makes the picture round.
        picture->layer().setCornerRadius(16.5);
        const auto url = owner->getImageUrl();
        ViewImageLoader::setImageForView(picture, url ? foundation::Value(*url) : foundation::Value(),
                                         foundation::Value("icon_new_user"));
        if (url && owner->hasImage() && pictureTapped_) {
            picture->setUserInteractionEnabled(true);
            // The handler holds its own copies of the callback and the address, so it needs
            // neither the panel nor the owner, and a callback set later does not reach pictures
            // already made.
            picture->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
                [tapped = pictureTapped_, address = *url](ui::GestureRecognizer&) { tapped(address); }));
        }
        // Starting 8 points left of the picture centres the 49-point label under it: both have
        // their middle at x + 16.5. With a step of 53, neighbouring labels stay 4 points apart.
        auto label = ui::make<ui::Label>(ui::Rect{x - 8, picture->frame().maxY() + 5, 49, 15});
        label->setLineBreakMode(ui::LineBreakMode::TruncateTail);
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setFont(ui::Font::withName("MicrosoftYaHei", 12));
        label->setTextColor(ui::Color::rgb255(102, 102, 102));
        // The nickname is preferred; the name stands in when there is none.
        const auto& shown = owner->nickName.isNilOrNull() ? owner->name : owner->nickName;
        label->setText(outside_text::shown(shown));
        scrollView_->addSubview(picture);
        scrollView_->addSubview(label);
        x += kOwnerStep;
    }
    // The 30 is the sum of the side insets. In a 240-point strip, three owners need 159 and get
    // the minimum of 210, which fills the strip exactly; five need 265 and scroll.
    const double width = std::max(kOwnerStep * static_cast<double>(ownes.size()), scrollView_->frame().width() - 30);
    scrollView_->setContentSize(ui::Size{width, scrollView_->frame().height()});
    // Rest at the start of the inset, so the first owner keeps the strip's margin.
    scrollView_->setContentOffset(ui::Point{-scrollView_->contentInset().left, 0});
}
