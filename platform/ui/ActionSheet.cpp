/*
 * Turns a flat list of button titles into views, slides them up over a dimmed cover and reports
 * each stage to the delegate. Buttons are rebuilt from the titles and the cancel and destructive
 * indices whenever one of these changes, and layoutSubviews() then places them by index. Until
 * setUp() has run, such changes are only stored. A tap or the Escape key goes through tapButton()
 * to dismissWithClickedButtonIndex(), where visible_ and dismissing_ keep a dismissal from
 * starting twice.
 */
#include "ui/ActionSheet.h"

#include <algorithm>
#include <cmath>

#include "ui/ActionSheetDelegate.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/Window.h"

namespace ui {

namespace {
// The release-7 look: the title and the buttons form one rounded group parted by
// hairlines, the cancel button a group of its own below it, both inset from the edges.
constexpr double kInset = 10;
constexpr double kGap = 8;
constexpr double kTitleMargin = 10;
constexpr double kCornerRadius = 4;
constexpr double kHairline = 0.5;
const Color kHairlineColor = Color::withWhite(0.8);
// A sheet with no title and no buttons is a plain panel for what a subclass puts in it.
const Color kPanelColor = Color::withWhite(0.92);

// Masking matters here: the buttons put into the group have square white backgrounds, which would
// otherwise paint over its rounded corners.
std::shared_ptr<View> roundedGroup() {
    auto group = make<View>(Rect{});
    group->setBackgroundColor(Color::white());
    group->layer().setCornerRadius(kCornerRadius);
    group->layer().setMasksToBounds(true);
    return group;
}
}  // namespace

ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle,
                         std::optional<std::string> destructiveButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(std::move(delegate)) {
    if (destructiveButtonTitle) {
        destructiveIndex_ = 0;
        titles_.push_back(std::move(*destructiveButtonTitle));
    }
    for (auto& t : otherButtonTitles) titles_.push_back(std::move(t));
    if (cancelButtonTitle) {
        // Read before the push, so it is the place the cancel title is about to take: a
        // destructive title at 0 and two others at 1 and 2 make it 3.
        cancelIndex_ = static_cast<long>(titles_.size());
        titles_.push_back(std::move(*cancelButtonTitle));
    }
}

ActionSheet::~ActionSheet() {
    // The cover is a sibling of the sheet in the window, not a subview, so it does not go away
    // with the sheet by itself.
    if (dim_) dim_->removeFromSuperview();
}

void ActionSheet::setUp() {
    View::setUp();
    group_ = roundedGroup();
    addSubview(group_);
    // Made even for an empty title, because the other methods test titleLabel_ to learn whether
    // setUp() has run. rebuildButtons() has to come after it and after group_.
    titleLabel_ = make<Label>(Rect{});
    titleLabel_->setFont(Font::systemFont(13));
    titleLabel_->setTextColor(Color::gray());
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setBackgroundColor(std::nullopt);
    titleLabel_->setText(title_);
    group_->addSubview(titleLabel_);
    rebuildButtons();
}

void ActionSheet::setTitle(std::string title) {
    title_ = std::move(title);
    if (titleLabel_) {
        titleLabel_->setText(title_);
        // Emptying or filling the title can switch a sheet without buttons between plain panel and
        // clear ground.
        updateGround();
    }
    setNeedsLayout();
}

// Appends even behind the cancel button, so indices already handed out stay valid; on screen the
// cancel button still comes last.
long ActionSheet::addButtonWithTitle(const std::string& title) {
    titles_.push_back(title);
    rebuildButtons();
    return static_cast<long>(titles_.size()) - 1;
}

void ActionSheet::setCancelButtonIndex(long index) {
    // Anything out of range becomes -1, meaning none. A new layout alone would not do, since the
    // cancel button has a different parent and its own rounded corners, both given when it is
    // built.
    cancelIndex_ = index >= 0 && index < numberOfButtons() ? index : -1;
    rebuildButtons();
}

void ActionSheet::setDestructiveButtonIndex(long index) {
    destructiveIndex_ = index >= 0 && index < numberOfButtons() ? index : -1;
    // The red title colour is given only while a button is built, so a moved index needs a
    // rebuild.
    rebuildButtons();
}

long ActionSheet::firstOtherButtonIndex() const {
    for (long i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex_ && i != destructiveIndex_) return i;
    return -1;
}

std::optional<std::string> ActionSheet::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons()) return std::nullopt;
    return titles_[static_cast<std::size_t>(index)];
}

