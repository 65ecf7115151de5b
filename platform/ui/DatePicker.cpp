#include "ui/DatePicker.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "foundation/Calendar.h"
#include "ui/GraphicsContext.h"

namespace ui {

DatePicker::DatePicker() : date_(foundation::Calendar::now()) {
    setBackgroundColor(std::nullopt);
    setOpaque(false);
}

DatePicker::~DatePicker() = default;

void DatePicker::setDatePickerMode(DatePickerMode mode) {
    mode_ = mode;
    setNeedsDisplay();
}

foundation::Date DatePicker::limited(foundation::Date date) const {
    if (minimumDate_ && date.secondsSince1970 < minimumDate_->secondsSince1970) date = *minimumDate_;
    if (maximumDate_ && date.secondsSince1970 > maximumDate_->secondsSince1970) date = *maximumDate_;
    return date;
}

void DatePicker::setDate(foundation::Date date, bool) {
    date_ = limited(date);
    setNeedsDisplay();
}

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

void DatePicker::setTimeZone(std::string zone) {
    timeZone_ = std::move(zone);
    setNeedsDisplay();
}

foundation::Date DatePicker::userPickDate(foundation::Date date) {
    setDate(date, true);
    sendActionsForControlEvents(ControlEvent::ValueChanged);
    return date_;
}

std::string DatePicker::displayedText() const { return rowText(0).value_or(std::string()); }

std::optional<std::string> DatePicker::rowText(int offset) const {
    if (mode_ == DatePickerMode::CountDownTimer) {
        long minutes = static_cast<long>(std::floor(countDownDuration_ / 60)) + offset;
        if (minutes < 0) return std::nullopt;
        return fmt::format("{} hours {} min", minutes / 60, minutes % 60);
    }
    foundation::Date date = date_;
    if (offset != 0) {
        if (mode_ == DatePickerMode::Date) {
            // Whole calendar days, so a change of clocks never shows one day twice.
            auto parts = foundation::Calendar::components(date_, timeZone_);
            parts.day += offset;
            auto moved = foundation::Calendar::dateFromComponents(parts, timeZone_);
            date.secondsSince1970 = moved ? moved->secondsSince1970 : date_.secondsSince1970 + offset * 86400.0;
        } else {
            date.secondsSince1970 += offset * 60.0 * minuteInterval_;
        }
        if (limited(date) != date) return std::nullopt;
    }
    switch (mode_) {
        case DatePickerMode::Date: return foundation::Calendar::format(date, "yyyy-MM-dd", timeZone_);
        case DatePickerMode::Time: return foundation::Calendar::format(date, "HH:mm", timeZone_);
        case DatePickerMode::DateAndTime: return foundation::Calendar::format(date, "yyyy-MM-dd HH:mm", timeZone_);
        case DatePickerMode::CountDownTimer: break;
    }
    return std::nullopt;
}

void DatePicker::drawRect(GraphicsContext& ctx, const Rect&) {
    Rect b = bounds();
    constexpr double kRow = 32;
    double top = b.y() + (b.height() - kRow) / 2;
    ctx.setStrokeColor(Color::withWhite(0.8));
    ctx.setLineWidth(1);
    ctx.strokeLineSegments({{b.x(), top}, {b.maxX(), top}, {b.x(), top + kRow}, {b.maxX(), top + kRow}});
    TextStyle style;
    style.font = Font::systemFont(21);
    style.alignment = TextAlignment::Center;
    style.numberOfLines = 1;
    double lineHeight = std::ceil(style.font.lineHeight());
    // The wheel: the chosen value between the rules, its neighbours fading towards the
    // wheel's edges, as far as the bounds and the limits reach.
    const int reach = static_cast<int>(std::ceil((b.height() - kRow) / 2 / kRow));
    for (int offset = -reach; offset <= reach; ++offset) {
        auto text = rowText(offset);
        if (!text) continue;
        const double y = top + offset * kRow;
        const double fade = offset == 0 ? 1.0 : std::max(0.1, 0.5 - 0.17 * (std::abs(offset) - 1));
        ctx.saveGState();
        ctx.clipToRect(b);
        ctx.drawText(*text, Rect{b.x(), y + (kRow - lineHeight) / 2, b.width(), lineHeight}, style,
                     offset == 0 ? Color::black() : Color::withWhite(0, fade));
        ctx.restoreGState();
    }
}

}  // namespace ui
