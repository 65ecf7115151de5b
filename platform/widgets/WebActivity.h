#pragma once
// An entry of the web-view screen's activity sheet: a type (the key the screen excludes
// by), the title the sheet shows, and what choosing it does with the page's URL.

#include <functional>
#include <string>

namespace widgets {

// The system's activity types the web-view screen offers, by their platform names.
inline constexpr const char* kActivityTypeMail = "UIActivityTypeMail";
inline constexpr const char* kActivityTypeMessage = "UIActivityTypeMessage";
inline constexpr const char* kActivityTypePostToWeibo = "UIActivityTypePostToWeibo";
inline constexpr const char* kActivityTypeCopyToPasteboard = "UIActivityTypeCopyToPasteboard";
// Our own: the page opened in the system browser.
inline constexpr const char* kActivityTypeOpenInBrowser = "WebActivityTypeOpenInBrowser";

struct WebActivity {
    std::string type;
    std::string title;
    std::function<void(const std::string& url)> perform;
};

}  // namespace widgets
