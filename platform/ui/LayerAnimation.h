#pragma once
// A layer animation as the screens add them (shake key frames, push/reveal transitions,
// basic property animations). Only recorded: the model values do not change.

#include <functional>
#include <string>
#include <vector>

#include "foundation/ValueDecl.h"

namespace ui {

struct LayerAnimation {
    enum class Kind { Basic, Keyframe, Spring, Transition, Group };
    Kind kind = Kind::Basic;
    std::string keyPath;  // "transform", "transform.translation.x", "position" ...
    double duration = 0.25;
    double beginTime = 0;
    bool autoreverses = false;
    double repeatCount = 0;
    std::string timingFunction;  // "linear", "easeIn", "easeOut", "easeInEaseOut", "default"
    foundation::Value fromValue;
    foundation::Value toValue;
    std::vector<foundation::Value> values;  // key frames
    std::vector<double> keyTimes;
    // Transitions: "fade", "moveIn", "push", "reveal"; subtype "fromLeft", "fromRight",
    // "fromTop", "fromBottom".
    std::string type;
    std::string subtype;
    bool removedOnCompletion = true;
    // Optional animationDidStop(finished): posted on the main loop after the duration.
    std::function<void(bool finished)> didStop;

    static LayerAnimation basic(std::string keyPath, double duration);
    static LayerAnimation keyframe(std::string keyPath, std::vector<foundation::Value> values, double duration);
    static LayerAnimation transition(std::string type, std::string subtype, double duration);
};

}  // namespace ui
