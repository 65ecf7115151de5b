/*
 * Builds the tile's view tree in code under a registered interface name, then fills the tile and
 * handles its taps. registerNib must run before a tile is loaded by name, and prepared connects
 * the button. The button's selected flag holds the choice and the cover mirrors it, so changes go
 * through setSelectedBehaviors, which sets both. A tap takes that path first and then calls the
 * borrowed callback.
 */
#include "circles/GGGroupInitItem.h"

#include <mutex>

#include "core/ViewImageLoader.h"
#include "foundation/Value.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"

namespace {

constexpr double kWidth = 90;
constexpr double kHeight = 110;
constexpr double kTitleHeight = 24;
constexpr double kMarkWidth = 44;
constexpr double kMarkHeight = 22;
constexpr ui::Color kChosenTint = ui::Color::rgb255(24, 195, 225, 0.35);
constexpr ui::Color kMarkColor = ui::Color::rgb255(24, 195, 225);

}  // namespace

// Assigns the tile's private outlets, which the friend declaration allows. Subview order matters:
// the button goes in last so that it lies above the title and the cover and receives the taps.
struct GGGroupInitItemNib {
    static void build(ui::NibContext& nib) {
        auto tile = ui::make<GGGroupInitItem>(ui::Rect{0, 0, kWidth, kHeight});
        tile->setClipsToBounds(true);
        tile->setBackgroundColor(ui::Color::white());
        const unsigned fill = ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight;

        auto title = ui::make<ui::Label>(ui::Rect{0, kHeight - kTitleHeight, kWidth, kTitleHeight});
        title->setBackgroundColor(ui::Color::rgb255(0, 0, 0, 0.45));
        title->setTextColor(ui::Color::white());
        title->setFont(ui::Font::withName("MicrosoftYaHei", 12));
        title->setTextAlignment(ui::TextAlignment::Center);
        title->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
        tile->addSubview(title);

        // The chosen look: a tint over the picture and a mark in its top right corner.
        auto cover = ui::make<ui::View>(ui::Rect{0, 0, kWidth, kHeight});
        cover->setBackgroundColor(kChosenTint);
        cover->setAutoresizingMask(fill);
        cover->setUserInteractionEnabled(false);
        // The left edge is 90 - 44 - 4 = 42, which leaves 4 points on the right; the flexible left
        // margin keeps that gap when the tile grows.
        auto mark = ui::make<ui::Label>(ui::Rect{kWidth - kMarkWidth - 4, 4, kMarkWidth, kMarkHeight});
        mark->setText("已选");
        mark->setTextAlignment(ui::TextAlignment::Center);
        mark->setTextColor(ui::Color::white());
        mark->setFont(ui::Font::withName("MicrosoftYaHei", 12));
        mark->setBackgroundColor(kMarkColor);
        mark->layer().setCornerRadius(kMarkHeight / 2);
        mark->setClipsToBounds(true);
        mark->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
        cover->addSubview(mark);
        // Starts hidden to agree with a new button, which is not selected.
        cover->setHidden(true);
        tile->addSubview(cover);

        auto button = ui::make<ui::Button>(ui::Rect{0, 0, kWidth, kHeight}, ui::ButtonType::Custom);
        button->setBackgroundColor(ui::Color::clear());
        button->setAutoresizingMask(fill);
        tile->addSubview(button);

        tile->titleLabel_ = title;
        tile->coverView_ = cover;
        tile->clickBtn_ = button;
        nib.addTopLevel(tile);
    }
};

void GGGroupInitItem::registerNib() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!ui::NibRegistry::has(kNibName)) ui::NibRegistry::registerNib(kNibName, GGGroupInitItemNib::build);
    });
}

GGGroupInitItem::~GGGroupInitItem() = default;

void GGGroupInitItem::initParams() {
    QVBaseView::initParams();
    if (const auto& image = backgroundImageView()) image->setContentMode(ui::ContentMode::ScaleAspectFill);
}

void GGGroupInitItem::paramsPrepared() { QVBaseView::paramsPrepared(); }

void GGGroupInitItem::prepared() {
    QVBaseView::prepared();
    layer().setBorderWidth(1);
    layer().setBorderColor(ui::Color::gray());
    auto button = clickBtn();
    // prepared may run more than once, but the target must be added once: with two, a single tap
    // would turn the choice on and straight off again.
    if (!button || actionConnected_) return;
    actionConnected_ = true;
    // The tile owns the button and the button owns this handler, so a strong pointer here would
    // keep the tile alive forever.
    std::weak_ptr<GGGroupInitItem> weak = std::static_pointer_cast<GGGroupInitItem>(self());
    button->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
        if (auto tile = weak.lock()) tile->clickBtnAction(sender);
    });
}

// Without an address the loader gets an empty Value plus the placeholder's name. Setting the
// choice here does not call the callback; only a tap reports.
void GGGroupInitItem::setImageWithImageUrl(const std::optional<std::string>& imageUrl, const std::string& title,
                                           bool selected) {
    ViewImageLoader::setImageForView(backgroundImageView(),
                                     imageUrl ? foundation::Value(*imageUrl) : foundation::Value(),
                                     foundation::Value(kPlaceholder));
    if (auto label = titleLabel()) label->setText(title);
    setSelectedBehaviors(selected);
}

void GGGroupInitItem::clickBtnAction(ui::Control& sender) {
    setSelectedBehaviors(!sender.isSelected());
    // The sender is the button setSelectedBehaviors has just updated, so isSelected() is already
    // the new choice. The callback is skipped when its owner is gone or the function is empty.
    if (auto block = clickBlock(); block && *block) (*block)(sender.tag(), sender.isSelected());
}

void GGGroupInitItem::setSelectedBehaviors(bool selected) {
    if (auto button = clickBtn()) button->setSelected(selected);
    if (selected) {
        selectedBehaviors();
    } else {
        deSelectedBehaviors();
    }
}

void GGGroupInitItem::selectedBehaviors() {
    if (auto cover = coverView()) cover->setHidden(false);
}

void GGGroupInitItem::deSelectedBehaviors() {
    if (auto cover = coverView()) cover->setHidden(true);
}
