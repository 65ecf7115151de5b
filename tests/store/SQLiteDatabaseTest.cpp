// The record layer: one statement per call, every value bound, failures as values of domain
// "sqlite" that name what failed and never a bound value; row classes write and find only
// through their table's columns.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "store/SQLiteDatabase.h"
#include "store/SQLiteRow.h"
#include "tests/support/TestFixture.h"

namespace {

using foundation::Value;
using store::SQLiteDatabase;

class Note : public store::SQLiteRow<Note> {
  public:
    static constexpr std::string_view tableName() { return "Note"; }
    static std::span<const Property> properties() {
        static const Property kProperties[] = {{"owner", &Note::owner}, {"text", &Note::text}};
        return kProperties;
    }

    Value owner;
    Value text;
};

class SQLiteDatabaseTest : public tolvane::test::TolvaneTest {
  protected:
    SQLiteDatabaseTest() : db_(std::make_shared<SQLiteDatabase>()) {
        auto opened = db_->open(tempDir() / "records.sqlite");
        EXPECT_TRUE(opened) << opened.error().description();
        auto made = db_->executeSql(
            "CREATE TABLE Note (primaryKey INTEGER PRIMARY KEY AUTOINCREMENT, owner TEXT, "
            "text TEXT CHECK (length(text) < 20))");
        EXPECT_TRUE(made) << made.error().description();
        SQLiteDatabase::setDefaultDatabase(db_);
    }

    std::shared_ptr<SQLiteDatabase> db_;
};

TEST_F(SQLiteDatabaseTest, StatementsTheLayerRefusesAreErrorValues) {
    auto stacked = db_->executeSql("SELECT 1; DROP TABLE Note");
    ASSERT_FALSE(stacked.ok());
    EXPECT_TRUE(stacked.error().is("sqlite", SQLITE_MISUSE)) << stacked.error().description();
    EXPECT_TRUE(db_->hasTable("Note"));

    struct Case {
        const char* sql;
        std::vector<Value> params;
        long code;
        const char* says;
    };
    const Case cases[] = {
        {"SELECT ?", {}, SQLITE_RANGE, "1 parameters, 0 given"},
        {"SELECT 1", {Value(1)}, SQLITE_RANGE, "0 parameters, 1 given"},
        {"SELECT * FROM NoSuchTable", {}, SQLITE_ERROR, "NoSuchTable"},
        {"  ", {}, SQLITE_MISUSE, "empty SQL text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        auto r = db_->executeSql(c.sql, c.params);
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.error().is(SQLiteDatabase::kErrorDomain, c.code)) << r.error().description();
        EXPECT_NE(r.error().message.find(c.says), std::string::npos) << r.error().message;
    }
}

TEST_F(SQLiteDatabaseTest, ErrorsNameWhatFailedButNeverABoundValue) {
    const std::string secret = "tok-7f3a9c1e55b2d4e8a0";
    struct Case {
        const char* name;
        const char* sql;
        std::vector<Value> params;
        long code;
    };
    const Case cases[] = {
        {"check constraint",
         "INSERT INTO Note (owner, text) VALUES ('u1', ?)",
         {Value(secret)},
         SQLITE_CONSTRAINT_CHECK},
        {"key of the wrong type",
         "INSERT INTO Note (primaryKey, owner) VALUES (?, 'u1')",
         {Value(secret)},
         SQLITE_MISMATCH},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = db_->executeSql(c.sql, c.params);
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.error().is("sqlite", c.code)) << r.error().description();
        EXPECT_FALSE(r.error().message.empty());
        EXPECT_EQ(r.error().description().find(secret), std::string::npos) << r.error().description();
    }
    auto count = db_->executeSql("SELECT count(*) AS n FROM Note");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->rows.front()["n"], Value(0));
}

TEST_F(SQLiteDatabaseTest, AFileThatCannotBeUsedFailsTheOpen) {
    const auto garbage = tempDir() / "garbage.sqlite";
    std::ofstream(garbage, std::ios::binary) << std::string(4096, 'x');
    const auto plain = tempDir() / "plain";
    std::ofstream(plain) << "file";
    struct Case {
        const char* name;
        std::filesystem::path path;
        long code;
    };
    const Case cases[] = {
        {"not a database", garbage, SQLITE_NOTADB},
        {"under a plain file", plain / "x.sqlite", SQLITE_CANTOPEN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SQLiteDatabase db;
        auto r = db.open(c.path);
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.error().is("sqlite", c.code)) << r.error().description();
        EXPECT_FALSE(db.isOpen());
        // A closed database answers every statement with an error, and nothing else.
        EXPECT_TRUE(db.executeSql("SELECT 1").error().is("sqlite", SQLITE_MISUSE));
        EXPECT_TRUE(db.tableNames().empty());
        EXPECT_FALSE(db.beginImmediateTransaction());
    }
}

