#pragma once
// The pieces the screen bases share for the platform's navigation bar: buttons for image
// and title bar items, the release test, the title attributes and the image title view.
// Edge insets are the callers' (they differ by base and side).

#include <memory>
#include <string>

#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ViewController.h"

namespace QVBarItemSupport {

inline constexpr double kTitleButtonWidth = 64;
inline constexpr double kTitleButtonHeight = 44;
inline constexpr double kTitleViewBandHeight = 44;
// The screens' background grey (242).
inline constexpr ui::Color kBackgroundGrey = ui::Color::rgb255(242, 242, 242);
// The title colour of the pushed screens' title items (206, 248, 255).
inline constexpr ui::Color kTitleItemColor = ui::Color::rgb255(206, 248, 255);

// On the platform's light bars (rather than the app's coloured ones): the title's colour
// and the title items' colour.
inline constexpr ui::Color kLightBarTitleColor = ui::Color::rgb255(51, 51, 51);
inline constexpr ui::Color kLightBarItemColor = ui::Color::rgb255(0, 150, 210);

// "7.0" and later, compared numerically.
bool isRelease7();
// A title of at most two characters (UTF-16 units) counts as short.
bool isShortTitle(const std::string& title);

// A custom button with the named bundle image (and highlighted image, when a name is
// given), sized to the normal image (zero when the image is missing).
std::shared_ptr<ui::Button> imageButton(const std::string& normalName, const std::string& highlightName);
std::shared_ptr<ui::Button> imageButton(const ui::Image& normal, const ui::Image& highlight);
// A custom 64 x 44 button with the title in `font` and `color` for the normal state.
std::shared_ptr<ui::Button> titleButton(const std::string& title, const ui::Font& font, const ui::Color& color);
// The button wrapped in a custom-view bar item.
std::shared_ptr<ui::BarButtonItem> barItem(const std::shared_ptr<ui::Button>& button);

// Bold 17-point titles in `color` with a clear shadow on the controller's navigation bar
// (the setting stays with the bar).
void setTitleAttributes(ui::ViewController& controller, const ui::Color& color);
// The back chevron: white for the coloured bars, dark for the light ones.
inline constexpr const char* kBackNormalImage = "btn_back_normal";
inline constexpr const char* kBackSelectedImage = "btn_back_selected";
inline constexpr const char* kBackDarkNormalImage = "btn_back_dark_normal";
inline constexpr const char* kBackDarkSelectedImage = "btn_back_dark_selected";
// A left item wearing the back chevron, or a composer's close cross, is its screen's way
// back (ui/BackKey.h), whatever its block does (it may ask first): marks the button so when
// `normalName` is one of them.
void markWhenWayBack(const std::shared_ptr<ui::Button>& button, const std::string& normalName);

// The composers' white bar pictures (close, publish, next) and their light-bar twins.
struct BarPictureTwin {
    const char* onColouredBar;
    const char* onLightBar;
};
inline constexpr BarPictureTwin kBarPictureTwins[] = {
    {"btn_nav_cancle_normal", "btn_nav_cancle_dark"},
    {"btn_nav_post_normal", "btn_nav_post_dark"},
    {"btn_nav_next_normal", "btn_nav_next_dark"},
};

// Whether the controller's navigation bar is a light one; false without a bar.
bool hasLightBar(ui::ViewController& controller);
// The white title, the title items in `itemColor` (the screen base's), the white back
// chevron and the white composer pictures made for the coloured bars would vanish on a
// light bar: there they take the light bar's colours, the dark chevron and the pictures'
// light-bar twins, and on a coloured bar their own again. Other pictures and colours stay.
void matchBarFaces(ui::ViewController& controller, const ui::Color& itemColor);
// The named image, centred in the 44-point band, as the navigation item's title view.
void setTitleImage(ui::ViewController& controller, const std::string& imageName);

}  // namespace QVBarItemSupport
