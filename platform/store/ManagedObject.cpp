/*
 * Reads and writes an object's attributes by key: a read looks at the held values first and then
 * at the row links, which are resolved through the context, and a write lets the context take its
 * snapshot first.
 */
#include "store/ManagedObject.h"

#include <fmt/format.h>

#include "store/ManagedObjectContext.h"

namespace store {

void ManagedObject::bindEntity(std::shared_ptr<const EntityDescription> entity) {
    if (!entity_) entity_ = std::move(entity);
}

foundation::Value ManagedObject::valueForKey(std::string_view key) const {
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    auto link = links_.find(key);
    if (link == links_.end()) return foundation::Value();
    if (auto related = link->second.object.lock()) return foundation::Value(related);
    auto context = context_.lock();
    const auto* a = entity_ ? entity_->attributeNamed(key) : nullptr;
    if (!context || !a) return foundation::Value();
    auto related = context->objectWithRowId(a->destination, link->second.rowId);
    // Only the weak handle is refreshed, so another read skips the context while something keeps
    // the object.
    link->second.object = related;
    return foundation::Value(std::move(related));
}

bool ManagedObject::setValueForKey(std::string_view key, foundation::Value value) {
    if (!entity_ || !entity_->attributeNamed(key)) return false;
    // Must come before the erasures below, because the context copies values_ and links_ as they
    // stand now.
    if (auto context = context_.lock()) context->objectWillChange(*this);
    if (auto link = links_.find(key); link != links_.end()) links_.erase(link);
    if (value.isNilOrNull()) values_.erase(std::string(key));
    else values_.insert_or_assign(std::string(key), std::move(value));
    return true;
}

std::string ManagedObject::description() const {
    return fmt::format("<{} {}>", entity_ ? entity_->name() : std::string("ManagedObject"), rowId_);
}

}  // namespace store