std::shared_ptr<Button> ActionSheet::buttonAtIndex(long index) const {
    // Checked against the built buttons, not the titles: before setUp() there are titles but no
    // buttons.
    if (index < 0 || index >= static_cast<long>(buttons_.size())) return nullptr;
    return buttons_[static_cast<std::size_t>(index)];
}

void ActionSheet::rebuildButtons() {
    if (!titleLabel_) return;
    for (auto& b : buttons_) b->removeFromSuperview();
    buttons_.clear();
    for (auto& h : hairlines_) h->removeFromSuperview();
    hairlines_.clear();
    // Weak, because the sheet owns its buttons and a strong reference in their handlers would
    // close a cycle that keeps the sheet alive for good.
    std::weak_ptr<ActionSheet> weak = std::static_pointer_cast<ActionSheet>(self());
    for (std::size_t i = 0; i < titles_.size(); ++i) {
        auto button = Button::withType(ButtonType::System);
        long index = static_cast<long>(i);
        button->setTitle(titles_[i], ControlState::Normal);
        button->setBackgroundColor(Color::white());
        if (index == destructiveIndex_) button->setTitleColor(Color::red(), ControlState::Normal);
        button->addTarget(ControlEvent::TouchUpInside, [weak, index](Control&) {
            if (auto sheet = weak.lock()) sheet->tapButton(index);
        });
        // The cancel button is a child of the sheet itself, so its frame is in sheet coordinates,
        // while the others are placed in the coordinates of group_.
        if (index == cancelIndex_) {
            button->layer().setCornerRadius(kCornerRadius);
            button->layer().setMasksToBounds(true);
            addSubview(button);
        } else {
            group_->addSubview(button);
        }
        buttons_.push_back(button);
    }
    // One hairline per title is the most layout can need. Those it does not use, such as the one
    // for the cancel button, get an empty frame there.
    for (std::size_t i = 0; i < titles_.size(); ++i) {
        auto hairline = make<View>(Rect{});
        hairline->setBackgroundColor(kHairlineColor);
        group_->addSubview(hairline);
        hairlines_.push_back(hairline);
    }
    updateGround();
    setNeedsLayout();
}

void ActionSheet::updateGround() {
    const bool bare = title_.empty() && titles_.empty();
    setBackgroundColor(bare ? std::optional<Color>(kPanelColor) : std::optional<Color>(Color::clear()));
}

// Text height is rounded up to a whole point and the margins are added: text 31.2 high gives 20 +
// 32 = 52. The result is 0 without a title, which the callers read as "no line above the first
// button".
double ActionSheet::titleHeight(double groupWidth) const {
    if (title_.empty() || !titleLabel_) return 0;
    return kTitleMargin * 2 + std::ceil(titleLabel_->sizeThatFits({groupWidth - 2 * kTitleMargin, 0}).height);
}

// Must add up the same steps as layoutSubviews(), since showInView() sizes the sheet by it. Two
// plain buttons and a cancel button without a title: 44 + 0.5 + 44 = 88.5 for the group, then 10 +
// 88.5 + 8 + 44 + 10 = 160.5.
double ActionSheet::contentHeight() const {
    // The width decides how the title wraps, so a sheet that has none yet is measured as if 320
    // wide.
    double width = bounds().width() > 0 ? bounds().width() : 320;
    double group = titleHeight(width - 2 * kInset);
    long plain = numberOfButtons() - (cancelIndex_ >= 0 ? 1 : 0);
    for (long i = 0; i < plain; ++i) group += (group > 0 ? kHairline : 0) + kButtonHeight;
    double y = kInset + group;
    if (cancelIndex_ >= 0) y += (group > 0 ? kGap : 0) + kButtonHeight;
    return y + kInset;
}

void ActionSheet::layoutSubviews() {
    View::layoutSubviews();
    if (!titleLabel_) return;
    const double width = std::max(0.0, bounds().width() - 2 * kInset);
    // From here y is the running bottom edge inside the group, starting below the title.
    double y = titleHeight(width);
    titleLabel_->setHidden(title_.empty());
    if (!title_.empty())
        titleLabel_->setFrame({kTitleMargin, kTitleMargin, width - 2 * kTitleMargin, y - 2 * kTitleMargin});
    std::size_t hairline = 0;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (static_cast<long>(i) == cancelIndex_) continue;
        // Only the first button of a sheet without a title has nothing above it. With a title
        // height of 52 the line lies at 52, the button at 52.5 and the next line at 96.5.
        if (y > 0) {
            hairlines_[hairline++]->setFrame({0, y, width, kHairline});
            y += kHairline;
        }
        buttons_[i]->setFrame({0, y, width, kButtonHeight});
        y += kButtonHeight;
    }
    for (; hairline < hairlines_.size(); ++hairline) hairlines_[hairline]->setFrame({});
    group_->setHidden(y <= 0);
    group_->setFrame({kInset, kInset, width, y});
    if (cancelIndex_ >= 0 && cancelIndex_ < static_cast<long>(buttons_.size())) {
        // Back in sheet coordinates: a group 88.5 high puts the cancel button at 10 + 88.5 + 8 =
        // 106.5. With an empty group it moves up to the inset, without the gap.
        const double cancelY = kInset + (y > 0 ? y + kGap : 0);
        buttons_[static_cast<std::size_t>(cancelIndex_)]->setFrame({kInset, cancelY, width, kButtonHeight});
    }
}

