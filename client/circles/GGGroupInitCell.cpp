/*
 * Fills a page with a grid of tiles, left to right and top to bottom, inside the page's insets.
 * initParams sets the default grid, paramsPrepared repairs unusable counts, and setInitArrays
 * replaces the tiles. Bounds and counts are read during that call, so they must be settled before
 * it.
 */
#include "circles/GGGroupInitCell.h"

#include <mutex>

#include "ui/NibRegistry.h"

namespace {

constexpr int kDefaultCount = 3;

void buildPage(ui::NibContext& nib) {
    auto page = QVBaseView::viewWithFrame<GGGroupInitCell>(ui::Rect{0, 0, 320, 400});
    page->setBackgroundColor(ui::Color::clear());
    nib.addTopLevel(page);
}

}  // namespace

void GGGroupInitCell::registerNib() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!ui::NibRegistry::has(kNibName)) ui::NibRegistry::registerNib(kNibName, buildPage);
    });
}

GGGroupInitCell::~GGGroupInitCell() = default;

void GGGroupInitCell::initParams() {
    QVSwipeCell::initParams();
    edgeInsets_ = ui::EdgeInsets{15, 15, 20, 15};
    verticalGap_ = 10;
    horizontalGap_ = 10;
    columns_ = kDefaultCount;
    rows_ = kDefaultCount;
}

void GGGroupInitCell::paramsPrepared() {
    QVSwipeCell::paramsPrepared();
    // Both counts are divisors in setInitArrays. One bad count resets both, so 4 columns by 0 rows
    // becomes 3 by 3.
    if (columns_ < 1 || rows_ < 1) {
        columns_ = kDefaultCount;
        rows_ = kDefaultCount;
    }
}

void GGGroupInitCell::prepared() { QVSwipeCell::prepared(); }

void GGGroupInitCell::setInitArrays(const std::vector<std::shared_ptr<GGGroupInitBehaviorItem>>& items) {
    // Tiles are gathered first so that removal does not disturb the list being walked; other
    // subviews stay.
    std::vector<std::shared_ptr<ui::View>> old;
    for (const auto& sub : subviews()) {
        if (std::dynamic_pointer_cast<GGGroupInitItem>(sub)) old.push_back(sub);
    }
    for (const auto& tile : old) tile->removeFromSuperview();

    const double width = bounds().width();
    const double height = bounds().height();
    // Three columns have only two gaps, so one gap is added before dividing and taken off each
    // share: (320 - 30 + 10) / 3 - 10 = 90.
    const double tileWidth =
        (width - edgeInsets_.left - edgeInsets_.right + horizontalGap_) / columns_ - horizontalGap_;
    const double tileHeight = (height - edgeInsets_.top - edgeInsets_.bottom + verticalGap_) / rows_ - verticalGap_;
    double x = edgeInsets_.left;
    double y = edgeInsets_.top;
    GGGroupInitItem::registerNib();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        // A null item ends the filling, so the items after it get no tile.
        if (!item) break;
        auto tile = ui::NibRegistry::loadAs<GGGroupInitItem>(GGGroupInitItem::kNibName);
        if (!tile) break;
        tile->setFrame(ui::Rect{x, y, tileWidth, tileHeight});
        if (auto button = tile->clickBtn()) button->setTag(static_cast<int>(i));
        tile->setClickBlock(clickBlock_);
        tile->setImageWithImageUrl(item->imageUrl, item->title, item->isSelected);
        tile->prepared();
        addSubview(tile);
        x += tileWidth + horizontalGap_;
        // With three columns the fourth tile starts a new row at the left inset. rows_ only sizes
        // the tiles and does not limit how many are placed.
        if ((i + 1) % static_cast<std::size_t>(columns_) == 0 && i + 1 < items.size()) {
            y += tileHeight + verticalGap_;
            x = edgeInsets_.left;
        }
    }
}
