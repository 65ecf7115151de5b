#pragma once
// The date wheel (the platform's date picker). It starts at the current date and time of
// the main loop's clock. Setting the date by code is silent and limited to the minimum
// and maximum; the user's choice (userPickDate, the driver's pickDate) sends the
// value-changed event. Its wheels (the day, the hour and the minute for a date and time; the
// day; the hour and the minute; the count-down's minutes) turn under a finger, a tap or a
// mouse wheel as a picker's do, each by its own field; when one settles the date is limited
// to the range and value-changed is sent.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ValueDecl.h"
#include "ui/Control.h"
#include "ui/Wheel.h"

namespace ui {

namespace internal {
class WheelMotion;
}

enum class DatePickerMode { Time = 0, Date = 1, DateAndTime = 2, CountDownTimer = 3 };

class DatePicker : public Control, public Wheel {
  public:
    DatePicker();
    ~DatePicker() override;

    DatePickerMode datePickerMode() const { return mode_; }
    void setDatePickerMode(DatePickerMode mode);

    foundation::Date date() const { return date_; }
    // Limited to [minimumDate, maximumDate]; no event.
    virtual void setDate(foundation::Date date, bool animated = false);
    std::optional<foundation::Date> minimumDate() const { return minimumDate_; }
    void setMinimumDate(std::optional<foundation::Date> date);
    std::optional<foundation::Date> maximumDate() const { return maximumDate_; }
    void setMaximumDate(std::optional<foundation::Date> date);
    int minuteInterval() const { return minuteInterval_; }
    void setMinuteInterval(int minutes);
    // Count-down mode: seconds.
    double countDownDuration() const { return countDownDuration_; }
    void setCountDownDuration(double seconds);
    // IANA id; empty: the main loop's zone.
    const std::string& timeZone() const { return timeZone_; }
    void setTimeZone(std::string zone);
    const std::string& locale() const { return locale_; }
    void setLocale(std::string locale) { locale_ = std::move(locale); }

    // The user turns the wheels to `date`: limited, set, value-changed. Returns the date
    // now shown.
    foundation::Date userPickDate(foundation::Date date);
    // What the wheels show, by mode ("yyyy-MM-dd", "HH:mm", "yyyy-MM-dd HH:mm", or the
    // count-down's hours and minutes).
    std::string displayedText() const;

    void drawRect(GraphicsContext& ctx, const Rect& rect) override;

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;
    bool turnByNotches(Point point, double notches) override;
    // Whether a wheel is still moving (dragged, coasting or settling).
    bool isTurning() const;

    // What turns on a wheel: one field of the date, or the count-down's minutes.
    enum class Field { Day, Hour, Minute, CountDown };
    // The wheels of the mode, left to right.
    std::vector<Field> fields() const;

  private:
    foundation::Date limited(foundation::Date date) const;
    // The date `steps` rows of `field` from the chosen one (the hour and the minute turn
    // round within their day and hour); nullopt when the calendar cannot place it.
    std::optional<foundation::Date> stepped(Field field, long steps) const;
    // A wheel's row `offset` from the chosen one; nullopt past a limit.
    std::optional<std::string> fieldText(Field field, long offset) const;
    Rect wheelRect(std::size_t index) const;
    int wheelAt(Point point) const;
    internal::WheelMotion* wheel(int index);
    double position(std::size_t index) const;
    void settled(std::size_t index, int steps);
    void resetWheels();
    DatePickerMode mode_ = DatePickerMode::DateAndTime;
    foundation::Date date_;
    std::optional<foundation::Date> minimumDate_;
    std::optional<foundation::Date> maximumDate_;
    std::string timeZone_;
    std::string locale_;
    double countDownDuration_ = 0;
    int minuteInterval_ = 1;
    std::vector<std::unique_ptr<internal::WheelMotion>> wheels_;
    int touchedWheel_ = -1;
};

}  // namespace ui
