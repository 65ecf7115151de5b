/*
 * Builds, styles, lays out and animates a bottom sheet of buttons, and reports taps to a delegate.
 * The constructor fixes the titles and special indices, setUp creates one button per title, and
 * styling and layout then walk titles_ and buttons_ by the same index. Showing and dismissing
 * slide the panel in and out through visible_ and dismissing_, which also tell layoutSubviews
 * where the panel belongs. Button taps, accepted cover touches and the Escape key end in the
 * dismissal, with the delegate called first when there is a button index to report. setUp has to
 * run before a look setter or showInView, since both use the views it makes.
 */
#include "widgets/StyledActionSheet.h"

#include <algorithm>

#include "ui/Animation.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"

namespace widgets {

namespace {

constexpr double kTitlePadding = 14;
constexpr double kTitleSideInset = 16;
constexpr double kSeparator = 0.5;
const ui::Color kSeparatorColor = ui::Color::withWhite(0.8);
const ui::Color kDestructiveColor = ui::Color::rgb255(255, 59, 48);

// The cover behind the panel: taps on it are the "outside" of the sheet.
class SheetCover : public ui::View {};

}  // namespace

// Display order is decided here by the order of the pushes, and indices are taken from it. With a
// destructive title, two others and a cancel title, the indices are 0, 1, 2 and 3. A title that is
// not given leaves its index at -1, which matches no button in the later loops.
StyledActionSheet::StyledActionSheet(std::string title, std::weak_ptr<StyledActionSheetDelegate> delegate,
                                     std::optional<std::string> cancelButtonTitle,
                                     std::optional<std::string> destructiveButtonTitle,
                                     std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(std::move(delegate)) {
    if (destructiveButtonTitle) {
        destructiveIndex_ = 0;
        titles_.push_back(*destructiveButtonTitle);
    }
    for (auto& t : otherButtonTitles) titles_.push_back(std::move(t));
    if (cancelButtonTitle) {
        // Read before the push, so the current size is the index the cancel title is about to get.
        cancelIndex_ = static_cast<long>(titles_.size());
        titles_.push_back(*cancelButtonTitle);
    }
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
}

StyledActionSheet::~StyledActionSheet() = default;

void StyledActionSheet::setUp() {
    View::setUp();
    buildViews();
}

// Creates the view tree once; colours, fonts of the title and frames are left to styleButtons and
// layoutSubviews. The cover is added before the panel, which puts it behind and makes it
// subviews().front(), the way showInView and the dismissal find it again.
void StyledActionSheet::buildViews() {
    auto cover = std::make_shared<SheetCover>();
    cover->setBackgroundColor(ui::Color(0, 0, 0, 0.4));
    cover->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    // The handlers hold the sheet weakly because the sheet owns the views that own the handlers; a
    // strong pointer would form a cycle and keep the sheet alive. This also needs a shared_ptr
    // owner to exist already, so it cannot be done in the constructor.
    std::weak_ptr<foundation::Object> weak = weak_from_this();
    auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
        if (g.state() != ui::GestureState::Ended) return;
        if (auto self = std::static_pointer_cast<StyledActionSheet>(weak.lock())) self->tapOutside();
    });
    cover->addGestureRecognizer(tap);
    addSubview(cover);

    panel_ = std::make_shared<ui::View>();
    panel_->setBackgroundColor(ui::Color::clear());
    addSubview(panel_);
    // The title and every button but cancel read as one rounded group: its corners clip
    // the rows, hairlines part them, and the cancel button stands apart as its own group.
    group_ = std::make_shared<ui::View>();
    group_->setBackgroundColor(ui::Color::clear());
    group_->layer().setCornerRadius(kCornerRadius);
    group_->layer().setMasksToBounds(true);
    panel_->addSubview(group_);

