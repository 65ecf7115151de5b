#pragma once
// The status-bar banner: a strip over the status bar of the key window that shows a short
// text in a success or error style for a number of seconds, optionally with a spinner.
// One banner at a time: a new text replaces the one shown. Every show is recorded, so
// tests read back the text, style, duration, spinner and when it went away.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/ActivityIndicatorView.h"
#include "ui/View.h"

namespace ui {
class Label;
}

namespace widgets {
namespace test {
struct StatusBarBannerAccess;
}

enum class StatusBarBannerStyle { Default, Success, Error };

struct StatusBarBannerRecord {
    std::string text;
    StatusBarBannerStyle style = StatusBarBannerStyle::Default;
    // 0: stays until dismissed.
    double duration = 0;
    bool spinner = false;
    std::optional<ui::ActivityIndicatorStyle> spinnerStyle;
    double shownAt = 0;
    // When it was dismissed or replaced (main-loop clock); nullopt while it shows.
    std::optional<double> dismissedAt;
    bool isVisible() const { return !dismissedAt.has_value(); }
};

class StatusBarBanner : public ui::View {
  public:
    static constexpr double kHeight = 20;
    static constexpr double kDismissDuration = 0.25;

    // Shows `text`; after `duration` seconds (when above 0) it dismisses itself, animated.
    static void show(const std::string& text, double duration, StatusBarBannerStyle style);
    // Turns the spinner of the banner now shown on or off. With no banner showing, turning
    // it on shows a strip with the spinner alone, which stays until a text replaces it or it
    // is dismissed; turning it off does nothing.
    static void showActivityIndicator(bool on, ui::ActivityIndicatorStyle style = ui::ActivityIndicatorStyle::Gray);
    // Slides the banner away (animated); nothing when none shows.
    static void dismiss();
    // Whether the banner now shown has its spinner on.
    static bool isSpinning();

    // --- Test side ---
    static bool isVisible();
    // The strip now in the key window (also while it slides away), or nullptr.
    static std::shared_ptr<StatusBarBanner> current();
    static const std::vector<StatusBarBannerRecord>& records();
    static const StatusBarBannerRecord* last();

    // The style's colours.
    static ui::Color backgroundColorFor(StatusBarBannerStyle style);
    static ui::Color textColorFor(StatusBarBannerStyle style);

    StatusBarBanner();
    void setUp() override;
    const std::string& text() const;
    StatusBarBannerStyle style() const { return style_; }
    std::shared_ptr<ui::ActivityIndicatorView> spinner() const { return spinner_; }
    void layoutSubviews() override;

  private:
    friend struct test::StatusBarBannerAccess;
    // The shared reset: no banner, no records.
    static void reset();
    void apply(const std::string& text, StatusBarBannerStyle style);
    StatusBarBannerStyle style_ = StatusBarBannerStyle::Default;
    std::shared_ptr<ui::Label> label_;
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
};

}  // namespace widgets
