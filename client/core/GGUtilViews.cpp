// GGUtil: image makers, bar and table dressing, label measuring, class properties, alerts
// and the progress prompt operations.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/GGUtil.h"
#include "core/OutsideText.h"
#include "core/QVClass.h"
#include "foundation/Bundle.h"
#include "foundation/Random.h"
#include "foundation/Value.h"
#include "services/MessageComposeViewController.h"
#include "ui/AlertView.h"
#include "ui/Device.h"
#include "ui/GraphicsContext.h"
#include "ui/ImageView.h"
#include "ui/Layer.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/Path.h"
#include "ui/Rendering.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextLayout.h"
#include "ui/ViewController.h"
#include "widgets/ProgressPrompt.h"

using foundation::Value;

namespace {

// Makes and reshapes images, dresses bars and tables, measures labels, walks the registered
// properties of an object and drives the progress prompt. The helpers keep no state of their own
// between calls; what must be found again is carried by the views, such as the tag on an old bar
// background. For prompts, progressHUD supplies the object, the show operations fill and display
// it, and those with a final message also schedule its hiding. The prompt operations end by
// enabling the owner's navigation bar again, even when there is no prompt.
constexpr int kLegacyBarBackgroundTag = 999;

// These four orientations are quarter turns, so the upright picture has the width and height of
// the stored one exchanged.
bool isOrientationSideways(ui::ImageOrientation o) {
    using enum ui::ImageOrientation;
    return o == Left || o == Right || o == LeftMirrored || o == RightMirrored;
}

// What a message argument of the prompt operations counts as: a non-empty text.
std::optional<std::string> messageText(const Value& message) {
    // The value is turned into text first, so anything that yields no string, or an empty one,
    // counts as no message.
    const Value text = message.stringValue();
    if (!text.isString() || text.str().empty()) return std::nullopt;
    return text.str();
}

// An owner outside a navigation controller, or one without a bar, is left alone.
void enableOwnerNavigationBar(ui::ViewController& owner) {
    if (auto nav = owner.navigationController()) {
        if (auto bar = nav->navigationBar()) bar->setUserInteractionEnabled(true);
    }
}

std::shared_ptr<ui::View> imageViewNamed(std::string_view name) {
    return std::make_shared<ui::ImageView>(ui::Image::named(name));
}

// The prompt with a message and a custom view, hidden after a second; without a message
// it hides at once.
void showCustomMessage(const Value& message, const std::shared_ptr<widgets::ProgressPrompt>& hub,
                       ui::ViewController& owner, const std::function<std::shared_ptr<ui::View>()>& customView) {
    // The view maker runs only when there is a text to show, so no image is loaded for a prompt
    // that is just being hidden. View, mode and label are set before show, so the prompt appears
    // with its final content. The bar is enabled below in either case.
    if (hub) {
        if (auto text = messageText(message)) {
            hub->setCustomView(customView());
            hub->setMode(widgets::ProgressPrompt::Mode::CustomView);
            hub->setLabelText(*text);
            hub->show(true);
            hub->hide(true, 1.0);
        } else {
            hub->hide(true);
        }
    }
    enableOwnerNavigationBar(owner);
}

}  // namespace

// ----- Images -----

ui::Image GGUtil::scaleAndRotateImage(const ui::Image& image, ui::Size maxSize) {
    if (!image) return {};
    const double w = image.pixelWidth();
    const double h = image.pixelHeight();
    ui::Size out{w, h};
    // Only a picture over the limit in some direction is scaled, never a smaller one enlarged. The
    // side that is relatively longer takes the limit and the other follows from the ratio: 2000 x
    // 1000 into 640 x 640 has ratio 2 against 1, so it becomes 640 x 320.
    if (w > maxSize.width || h > maxSize.height) {
        const double ratio = w / h;
        if (ratio > maxSize.width / maxSize.height) {
            out = {maxSize.width, maxSize.width / ratio};
        } else {
            out = {maxSize.height * ratio, maxSize.height};
        }
    }
    // The size was worked out from the pixels before turning, while the resize below works on the
    // upright copy. For a sideways picture 640 x 320 must therefore become 320 x 640, or the
    // result would be stretched.
    if (isOrientationSideways(image.orientation())) std::swap(out.width, out.height);
    // Scale 1 makes one point equal one pixel, so the computed size is the pixel size of the
    // result.
    return image.upright().withScaleAndOrientation(1, ui::ImageOrientation::Up).resized(out, 1);
}

ui::Image GGUtil::imageWithColor(const ui::Color& color) { return ui::Image::filled({1, 1}, color, 1); }

