/*
 * Keeps one shared strip at the top of the key window and a record for each text shown. A show
 * replaces the text in place, closes the previous record and may start a timer; a dismissal closes
 * the record at once and then slides the strip away. Timers and animation completions carry the
 * generation they were started under and do nothing if it has moved on. All of this state is plain
 * and unlocked, and its times come from the main run loop, so calls belong on the main thread.
 */
#include "widgets/StatusBarBanner.h"

#include <mutex>

#include "foundation/RunLoop.h"
#include "ui/Animation.h"
#include "ui/Label.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace widgets {

namespace {

// The view outlives the current index: while the strip slides away the view is still set but no
// record is current. A pendingDismiss of 0 means no timer is waiting.
struct BannerState {
    std::shared_ptr<StatusBarBanner> view;
    std::vector<StatusBarBannerRecord> records;
    std::optional<std::size_t> current;
    std::uint64_t pendingDismiss = 0;
    // Bumped by every show and dismissal, so a stale timer or animation does nothing.
    std::uint64_t generation = 0;
    bool dismissing = false;
};

void dropBanner();

BannerState& state() {
    static BannerState s;
    static std::once_flag registered;
    std::call_once(registered, [] { foundation::registerTestReset(dropBanner); });
    return s;
}

double now() { return foundation::RunLoop::main().now(); }

// Keeps an end time already set and clears the index, so a repeated call is harmless.
void closeCurrent() {
    auto& st = state();
    if (st.current && *st.current < st.records.size() && !st.records[*st.current].dismissedAt) {
        st.records[*st.current].dismissedAt = now();
    }
    st.current.reset();
}

void cancelPending() {
    auto& st = state();
    if (st.pendingDismiss != 0) {
        foundation::RunLoop::main().cancel(st.pendingDismiss);
        st.pendingDismiss = 0;
    }
}

// The shared reset: no banner, no records; a pending dismissal or animation does nothing.
void dropBanner() {
    auto& st = state();
    cancelPending();
    if (st.view) st.view->removeFromSuperview();
    st.view.reset();
    st.records.clear();
    st.current.reset();
    st.dismissing = false;
    ++st.generation;
}

}  // namespace

StatusBarBanner::StatusBarBanner() {
    // Touches pass through the strip to whatever lies under it.
    setUserInteractionEnabled(false);
    setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
}

void StatusBarBanner::setUp() {
    View::setUp();
    label_ = ui::make<ui::Label>(bounds());
    label_->setFont(ui::Font::systemFont(12));
    label_->setTextAlignment(ui::TextAlignment::Center);
    label_->setBackgroundColor(ui::Color::clear());
    label_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    addSubview(label_);
    spinner_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    spinner_->setHidesWhenStopped(true);
    addSubview(spinner_);
    // Must come last, since apply writes to the label created above.
    apply("", StatusBarBannerStyle::Default);
}

const std::string& StatusBarBanner::text() const { return label_->text(); }

ui::Color StatusBarBanner::backgroundColorFor(StatusBarBannerStyle style) {
    switch (style) {
        case StatusBarBannerStyle::Success: return ui::Color::rgb255(56, 205, 158);
        case StatusBarBannerStyle::Error: return ui::Color::rgb255(230, 70, 60);
        case StatusBarBannerStyle::Default: break;
    }
    return ui::Color::white();
}

ui::Color StatusBarBanner::textColorFor(StatusBarBannerStyle style) {
    return style == StatusBarBannerStyle::Default ? ui::Color::gray() : ui::Color::white();
}

void StatusBarBanner::apply(const std::string& text, StatusBarBannerStyle style) {
    style_ = style;
    setBackgroundColor(backgroundColorFor(style));
    label_->setTextColor(textColorFor(style));
    label_->setText(text);
    setNeedsLayout();
}

void StatusBarBanner::layoutSubviews() {
    View::layoutSubviews();
    label_->setFrame(bounds());
    // The spinner sits just left of the centred text.
    const double textWidth = std::min(label_->sizeThatFits({0, 0}).width, bounds().width());
    const ui::Size s = spinner_->bounds().size;
    // With a 320 wide strip, 100 wide text and a 20 wide spinner, x is 160 - 50 - 20 - 4 = 86.
    // Long text would push it below zero, so it stops at the left edge.
    spinner_->setFrame(ui::Rect(std::max(0.0, bounds().midX() - textWidth / 2 - s.width - 4),
                                (bounds().height() - s.height) / 2, s.width, s.height));
}

