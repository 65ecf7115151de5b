#include "ui/Pasteboard.h"

#include "foundation/RunLoop.h"
#include "foundation/Strings.h"
#include "ui/TextBoundaries.h"

namespace ui {

namespace {

// A cut between two characters as a person sees them: a family, a flag or a letter with its
// accent is kept whole or left out, never split into a part of itself.
std::string cutAtCharacter(std::string text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    text.resize(ByteBoundaries(text).characterBoundaryAtOrBefore(maxBytes));
    return text;
}

}  // namespace

Pasteboard& Pasteboard::general() {
    static Pasteboard* board = [] {
        auto* b = new Pasteboard;
        foundation::registerTestReset([] { general().reset(); });
        return b;
    }();
    return *board;
}

void Pasteboard::setDesktopClipboard(DesktopClipboard clipboard) {
    Pasteboard& board = general();
    board.desktop_ = std::move(clipboard);
    // What the desktop holds when the window opens is taken on the first read.
    board.desktopSeen_.clear();
}

void Pasteboard::takeDesktopText() const {
    if (!desktop_.readText) return;
    std::string text = desktop_.readText();
    if (text == desktopSeen_) return;
    desktopSeen_ = text;
    if (text.empty()) return;
    strings_ = {foundation::sanitizeUtf8(cutAtCharacter(std::move(text), kMaxDesktopTextBytes))};
    image_ = Image{};
    ++changeCount_;
}

void Pasteboard::writeDesktopText(const std::string& text) {
    if (!desktop_.writeText) return;
    desktop_.writeText(text);
    desktopSeen_ = desktop_.readText ? desktop_.readText() : text;
}

std::optional<std::string> Pasteboard::string() const {
    takeDesktopText();
    if (strings_.empty()) return std::nullopt;
    return strings_.front();
}

const std::vector<std::string>& Pasteboard::strings() const {
    takeDesktopText();
    return strings_;
}

const Image& Pasteboard::image() const {
    takeDesktopText();
    return image_;
}

long Pasteboard::changeCount() const {
    takeDesktopText();
    return changeCount_;
}

void Pasteboard::setString(std::string s) { setStrings({std::move(s)}); }

void Pasteboard::setStrings(std::vector<std::string> s) {
    strings_ = std::move(s);
    image_ = Image{};
    ++changeCount_;
    writeDesktopText(strings_.empty() ? std::string() : strings_.front());
}

void Pasteboard::setImage(Image image) {
    image_ = std::move(image);
    strings_.clear();
    ++changeCount_;
    // The desktop keeps its text, which is not what the pasteboard holds now.
    if (desktop_.readText) desktopSeen_ = desktop_.readText();
}

void Pasteboard::clear() {
    strings_.clear();
    image_ = Image{};
    ++changeCount_;
    writeDesktopText(std::string());
}

void Pasteboard::reset() {
    strings_.clear();
    image_ = Image{};
    changeCount_ = 0;
    desktop_ = {};
    desktopSeen_.clear();
}

}  // namespace ui