unsigned fileMode(const std::filesystem::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST_F(SQLiteDatabaseTest, TheDatabaseAndItsCompanionFilesAreTheOwnersOnly) {
    // With no umask to hide anything, every mode below is the database's own doing.
    struct NoUmask {
        mode_t saved = ::umask(0);
        ~NoUmask() { ::umask(saved); }
    } noUmask;
    const auto path = tempDir() / "private.sqlite";
    auto companion = [&](const char* suffix) { return std::filesystem::path(path.string() + suffix); };
    {
        SQLiteDatabase db;
        ASSERT_TRUE(db.open(path));
        EXPECT_EQ(fileMode(path), 0600u);
        ASSERT_TRUE(db.executeSql("CREATE TABLE t (x)"));
        ASSERT_TRUE(db.beginImmediateTransaction());
        ASSERT_TRUE(db.executeSql("INSERT INTO t VALUES (1)"));
        ASSERT_TRUE(std::filesystem::exists(companion("-journal")));
        EXPECT_EQ(fileMode(companion("-journal")), 0600u);
        ASSERT_TRUE(db.commitTransaction());

        ASSERT_TRUE(db.executeSql("PRAGMA journal_mode=WAL"));
        ASSERT_TRUE(db.executeSql("INSERT INTO t VALUES (2)"));
        for (const char* suffix : {"-wal", "-shm"}) {
            ASSERT_TRUE(std::filesystem::exists(companion(suffix))) << suffix;
            EXPECT_EQ(fileMode(companion(suffix)), 0600u) << suffix;
        }
    }

    // Files an older build left readable by others are closed when the database opens.
    std::filesystem::permissions(path, std::filesystem::perms(0644));
    std::ofstream(companion("-journal")).close();  // an empty journal: nothing to replay
    std::filesystem::permissions(companion("-journal"), std::filesystem::perms(0644));
    {
        SQLiteDatabase db;
        ASSERT_TRUE(db.open(path));
        EXPECT_EQ(fileMode(path), 0600u);
        EXPECT_EQ(fileMode(companion("-journal")), 0600u);
        auto rows = db.executeSql("SELECT count(*) AS n FROM t");
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->rows.front()["n"], Value(2));
    }
}

