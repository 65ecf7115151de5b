/*
 * Builds and styles the controls of the profile form and runs its photo choice. The photo path has
 * three steps that must agree: showPhotoSheet lists the buttons, photoSourceForButton turns the
 * tapped index into a source, and presentPicker opens the picker for it. Nothing is kept here
 * between calls; the picker belongs to the caller.
 */
#include "shell/ProfileFields.h"

#include "ui/ActionSheet.h"
#include "ui/Application.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/Window.h"

namespace profile_fields {

namespace {

constexpr ui::Color kFieldBorder = ui::Color::rgb255(208, 208, 208);
constexpr double kFieldRadius = 6;
constexpr double kHairline = 0.5;

// Asked both when the sheet is built and when a tap is read, since the button indexes depend on
// the answer.
bool hasCamera() {
    return services::ImagePickerController::isSourceTypeAvailable(services::ImagePickerSourceType::Camera);
}

}  // namespace

void frameField(ui::View& view) {
    auto& layer = view.layer();
    layer.setBorderWidth(kHairline);
    layer.setBorderColor(kFieldBorder);
    layer.setCornerRadius(kFieldRadius);
    // Without clipping, the background and subviews would show through the rounded corners.
    layer.setMasksToBounds(true);
}

void thinLines(const std::vector<std::shared_ptr<ui::View>>& lines) {
    for (const auto& line : lines) {
        // Empty entries are skipped, so a form may pass lines its interface does not have.
        if (!line) continue;
        ui::Rect f = line->frame();
        line->setFrame({f.origin.x, f.origin.y, f.width(), kHairline});
    }
}

ui::Image inputBackground() { return ui::Image::named(kInputBackground).resizable({1, 0, 2, 0}); }

std::shared_ptr<ui::TextField> makeField(const ui::Rect& frame, const std::string& placeholder) {
    auto field = ui::make<ui::TextField>(frame);
    field->setFont(ui::Font::systemFont(15));
    field->setTextColor(ui::Color::rgb255(51, 51, 51));
    field->setPlaceholder(placeholder);
    field->setBackgroundColor(ui::Color::white());
    // An empty view 8 points wide keeps the text off the border, also while nobody is typing.
    field->setLeftView(ui::make<ui::View>(ui::Rect{0, 0, 8, frame.height()}));
    field->setLeftViewMode(ui::TextFieldViewMode::Always);
    frameField(*field);
    return field;
}

std::shared_ptr<ui::Button> makeCover(const ui::Rect& frame) {
    auto cover = ui::Button::withType(ui::ButtonType::Custom);
    cover->setFrame(frame);
    cover->setBackgroundColor(ui::Color::clear());
    return cover;
}

std::shared_ptr<ui::Button> makeTitleButton(const ui::Rect& frame, const std::string& title, bool isChoice) {
    auto button = ui::Button::withType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->setTitle(title, ui::ControlState::Normal);
    if (auto label = button->titleLabel()) label->setFont(ui::Font::systemFont(14));
    const ui::Color green = ui::Color::rgb255(56, 204, 158);
    if (isChoice) {
        button->setTitleColor(ui::Color::rgb255(102, 102, 102), ui::ControlState::Normal);
        button->setTitleColor(ui::Color::white(), ui::ControlState::Selected);
        // A single pixel is enough, as the button stretches it; using images lets the colour
        // follow the selected state.
        button->setBackgroundImage(ui::Image::filled({1, 1}, ui::Color::white()), ui::ControlState::Normal);
        button->setBackgroundImage(ui::Image::filled({1, 1}, green), ui::ControlState::Selected);
        frameField(*button);
    } else {
        button->setTitleColor(green, ui::ControlState::Normal);
    }
    return button;
}

// With null, or a button that is not in the list, all of them end up unselected and tappable.
void choose(const std::vector<std::shared_ptr<ui::Button>>& buttons, const ui::Button* chosen) {
    for (const auto& button : buttons) {
        if (!button) continue;
        const bool on = button.get() == chosen;
        button->setSelected(on);
        button->setUserInteractionEnabled(!on);
    }
}

bool isLoneBlank(std::string_view text) { return text == " "; }

void showPhotoSheet(std::weak_ptr<ui::ActionSheetDelegate> delegate) {
    std::vector<std::string> buttons;
    // The camera button comes first when there is one, which moves the album from index 0 to 1;
    // photoSourceForButton counts on this order.
    if (hasCamera()) buttons.emplace_back(kTakePhoto);
    buttons.emplace_back(kFromAlbum);
    auto sheet = ui::make<ui::ActionSheet>(ui::Rect{}, std::string(), std::move(delegate), std::string(kCancel),
                                           std::nullopt, std::move(buttons));
    sheet->showInView(ui::Application::shared().keyWindow());
}

std::optional<services::ImagePickerSourceType> photoSourceForButton(long index) {
    // With a camera, 0 is the camera and 1 the library; without one, 0 is the saved photos. Other
    // indexes, cancel among them, open nothing.
    if (hasCamera()) {
        if (index == 0) return services::ImagePickerSourceType::Camera;
        if (index == 1) return services::ImagePickerSourceType::PhotoLibrary;
        return std::nullopt;
    }
    if (index == 0) return services::ImagePickerSourceType::SavedPhotosAlbum;
    return std::nullopt;
}

void presentPicker(std::shared_ptr<services::ImagePickerController>& picker,
                   std::weak_ptr<services::ImagePickerControllerDelegate> delegate,
                   services::ImagePickerSourceType source, ui::ViewController& presenter) {
    // The delegate is taken only when the picker is made; one passed with a later call is ignored.
    if (!picker) {
        picker = ui::make<services::ImagePickerController>();
        picker->setPickerDelegate(std::move(delegate));
        picker->setAllowsEditing(true);
    }
    // Set on each call, because a reused picker still has the source of the last time.
    picker->setSourceType(source);
    presenter.presentViewController(picker, true);
}

void dismissPicker(services::ImagePickerController& picker) { picker.dismissViewController(true); }

}  // namespace profile_fields
