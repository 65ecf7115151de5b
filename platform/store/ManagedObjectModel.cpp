/*
 * Builds checked entity models and keeps a process-wide table of them by name. The list of
 * entities is validated in full before the first one is moved into a model, so a refused list
 * yields null and no half-filled model. The name table is the shared state here, and both
 * functions that use it hold its mutex.
 */
#include "store/ManagedObjectModel.h"

#include <map>
#include <mutex>
#include <set>

namespace store {

namespace {

bool isIdentifier(std::string_view s) {
    if (s.empty() || s.size() > 128) return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!alpha(s.front())) return false;
    for (char c : s)
        if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const ManagedObjectModel>, std::less<>> models;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

std::shared_ptr<const ManagedObjectModel> ManagedObjectModel::make(std::vector<EntityDescription> entities) {
    std::set<std::string, std::less<>> names;
    for (const auto& e : entities) {
        if (!isIdentifier(e.name()) || !names.insert(e.name()).second) return nullptr;
    }
    // This needs a second pass because a to-one destination may come later in the list: Book may
    // point to Author before Author is declared, or to Book itself.
    for (const auto& e : entities) {
        std::set<std::string, std::less<>> attributes;
        for (const auto& a : e.attributes()) {
            if (!isIdentifier(a.name) || a.name == kPrimaryKeyColumn || !attributes.insert(a.name).second)
                return nullptr;
            if (a.type == EntityDescription::Type::ToOne && !names.contains(a.destination)) return nullptr;
        }
    }
    std::shared_ptr<ManagedObjectModel> model(new ManagedObjectModel());
    for (auto& e : entities) model->entities_.push_back(std::make_shared<const EntityDescription>(std::move(e)));
    return model;
}

std::shared_ptr<const EntityDescription> ManagedObjectModel::entityNamed(std::string_view name) const {
    for (const auto& e : entities_)
        if (e->name() == name) return e;
    return nullptr;
}

void ManagedObjectModel::registerModel(std::string name, std::shared_ptr<const ManagedObjectModel> model) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // A null model removes the name; erasing a name that was not registered does nothing.
    if (model) r.models.insert_or_assign(std::move(name), std::move(model));
    else r.models.erase(name);
}

std::shared_ptr<const ManagedObjectModel> ManagedObjectModel::modelNamed(std::string_view name) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.models.find(name);
    // The pointer is copied under the lock, so the caller's model stays alive if the name is later
    // replaced or erased.
    return it == r.models.end() ? nullptr : it->second;
}

}  // namespace store
