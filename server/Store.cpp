/*
 * Keeps JSON documents by kind and id in one SQLite file, and beside them an index of the keys
 * each one can be looked up by. A write goes through put() or erase(), which change the document
 * and let index() replace its rows in keys and adjust the running totals in counts. Reads by key
 * walk keys in the order of ord, then num, and join to docs for the bodies; all() serves whole
 * kinds from a cache in memory. Transactions open with begin() or beginRead(); under the latter a
 * write is refused with NeedsWrite.
 */
#include "Store.h"

#include <sqlite3.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <utility>

namespace tolvane_server {

namespace {

// The keys requests look up, by kind, and the time that orders each kind newest first (none:
// by id alone). A list field (a topic's classes, a user's follows) is indexed by each of its
// items.
struct IndexedKind {
    // Names the document field that becomes ord in the rows of the plain fields. A null pointer
    // gives them all ord 0, which leaves the numeric id to settle the order.
    const char* order;
    std::vector<const char*> fields;
};

// The transparent comparator lets a string_view be looked up without building a string. A changed
// entry reaches documents already stored only when kIndexVersion goes up with it; until then they
// keep their old rows unless they are written again.
const std::map<std::string, IndexedKind, std::less<>>& indexedKinds() {
    static const std::map<std::string, IndexedKind, std::less<>> kinds = {
        {"topic", {"updateTime", {"classIds", "authorId", "schoolId", "parentId", "sId"}}},
        {"reply", {"index", {"topicId", "authorId", "parentId"}}},
        {"post", {"updateTime", {"circleId", "authorId", "attachementId"}}},
        {"creply", {"index", {"postId", "authorId", "circleId"}}},
        {"meeting", {"time", {"authorId", "classIds", "signIns", "invitees"}}},
        {"treply", {"time", {"themeId"}}},
        {"tquestion", {"time", {"themeId"}}},
        {"chat", {"time", {"gId", "senderId", "to"}}},
        {"group", {"time", {"members", "creatorId", "students"}}},
        {"notice", {"time", {"toUid", "contentId"}}},
        {"token", {"time", {"uid"}}},
        {"user", {nullptr, {"phone", "follows", "classes", "schoolId"}}},
        {"student", {"time", {"classId", "fatherId", "motherId"}}},
        {"class", {nullptr, {"schoolId"}}},
        {"school", {nullptr, {"cityName"}}},
        {"circle", {"time", {"members"}}},
        {"question", {nullptr, {}}},
    };
    return kinds;
}

// Raised when the layout of the index changes: an older database is indexed again on open.
constexpr int kIndexVersion = 4;

using Key = std::pair<std::string, std::string>;
// Each key of a document with the order it is walked in.
using Keys = std::map<Key, int64_t>;

// Gives the text a value is indexed under, or nothing when it cannot be a key: empty strings,
// fractions, booleans, nulls and objects. The integer 5 and the string "5" give the same key, so a
// lookup need not know which of the two a document holds.
std::optional<std::string> keyText(const json& value) {
    if (value.is_string() && !value.get_ref<const std::string&>().empty()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
    return std::nullopt;
}

// A missing or non-numeric order field counts as 0, so such a document is still indexed and comes
// last in a newest-first walk over positive times. Fractions are cut to whole numbers because ord
// is an integer column.
int64_t orderOf(const char* order, const json& doc) {
    if (!order) return 0;
    auto it = doc.find(order);
    if (it == doc.end()) return 0;
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_number()) return static_cast<int64_t>(it->get<double>());
    return 0;
}

// Gives empty text instead of nothing, so it can be joined into a composed key or handed to add(),
// which leaves empty values out.
std::string keyTextOf(const json& doc, const char* field) {
    auto it = doc.find(field);
    if (it == doc.end()) return "";
    return keyText(*it).value_or("");
}

// Keys made of several fields, or kept for a subset of a kind, each with the order its
// lookups walk in.
void derivedKeys(std::string_view kind, const json& doc, Keys& keys) {
    // The first order given for a key stays, since emplace ignores a repeat. A composed value
    // holds at least its colon, so the test for empty text drops only plain values.
    auto add = [&](const char* field, const std::string& value, int64_t order) {
        if (!value.empty()) keys.emplace(Key(field, value), order);
    };
    // Unread notices are counted for every badge.
    if (doc.contains("toUid") && !doc.value("read", false)) add("unreadFor", keyTextOf(doc, "toUid"), 0);
    // Who reported which reply of a topic or theme: a reporter no longer sees it, so counts
    // and pages for them leave it out.
    const char* parent = kind == "reply" ? "topicId" : kind == "treply" ? "themeId" : nullptr;
    // One key for each reporter: reports by users 7 and 9 on a reply of topic 50 give "50:7" and
    // "50:9". The count under "50:7" is then the number of replies that user 7 has to be spared.
    if (parent && doc.contains("reporters") && doc["reporters"].is_array()) {
        for (auto& reporter : doc["reporters"]) {
            if (auto uid = keyText(reporter))
                add("reportedIn", keyTextOf(doc, parent) + ":" + *uid, orderOf("index", doc));
        }
    }
    if (kind == "question") {
        // Every question, by id: the newest is the school page's.
        add("every", "1", 0);
        // The expert question pages, newest asked first: all, the answered ones, a parent's
        // own and those an expert answered.
        int64_t asked = orderOf("createTime", doc);
        // The fixed value "1" puts all questions under one key, so the whole set can be walked,
        // paged and counted like any other lookup. The order is passed by hand because this kind
        // has no order field of its own in indexedKinds().
        add("askedByTime", "1", asked);
        add("askerByTime", keyTextOf(doc, "askerId"), asked);
        auto replies = doc.find("replies");
        if (replies != doc.end() && replies->is_array() && !replies->empty()) {
            add("answeredByTime", "1", asked);
            for (auto& reply : *replies) {
                // An expert who replied several times to one question still gives a single key, so
                // the question is counted once for that expert.
                if (reply.is_object()) add("replyerByTime", keyTextOf(reply, "replyerId"), asked);
            }
        }
    } else if (kind == "class") {
        // A class is found by its school, grade and number.
        add("place", keyTextOf(doc, "schoolId") + ":" + keyTextOf(doc, "grade") + ":" + keyTextOf(doc, "index"), 0);
    } else if (kind == "topic") {
        // By when they were written: a school's topics, those of each of its classes and its
        // school-wide ones (no class), and an author's.
        std::string school = keyTextOf(doc, "schoolId");
        int64_t time = orderOf("time", doc);
        add("schoolByTime", school, time);
        add("authorByTime", keyTextOf(doc, "authorId"), time);
        auto classes = doc.find("classIds");
        // Set only by an item that gives a usable key, so a list without such items is treated
        // like no list at all and the topic counts as school-wide.
        bool anyClass = false;
        if (classes != doc.end() && classes->is_array()) {
            for (auto& cls : *classes) {
                if (auto cid = keyText(cls)) {
                    add("schoolClassByTime", school + ":" + *cid, time);
                    anyClass = true;
                }
            }
        }
        if (!anyClass && !school.empty()) {
            // The part after the colon stays empty: a school-wide topic of school 12 is under
            // "12:", while one for class 5 is under "12:5". The two sets never mix.
            add("schoolClassByTime", school + ":", time);
            // The principal's page: a school's school-wide topics by their author.
            add("schoolWideBy", school + ":" + keyTextOf(doc, "authorId"), time);
        }
    } else if (kind == "chat") {
        std::string group = keyTextOf(doc, "gId");
        if (!group.empty()) {
            add("groupSender", group + ":" + keyTextOf(doc, "senderId"), 0);
        } else {
            // A private conversation, whichever of the two wrote.
            std::string from = keyTextOf(doc, "senderId"), to = keyTextOf(doc, "to");
            // The two ids are put in text order, so a message from 1002 to 1010 and its answer
            // both land under "1002:1010". The comparison is by characters, not by number: 999 and
            // 1001 give "1001:999", and a lookup must build its key the same way.
            if (!from.empty() && !to.empty())
                add("pair", std::min(from, to) + ":" + std::max(from, to), orderOf("time", doc));
        }
    } else if (kind == "post") {
        // A circle's posts and replies by when they were written, for its daily counts.
        add("circleByTime", keyTextOf(doc, "circleId"), orderOf("time", doc));
        // The circle's post list: pinned posts apart from the rest, each by last activity and by
        // when written, all of them and by each kind the list filters on (a type bit, essence).
        auto flag = doc.find("flag");
        // A post with flag 1 or true gets no list keys. Setting the flag and writing the post
        // therefore takes it out of the lists and their counts at once, while its "circleByTime"
        // key stays.
        bool deleted = flag != doc.end() && (flag->is_number() || flag->is_boolean()) && flag->get<int64_t>() == 1;
        if (!deleted) {
            // A post without an integer type is filed as type 8. Bit 1 of the type picks the
            // pinned half of the lists, written as ":1:" in the key, against ":0:" for the rest.
            int64_t type = doc.contains("type") && doc["type"].is_number_integer() ? doc["type"].get<int64_t>() : 8;
            std::string head = keyTextOf(doc, "circleId") + (type & 1 ? ":1:" : ":0:");
            std::vector<std::string> buckets = {"all"};
            // Each set bit up to 1024 adds a bucket of its own. A post of circle 40 with type 10
            // (bits 2 and 8) goes under "40:0:all", "40:0:2" and "40:0:8", and the essence step
            // below adds "40:0:eall", "40:0:e2" and "40:0:e8".
            for (int64_t bit = 1; bit <= 1024; bit <<= 1) {
                if (type & bit) buckets.push_back(std::to_string(bit));
            }
            if (type & 2) {
                // The size is taken before the loop, as the loop itself makes the list longer;
                // testing against the growing size would never end.
                size_t plain = buckets.size();
                for (size_t i = 0; i < plain; ++i) buckets.push_back("e" + buckets[i]);
            }
            for (auto& bucket : buckets) {
                add("listByUpdate", head + bucket, orderOf("updateTime", doc));
                add("listByTime", head + bucket, orderOf("time", doc));
            }
        }
    } else if (kind == "creply") {
        add("circleByTime", keyTextOf(doc, "circleId"), orderOf("time", doc));
        // A post's replies by their author, in their order.
        add("postAuthor", keyTextOf(doc, "postId") + ":" + keyTextOf(doc, "authorId"), orderOf("index", doc));
    } else if (kind == "user") {
        int role = doc.value("role", 0);
        bool verified = doc.value("isV", false);
        // Staff lists: verified staff first, then by id.
        if (role != 0 && role != 6) {
            // Verified staff get order 0 and the others 1, so this list has to be walked in
            // ascending order, as eachOldest(), slice() or page() with newest false do. A
            // newest-first walk would put the verified ones last.
            add("staff", "1", verified ? 0 : 1);
            add("staffSubject", keyTextOf(doc, "subjectCode"), verified ? 0 : 1);
        }
        if (role != 0 && verified) add("verifiedStaff", "1", 0);
        // Principals by school; circle experts.
        add("schoolRole", keyTextOf(doc, "schoolId") + ":" + std::to_string(role), 0);
        if (role == 6) add("expert", "1", 0);
    }
}

// Collects the full set of keys a document should have now. An array field gives one key per
// usable item, and equal items fall together in the map, so a document never has two rows for the
// same field and value.
Keys keysOf(std::string_view kind, const IndexedKind& config, const json& doc) {
    Keys keys;
    int64_t order = orderOf(config.order, doc);
    for (const char* field : config.fields) {
        auto it = doc.find(field);
        if (it == doc.end()) continue;
        if (it->is_array()) {
            for (auto& item : *it) {
                if (auto value = keyText(item)) keys.emplace(Key(field, *value), order);
            }
        } else if (auto value = keyText(*it)) {
            keys.emplace(Key(field, *value), order);
        }
    }
    derivedKeys(kind, doc, keys);
    return keys;
}

// Turns an id into the number that breaks ties in ord: "1001" gives 1001, while an id with any
// other character gives 0. The limit is tested before each multiplication, so a very long run of
// digits also ends as 0 instead of overflowing.
int64_t numberOf(std::string_view id) {
    int64_t n = 0;
    for (char ch : id) {
        if (ch < '0' || ch > '9' || n > INT64_MAX / 10 - 10) return 0;
        n = n * 10 + (ch - '0');
    }
    return n;
}

// A prepared statement of the connection's cache, reset when done; when the cached one is
// still stepping (a lookup inside a lookup's callback) a fresh one is made for this use.
class Use {
  public:
    // A cached statement that is still stepping must not be reset or bound anew, as that would cut
    // off the walk further up the stack. A second statement is prepared from the same SQL and
    // belongs to this object alone.
    Use(sqlite3* db, sqlite3_stmt* cached) : db_(db), stmt_(cached) {
        if (sqlite3_stmt_busy(cached)) {
            if (sqlite3_prepare_v2(db, sqlite3_sql(cached), -1, &stmt_, nullptr) != SQLITE_OK) {
                throw std::runtime_error(std::string("sqlite prepare: ") + sqlite3_errmsg(db));
            }
            own_ = true;
        }
    }
    // Resetting ends the query, so it no longer holds its read open, and clearing the bindings
    // keeps old values from reaching the next use. A statement made for this use is finalized,
    // since the cache does not know it.
    ~Use() {
        if (own_) sqlite3_finalize(stmt_);
        else {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    // SQLITE_TRANSIENT makes SQLite take its own copy, so a temporary such as a dumped JSON text
    // may be gone by the time the statement is stepped. Parameter numbers start at 1.
    void bind(int index, std::string_view text) {
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
    // Steps once: true means a row is ready for text() and number(), false means the statement is
    // done. Any other result, a lock that outlasted the busy timeout included, becomes an
    // exception.
    bool row() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db_));
    }
    // For statements that give no rows; one that does is a mistake in the SQL and is reported
    // instead of being left half stepped.
    void run() {
        if (row()) throw std::runtime_error("sqlite: a write answered rows");
    }
    // The text is fetched before its byte count, because fetching may convert the value and the
    // count then refers to the converted form. The copy is needed as SQLite's pointer is good only
    // until the next step or reset. NULL reads as an empty string.
    std::string text(int column) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
    }
    int64_t number(int column) { return sqlite3_column_int64(stmt_, column); }

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_;
    bool own_ = false;
};

}  // namespace

