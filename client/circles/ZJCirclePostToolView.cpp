/*
 * Builds the 320 by 44 bar in code and registers that builder under the interface name, so loading
 * by name yields a bar with its buttons placed and its outlets set. toolView() registers, loads
 * and then prepares the bar; the form that holds it attaches the tap handlers later.
 */
#include "circles/ZJCirclePostToolView.h"

#include <mutex>

#include "ui/Font.h"
#include "ui/NibRegistry.h"

namespace {

std::shared_ptr<ui::Button> circlePostToolViewToggle(const ui::Rect& frame, const char* title) {
    auto button = ui::Button::withType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->setTitle(title, ui::ControlState::Normal);
    button->setTitleColor(ui::Color::rgb255(170, 170, 170), ui::ControlState::Normal);
    button->setTitleColor(ui::Color::rgb255(0, 213, 147), ui::ControlState::Selected);
    if (auto label = button->titleLabel()) label->setFont(ui::Font::systemFont(13));
    // Keeps the distance to the right edge when the bar is wider than 320: the second toggle ends
    // at 250 + 65 = 315, 5 points from it.
    button->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
    return button;
}

void circlePostToolViewBuildTool(ui::NibContext& nib) {
    auto tool = ui::make<ZJCirclePostToolView>(ui::Rect{0, 0, 320, ZJCirclePostToolView::kHeight});
    tool->setBackgroundColor(ui::Color::rgb255(244, 244, 244));
    auto photo = ui::Button::withType(ui::ButtonType::Custom);
    photo->setFrame(ui::Rect{10, 7, 30, 30});
    photo->setImage(ui::Image::named("icon_reply_photo"), ui::ControlState::Normal);
    auto sina = circlePostToolViewToggle(ui::Rect{180, 7, 65, 30}, "新浪微博");
    auto tx = circlePostToolViewToggle(ui::Rect{250, 7, 65, 30}, "腾讯微博");
    tool->addSubview(photo);
    tool->addSubview(sina);
    tool->addSubview(tx);
    // The outlets are weak, so the buttons must already be subviews: once the local pointers go,
    // the bar keeps them alive.
    tool->setOutlets(photo, sina, tx);
    nib.addTopLevel(tool);
}

}  // namespace

void ZJCirclePostToolView::registerNib() {
    static std::once_flag once;
    std::call_once(once, [] {
        // An interface already registered under this name is left in place.
        if (!ui::NibRegistry::has(kNibName)) ui::NibRegistry::registerNib(kNibName, circlePostToolViewBuildTool);
    });
}

std::shared_ptr<ZJCirclePostToolView> ZJCirclePostToolView::toolView() {
    registerNib();
    auto tool = ui::NibRegistry::loadAs<ZJCirclePostToolView>(kNibName);
    if (tool) tool->prepared();
    return tool;
}

ZJCirclePostToolView::~ZJCirclePostToolView() = default;
