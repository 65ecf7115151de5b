/*
 * Builds an indicator strip from an arrow, a spinner and two text lines, and moves it through a
 * fixed set of states. initDynamicViews places the parts from the insets and the current bounds,
 * so insets set after prepared() do not move parts already made. dynamicSateChangeTo checks a
 * requested move against state_, stores the new state and then runs the matching virtual action,
 * which is where subclasses hook in. The arrow's rotation reads that same state_, and the bottom
 * line is written from lastEventTime_.
 */
#include "kit/QVDynamic.h"

#include <fmt/format.h>

#include <cmath>
#include <initializer_list>

#include "foundation/Bundle.h"
#include "foundation/Calendar.h"
#include "ui/Animation.h"
#include "ui/Font.h"

namespace {

constexpr double kRotationDuration = 0.3;
constexpr double kOneDay = 86400;

}  // namespace

std::string QVDynamic::localized(const char* key) { return foundation::Bundle::localizedString(key, ""); }

void QVDynamic::initParams() {
    QVBaseView::initParams();
    // Set directly, so no entry action runs. Starting in Normal instead would make the owner's
    // first request for Normal a move that is not allowed, and its action would be skipped.
    state_ = StepEnd;
    edgeInsets_ = ui::EdgeInsets{2.5, 40, 2.5, 40};
}

void QVDynamic::paramsPrepared() { QVBaseView::paramsPrepared(); }

void QVDynamic::prepared() {
    QVBaseView::prepared();
    initDynamicViews();
}

// The y of 0 is provisional: initDynamicViews centres the arrow vertically afterwards.
ui::Rect QVDynamic::getAnimateRect() const { return {edgeInsets_.left, 0, 16, 21}; }

ui::Rect QVDynamic::getTopRect() const {
    ui::Rect b = bounds();
    double h = b.height() - edgeInsets_.top - edgeInsets_.bottom;
    double x = edgeInsets_.left + h;
    return {x, edgeInsets_.top, b.width() - 2 * x, h / 2};
}

ui::Rect QVDynamic::getBottomRect() const {
    ui::Rect b = bounds();
    double h = b.height() - edgeInsets_.top - edgeInsets_.bottom;
    double x = edgeInsets_.left + h;
    // Starts at half the height, which meets the end of the top line only while the top and bottom
    // insets are equal: 2.5 + 27.5 = 30 in a strip 60 high.
    return {x, b.height() / 2, b.width() - 2 * x, h / 2};
}

void QVDynamic::initDynamicViews() {
    using namespace ui::Autoresizing;
    double height = bounds().height();
    // prepared() may be sent again: the parts are made anew, never twice.
    for (const auto& old :
         std::initializer_list<std::shared_ptr<ui::View>>{animateImageView_, indicatorView_, topLabel_, bottomLabel_}) {
        if (old) old->removeFromSuperview();
    }

    animateImageView_ = ui::make<ui::ImageView>(getAnimateRect());
    animateImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    animateImageView_->setImage(getAnimateImage());
    animateImageView_->setCenter({animateImageView_->center().x, height / 2});
    animateImageView_->setBackgroundColor(ui::Color::clear());
    animateImageView_->setAutoresizingMask(FlexibleRightMargin | FlexibleTopMargin | FlexibleBottomMargin);
    addSubview(animateImageView_);

    indicatorView_ = ui::make<ui::ActivityIndicatorView>(ui::Rect{0, 0, 20, 20}, ui::ActivityIndicatorStyle::Gray);
    indicatorView_->setCenter(animateImageView_->center());
    indicatorView_->setHidden(true);
    addSubview(indicatorView_);

    auto makeLabel = [this](const ui::Rect& frame, double fontSize, const ui::Color& colour) {
        auto label = ui::make<ui::Label>(frame);
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setFont(ui::Font::systemFont(fontSize));
        label->setTextColor(colour);
        label->setBackgroundColor(ui::Color::clear());
        label->setAutoresizingMask(FlexibleLeftMargin | FlexibleWidth | FlexibleRightMargin);
        addSubview(label);
        return label;
    };
    topLabel_ = makeLabel(getTopRect(), 14, ui::Color::darkText());
    bottomLabel_ = makeLabel(getBottomRect(), 12, ui::Color::darkGray());

    // The new label has no date line yet, and a date set before prepared() was merely stored. This
    // has to follow the creation of bottomLabel_, or the text would have nowhere to go.
    if (lastEventTime_) updateLastEventTime(*lastEventTime_);
    setAutoresizingMask(autoresizingMask() | FlexibleWidth);
}

