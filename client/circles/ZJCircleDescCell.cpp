#include "circles/ZJCircleDescCell.h"

#include <mutex>

#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"
#include "ui/RemoteImage.h"

namespace {

void buildCell(ui::NibContext& nib) {
    auto page = ui::make<ZJCircleDescCell>(ui::Rect{0, 0, 320, 270});
    auto picture = ui::make<ui::ImageView>(ui::Rect{125, 45, 70, 70});
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    auto name = ui::make<ui::Label>(ui::Rect{20, 122, 280, 22});
    name->setTextAlignment(ui::TextAlignment::Center);
    auto desc = ui::make<widgets::LinkLabel>(ui::Rect{30, 150, 260, 100});
    desc->setNumberOfLines(0);
    desc->setTextAlignment(ui::TextAlignment::Center);
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{picture, name, desc}) {
        v->setBackgroundColor(ui::Color::clear());
        page->addSubview(v);
    }
    page->setOutlets(picture, name, desc);
    nib.addTopLevel(page);
}

}  // namespace

void ZJCircleDescCell::registerNib() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!ui::NibRegistry::has(kNibName)) ui::NibRegistry::registerNib(kNibName, buildCell);
    });
}

std::shared_ptr<ZJCircleDescCell> ZJCircleDescCell::cell() {
    registerNib();
    auto page = ui::NibRegistry::loadAs<ZJCircleDescCell>(kNibName);
    if (page) page->prepared();
    return page;
}

ZJCircleDescCell::~ZJCircleDescCell() = default;

void ZJCircleDescCell::initParams() { QVSwipeCell::initParams(); }

void ZJCircleDescCell::prepared() {
    QVSwipeCell::prepared();
    if (auto picture = authorImageView()) {
        picture->layer().setCornerRadius(picture->frame().width() / 2);
        picture->setClipsToBounds(true);
    }
    if (auto name = authorNameLabel()) {
        name->setFont(ui::Font::withName("MicrosoftYaHei", 16));
        name->setTextColor(ui::Color::rgb255(77, 77, 77));
    }
    if (auto desc = authorDescLabel()) {
        desc->setVerticalAlignment(widgets::LinkLabel::VerticalAlignment::Top);
        desc->setFont(ui::Font::withName("MicrosoftYaHei", 14));
        desc->setTextColor(ui::Color::rgb255(134, 190, 246));
        desc->setMinimumLineHeight(22);
    }
}

void ZJCircleDescCell::setAuthorImageUrl(const std::optional<std::string>& url, const std::string& authorName,
                                         const std::string& authorDescription, ImageLoaded completeBlock) {
    if (auto name = authorNameLabel()) name->setText(authorName);
    if (auto desc = authorDescLabel()) desc->setText(authorDescription);
    auto picture = authorImageView();
    if (!picture) return;
    const auto generation = ++generation_;
    picture->setImage(ui::Image::named(kPlaceholder));
    if (!url || url->empty()) return;
    std::weak_ptr<ZJCircleDescCell> weak = std::static_pointer_cast<ZJCircleDescCell>(self());
    ui::loadRemoteImage(*url, [weak, generation, completeBlock = std::move(completeBlock)](
                                  const net::ImageCache::Result&, const ui::Image& image) {
        auto page = weak.lock();
        if (!page || image.isNull() || page->generation_ != generation) return;
        if (auto view = page->authorImageView()) view->setImage(image);
        if (completeBlock) completeBlock(image);
    });
}

void ZJCircleDescCell::setAuthorImage(const ui::Image& image, const std::string& authorName,
                                      const std::string& description) {
    ++generation_;
    if (auto name = authorNameLabel()) name->setText(authorName);
    if (auto desc = authorDescLabel()) desc->setText(description);
    if (auto picture = authorImageView()) picture->setImage(image);
}