// Opens the file, creating it if needed, and brings its tables and index up to date before anyone
// can use the object. NOMUTEX leaves out SQLite's own locking of the connection, so one Store must
// not be used by two threads at the same time.
Store::Store(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open usually still leaves a handle, which carries the message and has to be
        // closed; it is null only when memory ran out.
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("cannot open " + file.string() + ": " + message);
    }
    // A file that is no database fails here: what was opened is let go before the refusal.
    auto release = [this] {
        // The destructor does not run for an object whose constructor threw, so this does its
        // work. Statements go first, since sqlite3_close refuses a connection that still has some.
        for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
        statements_.clear();
        sqlite3_close(db_);
        db_ = nullptr;
    };
    // Set before the first statement, so that a file held by another connection is waited for, up
    // to ten seconds, instead of failing at once.
    sqlite3_busy_timeout(db_, 10000);
    try {
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
        // Takes the write lock before the layout is looked at. When several connections open the
        // same file together, one does the setup and the others then find it done.
        exec("BEGIN IMMEDIATE");
    } catch (...) {
        release();
        throw;
    }
    try {
        exec(
            "CREATE TABLE IF NOT EXISTS docs (kind TEXT NOT NULL, id TEXT NOT NULL, body TEXT NOT NULL, "
            "PRIMARY KEY (kind, id))");
        exec("CREATE TABLE IF NOT EXISTS counter (n INTEGER NOT NULL)");
        // Adds the single counter row only when the table is empty, so opening again never sets
        // the counter back. The first id given out is 1001.
        exec("INSERT INTO counter (n) SELECT 1000 WHERE NOT EXISTS (SELECT 1 FROM counter)");
        exec(
            "CREATE TABLE IF NOT EXISTS keys (kind TEXT NOT NULL, field TEXT NOT NULL, value TEXT NOT NULL, "
            "ord INTEGER NOT NULL, num INTEGER NOT NULL, id TEXT NOT NULL)");
        // With the id in it, walks and counts over a key never leave the index.
        exec("DROP INDEX IF EXISTS keys_lookup");
        exec("CREATE INDEX IF NOT EXISTS keys_walk ON keys (kind, field, value, ord, num, id)");
        // A document's own keys, read and replaced on every write, never from a walk of its kind.
        exec("DROP INDEX IF EXISTS keys_doc");
        exec("CREATE INDEX IF NOT EXISTS keys_of_doc ON keys (kind, id, field, value, ord, num)");
        exec(
            "CREATE TABLE IF NOT EXISTS counts (kind TEXT NOT NULL, field TEXT NOT NULL, value TEXT NOT NULL, "
            "n INTEGER NOT NULL, PRIMARY KEY (kind, field, value)) WITHOUT ROWID");
        Use version(db_, statement("PRAGMA user_version"));
        int64_t indexed = version.row() ? version.number(0) : 0;
        // A new file reads as version 0 and takes this path too. The version is written in the
        // same transaction as the rebuilt rows, so an interrupted rebuild leaves the old number
        // and is done again on the next open.
        if (indexed != kIndexVersion) {
            reindexAll();
            exec(("PRAGMA user_version = " + std::to_string(kIndexVersion)).c_str());
        }
        exec("COMMIT");
    } catch (...) {
        // Calls SQLite directly because exec() would throw if the rollback failed, and the first
        // error is the one to pass on.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        release();
        throw;
    }
}

