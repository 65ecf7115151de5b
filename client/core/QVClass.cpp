/*
 * Keeps one process-wide table of class descriptions, found by name or by dynamic type.
 * Registration fills both indexes, and registration and lookups take the same mutex.
 */
#include "core/QVClass.h"

#include <mutex>

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<QVClass>, std::less<>> byName;
    std::map<std::type_index, const QVClass*> byType;
};

Registry& registry() {
    // Built on the first call, so registrations made by static initialisers in other source files
    // find it ready whatever order they run in.
    static Registry r;
    return r;
}

}  // namespace

const QVClass& QVClass::registerClass(QVClass description) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (auto it = r.byName.find(description.name_); it != r.byName.end()) return *it->second;
    // Copied first, because the move on the next line empties the description while the name is
    // still needed as the key.
    const std::string name = description.name_;
    auto stored = std::unique_ptr<QVClass>(new QVClass(std::move(description)));
    const QVClass& ref = *stored;
    r.byType.emplace(ref.type_, &ref);
    r.byName.emplace(name, std::move(stored));
    return ref;
}

const QVClass* QVClass::named(std::string_view name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second.get();
}

const QVClass* QVClass::classOf(const foundation::Object& object) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byType.find(std::type_index(typeid(object)));
    return it == r.byType.end() ? nullptr : it->second;
}
