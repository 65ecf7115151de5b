/*
 * Fits a SQLite file to a data model and makes the objects that stand for its rows. Adding a store
 * opens the file, then creates or checks one table per entity inside a single transaction, and
 * publishes the connection only after the commit. Object creation does not touch the store; it
 * needs only an entity and, if set, the factory.
 */
#include "store/PersistentStoreCoordinator.h"

#include <algorithm>

#include "store/StoreError.h"

namespace store {

namespace {

const char* columnType(EntityDescription::Type type) {
    switch (type) {
        case EntityDescription::Type::Integer:
        case EntityDescription::Type::Boolean:
        case EntityDescription::Type::ToOne: return "INTEGER";
        case EntityDescription::Type::Double:
        case EntityDescription::Type::Date: return "REAL";
        case EntityDescription::Type::String: return "TEXT";
        case EntityDescription::Type::Binary: return "BLOB";
    }
    return "";
}

}  // namespace

foundation::Result<void> PersistentStoreCoordinator::addSQLiteStore(const std::filesystem::path& path) {
    if (!model_) return storeError(StoreErrorCode::NoModel, "no model");
    auto db = std::make_shared<SQLiteDatabase>();
    if (auto r = db->open(path); !r) return r.error();
    // The write lock is taken before the tables are looked at, so no other connection can change
    // them between check and creation. A failure undoes the tables already created.
    if (auto r = db->beginImmediateTransaction(); !r) return r.error();
    for (const auto& entity : model_->entities()) {
        const auto columns = db->columnsOfTable(entity->name());
        // No columns means no such table. For an entity Person with a String name and a Date born
        // the text becomes: CREATE TABLE "Person" (Z_PK INTEGER PRIMARY KEY AUTOINCREMENT, "name"
        // TEXT, "born" REAL).
        if (columns.empty()) {
            std::string sql = "CREATE TABLE " + SQLiteDatabase::quoteIdentifier(entity->name()) + " (" +
                              std::string(ManagedObjectModel::kPrimaryKeyColumn) + " INTEGER PRIMARY KEY AUTOINCREMENT";
            for (const auto& a : entity->attributes())
                sql += ", " + SQLiteDatabase::quoteIdentifier(a.name) + " " + columnType(a.type);
            sql += ")";
            if (auto r = db->executeSql(sql); !r) {
                (void)db->rollbackTransaction();
                return r.error();
            }
            continue;
        }
        // No migration: the stored table must already hold every column of the entity.
        for (const auto& a : entity->attributes()) {
            // Names alone are compared; extra columns in the table are accepted.
            if (std::find(columns.begin(), columns.end(), a.name) == columns.end()) {
                (void)db->rollbackTransaction();
                return storeError(StoreErrorCode::StoreMismatch,
                                  "the store does not fit the model: " + entity->name() + " lacks " + a.name);
            }
        }
    }
    if (auto r = db->commitTransaction(); !r) {
        (void)db->rollbackTransaction();
        return r.error();
    }
    store_ = std::move(db);
    return {};
}

std::shared_ptr<ManagedObject> PersistentStoreCoordinator::makeObject(
    const std::shared_ptr<const EntityDescription>& entity) const {
    if (!entity) return nullptr;
    // The factory may decline by returning null. Binding comes after it, so a factory need not
    // bind the object itself.
    std::shared_ptr<ManagedObject> object = factory_ ? factory_(*entity) : nullptr;
    if (!object) object = std::make_shared<ManagedObject>();
    object->bindEntity(entity);
    return object;
}

}  // namespace store
