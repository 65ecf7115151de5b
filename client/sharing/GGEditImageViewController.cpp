/*
 * Shows one library photo full screen and lets the user delete it, turn it in quarter turns or
 * save the turned picture. The view is built in code and registered as a nib, whose builder wires
 * the four bar buttons to the controller. Each appearance looks the photo up by its address and
 * fills the shared state: the picture, its current orientation and a flag that says whether it was
 * turned. A turn changes the orientation and the flag, and confirming reads both to choose between
 * closing and writing a picture to the album. Deletions and saved turns reach the opener through
 * the delegate, before the editor closes.
 */
#include "sharing/GGEditImageViewController.h"

#include <mutex>
#include <numbers>

#include "services/AssetsLibrary.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/AlertView.h"
#include "ui/Animation.h"
#include "ui/BackKey.h"
#include "ui/Button.h"
#include "ui/Control.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"
#include "widgets/ProgressPrompt.h"

namespace {

constexpr double kEditImageBarHeight = 50;
constexpr double kPreviewSide = 40;

// The mask pins a button to its end of the bar: a flexible right margin keeps it at the left edge
// when the width changes, a flexible left margin at the right edge.
std::shared_ptr<ui::Button> editImageBarButton(const char* title, const ui::Rect& frame, unsigned mask) {
    auto button = ui::Button::withType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->setAutoresizingMask(mask);
    button->setTitle(title, ui::ControlState::Normal);
    button->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    button->setTitleColor(ui::Color::lightGray(), ui::ControlState::Highlighted);
    button->titleLabel()->setFont(ui::Font::systemFont(17));
    return button;
}

// The editor's screen: the photo large in the middle, a bar at the top (back, delete) and
// one at the bottom (rotate, the small preview of what a save writes, confirm).
void buildGGEditImageViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<GGEditImageViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    const double w = screen.width();
    const double h = screen.height();
    using namespace ui::Autoresizing;

    auto root = ui::make<ui::View>(screen);
    root->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    root->setBackgroundColor(ui::Color::black());

    // The photo fills what the two bars leave: on a 320 by 480 screen it starts at y 50 and is 480
    // - 2 * 50 = 380 high.
    auto photo = ui::make<ui::ImageView>(ui::Rect{0, kEditImageBarHeight, w, h - 2 * kEditImageBarHeight});
    photo->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    photo->setContentMode(ui::ContentMode::ScaleAspectFit);
    photo->setBackgroundColor(ui::Color::clear());
    root->addSubview(photo);

    const ui::Color barColor = ui::Color::withWhite(0.1, 0.9);
    auto top = ui::make<ui::View>(ui::Rect{0, 0, w, kEditImageBarHeight});
    top->setAutoresizingMask(FlexibleWidth | FlexibleBottomMargin);
    top->setBackgroundColor(barColor);
    root->addSubview(top);
    auto bottom = ui::make<ui::View>(ui::Rect{0, h - kEditImageBarHeight, w, kEditImageBarHeight});
    bottom->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    bottom->setBackgroundColor(barColor);
    root->addSubview(bottom);

    auto back = editImageBarButton("返回", {0, 0, 70, kEditImageBarHeight}, FlexibleRightMargin);
    auto remove = editImageBarButton("删除", {w - 70, 0, 70, kEditImageBarHeight}, FlexibleLeftMargin);
    ui::markAsBackControl(back);
    top->addSubview(back);
    top->addSubview(remove);

    auto rotate = editImageBarButton("旋转", {0, 0, 70, kEditImageBarHeight}, FlexibleRightMargin);
    auto ok = editImageBarButton("确定", {w - 70, 0, 70, kEditImageBarHeight}, FlexibleLeftMargin);
    // Centred in the bar: with a width of 320 the preview starts at x (320 - 40) / 2 = 140 and y
    // (50 - 40) / 2 = 5. Both side margins are flexible, so it stays centred when the width
    // changes.
    auto preview = ui::make<ui::ImageView>(
        ui::Rect{(w - kPreviewSide) / 2, (kEditImageBarHeight - kPreviewSide) / 2, kPreviewSide, kPreviewSide});
    preview->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin);
    preview->setContentMode(ui::ContentMode::ScaleAspectFit);
    bottom->addSubview(rotate);
    bottom->addSubview(preview);
    bottom->addSubview(ok);

    // Without an owner of the expected type the views are still built, but no button does
    // anything.
    if (owner) {
        owner->setView(root);
        owner->setPhotoImageView(photo);
        owner->setTestImage(preview);
        using E = GGEditImageViewController;
        back->addTarget<E>(owner, ui::ControlEvent::TouchUpInside, [](E& e, ui::Control&) { e.backButtonAction(); });
        remove->addTarget<E>(owner, ui::ControlEvent::TouchUpInside,
                             [](E& e, ui::Control&) { e.deleteButtonAction(); });
        rotate->addTarget<E>(owner, ui::ControlEvent::TouchUpInside,
                             [](E& e, ui::Control&) { e.ratateButtonAction(); });
        ok->addTarget<E>(owner, ui::ControlEvent::TouchUpInside, [](E& e, ui::Control&) { e.okButtonAction(); });
    }
    nib.addTopLevel(root);
}

