#pragma once
// An object of the entity store: the values of one entity's attributes, read and written
// by key. An object belongs to no context until it is inserted into one; objects fetched
// from the store belong to the context that fetched them. Every read and write of an
// object that belongs to a context happens on that context's queue.
//
// A model class for an entity derives from this class (or the entity's objects are plain
// ManagedObjects); the app makes its objects known through the coordinator's object factory
// (PersistentStoreCoordinator::setObjectFactory). Its properties are resolved at run time
// through valueForKey/setValueForKey.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/Value.h"
#include "store/EntityDescription.h"

namespace store {

class ManagedObjectContext;

class ManagedObject : public foundation::Object {
  public:
    ManagedObject() = default;

    const std::shared_ptr<const EntityDescription>& entity() const { return entity_; }
    // Binds a new object to its entity, once.
    void bindEntity(std::shared_ptr<const EntityDescription> entity);

    // nil for a key the entity lacks or a value never set. A to-one relationship answers the
    // related object as an object handle.
    foundation::Value valueForKey(std::string_view key) const;
    // False (and nothing set) for a key the entity lacks. Setting nil or null clears the
    // value. Kinds are checked when the context saves, not here.
    bool setValueForKey(std::string_view key, foundation::Value value);
    std::shared_ptr<ManagedObject> relatedObject(std::string_view key) const {
        return valueForKey(key).as<ManagedObject>();
    }

    // The context the object belongs to, if any.
    std::shared_ptr<ManagedObjectContext> managedObjectContext() const { return context_.lock(); }
    bool isInserted() const { return pendingInsert_; }
    bool isDeleted() const { return deleted_; }
    // The key of the object's row; 0 while it is not in the store.
    long long rowId() const { return rowId_; }

    std::string description() const override;

  private:
    friend class ManagedObjectContext;

    std::shared_ptr<const EntityDescription> entity_;
    foundation::Dictionary values_;
    // The values as last saved, kept from the first change after a save so that a rollback
    // can restore them.
    foundation::Dictionary snapshot_;
    bool hasSnapshot_ = false;
    std::weak_ptr<ManagedObjectContext> context_;
    long long rowId_ = 0;
    bool pendingInsert_ = false;
    bool deleted_ = false;
    // Changed (inserted, updated or deleted) since the context last saved.
    bool tracked_ = false;
};

}  // namespace store
