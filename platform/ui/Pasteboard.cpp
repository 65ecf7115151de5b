#include "ui/Pasteboard.h"

#include "foundation/RunLoop.h"
#include "foundation/Strings.h"
#include "ui/TextBoundaries.h"

namespace ui {

namespace {

// Made valid first, then cut between two characters as a person sees them: each broken byte
// becomes a replacement character of its own, so the cut neither grows the text past the cap
// nor backs over stray bytes as if they were one character and takes a valid one with them. A
// family, a flag or a letter with its accent is kept whole or left out, never split.
std::string validCutAtCharacter(std::string_view text, std::size_t maxBytes) {
    // A sequence is at most 4 bytes: a few past the cap decide how the bytes before it read and
    // hold the code point after the cut, which tells whether the cut splits a character. What
    // lies further out is never read, however long the desktop's text.
    constexpr std::size_t kLookahead = 8;
    std::string valid = foundation::sanitizeUtf8(text.substr(0, maxBytes + kLookahead));
    // Never shorter than the bytes it was made from: one within the cap is the whole text.
    if (valid.size() > maxBytes) valid.resize(ByteBoundaries(valid).characterBoundaryAtOrBefore(maxBytes));
    return valid;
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
    strings_ = {validCutAtCharacter(text, kMaxDesktopTextBytes)};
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
