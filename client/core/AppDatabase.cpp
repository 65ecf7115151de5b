#include "core/AppDatabase.h"

#include <system_error>

#include "foundation/AppHome.h"

using foundation::Value;

std::shared_ptr<AppDatabase> AppDatabase::initWithMigrations() { return initWithMigrations(false); }

std::shared_ptr<AppDatabase> AppDatabase::initWithMigrations(bool flag) {
    const auto folder = foundation::AppHome::documents();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return initWithMigrationsAndPath(flag, folder / kFileName);
}

std::shared_ptr<AppDatabase> AppDatabase::initWithMigrationsAndPath(bool /*flag*/,
                                                                    const std::filesystem::path& filePath) {
    auto db = std::make_shared<AppDatabase>();
    // The cache is the app's own: no other process opens it. The feed's page is written on
    // the transfer thread on every pull: a write-ahead log spares each write the journal's
    // file locks and syncs.
    const bool opened = db->open(filePath, Sharing::ThisProcess, Journal::WriteAheadLog).ok();
    if (!opened || !db->runMigrations()) {
        SQLiteDatabase::setDefaultDatabase(nullptr);
        return nullptr;
    }
    SQLiteDatabase::setDefaultDatabase(db);
    return db;
}

bool AppDatabase::runMigrations() {
    if (!beginImmediateTransaction()) return false;
    bool ok = executeSql("PRAGMA foreign_keys = ON").ok();
    if (ok && !hasTable("ApplicationProperties")) ok = createApplicationPropertiesTable();
    if (ok && databaseVersion() < 2) ok = initVersion2() && setDatabaseVersion(2);
    if (ok && hasTable("TbTopic")) ok = createTopicKeyIndex();
    if (ok) ok = commitTransaction().ok();
    if (!ok) (void)rollbackTransaction();
    return ok;
}

bool AppDatabase::createTopicKeyIndex() {
    // The feed's page is looked up by its key on every load, and each row holds a long page
    // in overflow pages: without an index that holds the whole key, finding the row reads
    // every row's page. Made on every open, so files of earlier builds get it too; the
    // table itself is left as stored files have it.
    return executeSql("create index if not exists TbTopicKey on TbTopic (userId, topicType, classId)").ok();
}

bool AppDatabase::createApplicationPropertiesTable() {
    return executeSql(
               "create table ApplicationProperties (primaryKey integer primary key autoincrement, "
               "name text, value integer)")
               .ok() &&
           executeSql("insert into ApplicationProperties (name, value) values('databaseVersion', 1)").ok();
}

bool AppDatabase::updateApplicationProperty(std::string_view name, const Value& value) {
    return executeSql("UPDATE ApplicationProperties SET value = ? WHERE name = ?", {value, Value(name)}).ok();
}

Value AppDatabase::getApplicationProperty(std::string_view name) {
    auto r = executeSql("SELECT value FROM ApplicationProperties WHERE name = ?", {Value(name)});
    if (!r || r->rows.empty()) return {};
    const Value& v = r->rows.back()["value"];
    if (v.isString()) return Value(v.integerValue());
    return v.isNull() ? Value() : v;
}

bool AppDatabase::setDatabaseVersion(unsigned long long version) {
    return updateApplicationProperty("databaseVersion", Value(version));
}

unsigned long long AppDatabase::databaseVersion() {
    const long long v = getApplicationProperty("databaseVersion").integerValue();
    // A negative number is a damaged file: treat it as unversioned and migrate.
    return v < 0 ? 0 : static_cast<unsigned long long>(v);
}

bool AppDatabase::initVersion2() {
    struct Table {
        const char* name;
        const char* create;
    };
    static constexpr Table kTables[] = {
        {"TbTopic",
         "create table TbTopic (primaryKey integer primary key autoincrement, userId text, latestTopic text, "
         "topicType integer, classId text);"},
        {"TbContact",
         "create table TbContact (primaryKey integer primary key autoincrement, userId text, latestContact "
         "text);"},
        {"TbMessage",
         "create table TbMessage (primaryKey integer primary key autoincrement, userId text, latestMessage "
         "text);"},
        {"TbUser",
         "create table TbUser (primaryKey integer primary key autoincrement, userId text, notiSwithState text);"},
    };
    for (const auto& table : kTables) {
        if (hasTable(table.name)) continue;
        if (!executeSql(table.create).ok()) return false;
    }
    return true;
}
