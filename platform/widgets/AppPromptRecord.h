#pragma once
// What the app-wide progress prompt showed, as tests read it back.

#include <optional>
#include <string>

namespace widgets {

enum class AppPromptKind { Spinner, Success, Warning, Error };

struct AppPromptRecord {
    AppPromptKind kind = AppPromptKind::Spinner;
    std::string text;
    // The spinner keeps touches off the screen below it; the text overlays do not.
    bool blocksTouches = false;
    // The spinner shown with the dimming gradient mask.
    bool gradientMask = false;
    // Main-loop clock times. A record ends when its overlay has hidden or when the next
    // app-wide prompt replaces it.
    double shownAt = 0;
    std::optional<double> hiddenAt;
    bool isVisible() const { return !hiddenAt.has_value(); }
};

}  // namespace widgets