bool QVDynamic::dynamicSateChangeTo(int requested) {
    bool allowed = false;
    switch (requested) {
        case Normal: allowed = state_ != Normal; break;
        case Awaken: allowed = state_ == Normal; break;
        case Respond: allowed = state_ == Awaken; break;
        case StepEnd: allowed = state_ == Respond; break;
        case ForcedSpecial: allowed = true; break;
        default: return false;
    }
    if (allowed) {
        // Keeps the view alive while its action runs (an owner may drop it there).
        auto keep = self();
        state_ = requested;
        switch (requested) {
            case Normal: normalStateAction(); break;
            case Awaken: awakenStateAction(); break;
            case Respond: respondStateAction(); break;
            case StepEnd: stepEndStateAction(); break;
            case ForcedSpecial: forcedSpecialAction(); break;
        }
    }
    // Compared after the action, because an action can request a further move. In QVLoadMore a
    // request for StepEnd from Respond runs on to Normal, so state_ is 0, not 3, and the answer is
    // false.
    return state_ == requested;
}

void QVDynamic::normalStateAction() { animateImageViewRotation(); }

void QVDynamic::awakenStateAction() { animateImageViewRotation(); }

void QVDynamic::startImageViewAnimating() {
    // Without a picture neither view is touched, so an indicator that keeps the default empty
    // image shows no spinner either.
    if (!animateImageView_ || animateImageView_->image().isNull()) return;
    animateImageView_->setHidden(true);
    if (indicatorView_) {
        indicatorView_->setHidden(false);
        indicatorView_->startAnimating();
    }
}

void QVDynamic::stopImageViewAnimating() {
    if (animateImageView_) animateImageView_->setHidden(false);
    if (indicatorView_) {
        indicatorView_->setHidden(true);
        indicatorView_->stopAnimating();
    }
}

void QVDynamic::animateImageViewRotation() {
    // The block holds its own pointer to the arrow and the finished transform, so it needs neither
    // this object nor a later value of state_.
    auto arrow = animateImageView_;
    if (!arrow) return;
    ui::AffineTransform turn =
        state_ == Awaken ? ui::AffineTransform::makeRotation(M_PI) : ui::AffineTransform::identity();
    ui::animate(kRotationDuration, [arrow, turn] { arrow->setTransform(turn); });
}

void QVDynamic::updateLastEventTime(foundation::Date date) {
    lastEventTime_ = date;
    std::string pattern = localized("QVDynamicShotDateFMT");
    // Elapsed time, not calendar days: 23 hours ago still reads as today.
    double elapsed = foundation::Calendar::now().secondsSince1970 - date.secondsSince1970;
    std::string when;
    // The limits are exclusive: exactly 86400 seconds falls into the second case, and 30 hours
    // (108000 seconds) does too. A date in the future gives a negative elapsed time and lands in
    // the first case. From three full days on, the whole date pattern is used without a day word.
    if (elapsed < kOneDay) {
        when = localized("QVDynamicLastEventTimeToDay") + foundation::Calendar::format(date, pattern);
    } else if (elapsed < 2 * kOneDay) {
        when = localized("QVDynamicLastEventTimeYest") + foundation::Calendar::format(date, pattern);
    } else if (elapsed < 3 * kOneDay) {
        when = localized("QVDynamicLastEventTimeDayBY") + foundation::Calendar::format(date, pattern);
    } else {
        when = foundation::Calendar::format(date, localized("QVDynamicWholeFMT"));
    }
    // Before the parts exist the date is still kept, and initDynamicViews writes the line later.
    if (bottomLabel_) {
        bottomLabel_->setText(fmt::format("{}:{}", localized("QVDynamicBottomTitlePrefix"), when));
    }
}