Store::~Store() {
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

// Prepares each SQL text once per connection and keeps it for later calls. The lookup adds an
// empty entry before preparing, so a failed prepare has to take it out again. Callers wrap the
// result in Use, which sees to resetting it.
sqlite3_stmt* Store::statement(const char* sql) {
    auto& stmt = statements_[sql];
    if (!stmt && sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        std::string message = sqlite3_errmsg(db_);
        statements_.erase(sql);
        throw std::runtime_error("sqlite prepare: " + message);
    }
    return stmt;
}

// Runs SQL that needs no parameters and whose rows do not matter. The message is copied before its
// buffer, which SQLite allocated, is freed.
void Store::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown";
        sqlite3_free(error);
        throw std::runtime_error("sqlite: " + message);
    }
}

// Called first by each method that writes. Besides throwing, it notes the attempt in wantedWrite_,
// so commit() can refuse even if a caller swallowed the exception.
void Store::checkWritable() {
    if (!readOnly_) return;
    wantedWrite_ = true;
    throw NeedsWrite();
}

// SQLite's data_version changes when another connection has committed, but not for writes of this
// one. That is why put() and erase() drop the cached kind themselves and this check covers the
// rest.
void Store::dropStaleCache() {
    Use s(db_, statement("PRAGMA data_version"));
    int64_t version = s.row() ? s.number(0) : 0;
    if (version != dataVersion_) cache_.clear();
    dataVersion_ = version;
}

