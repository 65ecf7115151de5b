// The local cache: migrations from every starting file, failures that leave the client
// running without the cache, and the three row classes.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/AppDatabase.h"
#include "core/TbContact.h"
#include "core/TbTopic.h"
#include "core/TbUser.h"
#include "foundation/AppHome.h"
#include "foundation/Json.h"
#include "foundation/Value.h"
#include "tests/support/TestFixture.h"

namespace {

using foundation::Value;
namespace fs = std::filesystem;

// Raw SQLite, independent of the record layer: builds fixture files and reads results.
class RawDb {
  public:
    explicit RawDb(const fs::path& path) { sqlite3_open(path.c_str(), &db_); }
    ~RawDb() { sqlite3_close(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void exec(const std::string& sql) {
        char* err = nullptr;
        int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
        EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (err ? err : "");
        sqlite3_free(err);
    }
    // Every row as its columns' texts ("NULL" for NULL).
    std::vector<std::vector<std::string>> rows(const std::string& sql) {
        std::vector<std::vector<std::string>> out;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
            return out;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const auto* t = sqlite3_column_text(stmt, i);
                row.emplace_back(t ? reinterpret_cast<const char*>(t) : "NULL");
            }
            out.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        return out;
    }
    std::string scalar(const std::string& sql) {
        auto r = rows(sql);
        return r.empty() || r[0].empty() ? "<none>" : r[0][0];
    }
    // "name type, name type, ..." of a table, in table order.
    std::string schema(const std::string& table) {
        std::string out;
        for (const auto& r : rows("SELECT name, type FROM pragma_table_info('" + table + "') ORDER BY cid"))
            out += (out.empty() ? "" : ", ") + r[0] + " " + r[1];
        return out;
    }
    std::vector<std::string> tables() {
        std::vector<std::string> out;
        for (const auto& r : rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                                  "ORDER BY name"))
            out.push_back(r[0]);
        return out;
    }