ui::Image GGUtil::imageAlpha(const ui::Image& image) {
    if (!image) return {};
    const ui::Rect rect{{0, 0}, image.size()};
    // The context must not be opaque: the blend below reads the alpha the picture leaves behind,
    // and an opaque one would turn the whole rectangle white.
    ui::ImageContext bitmap(rect.size, false, image.scale());
    ui::GraphicsContext& ctx = bitmap.context();
    ctx.drawImage(image, rect);
    // White kept only where the picture has coverage: the picture is the mask.
    ctx.setBlendMode(ui::BlendMode::SourceIn);
    ctx.setFillColor(ui::Color::white());
    ctx.fillRect(rect);
    return bitmap.image();
}

ui::Image GGUtil::imageMono(const ui::Image& image) {
    if (!image) return {};
    const ui::Size size = image.size();
    // No alpha: what is transparent in the picture ends up black, as in a grey bitmap.
    ui::ImageContext colour(size, true, 1);
    colour.context().setInterpolationQuality(ui::InterpolationQuality::High);
    colour.context().drawImage(image, ui::Rect{{0, 0}, size});
    const ui::Image source = colour.image();

    ui::ImageContext grey(size, true, 1);
    ui::GraphicsContext& ctx = grey.context();
    ctx.setShouldAntialias(false);
    const int width = source.pixelWidth();
    const int height = source.pixelHeight();
    // The brightness weights add up to 1, so levels run from 0 to 255. Pure red gives 0.299 * 255
    // = 76.2, rounded to 76; pure green gives 150 and pure blue 29.
    auto level = [&source](int x, int y) {
        const ui::Color c = source.pixelAt(x, y);
        return std::lround((0.299 * c.r + 0.587 * c.g + 0.114 * c.b) * 255.0);
    };
    for (int y = 0; y < height; ++y) {
        int x = 0;
        // Neighbouring pixels of equal level in a row are painted as one rectangle, which saves
        // fill calls. A row with levels 76 76 76 150 takes two fills: width 3 at x 0, then width 1
        // at x 3. Since end starts at x + 1, each round moves on by at least one pixel.
        while (x < width) {
            const long g = level(x, y);
            int end = x + 1;
            while (end < width && level(end, y) == g) ++end;
            ctx.setFillColor(ui::Color::rgb255(g, g, g));
            ctx.fillRect(ui::Rect{static_cast<double>(x), static_cast<double>(y), static_cast<double>(end - x), 1});
            x = end;
        }
    }
    return grey.image();
}

ui::Image GGUtil::makeAShotWithView(ui::View& view) {
    const ui::Size size = view.bounds().size;
    // A view without area cannot be rendered and yields an empty image.
    if (size.width <= 0 || size.height <= 0) return {};
    ui::ImageContext bitmap(size, true, ui::Screen::main().scale());
    ui::renderViewInContext(view, bitmap.context());
    return bitmap.image();
}

ui::Size GGUtil::getScaleRect(ui::Size size, ui::Size targetSize) {
    // The larger quotient belongs to the side that limits the fit. 200 x 100 into 50 x 50 gives
    // max(4, 2) = 4, so 50 x 25; 10 x 20 into 100 x 100 gives 0.2, so 50 x 100.
    const double ratio = std::max(size.width / targetSize.width, size.height / targetSize.height);
    // A zero target side makes the quotient infinite and an empty size makes it 0; the size then
    // comes back unchanged instead of being divided by such a value.
    if (!std::isfinite(ratio) || ratio <= 0) return size;
    return {size.width / ratio, size.height / ratio};
}

ui::Color GGUtil::randomColor() {
    auto& random = foundation::Random::shared();
    const double r = random.uniform();
    const double g = random.uniform();
    const double b = random.uniform();
    return {r, g, b, 1};
}

// ----- Views and bars -----

void GGUtil::setNavBarBackGround(ui::NavigationBar& bar, std::string_view imageName) {
    // Below system version 5.0 the bar gets its picture as an image view at the very back, under
    // the bar's other subviews. The tag lets the next call find and remove the earlier picture, so
    // they do not stack up.
    if (getSystemVersionAsAnInteger() < 50000) {
        if (auto old = bar.viewWithTag(kLegacyBarBackgroundTag)) old->removeFromSuperview();
        auto background = std::make_shared<ui::ImageView>(ui::Image::named(imageName));
        background->setTag(kLegacyBarBackgroundTag);
        bar.insertSubview(background, 0);
    } else {
        bar.setBackgroundImage(ui::Image::named(imageName), ui::BarMetrics::Default);
    }
    bar.setTintColor(ui::Color::rgb255(10, 124, 203));
}

