/*
 * Builds the buttons and title pieces for navigation bars and recolours them when a bar turns
 * light or coloured. No record is kept of which face a button wears: matchBarFaces compares its
 * current picture and title colour with the known ones and swaps only on a match. Repeating the
 * call on an unchanged bar therefore changes nothing, and a button with its own picture and colour
 * is left alone.
 */
#include "kit/QVBarItemSupport.h"

#include "foundation/Strings.h"
#include "ui/AttributedString.h"
#include "ui/BackKey.h"
#include "ui/Device.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/View.h"

namespace QVBarItemSupport {

namespace {

// The bars push an image button's picture past its right edge, nearer the screen's edge:
// the button answers wherever its picture shows, not only inside its frame.
class BarImageButton : public ui::Button {
  public:
    BarImageButton() : ui::Button(ui::ButtonType::Custom) {}
    // Widens the touch area to the union of the frame and the rectangle the picture is laid out
    // in, so insets that move the picture also move where it answers.
    bool pointInside(ui::Point p, const ui::Event* event) const override {
        return ui::Button::pointInside(p, event) || imageRectForContentRect(contentRectForBounds(bounds())).contains(p);
    }
};

}  // namespace

bool isRelease7() { return ui::Device::current().systemVersionAtLeast("7.0"); }

// Counts UTF-16 units, not bytes: "取消" is six bytes in UTF-8 but two units, hence short.
bool isShortTitle(const std::string& title) { return foundation::utf16Length(title) <= 2; }

std::shared_ptr<ui::Button> imageButton(const std::string& normalName, const std::string& highlightName) {
    // An empty highlight name becomes an empty image, for which the overload below sets no
    // highlighted picture.
    return imageButton(ui::Image::named(normalName),
                       highlightName.empty() ? ui::Image() : ui::Image::named(highlightName));
}

std::shared_ptr<ui::Button> imageButton(const ui::Image& normal, const ui::Image& highlight) {
    const ui::Size size = normal ? normal.size() : ui::Size{0, 0};
    std::shared_ptr<ui::Button> button = ui::make<BarImageButton>(ui::Rect{0, 0, size.width, size.height});
    button->setImage(normal, ui::ControlState::Normal);
    if (highlight) button->setImage(highlight, ui::ControlState::Highlighted);
    return button;
}

std::shared_ptr<ui::Button> titleButton(const std::string& title, const ui::Font& font, const ui::Color& color) {
    auto button = ui::make<ui::Button>(ui::Rect{0, 0, kTitleButtonWidth, kTitleButtonHeight}, ui::ButtonType::Custom);
    button->setTitle(title, ui::ControlState::Normal);
    button->titleLabel()->setFont(font);
    button->setTitleColor(color, ui::ControlState::Normal);
    return button;
}

std::shared_ptr<ui::BarButtonItem> barItem(const std::shared_ptr<ui::Button>& button) {
    return ui::BarButtonItem::withCustomView(button);
}

void setTitleAttributes(ui::ViewController& controller, const ui::Color& color) {
    auto nav = controller.navigationController();
    if (!nav) return;
    // Starts from blank attributes, so this replaces whatever title attributes the bar had;
    // matchBarFaces instead edits the existing ones and keeps their font and shadow.
    ui::TextAttributes attributes;
    attributes.foregroundColor = color;
    attributes.shadowColor = ui::Color::clear();
    attributes.font = ui::Font::boldSystemFont(17);
    nav->navigationBar()->setTitleTextAttributes(attributes);
}

bool hasLightBar(ui::ViewController& controller) {
    auto nav = controller.navigationController();
    auto bar = nav ? nav->navigationBar() : nullptr;
    if (!bar) return false;
    const ui::Color face = bar->faceColor();
    // Weighted brightness from 0 to 1, with green counting most. White gives 1; (0.2, 0.8, 0.6)
    // gives about 0.6 and counts as coloured. A face with alpha of 0.5 or less is not light,
    // whatever its colour.
    const double lightness = 0.299 * face.r + 0.587 * face.g + 0.114 * face.b;
    // The app's green and blue bars are about 0.6 to 0.66; the light bars above 0.9.
    return face.a > 0.5 && lightness > 0.8;
}

void matchBarFaces(ui::ViewController& controller, const ui::Color& itemColor) {
    auto nav = controller.navigationController();
    auto bar = nav ? nav->navigationBar() : nullptr;
    if (!bar) return;
    const bool light = hasLightBar(controller);
    // The title's colour stays with the bar: a coloured bar takes its white back.
    ui::TextAttributes title = bar->titleTextAttributes();
    // Only the colour that belongs to the other kind of bar is replaced; a title in a third colour
    // stays.
    if (title.foregroundColor == (light ? ui::Color::white() : kLightBarTitleColor)) {
        title.foregroundColor = light ? kLightBarTitleColor : ui::Color::white();
        bar->setTitleTextAttributes(title);
    }
    // Row 0 is the white pair, row 1 the dark pair, each as normal then highlighted. On a light
    // bar `made` is the white row to look for and `wanted` the dark row to put in; on a coloured
    // bar they change places.
    const ui::Image chevrons[2][2] = {
        {ui::Image::named(kBackNormalImage), ui::Image::named(kBackSelectedImage)},
        {ui::Image::named(kBackDarkNormalImage), ui::Image::named(kBackDarkSelectedImage)}};
    const auto& made = chevrons[light ? 0 : 1];
    const auto& wanted = chevrons[light ? 1 : 0];
    auto item = controller.navigationItem();
    for (const auto& barItem : {item->leftBarButtonItem(), item->rightBarButtonItem()}) {
        // An absent item, or one whose custom view is not a button, gives null here and is
        // skipped.
        auto button = barItem ? std::dynamic_pointer_cast<ui::Button>(barItem->customView()) : nullptr;
        if (!button) continue;
        // The made[0] test matters when the chevron picture is missing: an empty image could
        // otherwise match a title button without a picture and give it a chevron.
        if (made[0] && button->imageForState(ui::ControlState::Normal) == made[0]) {
            button->setImage(wanted[0], ui::ControlState::Normal);
            button->setImage(wanted[1], ui::ControlState::Highlighted);
        }
        for (const auto& twin : kBarPictureTwins) {
            const ui::Image from = ui::Image::named(light ? twin.onColouredBar : twin.onLightBar);
            // Swaps only the normal picture; a highlighted one set earlier stays, unlike with the
            // chevron above.
            if (from && button->imageForState(ui::ControlState::Normal) == from)
                button->setImage(ui::Image::named(light ? twin.onLightBar : twin.onColouredBar),
                                 ui::ControlState::Normal);
        }
        // Titles are recognised by exact colour, so itemColor must be the colour the buttons were
        // made with. With another value, a title is not recoloured on a light bar, and on the way
        // back it would take that other colour.
        if (button->titleColorForState(ui::ControlState::Normal) == (light ? itemColor : kLightBarItemColor))
            button->setTitleColor(light ? kLightBarItemColor : itemColor, ui::ControlState::Normal);
    }
}

void setTitleImage(ui::ViewController& controller, const std::string& imageName) {
    const ui::Image image = ui::Image::named(imageName);
    const ui::Size size = image ? image.size() : ui::Size{0, 0};
    const double viewWidth = controller.view()->frame().size.width;
    // Centres by the controller's view width: an image of 100 by 20 in a view 320 wide gets the
    // origin (110, 12). A missing image gives a view of zero size, which still becomes the title
    // view.
    auto imageView = ui::make<ui::ImageView>(
        ui::Rect{(viewWidth - size.width) / 2, (kTitleViewBandHeight - size.height) / 2, size.width, size.height});
    imageView->setImage(image);
    imageView->setContentMode(ui::ContentMode::Center);
    controller.navigationItem()->setTitleView(imageView);
}

void markWhenWayBack(const std::shared_ptr<ui::Button>& button, const std::string& normalName) {
    // Relies on the close pair being the first entry of kBarPictureTwins; reordering that table
    // would mark a different picture as the way back.
    const BarPictureTwin& close = kBarPictureTwins[0];
    // Both the white and the dark names are listed, so a button made directly with the light-bar
    // picture is marked too. The match is on the name given at creation, so later picture swaps do
    // not matter.
    for (const char* name : {kBackNormalImage, kBackDarkNormalImage, close.onColouredBar, close.onLightBar}) {
        if (normalName == name) {
            ui::markAsBackControl(button);
            return;
        }
    }
}

}  // namespace QVBarItemSupport
