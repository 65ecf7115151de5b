/*
 * Opens a SQLite file and makes it fit the data model within one transaction. A table that is not
 * there is created from its entity's attributes, while one already there is only checked for the
 * columns it needs. The database stays a local until the commit succeeds and only then becomes
 * store_, so a failure on the way leaves store_ as it was.
 */
#include "core/PersistentStoreCoordinator.h"

#include <algorithm>

namespace coredata {

namespace {

// SQLite has no boolean or date type, so these are kept as numbers.
const char* columnType(EntityDescription::Type type) {
    switch (type) {
        case EntityDescription::Type::Integer:
        case EntityDescription::Type::Boolean:
        case EntityDescription::Type::ToOne:
            return "INTEGER";
        case EntityDescription::Type::Double:
        case EntityDescription::Type::Date:
            return "REAL";
        case EntityDescription::Type::String:
            return "TEXT";
        case EntityDescription::Type::Binary:
            return "BLOB";
    }
    return "";
}

}  // namespace

bool PersistentStoreCoordinator::addSQLiteStore(const std::filesystem::path& path, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (!model_) return fail("no model");
    auto db = std::make_shared<SQLiteDatabase>();
    if (!db->open(path)) return fail(db->openError());
    // The write lock is taken before the tables are read, so no other connection can change them
    // between the check and the CREATE.
    if (!db->beginImmediateTransaction()) return fail("store is busy");
    for (const auto& entity : model_->entities()) {
        const auto columns = db->columnsOfTable(entity->name());
        // An empty list means the table does not exist yet.
        if (columns.empty()) {
            std::string sql = "CREATE TABLE " + SQLiteDatabase::quoteIdentifier(entity->name()) + " (" +
                              std::string(ManagedObjectModel::kPrimaryKeyColumn) +
                              " INTEGER PRIMARY KEY AUTOINCREMENT";
            for (const auto& a : entity->attributes())
                sql += ", " + SQLiteDatabase::quoteIdentifier(a.name) + " " + columnType(a.type);
            sql += ")";
            if (auto r = db->executeSql(sql); !r) {
                db->rollbackTransaction();
                return fail(r.error);
            }
            continue;
        }
        // No migration: the stored table must already hold every column of the entity.
        for (const auto& a : entity->attributes()) {
            // Names alone are compared: extra columns and other column types pass.
            if (std::find(columns.begin(), columns.end(), a.name) == columns.end()) {
                db->rollbackTransaction();
                return fail("the store does not fit the model: " + entity->name() + " lacks " + a.name);
            }
        }
    }
    // A failed commit can leave the transaction open, hence the rollback.
    if (auto r = db->commitTransaction(); !r) {
        db->rollbackTransaction();
        return fail(r.error);
    }
    store_ = std::move(db);
    return true;
}

}  // namespace coredata
