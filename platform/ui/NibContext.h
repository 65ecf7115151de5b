#pragma once
// What a nib builder works with while it builds: the owner (File's Owner) to connect
// outlets and actions to, and the list of top-level objects it makes. Objects given here
// get awakeFromNib (when their class has one) after the builder returned, top-level ones in
// order first, then the others.

#include <functional>
#include <memory>
#include <vector>

#include "foundation/ValueDecl.h"

namespace ui {

class NibContext {
  public:
    explicit NibContext(std::shared_ptr<foundation::Object> owner) : owner_(std::move(owner)) {}

    // nullptr when the nib was loaded without an owner.
    const std::shared_ptr<foundation::Object>& owner() const { return owner_; }
    template <class T>
    std::shared_ptr<T> ownerAs() const {
        return std::dynamic_pointer_cast<T>(owner_);
    }

    // A top-level object: returned by the load, by index in the order added.
    template <class T>
    void addTopLevel(const std::shared_ptr<T>& object) {
        if (!object) return;
        topLevel_.push_back(object);
        awake(object);
    }
    // An object inside the tree that also takes awakeFromNib.
    template <class T>
    void awake(const std::shared_ptr<T>& object) {
        if constexpr (requires(T & t) { t.awakeFromNib(); }) {
            if (!object) return;
            std::weak_ptr<T> weak = object;
            awakers_.push_back([weak] {
                if (auto strong = weak.lock()) strong->awakeFromNib();
            });
        }
    }

    const std::vector<std::shared_ptr<foundation::Object>>& topLevelObjects() const { return topLevel_; }
    // Run by the registry after the builder.
    void runAwake();

  private:
    std::shared_ptr<foundation::Object> owner_;
    std::vector<std::shared_ptr<foundation::Object>> topLevel_;
    std::vector<std::function<void()>> awakers_;
};

}  // namespace ui
