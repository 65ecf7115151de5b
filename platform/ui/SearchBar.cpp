/*
 * Wraps an inner text field, which holds the text, placeholder, keyboard type and editing state,
 * in a bar with an optional cancel button and scope bar. The bar is the field's delegate and also
 * listens for its EditingChanged event. Text, editing, cancel and scope events go first to the
 * bar's delegate, then to the matching watcher_ callback. The button and scope bar are made when
 * first shown and kept while hidden. setUp must run before the text and responder methods, which
 * use field_ unchecked.
 */
#include "ui/SearchBar.h"

#include <algorithm>

#include "foundation/Bundle.h"
#include "ui/Button.h"
#include "ui/GraphicsContext.h"
#include "ui/Label.h"
#include "ui/SearchBarDelegate.h"
#include "ui/SegmentedControl.h"
#include "ui/TextField.h"

namespace ui {

namespace {
constexpr double kFieldHeight = 28;
constexpr double kSearchBarMargin = 8;
constexpr double kCancelWidth = 60;
}  // namespace

SearchBar::SearchBar() = default;
SearchBar::~SearchBar() = default;

// The subviews are wired here and not in the constructor, because self() needs a shared owner,
// which does not exist yet while the constructor runs.
void SearchBar::setUp() {
    View::setUp();
    // The width starts at 0; layoutSubviews sets the real one from the bar's bounds.
    field_ = make<TextField>(Rect{kSearchBarMargin, (kHeight - kFieldHeight) / 2, 0, kFieldHeight});
    field_->setBorderStyle(TextBorderStyle::RoundedRect);
    field_->setFont(Font::systemFont(14));
    field_->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field_->setReturnKeyType(ReturnKeyType::Search);
    field_->setEnablesReturnKeyAutomatically(true);
    field_->setAutocorrectionType(TextAutocorrectionType::No);
    auto me = std::static_pointer_cast<SearchBar>(self());
    field_->setDelegate(std::weak_ptr<TextFieldDelegate>(std::static_pointer_cast<TextFieldDelegate>(me)));
    // The bar owns the field and the field owns this handler, so a strong pointer here would form
    // a cycle and neither would be freed.
    std::weak_ptr<SearchBar> weak = me;
    field_->addTarget(ControlEvent::EditingChanged, [weak](Control&) {
        if (auto bar = weak.lock()) bar->textChanged();
    });
    addSubview(field_);
    setNeedsLayout();
}

// --- Text ---

const std::string& SearchBar::text() const { return field_->text(); }

void SearchBar::setText(const std::string& text) {
    field_->setText(text);
    // A text set from code is thus announced to the delegate and the watcher, even when it equals
    // the old one.
    textChanged();
}

const std::optional<std::string>& SearchBar::placeholder() const { return field_->placeholder(); }

void SearchBar::setPlaceholder(std::optional<std::string> placeholder) {
    field_->setPlaceholder(std::move(placeholder));
}

KeyboardType SearchBar::keyboardType() const { return field_->keyboardType(); }

void SearchBar::setKeyboardType(KeyboardType t) { field_->setKeyboardType(t); }

void SearchBar::textChanged() {
    // Keeps the bar alive through both calls: the delegate may drop the last owner, and watcher_
    // is read afterwards.
    auto keep = self();
    // A copy, so the watcher gets the same text as the delegate even if the delegate changes the
    // field in between.
    std::string now = field_->text();
    if (auto d = delegate()) d->textDidChange(*this, now);
    if (watcher_.textDidChange) watcher_.textDidChange(now);
}

// --- Look ---

void SearchBar::setBarStyle(BarStyle s) {
    barStyle_ = s;
    setNeedsDisplay();
}

void SearchBar::setSearchBarStyle(SearchBarStyle s) {
    searchBarStyle_ = s;
    setNeedsDisplay();
}

void SearchBar::setBarTintColor(std::optional<Color> c) {
    barTintColor_ = c;
    setNeedsDisplay();
}

void SearchBar::setBackgroundImage(Image image) {
    backgroundImage_ = std::move(image);
    setNeedsDisplay();
}

void SearchBar::setBackgroundImage(Image image, BarPosition position, BarMetrics metrics) {
    // A null image removes the entry instead of storing it, so backgroundImage falls back to the
    // more general images again.
    if (image.isNull()) {
        backgroundImages_.erase({position, metrics});
    } else {
        backgroundImages_[{position, metrics}] = std::move(image);
    }
    setNeedsDisplay();
}

// Looks for the exact position and metrics, then for BarPosition::Any with the same metrics, and
// last takes the single image set without a position. It does not try other metrics.
Image SearchBar::backgroundImage(BarPosition position, BarMetrics metrics) const {
    auto it = backgroundImages_.find({position, metrics});
    if (it != backgroundImages_.end()) return it->second;
    it = backgroundImages_.find({BarPosition::Any, metrics});
    if (it != backgroundImages_.end()) return it->second;
    return backgroundImage_;
}

// --- Buttons and scope ---

void SearchBar::setShowsCancelButton(bool on, bool) {
    showsCancelButton_ = on;
    // Made only once, so hiding and showing the button again does not add a second tap handler.
    if (on && !cancelButton_) {
        cancelButton_ = Button::withType(ButtonType::System);
        cancelButton_->setTitle(foundation::Bundle::localizedString("Cancel"), ControlState::Normal);
        std::weak_ptr<View> weak = self();
        cancelButton_->addTarget(ControlEvent::TouchUpInside, [weak](Control&) {
            if (auto bar = std::dynamic_pointer_cast<SearchBar>(weak.lock())) bar->cancelButtonTapped();
        });
    }
    if (cancelButton_) {
        // The superview test makes repeated calls with the same value harmless: the button is
        // neither added twice nor removed from another parent.
        if (on && cancelButton_->superview().get() != this) addSubview(cancelButton_);
        if (!on && cancelButton_->superview().get() == this) cancelButton_->removeFromSuperview();
    }
    setNeedsLayout();
    // Lays out at once, so the frames of the field and button already match the new state when the
    // call returns.
    layoutIfNeeded();
}

void SearchBar::cancelButtonTapped() {
    auto keep = self();
    if (auto d = delegate()) d->searchBarCancelButtonClicked(*this);
    if (watcher_.cancelClicked) watcher_.cancelClicked();
}

void SearchBar::setScopeButtonTitles(std::vector<std::string> titles) {
    scopeTitles_ = std::move(titles);
    // Before the scope bar exists the titles are only stored; setShowsScopeBar hands them to its
    // constructor.
    if (scopeBar_) {
        scopeBar_->removeAllSegments();
        for (std::size_t i = 0; i < scopeTitles_.size(); ++i) {
            scopeBar_->insertSegmentWithTitle(scopeTitles_[i], static_cast<int>(i));
        }
        // Set again because the segments were all replaced, so the stored choice has to be applied
        // to the new ones.
        scopeBar_->setSelectedSegmentIndex(selectedScope_);
    }
    setNeedsLayout();
}

void SearchBar::setSelectedScopeButtonIndex(int index) {
    // Stored even without a scope bar, which takes it over when made. This setter notifies nobody;
    // userSelectScope adds the range check and the notices.
    selectedScope_ = index;
    if (scopeBar_) scopeBar_->setSelectedSegmentIndex(index);
}

void SearchBar::setShowsScopeBar(bool on) {
    showsScopeBar_ = on;
    if (on && !scopeBar_) {
        scopeBar_ = std::make_shared<SegmentedControl>(scopeTitles_);
        scopeBar_->setSelectedSegmentIndex(selectedScope_);
        std::weak_ptr<View> weak = self();
        scopeBar_->addTarget(ControlEvent::ValueChanged, [weak](Control& sender) {
            auto bar = std::dynamic_pointer_cast<SearchBar>(weak.lock());
            auto* control = dynamic_cast<SegmentedControl*>(&sender);
            if (bar && control) bar->userSelectScope(control->selectedSegmentIndex());
        });
    }
    if (scopeBar_) {
        if (on && scopeBar_->superview().get() != this) addSubview(scopeBar_);
        if (!on && scopeBar_->superview().get() == this) scopeBar_->removeFromSuperview();
    }
    setNeedsLayout();
}

void SearchBar::userSelectScope(int index) {
    // With three titles only 0 to 2 pass; a control without a selection or with stale segments
    // changes nothing and notifies nobody.
    if (index < 0 || index >= static_cast<int>(scopeTitles_.size())) return;
    setSelectedScopeButtonIndex(index);
    auto keep = self();
    if (auto d = delegate()) d->selectedScopeButtonIndexDidChange(*this, index);
    if (watcher_.scopeDidChange) watcher_.scopeDidChange(index);
}

// --- First responder ---

bool SearchBar::becomeFirstResponder() { return field_->becomeFirstResponder(); }
// Forwarded like becomeFirstResponder: the field takes the role, so isFirstResponder() on the bar
// itself stays false during typing.
bool SearchBar::resignFirstResponder() { return field_->resignFirstResponder(); }
bool SearchBar::isEditing() const { return field_->isEditing(); }

// --- The inner field's delegate ---

std::optional<bool> SearchBar::textFieldShouldBeginEditing(TextField&) {
    // A delegate that gives no answer counts as a yes, the same as having no delegate. The
    // end-editing and text-change questions below follow this rule.
    if (auto d = delegate()) return d->searchBarShouldBeginEditing(*this).value_or(true);
    return true;
}

void SearchBar::textFieldDidBeginEditing(TextField&) {
    auto keep = self();
    if (auto d = delegate()) d->searchBarTextDidBeginEditing(*this);
    if (watcher_.didBeginEditing) watcher_.didBeginEditing();
}

std::optional<bool> SearchBar::textFieldShouldEndEditing(TextField&) {
    if (auto d = delegate()) return d->searchBarShouldEndEditing(*this).value_or(true);
    return true;
}

void SearchBar::textFieldDidEndEditing(TextField&) {
    auto keep = self();
    if (auto d = delegate()) d->searchBarTextDidEndEditing(*this);
    if (watcher_.didEndEditing) watcher_.didEndEditing();
}

std::optional<bool> SearchBar::shouldChangeCharactersInRange(TextField&, Range range, const std::string& text) {
    if (auto d = delegate()) return d->shouldChangeTextInRange(*this, range, text).value_or(true);
    return true;
}

std::optional<bool> SearchBar::textFieldShouldReturn(TextField&) {
    // The return key is reported as a click on the search button, and the answer to the field is
    // yes whatever the delegate does.
    if (auto d = delegate()) d->searchBarSearchButtonClicked(*this);
    return true;
}

// --- Layout and drawing ---

void SearchBar::layoutSubviews() {
    View::layoutSubviews();
    Rect b = bounds();
    // Right edge for the field. In a bar 320 wide it is 312, which leaves a field 304 wide; with
    // the cancel button it is 260, which leaves 252.
    double right = b.maxX() - kSearchBarMargin;
    if (showsCancelButton_ && cancelButton_) {
        cancelButton_->setFrame(Rect{b.maxX() - kCancelWidth, b.y() + (kHeight - 30) / 2, kCancelWidth - 4, 30});
        right = b.maxX() - kCancelWidth;
    }
    // The lower limit of 0 matters before the bar has a size: a width of 0 would otherwise give
    // the field a width of -16.
    field_->setFrame(Rect{b.x() + kSearchBarMargin, b.y() + (kHeight - kFieldHeight) / 2,
                          std::max(0.0, right - b.x() - kSearchBarMargin), kFieldHeight});
    if (showsScopeBar_ && scopeBar_) {
        // A second row, 8 points below the first, which stays kHeight high however tall the bar
        // is.
        scopeBar_->setFrame(
            Rect{b.x() + kSearchBarMargin, b.y() + kHeight + 8, std::max(0.0, b.width() - 2 * kSearchBarMargin), 29});
    }
}

Size SearchBar::sizeThatFits(const Size&) const {
    // The scope bar adds a second row only when it has titles. The offered size is ignored: the
    // width is the bar's own, or 320 while it has none.
    double h = kHeight + ((showsScopeBar_ && !scopeTitles_.empty()) ? kHeight : 0);
    return Size{bounds().width() > 0 ? bounds().width() : 320, h};
}

void SearchBar::drawRect(GraphicsContext& ctx, const Rect&) {
    Rect b = bounds();
    Image image = backgroundImage();
    // An image replaces all other drawing, even in the Minimal style. Without one, Minimal paints
    // nothing, and other styles fill with the tint or, if unset, a colour chosen by the bar style.
    if (!image.isNull()) {
        ctx.drawImage(image, b);
        return;
    }
    if (searchBarStyle_ == SearchBarStyle::Minimal) return;
    ctx.setFillColor(
        barTintColor_.value_or(barStyle_ == BarStyle::Default ? Color::rgb255(201, 201, 206) : Color::withWhite(0.15)));
    ctx.fillRect(b);
}

}  // namespace ui