// Reads the table directly and not the cache, so it also sees what the current transaction has
// written.
std::optional<json> Store::get(std::string_view kind, std::string_view id) {
    Use s(db_, statement("SELECT body FROM docs WHERE kind = ?1 AND id = ?2"));
    s.bind(1, kind);
    s.bind(2, id);
    if (!s.row()) return std::nullopt;
    return json::parse(s.text(0));
}

std::vector<json> Store::all(std::string_view kind) {
    dropStaleCache();
    if (auto hit = cache_.find(kind); hit != cache_.end()) return hit->second;
    // Ids are compared as numbers first, so "9" comes before "10"; ids with equal numbers fall
    // back to text order.
    Use s(db_, statement("SELECT body FROM docs WHERE kind = ?1 ORDER BY CAST(id AS INTEGER), id"));
    s.bind(1, kind);
    std::vector<json> out;
    while (s.row()) out.push_back(json::parse(s.text(0)));
    // Kept until this kind is written, another connection commits or a rollback happens. Callers
    // get a copy, so changing the result does not touch the cache.
    cache_.emplace(std::string(kind), out);
    return out;
}

// Stores a document under its own "id", replacing one that is there. A missing or non-string id
// throws. The body, its keys and its counts change in separate statements, so they need a
// surrounding transaction to succeed or fail together.
void Store::put(std::string_view kind, const json& doc) {
    checkWritable();
    if (auto hit = cache_.find(kind); hit != cache_.end()) cache_.erase(hit);
    std::string id = doc.at("id").get<std::string>();
    {
        Use s(db_, statement("INSERT OR REPLACE INTO docs (kind, id, body) VALUES (?1, ?2, ?3)"));
        s.bind(1, kind);
        s.bind(2, id);
        // Bytes that are not valid UTF-8 are replaced; with the default handler dump() would throw
        // and the write would be lost.
        s.bind(3, doc.dump(-1, ' ', false, json::error_handler_t::replace));
        s.run();
    }
    index(kind, id, &doc);
}