void GGUtil::configNavigationBar(ui::NavigationBar& bar) {
    // An empty shadow image hides the bar's bottom line.
    if (ui::Device::current().systemVersionAtLeast("6.0")) bar.setShadowImage(ui::Image::blank({1, 1}));
    configLayer(bar.layer(), bar.bounds());
    bar.setBackgroundImage(ui::Image::named("nav_bg"), ui::BarMetrics::Default);
}

// The shadow path is built from the bounds passed in, so call this again after the layer changes
// size. Masking is off because the shadow lies outside the bounds and would be cut away.
void GGUtil::configLayer(ui::Layer& layer, const ui::Rect& bounds) {
    layer.setMasksToBounds(false);
    layer.setShadowPath(ui::Path::withRect(bounds));
    layer.setShadowColor(ui::Color::black());
    layer.setShadowRadius(1);
    layer.setShadowOpacity(0.5);
    layer.setShadowOffset({1, 1});
}

// Adds a border and a fainter shadow than configLayer. The shadow outline comes from the view's
// bounds at the time of the call, so size the view first.
void GGUtil::configAvatar(ui::View& view, const ui::Color& borderColor, double borderWidth) {
    ui::Layer& layer = view.layer();
    layer.setBorderColor(borderColor);
    layer.setBorderWidth(borderWidth);
    layer.setMasksToBounds(false);
    layer.setShadowPath(ui::Path::withRect(view.bounds()));
    layer.setShadowColor(ui::Color::black());
    layer.setShadowRadius(1);
    layer.setShadowOpacity(0.2);
    layer.setShadowOffset({0.5, 0.5});
}

// The colour goes to the navigation controller's view, not the controller's own; without a
// navigation controller nothing changes.
void GGUtil::setTableViewBackgroundColor(ui::ViewController& controller) {
    if (auto nav = controller.navigationController()) {
        // The system's grouped-table background.
        nav->view()->setBackgroundColor(ui::Color::rgb255(239, 239, 244));
    }
}

void GGUtil::setTableViewBackgroundImage(ui::TableView& table) {
    table.setBackgroundView(imageViewNamed("new_ditu.png"));
}

void GGUtil::setTableViewBackgroundImage(ui::TableView& table, std::string_view name) {
    table.setBackgroundView(imageViewNamed(fmt::format("{}.png", name)));
}

void GGUtil::setViewBackgroundColor(ui::ViewController& controller) {
    controller.view()->setBackgroundColor(ui::Color::white());
}

void GGUtil::cleanCellFooter(ui::TableView& table) { table.setTableFooterView(ui::make<ui::View>()); }

