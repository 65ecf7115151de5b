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

std::string DatePicker::displayedText() const {
    switch (mode_) {
        case DatePickerMode::Date: return foundation::Calendar::format(date_, "yyyy-MM-dd", timeZone_);
        case DatePickerMode::Time: return foundation::Calendar::format(date_, "HH:mm", timeZone_);
        case DatePickerMode::DateAndTime: return foundation::Calendar::format(date_, "yyyy-MM-dd HH:mm", timeZone_);
        case DatePickerMode::CountDownTimer: {
            long minutes = static_cast<long>(std::floor(countDownDuration_ / 60));
            return fmt::format("{} hours {} min", minutes / 60, minutes % 60);
        }
    }
    return {};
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
    ctx.drawText(displayedText(), Rect{b.x(), top + (kRow - lineHeight) / 2, b.width(), lineHeight}, style,
                 Color::black());
}

}  // namespace ui
