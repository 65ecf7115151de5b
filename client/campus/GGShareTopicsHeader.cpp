/*
 * Builds a grey heading with one label, inset 15 points on the left and reaching the right edge:
 * in a 320-point view it is 305 wide.
 */
#include "campus/GGShareTopicsHeader.h"

#include "ui/Font.h"

void GGShareTopicsHeader::setUp() {
    ui::View::setUp();
    setBackgroundColor(ui::Color::rgb255(243, 243, 243));
    titleLabel_ = ui::make<ui::Label>(ui::Rect(15, 0, bounds().width() - 15, headerHeight()));
    titleLabel_->setFont(ui::Font::systemFont(14));
    titleLabel_->setTextColor(ui::Color::rgb255(172, 172, 172));
    titleLabel_->setBackgroundColor(ui::Color::clear());
    titleLabel_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    addSubview(titleLabel_);
}
