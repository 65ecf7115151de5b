#pragma once
// An object of the entity store: the values of one entity's attributes, read and written
// by key. An object belongs to no context until it is inserted into one; objects fetched
// from the store belong to the context that fetched them. Every read and write of an
// object that belongs to a context happens on that context's queue.
//
// A to-one relationship between two rows of a context is held by the related row's key
// and a weak handle, not a strong one: objects that point at each other (both ways, or
// round a longer ring) do not keep each other alive. Asked for, the related object is the
// one something else keeps, else it is read again through the context. Until it is saved
// (and in objects that belong to no context) a relationship holds its object strongly.
//
// A model class for an entity derives from this class (or the entity's objects are plain
// ManagedObjects); the app makes its objects known through the coordinator's object factory
// (PersistentStoreCoordinator::setObjectFactory). Its properties are resolved at run time
// through valueForKey/setValueForKey.

#include <functional>
#include <map>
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
    // related object as an object handle (read through the context when nothing keeps it;
    // nil when its row is gone).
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

    // A to-one relationship held by the related row's key. The handle is a cache: it keeps
    // nothing alive.
    struct Link {
        long long rowId = 0;
        std::weak_ptr<ManagedObject> object;
    };
    using Links = std::map<std::string, Link, std::less<>>;

    std::shared_ptr<const EntityDescription> entity_;
    foundation::Dictionary values_;
    // Relationships to saved rows of the context; a key is in values_ or here, never both.
    mutable Links links_;
    // The values and links as last saved, kept from the first change after a save so that a
    // rollback can restore them.
    foundation::Dictionary snapshot_;
    Links snapshotLinks_;
    bool hasSnapshot_ = false;
    std::weak_ptr<ManagedObjectContext> context_;
    long long rowId_ = 0;
    bool pendingInsert_ = false;
    bool deleted_ = false;
    // Changed (inserted, updated or deleted) since the context last saved.
    bool tracked_ = false;
};

}  // namespace store
