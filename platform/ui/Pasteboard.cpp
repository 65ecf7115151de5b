#include "ui/Pasteboard.h"

#include "foundation/RunLoop.h"

namespace ui {

Pasteboard& Pasteboard::general() {
    static Pasteboard* board = [] {
        auto* b = new Pasteboard;
        foundation::registerTestReset([] { general().reset(); });
        return b;
    }();
    return *board;
}

std::optional<std::string> Pasteboard::string() const {
    if (strings_.empty()) return std::nullopt;
    return strings_.front();
}

void Pasteboard::setString(std::string s) { setStrings({std::move(s)}); }

void Pasteboard::setStrings(std::vector<std::string> s) {
    strings_ = std::move(s);
    image_ = Image{};
    ++changeCount_;
}

void Pasteboard::setImage(Image image) {
    image_ = std::move(image);
    strings_.clear();
    ++changeCount_;
}

void Pasteboard::clear() {
    strings_.clear();
    image_ = Image{};
    ++changeCount_;
}

void Pasteboard::reset() {
    strings_.clear();
    image_ = Image{};
    changeCount_ = 0;
}

}  // namespace ui
