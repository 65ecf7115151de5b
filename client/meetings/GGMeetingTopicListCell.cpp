/*
 * Builds the card-like row of one meeting theme and fills it from that theme. The first
 * cellFromNib registers the builder, which connects the views and then runs awakeFromNib. After
 * setTheme, layoutCellSubviews picks one of two text widths, depending on whether the theme has a
 * thumbnail, and shows or hides the photo and the badge to match.
 */
#include "meetings/GGMeetingTopicListCell.h"

#include <fmt/format.h>

#include <mutex>

#include "core/GGUserItem.h"
#include "core/ViewImageLoader.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"

namespace {

void buildGGMeetingTopicListCellNib(ui::NibContext& nib) {
    const double h = GGMeetingTopicListCell::kRowHeight;
    auto cell = ui::make<GGMeetingTopicListCell>(ui::Rect{0, 0, 320, h}, ui::TableViewCellStyle::Default,
                                                 GGMeetingTopicListCell::kReuseIdentifier);
    cell->setBackgroundColor(ui::Color::rgb255(238, 238, 238));
    auto content = cell->contentView();
    // The card starts 6 points down and reaches the row's bottom, so the grey cell shows as a
    // 6-point gap above each card.
    auto card = ui::make<ui::View>(ui::Rect(6, 6, 308, h - 6));
    card->setBackgroundColor(ui::Color::white());
    card->layer().setCornerRadius(3);
    content->addSubview(card);
    auto title = ui::make<ui::Label>(ui::Rect(14, 16, GGMeetingTopicListCell::kWideWidth, 20));
    title->setFont(ui::Font::boldSystemFont(15));
    title->setTextColor(ui::Color::rgb255(48, 48, 48));
    title->setBackgroundColor(ui::Color::clear());
    content->addSubview(title);
    auto text = ui::make<ui::Label>(ui::Rect(14, 40, GGMeetingTopicListCell::kWideWidth, 56));
    text->setFont(ui::Font::systemFont(13));
    text->setTextColor(ui::Color::rgb255(120, 120, 120));
    text->setNumberOfLines(3);
    text->setBackgroundColor(ui::Color::clear());
    content->addSubview(text);
    auto photo = ui::make<ui::ImageView>(ui::Rect(230, 18, 76, 76));
    photo->setContentMode(ui::ContentMode::ScaleAspectFill);
    photo->setClipsToBounds(true);
    content->addSubview(photo);
    // Added last to lie over the card and photo: it spans 290 to 316 and starts at 2, so it sticks
    // out past the card's right edge (314) and top (6).
    auto badge = ui::make<ui::Button>(ui::Rect(290, 2, 26, 18));
    badge->setBackgroundColor(ui::Color::rgb255(255, 54, 54));
    // Half of the height of 18, which makes the badge's ends fully round.
    badge->layer().setCornerRadius(9);
    badge->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    badge->titleLabel()->setFont(ui::Font::systemFont(11));
    content->addSubview(badge);
    // Must come before awakeFromNib, which dereferences the badge button stored here.
    cell->connect(title, photo, text, badge);
    cell->awakeFromNib();
    nib.addTopLevel(cell);
}

}  // namespace

GGMeetingTopicListCell::~GGMeetingTopicListCell() = default;

std::shared_ptr<GGMeetingTopicListCell> GGMeetingTopicListCell::cellFromNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGMeetingTopicListCellNib); });
    return ui::NibRegistry::loadAs<GGMeetingTopicListCell>(kNibName);
}

void GGMeetingTopicListCell::connect(std::shared_ptr<ui::Label> title, std::shared_ptr<ui::ImageView> photo,
                                     std::shared_ptr<ui::Label> content, std::shared_ptr<ui::Button> badge) {
    titleLabel_ = std::move(title);
    photoImageView_ = std::move(photo);
    contentLabel_ = std::move(content);
    bageButton_ = std::move(badge);
}

void GGMeetingTopicListCell::awakeFromNib() {
    bageButton_->setUserInteractionEnabled(false);
    bageButton_->titleLabel()->setAdjustsFontSizeToFitWidth(true);
}

void GGMeetingTopicListCell::layoutCellSubviews() {
    if (!theme_) return;
    contentLabel_->setText(shownText(theme_->themeContent));
    const int fresh = theme_->amountNewReply.intValue();
    bageButton_->setTitle(fmt::format("{}", fresh), ui::ControlState::Normal);
    bageButton_->setHidden(fresh == 0);
    const bool thumbnail = theme_->smallImages && !theme_->smallImages->empty();
    // Both texts start at 14. The narrow width ends them at 222, 8 points before the photo at 230;
    // the wide one ends them at 306, the photo's right edge.
    const double width = thumbnail ? kNarrowWidth : kWideWidth;
    QVView::setWidth(*titleLabel_, width);
    QVView::setWidth(*contentLabel_, width);
    photoImageView_->setHidden(!thumbnail);
    if (thumbnail) {
        ViewImageLoader::setImageForView(photoImageView_, theme_->smallImages->front()->imageUrl,
                                         foundation::Value(kPhotoPlaceholder));
    } else {
        // Drops the picture of the theme this row showed before, so a reused row does not hold on
        // to it.
        photoImageView_->setImage(ui::Image());
    }
}
