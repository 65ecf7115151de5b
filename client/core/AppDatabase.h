#pragma once
// The client's local cache, "Tolvane.sqlite" in the documents folder, open to this process
// only (another process finds it locked while the app has it). Opening runs the
// schema migrations in one transaction; from then on every row class (TbTopic, TbContact,
// TbUser) uses it. The database only caches server data: when it cannot be opened or
// migrated the factories answer null and the client runs on without the cache.

#include <filesystem>
#include <memory>
#include <string_view>

#include "foundation/ValueDecl.h"
#include "store/SQLiteDatabase.h"

class AppDatabase : public store::SQLiteDatabase {
  public:
    static constexpr std::string_view kFileName = "Tolvane.sqlite";
    // The schema version of this client.
    static constexpr unsigned long long kSchemaVersion = 2;

    // initWithMigrations(false).
    static std::shared_ptr<AppDatabase> initWithMigrations();
    // Opens the documents folder's file (the flag is ignored), migrates it and makes it the
    // default database. Null when it cannot be opened or migrated; the default database is
    // then cleared.
    static std::shared_ptr<AppDatabase> initWithMigrations(bool flag);
    // The same at the given path.
    static std::shared_ptr<AppDatabase> initWithMigrationsAndPath(bool flag, const std::filesystem::path& filePath);

    // Runs the migrations in one immediate transaction; any failure rolls it back.
    bool runMigrations();
    bool createApplicationPropertiesTable();
    // The index of TbTopic's lookup key (user, feed type, class), when it is missing.
    bool createTopicKeyIndex();
    bool updateApplicationProperty(std::string_view name, const foundation::Value& value);
    // The value of the last row of that name (text turned into its integer value), or nil.
    foundation::Value getApplicationProperty(std::string_view name);
    bool setDatabaseVersion(unsigned long long version);
    // 0 when the property is missing.
    unsigned long long databaseVersion();
    bool initVersion2();
    // Reserved versions: nothing to do, and the migrations do not call them.
    void initVersion3() {}
    void initVersion4() {}
};
