#pragma once
// A thin layer over one SQLite connection: run one statement with bound parameters and get
// its rows as dictionaries, list tables, run a transaction. Failures come back as
// foundation::Error values of domain "sqlite" with SQLite's result code and message (a
// message names tables and columns at most, never a bound value); nothing throws.
//
// The connection is opened in SQLite's serialized mode and every statement runs under the
// object's own lock, so the main thread and a background queue may use it at once.
// runInTransaction holds that lock for a whole transaction.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/Error.h"
#include "foundation/ValueDecl.h"

struct sqlite3;
struct sqlite3_stmt;

namespace store {

class SQLiteDatabase : public foundation::Object {
  public:
    // The domain of the record layer's errors; the code is SQLite's (extended) result code.
    static constexpr const char* kErrorDomain = "sqlite";

    // What one statement gave back.
    struct Outcome {
        std::vector<foundation::Value> rows;  // each a dictionary: column name -> value
        long long lastInsertRowId = 0;
        long long changes = 0;
    };

    SQLiteDatabase();
    ~SQLiteDatabase() override;

    // Who may use the file while this object has it open.
    enum class Sharing {
        AnyProcess,
        // Connections of this process only: other processes find the file locked until it is
        // closed. Transactions then take no file locks, which cost a system call each.
        ThisProcess,
    };
    // How a commit is kept safe against a crash.
    enum class Journal {
        // SQLite's rollback journal, or whatever mode the file was left in.
        AsStored,
        // A write-ahead log, copied into the file after every commit that wrote pages (see
        // the source for why); a file that cannot take one keeps its journal.
        WriteAheadLog,
    };
    // Opens (and creates) the file. The file and SQLite's companion files are the owner's
    // only (0600). A file that is not a database, or a path that cannot be opened, answers
    // the reason; the object stays closed.
    foundation::Result<void> open(const std::filesystem::path& path, Sharing sharing = Sharing::AnyProcess,
                                  Journal journal = Journal::AsStored);
    bool isOpen() const;
    const std::filesystem::path& path() const { return path_; }

    // Runs exactly one SQL statement with positional ("?") parameters. Values are bound,
    // never written into the text: nil and null bind NULL, booleans and integers bind
    // integers, strings text, bytes blobs, dates their seconds since 1970, containers
    // their JSON text. A text holding more than one statement is refused.
    foundation::Result<Outcome> executeSql(std::string_view sql, const std::vector<foundation::Value>& params = {});
    // The same with the values where they are (no copies).
    foundation::Result<Outcome> executeSql(std::string_view sql, std::span<const foundation::Value* const> params);
    // A long text bound where it lies, neither copied nor made a Value first (the caller
    // keeps it until the run returns): it takes the place of the parameter at `index`
    // (from 0), whose value in `params` is not bound.
    struct LentText {
        std::size_t index = 0;
        std::string_view text;
    };
    foundation::Result<Outcome> executeSql(std::string_view sql, std::span<const foundation::Value* const> params,
                                           LentText text);

    // A statement prepared once and kept by code that runs it many times (a row class's
    // insert), so that a run neither looks its text up nor checks it again. It belongs to
    // this object: after the connection was closed or opened again, a run prepares its text
    // anew on the connection of the day.
    class Statement {
      public:
        Statement() = default;
        ~Statement();
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

      private:
        friend class SQLiteDatabase;
        std::string sql_;
        sqlite3_stmt* stmt_ = nullptr;  // null once its connection closed
        std::uint64_t connection_ = 0;
        bool changesSchema_ = false;   // CREATE, DROP or ALTER
        bool namesCacheSize_ = false;  // may set the page cache's bound
    };
    // Prepares one SQL statement, refused as executeSql refuses it.
    foundation::Result<std::shared_ptr<Statement>> prepare(std::string_view sql);
    // Runs a statement of prepare() as executeSql runs its text.
    foundation::Result<Outcome> execute(Statement& statement, std::span<const foundation::Value* const> params);

    // Gives back what SQLite's page cache holds and no statement uses (between statements:
    // all of it), for a caller that has just written far more than the cache usually holds,
    // which would otherwise stay in memory as the cache grew for it.
    void releaseMemory();

    std::vector<std::string> tableNames();
    bool hasTable(std::string_view name);
    // Column names of a table in table order; empty when there is no such table.
    std::vector<std::string> columnsOfTable(std::string_view table);
    // Changes whenever the schema may have changed (and is unique to this connection), so
    // that callers can keep texts built from the columns of a table.
    std::uint64_t schemaStamp() const;

    // Runs `work` inside one immediate transaction with the connection held by this thread
    // until it ends: no other thread's statement runs between its statements or joins it.
    // Committed when `work` answers true, rolled back otherwise; true when committed. Run
    // inside a transaction already under way, `work` joins that one and answers for itself.
    bool runInTransaction(const std::function<bool()>& work);

    foundation::Result<void> beginImmediateTransaction();
    foundation::Result<void> commitTransaction();
    foundation::Result<void> rollbackTransaction();

    // The database every row class uses (may be null: the row classes then find nothing and
    // save nothing).
    static std::shared_ptr<SQLiteDatabase> defaultDatabase();
    static void setDefaultDatabase(std::shared_ptr<SQLiteDatabase> db);

    // "name" -> "\"name\"", doubling any quote inside: for names that come from code.
    static std::string quoteIdentifier(std::string_view name);

  private:
    void closeLocked();
    foundation::Error errorLocked() const;
    std::shared_ptr<Statement> statementLocked(std::string_view sql, foundation::Error& error);
    foundation::Result<Outcome> runLocked(Statement& statement, std::span<const foundation::Value* const> params,
                                          const LentText* lent = nullptr);

    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    template <class T>
    using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

    // Recursive: a transaction's work runs its statements under the lock it holds.
    mutable std::recursive_mutex mutex_;
    sqlite3* db_ = nullptr;
    std::filesystem::path path_;
    // Prepared statements by SQL text. Every value is bound, so the texts are few.
    TextMap<std::shared_ptr<Statement>> statements_;
    TextMap<std::vector<std::string>> columns_;
    // Read on every write of a row class, without the lock.
    std::atomic<std::uint64_t> schemaStamp_ = 0;
    // Which opening of the connection the prepared statements belong to.
    std::uint64_t connection_ = 0;
    // The page cache's own bound, read at the first long write of a connection rather than
    // at every one (a pragma compiled and run each time); forgotten with the connection and
    // whenever a statement that names the bound runs.
    std::optional<long long> cacheBound_;
};

}  // namespace store