void Store::erase(std::string_view kind, std::string_view id) {
    checkWritable();
    if (auto hit = cache_.find(kind); hit != cache_.end()) cache_.erase(hit);
    {
        Use s(db_, statement("DELETE FROM docs WHERE kind = ?1 AND id = ?2"));
        s.bind(1, kind);
        s.bind(2, id);
        s.run();
    }
    // Passing no document makes index() remove all the keys and lower their counts. Erasing an id
    // that does not exist finds no keys and changes nothing.
    index(kind, id, nullptr);
}

// Brings the index rows and running counts of one document in line with it (none when it
// is gone). Only the counts of keys that changed are touched.
void Store::index(std::string_view kind, std::string_view id, const json* doc) {
    auto config = indexedKinds().find(kind);
    // A kind that is not listed has no keys: its documents can be read with get() and all(), while
    // lookups by field find nothing.
    if (config == indexedKinds().end()) return;
    std::set<Key> before;
    {
        Use s(db_, statement("SELECT field, value FROM keys WHERE kind = ?1 AND id = ?2"));
        s.bind(1, kind);
        s.bind(2, id);
        while (s.row()) before.emplace(s.text(0), s.text(1));
    }
    Keys after = doc ? keysOf(kind, config->second, *doc) : Keys{};
    // Adds the key's total on first use and changes it afterwards. A total that falls to 0 keeps
    // its row, which count() reports the same as no row.
    auto adjust = [&](const Key& key, int64_t by) {
        Use s(db_, statement("INSERT INTO counts (kind, field, value, n) VALUES (?1, ?2, ?3, ?4) "
                             "ON CONFLICT (kind, field, value) DO UPDATE SET n = n + ?4"));
        s.bind(1, kind);
        s.bind(2, key.first);
        s.bind(3, key.second);
        s.bind(4, by);
        s.run();
    };
    // A topic going from classes 5 and 6 to 6 and 7 lowers the count of 5, raises that of 7 and
    // leaves 6 alone. The former keys must be read before the rows are deleted below, or the
    // counts could not be adjusted.
    for (auto& key : before) {
        if (!after.contains(key)) adjust(key, -1);
    }
    for (auto& [key, order] : after) {
        if (!before.contains(key)) adjust(key, 1);
    }
    // The rows are all replaced, even for keys that stay, because their ord may have changed with
    // the document.
    if (!before.empty()) {
        Use s(db_, statement("DELETE FROM keys WHERE kind = ?1 AND id = ?2"));
        s.bind(1, kind);
        s.bind(2, id);
        s.run();
    }
    int64_t number = numberOf(id);
    for (auto& [key, order] : after) {
        Use s(db_, statement("INSERT INTO keys (kind, field, value, ord, num, id) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
        s.bind(1, kind);
        s.bind(2, key.first);
        s.bind(3, key.second);
        s.bind(4, order);
        s.bind(5, number);
        s.bind(6, id);
        s.run();
    }
}

void Store::reindexAll() {
    // A circle's replies name their circle, which their daily counts are kept by; replies
    // written before that take their post's.
    exec(
        "UPDATE docs SET body = json_set(body, '$.circleId', (SELECT json_extract(p.body, '$.circleId') FROM docs p "
        "WHERE p.kind = 'post' AND p.id = json_extract(docs.body, '$.postId'))) "
        "WHERE kind = 'creply' AND json_extract(body, '$.circleId') IS NULL");
    // Both tables are emptied together. index() then finds no former keys, so it only adds, and
    // the totals are built up from nothing.
    exec("DELETE FROM keys");
    exec("DELETE FROM counts");
    for (auto& [kind, config] : indexedKinds()) {
        Use s(db_, statement("SELECT id, body FROM docs WHERE kind = ?1"));
        s.bind(1, kind);
        // The open query reads docs while index() writes keys and counts, so the walk is not
        // disturbed by its own work.
        while (s.row()) {
            json doc = json::parse(s.text(1));
            index(kind, s.text(0), &doc);
        }
    }
}

// Walks the rows of one key and stops as soon as the visitor answers false. Documents are parsed
// one at a time, so stopping early saves the rest. The visitor may run further lookups, even the
// same one, and may move the document out. To change documents of the kind being walked, gather
// them first with find(), since SQLite does not define what an open query sees of such changes.
void Store::eachIndexed(const char* sql, std::string_view kind, std::string_view field, std::string_view value,
                        const std::function<bool(json&)>& visit) {
    Use s(db_, statement(sql));
    s.bind(1, kind);
    s.bind(2, field);
    s.bind(3, value);
    while (s.row()) {
        json doc = json::parse(s.text(0));
        if (!visit(doc)) return;
    }
}

void Store::each(std::string_view kind, std::string_view field, std::string_view value,
                 const std::function<bool(json&)>& visit) {
    eachIndexed(
        "SELECT d.body FROM keys k JOIN docs d ON d.kind = k.kind AND d.id = k.id "
        "WHERE k.kind = ?1 AND k.field = ?2 AND k.value = ?3 ORDER BY k.ord DESC, k.num DESC",
        kind, field, value, visit);
}

void Store::eachOldest(std::string_view kind, std::string_view field, std::string_view value,
                       const std::function<bool(json&)>& visit) {
    eachIndexed(
        "SELECT d.body FROM keys k JOIN docs d ON d.kind = k.kind AND d.id = k.id "
        "WHERE k.kind = ?1 AND k.field = ?2 AND k.value = ?3 ORDER BY k.ord, k.num",
        kind, field, value, visit);
}

// Walks the documents that have any of the values as one list, newest first. The values travel as
// a JSON array in one parameter, so the SQL text, and with it the cached statement, is the same
// for any number of them. An empty list finds nothing.
void Store::each(std::string_view kind, std::string_view field, const std::vector<std::string>& values,
                 const std::function<bool(json&)>& visit) {
    if (values.size() == 1) return each(kind, field, values.front(), visit);
    Use s(db_, statement("SELECT d.id, d.body FROM keys k JOIN docs d ON d.kind = k.kind AND d.id = k.id "
                         "WHERE k.kind = ?1 AND k.field = ?2 AND k.value IN (SELECT value FROM json_each(?3)) "
                         "ORDER BY k.ord DESC, k.num DESC"));
    s.bind(1, kind);
    s.bind(2, field);
    s.bind(3, json(values).dump());
    std::set<std::string> seen;
    while (s.row()) {
        // A topic of classes 5 and 6 has a row for each, so asking for both meets it twice; the
        // second is passed over before its body is parsed.
        if (!seen.insert(s.text(0)).second) continue;
        json doc = json::parse(s.text(1));
        if (!visit(doc)) return;
    }
}

// Like eachOldest(), but starting at the first row whose order is at least `from`, the bound
// itself included. The index is entered there, so older rows are not stepped over.
void Store::eachOldestFrom(std::string_view kind, std::string_view field, std::string_view value, int64_t from,
                           const std::function<bool(json&)>& visit) {
    Use s(db_, statement("SELECT d.body FROM keys k JOIN docs d ON d.kind = k.kind AND d.id = k.id "
                         "WHERE k.kind = ?1 AND k.field = ?2 AND k.value = ?3 AND k.ord >= ?4 ORDER BY k.ord, k.num"));
    s.bind(1, kind);
    s.bind(2, field);
    s.bind(3, value);
    s.bind(4, from);
    while (s.row()) {
        json doc = json::parse(s.text(0));
        if (!visit(doc)) return;
    }
}

// A page in ascending order. The outer ORDER BY is needed although the inner query is sorted,
// because a join does not promise to keep that order.
std::vector<json> Store::slice(std::string_view kind, std::string_view field, std::string_view value, int64_t skip,
                               int64_t limit) {
    // The rows passed over are stepped through in the index alone; only the page's documents
    // are read.
    Use s(db_, statement("SELECT d.body FROM (SELECT id, ord, num FROM keys WHERE kind = ?1 AND field = ?2 "
                         "AND value = ?3 ORDER BY ord, num LIMIT ?5 OFFSET ?4) k "
                         "JOIN docs d ON d.kind = ?1 AND d.id = k.id ORDER BY k.ord, k.num"));
    s.bind(1, kind);
    s.bind(2, field);
    s.bind(3, value);
    s.bind(4, std::max<int64_t>(0, skip));
    // SQLite takes a negative LIMIT as no limit at all, so it is raised to 0 and gives an empty
    // page.
    s.bind(5, std::max<int64_t>(0, limit));
    std::vector<json> out;
    while (s.row()) out.push_back(json::parse(s.text(0)));
    return out;
}

// Like slice(), with a choice of direction and of several values. Without values or with a limit
// below 1 the answer is empty and no query is made.
std::vector<json> Store::page(std::string_view kind, std::string_view field, const std::vector<std::string>& values,
                              int64_t skip, int64_t limit, bool newest) {
    std::vector<json> out;
    if (values.empty() || limit <= 0) return out;
    // One value walks its stretch of the index in order; several are merged by the index rows
    // alone before any document is read.
    const char* sql =
        values.size() == 1
            ? (newest ? "SELECT d.body FROM (SELECT id, ord, num FROM keys WHERE kind = ?1 AND field = ?2 "
                        "AND value = ?3 ORDER BY ord DESC, num DESC LIMIT ?5 OFFSET ?4) k "
                        "JOIN docs d ON d.kind = ?1 AND d.id = k.id ORDER BY k.ord DESC, k.num DESC"
                      : "SELECT d.body FROM (SELECT id, ord, num FROM keys WHERE kind = ?1 AND field = ?2 "
                        "AND value = ?3 ORDER BY ord, num LIMIT ?5 OFFSET ?4) k "
                        "JOIN docs d ON d.kind = ?1 AND d.id = k.id ORDER BY k.ord, k.num")
            : (newest
                   ? "SELECT d.body FROM (SELECT id, ord, num FROM keys WHERE kind = ?1 AND field = ?2 "
                     "AND value IN (SELECT value FROM json_each(?3)) ORDER BY ord DESC, num DESC LIMIT ?5 OFFSET ?4) k "
                     "JOIN docs d ON d.kind = ?1 AND d.id = k.id ORDER BY k.ord DESC, k.num DESC"
                   : "SELECT d.body FROM (SELECT id, ord, num FROM keys WHERE kind = ?1 AND field = ?2 "
                     "AND value IN (SELECT value FROM json_each(?3)) ORDER BY ord, num LIMIT ?5 OFFSET ?4) k "
                     "JOIN docs d ON d.kind = ?1 AND d.id = k.id ORDER BY k.ord, k.num");
    Use s(db_, statement(sql));
    s.bind(1, kind);
    s.bind(2, field);
    // The third parameter has two forms that must match the SQL chosen above: the bare value for
    // one, a JSON array for several.
    if (values.size() == 1) s.bind(3, values.front());
    else s.bind(3, json(values).dump());
    s.bind(4, std::max<int64_t>(0, skip));
    s.bind(5, limit);
    while (s.row()) out.push_back(json::parse(s.text(0)));
    return out;
}

// Tells how many rows of the key come before this document in ascending order, or nothing if it
// does not have the key. With (ord, num) rows (5, 1001), (5, 1003) and (7, 1002), document 1003
// has rank 1. As slice() sorts the same way, a rank can serve as its skip when the ids are
// numbers.
std::optional<int64_t> Store::rank(std::string_view kind, std::string_view field, std::string_view value,
                                   std::string_view id) {
    int64_t order = 0, number = 0;
    {
        Use s(db_, statement("SELECT ord, num FROM keys WHERE kind = ?1 AND id = ?4 AND field = ?2 AND value = ?3"));
        s.bind(1, kind);
        s.bind(2, field);
        s.bind(3, value);
        s.bind(4, id);
        if (!s.row()) return std::nullopt;
        order = s.number(0);
        number = s.number(1);
    }
    // Ties in ord are decided by num, just as in the ORDER BY of the walks; comparing ord alone
    // would give documents of the same moment the same rank.
    Use s(db_, statement("SELECT COUNT(*) FROM keys WHERE kind = ?1 AND field = ?2 AND value = ?3 "
                         "AND (ord < ?4 OR (ord = ?4 AND num < ?5))"));
    s.bind(1, kind);
    s.bind(2, field);
    s.bind(3, value);
    s.bind(4, order);
    s.bind(5, number);
    return s.row() ? s.number(0) : 0;
}

// Gives just the order values, ascending and with repeats, from the index without reading a
// document.
std::vector<int64_t> Store::orders(std::string_view kind, std::string_view field, std::string_view value) {
    Use s(db_, statement("SELECT ord FROM keys WHERE kind = ?1 AND field = ?2 AND value = ?3 ORDER BY ord, num"));
    s.bind(1, kind);
    s.bind(2, field);
    s.bind(3, value);
    std::vector<int64_t> out;
    while (s.row()) out.push_back(s.number(0));
    return out;
}

// The lowest and highest order under a key, or nothing when the key has no rows. With a single row
// both ends are equal.
std::optional<std::pair<int64_t, int64_t>> Store::orderRange(std::string_view kind, std::string_view field,
                                                             std::string_view value) {
    // Each end on its own: a query asking for both would walk every row between them.
    auto end = [&](const char* sql) -> std::optional<int64_t> {
        Use s(db_, statement(sql));
        s.bind(1, kind);
        s.bind(2, field);
        s.bind(3, value);
        if (!s.row()) return std::nullopt;
        return s.number(0);
    };
    auto lowest = end("SELECT ord FROM keys WHERE kind = ?1 AND field = ?2 AND value = ?3 ORDER BY ord LIMIT 1");
    auto highest = end("SELECT ord FROM keys WHERE kind = ?1 AND field = ?2 AND value = ?3 ORDER BY ord DESC LIMIT 1");
    if (!lowest || !highest) return std::nullopt;
    return std::make_pair(*lowest, *highest);
}

// Counts the rows at or above `lowest` by stepping through the index, so its cost grows with the
// number found, unlike count(), which reads one stored total.
int64_t Store::countFrom(std::string_view kind, std::string_view field, std::string_view value, int64_t lowest) {
    Use s(db_, statement("SELECT COUNT(*) FROM keys WHERE kind = ?1 AND field = ?2 AND value = ?3 AND ord >= ?4"));
    s.bind(1, kind);
    s.bind(2, field);
    s.bind(3, value);
    s.bind(4, lowest);
    return s.row() ? s.number(0) : 0;
}

// Gathers the matches newest first, by the order field of the kind. The query is over when it
// returns, so the caller may freely write or erase the documents found, as endSessions() does.
std::vector<json> Store::find(std::string_view kind, std::string_view field, std::string_view value) {
    std::vector<json> out;
    each(kind, field, value, [&](json& doc) {
        out.push_back(std::move(doc));
        return true;
    });
    return out;
}

// Answering false after one document ends the walk, so this gives the newest match without reading
// the others.
std::optional<json> Store::first(std::string_view kind, std::string_view field, std::string_view value) {
    std::optional<json> out;
    each(kind, field, value, [&](json& doc) {
        out = std::move(doc);
        return false;
    });
    return out;
}

// Reads the total that index() maintains, so it costs the same for ten documents as for a million.
// A key never used has no row and counts 0.
int64_t Store::count(std::string_view kind, std::string_view field, std::string_view value) {
    Use s(db_, statement("SELECT n FROM counts WHERE kind = ?1 AND field = ?2 AND value = ?3"));
    s.bind(1, kind);
    s.bind(2, field);
    s.bind(3, value);
    return s.row() ? s.number(0) : 0;
}

// Raises the counter and reads it in one statement, so two connections cannot get the same number.
// The raise belongs to the surrounding transaction: after a rollback the number is given out
// again.
std::string Store::nextId() {
    checkWritable();
    Use s(db_, statement("UPDATE counter SET n = n + 1 RETURNING n"));
    if (!s.row()) throw std::runtime_error("sqlite: no counter");
    int64_t n = s.number(0);
    // Steps the statement to its end, so the update is complete before Use resets it.
    while (s.row()) {
    }
    return std::to_string(n);
}

bool Store::empty() {
    Use s(db_, statement("SELECT NOT EXISTS (SELECT 1 FROM docs)"));
    return s.row() && s.number(0) == 1;
}

// Takes the write lock at the start instead of at the first write. A transaction that reads first
// and asks for the lock later can be refused if another connection has written in between. The
// flag is cleared only after BEGIN has succeeded.
void Store::begin() {
    exec("BEGIN IMMEDIATE");
    readOnly_ = false;
    dropStaleCache();
}

// A plain BEGIN takes no write lock, so in WAL mode such readers run beside each other and beside
// one writer. Writes are refused by checkWritable(); on NeedsWrite the caller has to roll back and
// run the work again under begin().
void Store::beginRead() {
    exec("BEGIN");
    readOnly_ = true;
    wantedWrite_ = false;
    dropStaleCache();
}

void Store::commit() {
    // A reader whose write was refused must not end as if it had done its work, even when
    // something on the way caught the refusal.
    if (std::exchange(wantedWrite_, false)) throw NeedsWrite();
    readOnly_ = false;
    exec("COMMIT");
}

void Store::rollback() {
    readOnly_ = false;
    wantedWrite_ = false;
    // The cache may hold lists read after writes that are now undone, and data_version does not
    // tell of this connection's own changes, so all of it goes.
    cache_.clear();
    // Errors are ignored here, for instance when SQLite has already ended the transaction itself,
    // so rollback() can be called while another exception is being handled.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace tolvane_server