// A file held for this process alone (other processes find it locked) is still one database
// for every connection of the process, through the log too: each sees what the other wrote.
TEST_F(SQLiteDatabaseTest, AFileHeldForThisProcessIsSharedByItsConnections) {
    const auto path = tempDir() / "own.sqlite";
    SQLiteDatabase db;
    ASSERT_TRUE(db.open(path, SQLiteDatabase::Sharing::ThisProcess));
    for (const char* journal : {"DELETE", "WAL"}) {
        SCOPED_TRACE(journal);
        ASSERT_TRUE(db.executeSql(std::string("PRAGMA journal_mode=") + journal));
        ASSERT_TRUE(db.executeSql("DROP TABLE IF EXISTS t"));
        ASSERT_TRUE(db.executeSql("CREATE TABLE t (x)"));
        ASSERT_TRUE(db.executeSql("INSERT INTO t VALUES (1)"));

        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
        sqlite3_busy_timeout(other, 2000);
        EXPECT_EQ(sqlite3_exec(other, "INSERT INTO t SELECT x + 1 FROM t", nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(other);
        sqlite3_close(other);

        ASSERT_TRUE(db.runInTransaction([&] { return db.executeSql("INSERT INTO t SELECT max(x) + 1 FROM t").ok(); }));
        auto rows = db.executeSql("SELECT group_concat(x) AS xs FROM t");
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->rows.front()["xs"], Value("1,2,3"));
    }
}

// The journal asked for when the file is opened: a write-ahead log whose commits are synced by
// the copy into the file that follows each, or the file's own journal left as it was.
TEST_F(SQLiteDatabaseTest, TheJournalIsAskedForWhenTheFileIsOpened) {
    struct Case {
        const char* name;
        SQLiteDatabase::Journal journal;
        const char* mode;
        long long synchronous;  // 1: NORMAL, 2: FULL
        long long autocheckpoint;
    };
    const Case cases[] = {
        {"as stored", SQLiteDatabase::Journal::AsStored, "delete", 2, 1000},
        {"write-ahead log", SQLiteDatabase::Journal::WriteAheadLog, "wal", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SQLiteDatabase db;
        ASSERT_TRUE(
            db.open(tempDir() / (std::string(c.name) + ".sqlite"), SQLiteDatabase::Sharing::ThisProcess, c.journal));
        const auto pragma = [&](const std::string& name) {
            auto r = db.executeSql("PRAGMA " + name);
            return r && !r->rows.empty() ? r->rows.front()[name] : Value();
        };
        EXPECT_EQ(pragma("journal_mode"), Value(c.mode));
        EXPECT_EQ(pragma("synchronous"), Value(c.synchronous));
        EXPECT_EQ(pragma("wal_autocheckpoint"), Value(c.autocheckpoint));
    }
}

TEST_F(SQLiteDatabaseTest, RowsAreWrittenAndFoundOnlyThroughTheTablesColumns) {
    auto note = std::make_shared<Note>();
    note->owner = Value("u1");
    note->text = Value("first");
    ASSERT_TRUE(note->save());
    const auto key = note->primaryKey();
    EXPECT_GT(key, 0);
    note->text = Value("second");
    EXPECT_TRUE(note->save());  // an update now, by its key
    EXPECT_EQ(note->primaryKey(), key);

    // A column must be one of the table's; the name is never pasted as given.
    EXPECT_TRUE(Note::findByColumn("owner = owner OR 1 = 1 --", "x").empty());
    auto found = Note::findByColumn("owner", "u1");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front()->text, Value("second"));
    EXPECT_EQ(found.front()->primaryKey(), key);

    // A row the database refuses is not saved and keeps no key.
    auto tooLong = std::make_shared<Note>();
    tooLong->text = Value(std::string(30, 'y'));
    EXPECT_FALSE(tooLong->save());
    EXPECT_EQ(tooLong->primaryKey(), 0);
    // A failing statement finds nothing.
    EXPECT_TRUE(Note::findWithSql("SELECT * FROM NoSuchTable").empty());
}

// A long text bound where it lies is written with SQLite's page cache held small (the rows'
// pages spill to the journal as they fill it), then the cache gets its own bound back: the
// row reads back whole, in either journal mode, and a write the database refuses changes
// nothing, the bound included. The bound set anew between long writes is the one they give
// back.
TEST_F(SQLiteDatabaseTest, ALongLentTextIsWrittenWholeAndTheCacheKeepsItsBound) {
    ASSERT_TRUE(
        db_->executeSql("CREATE TABLE Page (primaryKey INTEGER PRIMARY KEY, body TEXT, "
                        "CHECK (body NOT LIKE 'refused%'))"));
    std::string text;
    for (int i = 0; text.size() < (3u << 20); ++i) text += "row " + std::to_string(i) + " 中文;";
    int key = 0;
    for (const auto& [mode, cacheBound] : {std::pair{"DELETE", -3000}, std::pair{"WAL", -4000}}) {
        ASSERT_TRUE(db_->executeSql("PRAGMA cache_size = " + std::to_string(cacheBound)));
        ASSERT_TRUE(db_->executeSql(std::string("PRAGMA journal_mode = ") + mode));
        for (const std::string& body : {text, "refused " + text}) {
            SCOPED_TRACE(std::string(mode) + " " + body.substr(0, 8));
            const Value id(++key), lent;
            const std::array<const Value*, 2> params{&id, &lent};
            const auto written =
                db_->executeSql("INSERT INTO Page (primaryKey, body) VALUES (?, ?)", params, {1, body});
            const bool refused = body.starts_with("refused");
            EXPECT_EQ(written.ok(), !refused);
            const auto read = db_->executeSql("SELECT body FROM Page WHERE primaryKey = ?", {id});
            ASSERT_TRUE(read);
            if (refused) EXPECT_TRUE(read->rows.empty());
            else {
                ASSERT_EQ(read->rows.size(), 1u);
                EXPECT_TRUE(read->rows.front()["body"].isEqualToString(body));
            }
            // Read through the pragma's table, which asks anew at every run (a kept "PRAGMA
            // cache_size" answers what the bound was when it was compiled).
            const auto bound = db_->executeSql("SELECT cache_size FROM pragma_cache_size");
            ASSERT_TRUE(bound && bound->rows.size() == 1u);
            EXPECT_EQ(bound->rows.front()["cache_size"].integerValue(), cacheBound);
        }
    }
}

TEST_F(SQLiteDatabaseTest, AKeptStatementRunsOnWhateverConnectionIsOpen) {
    auto insert = db_->prepare("INSERT INTO Note (owner, text) VALUES (?, ?)");
    ASSERT_TRUE(insert) << insert.error().description();
    const Value owner("kept"), text("one");
    const Value* params[] = {&owner, &text};
    ASSERT_TRUE(db_->execute(**insert, params));

    // More texts than the layer keeps prepared: the one kept here still runs.
    for (int i = 0; i < 80; ++i) ASSERT_TRUE(db_->executeSql("SELECT " + std::to_string(i)));
    ASSERT_TRUE(db_->execute(**insert, params));

    // Closed and opened again (here on another file): it runs on the new connection.
    ASSERT_TRUE(db_->open(tempDir() / "other.sqlite"));
    auto missing = db_->execute(**insert, params);
    ASSERT_FALSE(missing) << "no Note table in the new file";
    EXPECT_EQ(missing.error().domain, SQLiteDatabase::kErrorDomain);
    ASSERT_TRUE(db_->executeSql("CREATE TABLE Note (primaryKey INTEGER PRIMARY KEY, owner TEXT, text TEXT)"));
    ASSERT_TRUE(db_->execute(**insert, params));
    auto rows = db_->executeSql("SELECT owner FROM Note");
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->rows.size(), 1u);

    // A kept statement is refused as its text would be.
    EXPECT_FALSE(db_->prepare("SELECT 1; SELECT 2"));
    EXPECT_FALSE(db_->prepare("SELECT * FROM NoSuchTable"));
}

