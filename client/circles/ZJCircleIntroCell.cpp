#include "circles/ZJCircleIntroCell.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "kit/UIView+QVView.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"
#include "ui/RemoteImage.h"

namespace {

constexpr double kMaxDescHeight = 60;

void buildCell(ui::NibContext& nib) {
    auto page = ui::make<ZJCircleIntroCell>(ui::Rect{0, 0, 240, 257});
    auto picture = ui::make<ui::ImageView>(ui::Rect{85, 80, 70, 70});
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    auto name = ui::make<ui::Label>(ui::Rect{20, 158, 200, 22});
    name->setTextAlignment(ui::TextAlignment::Center);
    auto desc = ui::make<ui::Label>(ui::Rect{20, 184, 200, 60});
    desc->setTextAlignment(ui::TextAlignment::Center);
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{picture, name, desc}) {
        v->setBackgroundColor(ui::Color::clear());
        page->addSubview(v);
    }
    page->setOutlets(picture, name, desc);
    nib.addTopLevel(page);
}

}  // namespace

void ZJCircleIntroCell::registerNib() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!ui::NibRegistry::has(kNibName)) ui::NibRegistry::registerNib(kNibName, buildCell);
    });
}

std::shared_ptr<ZJCircleIntroCell> ZJCircleIntroCell::cell() {
    registerNib();
    auto page = ui::NibRegistry::loadAs<ZJCircleIntroCell>(kNibName);
    if (page) page->prepared();
    return page;
}

ZJCircleIntroCell::~ZJCircleIntroCell() = default;

void ZJCircleIntroCell::initParams() { QVSwipeCell::initParams(); }

void ZJCircleIntroCell::prepared() {
    QVSwipeCell::prepared();
    if (auto picture = authorImageView()) {
        picture->layer().setCornerRadius(picture->frame().width() / 2);
        picture->setClipsToBounds(true);
    }
    if (auto name = authorTipsLabel()) {
        name->setFont(ui::Font::withName("MicrosoftYaHei", 16));
        name->setTextColor(ui::Color::rgb255(77, 77, 77));
    }
    if (authorDescLabel_) {
        authorDescLabel_->setFont(ui::Font::withName("MicrosoftYaHei", 14));
        authorDescLabel_->setTextColor(ui::Color::rgb255(134, 190, 246));
        authorDescLabel_->setNumberOfLines(3);
        authorDescLabel_->setLineBreakMode(ui::LineBreakMode::CharWrap);
        authorDescLabel_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    }
}

void ZJCircleIntroCell::setDesc(const std::string& text) {
    if (!authorDescLabel_) return;
    authorDescLabel_->setText(text);
    const double fits =
        authorDescLabel_->sizeThatFits(ui::Size{authorDescLabel_->frame().width(), std::numeric_limits<double>::max()})
            .height;
    QVView::setHeight(*authorDescLabel_, std::min(fits, kMaxDescHeight));
}

void ZJCircleIntroCell::setAuthorImageUrl(const std::optional<std::string>& url, const std::string& authorName,
                                          const std::string& authorDesc, ImageLoaded completeBlock) {
    if (auto name = authorTipsLabel()) name->setText(authorName);
    setDesc(authorDesc);
    auto picture = authorImageView();
    if (!picture) return;
    const auto generation = ++generation_;
    picture->setImage(ui::Image::named(kPlaceholder));
    if (!url || url->empty()) return;
    std::weak_ptr<ZJCircleIntroCell> weak = std::static_pointer_cast<ZJCircleIntroCell>(self());
    ui::loadRemoteImage(*url, [weak, generation, completeBlock = std::move(completeBlock)](
                                  const net::ImageCache::Result&, const ui::Image& image) {
        auto page = weak.lock();
        if (!page || image.isNull() || page->generation_ != generation) return;
        if (auto view = page->authorImageView()) view->setImage(image);
        if (completeBlock) completeBlock(image);
    });
}

void ZJCircleIntroCell::setAuthorImage(const ui::Image& image, const std::string& authorName,
                                       const std::string& authorDesc) {
    ++generation_;
    if (auto name = authorTipsLabel()) name->setText(authorName);
    setDesc(authorDesc);
    if (auto picture = authorImageView()) picture->setImage(image);
}
