#include "me/ZJListViewCell.h"

#include <mutex>

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/NibRegistry.h"

namespace {

void buildZJListViewCellNib(ui::NibContext& nib) {
    auto cell = QVBaseView::viewWithFrame<ZJListViewCell>(ui::Rect{0, 0, 300, 60});
    cell->setBackgroundColor(ui::Color::white());
    auto image = ui::make<ui::ImageView>(ui::Rect{15, 15, 30, 30});
    image->setContentMode(ui::ContentMode::ScaleAspectFit);
    cell->addSubview(image);
    auto title = ui::make<ui::Label>(ui::Rect{58, 0, 200, 60});
    title->setFont(ui::Font::systemFont(16));
    cell->addSubview(title);
    auto arrow = ui::make<ui::ImageView>(ui::Rect{276, 23, 8, 13});
    arrow->setImage(ui::Image::named("icon_my_arrow"));
    cell->addSubview(arrow);
    cell->connect(image, title, arrow);
    nib.addTopLevel(cell);
}

}  // namespace

ZJListViewCell::~ZJListViewCell() = default;

std::shared_ptr<ZJListViewCell> ZJListViewCell::cellWithFrame(const ui::Rect& frame) {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildZJListViewCellNib); });
    auto objects = ui::NibRegistry::load(kNibName);
    auto cell = objects.empty() ? nullptr : std::dynamic_pointer_cast<ZJListViewCell>(objects.back());
    if (!cell) return nullptr;
    ui::Rect placed = cell->frame();
    placed.origin = frame.origin;
    cell->setFrame(placed);
    return cell;
}

void ZJListViewCell::connect(std::weak_ptr<ui::ImageView> image, std::weak_ptr<ui::Label> title,
                             std::weak_ptr<ui::ImageView> arrow) {
    imageView_ = std::move(image);
    titleLabel_ = std::move(title);
    arrowView_ = std::move(arrow);
}

void ZJListViewCell::setImage(const ui::Image& image, const ui::AttributedString& title, bool arrowHidden) {
    if (auto v = imageView()) v->setImage(image);
    if (auto v = titleLabel()) v->setAttributedText(title);
    if (auto v = arrowView()) v->setHidden(arrowHidden);
}
