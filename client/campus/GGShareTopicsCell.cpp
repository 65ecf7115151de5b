/*
 * Lays out and drives one topic row. setUp builds the subviews once with starting frames, and
 * layoutSubviews then places them from the real size of the content view on each layout pass.
 * setTitle stores the row's number as the button's tag, and plusBtnClickAction hands that tag back
 * to whoever supplied the block.
 */
#include "campus/GGShareTopicsCell.h"

#include "ui/Font.h"

GGShareTopicsCell::GGShareTopicsCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {}

void GGShareTopicsCell::setUp() {
    ui::TableViewCell::setUp();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    dotView_ = ui::make<ui::ImageView>(ui::Rect(0, 0, 6, 6));
    dotView_->setImage(ui::Image::named("icon_point"));
    contentView()->addSubview(dotView_);
    titleLabel_ = ui::make<ui::Label>(ui::Rect(30, 5, 250, 40));
    titleLabel_->setFont(ui::Font::systemFont(17));
    titleLabel_->setTextColor(ui::Color::black());
    titleLabel_->setBackgroundColor(ui::Color::clear());
    titleLabel_->setLineBreakMode(ui::LineBreakMode::TruncateTail);
    contentView()->addSubview(titleLabel_);
    rightBtn_ = ui::make<ui::Button>(ui::Rect(270, 0, 50, 50));
    rightBtn_->setImage(ui::Image::named("btn_plus_blue"), ui::ControlState::Normal);
    // The button is still framed and tagged while hidden, so showing it needs no other change
    // here.
    rightBtn_->setHidden(true);
    contentView()->addSubview(rightBtn_);
}

void GGShareTopicsCell::setTitle(const std::string& title, long tag) {
    titleLabel_->setText(title);
    rightBtn_->setTag(tag);
}

void GGShareTopicsCell::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    // Selection style is None, so this grey is the row's own press feedback; clear brings back the
    // look set in setUp.
    setBackgroundColor(highlighted ? ui::Color::rgb255(231, 231, 231) : ui::Color::clear());
}

void GGShareTopicsCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect content = contentView()->bounds();
    // Without an image the dot falls back to 6 by 6. It is centred on x = 17, so a 6 wide dot
    // starts at 14, and in a 50 high row its top is (50 - 6) / 2 = 22.
    ui::Size dot = dotView_->image() ? dotView_->image().size() : ui::Size{6, 6};
    dotView_->setFrame(ui::Rect(17 - dot.width / 2, (content.height() - dot.height) / 2, dot.width, dot.height));
    titleLabel_->setFrame(ui::Rect(30, 5, content.width() - 40, content.height() - 10));
    rightBtn_->setFrame(ui::Rect(270, 0, content.height(), content.height()));
}

void GGShareTopicsCell::plusBtnClickAction() {
    // The locked pointer keeps the function alive during the call. An empty std::function is
    // tested as well, since calling one throws.
    if (auto block = topicsPlusBlock_.lock(); block && *block) (*block)(rightBtn_->tag());
}
