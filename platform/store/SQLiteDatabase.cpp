#include "store/SQLiteDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <optional>

#include "foundation/Json.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"

using foundation::Error;
using foundation::Value;

namespace store {

namespace {

// Statements kept prepared at most; beyond it the cache starts over.
constexpr std::size_t kStatementCacheLimit = 64;

// How much of the file is read through a mapping (address space, not memory: only the pages
// read are resident, and they are the system's file cache).
constexpr const char* kMapPragma = "PRAGMA mmap_size = 67108864";

// A lent text longer than this is written with the page cache held to kLongWriteCacheKiB:
// its row goes through the cache a page at a time, and at the cache's usual bound (2 MB)
// the text was held there once more, beside the text itself and the record SQLite builds of
// it (a reply's list stored before its parse peaked at 3.3-3.5 times its size resident).
// Held small, the pages spill to the journal as they fill it.
constexpr std::size_t kLongTextBytes = 64u << 10;
constexpr int kLongWriteCacheKiB = 32;

// The page cache's bound as PRAGMA cache_size gives it; nullopt when it cannot be read.
std::optional<long long> cacheSizeOf(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA cache_size", -1, &stmt, nullptr) != SQLITE_OK) return std::nullopt;
    std::optional<long long> size;
    if (sqlite3_step(stmt) == SQLITE_ROW) size = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return size;
}

void setCacheSize(sqlite3* db, long long size) {
    sqlite3_exec(db, fmt::format("PRAGMA cache_size = {}", size).c_str(), nullptr, nullptr, nullptr);
}

// Stamps are unique across connections: a new connection never reuses an old one's.
std::uint64_t nextStamp() {
    static std::atomic<std::uint64_t> stamp{0};
    return ++stamp;
}

Error sqliteError(int code, std::string message) {
    return Error(SQLiteDatabase::kErrorDomain, code, std::move(message));
}

// Drops any group and other permission of an existing file.
void closeToOthers(const std::filesystem::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0)
        ::chmod(file.c_str(), st.st_mode & 07700);
}

// The database holds the user's data: owner only, whatever the umask. A new file is made
// 0600 before SQLite opens it (SQLite takes an empty file for an empty database), and SQLite
// gives its -journal, -wal and -shm files the database file's mode. Files an older build
// left open to others are closed here.
void makeDatabaseFilesPrivate(const std::filesystem::path& path) {
    const std::string& name = path.native();
    if (name.empty() || name == ":memory:" || name.starts_with("file:")) return;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) closeToOthers(name + suffix);
}

std::mutex& defaultMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<SQLiteDatabase>& defaultSlot() {
    static std::shared_ptr<SQLiteDatabase> db;
    return db;
}

bool isBlankTail(const char* tail) {
    if (!tail) return true;
    for (; *tail; ++tail) {
        auto c = static_cast<unsigned char>(*tail);
        if (!std::isspace(c) && c != ';') return false;
    }
    return true;
}

int bindValue(sqlite3_stmt* stmt, int index, const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Nil:
        case Value::Kind::Null: return sqlite3_bind_null(stmt, index);
        case Value::Kind::Bool:
        case Value::Kind::Integer: return sqlite3_bind_int64(stmt, index, v.integerValue());
        case Value::Kind::Double: return sqlite3_bind_double(stmt, index, v.doubleValue());
        case Value::Kind::String:
            return sqlite3_bind_text(stmt, index, v.str().data(), static_cast<int>(v.str().size()), SQLITE_STATIC);
        case Value::Kind::Bytes: {
            const auto* b = v.asBytes();
            return sqlite3_bind_blob(stmt, index, b->empty() ? "" : static_cast<const void*>(b->data()),
                                     static_cast<int>(b->size()), SQLITE_STATIC);
        }
        case Value::Kind::Date: return sqlite3_bind_double(stmt, index, v.asDate().secondsSince1970);
        case Value::Kind::Array:
        case Value::Kind::Dictionary:
        case Value::Kind::Object: {
            auto json = foundation::toJson(v);
            std::string text = json ? *json : v.description();
            return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
    }
    return sqlite3_bind_null(stmt, index);
}

Value sqLiteDatabaseColumnValue(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER: return Value(static_cast<long long>(sqlite3_column_int64(stmt, i)));
        case SQLITE_FLOAT: return Value(sqlite3_column_double(stmt, i));
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            return Value(std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))));
        }
        case SQLITE_BLOB: {
            const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, i));
            auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, i));
            return Value(foundation::Bytes(data, data + (data ? size : 0)));
        }
        default: return Value::null();
    }
}

