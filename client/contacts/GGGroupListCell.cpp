#include "contacts/GGGroupListCell.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "kit/ShownText.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/NibRegistry.h"

namespace {

void buildGGGroupListCellNib(ui::NibContext& nib) {
    const double h = GGGroupListCell::kRowHeight;
    auto cell = ui::make<GGGroupListCell>(ui::Rect{0, 0, 320, h}, ui::TableViewCellStyle::Default,
                                          GGGroupListCell::kReuseIdentifier);
    const auto& content = cell->contentView();
    auto name = ui::make<ui::Label>(ui::Rect{15, 0, 200, h});
    name->setFont(ui::Font::systemFont(16));
    name->setTextColor(ui::Color::rgb255(51, 51, 51));
    name->setBackgroundColor(ui::Color::clear());
    auto badge = ui::make<ui::ImageView>(ui::Rect{217, (h - 20) / 2, 20, 20});
    badge->setImage(ui::Image::named("bg_contact_badge"));
    auto count = ui::make<ui::Label>(badge->frame());
    count->setFont(ui::Font::systemFont(11));
    count->setTextColor(ui::Color::white());
    count->setTextAlignment(ui::TextAlignment::Center);
    count->setBackgroundColor(ui::Color::clear());
    auto line = ui::make<ui::View>(ui::Rect{0, h - 0.5, 320, 0.5});
    line->setBackgroundColor(ui::Color::rgb255(213, 213, 213));
    line->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{name, badge, count, line})
        content->addSubview(v);
    cell->groupNameLabel = name;
    cell->bageImageView = badge;
    cell->groupMessageLabel = count;
    cell->setBackgroundColor(ui::Color::white());
    nib.addTopLevel(cell);
}

}  // namespace

GGGroupListCell::~GGGroupListCell() = default;

std::shared_ptr<GGGroupListCell> GGGroupListCell::cellFromNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGGroupListCellNib); });
    return ui::NibRegistry::loadAs<GGGroupListCell>(kNibName);
}

void GGGroupListCell::layoutCellSubViews() {
    if (!group) return;
    auto name = groupNameLabel.lock();
    auto badge = bageImageView.lock();
    auto count = groupMessageLabel.lock();
    if (!name) return;
    name->setText(shownText(group->groupName));
    ui::Rect f = name->frame();
    f.size.width = std::min(std::ceil(name->sizeThatFits({10000, f.height()}).width), kMaxNameWidth);
    name->setFrame(f);
    if (badge) {
        ui::Rect b = badge->frame();
        b.origin.x = f.maxX() + 2;
        if (b.maxX() > kBadgeRightLimit) b.origin.x = kBadgeRightLimit - b.width();
        badge->setFrame(b);
        if (count) count->setFrame(b);
    }
    const long long unread = group->messageCount.integerValue();
    if (badge) badge->setHidden(unread == 0);
    if (count) {
        count->setHidden(unread == 0);
        count->setText(unread != 0 ? fmt::format("{}", unread) : std::string());
    }
}

void GGGroupListCell::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    setBackgroundColor(highlighted ? ui::Color::rgb255(231, 231, 231) : ui::Color::white());
}