  private:
    sqlite3* db_ = nullptr;
};

const std::vector<std::string> kAllTables = {"ApplicationProperties", "TbContact", "TbMessage", "TbTopic", "TbUser"};

class AppDatabaseTest : public tolvane::test::TolvaneTest {
  protected:
    AppDatabaseTest() { fs::create_directories(foundation::AppHome::documents()); }
    static fs::path dbPath() { return foundation::AppHome::documents() / "Tolvane.sqlite"; }
};

// The schema exactly as this client creates it.
void expectCurrentSchema(RawDb& raw) {
    EXPECT_EQ(raw.tables(), kAllTables);
    EXPECT_EQ(raw.schema("ApplicationProperties"), "primaryKey INTEGER, name TEXT, value INTEGER");
    EXPECT_EQ(raw.schema("TbTopic"),
              "primaryKey INTEGER, userId TEXT, latestTopic TEXT, topicType INTEGER, classId TEXT");
    EXPECT_EQ(raw.schema("TbContact"), "primaryKey INTEGER, userId TEXT, latestContact TEXT");
    EXPECT_EQ(raw.schema("TbMessage"), "primaryKey INTEGER, userId TEXT, latestMessage TEXT");
    EXPECT_EQ(raw.schema("TbUser"), "primaryKey INTEGER, userId TEXT, notiSwithState TEXT");
    EXPECT_EQ(raw.rows("SELECT name, value FROM ApplicationProperties"),
              (std::vector<std::vector<std::string>>{{"databaseVersion", "2"}}));
    // The feed's key lookups (with a class and without) read their index alone, never a
    // row with its long page.
    for (const std::string lookup :
         {"select primaryKey from TbTopic where userId = ? and topicType = ? and classId = ? order by primaryKey "
          "limit 1",
          "select primaryKey, classId from TbTopic where userId = ? and topicType = ?"}) {
        SCOPED_TRACE(lookup);
        std::string plan;
        for (const auto& step : raw.rows("EXPLAIN QUERY PLAN " + lookup)) plan += step.back() + "; ";
        EXPECT_NE(plan.find("USING COVERING INDEX TbTopicKey"), std::string::npos) << plan;
        EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
    }
}

TEST_F(AppDatabaseTest, MigratesEveryStartingFileToVersionTwoKeepingRows) {
    const std::string v2Tables =
        "create table ApplicationProperties (primaryKey integer primary key autoincrement, name text, value integer);"
        "insert into ApplicationProperties (name, value) values('databaseVersion', 2);"
        "create table TbTopic (primaryKey integer primary key autoincrement, userId text, latestTopic text, "
        "topicType integer, classId text);"
        "create table TbContact (primaryKey integer primary key autoincrement, userId text, latestContact text);"
        "create table TbMessage (primaryKey integer primary key autoincrement, userId text, latestMessage text);"
        "create table TbUser (primaryKey integer primary key autoincrement, userId text, notiSwithState text);"
        "insert into TbContact (userId, latestContact) values ('9', '[]');";
    const std::string oldTopic =
        "create table TbTopic (primaryKey integer primary key autoincrement, userId text, latestTopic text, "
        "topicType integer, classId text);"
        "insert into TbTopic (userId, latestTopic, topicType, classId) values ('7', '[1]', 3, NULL);";
    struct Case {
        const char* name;
        std::string setup;  // empty: no file at all
        int topicRows;
        int contactRows;
    };
    const Case cases[] = {
        {"no file", "", 0, 0},
        {"v1 without properties table, with TbTopic", oldTopic, 1, 0},
        {"v1 with properties table",
         "create table ApplicationProperties (primaryKey integer primary key autoincrement, name text, "
         "value integer); insert into ApplicationProperties (name, value) values('databaseVersion', 1);" +
             oldTopic,
         1, 0},
        {"v2", v2Tables, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dbPath());
        if (!c.setup.empty()) RawDb(dbPath()).exec(c.setup);

        // A second start must find nothing to do.
        for (int start = 0; start < 2; ++start) {
            auto db = AppDatabase::initWithMigrations();
            ASSERT_TRUE(db);
            EXPECT_EQ(db->databaseVersion(), 2u);
            EXPECT_EQ(store::SQLiteDatabase::defaultDatabase(), db);
        }
        RawDb raw(dbPath());
        expectCurrentSchema(raw);
        EXPECT_EQ(raw.scalar("PRAGMA journal_mode"), "wal") << "the cache's file keeps a write-ahead log";
        EXPECT_EQ(raw.scalar("SELECT count(*) FROM TbTopic"), std::to_string(c.topicRows));
        EXPECT_EQ(raw.scalar("SELECT count(*) FROM TbContact"), std::to_string(c.contactRows));
        if (c.topicRows) {
            auto kept = TbTopic::getLatestTopicWithUserId("7", 3, Value());
            ASSERT_TRUE(kept);
            EXPECT_EQ(kept->latestTopic(), Value("[1]"));
        }
    }
}

TEST_F(AppDatabaseTest, FailingMigrationRollsBackAndTheClientRunsOnWithoutCache) {
    // A cache that worked before, to prove nothing is written to it afterwards.
    auto earlier = AppDatabase::initWithMigrationsAndPath(false, tempDir() / "earlier.sqlite");
    ASSERT_TRUE(earlier);

    // Version 1, but something already holds the name of the last table to be created.
    RawDb(dbPath()).exec(
        "create table ApplicationProperties (primaryKey integer primary key autoincrement, name text, value integer);"
        "insert into ApplicationProperties (name, value) values('databaseVersion', 1);"
        "create view TbUser as select 1 as userId;");

    EXPECT_FALSE(AppDatabase::initWithMigrations());
    EXPECT_FALSE(store::SQLiteDatabase::defaultDatabase());

    RawDb raw(dbPath());
    // The tables made before the failure are gone with the transaction.
    EXPECT_EQ(raw.tables(), std::vector<std::string>{"ApplicationProperties"});
    EXPECT_EQ(raw.scalar("SELECT value FROM ApplicationProperties WHERE name = 'databaseVersion'"), "1");

    // Every cache operation answers as an empty cache and writes nowhere.
    EXPECT_FALSE(TbTopic::storeLatestTopicWithUserId("1", 1, Value(), "[]"));
    TbContact::saveLatestContactWithUserId("1", "[]");
    TbUser::saveSwithState("0", "1");
    EXPECT_FALSE(TbTopic::getLatestTopicWithUserId("1", 1, Value()));
    EXPECT_FALSE(TbContact::getLatestContactWithUserId("1"));
    EXPECT_EQ(TbUser::switchStateWithUserId("1"), Value("1"));
    EXPECT_EQ(RawDb(tempDir() / "earlier.sqlite").scalar("SELECT count(*) FROM TbUser"), "0");
}

TEST_F(AppDatabaseTest, UnusableFileNeverCrashesTheOpen) {
    const std::string garbage(4096, 'x');
    struct Case {
        const char* name;
        fs::path path;
        void (*prepare)(const fs::path&, const std::string&);
    };
    const Case cases[] = {
        {"not a database", dbPath(),
         [](const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }},
        {"a folder", dbPath(), [](const fs::path& p, const std::string&) { fs::create_directories(p); }},
        {"under a file", tempDir() / "plain" / "Tolvane.sqlite",
         [](const fs::path& p, const std::string&) { std::ofstream(p.parent_path()) << "file"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dbPath());
        c.prepare(c.path, garbage);
        EXPECT_FALSE(AppDatabase::initWithMigrationsAndPath(false, c.path));
        EXPECT_FALSE(store::SQLiteDatabase::defaultDatabase());
        EXPECT_EQ(TbUser::switchStateWithUserId("1"), Value("1"));
    }
    // The foreign file was not rewritten.
    std::ofstream(dbPath(), std::ios::binary | std::ios::trunc) << garbage;
    EXPECT_FALSE(AppDatabase::initWithMigrations());
    EXPECT_EQ(foundation::readFile(dbPath()), garbage);
}

class RowsTest : public AppDatabaseTest {
  protected:
    RowsTest() { db_ = AppDatabase::initWithMigrations(); }
    std::shared_ptr<AppDatabase> db_;
};

TEST_F(RowsTest, TopicLookupByUserTypeAndClass) {
    ASSERT_TRUE(db_);
    // A class's row saved before the feed without a class: the classless lookup must not
    // take it for its own.
    ASSERT_TRUE(TbTopic::storeLatestTopicWithUserId("u1", 1, "c9", "B"));
    ASSERT_TRUE(TbTopic::storeLatestTopicWithUserId("u1", 1, Value(), "A"));
    ASSERT_TRUE(TbTopic::storeLatestTopicWithUserId("u1", 2, Value(), "C"));
    ASSERT_TRUE(TbTopic::storeLatestTopicWithUserId("u2", 1, "", "D"));
    ASSERT_TRUE(TbTopic::storeLatestTopicWithUserId("u1", 1, "c10", "E"));
    ASSERT_TRUE(TbTopic::storeLatestTopicWithUserId("u1", 4, "c9", "F"));
    ASSERT_TRUE(TbTopic::storeLatestTopicWithUserId(Value(42), Value(5), Value(77), "G"));

    struct Case {
        Value user, type, classId;
        const char* expected;  // nullptr: no row
    };
    const Case cases[] = {
        {"u1", 1, Value(), "A"},       {"u1", "1", "", "A"},  // feed type as text; empty class id
        {"u1", 1, " \n", "A"},                                // a blank class id is no class
        {"u1", 1, Value::null(), "A"},                        // null from decoded JSON
        {"u1", 1, "c9", "B"},          {"u1", "1", "c10", "E"},
        {"u1", 2, Value(), "C"},       {"u2", 1, Value(), "D"},      // saved with "" is a classless row too
        {"u2", 1, "c9", nullptr},      {"u1", 4, Value(), nullptr},  // only a class's row exists
        {"u1", 3, Value(), nullptr},   {"u3", 1, Value(), nullptr},
        {"42", "5", "77", "G"},  // numeric ids find their text form
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} {} [{}]", c.user, c.type, c.classId));
        auto row = TbTopic::getLatestTopicWithUserId(c.user, c.type, c.classId);
        if (!c.expected) {
            EXPECT_FALSE(row);
            continue;
        }
        ASSERT_TRUE(row);
        EXPECT_EQ(row->latestTopic(), Value(c.expected));
    }
}

TEST_F(RowsTest, FoundRowsAreUpdatedInPlace) {
    ASSERT_TRUE(db_);
    // The callers' look-up, update-or-insert: one row per key however often it is written.
    auto write = [](const char* text) {
        if (auto row = TbTopic::getLatestTopicWithUserId("u1", 1, Value())) {
            row->setLatestTopic(text);
            EXPECT_TRUE(row->save());
        } else {
            TbTopic::saveLatestTopicWithUserId("u1", 1, Value(), text);
        }
    };
    ASSERT_TRUE(TbTopic::storeLatestTopicWithUserId("u1", 1, "c9", "class"));
    write("first");
    write("second");
    write("third");
    EXPECT_EQ(TbTopic::getLatestTopicWithUserId("u1", 1, Value())->latestTopic(), Value("third"));
    EXPECT_EQ(TbTopic::getLatestTopicWithUserId("u1", 1, "c9")->latestTopic(), Value("class"));
    EXPECT_EQ(RawDb(dbPath()).scalar("SELECT count(*) FROM TbTopic"), "2");
    // The insert looks nothing up: without the caller's look-up a key gets a second row, and
    // the look-up keeps finding the first.
    TbTopic::saveLatestTopicWithUserId("u1", 1, Value(), "fourth");
    EXPECT_EQ(RawDb(dbPath()).scalar("SELECT count(*) FROM TbTopic"), "3");
    EXPECT_EQ(TbTopic::getLatestTopicWithUserId("u1", 1, Value())->latestTopic(), Value("third"));

    auto contact = std::make_shared<TbContact>();
    contact->setUserId("u1");
    contact->setLatestContact("[1]");
    EXPECT_EQ(contact->primaryKey(), 0);
    EXPECT_TRUE(contact->save());
    EXPECT_GT(contact->primaryKey(), 0);
    contact->setLatestContact("[2]");
    EXPECT_TRUE(contact->save());  // an update now, by its key
    EXPECT_EQ(RawDb(dbPath()).rows("SELECT userId, latestContact FROM TbContact"),
              (std::vector<std::vector<std::string>>{{"u1", "[2]"}}));
}

// The feed's write of a page from the reply's own text: the row the readers find for the key
// (one per key however often it is written), the text byte for byte in the text column, the
// columns as the row class stores them.
TEST_F(RowsTest, StoredPagesAreTheRowsTheReadersFind) {
    ASSERT_TRUE(db_);
    ASSERT_TRUE(TbTopic::storeLatestTopicWithUserId("u1", 1, "c9", "class"));
    const std::string page = "[ {\"id\":1,\"t\":\"中文 \\\"q\\\"\"},\n 2.50 ]";
    EXPECT_TRUE(TbTopic::storeLatestTopicWithUserId("u1", 1, Value(), "[1]"));
    EXPECT_TRUE(TbTopic::storeLatestTopicWithUserId("u1", "1", Value::null(), page));  // the same key
    EXPECT_TRUE(TbTopic::storeLatestTopicWithUserId("u1", 1, "c9", page));
    EXPECT_TRUE(TbTopic::storeLatestTopicWithUserId("u2", 0, "c1", page));
    TbTopic::saveLatestTopicWithUserId("u3", 0, "c1", Value(page));
    EXPECT_EQ(TbTopic::getLatestTopicWithUserId("u1", 1, Value())->latestTopic(), Value(page));
    EXPECT_EQ(TbTopic::getLatestTopicWithUserId("u1", 1, "c9")->latestTopic(), Value(page));
    EXPECT_EQ(TbTopic::getLatestTopicWithUserId("u2", 0, "c1")->latestTopic(), Value(page));
    using Rows = std::vector<std::vector<std::string>>;
    EXPECT_EQ(RawDb(dbPath()).rows("SELECT userId, latestTopic, typeof(latestTopic), topicType, typeof(topicType), "
                                   "classId, typeof(classId) FROM TbTopic ORDER BY primaryKey"),
              (Rows{{"u1", page, "text", "1", "integer", "c9", "text"},
                    {"u1", page, "text", "1", "integer", "NULL", "null"},
                    {"u2", page, "text", "0", "integer", "c1", "text"},
                    {"u3", page, "text", "0", "integer", "c1", "text"}}));
}

TEST_F(RowsTest, StoringTheLatestTopicWritesTheRowTheLookupFinds) {
    ASSERT_TRUE(db_);
    struct Case {
        Value user, type, classId;
        bool stored;  // a row of that key exists before
    };
    const Case cases[] = {
        {"u1", 1, Value(), true}, {"u1", "1", " \n", true},        // a blank class id: the classless row
        {"u1", 1, "c9", true},    {"u2", 1, Value::null(), true},  // saved with "": classless too
        {"42", "5", "77", true},  {"u1", 4, Value(), false},       // only a class's row exists
        {"u3", 1, "c9", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} {} [{}]", c.user, c.type, c.classId));
        RawDb(dbPath()).exec("delete from TbTopic");
        // A class's row saved before the feed without a class, which it must not take, and
        // a later row of the same key, which the write must leave as it is.
        ASSERT_TRUE(TbTopic::storeLatestTopicWithUserId("u1", 1, "c9", "B"));
        ASSERT_TRUE(TbTopic::storeLatestTopicWithUserId("u1", 1, Value(), "A"));
        TbTopic::saveLatestTopicWithUserId("u1", 1, "c9", "B2");
        ASSERT_TRUE(TbTopic::storeLatestTopicWithUserId("u2", 1, "", "D"));
        ASSERT_TRUE(TbTopic::storeLatestTopicWithUserId("u1", 4, "c9", "F"));
        ASSERT_TRUE(TbTopic::storeLatestTopicWithUserId(Value(42), Value(5), Value(77), "G"));
        const auto before = RawDb(dbPath()).rows("SELECT primaryKey, userId, latestTopic FROM TbTopic");
        const auto row = TbTopic::getLatestTopicWithUserId(c.user, c.type, c.classId);
        ASSERT_EQ(static_cast<bool>(row), c.stored);

        EXPECT_TRUE(TbTopic::storeLatestTopicWithUserId(c.user, c.type, c.classId, "new"));
        EXPECT_TRUE(TbTopic::storeLatestTopicWithUserId(c.user, c.type, c.classId, "newer"));
        const auto found = TbTopic::getLatestTopicWithUserId(c.user, c.type, c.classId);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->latestTopic(), Value("newer"));
        const auto after = RawDb(dbPath()).rows("SELECT primaryKey, userId, latestTopic FROM TbTopic");
        ASSERT_EQ(after.size(), before.size() + (c.stored ? 0 : 1)) << "one row per key however often it is written";
        // Every other row stays as it was; a found row keeps its key.
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (c.stored && std::to_string(row->primaryKey()) == before[i][0]) {
                EXPECT_EQ(after[i][2], "newer");
                EXPECT_EQ(found->primaryKey(), row->primaryKey());
                continue;
            }
            EXPECT_EQ(after[i], before[i]);
        }
    }
}

