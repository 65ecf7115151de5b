/*
 * Keeps two lists matched by index: the items, and the slots of views that show them. setItems
 * replaces both through rebuild; changes to the selection, the looks or a single item go through
 * refresh, which copies the current state into the views and lays them out at once. A look not set
 * on the bar falls back to the shared appearance(). A tap goes from a slot's button to the
 * selection handler and does not itself change the selection. Until setUp has made the background,
 * refresh does nothing.
 */
#include "ui/TabBar.h"

#include <algorithm>
#include <cmath>

#include "foundation/RunLoop.h"
#include "ui/Control.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/TabBarItem.h"

namespace ui {

namespace {
constexpr double kBadgeHeight = 18;
constexpr double kTitleFontSize = 10;
const Color kNormalTitleColor = Color::rgb255(146, 146, 146);
}  // namespace

TabBar::Appearance& TabBar::appearance() {
    static Appearance a;
    // The static initialiser runs once, so the reset is registered a single time however often
    // appearance() is called. Bars already made show a changed appearance at their next refresh.
    static const bool registered = [] {
        foundation::registerTestReset([] { a = Appearance{}; });
        return true;
    }();
    (void)registered;
    return a;
}

TabBar::TabBar() = default;
// Items are shared and may outlive the bar, so their link back to it is cleared here.
TabBar::~TabBar() {
    for (auto& item : items_) item->setBar({});
}

void TabBar::setUp() {
    View::setUp();
    setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleTopMargin);
    background_ = make<ImageView>(bounds());
    addSubview(background_);
    shadow_ = make<ImageView>(Rect{});
    addSubview(shadow_);
    // Comes last because refresh takes background_ as the sign that setUp has run and then uses
    // shadow_ unchecked.
    refresh();
}

// --- Items ---

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool) {
    // Read before the list is cleared, since the selection is stored as an index into it. The same
    // item is looked up again below, so it stays selected even at a new position.
    auto selected = selectedItem();
    // The old items are released before the new ones are linked; in the other order an item
    // present in both lists would end up without a bar.
    for (auto& item : items_) item->setBar({});
    items_.clear();
    // Null entries are dropped, so indexes count the kept items: {A, null, B} puts B at 1.
    for (auto& item : items)
        if (item) items_.push_back(std::move(item));
    std::weak_ptr<TabBar> weak = std::static_pointer_cast<TabBar>(self());
    for (auto& item : items_) item->setBar(weak);
    selected_.reset();
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == selected) selected_ = i;
    // Runs after items_ and selected_ are settled, because the buttons and their selected look are
    // derived from both.
    rebuild();
}

std::shared_ptr<TabBarItem> TabBar::selectedItem() const {
    return selected_ && *selected_ < items_.size() ? items_[*selected_] : nullptr;
}

void TabBar::setSelectedItem(const std::shared_ptr<TabBarItem>& item) {
    selected_.reset();
    // There is no early exit, so if an item is in the list twice the last position wins.
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (item && items_[i] == item) selected_ = i;
    refresh();
}

// Which item changed does not matter: every slot is refreshed.
void TabBar::itemChanged(const TabBarItem*) { refresh(); }

// --- Appearance ---

Image TabBar::backgroundImage() const {
    // A null image means "not set here", so setting a null image on the bar brings the shared one
    // back. The other looks follow the same rule, the colours with nullopt.
    return backgroundImage_.isNull() ? appearance().backgroundImage : backgroundImage_;
}
void TabBar::setBackgroundImage(Image image) {
    backgroundImage_ = std::move(image);
    refresh();
}
Image TabBar::selectionIndicatorImage() const {
    return selectionIndicatorImage_.isNull() ? appearance().selectionIndicatorImage : selectionIndicatorImage_;
}
void TabBar::setSelectionIndicatorImage(Image image) {
    selectionIndicatorImage_ = std::move(image);
    refresh();
}
Image TabBar::shadowImage() const { return shadowImage_.isNull() ? appearance().shadowImage : shadowImage_; }
void TabBar::setShadowImage(Image image) {
    shadowImage_ = std::move(image);
    refresh();
}
std::optional<Color> TabBar::barTintColor() const { return barTintColor_ ? barTintColor_ : appearance().barTintColor; }
void TabBar::setBarTintColor(std::optional<Color> c) {
    barTintColor_ = c;
    refresh();
}
std::optional<Color> TabBar::selectedImageTintColor() const {
    return selectedImageTintColor_ ? selectedImageTintColor_ : appearance().selectedImageTintColor;
}
void TabBar::setSelectedImageTintColor(std::optional<Color> c) {
    selectedImageTintColor_ = c;
    refresh();
}

