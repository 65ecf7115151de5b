/*
 * Builds the view of one share item: init fixes the cell's size, and setUp then adds an icon and a
 * title for the user to fill.
 */
#include "sharing/AWActionSheetCell.h"

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"

std::shared_ptr<AWActionSheetCell> AWActionSheetCell::init() {
    return ui::make<AWActionSheetCell>(ui::Rect(0, 0, kWidth, kHeight));
}

void AWActionSheetCell::setUp() {
    ui::View::setUp();
    setBackgroundColor(ui::Color::clear());

    // (60 - 43) / 2 = 8.5 centres the icon. Clipping is what cuts the picture to the rounded
    // corners.
    iconView_ = ui::make<ui::ImageView>(ui::Rect(8.5, 0, 43, 43));
    iconView_->setBackgroundColor(ui::Color::clear());
    iconView_->layer().setCornerRadius(8);
    iconView_->setClipsToBounds(true);
    addSubview(iconView_);

    titleLabel_ = ui::make<ui::Label>(ui::Rect(0, 50, 60, 13));
    titleLabel_->setBackgroundColor(ui::Color::clear());
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    titleLabel_->setFont(ui::Font::systemFont(12));
    titleLabel_->setTextColor(ui::Color::rgb255(116, 116, 116));
    titleLabel_->setShadowOffset(ui::Size(0, 0.5));
    titleLabel_->setText("");
    addSubview(titleLabel_);
}
