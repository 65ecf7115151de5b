/*
 * Shows the top item of a stack of navigation items: its title or title view, its bar buttons, and
 * a back button named after the item below. Changes to items, tint or images end in refresh(),
 * which rebuilds the shown views from the current state and lays them out at once. Colours and
 * images come from the bar first, then from the shared appearance, then from built-in defaults.
 * layoutSubviews() lets the buttons use up the width from both sides and gives the title what
 * remains between them. Items point back to the bar weakly, and the bar sets and clears those
 * links.
 */
#include "ui/NavigationBar.h"

#include <algorithm>
#include <cmath>

#include "foundation/Bundle.h"
#include "foundation/RunLoop.h"
#include "ui/Application.h"
#include "ui/BackKey.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Device.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationItem.h"

namespace ui {

namespace {
// Distance of the outermost items from the bar's edges: 16 points from release 7 on,
// 5 before it.
double edgeMargin() { return Device::current().systemVersionAtLeast("7.0") ? 16 : 5; }
constexpr double kItemGap = 8;
// The bar's own fill when it has no tint.
constexpr Color kDefaultFill = Color::rgb255(247, 247, 247);

// Below this the system blue is not read as text on the bar (large-text threshold).
constexpr double kReadableContrast = 3;

// Returns the width to lay out with. A view with an empty frame is first sized to fit, which
// changes its frame, so callers read the height only after this call.
double placeSize(View& v, double maxHeight) {
    Size s = v.frame().size;
    if (s.width <= 0 || s.height <= 0) {
        v.sizeToFit();
        s = v.frame().size;
    }
    (void)maxHeight;
    return s.width;
}
}  // namespace

NavigationBar::Appearance& NavigationBar::appearance() {
    static Appearance a;
    // The static flag makes the reset register once. The reset assigns into the same object, so
    // references handed out earlier stay valid.
    static const bool registered = [] {
        foundation::registerTestReset([] { a = Appearance{}; });
        return true;
    }();
    (void)registered;
    return a;
}

NavigationBar::NavigationBar() = default;
NavigationBar::~NavigationBar() {
    // Items are shared and may outlive the bar, so their links to it are cleared.
    for (auto& item : items_) item->setBar({});
}

void NavigationBar::setUp() {
    View::setUp();
    setAutoresizingMask(Autoresizing::FlexibleWidth);
    // Added first, so that it lies beneath the title and the buttons.
    background_ = make<ImageView>(bounds());
    background_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    addSubview(background_);
    titleLabel_ = make<Label>(Rect{});
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setBackgroundColor(std::nullopt);
    addSubview(titleLabel_);
    backButton_ = Button::withType(ButtonType::System);
    // The bar owns the button and the button owns this handler; a strong reference here would keep
    // the bar alive for good.
    std::weak_ptr<NavigationBar> weak = std::static_pointer_cast<NavigationBar>(self());
    backButton_->addTarget(ControlEvent::TouchUpInside, [weak](Control&) {
        auto bar = weak.lock();
        if (bar && bar->backHandler_) {
            // The copy keeps the function alive while it runs, even if the call replaces
            // backHandler_.
            auto handler = bar->backHandler_;
            handler();
        }
    });
    addSubview(backButton_);
    markAsBackControl(backButton_);
    // Comes last, because it uses the background, the title label and the back button.
    refresh();
}

// --- Items ---

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool) {
    // Old links are cleared before new ones are set, so an item found in both lists ends up
    // linked. Items must not be null.
    for (auto& item : items_) item->setBar({});
    items_ = std::move(items);
    std::weak_ptr<NavigationBar> weak = std::static_pointer_cast<NavigationBar>(self());
    for (auto& item : items_) item->setBar(weak);
    refresh();
}

std::shared_ptr<NavigationItem> NavigationBar::topItem() const { return items_.empty() ? nullptr : items_.back(); }