std::shared_ptr<ui::TableViewCell> GGUtil::emptyCellForTable(ui::TableView& table) {
    static const std::string kIdentifier = "EmptyCell";
    // A reused cell is returned as it is. It was registered under this identifier, so other code
    // using the same identifier on the table would share these cells.
    if (auto cell = table.dequeueReusableCellWithIdentifier(kIdentifier)) return cell;
    auto cell = ui::TableViewCell::withStyle(ui::TableViewCellStyle::Default, kIdentifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

double GGUtil::calculateLabelWidth(const Value& text, const ui::Font& font, double height) {
    if (text.isNilOrNull()) return 0;
    return ui::sizeWithFont(outside_text::shown(text), font, {0, height}).width;
}

double GGUtil::calculateLabelHeight(const Value& text, const ui::Font& font, double width) {
    if (text.isNilOrNull()) return 0;
    return ui::sizeWithFont(outside_text::shown(text), font, {width, 0}).height;
}

// ----- Class properties -----

Value GGUtil::getClassPropertys(const foundation::Object& object) {
    foundation::Dictionary out;
    if (const QVClass* described = QVClass::classOf(object)) {
        for (const QVClass::Property& p : described->properties()) {
            // Scalar codes are one letter; "@" is the untyped object.
            const bool named = p.type.size() > 1;
            // Only a type text longer than one character is a class name; a one-letter code or "@"
            // is stored as an empty string, so the property still appears in the result.
            out.insert_or_assign(p.name, Value(named ? p.type : std::string()));
        }
    }
    return Value(std::move(out));
}

void GGUtil::allTextResignFirstResponder(const foundation::Object& object, std::string_view className) {
    const QVClass* described = QVClass::classOf(object);
    if (!described) return;
    for (const QVClass::Property& p : described->properties()) {
        // The declared type must match the name exactly, so a property declared as a subclass is
        // passed over. Properties without a getter cannot be read and are skipped as well.
        if (p.type != className || !p.get) continue;
        // A property whose value is not a responder gives a null cast and is skipped.
        if (auto responder = p.get(object).as<ui::Responder>()) responder->resignFirstResponder();
    }
}

// ----- Alerts and prompts -----

void GGUtil::showAlert(const std::string& message, const std::string& title) {
    auto alert = ui::make<ui::AlertView>(ui::Rect{}, title, message, std::weak_ptr<ui::AlertViewDelegate>(),
                                         foundation::Bundle::localizedString("OK"), std::vector<std::string>{});
    alert->show();
}

bool GGUtil::canSendSMS() {
    // The composer class is always there in this platform; only the device may lack SMS.
    if (services::MessageComposeViewController::canSendText()) return true;
    showAlert(foundation::Bundle::localizedString("Device can not use SMS."),
              foundation::Bundle::localizedString("Warning"));
    return false;
}

std::shared_ptr<widgets::ProgressPrompt> GGUtil::progressHUD(std::shared_ptr<widgets::ProgressPrompt> hub,
                                                             ui::ViewController& owner) {
    // A prompt passed in comes back with its settings untouched. Callers should keep the returned
    // one and pass it in next time, since each call with null adds another prompt to the view. The
    // new prompt is only added here; a show operation must follow to display it.
    if (!hub) {
        auto host = owner.view();
        hub = widgets::ProgressPrompt::forView(host);
        hub->setMinSize({100, 100});
        hub->setMinShowTime(1);
        hub->setCustomView(imageViewNamed("37x-Checkmark.png"));
        host->addSubview(hub);
        host->bringSubviewToFront(hub.get());
    }
    enableOwnerNavigationBar(owner);
    return hub;
}

void GGUtil::showProgressHUDWithMessage(const Value& message, const std::shared_ptr<widgets::ProgressPrompt>& hub,
                                        ui::ViewController& owner) {
    if (hub) {
        // Views added since the prompt was made may cover it, so it is raised again before it
        // shows.
        if (auto host = hub->superview()) host->bringSubviewToFront(hub.get());
        // Without a message the label is cleared, so the text of an earlier use does not linger.
        // Nothing here schedules hiding: the caller ends the prompt with hideProgressHUD or one of
        // the message operations.
        hub->setLabelText(messageText(message).value_or(""));
        hub->setMode(widgets::ProgressPrompt::Mode::Indeterminate);
        hub->show(true);
    }
    enableOwnerNavigationBar(owner);
}

void GGUtil::hideProgressHUD(bool animated, const std::shared_ptr<widgets::ProgressPrompt>& hub,
                             ui::ViewController& owner) {
    if (hub) hub->hide(animated);
    enableOwnerNavigationBar(owner);
}

void GGUtil::showProgressHUDCompleteMessage(const Value& message, const std::shared_ptr<widgets::ProgressPrompt>& hub,
                                            int mode, ui::ViewController& owner) {
    if (hub) {
        if (auto text = messageText(message)) {
            // A prompt already on screen, such as one showing progress, changes its content in
            // place and is not shown a second time.
            if (!hub->isVisible()) hub->show(true);
            hub->setLabelText(*text);
            // The number is held within 0 to 5 before the cast: -1 becomes 0 and 9 becomes 5.
            hub->setMode(static_cast<widgets::ProgressPrompt::Mode>(std::clamp(mode, 0, 5)));
            hub->hide(true, 1.0);
        } else {
            hub->hide(true);
        }
    }
    enableOwnerNavigationBar(owner);
}

void GGUtil::showProgressHUDWarningMessage(const Value& message, const std::shared_ptr<widgets::ProgressPrompt>& hub,
                                           ui::ViewController& owner) {
    showCustomMessage(message, hub, owner, [] {
        // The icon sits inside a 98 x 98 holder, so the custom view's frame comes from the holder
        // and not from the image.
        auto holder = ui::make<ui::View>(ui::Rect{0, 0, 98, 98});
        holder->addSubview(imageViewNamed("chat_volume_warning.png"));
        return holder;
    });
}

void GGUtil::showProgressHUDSuccessMessage(const Value& message, const std::shared_ptr<widgets::ProgressPrompt>& hub,
                                           ui::ViewController& owner) {
    showCustomMessage(message, hub, owner, [] { return imageViewNamed("mb_success.png"); });
}

void GGUtil::showProgressHUDErrorMessage(const Value& message, const std::shared_ptr<widgets::ProgressPrompt>& hub,
                                         ui::ViewController& owner) {
    showCustomMessage(message, hub, owner, [] { return imageViewNamed("mb_error.png"); });
}
