/*
 * Builds a placeholder row with one centred label in code and registers that builder under the
 * row's nib name. cell() registers before it loads, so callers need no setup step. The label has
 * no text until setNoneMess fills it.
 */
#include "circles/GGGroupDetailViewNoneCell.h"

#include <mutex>

#include "ui/Font.h"
#include "ui/NibRegistry.h"

namespace {

void buildNoneCell(ui::NibContext& nib) {
    auto cell = ui::make<GGGroupDetailViewNoneCell>(ui::Rect{0, 0, 320, GGGroupDetailViewNoneCell::cellHeight()},
                                                    ui::TableViewCellStyle::Default);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->layoutIfNeeded();
    auto label = ui::make<ui::Label>(ui::Rect{20, 0, 280, GGGroupDetailViewNoneCell::cellHeight()});
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setFont(ui::Font::withName("MicrosoftYaHei", 14));
    label->setTextColor(ui::Color::rgb255(170, 170, 170));
    label->setBackgroundColor(ui::Color::clear());
    label->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    cell->contentView()->addSubview(label);
    // The row holds the label only weakly; its place among the content view's subviews keeps it
    // alive after this function returns.
    cell->setNoneLabel(label);
    nib.addTopLevel(cell);
}

}  // namespace

void GGGroupDetailViewNoneCell::registerNib() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A builder already registered under this name stays in place.
        if (!ui::NibRegistry::has(kNibName)) ui::NibRegistry::registerNib(kNibName, buildNoneCell);
    });
}

std::shared_ptr<GGGroupDetailViewNoneCell> GGGroupDetailViewNoneCell::cell() {
    registerNib();
    return ui::NibRegistry::loadAs<GGGroupDetailViewNoneCell>(kNibName);
}

GGGroupDetailViewNoneCell::~GGGroupDetailViewNoneCell() = default;

void GGGroupDetailViewNoneCell::setNoneMess(const std::optional<std::string>& text) {
    // Only a missing text gives the default; an empty string is shown as it is.
    if (auto label = noneLabel()) label->setText(text.value_or(kDefaultText));
}
