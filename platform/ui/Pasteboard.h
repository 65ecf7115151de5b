#pragma once
// The general pasteboard: text (one or several strings) and an image. Every write counts up
// changeCount.
//
// In process by default (headless, under test). While the app runs in a window, the window
// puts the desktop's clipboard behind it (setDesktopClipboard): a string written here goes
// to the desktop's clipboard as text, and text another program put there reads back as the
// pasteboard's one string (a new change). Images stay in process. Text from the desktop is
// taken as valid UTF-8 and at most kMaxDesktopTextBytes long.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/Image.h"

namespace ui {

struct DesktopClipboard {
    // The desktop clipboard's text ("" when it holds none).
    std::function<std::string()> readText;
    std::function<void(const std::string& text)> writeText;
};

class Pasteboard {
  public:
    static constexpr std::size_t kMaxDesktopTextBytes = 256 * 1024;

    static Pasteboard& general();

    // The first string, or nullopt.
    std::optional<std::string> string() const;
    void setString(std::string s);
    const std::vector<std::string>& strings() const;
    void setStrings(std::vector<std::string> s);
    const Image& image() const;
    void setImage(Image image);
    long changeCount() const;
    // Empties it (the count still goes up).
    void clear();

    // Puts the desktop's clipboard behind the pasteboard; an empty one (both functions
    // unset) goes back to in process.
    static void setDesktopClipboard(DesktopClipboard clipboard);

  private:
    Pasteboard() = default;
    // The shared reset: empty, count back to 0.
    void reset();
    // Takes text another program put on the desktop's clipboard since it was last seen.
    void takeDesktopText() const;
    void writeDesktopText(const std::string& text);

    mutable std::vector<std::string> strings_;
    mutable Image image_;
    mutable long changeCount_ = 0;
    DesktopClipboard desktop_;
    // The desktop's text as last written or taken.
    mutable std::string desktopSeen_;
};

}  // namespace ui