TEST_F(SQLiteDatabaseTest, RowsFollowTheTablesColumnsWhenTheSchemaChanges) {
    auto note = std::make_shared<Note>();
    note->owner = Value("u1");
    note->text = Value("before");
    ASSERT_TRUE(note->save());
    const auto stamp = db_->schemaStamp();
    // Writes do not move the stamp; a change of the schema does, through any road.
    ASSERT_TRUE(db_->executeSql("INSERT INTO Note (owner, text) VALUES ('u2', 'x')"));
    EXPECT_EQ(db_->schemaStamp(), stamp);
    auto drop = db_->prepare("DROP TABLE Note");
    ASSERT_TRUE(drop);
    ASSERT_TRUE(db_->execute(**drop, {}));
    EXPECT_NE(db_->schemaStamp(), stamp);

    // The table again with the columns the other way round and one the row does not know.
    ASSERT_TRUE(
        db_->executeSql("CREATE TABLE Note (primaryKey INTEGER PRIMARY KEY, text TEXT, extra TEXT, owner TEXT)"));
    auto again = std::make_shared<Note>();
    again->owner = Value("u3");
    again->text = Value("after");
    ASSERT_TRUE(again->save());
    auto found = Note::findByColumn("owner", "u3");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front()->text, Value("after"));
    again->text = Value("updated");
    ASSERT_TRUE(again->save());
    EXPECT_EQ(Note::findByColumn("owner", "u3").front()->text, Value("updated"));
}

TEST_F(SQLiteDatabaseTest, ATransactionsWorkIsKeptWholeOrNotAtAll) {
    auto count = [&] { return db_->executeSql("SELECT count(*) AS n FROM Note")->rows.front()["n"].integerValue(); };
    auto add = [&](const char* text) {
        return db_->executeSql("INSERT INTO Note (text) VALUES (?)", {Value(text)}).ok();
    };

    EXPECT_TRUE(db_->runInTransaction([&] { return add("a") && add("b"); }));
    EXPECT_EQ(count(), 2);
    // A failing statement (the check refuses the long text) or a refusal undoes it all.
    EXPECT_FALSE(db_->runInTransaction([&] { return add("c") && add("a text far too long for it"); }));
    EXPECT_FALSE(db_->runInTransaction([&] { return add("d") && false; }));
    EXPECT_EQ(count(), 2);

    // Inside a transaction already under way the work joins it.
    ASSERT_TRUE(db_->beginImmediateTransaction());
    EXPECT_TRUE(db_->runInTransaction([&] { return add("e"); }));
    ASSERT_TRUE(db_->rollbackTransaction());
    EXPECT_EQ(count(), 2);
    EXPECT_TRUE(add("after"));
    EXPECT_EQ(count(), 3);
}

TEST_F(SQLiteDatabaseTest, AnotherThreadsStatementWaitsForTheTransactionToEnd) {
    std::atomic<bool> inside = false;
    std::atomic<bool> written = false;
    std::thread other;
    EXPECT_TRUE(db_->runInTransaction([&] {
        other = std::thread([&] {
            while (!inside) std::this_thread::yield();
            written = db_->executeSql("INSERT INTO Note (text) VALUES ('other')").ok();
        });
        inside = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Had the other thread's insert run, it would be part of this transaction.
        EXPECT_FALSE(written);
        return db_->executeSql("INSERT INTO Note (text) VALUES ('mine')").ok();
    }));
    other.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(db_->executeSql("SELECT text FROM Note ORDER BY primaryKey")->rows.size(), 2u);
}

}  // namespace