// --- Slots ---

std::shared_ptr<Control> TabBar::buttonForItem(std::size_t index) const {
    return index < slots_.size() ? slots_[index].button : nullptr;
}
std::shared_ptr<Label> TabBar::badgeForItem(std::size_t index) const {
    return index < slots_.size() ? slots_[index].badge : nullptr;
}
std::shared_ptr<ImageView> TabBar::imageViewForItem(std::size_t index) const {
    return index < slots_.size() ? slots_[index].image : nullptr;
}
std::shared_ptr<Label> TabBar::titleLabelForItem(std::size_t index) const {
    return index < slots_.size() ? slots_[index].title : nullptr;
}

// Throws away the slot views and makes one new slot per item, so pointers got earlier from
// buttonForItem and its siblings no longer belong to the bar afterwards. The contents are filled
// in by the refresh at the end.
void TabBar::rebuild() {
    for (auto& slot : slots_) slot.button->removeFromSuperview();
    slots_.clear();
    // The buttons belong to the bar and keep their targets, so a strong pointer in the lambda
    // would form a cycle and keep the bar alive.
    std::weak_ptr<TabBar> weak = std::static_pointer_cast<TabBar>(self());
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Slot slot;
        slot.button = make<Control>(Rect{});
        slot.selection = make<ImageView>(Rect{});
        slot.image = make<ImageView>(Rect{});
        slot.title = make<Label>(Rect{});
        slot.title->setTextAlignment(TextAlignment::Center);
        slot.title->setBackgroundColor(std::nullopt);
        slot.badge = make<Label>(Rect{});
        slot.badge->setTextAlignment(TextAlignment::Center);
        slot.badge->setFont(Font::systemFont(13));
        slot.badge->setTextColor(Color::white());
        slot.badge->setBackgroundColor(Color::red());
        slot.badge->setClipsToBounds(true);
        // Added from back to front: the selection image lies behind the icon and title, the badge
        // above them all.
        slot.button->addSubview(slot.selection);
        slot.button->addSubview(slot.image);
        slot.button->addSubview(slot.title);
        slot.button->addSubview(slot.badge);
        slot.button->addTarget(ControlEvent::TouchUpInside, [weak, i](Control&) {
            auto bar = weak.lock();
            if (!bar || i >= bar->items_.size() || !bar->items_[i]->isEnabled() || !bar->handler_) return;
            // A copy, so the running function stays valid if the call replaces the bar's handler.
            auto handler = bar->handler_;
            handler(i);
        });
        // Above the background and shadow, below views others added.
        insertSubview(slot.button, std::min<std::size_t>(2 + i, subviews().size()));
        slots_.push_back(std::move(slot));
    }
    refresh();
}

