/*
 * Builds the list's footer in code and hands out instances through the interface registry.
 * footer() registers the builder on first use and then loads by name, so callers need no setup,
 * but they connect the button's action themselves.
 */
#include "circles/GGGroupMainFooter.h"

#include <mutex>

#include "ui/Control.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"

namespace {

void buildFooter(ui::NibContext& nib) {
    auto footer = QVBaseView::viewWithFrame<GGGroupMainFooter>(ui::Rect{0, 0, 320, 64});
    footer->setBackgroundColor(ui::Color::clear());
    auto button = ui::make<ui::Button>(ui::Rect{10, 10, 300, 40}, ui::ButtonType::Custom);
    button->setBackgroundColor(ui::Color::rgb255(255, 255, 255, 0.85));
    button->layer().setCornerRadius(4);
    button->setTitle(GGGroupMainFooter::kButtonTitle, ui::ControlState::Normal);
    button->setTitleColor(ui::Color::rgb255(56, 204, 158), ui::ControlState::Normal);
    button->setTitleColor(ui::Color::rgb255(40, 150, 116), ui::ControlState::Highlighted);
    if (auto label = button->titleLabel()) label->setFont(ui::Font::withName("MicrosoftYaHei", 15));
    // The button starts 10 points in on both sides (320 - 10 - 300 = 10), and only its width
    // stretches, so the margins hold.
    button->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    footer->addSubview(button);
    // The footer keeps a weak pointer; the subview list owns the button.
    footer->setClickBtn(button);
    nib.addTopLevel(footer);
}

}  // namespace

std::shared_ptr<GGGroupMainFooter> GGGroupMainFooter::footer() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!ui::NibRegistry::has(kNibName)) ui::NibRegistry::registerNib(kNibName, buildFooter);
    });
    return ui::NibRegistry::loadAs<GGGroupMainFooter>(kNibName);
}

GGGroupMainFooter::~GGGroupMainFooter() = default;