    if (!title_.empty()) {
        titleView_ = std::make_shared<ui::View>();
        titleLabel_ = std::make_shared<ui::Label>();
        titleLabel_->setText(title_);
        titleLabel_->setNumberOfLines(0);
        titleLabel_->setLineBreakMode(ui::LineBreakMode::WordWrap);
        titleLabel_->setTextAlignment(ui::TextAlignment::Center);
        titleLabel_->setBackgroundColor(ui::Color::clear());
        titleView_->addSubview(titleLabel_);
        group_->addSubview(titleView_);
    }
    for (long i = 0; i < numberOfButtons(); ++i) {
        auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
        button->setTitle(titles_[static_cast<std::size_t>(i)], ui::ControlState::Normal);
        button->titleLabel()->setFont(i == cancelIndex_ ? ui::Font::boldSystemFont(19) : ui::Font::systemFont(19));
        button->layer().setMasksToBounds(true);
        button->addTarget(ui::ControlEvent::TouchUpInside, [weak, i](ui::Control&) {
            if (auto self = std::static_pointer_cast<StyledActionSheet>(weak.lock())) self->tapButton(i);
        });
        button->addTarget(ui::ControlEvent::TouchDown, [weak](ui::Control& c) {
            auto self = std::static_pointer_cast<StyledActionSheet>(weak.lock());
            if (!self) return;
            auto& b = static_cast<ui::Button&>(c);
            // The response is read at press time, so setButtonResponse needs no restyling to take
            // effect on the next press.
            switch (self->buttonResponse_) {
                case ButtonResponse::ShrinksOnPress:
                    b.setTransform(ui::AffineTransform::makeScale(kShrinkScale, kShrinkScale));
                    break;
                case ButtonResponse::FadesOnPress: b.setAlpha(0.5); break;
                case ButtonResponse::ReversesColorsOnPress:
                    // The title colour is read for the background before the next line overwrites
                    // it. The new title colour is the button background at full alpha, as the
                    // default background is slightly translucent (0.95).
                    b.setBackgroundColor(b.titleColorForState(ui::ControlState::Normal).value_or(ui::Color::black()));
                    b.setTitleColor(self->buttonBackgroundColor_.withAlpha(1), ui::ControlState::Normal);
                    break;
                case ButtonResponse::HighlightsOnPress: b.setBackgroundColor(ui::Color::withWhite(0.85)); break;
            }
        });
        // However the touch ends, styleButtons rewrites the transform, alpha and both colours, so
        // it undoes whichever response was applied without having to know which one it was.
        button->addTarget(
            ui::ControlEvent::TouchUpInside | ui::ControlEvent::TouchUpOutside | ui::ControlEvent::TouchCancel,
            [weak](ui::Control&) {
                if (auto self = std::static_pointer_cast<StyledActionSheet>(weak.lock())) {
                    self->styleButtons();
                }
            });
        buttons_.push_back(button);
        if (i == cancelIndex_) {
            button->layer().setCornerRadius(kCornerRadius);
            panel_->addSubview(button);
        } else {
            // A hairline goes above a row when something already stands in the group. Three rows
            // without a title get two hairlines, with a title three. layoutSubviews uses the same
            // rule and order to place them, so the two must change together.
            if (titleView_ || !group_->subviews().empty()) {
                auto hairline = std::make_shared<ui::View>();
                hairline->setBackgroundColor(kSeparatorColor);
                group_->addSubview(hairline);
                hairlines_.push_back(hairline);
            }
            group_->addSubview(button);
        }
    }
    styleButtons();
}

// Writes the whole resting look from the stored fields, which makes it both the setter's way to
// apply a change and the way back from a pressed state. It indexes buttons_ by the count of
// titles_, so buildViews must have filled buttons_ first.
void StyledActionSheet::styleButtons() {
    if (titleView_) {
        titleView_->setBackgroundColor(titleBackgroundColor_);
        titleLabel_->setFont(titleFont_);
        titleLabel_->setTextColor(titleTextColor_);
    }
    for (long i = 0; i < numberOfButtons(); ++i) {
        auto& b = buttons_[static_cast<std::size_t>(i)];
        b->setTransform(ui::AffineTransform::identity());
        b->setAlpha(1);
        b->setBackgroundColor(buttonBackgroundColor_);
        b->setTitleColor(i == destructiveIndex_ ? kDestructiveColor : buttonTextColor_, ui::ControlState::Normal);
    }
    // A new title font can change the title's height, and with it the position of the rows below.
    setNeedsLayout();
}

