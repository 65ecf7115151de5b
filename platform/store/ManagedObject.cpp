#include "store/ManagedObject.h"

#include <fmt/format.h>

#include "store/ManagedObjectContext.h"

namespace store {

void ManagedObject::bindEntity(std::shared_ptr<const EntityDescription> entity) {
    if (!entity_) entity_ = std::move(entity);
}

foundation::Value ManagedObject::valueForKey(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? foundation::Value() : it->second;
}

bool ManagedObject::setValueForKey(std::string_view key, foundation::Value value) {
    if (!entity_ || !entity_->attributeNamed(key)) return false;
    if (auto context = context_.lock()) context->objectWillChange(*this);
    if (value.isNilOrNull()) values_.erase(std::string(key));
    else values_.insert_or_assign(std::string(key), std::move(value));
    return true;
}

std::string ManagedObject::description() const {
    return fmt::format("<{} {}>", entity_ ? entity_->name() : std::string("ManagedObject"), rowId_);
}

}  // namespace store
