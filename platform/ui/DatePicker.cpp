/*
 * Turns wheel movement into changes of one chosen date or count-down. A wheel counts rows from the
 * chosen value, which is row 0, and keeps no date of its own. Touches and notches go through
 * wheel(), which makes the motion object on first use; when it settles, settled() applies the rows
 * with stepped() and limited(), puts the wheel back at row 0 and sends value-changed. Drawing runs
 * the same way round: drawRect() asks position() how far a wheel has turned and fieldText() what
 * each row near it says.
 */
#include "ui/DatePicker.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "foundation/Calendar.h"
#include "foundation/RunLoop.h"
#include "ui/GraphicsContext.h"
#include "ui/Touch.h"
#include "ui/internal/WheelMotion.h"

namespace ui {

namespace {
constexpr double kDateRow = 32;
// How far a wheel may turn from the chosen value, in rows, where no limit stops it first.
constexpr int kDateWheelReach = 100000;
}  // namespace

// The date starts at the current time, not yet held to any limit, since none is set.
DatePicker::DatePicker() : date_(foundation::Calendar::now()) {
    setBackgroundColor(std::nullopt);
    setOpaque(false);
}

// Defined here because the header only declares WheelMotion, and deleting the wheels needs the
// whole type.
DatePicker::~DatePicker() = default;

// Each wheel is tied to a field by its index, so wheels of the old mode cannot serve the new one.
// With touchedWheel_ at -1, the rest of a running touch finds no wheel and does nothing.
void DatePicker::setDatePickerMode(DatePickerMode mode) {
    mode_ = mode;
    wheels_.clear();
    touchedWheel_ = -1;
    setNeedsDisplay();
}

// The maximum is applied last, so it wins if the minimum lies after it.
foundation::Date DatePicker::limited(foundation::Date date) const {
    if (minimumDate_ && date.secondsSince1970 < minimumDate_->secondsSince1970) date = *minimumDate_;
    if (maximumDate_ && date.secondsSince1970 > maximumDate_->secondsSince1970) date = *maximumDate_;
    return date;
}

void DatePicker::setDate(foundation::Date date, bool) {
    date_ = limited(date);
    resetWheels();
    setNeedsDisplay();
}

// Rows count from the chosen date, so a wheel left at row 2 would show a newly set date two rows
// off. A wheel under the finger keeps its place.
void DatePicker::resetWheels() {
    for (auto& w : wheels_) {
        if (w && !w->isDragging()) w->jumpTo(0);
    }
}

// A date outside the new limit is moved onto it silently, without value-changed; the same holds
// for the maximum.
void DatePicker::setMinimumDate(std::optional<foundation::Date> date) {
    minimumDate_ = date;
    date_ = limited(date_);
    setNeedsDisplay();
}

void DatePicker::setMaximumDate(std::optional<foundation::Date> date) {
    maximumDate_ = date;
    date_ = limited(date_);
    setNeedsDisplay();
}

// The minute wheel's neighbours are the interval apart.
void DatePicker::setMinuteInterval(int minutes) {
    // An interval of 0 would make each row of the minute wheel the same minute.
    minuteInterval_ = minutes < 1 ? 1 : minutes;
    setNeedsDisplay();
}

void DatePicker::setCountDownDuration(double seconds) {
    // Kept at 0 or more, so that the count-down's row 0 has a text.
    countDownDuration_ = seconds < 0 ? 0 : seconds;
    setNeedsDisplay();
}

void DatePicker::setTimeZone(std::string zone) {
    timeZone_ = std::move(zone);
    setNeedsDisplay();
}

// The event is sent even if the limits leave the date as it was. The result is read after the
// actions have run, so it includes a date set by one of them.
foundation::Date DatePicker::userPickDate(foundation::Date date) {
    setDate(date, true);
    sendActionsForControlEvents(ControlEvent::ValueChanged);
    return date_;
}

std::string DatePicker::displayedText() const {
    switch (mode_) {
        case DatePickerMode::Date: return foundation::Calendar::format(date_, "yyyy-MM-dd", timeZone_);
        case DatePickerMode::Time: return foundation::Calendar::format(date_, "HH:mm", timeZone_);
        case DatePickerMode::DateAndTime: return foundation::Calendar::format(date_, "yyyy-MM-dd HH:mm", timeZone_);
        case DatePickerMode::CountDownTimer: return fieldText(Field::CountDown, 0).value_or(std::string());
    }
    return std::string();
}

std::vector<DatePicker::Field> DatePicker::fields() const {
    switch (mode_) {
        case DatePickerMode::Date: return {Field::Day};
        case DatePickerMode::Time: return {Field::Hour, Field::Minute};
        case DatePickerMode::DateAndTime: return {Field::Day, Field::Hour, Field::Minute};
        case DatePickerMode::CountDownTimer: return {Field::CountDown};
    }
    return {};
}

std::optional<foundation::Date> DatePicker::stepped(Field field, long steps) const {
    // Row 0 is the chosen date itself, seconds included, with no trip through the calendar.
    if (steps == 0 || field == Field::CountDown) return date_;
    auto parts = foundation::Calendar::components(date_, timeZone_);
    // The second remainder brings negative values back into range: hour 0 turned by -1 gives (-1 +
    // 24) % 24 = 23.
    const auto turn = [](long value, long by, long size) {
        return static_cast<int>(((value + by) % size + size) % size);
    };
    switch (field) {
        // Whole calendar days, so a change of clocks never shows one day twice.
        case Field::Day: parts.day += static_cast<int>(steps); break;
        case Field::Hour: parts.hour = turn(parts.hour, steps, 24); break;
        // The hour is not carried: at 10:50 with an interval of 15, one row down is 10:05.
        case Field::Minute: parts.minute = turn(parts.minute, steps * minuteInterval_, 60); break;
        case Field::CountDown: break;
    }
    return foundation::Calendar::dateFromComponents(parts, timeZone_);
}

std::optional<std::string> DatePicker::fieldText(Field field, long offset) const {
    if (field == Field::CountDown) {
        // Part of a minute is dropped for display: 5430 seconds is 90 minutes, shown as "1 hours
        // 30 min", and offset -91 has no row.
        long minutes = static_cast<long>(std::floor(countDownDuration_ / 60)) + offset;
        if (minutes < 0) return std::nullopt;
        return fmt::format("{} hours {} min", minutes / 60, minutes % 60);
    }
    auto date = stepped(field, offset);
    if (!date) return std::nullopt;
    // Days past a limit are not offered; an hour or a minute past one is shown, and the
    // wheel turns back to the limit when it settles there.
    if (field == Field::Day && offset != 0 && limited(*date) != *date) return std::nullopt;
    switch (field) {
        case Field::Day: return foundation::Calendar::format(*date, "yyyy-MM-dd", timeZone_);
        case Field::Hour: return foundation::Calendar::format(*date, "HH", timeZone_);
        case Field::Minute: return foundation::Calendar::format(*date, "mm", timeZone_);
        case Field::CountDown: break;
    }
    return std::nullopt;
}

Rect DatePicker::wheelRect(std::size_t index) const {
    const Rect b = bounds();
    const auto list = fields();
    if (index >= list.size()) return Rect::zero();
    // The day takes half the width beside an hour and a minute; wheels of one kind share it.
    std::vector<double> shares;
    for (Field f : list) shares.push_back(f == Field::Day && list.size() > 1 ? 2 : 1);
    // For a day, an hour and a minute the shares are 2, 1 and 1 of 4: in a width of 320 the wheels
    // are 160, 80 and 80 wide, and the minute starts at 240.
    double total = 0;
    for (double share : shares) total += share;
    double x = b.x();
    for (std::size_t i = 0; i < index; ++i) x += b.width() * shares[i] / total;
    return Rect{x, b.y(), b.width() * shares[index] / total, b.height()};
}

// Returns -1 outside the wheels, which wheel() answers with null, so callers need no check of
// their own.
int DatePicker::wheelAt(Point point) const {
    const auto count = fields().size();
    for (std::size_t i = 0; i < count; ++i) {
        if (wheelRect(i).contains(point)) return static_cast<int>(i);
    }
    return -1;
}

// A wheel not touched yet has no motion object and is drawn at rest on row 0.
double DatePicker::position(std::size_t index) const {
    return index < wheels_.size() && wheels_[index] ? wheels_[index]->position() : 0;
}

// Every touch and notch gets its wheel here, which also brings the range up to date with the
// chosen value and the limits.
internal::WheelMotion* DatePicker::wheel(int index) {
    const auto list = fields();
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    wheels_.resize(list.size());
    auto& w = wheels_[static_cast<std::size_t>(index)];
    if (!w) {
        w = std::make_unique<internal::WheelMotion>();
        w->setRowHeight(kDateRow);
        w->onChange = [this] { setNeedsDisplay(); };
        // The index is fixed when the wheel is made, while settled() looks it up in the current
        // mode's fields.
        w->onSettle = [this, index](int steps) { settled(static_cast<std::size_t>(index), steps); };
    }
    // The range is set only at rest; a moving wheel keeps the one it started with.
    if (!w->isMoving()) {
        // Rows reach as far as the limits let the day go; an hour and a minute turn round.
        int first = -kDateWheelReach, last = kDateWheelReach;
        if (list[static_cast<std::size_t>(index)] == Field::Day) {
            // Part of a day counts as a whole row: a minimum 2.5 days back gives first = -3, and
            // settling there is brought back to the minimum by limited().
            if (minimumDate_)
                first =
                    -static_cast<int>(std::ceil((date_.secondsSince1970 - minimumDate_->secondsSince1970) / 86400.0));
            if (maximumDate_)
                last = static_cast<int>(std::ceil((maximumDate_->secondsSince1970 - date_.secondsSince1970) / 86400.0));
        } else if (list[static_cast<std::size_t>(index)] == Field::CountDown) {
            // 150 seconds allow two rows back, which leaves 30 seconds.
            first = -static_cast<int>(std::floor(countDownDuration_ / 60));
        }
        // Row 0 stays in the range even when the limits contradict each other.
        w->setRange(std::min(0, first), std::max(0, last));
    }
    return w.get();
}

void DatePicker::settled(std::size_t index, int steps) {
    const auto list = fields();
    if (index >= list.size()) return;
    // Compared at the end, because the limits can undo a whole turn.
    const foundation::Date before = date_;
    const double durationBefore = countDownDuration_;
    if (list[index] == Field::CountDown) {
        countDownDuration_ = std::max(0.0, countDownDuration_ + steps * 60.0);
    } else if (auto moved = stepped(list[index], steps)) {
        date_ = limited(*moved);
    }
    // The chosen value now includes these steps, so the wheel must return to row 0 or they would
    // show twice: two days on, left at row 2, would read four days on.
    if (wheels_[index]) wheels_[index]->jumpTo(0);
    setNeedsDisplay();
    // A wheel let go where it was changes nothing and tells nothing.
    if (date_ != before || countDownDuration_ != durationBefore) {
        // Holds the picker while the actions run, since one of them may let go of its last other
        // owner.
        auto keep = self();
        sendActionsForControlEvents(ControlEvent::ValueChanged);
    }
}

bool DatePicker::isTurning() const {
    // Slots of wheels not used yet are null.
    return std::any_of(wheels_.begin(), wheels_.end(), [](const auto& w) { return w && w->isMoving(); });
}

// Control's own tracking is not called; the first touch alone drives the wheel it lands on, even
// if it later strays over another.
void DatePicker::touchesBegan(const TouchSet& touches, const Event*) {
    if (touches.empty()) return;
    const Point p = touches.front()->locationInView(this);
    touchedWheel_ = wheelAt(p);
    if (auto* w = wheel(touchedWheel_)) w->beginDrag(p.y, touches.front()->timestamp());
}

void DatePicker::touchesMoved(const TouchSet& touches, const Event*) {
    auto* w = touches.empty() ? nullptr : wheel(touchedWheel_);
    if (w) w->dragTo(touches.front()->locationInView(this).y, touches.front()->timestamp());
}

void DatePicker::touchesEnded(const TouchSet& touches, const Event*) {
    const int index = touchedWheel_;
    // Cleared before any return, so that no later move reaches this wheel.
    touchedWheel_ = -1;
    auto* w = touches.empty() ? nullptr : wheel(index);
    if (!w) return;
    const Point p = touches.front()->locationInView(this);
    // The middle of the bounds is also the middle of the chosen row, as drawRect() places it.
    const Rect b = bounds();
    // A touch keeps the time of its last move; the finger lifts now.
    w->lift(p.y, b.y() + b.height() / 2, foundation::RunLoop::main().now());
}

void DatePicker::touchesCancelled(const TouchSet&, const Event*) {
    auto* w = wheel(touchedWheel_);
    touchedWheel_ = -1;
    if (w) w->cancelDrag();
}

// False where no wheel lies under the point or the wheel does not take the notches, so that the
// caller can try the views above.
bool DatePicker::turnByNotches(Point point, double notches) {
    auto* w = wheel(wheelAt(point));
    return w != nullptr && w->turnByNotches(notches);
}

void DatePicker::drawRect(GraphicsContext& ctx, const Rect&) {
    Rect b = bounds();
    double top = b.y() + (b.height() - kDateRow) / 2;
    ctx.setStrokeColor(Color::withWhite(0.8));
    ctx.setLineWidth(1);
    ctx.strokeLineSegments({{b.x(), top}, {b.maxX(), top}, {b.x(), top + kDateRow}, {b.maxX(), top + kDateRow}});
    TextStyle style;
    style.font = Font::systemFont(21);
    style.alignment = TextAlignment::Center;
    style.numberOfLines = 1;
    double lineHeight = std::ceil(style.font.lineHeight());
    // Each wheel: the chosen value between the rules, its neighbours fading towards the
    // wheel's edges, as far as the bounds and the limits reach.
    const int reach = static_cast<int>(std::ceil((b.height() - kDateRow) / 2 / kDateRow));
    const auto list = fields();
    ctx.saveGState();
    // Rows at the top and bottom edges may be only partly inside.
    ctx.clipToRect(b);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Rect column = wheelRect(i);
        const double at = position(i);
        const long chosen = std::lround(at);
        // For a height of 216, reach is ceil(92 / 32) = 3; a wheel at 1.5 then draws rows -2 to 5,
        // so rows sliding in are there in time.
        for (long offset = static_cast<long>(std::floor(at)) - reach;
             offset <= static_cast<long>(std::ceil(at)) + reach; ++offset) {
            auto text = fieldText(list[i], offset);
            if (!text) continue;
            // At position 1.25, row 1 lies 8 above the middle place and row 2 lies 24 below it.
            const double y = top + (offset - at) * kDateRow;
            const double away = std::abs(offset - at);
            // One row away gives 0.5, two 0.33, three 0.16, and from four on the floor of 0.1
            // holds.
            const double fade = away < 0.5 ? 1.0 : std::max(0.1, 0.5 - 0.17 * (away - 1));
            ctx.drawText(*text, Rect{column.x(), y + (kDateRow - lineHeight) / 2, column.width(), lineHeight}, style,
                         offset == chosen ? Color::black() : Color::withWhite(0, fade));
        }
    }
    ctx.restoreGState();
}

}  // namespace ui
