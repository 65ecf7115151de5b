#pragma once
// A thin layer over one SQLite connection: run one statement with bound parameters and get
// its rows as dictionaries, list tables, run a transaction. Failures come back as values
// carrying SQLite's message; nothing throws.
//
// The connection is opened in SQLite's serialized mode and every statement runs under the
// object's own lock, so the main thread and a background queue may use it at once.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/Value.h"

struct sqlite3;
struct sqlite3_stmt;

class SQLiteDatabase : public foundation::Object {
public:
    struct Result {
        bool ok = false;
        std::string error;                   // SQLite's message when !ok
        std::vector<foundation::Value> rows;  // each a dictionary: column name -> value
        long long lastInsertRowId = 0;
        long long changes = 0;
        explicit operator bool() const { return ok; }
    };

    SQLiteDatabase();
    ~SQLiteDatabase() override;

    // Opens (and creates) the file. A file that is not a database, or a path that cannot be
    // opened, answers false with the reason in openError(); the object stays closed.
    bool open(const std::filesystem::path& path);
    bool isOpen() const;
    const std::string& openError() const { return openError_; }
    const std::filesystem::path& path() const { return path_; }

    // Runs exactly one SQL statement with positional ("?") parameters. Values are bound,
    // never written into the text: nil and null bind NULL, booleans and integers bind
    // integers, strings text, bytes blobs, dates their seconds since 1970, containers
    // their JSON text. A text holding more than one statement is refused.
    Result executeSql(std::string_view sql, const std::vector<foundation::Value>& params = {});
    // The same with the values where they are (no copies).
    Result executeSql(std::string_view sql, std::span<const foundation::Value* const> params);

    std::vector<std::string> tableNames();
    bool hasTable(std::string_view name);
    // Column names of a table in table order; empty when there is no such table.
    std::vector<std::string> columnsOfTable(std::string_view table);
    // Changes whenever the schema may have changed (and is unique to this connection), so
    // that callers can keep texts built from the columns of a table.
    std::uint64_t schemaStamp() const;

    Result beginImmediateTransaction();
    Result commitTransaction();
    Result rollbackTransaction();

    // The database every row class uses (may be null: the client then runs without a cache).
    static std::shared_ptr<SQLiteDatabase> defaultDatabase();
    static void setDefaultDatabase(std::shared_ptr<SQLiteDatabase> db);

    // "name" -> "\"name\"", doubling any quote inside: for names that come from code.
    static std::string quoteIdentifier(std::string_view name);

private:
    void closeLocked();
    sqlite3_stmt* statementLocked(std::string_view sql, std::string& error);

    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    template <class T>
    using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::filesystem::path path_;
    std::string openError_;
    // Prepared statements by SQL text. Every value is bound, so the texts are few.
    TextMap<sqlite3_stmt*> statements_;
    TextMap<std::vector<std::string>> columns_;
    std::uint64_t schemaStamp_ = 0;
};