// Takes over a strip in any state, including one sliding away: the new generation disarms the old
// completion, which would otherwise remove the strip under the new text. A duration of 0 or less
// starts no timer.
void StatusBarBanner::show(const std::string& text, double duration, StatusBarBannerStyle style) {
    auto& st = state();
    closeCurrent();
    cancelPending();
    ++st.generation;
    st.dismissing = false;

    std::shared_ptr<ui::View> host = ui::Window::keyWindow();
    const double width = host ? host->bounds().width() : ui::Screen::main().bounds().width();
    if (!st.view) st.view = ui::make<StatusBarBanner>(ui::Rect(0, 0, width, kHeight));
    auto& view = *st.view;
    // A dismissal may have moved the reused strip above the screen, so its frame is set again.
    view.setFrame(ui::Rect(0, 0, width, kHeight));
    view.setAlpha(1);
    if (host) host->addSubview(st.view);  // above everything else in the window
    view.apply(text, style);
    // A new record starts with its spinner off, and the view has to match it.
    view.spinner_->stopAnimating();

    StatusBarBannerRecord record;
    record.text = text;
    record.style = style;
    record.duration = duration;
    record.shownAt = now();
    st.records.push_back(std::move(record));
    st.current = st.records.size() - 1;

    if (duration > 0) {
        const std::uint64_t generation = st.generation;
        st.pendingDismiss = foundation::dispatchAfter(duration, [generation] {
            auto& s = state();
            if (s.generation != generation) return;
            // This timer has already fired, so its id is cleared before dismiss looks for one to
            // cancel.
            s.pendingDismiss = 0;
            dismiss();
        });
    }
}

void StatusBarBanner::showActivityIndicator(bool on, ui::ActivityIndicatorStyle style) {
    auto& st = state();
    // A strip that is sliding away has no current record and counts as not showing, so turning the
    // spinner on brings it back with empty text.
    if (!st.view || !st.current) {
        // Work in progress (a share, a post) shows the spinner before it has any text.
        if (!on) return;
        show("", 0, StatusBarBannerStyle::Default);
    }
    // Taken only after the possible show above, which sets the current index and may move the
    // records in memory.
    auto& rec = st.records[*st.current];
    rec.spinner = on;
    rec.spinnerStyle = style;
    auto spinner = st.view->spinner_;
    spinner->setStyle(style);
    if (on) {
        spinner->startAnimating();
    } else {
        spinner->stopAnimating();
    }
    st.view->setNeedsLayout();
}

void StatusBarBanner::dismiss() {
    auto& st = state();
    // A second call during the slide returns here, so the animation is not started twice.
    if (!st.view || st.dismissing) return;
    // The record ends when the slide starts, not when the strip is gone, so isVisible turns false
    // at once while current still returns the view.
    closeCurrent();
    cancelPending();
    st.dismissing = true;
    const std::uint64_t generation = ++st.generation;
    auto view = st.view;
    ui::animate(
        kDismissDuration,
        [view] {
            ui::Rect f = view->frame();
            // Moves the strip up by its own height, from y 0 to -20, just out of sight.
            f.origin.y = -f.height();
            view->setFrame(f);
        },
        [generation](bool) {
            auto& s = state();
            // A show or reset during the slide has bumped the generation, and the strip is then no
            // longer this completion's to remove.
            if (s.generation != generation || !s.view) return;
            s.view->removeFromSuperview();
            s.view.reset();
            s.dismissing = false;
        });
}

bool StatusBarBanner::isVisible() {
    auto& st = state();
    return st.view && st.current.has_value();
}

bool StatusBarBanner::isSpinning() {
    auto& st = state();
    // Reads the record rather than the view, so it reports what was last asked for.
    return st.view && st.current.has_value() && st.records[*st.current].spinner;
}

std::shared_ptr<StatusBarBanner> StatusBarBanner::current() { return state().view; }

const std::vector<StatusBarBannerRecord>& StatusBarBanner::records() { return state().records; }

// The pointer refers into the records, so it holds only until the next show or reset.
const StatusBarBannerRecord* StatusBarBanner::last() {
    const auto& r = state().records;
    return r.empty() ? nullptr : &r.back();
}

void StatusBarBanner::reset() { dropBanner(); }

}  // namespace widgets