void StyledActionSheet::setTitleBackgroundColor(const ui::Color& c) {
    titleBackgroundColor_ = c;
    styleButtons();
}

void StyledActionSheet::setTitleFont(const ui::Font& f) {
    titleFont_ = f;
    styleButtons();
}

void StyledActionSheet::setTitleTextColor(const ui::Color& c) {
    titleTextColor_ = c;
    styleButtons();
}

void StyledActionSheet::setButtonBackgroundColor(const ui::Color& c) {
    buttonBackgroundColor_ = c;
    styleButtons();
}

void StyledActionSheet::setButtonTextColor(const ui::Color& c) {
    buttonTextColor_ = c;
    styleButtons();
}

std::optional<std::string> StyledActionSheet::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons()) return std::nullopt;
    return titles_[static_cast<std::size_t>(index)];
}

// The range is checked against titles_, which is filled at construction, while buttons_ is filled
// by setUp; ask for a button after setUp.
std::shared_ptr<ui::Button> StyledActionSheet::buttonAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons()) return nullptr;
    return buttons_[static_cast<std::size_t>(index)];
}

// Adds up the heights that layoutSubviews lays out, plus a bottom margin. Three rows without a
// title and a cancel button give 3 * 44 + 2 * 0.5 = 133, then 8 + 44 for cancel makes 185, and the
// final margin makes 193. A change to the row layout has to be made in both places.
double StyledActionSheet::panelHeight() const {
    const double width = std::max(bounds().width() - 2 * kMargin, 0.0);
    double h = 0;
    if (titleView_) {
        const double textH = titleLabel_->sizeThatFits({width - 2 * kTitleSideInset, 0}).height;
        // A short title still gets a full row: text 12 high needs 12 + 28 = 40 and is raised to
        // 44, while text 40 high gives 68.
        h += std::max(textH + 2 * kTitlePadding, kButtonHeight);
    }
    for (long i = 0; i < numberOfButtons(); ++i) {
        if (i == cancelIndex_) continue;
        if (h > 0) h += kSeparator;
        h += kButtonHeight;
    }
    // The gap is added only when something stands above, so a lone cancel button gives 44 + 8 =
    // 52.
    if (cancelIndex_ >= 0) h += (h > 0 ? kMargin : 0) + kButtonHeight;
    return h + kMargin;
}

void StyledActionSheet::layoutSubviews() {
    View::layoutSubviews();
    const ui::Rect b = bounds();
    const double width = std::max(b.width() - 2 * kMargin, 0.0);
    const double height = panelHeight();
    // Before showing, the panel is parked just below the bottom edge. While it slides away its
    // current y is kept, so a layout pass does not pull it back up.
    const double panelY = visible_ || dismissing_ ? panel_->frame().y() : b.height();
    panel_->setFrame(ui::Rect(kMargin, panelY, width, height));
    // At rest the panel ends at the bottom edge: 193 high in a view of 480 puts it at y 287, and
    // the margin inside its height keeps the last button 8 above the edge.
    if (visible_ && !dismissing_) panel_->setFrame(ui::Rect(kMargin, b.height() - height, width, height));

    double y = 0;
    if (titleView_) {
        const double textH = titleLabel_->sizeThatFits({width - 2 * kTitleSideInset, 0}).height;
        const double h = std::max(textH + 2 * kTitlePadding, kButtonHeight);
        titleView_->setFrame(ui::Rect(0, 0, width, h));
        titleLabel_->setFrame(ui::Rect(kTitleSideInset, (h - textH) / 2, width - 2 * kTitleSideInset, textH));
        y = h;
    }
    bool first = !titleView_;
    std::size_t hairline = 0;
    for (long i = 0; i < numberOfButtons(); ++i) {
        if (i == cancelIndex_) continue;
        if (!first) {
            if (hairline < hairlines_.size()) hairlines_[hairline++]->setFrame(ui::Rect(0, y, width, kSeparator));
            y += kSeparator;
        }
        buttons_[static_cast<std::size_t>(i)]->setFrame(ui::Rect(0, y, width, kButtonHeight));
        y += kButtonHeight;
        first = false;
    }
    group_->setFrame(ui::Rect(0, 0, width, y));
    if (cancelIndex_ >= 0) {
        if (y > 0) y += kMargin;
        buttons_[static_cast<std::size_t>(cancelIndex_)]->setFrame(ui::Rect(0, y, width, kButtonHeight));
    }
}