// The item just below the top: with A, B, C the top is C and this is B. Null with fewer than two
// items.
std::shared_ptr<NavigationItem> NavigationBar::backItem() const {
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

void NavigationBar::itemChanged(const NavigationItem*) { refresh(); }

bool NavigationBar::showsBackButton() const {
    auto top = topItem();
    // Left bar items take the back button's place, so having one hides it.
    return top && backItem() && !top->hidesBackButton() && top->leftBarButtonItems().empty();
}

// --- Appearance ---

bool NavigationBar::isTranslucent() const {
    // An explicit setting wins; otherwise the system release decides.
    if (translucent_) return *translucent_;
    return Device::current().systemVersionAtLeast("7.0");
}

std::optional<Color> NavigationBar::barTintColor() const {
    return barTintColor_ ? barTintColor_ : appearance().barTintColor;
}

void NavigationBar::setBarTintColor(std::optional<Color> c) {
    barTintColor_ = c;
    refresh();
}

void NavigationBar::setBackgroundImage(Image image, BarMetrics metrics) {
    // A null image removes the entry, so that the lookup falls through to the shared appearance
    // again.
    if (image.isNull()) backgroundImages_.erase(metrics);
    else backgroundImages_[metrics] = std::move(image);
    refresh();
}

Image NavigationBar::backgroundImage(BarMetrics metrics) const {
    // Looks up this one metric in the bar, then in the shared appearance. It does not fall back
    // from one metric to another; refresh() does that for landscape.
    if (auto it = backgroundImages_.find(metrics); it != backgroundImages_.end()) return it->second;
    const auto& shared = appearance().backgroundImages;
    if (auto it = shared.find(metrics); it != shared.end()) return it->second;
    return {};
}

Image NavigationBar::shadowImage() const { return shadowImage_.isNull() ? appearance().shadowImage : shadowImage_; }

TextAttributes NavigationBar::titleTextAttributes() const {
    if (titleTextAttributes_) return *titleTextAttributes_;
    if (appearance().titleTextAttributes) return *appearance().titleTextAttributes;
    return {};
}

void NavigationBar::setTitleTextAttributes(std::optional<TextAttributes> attributes) {
    titleTextAttributes_ = std::move(attributes);
    refresh();
}

void NavigationBar::applyTitleAttributes() {
    TextAttributes a = titleTextAttributes();
    // Attributes that are not given fall back to bold 17-point black text, and a missing shadow
    // colour takes the label's shadow away.
    titleLabel_->setFont(a.font ? *a.font : Font::boldSystemFont(17));
    titleLabel_->setTextColor(a.foregroundColor ? *a.foregroundColor : Color::black());
    titleLabel_->setShadowColor(a.shadowColor);
    if (a.shadowOffset) titleLabel_->setShadowOffset(*a.shadowOffset);
}

// Estimates the colour behind the bar's texts from one pixel, the middle of the default background
// image, laid over the fill.
Color NavigationBar::faceColor() const {
    const Color fill = barTintColor() ? *barTintColor() : kDefaultFill;
    const Image image = backgroundImage(BarMetrics::Default);
    if (image.isNull()) return fill;
    const Color top = image.pixelAt(image.pixelWidth() / 2, image.pixelHeight() / 2);
    // Blends with the colours weighted by alpha; dividing by the total alpha afterwards undoes the
    // weighting. Black at alpha 0.5 over opaque white gives 0 * 0.5 + 1 * 1 * 0.5 = 0.5 with a
    // total alpha of 1, a mid grey.
    auto over = [&](double a, double b) { return a * top.a + b * fill.a * (1 - top.a); };
    const double alpha = top.a + fill.a * (1 - top.a);
    // Nothing visible at all; returning here also avoids dividing by zero.
    if (alpha <= 0) return Color::clear();
    return Color{over(top.r, fill.r) / alpha, over(top.g, fill.g) / alpha, over(top.b, fill.b) / alpha, alpha};
}

// An explicit tint on the bar wins, then the shared one. After that system blue is used unless it
// would be hard to read on the bar's face, in which case the items take the title's colour, or
// black.
Color NavigationBar::itemTintColor() const {
    if (auto own = explicitTintColor()) return *own;
    if (appearance().tintColor) return *appearance().tintColor;
    const Color face = faceColor();
    // A face mostly see-through shows what lies behind it, which the bar cannot know.
    if (face.a < 0.5 || face.contrastWith(Color::systemBlue()) >= kReadableContrast) return Color::systemBlue();
    const TextAttributes title = titleTextAttributes();
    return title.foregroundColor ? *title.foregroundColor : Color::black();
}

void NavigationBar::tintColorDidChange() {
    View::tintColorDidChange();
    // Item views get their tint as a fixed colour in refresh(), so a new tint has to be handed out
    // again.
    refresh();
}

// --- Showing the top item ---

void NavigationBar::refresh() {
    if (!titleLabel_) return;  // before setUp
    bool landscape = isLandscape(Application::shared().statusBarOrientation());
    // The landscape image is used only if the bar or the shared appearance has one; otherwise the
    // default image serves both orientations.
    Image bg = landscape && !backgroundImage(BarMetrics::LandscapePhone).isNull()
                   ? backgroundImage(BarMetrics::LandscapePhone)
                   : backgroundImage(BarMetrics::Default);
    background_->setImage(bg);
    // The fill lies under the image in the background view, so that from release 7 it too
    // runs under the status bar with it.
    background_->setBackgroundColor(barTintColor() ? *barTintColor() : kDefaultFill);
    setBackgroundColor(Color::clear());

    // Views from the last refresh are taken out first, since the new top item may have others or
    // none. The lists remember what was added, so the bar's permanent subviews are left alone.
    for (auto& v : shownItemViews_) v->removeFromSuperview();
    shownItemViews_.clear();
    if (shownTitleView_) shownTitleView_->removeFromSuperview();
    shownTitleView_.reset();

    auto top = topItem();
    applyTitleAttributes();
    titleLabel_->setText(top ? top->title() : "");
    // The label gives way to a title view, and is also hidden when there is no item.
    titleLabel_->setHidden(!top || top->titleView() != nullptr);
    if (top && top->titleView()) {
        shownTitleView_ = top->titleView();
        addSubview(shownTitleView_);
    }
    const Color itemTint = itemTintColor();
    if (top) {
        for (const auto& list : {top->leftBarButtonItems(), top->rightBarButtonItems()}) {
            for (const auto& item : list) {
                if (auto v = item ? item->itemView() : nullptr) {
                    // A custom view keeps its own colours; a system item follows the bar
                    // unless it has a tint of its own.
                    if (!item->customView()) v->setTintColor(item->tintColor() ? item->tintColor() : itemTint);
                    addSubview(v);
                    shownItemViews_.push_back(v);
                }
            }
        }
    }
    backButton_->setTintColor(itemTint);
    backButton_->setHidden(!showsBackButton());
    if (auto back = backItem()) {
        // The system's own title speaks the app's language, like its other texts.
        std::string title = back->title().empty() ? foundation::Bundle::localizedString("Back") : back->title();
        // The title of the back item's own back button wins, then the item's title, then the
        // localized "Back".
        if (auto item = back->backBarButtonItem(); item && item->title()) title = *item->title();
        backButton_->setTitle(title, ControlState::Normal);
    }
    setNeedsLayout();
    // Lays out now rather than later, so the frames match the new content when refresh() returns.
    layoutIfNeeded();
}

void NavigationBar::layoutSubviews() {
    View::layoutSubviews();
    if (!titleLabel_) return;
    const Rect b = bounds();
    // From release 7 the bar's background also fills the status-bar strip above it.
    const double under = Device::current().systemVersionAtLeast("7.0") ? std::clamp(frame().y(), 0.0, 20.0) : 0.0;
    // The background starts above the bar by that amount. A bar 44 high at y = 20 gets a
    // background from -20 with height 64; at y = 0 nothing is added.
    background_->setFrame({b.x(), b.y() - under, b.width(), b.height() + under});
    const double midY = b.height() / 2;
    // From here on, left and right bound the width still free; each button placed narrows it.
    double left = edgeMargin();
    double right = b.width() - edgeMargin();

    if (!backButton_->isHidden()) {
        // The button reaches the bar's edge, its title where the margin puts it: a finger
        // going back lands on the edge as often as on the word.
        backButton_->setContentEdgeInsets({0, left, 0, 0});
        // Done after the insets are set, so the measured width already includes the margin.
        backButton_->sizeToFit();
        Size s = backButton_->frame().size;
        s.height = std::max(s.height, 30.0);
        backButton_->setFrame({0, midY - s.height / 2, s.width, s.height});
        // The margin is inside the button's width and the button starts at 0, so a 70-wide button
        // puts the next item at 78.
        left = s.width + kItemGap;
    }
    auto top = topItem();
    if (top) {
        for (const auto& item : top->leftBarButtonItems()) {
            auto v = item ? item->itemView() : nullptr;
            if (!v) continue;
            // A positive width on the item overrides the view's own.
            double w = item->width() > 0 ? item->width() : placeSize(*v, b.height());
            double h = v->frame().height();
            v->setFrame({left, midY - h / 2, w, h});
            left += w + kItemGap;
        }
        for (const auto& item : top->rightBarButtonItems()) {
            auto v = item ? item->itemView() : nullptr;
            if (!v) continue;
            double w = item->width() > 0 ? item->width() : placeSize(*v, b.height());
            double h = v->frame().height();
            // Right items are placed from the edge inwards, so the first in the list is the
            // outermost. In a bar 320 wide with margin 16, a 40-wide item goes to 264 and the next
            // one ends at 256.
            v->setFrame({right - w, midY - h / 2, w, h});
            right -= w + kItemGap;
        }
    }
    // The title is centred in the bar, moved (then narrowed) to stay between the items.
    auto placeCentred = [&](View& v, Size s) {
        // With a bar 320 wide and free space from 100 to 304, a 180-wide title moves from 70 to
        // 100 and keeps its width. A 240-wide one also starts at 100 and is narrowed to 204. If no
        // space is left, the width becomes 0, not negative.
        double x = (b.width() - s.width) / 2;
        if (x < left) x = left;
        if (x + s.width > right) x = std::max(left, right - s.width);
        double w = std::min(s.width, std::max(0.0, right - x));
        v.setFrame({x, midY - s.height / 2, w, s.height});
    };
    if (shownTitleView_) {
        placeCentred(*shownTitleView_, shownTitleView_->frame().size);
    } else {
        // Zero means unbounded, so this is the title's full natural size, which placeCentred may
        // then narrow.
        Size s = titleLabel_->sizeThatFits({0, 0});
        placeCentred(*titleLabel_, s);
    }
}

Size NavigationBar::sizeThatFits(const Size& size) const {
    // Takes the offered width, or the current one when none is offered; the height is fixed.
    return {size.width > 0 ? size.width : bounds().width(), kHeight};
}

void NavigationBar::didMoveToWindow() {
    View::didMoveToWindow();
    // Also called on leaving a window, when window() is null and there is nothing to refresh for.
    if (window()) refresh();
}

}  // namespace ui