// A file written often (a feed's page on every pull, on the transfer thread): with the rollback
// journal each transaction locked and unlocked the file three ways and looked for a hot
// journal (a dozen system calls even when nothing changed), and a changed page made, synced
// and deleted a journal (four syncs). With the log, and the file held by this process alone
// (Sharing::ThisProcess), a transaction takes its locks among this process's connections
// only, without a system call; other connections of the process read and write as before.
// Each commit that wrote pages is copied into the file at once: the log never holds pages the
// next write would read back through read calls, so every page is read from the file's
// mapping. That copy syncs the log before the file, so a commit that has returned is as safe
// against a crash as with the journal; NORMAL only drops the sync of each commit that the
// copy makes anyway. Refused (a file the log cannot be kept beside, say), the journal stays
// as it was.
void useWriteAheadLog(sqlite3* db) {
    sqlite3_stmt* mode = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode = WAL", -1, &mode, nullptr) != SQLITE_OK) return;
    const unsigned char* answer = sqlite3_step(mode) == SQLITE_ROW ? sqlite3_column_text(mode, 0) : nullptr;
    const bool logged = answer && std::string_view(reinterpret_cast<const char*>(answer)) == "wal";
    sqlite3_finalize(mode);
    if (!logged) return;
    sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA wal_autocheckpoint = 1", nullptr, nullptr, nullptr);
}

}  // namespace

SQLiteDatabase::SQLiteDatabase() : schemaStamp_(nextStamp()), connection_(nextStamp()) {}

SQLiteDatabase::~SQLiteDatabase() {
    std::lock_guard lock(mutex_);
    closeLocked();
}

SQLiteDatabase::Statement::~Statement() {
    if (stmt_) sqlite3_finalize(stmt_);
}

void SQLiteDatabase::closeLocked() {
    // A statement someone keeps outlives the connection: it is finalized here and prepared
    // again on the next connection when it runs.
    for (auto& [sql, statement] : statements_) {
        sqlite3_finalize(statement->stmt_);
        statement->stmt_ = nullptr;
    }
    statements_.clear();
    columns_.clear();
    cacheBound_.reset();
    schemaStamp_ = nextStamp();
    connection_ = nextStamp();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

foundation::Result<void> SQLiteDatabase::open(const std::filesystem::path& path, Sharing sharing, Journal journal) {
    std::lock_guard lock(mutex_);
    closeLocked();
    path_ = path;
    makeDatabaseFilesPrivate(path);
    sqlite3* db = nullptr;
    // SQLite's "unix-excl" locks the file against other processes once, on first use, and
    // keeps a write-ahead log's locks among this process's connections.
    const char* vfs = sharing == Sharing::ThisProcess ? "unix-excl" : nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, vfs);
    if (rc != SQLITE_OK) {
        auto error = sqliteError(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        if (db) sqlite3_close_v2(db);
        return error;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    // SQLite reads the file lazily: touch the schema now, so a file that is not a database
    // fails the open instead of the first statement.
    char* err = nullptr;
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        auto error = sqliteError(sqlite3_extended_errcode(db), err ? err : sqlite3_errstr(rc));
        sqlite3_free(err);
        sqlite3_close_v2(db);
        return error;
    }
    // Pages are read through a read-only mapping of the file rather than a read call each:
    // a row's long text lies in a chain of overflow pages that every write of the row walks
    // again. Writes still go through the journal and write calls as before.
    sqlite3_exec(db, kMapPragma, nullptr, nullptr, nullptr);
    if (journal == Journal::WriteAheadLog) useWriteAheadLog(db);
    db_ = db;
    return {};
}

bool SQLiteDatabase::isOpen() const {
    std::lock_guard lock(mutex_);
    return db_ != nullptr;
}

Error SQLiteDatabase::errorLocked() const { return sqliteError(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_)); }

