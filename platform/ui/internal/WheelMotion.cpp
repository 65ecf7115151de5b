#include "ui/internal/WheelMotion.h"

#include <algorithm>
#include <cmath>

#include "foundation/RunLoop.h"

namespace ui::internal {

namespace {
// How long a flick keeps its speed, in effect: the wheel coasts speed × this many seconds.
constexpr double kCoastSeconds = 0.3;
// The fastest a flick turns, in rows a second.
constexpr double kMaxSpeed = 60;
// Only the finger's last moves tell its speed.
constexpr double kSpeedWindow = 0.1;
// The settling animation's frames.
constexpr double kFrame = 1.0 / 60;
// How far past its first or last row a finger may pull the wheel.
constexpr double kOverPull = 0.5;
}  // namespace

WheelMotion::~WheelMotion() { stop(); }

void WheelMotion::setRange(int first, int last) {
    first_ = first;
    last_ = std::max(first, last);
    if (!isMoving()) {
        const double limited = std::clamp(position_, double(first_), double(last_));
        if (limited != position_) {
            position_ = std::round(limited);
            changed();
        }
    }
}

int WheelMotion::restingRow() const {
    if (timer_) return target_;
    return clampedRow(std::lround(position_));
}

int WheelMotion::clampedRow(long row) const { return static_cast<int>(std::clamp<long>(row, first_, last_)); }

double WheelMotion::clampedPosition(double p) const { return std::clamp(p, first_ - kOverPull, last_ + kOverPull); }

void WheelMotion::jumpTo(int row) {
    stop();
    dragging_ = false;
    position_ = clampedRow(row);
    changed();
}

void WheelMotion::beginDrag(double y, double t) {
    // A finger on a coasting wheel stops it where it is.
    stop();
    dragging_ = true;
    passedSlop_ = false;
    dragStartY_ = y;
    dragStartPosition_ = position_;
    samples_.assign(1, Sample{y, t});
}

void WheelMotion::dragTo(double y, double t) {
    if (!dragging_) return;
    if (!passedSlop_ && std::abs(y - dragStartY_) < kTapSlop) return;
    passedSlop_ = true;
    samples_.push_back(Sample{y, t});
    // A finger moving up brings the later rows into the middle.
    position_ = clampedPosition(dragStartPosition_ - (y - dragStartY_) / rowHeight_);
    changed();
}

void WheelMotion::endDrag(double y, double t) {
    if (!dragging_) return;
    dragTo(y, t);
    dragging_ = false;
    double speed = 0;
    if (passedSlop_) {
        // Rows a second over the finger's last moves; a finger that rested before lifting
        // lets the wheel go without a flick.
        const Sample& last = samples_.back();
        auto earliest =
            std::find_if(samples_.begin(), samples_.end(), [&](const Sample& s) { return t - s.t <= kSpeedWindow; });
        if (earliest != samples_.end() && t - last.t <= kSpeedWindow && last.t > earliest->t) {
            speed = -(last.y - earliest->y) / (last.t - earliest->t) / rowHeight_;
        }
    }
    samples_.clear();
    speed = std::clamp(speed, -kMaxSpeed, kMaxSpeed);
    const int target = clampedRow(std::lround(position_ + speed * kCoastSeconds));
    const double travel = std::abs(target - position_);
    animateTo(target, std::min(1.2, 0.2 + 0.04 * travel + (speed != 0 ? 0.2 : 0)));
}

void WheelMotion::cancelDrag() {
    if (!dragging_) return;
    dragging_ = false;
    samples_.clear();
    animateTo(clampedRow(std::lround(position_)), 0.2);
}

void WheelMotion::turnBy(int rows) {
    const int target = clampedRow(static_cast<long>(restingRow()) + rows);
    if (target == restingRow() && !isMoving()) return;
    animateTo(target, std::min(0.6, 0.15 + 0.05 * std::abs(target - position_)));
}

void WheelMotion::lift(double y, double middleY, double t) {
    if (!dragging_) return;
    if (passedSlop_) {
        endDrag(y, t);
        return;
    }
    cancelDrag();
    const long rows = std::lround((y - middleY) / rowHeight_);
    if (rows != 0) turnBy(static_cast<int>(rows));
}

bool WheelMotion::turnByNotches(double notches) {
    if (notches == 0) return false;
    long rows = -std::lround(notches);
    if (rows == 0) rows = notches > 0 ? -1 : 1;
    turnBy(static_cast<int>(rows));
    return true;
}

void WheelMotion::animateTo(int row, double duration) {
    stop();
    from_ = position_;
    target_ = row;
    duration_ = duration;
    startTime_ = foundation::RunLoop::main().now();
    timer_ = foundation::Timer::scheduled(kFrame, true, [this](foundation::Timer&) { step(); });
}

void WheelMotion::step() {
    const double elapsed = foundation::RunLoop::main().now() - startTime_;
    const double p = duration_ > 0 ? std::min(1.0, elapsed / duration_) : 1.0;
    // Eases out, as a wheel slowing against its detents.
    const double eased = 1 - std::pow(1 - p, 3);
    position_ = from_ + (target_ - from_) * eased;
    if (p >= 1) {
        position_ = target_;
        stop();
        changed();
        if (onSettle) onSettle(target_);
        return;
    }
    changed();
}

void WheelMotion::stop() {
    if (!timer_) return;
    // The timer's block captures this wheel: it must never fire after the wheel is gone.
    auto timer = std::move(timer_);
    timer_.reset();
    timer->invalidate();
}

void WheelMotion::changed() {
    if (onChange) onChange();
}

}  // namespace ui::internal