// Copies items, selection and looks into the existing views without making new ones. It can be
// called at any time and repeatedly.
void TabBar::refresh() {
    if (!background_) return;  // before setUp
    background_->setImage(backgroundImage());
    shadow_->setImage(shadowImage());
    setBackgroundColor(barTintColor() ? barTintColor() : std::optional<Color>(Color::rgb255(247, 247, 247)));
    for (std::size_t i = 0; i < slots_.size() && i < items_.size(); ++i) {
        auto& slot = slots_[i];
        const auto& item = items_[i];
        // Compares an optional with an index: with nothing selected this is false for every slot.
        bool selected = selected_ == i;
        slot.button->setSelected(selected);
        slot.button->setEnabled(item->isEnabled());
        slot.selection->setImage(selected ? selectionIndicatorImage() : Image{});
        slot.image->setImage(item->imageFor(selected));
        TextAttributes a = item->titleTextAttributes(selected ? ControlState::Selected : ControlState::Normal);
        slot.title->setText(item->title());
        slot.title->setFont(a.font ? *a.font : Font::systemFont(kTitleFontSize));
        Color tint = selectedImageTintColor() ? *selectedImageTintColor() : tintColor();
        // A colour from the item's attributes wins. Without one, a selected title takes the tint
        // and the others the normal grey.
        slot.title->setTextColor(a.foregroundColor ? *a.foregroundColor : (selected ? tint : kNormalTitleColor));
        const auto& badge = item->badgeValue();
        slot.badge->setHidden(!badge.has_value());
        slot.badge->setText(badge ? *badge : "");
    }
    // New images, titles and badges change the sizes that layoutSubviews works from. The layout is
    // done at once, so frames are current when a setter returns.
    setNeedsLayout();
    layoutIfNeeded();
}

void TabBar::layoutSubviews() {
    View::layoutSubviews();
    if (!background_) return;
    const Rect b = bounds();
    background_->setFrame(b);
    double shadowHeight = shadow_->image().size().height;
    // The negative y puts the shadow just above the bar: an image 3 points high covers -3 to 0.
    shadow_->setFrame({0, -shadowHeight, b.width(), shadowHeight});
    if (slots_.empty()) return;
    const double w = b.width() / static_cast<double>(slots_.size());
    for (std::size_t i = 0; i < slots_.size() && i < items_.size(); ++i) {
        auto& slot = slots_[i];
        const auto& item = items_[i];
        // Both edges are rounded, not the width, so neighbours meet without gaps and the last one
        // ends at the bar's rounded width. With 320 points and 3 items the edges are 0, 107, 213
        // and 320, giving widths of 107, 106 and 107.
        Rect frame{std::round(w * static_cast<double>(i)), 0,
                   std::round(w * static_cast<double>(i + 1)) - std::round(w * static_cast<double>(i)), b.height()};
        slot.button->setFrame(frame);
        slot.selection->setFrame({0, 0, frame.width(), frame.height()});
        EdgeInsets insets = item->imageInsets();
        Size imageSize = slot.image->image().size();
        // The insets move the image and do not resize it; just their difference counts. Left 5
        // with right -5 shifts it by 10, while equal values on both sides leave it centred.
        double imageX = (frame.width() - imageSize.width) / 2 + insets.left - insets.right;
        double imageY = 4 + insets.top - insets.bottom;
        slot.image->setFrame({imageX, imageY, imageSize.width, imageSize.height});
        Size titleSize = slot.title->sizeThatFits({frame.width(), 0});
        Point adjust = item->titlePositionAdjustment();
        slot.title->setFrame({(frame.width() - titleSize.width) / 2 + adjust.x,
                              frame.height() - 2 - titleSize.height + adjust.y, titleSize.width, titleSize.height});
        Size textSize = slot.badge->sizeThatFits({0, 0});
        // Never narrower than high, so short texts give a circle: a text 7.2 wide needs 8 + 10 =
        // 18, one 20.3 wide gets 21 + 10 = 31.
        double badgeWidth = std::max(kBadgeHeight, std::ceil(textSize.width) + 10);
        slot.badge->setFrame({frame.width() / 2 + 6, 2, badgeWidth, kBadgeHeight});
        slot.badge->layer().setCornerRadius(kBadgeHeight / 2);
    }
}

// The height is fixed; a width of 0 or less is answered with the current one.
Size TabBar::sizeThatFits(const Size& size) const { return {size.width > 0 ? size.width : bounds().width(), kHeight}; }

void TabBar::didMoveToWindow() {
    View::didMoveToWindow();
    if (window()) refresh();
}

}  // namespace ui