void StyledActionSheet::showInView(const std::shared_ptr<ui::View>& view) {
    if (!view || visible_) return;
    // Ending editing on the window also reaches a field that is being edited outside the given
    // view.
    if (auto window = view->window()) window->endEditing(true);
    else view->endEditing(true);
    setFrame(view->bounds());
    view->addSubview(self());
    // Set before the layout, because layoutSubviews gives the resting position only while visible_
    // is true. That frame is read as the target, then the panel is moved below the edge and
    // animated back to it, for example from y 480 to 287.
    visible_ = true;
    dismissing_ = false;
    layoutIfNeeded();
    const ui::Rect target = panel_->frame();
    auto cover = subviews().front();
    cover->setAlpha(0);
    panel_->setFrame(ui::Rect(target.x(), bounds().height(), target.width(), target.height()));
    ui::animate(kShowDuration, [&] {
        cover->setAlpha(1);
        panel_->setFrame(target);
    });
}

void StyledActionSheet::dismissWithClickedButtonIndex(long, bool animated) {
    if (!visible_) return;
    // Cleared before the animation starts, so taps and further dismissals during the slide return
    // early.
    visible_ = false;
    dismissing_ = true;
    if (!animated) {
        dismissing_ = false;
        removeFromSuperview();
        return;
    }
    // The completion handler holds this reference, so the sheet lives until it has been removed,
    // even if its owner lets go during the slide.
    auto keep = self();
    auto cover = subviews().front();
    ui::animate(
        kDismissDuration,
        [&] {
            cover->setAlpha(0);
            ui::Rect f = panel_->frame();
            f.origin.y = bounds().height();
            panel_->setFrame(f);
        },
        [keep](bool) {
            auto sheet = std::static_pointer_cast<StyledActionSheet>(keep);
            sheet->dismissing_ = false;
            sheet->removeFromSuperview();
        });
}

void StyledActionSheet::tapButton(long index) {
    if (!visible_ || index < 0 || index >= numberOfButtons()) return;
    // The delegate may drop its last reference to the sheet inside the call, and the dismissal
    // below still needs it. If the delegate dismisses the sheet itself, visible_ is already false
    // and the second dismissal does nothing.
    auto keep = self();
    if (auto d = delegate()) d->clickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

// Without a cancel button the sheet still goes, but the delegate is not called, as there is no
// index to report.
void StyledActionSheet::tapOutside() {
    if (!visible_ || !cancelOnTapOutside_) return;
    auto keep = self();
    if (cancelIndex_ >= 0) {
        if (auto d = delegate()) d->clickedButtonAtIndex(*this, cancelIndex_);
    }
    dismissWithClickedButtonIndex(cancelIndex_, true);
}

// Looks at direct subviews only, from last to first, since later ones lie in front. A sheet that
// is sliding away has visible_ false and is passed over.
std::shared_ptr<StyledActionSheet> StyledActionSheet::topSheet(const std::shared_ptr<ui::View>& view) {
    std::shared_ptr<ui::View> root = view ? view : std::static_pointer_cast<ui::View>(ui::Window::keyWindow());
    if (!root) return nullptr;
    const auto& subs = root->subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        auto sheet = std::dynamic_pointer_cast<StyledActionSheet>(*it);
        if (sheet && sheet->isVisible()) return sheet;
    }
    return nullptr;
}

// Returns true only when the key has acted as a tap on the cancel button.
bool StyledActionSheet::escapeKeyPressed() {
    if (!visible_ || dismissing_ || cancelIndex_ < 0) return false;
    tapButton(cancelIndex_);
    return true;
}

}  // namespace widgets
