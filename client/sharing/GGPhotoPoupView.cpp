/*
 * Assembles a two-button panel in code, registers that builder as the interface the panel is
 * loaded from, and keeps the loaded panel for the whole process. An opening goes through
 * sharedInstance, swaps in the new opener's delegate and hands the panel to the modal popup. A tap
 * then runs from the button's target to the matching action method, which forwards it to the
 * delegate if that still exists. The kept panel is shared state behind a mutex, and a test reset
 * drops it so that the next call loads a new one.
 */
#include "sharing/GGPhotoPoupView.h"

#include <mutex>

#include "core/GGUtil.h"
#include "foundation/RunLoop.h"
#include "ui/Control.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"
#include "widgets/ModalPopup.h"

namespace {

constexpr double kPanelWidth = 260;
constexpr double kPhotoPoupViewButtonHeight = 50;
constexpr double kGap = 1;

std::shared_ptr<ui::Button> chooserButton(const char* title, double y) {
    auto button = ui::Button::withType(ui::ButtonType::Custom);
    button->setFrame({0, y, kPanelWidth, kPhotoPoupViewButtonHeight});
    button->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    button->setTitle(title, ui::ControlState::Normal);
    button->setTitleColor(ui::Color::rgb255(51, 51, 51), ui::ControlState::Normal);
    button->titleLabel()->setFont(ui::Font::systemFont(17));
    return button;
}

void buildGGPhotoPoupViewNib(ui::NibContext& nib) {
    // The height is 2 * 50 + 1 = 101. The clear background leaves the 1-point gap see-through,
    // which separates the two buttons.
    auto chooser = ui::make<GGPhotoPoupView>(ui::Rect{0, 0, kPanelWidth, 2 * kPhotoPoupViewButtonHeight + kGap});
    chooser->setBackgroundColor(ui::Color::clear());
    chooser->layer().setCornerRadius(5);
    // Without clipping, the square button corners would cover the rounded corners of the panel.
    chooser->setClipsToBounds(true);

    auto camera = chooserButton("拍照", 0);
    auto album = chooserButton("从手机相册选择", kPhotoPoupViewButtonHeight + kGap);
    chooser->addSubview(camera);
    chooser->addSubview(album);
    // The panel keeps only weak references to its buttons, so they live on through the subview
    // list they joined above.
    chooser->setTakePhotoButton(camera);
    chooser->setPhotoAlbumButton(album);
    camera->addTarget<GGPhotoPoupView>(chooser, ui::ControlEvent::TouchUpInside,
                                       [](GGPhotoPoupView& v, ui::Control&) { v.takePhotoButtonAction(); });
    album->addTarget<GGPhotoPoupView>(chooser, ui::ControlEvent::TouchUpInside,
                                      [](GGPhotoPoupView& v, ui::Control&) { v.photoAlbumButtonAction(); });
    nib.addTopLevel(chooser);
}

std::mutex& chooserMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<GGPhotoPoupView>& chooserInstance() {
    static std::shared_ptr<GGPhotoPoupView> chooser;
    return chooser;
}

}  // namespace

std::shared_ptr<GGPhotoPoupView> GGPhotoPoupView::sharedInstance() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A builder already registered under this name is left in place.
        if (!ui::NibRegistry::has(kNibName)) ui::NibRegistry::registerNib(kNibName, buildGGPhotoPoupViewNib);
        foundation::registerTestReset([] {
            std::lock_guard lock(chooserMutex());
            chooserInstance().reset();
        });
    });
    // The lock spans both the check and the load, so two threads cannot each build a panel. The
    // mutex is not recursive: nothing that runs during the load may call sharedInstance.
    std::lock_guard lock(chooserMutex());
    auto& chooser = chooserInstance();
    if (!chooser) chooser = ui::NibRegistry::loadAs<GGPhotoPoupView>(kNibName);
    return chooser;
}

void GGPhotoPoupView::showWithDelegate(std::weak_ptr<GGPhotoPoupViewDelegate> delegate) {
    auto chooser = sharedInstance();
    if (!chooser) return;
    // Set before the panel shows, so that no tap can reach the previous opener.
    chooser->setDelegate(std::move(delegate));
    widgets::ModalPopup::sharedInstance()->showWithContentView(chooser);
}

void GGPhotoPoupView::awakeFromNib() {
    const ui::Image normal = GGUtil::imageWithColor(ui::Color::white().withAlpha(0.95));
    const ui::Image highlighted = GGUtil::imageWithColor(ui::Color::rgb255(221, 221, 221, 0.95));
    // A button the interface did not set is skipped. Both buttons share the same two images.
    for (const auto& button : {takePhotoButton(), photoAlbumButton()}) {
        if (!button) continue;
        button->setBackgroundImage(normal, ui::ControlState::Normal);
        button->setBackgroundImage(highlighted, ui::ControlState::Highlighted);
    }
}

void GGPhotoPoupView::photoAlbumButtonAction() {
    if (auto d = delegate()) d->didClickPhotoAlbumButton();
}

void GGPhotoPoupView::takePhotoButtonAction() {
    if (auto d = delegate()) d->didClickTakePhotoButton();
}