void ActionSheet::showInView(const std::shared_ptr<View>& view) {
    if (visible_) return;
    std::shared_ptr<View> window = view ? view->window() : nullptr;
    if (!window) window = Window::keyWindow();
    if (!window && view) window = view;  // a bare view tree: show inside its root view
    auto keep = std::static_pointer_cast<ActionSheet>(self());
    if (!window || !keep) return;
    window->endEditing(true);
    // Sent before the sheet is measured, so buttons or a title the delegate sets here still count
    // towards its height.
    if (auto d = delegate()) d->willPresentActionSheet(*this);
    const Rect wb = window->bounds();
    dim_ = make<View>(wb);
    dim_->setBackgroundColor(Color::withWhite(0, 0.4));
    dim_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    // Added before the sheet, so that the sheet lies on top of it.
    window->addSubview(dim_);
    // The width has to be in place first, because contentHeight() reads it from the bounds; the
    // height follows in the second call. Both frames start at the window's bottom edge, just out
    // of sight.
    setFrame({0, wb.height(), wb.width(), 0});
    double h = contentHeight();
    setFrame({0, wb.height(), wb.width(), h});
    setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleTopMargin);
    window->addSubview(keep);
    visible_ = true;
    dismissing_ = false;
    Rect shown{0, wb.height() - h, wb.width(), h};
    // animate() runs its changes at once, so the frame is already the final one when the layout
    // below runs. didPresent therefore does not wait for kShowDuration to pass.
    animate(kShowDuration, [keep, shown] { keep->setFrame(shown); });
    setNeedsLayout();
    layoutIfNeeded();
    if (auto d = delegate()) d->didPresentActionSheet(*this);
}

void ActionSheet::dismissWithClickedButtonIndex(long index, bool animated) {
    if (!visible_ || dismissing_) return;
    auto keep = std::static_pointer_cast<ActionSheet>(self());
    // Set before the delegate is called, so a second dismissal from inside willDismiss returns at
    // the guard above.
    dismissing_ = true;
    if (auto d = delegate()) d->willDismissWithButtonIndex(*this, index);
    // Holds the sheet strongly, since leaving the superview may drop the last other reference.
    // Both flags are cleared before didDismiss, so the delegate can show the sheet again from
    // there.
    auto finish = [keep, index](bool) {
        keep->removeFromSuperview();
        if (keep->dim_) keep->dim_->removeFromSuperview();
        keep->dim_.reset();
        keep->visible_ = false;
        keep->dismissing_ = false;
        if (auto d = keep->delegate()) d->didDismissWithButtonIndex(*keep, index);
    };
    if (animated) {
        Rect away = frame();
        // Only the top edge moves, to the superview's bottom; visible_ stays true until finish
        // runs.
        if (auto sup = superview()) away.origin.y = sup->bounds().height();
        animate(
            kDismissDuration, [keep, away] { keep->setFrame(away); }, finish);
    } else {
        finish(true);
    }
}

// The click is reported first. If the delegate dismisses the sheet itself in that call, the
// dismissal below returns at its guard and the delegate's index stands. keep holds the sheet alive
// through such a dismissal.
void ActionSheet::tapButton(long index) {
    if (!visible_ || dismissing_ || index < 0 || index >= numberOfButtons()) return;
    auto keep = std::static_pointer_cast<ActionSheet>(self());
    if (auto d = delegate()) d->clickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

// True means the key was used. Without a cancel button, or while the sheet is already leaving,
// nothing happens and the result is false.
bool ActionSheet::escapeKeyPressed() {
    if (!visible_ || dismissing_ || cancelIndex_ < 0) return false;
    tapButton(cancelIndex_);
    return true;
}

}  // namespace ui