// Runs while the constructor's arguments are evaluated, so the builder is registered before the
// base class receives the name. A nib already registered under that name is kept.
const char* registeredNibName() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!ui::NibRegistry::has(GGEditImageViewController::kNibName))
            ui::NibRegistry::registerNib(GGEditImageViewController::kNibName, buildGGEditImageViewControllerNib);
    });
    return GGEditImageViewController::kNibName;
}

// Raw values of the image orientations, turned a quarter clockwise: up, right, down, left
// in turn, and the same cycle among the mirrored ones.
std::int32_t quarterTurnClockwise(std::int32_t orientation) {
    switch (orientation) {
        case 0: return 3;  // up -> right
        case 3: return 1;  // right -> down
        case 1: return 2;  // down -> left
        case 2: return 0;  // left -> up
        case 4: return 7;  // up mirrored -> right mirrored
        case 7: return 5;  // right mirrored -> down mirrored
        case 5: return 6;  // down mirrored -> left mirrored
        case 6: return 4;  // left mirrored -> up mirrored
        default: return orientation;
    }
}

// Guards the casts to the orientation enum, whose raw values here run from 0 to 7.
bool isOrientation(std::int32_t value) { return value >= 0 && value <= 7; }

}  // namespace

// The photo takes the whole screen: the status bar goes while the editor is presented.
GGEditImageViewController::GGEditImageViewController() : ui::ViewController(registeredNibName()) {
    setDress({std::nullopt, std::nullopt, true});
}

GGEditImageViewController::~GGEditImageViewController() = default;

// Callbacks of the library and of animations hold this weak pointer, so a pending one doesn't keep
// a closed editor alive.
std::weak_ptr<GGEditImageViewController> GGEditImageViewController::weakSelf() {
    return std::static_pointer_cast<GGEditImageViewController>(shared_from_this());
}

void GGEditImageViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // The photo is loaded afresh with its stored orientation, so turns made before this appearance
    // no longer count and confirming only closes.
    isRotetaImage_ = false;
    loadPhoto();
}

void GGEditImageViewController::addSpinner() {
    auto root = view();
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::WhiteLarge);
    spinner->setCenter(root->bounds().center());
    spinner->startAnimating();
    root->addSubview(spinner);
}

// Takes away all spinners at once, so whichever of a load or a turn ends first clears those of
// both.
void GGEditImageViewController::removeSpinners() {
    if (!isViewLoaded()) return;
    // A copy of the list: removing views from the parent doesn't disturb the loop.
    auto subviews = view()->subviews();
    for (const auto& v : subviews)
        if (std::dynamic_pointer_cast<ui::ActivityIndicatorView>(v)) v->removeFromSuperview();
}

void GGEditImageViewController::loadPhoto() {
    addSpinner();
    auto weak = weakSelf();
    services::AssetsLibrary::create()->assetForURL(
        alasset_,
        [weak](const std::shared_ptr<services::Asset>& asset) {
            auto self = weak.lock();
            if (!self) return;
            self->removeSpinners();
            // An address that names no asset any more shows nothing, as a failed lookup.
            if (!asset) return;
            const auto representation = asset->defaultRepresentation();
            ui::Image stored = representation.fullResolutionImage();
            ui::ImageOrientation orientation = asset->orientation();
            if (stored.isNull()) {
                // Whole, a photo over the decoder's bound (a 48-megapixel camera's) is
                // refused, and the editor stayed black: its screen-size picture, already
                // upright, shows and turns instead, no smaller than what a post sends of it.
                stored = representation.fullScreenImage();
                orientation = ui::ImageOrientation::Up;
            }
            // Later turns start from this value, so it must describe the same picture as photo_.
            // For the screen-size picture it is Up, since the stored orientation would turn an
            // upright picture again.
            self->currentOrientation_ = static_cast<std::int32_t>(orientation);
            self->photo_ = stored.withScaleAndOrientation(1.0, orientation);
            if (auto v = self->photoImageView()) v->setImage(self->photo_);
            if (auto v = self->testImage()) v->setImage(self->photo_);
        },
        [weak](const foundation::Error&) {
            if (auto self = weak.lock()) self->removeSpinners();
        });
}

