#pragma once
// What the profile form and its rows share: the framed look of their fields, the hairlines,
// the stretched input background, the photo sheet with its picker, and the input filter
// that refuses a lone blank.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/ImagePickerController.h"
#include "services/ImagePickerControllerDelegate.h"
#include "ui/ActionSheetDelegate.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/TextField.h"
#include "ui/View.h"
#include "ui/ViewController.h"

namespace profile_fields {

inline constexpr const char* kInputBackground = "bg_input_border";
inline constexpr const char* kTakePhoto = "拍照";
inline constexpr const char* kFromAlbum = "从手机相册选择";
inline constexpr const char* kCancel = "取消";

// A 0.5-point grey border with rounded corners, clipped.
void frameField(ui::View& view);
// Lines made 0.5 points high.
void thinLines(const std::vector<std::shared_ptr<ui::View>>& lines);
// The input background stretched between its caps.
ui::Image inputBackground();
// A typed text that is one blank and nothing else.
bool isLoneBlank(std::string_view text);

// --- Pieces of the interfaces ---
// A framed field with a placeholder, on white.
std::shared_ptr<ui::TextField> makeField(const ui::Rect& frame, const std::string& placeholder);
// A clear button laid over a field that opens a chooser instead of taking typing.
std::shared_ptr<ui::Button> makeCover(const ui::Rect& frame);
// A titled button; a choice button turns green with white text while selected.
std::shared_ptr<ui::Button> makeTitleButton(const ui::Rect& frame, const std::string& title, bool isChoice);
// Selects `chosen` among `buttons`: the chosen one is selected and takes no more taps.
void choose(const std::vector<std::shared_ptr<ui::Button>>& buttons, const ui::Button* chosen);

// The photo sheet, shown in the key window: take a photo (with a camera) or choose one.
void showPhotoSheet(std::weak_ptr<ui::ActionSheetDelegate> delegate);
// The source that a button of that sheet opens; nullopt for cancel.
std::optional<services::ImagePickerSourceType> photoSourceForButton(long index);
// Makes the picker once (editing allowed, reporting to `delegate`) and has `presenter`
// present it for `source`.
void presentPicker(std::shared_ptr<services::ImagePickerController>& picker,
                   std::weak_ptr<services::ImagePickerControllerDelegate> delegate,
                   services::ImagePickerSourceType source, ui::ViewController& presenter);
// Dismisses the picker: the presenting screen's dress gives the status bar its style back.
void dismissPicker(services::ImagePickerController& picker);

}  // namespace profile_fields
