/*
 * Builds a pager page in code, registers it under an interface name, and fills it with a picture
 * and three texts. cell() registers the builder before it loads the page, and the builder hands
 * the page weak outlets to its own subviews. setImageWithUrlString writes the texts at once, while
 * the picture comes later through a callback. That callback and the method share generation_ and
 * cacheImageUrl_, which decide whether a load starts and whether its result still counts.
 */
#include "circles/GGDetailSwipeCell.h"

#include <mutex>

#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"
#include "ui/RemoteImage.h"

namespace {

void detailSwipeBuildCell(ui::NibContext& nib) {
    auto page = ui::make<GGDetailSwipeCell>(ui::Rect{0, 0, 320, 200});
    auto header = ui::make<ui::ImageView>(ui::Rect{20, 20, 60, 60});
    header->setContentMode(ui::ContentMode::ScaleAspectFill);
    header->setClipsToBounds(true);
    // Half of the 60-point side, which together with the clipping above makes the picture a
    // circle.
    header->layer().setCornerRadius(30);
    auto name = ui::make<ui::Label>(ui::Rect{95, 26, 205, 22});
    name->setFont(ui::Font::withName("MicrosoftYaHei", 16));
    name->setTextColor(ui::Color::rgb255(77, 77, 77));
    auto tips = ui::make<ui::Label>(ui::Rect{95, 52, 205, 18});
    tips->setFont(ui::Font::withName("MicrosoftYaHei", 12));
    tips->setTextColor(ui::Color::rgb255(153, 153, 153));
    auto description = ui::make<widgets::LinkLabel>(ui::Rect{20, 95, 280, 90});
    description->setFont(ui::Font::withName("MicrosoftYaHei", 14));
    description->setTextColor(ui::Color::rgb255(102, 102, 102));
    description->setNumberOfLines(4);
    description->setLineBreakMode(ui::LineBreakMode::TruncateTail);
    description->setVerticalAlignment(widgets::LinkLabel::VerticalAlignment::Top);
    description->setMinimumLineHeight(22);
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{header, name, tips, description}) {
        if (v != header) v->setBackgroundColor(ui::Color::clear());
        page->addSubview(v);
    }
    // The outlets are weak: the page's subview list keeps these views alive once the local
    // pointers go.
    page->setOutlets(header, name, tips, description);
    nib.addTopLevel(page);
}

}  // namespace

void GGDetailSwipeCell::registerNib() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A builder already registered under this name is left in place.
        if (!ui::NibRegistry::has(kNibName)) ui::NibRegistry::registerNib(kNibName, detailSwipeBuildCell);
    });
}

std::shared_ptr<GGDetailSwipeCell> GGDetailSwipeCell::cell() {
    registerNib();
    return ui::NibRegistry::loadAs<GGDetailSwipeCell>(kNibName);
}

GGDetailSwipeCell::~GGDetailSwipeCell() = default;

void GGDetailSwipeCell::initParams() {
    QVSwipeCell::initParams();
    if (const auto& background = backgroundImageView()) background->setBackgroundColor(ui::Color::clear());
}

void GGDetailSwipeCell::setImageWithUrlString(const std::string& url, const std::string& name, const std::string& tips,
                                              const std::string& description, ImageLoaded success) {
    auto header = headerImageView();
    // cacheImageUrl_ is set when a picture arrives, not when it is asked for. After a success the
    // same address skips the load, and `success` isn't called again.
    if (header && cacheImageUrl_ != url) {
        const auto generation = ++generation_;
        header->setImage(ui::Image::named(kPlaceholder));
        // Held weakly, so that a pending load doesn't keep a discarded page alive.
        std::weak_ptr<GGDetailSwipeCell> weak = std::static_pointer_cast<GGDetailSwipeCell>(self());
        ui::loadRemoteImage(url, ui::drawnPixels(*header),
                            [weak, generation, url, success = std::move(success)](const net::ImageCache::Result&,
                                                                                  const ui::Image& image) {
                                auto page = weak.lock();
                                // If two loads start as generations 1 and 2, the picture of 1 is
                                // dropped when it comes late. A null image leaves the placeholder
                                // and the cached address alone, so the next call with this address
                                // tries again.
                                if (!page || image.isNull() || page->generation_ != generation) return;
                                if (auto view = page->headerImageView()) view->setImage(image);
                                page->cacheImageUrl_ = url;
                                if (success) success(image);
                            });
    }
    if (auto label = nameLabel()) label->setText(name);
    if (auto label = tipsLabel()) label->setText(tips);
    if (auto label = descriptionLabel()) label->setText(description);
}