// The screen that opened the editor shows the status bar again by its own dress.
void GGEditImageViewController::close() { dismissViewController(true); }

void GGEditImageViewController::backButtonAction() { close(); }

// Only asks; the deletion is reported when the alert's answer arrives in clickedButtonAtIndex.
void GGEditImageViewController::deleteButtonAction() {
    auto alert = ui::make<ui::AlertView>(ui::Rect{}, "提示", "您确定删除该照片吗？",
                                         std::static_pointer_cast<ui::AlertViewDelegate>(
                                             std::static_pointer_cast<GGEditImageViewController>(shared_from_this())),
                                         std::optional<std::string>("取消"), std::vector<std::string>{"确定"});
    alert->show();
}

// Any button but the confirming one leaves the editor open. The editor deletes nothing itself: the
// delegate gets the photo's address and its index.
void GGEditImageViewController::clickedButtonAtIndex(ui::AlertView& alert, long buttonIndex) {
    if (buttonIndex != alert.firstOtherButtonIndex()) return;
    if (auto d = delegate()) d->didDeletePhotoWithAlAsset(alasset_, selectItemIndex_);
    close();
}

// Also stores the result as the current orientation, so each call advances the photo by one turn.
// An invalid value is returned and leaves the stored one alone.
std::int32_t GGEditImageViewController::newOrientation(std::int32_t orientation) {
    if (!isOrientation(orientation)) return orientation;
    currentOrientation_ = quarterTurnClockwise(orientation);
    return currentOrientation_;
}

// Turns the two pictures by different means: the preview gets photo_ with a new orientation, the
// large view is rotated on screen. photo_ itself stays as loaded.
void GGEditImageViewController::ratateButtonAction() {
    addSpinner();
    isRotetaImage_ = true;
    const std::int32_t next = newOrientation(currentOrientation_);
    if (auto preview = testImage(); preview && !photo_.isNull() && isOrientation(next)) {
        // The orientation is the complete one, not a turn added to the last preview: a photo
        // loaded as 0 is shown with 3 after one tap and with 1 after two.
        preview->setImage(photo_.withScaleAndOrientation(1.0, static_cast<ui::ImageOrientation>(next)));
    }
    auto weak = weakSelf();
    std::weak_ptr<ui::ImageView> photoView = photoImageView_;
    ui::animate(
        kRotationDuration, 0, ui::AnimationOption::LayoutSubviews | ui::AnimationOption::CurveLinear,
        [photoView] {
            auto v = photoView.lock();
            if (!v) return;
            // Builds on the present transform, so taps add up: 90 degrees, then 180. The step must
            // stay equal to the quarter turn of the orientation, or the large photo and the
            // preview would disagree.
            v->setTransform(v->transform().rotated(std::numbers::pi / 2));
            v->setContentMode(ui::ContentMode::ScaleAspectFit);
        },
        [weak](bool) {
            if (auto self = weak.lock()) self->removeSpinners();
        });
}

void GGEditImageViewController::okButtonAction() {
    // An unturned photo needs no new picture in the album, and the delegate hears nothing.
    if (!isRotetaImage_) {
        close();
        return;
    }
    const auto orientation = isOrientation(currentOrientation_) ? static_cast<ui::ImageOrientation>(currentOrientation_)
                                                                : ui::ImageOrientation::Up;
    auto weak = weakSelf();
    // The pixels go out as loaded, with the turn carried by the orientation argument.
    services::AssetsLibrary::create()->writeImageToSavedPhotosAlbum(
        photo_, orientation, [weak](const std::string& url, const std::optional<foundation::Error>& error) {
            auto self = weak.lock();
            if (!self) return;
            // On failure the editor stays open with the turn intact, so the user can confirm again
            // or go back.
            if (error) {
                widgets::ProgressPrompt::showWarning("更换图片失败");
                return;
            }
            // The saved picture has its own address; the delegate gets it with the index of the
            // photo it belongs to.
            if (auto d = self->delegate()) d->didRotatePhotoInIndex(self->selectItemIndex_, url);
            self->close();
        });
}