TEST_F(RowsTest, HostileIdsAreStoredAndFoundLiterally) {
    ASSERT_TRUE(db_);
    const std::string hostile[] = {
        "1' OR '1'='1",
        "x'); DROP TABLE TbTopic; --",
        "c9' --",
        "%d %@ \\' \"",
    };
    ASSERT_TRUE(TbTopic::storeLatestTopicWithUserId("u1", 1, "c9", "plain"));
    for (const auto& id : hostile) ASSERT_TRUE(TbTopic::storeLatestTopicWithUserId("u1", 1, id, "for " + id));
    for (const auto& id : hostile) {
        SCOPED_TRACE(id);
        auto row = TbTopic::getLatestTopicWithUserId("u1", 1, id);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->latestTopic(), Value("for " + id));
        EXPECT_EQ(row->classId(), Value(id));
        // As a user id it matches nobody.
        EXPECT_FALSE(TbTopic::getLatestTopicWithUserId(id, 1, "c9"));
        EXPECT_FALSE(TbContact::getLatestContactWithUserId(id));
        EXPECT_EQ(TbUser::switchStateWithUserId(id), Value("1"));
    }
    EXPECT_EQ(TbTopic::getLatestTopicWithUserId("u1", 1, "c9")->latestTopic(), Value("plain"));
    RawDb raw(dbPath());
    EXPECT_EQ(raw.tables(), kAllTables);
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM TbTopic"), "5");
}

