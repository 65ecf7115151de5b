#pragma once
// The press of one row or item, from touch-down to touch-up, as tables and collections
// handle it: highlighted on down, unhighlighted when the finger leaves it, selected on an up
// over the same index path.

#include <functional>
#include <optional>

#include "ui/IndexPath.h"
#include "ui/Touch.h"

namespace ui::internal {

class PressTracker {
  public:
    struct Hooks {
        std::function<std::optional<IndexPath>(const TouchSet&)> at;
        std::function<void(const IndexPath&)> highlight;
        std::function<void(const IndexPath&)> unhighlight;
        std::function<void(const IndexPath&)> select;
    };

    void began(const TouchSet& touches, const Hooks& hooks) {
        pressed_.reset();
        if (auto ip = hooks.at(touches)) {
            pressed_ = *ip;
            hooks.highlight(*ip);
        }
    }
    void moved(const TouchSet& touches, const Hooks& hooks) {
        if (!pressed_) return;
        auto ip = hooks.at(touches);
        if (!ip || *ip != *pressed_) cancelled(hooks);
    }
    void ended(const TouchSet& touches, const Hooks& hooks) {
        if (!pressed_) return;
        IndexPath ip = *pressed_;
        pressed_.reset();
        auto at = hooks.at(touches);
        hooks.unhighlight(ip);
        if (at && *at == ip) hooks.select(ip);
    }
    void cancelled(const Hooks& hooks) {
        if (!pressed_) return;
        IndexPath ip = *pressed_;
        pressed_.reset();
        hooks.unhighlight(ip);
    }
    // Forgets the press without touching the cell (after a reload).
    void reset() { pressed_.reset(); }

  private:
    std::optional<IndexPath> pressed_;
};

}  // namespace ui::internal
