/*
 * Builds a table row for one user and fills it from the user object. The nib builder makes the
 * cell, hands it its avatar and labels and then styles it, in that order. After that the table's
 * data source sets a user and calls layoutCellSubviews, which copies the picture, name and unit
 * into the views.
 */
#include "meetings/GGSameQuestionNameListCell.h"

#include <mutex>

#include "core/GGUserItem.h"
#include "core/ViewImageLoader.h"
#include "kit/ShownText.h"
#include "meetings/MeetingLine.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"

namespace {

void buildGGSameQuestionNameListCellNib(ui::NibContext& nib) {
    const double h = GGSameQuestionNameListCell::kRowHeight;
    auto cell = ui::make<GGSameQuestionNameListCell>(ui::Rect{0, 0, 320, h}, ui::TableViewCellStyle::Default,
                                                     GGSameQuestionNameListCell::kReuseIdentifier);
    auto content = cell->contentView();
    auto avatar = ui::make<ui::ImageView>(ui::Rect(12, 13, 48, 48));
    content->addSubview(avatar);
    auto name = ui::make<ui::Label>(ui::Rect(72, 16, 230, 22));
    name->setFont(ui::Font::systemFont(16));
    name->setTextColor(ui::Color::rgb255(48, 48, 48));
    name->setBackgroundColor(ui::Color::clear());
    content->addSubview(name);
    auto unit = ui::make<ui::Label>(ui::Rect(72, 40, 230, 18));
    unit->setFont(ui::Font::systemFont(13));
    unit->setTextColor(ui::Color::rgb255(153, 153, 153));
    unit->setBackgroundColor(ui::Color::clear());
    content->addSubview(unit);
    // A hairline along the bottom edge: with a row height of 75 it runs from 74.5 to 75. The table
    // of this screen draws no separators of its own.
    addMeetingLine(*content, ui::Rect(0, h - 0.5, 320, 0.5));
    cell->connect(avatar, name, unit);
    // Has to follow connect, because awakeFromNib uses the avatar view without checking it for
    // null.
    cell->awakeFromNib();
    nib.addTopLevel(cell);
}

}  // namespace

GGSameQuestionNameListCell::~GGSameQuestionNameListCell() = default;

std::shared_ptr<GGSameQuestionNameListCell> GGSameQuestionNameListCell::cellFromNib() {
    static std::once_flag once;
    // Registration happens on the first call; each call then loads a new cell from the registered
    // builder.
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGSameQuestionNameListCellNib); });
    return ui::NibRegistry::loadAs<GGSameQuestionNameListCell>(kNibName);
}

void GGSameQuestionNameListCell::connect(std::shared_ptr<ui::ImageView> avatar, std::shared_ptr<ui::Label> name,
                                         std::shared_ptr<ui::Label> description) {
    avatarImageView_ = std::move(avatar);
    nameLabel_ = std::move(name);
    discriptionLabel_ = std::move(description);
}

void GGSameQuestionNameListCell::awakeFromNib() {
    avatarImageView_->layer().setCornerRadius(4);
    // The corner radius rounds the layer's background but does not cut the picture; clipping to
    // the bounds does that.
    avatarImageView_->setClipsToBounds(true);
    setBackgroundColor(ui::Color::white());
}

void GGSameQuestionNameListCell::setSelected(bool selected, bool animated) {
    // Passes straight to the base class; the pressed look comes from setHighlighted, so selection
    // adds no colour of its own here.
    ui::TableViewCell::setSelected(selected, animated);
}

void GGSameQuestionNameListCell::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    // White here matches the colour set in awakeFromNib, so a row returns to its resting look when
    // the finger lifts.
    setBackgroundColor(highlighted ? ui::Color::rgb255(231, 231, 231) : ui::Color::white());
}

void GGSameQuestionNameListCell::layoutCellSubviews() {
    // Without a user the views are left as they are, so a reused cell would go on showing its
    // former row's content.
    if (!questioners_) return;
    // The named placeholder image is handed over with the address for the loader to use in place
    // of the user's picture.
    ViewImageLoader::setImageForView(avatarImageView_, questioners_->imageUrl,
                                     foundation::Value("placeholder_header_student"));
    nameLabel_->setText(shownText(questioners_->userName()));
    discriptionLabel_->setText(shownText(questioners_->compName));
}