TEST_F(RowsTest, ContactsAndSwitchRoundTrip) {
    ASSERT_TRUE(db_);
    EXPECT_FALSE(TbContact::getLatestContactWithUserId("u1"));
    // A big class: 5,000 members with non-ASCII names survive the trip unchanged.
    foundation::Array members;
    for (int i = 0; i < 5000; ++i)
        members.push_back(Value{{"uId", Value(100000 + i)},
                                {"name", Value(fmt::format("家长{}", i))},
                                {"phone", Value(fmt::format("1380000{:04}", i))},
                                {"avatar", Value::null()}});
    const std::string json = *foundation::toJson(Value{{"group", Value(members)}});
    TbContact::saveLatestContactWithUserId("u1", json);
    TbContact::saveLatestContactWithUserId("u2", "[]");
    auto row = TbContact::getLatestContactWithUserId("u1");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->userId(), Value("u1"));
    EXPECT_EQ(row->latestContact(), Value(json));
    EXPECT_EQ(foundation::parseJson(row->latestContact().str())["group"].count(), 5000u);
    EXPECT_EQ(TbContact::getLatestContactWithUserId("u2")->latestContact(), Value("[]"));

    // The push switch: on until touched, then the last state, one row per user.
    EXPECT_EQ(TbUser::switchStateWithUserId("u1"), Value("1"));
    TbUser::saveSwithState("0", "u1");
    EXPECT_EQ(TbUser::switchStateWithUserId("u1"), Value("0"));
    EXPECT_EQ(TbUser::switchStateWithUserId("u2"), Value("1"));
    TbUser::saveSwithState("1", "u1");
    TbUser::saveSwithState("0", "u2");
    EXPECT_EQ(TbUser::switchStateWithUserId("u1"), Value("1"));
    EXPECT_EQ(TbUser::switchStateWithUserId("u2"), Value("0"));
    EXPECT_EQ(RawDb(dbPath()).rows("SELECT userId, notiSwithState FROM TbUser ORDER BY userId"),
              (std::vector<std::vector<std::string>>{{"u1", "1"}, {"u2", "0"}}));
}

TEST_F(RowsTest, BackgroundReadsRunWhileTheMainThreadWrites) {
    ASSERT_TRUE(db_);
    // The feed cache is read on a background queue while the main thread may write.
    ASSERT_TRUE(TbTopic::storeLatestTopicWithUserId("u1", 1, Value(), "[0]"));
    std::atomic<int> misses{0};
    std::thread reader([&] {
        for (int i = 0; i < 300; ++i) {
            auto row = TbTopic::getLatestTopicWithUserId("u1", 1, Value());
            if (!row || !row->latestTopic().isString()) ++misses;
        }
    });
    for (int i = 0; i < 300; ++i) TbContact::saveLatestContactWithUserId(fmt::format("u{}", i), "[]");
    reader.join();
    EXPECT_EQ(misses, 0);
    EXPECT_EQ(RawDb(dbPath()).scalar("SELECT count(*) FROM TbContact"), "300");
}

}  // namespace
