#pragma once
// Joins a data model to its SQLite store: one table per entity, named after it, with the
// key column Z_PK and one column per attribute (a to-one relationship holds the related
// row's key). The store is not migrated: a file whose tables lack a column of the model is
// refused.

#include <filesystem>
#include <memory>
#include <string>

#include "core/ManagedObjectModel.h"
#include "core/SQLiteDatabase.h"

namespace coredata {

class PersistentStoreCoordinator {
public:
    explicit PersistentStoreCoordinator(std::shared_ptr<const ManagedObjectModel> model)
        : model_(std::move(model)) {}

    const std::shared_ptr<const ManagedObjectModel>& managedObjectModel() const { return model_; }

    // Opens the store file and creates the tables it lacks. False (with SQLite's or the
    // refusal's reason) when it cannot be used; the coordinator then has no store.
    bool addSQLiteStore(const std::filesystem::path& path, std::string* error = nullptr);
    // Null until a store was added.
    const std::shared_ptr<SQLiteDatabase>& store() const { return store_; }

private:
    std::shared_ptr<const ManagedObjectModel> model_;
    std::shared_ptr<SQLiteDatabase> store_;
};

}  // namespace coredata
