#include "me/ZJItemView.h"

#include <mutex>
#include <string>

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/NibRegistry.h"
#include "ui/TapGestureRecognizer.h"

namespace {

void buildZJItemViewNib(ui::NibContext& nib) {
    auto strip = QVBaseView::viewWithFrame<ZJItemView>(ui::Rect{0, 0, 320, 50});
    strip->setBackgroundColor(ui::Color::white());
    std::shared_ptr<ui::Label> counts[3];
    const char* captions[3] = {"关注", "粉丝", "收藏"};
    for (int i = 0; i < 3; ++i) {
        auto item = ui::make<ui::View>(ui::Rect{i * 320.0 / 3, 0, 320.0 / 3, 50});
        item->setTag(ZJItemView::kItemTagBase + i);
        item->setUserInteractionEnabled(true);
        auto count = ui::make<ui::Label>(ui::Rect{0, 6, 320.0 / 3, 20});
        count->setText("0");
        count->setTextAlignment(ui::TextAlignment::Center);
        count->setFont(ui::Font::boldSystemFont(15));
        item->addSubview(count);
        auto caption = ui::make<ui::Label>(ui::Rect{0, 26, 320.0 / 3, 18});
        caption->setText(captions[i]);
        caption->setTextAlignment(ui::TextAlignment::Center);
        caption->setFont(ui::Font::systemFont(12));
        caption->setTextColor(ui::Color::rgb255(153, 153, 153));
        item->addSubview(caption);
        std::weak_ptr<ui::View> weakItem = item;
        auto tap = std::make_shared<ui::TapGestureRecognizer>();
        tap->addTarget<ZJItemView>(strip, [weakItem](ZJItemView& s, ui::GestureRecognizer&) {
            if (auto it = weakItem.lock()) s.itemClick(*it);
        });
        item->addGestureRecognizer(tap);
        strip->addSubview(item);
        counts[i] = count;
    }
    strip->connect(counts[0], counts[1], counts[2]);
    nib.addTopLevel(strip);
}

}  // namespace

ZJItemView::~ZJItemView() = default;

std::shared_ptr<ZJItemView> ZJItemView::itemViewWithFrame(const ui::Rect& frame) {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildZJItemViewNib); });
    auto objects = ui::NibRegistry::load(kNibName);
    auto strip = objects.empty() ? nullptr : std::dynamic_pointer_cast<ZJItemView>(objects.back());
    if (!strip) return nullptr;
    ui::Rect placed = strip->frame();
    placed.origin = frame.origin;
    strip->setFrame(placed);
    return strip;
}

void ZJItemView::connect(std::weak_ptr<ui::Label> follow, std::weak_ptr<ui::Label> fans,
                         std::weak_ptr<ui::Label> collect) {
    followLabel_ = std::move(follow);
    fansLabel_ = std::move(fans);
    collectLabel_ = std::move(collect);
}

void ZJItemView::itemClick(const ui::View& item) {
    if (auto d = delegate()) d->itemViewClickIndex(*this, item.tag() - kItemTagBase);
}

void ZJItemView::setFollow(int follow, int fans, int collect) {
    if (auto l = followLabel()) l->setText(std::to_string(follow));
    if (auto l = fansLabel()) l->setText(std::to_string(fans));
    if (auto l = collectLabel()) l->setText(std::to_string(collect));
}
