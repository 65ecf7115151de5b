#pragma once
// One entry of the edit menu: the title shown and the action sent to the first responder
// ("copy:", or any name the responder answers in canPerformAction).

#include <string>

namespace ui {

struct MenuItem {
    std::string title;
    std::string action;
    bool operator==(const MenuItem&) const = default;
};

}  // namespace ui