std::shared_ptr<SQLiteDatabase::Statement> SQLiteDatabase::statementLocked(std::string_view sql, Error& error) {
    if (auto it = statements_.find(sql); it != statements_.end()) return it->second;
    std::string key(sql);
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db_, key.c_str(), static_cast<int>(key.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        error = errorLocked();
        sqlite3_finalize(stmt);
        return nullptr;
    }
    if (!stmt || !isBlankTail(tail)) {
        // Only one statement per call: a second one could never be bound.
        error = sqliteError(SQLITE_MISUSE, stmt ? "more than one statement in one SQL text" : "empty SQL text");
        sqlite3_finalize(stmt);
        return nullptr;
    }
    auto statement = std::make_shared<Statement>();
    statement->sql_ = key;
    statement->stmt_ = stmt;
    statement->connection_ = connection_;
    // Whether running it changes the schema, or may set the cache's bound (a pragma acts as
    // it is compiled, and again if SQLite compiles it anew), is known from its text, once.
    std::string lower(sql);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    statement->namesCacheSize_ = lower.find("cache_size") != std::string::npos;
    if (statement->namesCacheSize_) cacheBound_.reset();
    if (!sqlite3_stmt_readonly(stmt)) {
        auto first = sql.find_first_not_of(" \t\r\n");
        if (first != std::string_view::npos) {
            std::string word;
            for (auto c : sql.substr(first, 6)) word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            statement->changesSchema_ = word == "create" || word.starts_with("drop") || word.starts_with("alter");
        }
    }
    if (statements_.size() >= kStatementCacheLimit) {
        // The statements someone keeps live on with them.
        statements_.clear();
    }
    statements_.emplace(std::move(key), statement);
    return statement;
}

foundation::Result<SQLiteDatabase::Outcome> SQLiteDatabase::executeSql(std::string_view sql,
                                                                       const std::vector<Value>& params) {
    std::vector<const Value*> refs;
    refs.reserve(params.size());
    for (const auto& p : params) refs.push_back(&p);
    return executeSql(sql, std::span<const Value* const>(refs));
}

foundation::Result<SQLiteDatabase::Outcome> SQLiteDatabase::executeSql(std::string_view sql,
                                                                       std::span<const Value* const> params) {
    std::lock_guard lock(mutex_);
    if (!db_) return sqliteError(SQLITE_MISUSE, "database is not open");
    Error error;
    auto statement = statementLocked(sql, error);
    if (!statement) return error;
    return runLocked(*statement, params);
}

foundation::Result<SQLiteDatabase::Outcome> SQLiteDatabase::executeSql(std::string_view sql,
                                                                       std::span<const Value* const> params,
                                                                       LentText text) {
    std::lock_guard lock(mutex_);
    if (!db_) return sqliteError(SQLITE_MISUSE, "database is not open");
    if (text.index >= params.size()) return sqliteError(SQLITE_RANGE, "lent text has no parameter");
    Error error;
    auto statement = statementLocked(sql, error);
    if (!statement) return error;
    return runLocked(*statement, params, &text);
}

foundation::Result<std::shared_ptr<SQLiteDatabase::Statement>> SQLiteDatabase::prepare(std::string_view sql) {
    std::lock_guard lock(mutex_);
    if (!db_) return sqliteError(SQLITE_MISUSE, "database is not open");
    Error error;
    auto statement = statementLocked(sql, error);
    if (!statement) return error;
    return statement;
}

foundation::Result<SQLiteDatabase::Outcome> SQLiteDatabase::execute(Statement& statement,
                                                                    std::span<const Value* const> params) {
    std::lock_guard lock(mutex_);
    if (!db_) return sqliteError(SQLITE_MISUSE, "database is not open");
    if (statement.stmt_ && statement.connection_ == connection_) return runLocked(statement, params);
    // Kept from an earlier connection (or another object): the text runs on this one.
    Error error;
    auto current = statementLocked(statement.sql_, error);
    if (!current) return error;
    return runLocked(*current, params);
}

