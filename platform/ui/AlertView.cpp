/*
 * Shows a modal panel whose height follows its texts and buttons, on a view that is itself the
 * dimmed cover. Titles are kept in one list, rebuildButtons() makes a button and a hairline for
 * each, and layoutSubviews() decides order, fonts and panel size. Nothing is built before setUp();
 * earlier changes are stored and picked up there. show() puts the view into the key window, and
 * taps and the Escape key meet in tapButton(), which tells the delegate and then dismisses.
 */
#include "ui/AlertView.h"

#include <algorithm>
#include <cmath>

#include "ui/AlertViewDelegate.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/Window.h"

namespace ui {

namespace {
constexpr double kPanelWidth = 270;
constexpr double kButtonHeight = 44;
constexpr double kMargin = 16;
constexpr double kAlertViewHairline = 0.5;
const Color kAlertViewHairlineColor = Color::withWhite(0.8);
}  // namespace

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
    // Pushed first, so it shifts the others: two other buttons get 1 and 2 with a cancel button, 0
    // and 1 without one.
    if (cancelButtonTitle) {
        cancelIndex_ = 0;
        titles_.push_back(std::move(*cancelButtonTitle));
    }
    for (auto& t : otherButtonTitles) titles_.push_back(std::move(t));
}

AlertView::~AlertView() = default;

void AlertView::setUp() {
    View::setUp();
    setBackgroundColor(Color::withWhite(0, 0.4));
    // The height is only a start value; layoutSubviews() replaces it with the sum of the contents.
    panel_ = make<View>(Rect{0, 0, kPanelWidth, 100});
    panel_->setBackgroundColor(Color::withWhite(0.97, 1));
    panel_->layer().setCornerRadius(7);
    // Clips the square-edged buttons and hairlines to the panel's rounded corners.
    panel_->setClipsToBounds(true);
    addSubview(panel_);
    titleLabel_ = make<Label>(Rect{});
    titleLabel_->setFont(Font::boldSystemFont(17));
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setText(title_);
    panel_->addSubview(titleLabel_);
    messageLabel_ = make<Label>(Rect{});
    messageLabel_->setFont(Font::systemFont(13));
    messageLabel_->setNumberOfLines(0);
    messageLabel_->setTextAlignment(TextAlignment::Center);
    messageLabel_->setText(message_);
    panel_->addSubview(messageLabel_);
    rebuildButtons();
}

void AlertView::setTitle(std::string title) {
    title_ = std::move(title);
    if (titleLabel_) titleLabel_->setText(title_);
    setNeedsLayout();
}

void AlertView::setMessage(std::string message) {
    message_ = std::move(message);
    if (messageLabel_) messageLabel_->setText(message_);
    setNeedsLayout();
}

long AlertView::addButtonWithTitle(const std::string& title) {
    titles_.push_back(title);
    rebuildButtons();
    return static_cast<long>(titles_.size()) - 1;
}

void AlertView::setCancelButtonIndex(long index) {
    cancelIndex_ = index >= 0 && index < numberOfButtons() ? index : -1;
    // A new layout is enough, because the bold font and the place of the cancel button are both
    // worked out there and all buttons share one parent.
    setNeedsLayout();
}

long AlertView::firstOtherButtonIndex() const {
    for (long i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex_) return i;
    return -1;
}

std::optional<std::string> AlertView::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons()) return std::nullopt;
    return titles_[static_cast<std::size_t>(index)];
}

std::shared_ptr<Button> AlertView::buttonAtIndex(long index) const {
    // Tests the built buttons, which are missing until setUp() has run even though the titles are
    // there.
    if (index < 0 || index >= static_cast<long>(buttons_.size())) return nullptr;
    return buttons_[static_cast<std::size_t>(index)];
}

void AlertView::rebuildButtons() {
    // panel_ doubles as the sign that setUp() has run; the titles stored before that are built
    // from there.
    if (!panel_) return;
    for (auto& b : buttons_) b->removeFromSuperview();
    buttons_.clear();
    for (auto& h : hairlines_) h->removeFromSuperview();
    hairlines_.clear();
    // The handlers hold the alert weakly, since the alert owns the buttons and a strong reference
    // back would keep it from being freed.
    std::weak_ptr<AlertView> weak = std::static_pointer_cast<AlertView>(self());
    for (std::size_t i = 0; i < titles_.size(); ++i) {
        auto button = Button::withType(ButtonType::System);
        button->setTitle(titles_[i], ControlState::Normal);
        long index = static_cast<long>(i);
        button->addTarget(ControlEvent::TouchUpInside, [weak, index](Control&) {
            if (auto alert = weak.lock()) alert->tapButton(index);
        });
        panel_->addSubview(button);
        buttons_.push_back(button);
    }
    // One hairline above each row of buttons, or above and between two side by side.
    for (std::size_t i = 0; i < titles_.size(); ++i) {
        auto hairline = make<View>(Rect{});
        hairline->setBackgroundColor(kAlertViewHairlineColor);
        // The lines lie over the edges of the buttons, so a touch on one has to pass through to
        // the button beneath.
        hairline->setUserInteractionEnabled(false);
        panel_->addSubview(hairline);
        hairlines_.push_back(hairline);
    }
    setNeedsLayout();
}

