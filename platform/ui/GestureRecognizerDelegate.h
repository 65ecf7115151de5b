#pragma once
// Optional questions a recogniser asks its delegate: nullopt means "not implemented"
// (the platform's default answer, yes, applies).

#include <optional>

namespace ui {

class GestureRecognizer;
class Touch;

class GestureRecognizerDelegate {
  public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual std::optional<bool> gestureRecognizerShouldBegin(GestureRecognizer&) { return std::nullopt; }
    virtual std::optional<bool> gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch&) {
        return std::nullopt;
    }
    virtual std::optional<bool> gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) {
        return std::nullopt;
    }
};

}  // namespace ui
