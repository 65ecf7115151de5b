#pragma once
// What the alternate account screens (sign-in, registration, password recovery and the
// profile form) are built of alike: their colours and font, the header bar's back button,
// the scroll view that runs under the header bar, the white input rows, the wide green
// button, and the scroll view kept clear of the keyboard.

#include <memory>
#include <string>

#include "kit/QVCompoundViewController.h"
#include "kit/QVTextField.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/ScrollView.h"

namespace account_screen {

inline constexpr const char* kFontName = "MicrosoftYaHei";
inline constexpr ui::Color kGround = ui::Color::rgb255(237, 237, 237);
inline constexpr ui::Color kHeaderColor = ui::Color::rgb255(56, 204, 158, 0.8);
inline constexpr ui::Color kButtonColor = ui::Color::rgb255(29, 192, 138);
inline constexpr ui::EdgeInsets kFieldInsets{5, 15, 5, 15};
inline constexpr double kFieldHeight = 52;

// The header bar's back button; `Screen::didBackAction` answers its tap.
std::shared_ptr<ui::Button> backButton();
template <class Screen>
std::shared_ptr<ui::Button> backButton(const std::shared_ptr<Screen>& screen) {
    auto back = backButton();
    back->addTarget<Screen>(screen, ui::ControlEvent::TouchUpInside,
                            [](Screen& me, ui::Control&) { me.didBackAction(); });
    return back;
}

// A scroll view filling the screen's view whose content rests below the header bar and
// scrolls under it; the header bar stays in front.
std::shared_ptr<ui::ScrollView> addScrollView(QVCompoundViewController& screen);

// A white input row as wide as `width` at `top`, in the screens' font.
std::shared_ptr<QVTextField> inputRow(double top, double width, const ui::EdgeInsets& insets = kFieldInsets);

// The wide green button titled `title` at `top`.
std::shared_ptr<ui::Button> wideButton(const std::string& title, double top, double width);

// The scroll view takes `height` in the keyboard's own time, so its content can be scrolled
// clear of the keyboard.
void fitScrollView(ui::ScrollView& scroll, double height, double duration);

}  // namespace account_screen
