#pragma once
// Interface files loaded by name become builder functions registered under the same name.
// A builder makes the view tree, connects the owner's outlets (weak) and actions, and adds
// its top-level objects to the context; the registry then sends awakeFromNib to the
// objects the builder listed (see NibContext).
//
//   NibRegistry::registerNib("QVMenuCell", [](NibContext& nib) {
//       auto cell = make<QVMenuCell>(Rect{0, 0, 320, 44});
//       ... build, connect ...
//       nib.addTopLevel(cell);
//   });
//   auto cell = NibRegistry::loadAs<QVMenuCell>("QVMenuCell");

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ValueDecl.h"
#include "ui/NibContext.h"

namespace ui {

class NibRegistry {
  public:
    using Builder = std::function<void(NibContext&)>;

    // Replaces a builder of the same name. Builders are process-wide and survive test resets.
    static void registerNib(const std::string& name, Builder builder);
    static bool has(const std::string& name);
    // Builds the nib; empty when no builder has this name.
    static std::vector<std::shared_ptr<foundation::Object>> load(const std::string& name,
                                                                 std::shared_ptr<foundation::Object> owner = nullptr);
    // The top-level object at `index`, when it is a T.
    template <class T>
    static std::shared_ptr<T> loadAs(const std::string& name, std::shared_ptr<foundation::Object> owner = nullptr,
                                     std::size_t index = 0) {
        auto objects = load(name, std::move(owner));
        return index < objects.size() ? std::dynamic_pointer_cast<T>(objects[index]) : nullptr;
    }
};

}  // namespace ui
