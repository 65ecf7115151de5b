/*
 * Maps nib names to builder functions in one mutex-guarded table for the process. A load copies
 * the builder out, runs it on a fresh context, sends the awake calls and then hands back the
 * top-level objects.
 */
#include "ui/NibRegistry.h"

#include <map>
#include <mutex>

namespace ui {

namespace {
struct Registry {
    std::mutex mutex;
    std::map<std::string, NibRegistry::Builder, std::less<>> builders;
};
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

void NibContext::runAwake() {
    // Moved out first, so an awakeFromNib that adds to the list does not disturb this loop.
    auto awakers = std::move(awakers_);
    awakers_.clear();
    for (auto& a : awakers) a();
}

void NibRegistry::registerNib(const std::string& name, Builder builder) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.builders[name] = std::move(builder);
}

bool NibRegistry::has(const std::string& name) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.builders.count(name) != 0;
}

std::vector<std::shared_ptr<foundation::Object>> NibRegistry::load(const std::string& name,
                                                                   std::shared_ptr<foundation::Object> owner) {
    Builder builder;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.builders.find(name);
        if (it == r.builders.end()) return {};
        // Copied so the builder runs without the lock: a builder that loads another nib would
        // otherwise lock the same mutex twice.
        builder = it->second;
    }
    NibContext context(std::move(owner));
    builder(context);
    context.runAwake();
    return context.topLevelObjects();
}

}  // namespace ui