foundation::Result<SQLiteDatabase::Outcome> SQLiteDatabase::runLocked(Statement& statement,
                                                                      std::span<const Value* const> params,
                                                                      const LentText* lent) {
    sqlite3_stmt* stmt = statement.stmt_;
    Error error;
    int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != static_cast<int>(params.size()))
        return sqliteError(SQLITE_RANGE,
                           fmt::format("statement takes {} parameters, {} given", expected, params.size()));
    Outcome result;
    int rc = SQLITE_OK;
    for (int i = 0; i < expected && rc == SQLITE_OK; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (lent && lent->index == at) {
            rc = sqlite3_bind_text64(stmt, i + 1, lent->text.empty() ? "" : lent->text.data(), lent->text.size(),
                                     SQLITE_STATIC, SQLITE_UTF8);
        } else {
            rc = bindValue(stmt, i + 1, *params[at]);
        }
    }
    // The cache's own bound comes back however the run ends.
    std::optional<long long> cacheBound;
    if (statement.namesCacheSize_) cacheBound_.reset();
    if (rc == SQLITE_OK && lent && lent->text.size() > kLongTextBytes) {
        if (!cacheBound_) cacheBound_ = cacheSizeOf(db_);
        cacheBound = cacheBound_;
        if (cacheBound) setCacheSize(db_, -kLongWriteCacheKiB);
    }
    if (rc == SQLITE_OK) {
        const int columns = sqlite3_column_count(stmt);
        std::vector<std::string> names;
        names.reserve(static_cast<std::size_t>(columns));
        for (int i = 0; i < columns; ++i) {
            const char* name = sqlite3_column_name(stmt, i);
            names.emplace_back(name ? name : "");
        }
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            foundation::Dictionary row;
            for (int i = 0; i < columns; ++i)
                row.insert_or_assign(names[static_cast<std::size_t>(i)], sqLiteDatabaseColumnValue(stmt, i));
            result.rows.emplace_back(std::move(row));
        }
    }
    const bool ok = rc == SQLITE_DONE;
    if (ok) {
        result.lastInsertRowId = sqlite3_last_insert_rowid(db_);
        result.changes = sqlite3_changes64(db_);
    } else {
        error = errorLocked();
    }
    // The bindings are left as they are: every run binds each parameter again before its
    // step (the count is checked above), and nothing outside this object reaches the
    // statement, so what a finished run bound is never read again.
    sqlite3_reset(stmt);
    if (cacheBound) setCacheSize(db_, *cacheBound);
    if (!ok) return error;
    // A schema change invalidates what we know of the tables.
    if (statement.changesSchema_) {
        columns_.clear();
        schemaStamp_ = nextStamp();
    }
    return result;
}

void SQLiteDatabase::releaseMemory() {
    std::lock_guard lock(mutex_);
    if (db_) sqlite3_db_release_memory(db_);
}

std::vector<std::string> SQLiteDatabase::tableNames() {
    std::vector<std::string> names;
    auto r = executeSql("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    if (!r) return names;
    for (const auto& row : r->rows) names.push_back(row["name"].description());
    return names;
}

bool SQLiteDatabase::hasTable(std::string_view name) {
    auto r = executeSql("SELECT count(*) AS n FROM sqlite_master WHERE type = 'table' AND name = ?", {Value(name)});
    return r && !r->rows.empty() && r->rows.front()["n"].integerValue() > 0;
}

std::vector<std::string> SQLiteDatabase::columnsOfTable(std::string_view table) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = columns_.find(table); it != columns_.end()) return it->second;
    }
    // A table-valued pragma takes the table name as a bound value.
    auto r = executeSql("SELECT name FROM pragma_table_info(?) ORDER BY cid", {Value(table)});
    std::vector<std::string> names;
    if (r)
        for (const auto& row : r->rows) names.push_back(row["name"].description());
    if (!names.empty()) {
        std::lock_guard lock(mutex_);
        columns_[std::string(table)] = names;
    }
    return names;
}

std::uint64_t SQLiteDatabase::schemaStamp() const { return schemaStamp_.load(); }

namespace {

foundation::Result<void> withoutRows(const foundation::Result<SQLiteDatabase::Outcome>& r) {
    if (!r) return r.error();
    return {};
}

}  // namespace

bool SQLiteDatabase::runInTransaction(const std::function<bool()>& work) {
    std::lock_guard lock(mutex_);
    if (!db_) return false;
    if (!sqlite3_get_autocommit(db_)) return work();
    if (!beginImmediateTransaction()) return false;
    if (work() && commitTransaction()) return true;
    // A commit that failed leaves the transaction open; an error may have ended it already.
    if (!sqlite3_get_autocommit(db_)) (void)rollbackTransaction();
    return false;
}

foundation::Result<void> SQLiteDatabase::beginImmediateTransaction() {
    return withoutRows(executeSql("BEGIN IMMEDIATE TRANSACTION;"));
}

foundation::Result<void> SQLiteDatabase::commitTransaction() { return withoutRows(executeSql("COMMIT TRANSACTION;")); }

foundation::Result<void> SQLiteDatabase::rollbackTransaction() {
    return withoutRows(executeSql("ROLLBACK TRANSACTION;"));
}

std::shared_ptr<SQLiteDatabase> SQLiteDatabase::defaultDatabase() {
    std::lock_guard lock(defaultMutex());
    return defaultSlot();
}

void SQLiteDatabase::setDefaultDatabase(std::shared_ptr<SQLiteDatabase> db) {
    static std::once_flag registered;
    std::call_once(registered, [] { foundation::registerTestReset([] { setDefaultDatabase(nullptr); }); });
    std::lock_guard lock(defaultMutex());
    defaultSlot() = std::move(db);
}

std::string SQLiteDatabase::quoteIdentifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace store
