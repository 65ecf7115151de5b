/*
 * Builds, fills and paints one row of a list. The first cellFromNib call registers a builder
 * function under the interface name; loading by that name yields a cell whose subviews are wired
 * through connect. setProfileImage then writes the content through those weak references, skipping
 * a view that is gone, while drawRect paints the background and the hairline separately.
 */
#include "me/GGMyProfileCell.h"

#include <algorithm>
#include <mutex>

#include "core/OutsideText.h"
#include "kit/UIView+QVView.h"
#include "ui/Font.h"
#include "ui/GraphicsContext.h"
#include "ui/NibRegistry.h"

namespace {

constexpr double kRowHeight = 50;
constexpr double kTitleMaxWidth = 180;

void buildGGMyProfileCellNib(ui::NibContext& nib) {
    auto cell = ui::make<GGMyProfileCell>(ui::Rect{0, 0, 320, kRowHeight}, ui::TableViewCellStyle::Default,
                                          GGMyProfileCell::kReuseIdentifier);
    // Both backgrounds must stay clear, because an opaque content view would cover the white and
    // the hairline that drawRect paints.
    cell->setBackgroundColor(ui::Color::clear());
    cell->contentView()->setBackgroundColor(ui::Color::clear());
    // Tops are chosen to centre each view in the 50-point row: (50 - 28) / 2 = 11 here, 21 for the
    // 8-point badge and 18.5 for the 13-point arrow.
    auto icon = ui::make<ui::ImageView>(ui::Rect{12, 11, 28, 28});
    cell->contentView()->addSubview(icon);
    auto title = ui::make<ui::Label>(ui::Rect{50, 0, 120, kRowHeight});
    title->setFont(ui::Font::systemFont(15));
    title->setTextColor(ui::Color::rgb255(51, 51, 51));
    cell->contentView()->addSubview(title);
    auto badge = ui::make<ui::ImageView>(ui::Rect{180, 21, 8, 8});
    badge->setImage(ui::Image::named("icon_my_badge"));
    cell->contentView()->addSubview(badge);
    auto count = ui::make<ui::Label>(ui::Rect{200, 0, 90, kRowHeight});
    count->setFont(ui::Font::systemFont(14));
    count->setTextColor(ui::Color::rgb255(150, 150, 150));
    count->setTextAlignment(ui::TextAlignment::Right);
    // A flexible left margin keeps the distance to the right edge: when the content view grows
    // from 320 to 375, the label moves from x 200 to 255.
    count->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
    cell->contentView()->addSubview(count);
    auto arrow = ui::make<ui::ImageView>(ui::Rect{300, 18.5, 8, 13});
    arrow->setImage(ui::Image::named("icon_my_arrow"));
    arrow->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
    cell->contentView()->addSubview(arrow);
    cell->connect(icon, title, count, badge, arrow);
    nib.addTopLevel(cell);
}

}  // namespace

GGMyProfileCell::~GGMyProfileCell() = default;

std::shared_ptr<GGMyProfileCell> GGMyProfileCell::cellFromNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGMyProfileCellNib); });
    auto cell = ui::NibRegistry::loadAs<GGMyProfileCell>(kNibName);
    // A failed load passes through as null, so callers have to check the result.
    if (cell) {
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setClipsToBounds(true);
    }
    return cell;
}

void GGMyProfileCell::connect(std::weak_ptr<ui::ImageView> icon, std::weak_ptr<ui::Label> title,
                              std::weak_ptr<ui::Label> count, std::weak_ptr<ui::ImageView> badge,
                              std::weak_ptr<ui::ImageView> arrow) {
    profileTypeImageView_ = std::move(icon);
    titleLabel_ = std::move(title);
    countLabel_ = std::move(count);
    badgeImageView_ = std::move(badge);
    arrowRightImageView_ = std::move(arrow);
}

void GGMyProfileCell::setProfileImage(const std::optional<ui::Image>& image, const std::string& title,
                                      const foundation::Value& countLabelNumber, bool shouldCountHidden,
                                      bool shouldBadgeHidden, bool shouldArrowHidden) {
    // Without an image the earlier icon stays, which matters when a row is filled again for
    // another entry.
    if (auto icon = profileTypeImageView(); icon && image) icon->setImage(*image);
    auto label = titleLabel();
    if (label) {
        label->setText(title);
        const ui::Size fit = label->sizeThatFits({kTitleMaxWidth, label->frame().height()});
        // The width must be set before the badge reads the label's right edge. With the label at x
        // 50, a fitted width of 64 puts the badge at 50 + 64 + 10 = 124; a fit of 210 is cut to
        // 180 and gives 240.
        QVView::setWidth(*label, std::min(kTitleMaxWidth, fit.width));
    }
    if (auto badge = badgeImageView()) {
        if (label) QVView::setLeft(*badge, QVView::right(*label) + 10);
        badge->setHidden(shouldBadgeHidden);
    }
    if (auto count = countLabel()) {
        count->setHidden(shouldCountHidden);
        const std::string number = outside_text::text(countLabelNumber);
        count->setText(number.empty() ? std::string("0") : number);
    }
    if (auto arrow = arrowRightImageView()) arrow->setHidden(shouldArrowHidden);
}

void GGMyProfileCell::drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) {
    (void)rect;
    // Uses the full bounds, not the passed rectangle, so each pass repaints everything. White goes
    // first, or it would cover the line; at 320 by 50 the line starts at (50, 49) and is 270 wide.
    const ui::Rect b = bounds();
    ctx.setFillColor(ui::Color::white());
    ctx.fillRect(b);
    ctx.setFillColor(ui::Color::rgb255(224, 224, 224));
    ctx.fillRect(ui::Rect{50, b.height() - 1, b.width() - 50, 1});
}
