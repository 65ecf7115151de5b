/*
 * Shows the current entry with an arrow after it, under a button that covers the bar. setTitle
 * fits the label to its text and places the arrow; layoutSubviews places both again when the bar
 * is laid out, with the label size setTitle left. A tap turns the arrow over, and it stays so
 * until resetAnimation is called, which the menu does on closing.
 */
#include "kit/QVMenuTitle.h"

#include <cmath>

#include "ui/Animation.h"
#include "ui/Control.h"
#include "ui/Font.h"

void QVMenuTitle::initParams() {
    QVBaseView::initParams();
    isShowArrow_ = true;
    isSelected_ = false;
    verticalGap_ = 5.0;
    setBackgroundColor(ui::Color::clear());
    initTitleLabel();
    initArrowImage();
    initClickBtn();
}

void QVMenuTitle::paramsPrepared() { QVBaseView::paramsPrepared(); }

void QVMenuTitle::prepared() {
    QVBaseView::prepared();
    // setIsShowArrow and setVerticalGap only store their values; this layout pass brings them into
    // view.
    setNeedsLayout();
}

void QVMenuTitle::initTitleLabel() {
    titleLabel_ = ui::make<ui::Label>(bounds());
    titleLabel_->setFont(ui::Font::boldSystemFont(17));
    titleLabel_->setTextColor(ui::Color::white());
    titleLabel_->setBackgroundColor(ui::Color::clear());
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    titleLabel_->setAutoresizingMask(ui::Autoresizing::FlexibleTopMargin | ui::Autoresizing::FlexibleBottomMargin);
    addSubview(titleLabel_);
}

void QVMenuTitle::initArrowImage() {
    ui::Image image = ui::Image::named("icon_menu_title_arrow");
    ui::Size size = image.size();
    // The view takes the image's size, and placeLabelAndArrow later reads the arrow's width from
    // it.
    arrowImageView_ = ui::make<ui::ImageView>(ui::Rect{0, 0, size.width, size.height});
    arrowImageView_->setImage(image);
    arrowImageView_->setAutoresizingMask(ui::Autoresizing::FlexibleTopMargin | ui::Autoresizing::FlexibleBottomMargin);
    addSubview(arrowImageView_);
}

void QVMenuTitle::initClickBtn() {
    clickBtn_ = ui::make<ui::Button>(bounds(), ui::ButtonType::Custom);
    clickBtn_->setBackgroundColor(ui::Color::clear());
    clickBtn_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    // The bar owns the button and so its handler; a strong reference would keep the bar alive for
    // good.
    std::weak_ptr<QVMenuTitle> weak = std::static_pointer_cast<QVMenuTitle>(self());
    clickBtn_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto bar = weak.lock()) bar->clickAction();
    });
    // Last, so it takes every touch on the bar.
    addSubview(clickBtn_);
}

void QVMenuTitle::layoutSubviews() {
    QVBaseView::layoutSubviews();
    arrowImageView_->setHidden(!isShowArrow_);
    if (!isShowArrow_) {
        titleLabel_->setFrame(bounds());
        return;
    }
    placeLabelAndArrow();
}

// Centres the label half an arrow's width left of the middle, then puts the arrow after it. In a
// bar 200 wide with a 10 wide arrow and a 60 wide label, the label spans 65 to 125 and the arrow
// 130 to 140. The gap is not counted in the centring.
void QVMenuTitle::placeLabelAndArrow() {
    ui::Rect b = bounds();
    ui::Rect arrow = arrowImageView_->bounds();
    titleLabel_->setCenter({(b.width() - arrow.width()) / 2, b.height() / 2});
    ui::Rect label = titleLabel_->frame();
    arrowImageView_->setFrame({label.maxX() + verticalGap_, 0, arrow.width(), arrow.height()});
    // The frame above sets the horizontal place with y at 0; this centres the arrow vertically and
    // keeps its x.
    arrowImageView_->setCenter({arrowImageView_->center().x, b.height() / 2});
}

std::string QVMenuTitle::title() const { return titleLabel_->text(); }

// No value shows as empty text. The label is resized before the placing, since the arrow's place
// comes from the label's right edge. Without the arrow the label keeps the full width
// layoutSubviews gives it.
void QVMenuTitle::setTitle(std::optional<std::string> title) {
    titleLabel_->setText(title.value_or(""));
    if (!isShowArrow_) return;
    ui::Size fit = titleLabel_->sizeThatFits({0, 0});
    ui::Rect f = titleLabel_->frame();
    titleLabel_->setFrame({f.x(), f.y(), fit.width, fit.height});
    placeLabelAndArrow();
}

void QVMenuTitle::clickAction() {
    isSelected_ = !isSelected_;
    if (isShowArrow_) arrowScaleAnimation();
}

// Sets a fixed half turn rather than adding one, so a repeated call leaves the arrow as it is. The
// block holds the arrow view itself, not the bar.
void QVMenuTitle::arrowScaleAnimation() {
    auto arrow = arrowImageView_;
    ui::animate(kArrowDuration, [arrow] { arrow->setTransform(ui::AffineTransform::makeRotation(M_PI)); });
}

void QVMenuTitle::resetAnimation() {
    auto arrow = arrowImageView_;
    ui::animate(kArrowDuration, [arrow] { arrow->setTransform(ui::AffineTransform::identity()); });
}
