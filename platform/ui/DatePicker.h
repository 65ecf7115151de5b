#pragma once
// The date wheel (the platform's date picker). It starts at the current date and time of
// the main loop's clock. Setting the date by code is silent and limited to the minimum
// and maximum; the user's choice (userPickDate, the driver's pickDate) sends the
// value-changed event.

#include <optional>
#include <string>

#include "foundation/ValueDecl.h"
#include "ui/Control.h"

namespace ui {

enum class DatePickerMode { Time = 0, Date = 1, DateAndTime = 2, CountDownTimer = 3 };

class DatePicker : public Control {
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
    void setMinuteInterval(int minutes) { minuteInterval_ = minutes < 1 ? 1 : minutes; }
    // Count-down mode: seconds.
    double countDownDuration() const { return countDownDuration_; }
    void setCountDownDuration(double seconds) { countDownDuration_ = seconds < 0 ? 0 : seconds; }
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

  private:
    foundation::Date limited(foundation::Date date) const;
    // The text of the wheel's row `offset` steps from the chosen one; nullopt past a limit.
    std::optional<std::string> rowText(int offset) const;
    DatePickerMode mode_ = DatePickerMode::DateAndTime;
    foundation::Date date_;
    std::optional<foundation::Date> minimumDate_;
    std::optional<foundation::Date> maximumDate_;
    std::string timeZone_;
    std::string locale_;
    double countDownDuration_ = 0;
    int minuteInterval_ = 1;
};

}  // namespace ui
