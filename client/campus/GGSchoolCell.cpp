/*
 * Builds the school page's row in code, registers the builder under the nib name on first use, and
 * hands out cells from it. A caller sets the description with setDesc and then calls
 * layoutCellSubviews, since setDesc alone leaves the label as it was; the title and icon are
 * reached through the outlets.
 */
#include "campus/GGSchoolCell.h"

#include <mutex>

#include "kit/PlainLabel.h"
#include "ui/NibRegistry.h"

namespace {

void schoolBuildCell(ui::NibContext& nib) {
    const double h = GGSchoolCell::kRowHeight;
    auto cell =
        ui::make<GGSchoolCell>(ui::Rect{0, 0, 320, h}, ui::TableViewCellStyle::Default, GGSchoolCell::kReuseIdentifier);
    cell->setBackgroundColor(ui::Color::white());
    auto content = cell->contentView();
    content->setBackgroundColor(ui::Color::clear());
    // Centred in the 75 point row: 17.5 + 40 + 17.5 = 75.
    auto icon = ui::make<ui::ImageView>(ui::Rect{15, 17.5, 40, 40});
    icon->setContentMode(ui::ContentMode::ScaleAspectFit);
    auto title = plainLabel(ui::Rect{68, 16, 230, 22}, 16, ui::Color::rgb255(51, 51, 51));
    auto desc = plainLabel(ui::Rect{68, 41, 237, 18}, 13, ui::Color::rgb255(153, 153, 153));
    auto line = ui::make<GGSeparatorView>();
    // Sits in the row's last point, from x 15 to the right edge at 320.
    line->setFrame(ui::Rect{15, h - 1, 305, 1});
    line->setBackgroundColor(ui::Color::rgb255(221, 221, 221));
    for (const auto& v : {std::shared_ptr<ui::View>(icon), std::shared_ptr<ui::View>(title),
                          std::shared_ptr<ui::View>(desc), std::shared_ptr<ui::View>(line)})
        content->addSubview(v);
    nib.awake(line);
    cell->connect({icon, title, desc, line});
    nib.addTopLevel(cell);
}

}  // namespace

GGSchoolCell::~GGSchoolCell() = default;

std::shared_ptr<GGSchoolCell> GGSchoolCell::cellFromNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, schoolBuildCell); });
    return ui::NibRegistry::loadAs<GGSchoolCell>(kNibName);
}

void GGSchoolCell::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    setBackgroundColor(highlighted ? ui::Color::rgb255(231, 231, 231) : ui::Color::white());
}

void GGSchoolCell::layoutCellSubviews() {
    // An unset value leaves the label untouched, while an empty string clears it.
    if (!desc_) return;
    if (auto label = outlets_.descriptionLabel.lock()) label->setText(*desc_);
}
