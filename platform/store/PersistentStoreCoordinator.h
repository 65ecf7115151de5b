#pragma once
// Joins a data model to its SQLite store: one table per entity, named after it, with the
// key column Z_PK and one column per attribute (a to-one relationship holds the related
// row's key). The store is not migrated: a file whose tables lack a column of the model is
// refused.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "store/ManagedObject.h"
#include "store/ManagedObjectModel.h"
#include "store/SQLiteDatabase.h"

namespace store {

class PersistentStoreCoordinator {
  public:
    // The app's class for an entity's objects; null for a plain ManagedObject.
    using ObjectFactory = std::function<std::shared_ptr<ManagedObject>(const EntityDescription&)>;

    explicit PersistentStoreCoordinator(std::shared_ptr<const ManagedObjectModel> model) : model_(std::move(model)) {}

    const std::shared_ptr<const ManagedObjectModel>& managedObjectModel() const { return model_; }

    // Opens the store file and creates the tables it lacks. Fails (with SQLite's or the
    // refusal's reason) when it cannot be used; the coordinator then has no store.
    foundation::Result<void> addSQLiteStore(const std::filesystem::path& path);
    // Null until a store was added.
    const std::shared_ptr<SQLiteDatabase>& store() const { return store_; }

    // Set before a context works here: makeObject, and so every fetched row, asks it first.
    void setObjectFactory(ObjectFactory factory) { factory_ = std::move(factory); }
    // A new object of the entity, bound to it and in no context.
    std::shared_ptr<ManagedObject> makeObject(const std::shared_ptr<const EntityDescription>& entity) const;

  private:
    std::shared_ptr<const ManagedObjectModel> model_;
    std::shared_ptr<SQLiteDatabase> store_;
    ObjectFactory factory_;
};

}  // namespace store