void AlertView::layoutSubviews() {
    View::layoutSubviews();
    if (!panel_) return;
    // Set on each layout because setCancelButtonIndex() does not rebuild the buttons; the one that
    // was cancel before must lose its bold font too.
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->titleLabel()->setFont(static_cast<long>(i) == cancelIndex_ ? Font::boldSystemFont(17)
                                                                                : Font::systemFont(17));
    const double textWidth = kPanelWidth - 2 * kMargin;
    // y is the running bottom edge inside the panel and ends as its height. A title 20.3 high and
    // a message 15.6 high: 20 + 21 + 4 = 45, + 16 = 61, + 16 = 77, and one row of buttons makes
    // 121.
    double y = kMargin + 4;
    titleLabel_->setHidden(title_.empty());
    if (!title_.empty()) {
        Size s = titleLabel_->sizeThatFits({textWidth, 0});
        titleLabel_->setFrame({kMargin, y, textWidth, std::ceil(s.height)});
        y += std::ceil(s.height) + 4;
    }
    messageLabel_->setHidden(message_.empty());
    if (!message_.empty()) {
        Size s = messageLabel_->sizeThatFits({textWidth, 0});
        messageLabel_->setFrame({kMargin, y, textWidth, std::ceil(s.height)});
        y += std::ceil(s.height);
    }
    y += kMargin;
    // Two buttons sit side by side (cancel on the left); more are stacked, cancel last.
    if (buttons_.size() == 2) {
        long left = cancelIndex_ >= 0 ? cancelIndex_ : 0;
        // The indices are 0 and 1, so this gives the other one: cancel at 1 goes left and button 0
        // right. Without a cancel button they keep their order.
        long right = 1 - left;
        buttons_[static_cast<std::size_t>(left)]->setFrame({0, y, kPanelWidth / 2, kButtonHeight});
        buttons_[static_cast<std::size_t>(right)]->setFrame({kPanelWidth / 2, y, kPanelWidth / 2, kButtonHeight});
        hairlines_[0]->setFrame({0, y, kPanelWidth, kAlertViewHairline});
        // The second line stands upright between the buttons, centred on the panel's middle: (270
        // - 0.5) / 2 = 134.75.
        hairlines_[1]->setFrame({(kPanelWidth - kAlertViewHairline) / 2, y, kAlertViewHairline, kButtonHeight});
        y += kButtonHeight;
    } else {
        std::size_t row = 0;
        // Advances y and row through its references, so the order of calls is the order on screen.
        // A line covers the top of its button and adds no height. Three buttons with cancel at 0
        // are placed as 1, 2, 0.
        auto place = [&](std::size_t i) {
            buttons_[i]->setFrame({0, y, kPanelWidth, kButtonHeight});
            hairlines_[row++]->setFrame({0, y, kPanelWidth, kAlertViewHairline});
            y += kButtonHeight;
        };
        for (std::size_t i = 0; i < buttons_.size(); ++i) {
            if (static_cast<long>(i) != cancelIndex_) place(i);
        }
        if (cancelIndex_ >= 0 && cancelIndex_ < static_cast<long>(buttons_.size()))
            place(static_cast<std::size_t>(cancelIndex_));
    }
    const Rect b = bounds();
    // Rounded so that the panel starts on whole points: 121 high in bounds of 320 x 480 it goes to
    // x = 25 and y = 180, from 179.5.
    panel_->setFrame({std::round((b.width() - kPanelWidth) / 2), std::round((b.height() - y) / 2), kPanelWidth, y});
}

void AlertView::show() {
    if (visible_) return;
    auto window = Window::keyWindow();
    auto keep = std::static_pointer_cast<AlertView>(self());
    if (!window || !keep) return;
    if (auto d = delegate()) d->willPresentAlertView(*this);
    // An animated dismissal leaves alpha at 0, so without this an alert shown a second time would
    // be invisible.
    setAlpha(1);
    setFrame(window->bounds());
    setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    window->addSubview(keep);
    visible_ = true;
    dismissing_ = false;
    setNeedsLayout();
    // Lays out now, so the delegate finds the final frames in didPresent.
    layoutIfNeeded();
    if (auto d = delegate()) d->didPresentAlertView(*this);
}

void AlertView::dismissWithClickedButtonIndex(long index, bool animated) {
    if (!visible_ || dismissing_) return;
    auto keep = std::static_pointer_cast<AlertView>(self());
    // Marks the alert as leaving before the delegate hears of it, so a repeated dismissal from
    // willDismiss has no effect.
    dismissing_ = true;
    if (auto d = delegate()) d->willDismissWithButtonIndex(*this, index);
    // Shared by both paths. It keeps the alert alive once the window lets go of it, and clears the
    // flags before didDismiss so that show() works from inside that call.
    auto finish = [keep, index](bool) {
        keep->removeFromSuperview();
        keep->visible_ = false;
        keep->dismissing_ = false;
        if (auto d = keep->delegate()) d->didDismissWithButtonIndex(*keep, index);
    };
    if (animated)
        animate(
            kDismissDuration, [keep] { keep->setAlpha(0); }, finish);
    else finish(true);
}

void AlertView::tapButton(long index) {
    if (!visible_ || dismissing_ || index < 0 || index >= numberOfButtons()) return;
    // The delegate may dismiss the alert without animation while handling the click, which can
    // drop the last other reference; this one lasts until the method ends.
    auto keep = std::static_pointer_cast<AlertView>(self());
    if (auto d = delegate()) d->clickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

bool AlertView::escapeKeyPressed() {
    // With no cancel button the key is left unused and the alert stays up.
    if (!visible_ || dismissing_ || cancelIndex_ < 0) return false;
    tapButton(cancelIndex_);
    return true;
}

}  // namespace ui
