#include "Store.h"

#include <sqlite3.h>

#include <stdexcept>

namespace tolvane_server {

namespace {

struct Statement {
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string("sqlite prepare: ") + sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(stmt); }
    void bind(int index, std::string_view text) {
        sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    sqlite3_stmt* stmt = nullptr;
};

std::string columnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

}  // namespace

Store::Store(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("cannot open " + file.string() + ": " + message);
    }
    sqlite3_busy_timeout(db_, 5000);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    exec(
        "CREATE TABLE IF NOT EXISTS docs (kind TEXT NOT NULL, id TEXT NOT NULL, body TEXT NOT NULL, "
        "PRIMARY KEY (kind, id))");
    exec("CREATE TABLE IF NOT EXISTS counter (n INTEGER NOT NULL)");
    exec("INSERT INTO counter (n) SELECT 1000 WHERE NOT EXISTS (SELECT 1 FROM counter)");
}

Store::~Store() { sqlite3_close(db_); }

void Store::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown";
        sqlite3_free(error);
        throw std::runtime_error("sqlite: " + message);
    }
}

std::optional<json> Store::get(std::string_view kind, std::string_view id) {
    Statement s(db_, "SELECT body FROM docs WHERE kind = ?1 AND id = ?2");
    s.bind(1, kind);
    s.bind(2, id);
    if (sqlite3_step(s.stmt) != SQLITE_ROW) return std::nullopt;
    return json::parse(columnText(s.stmt, 0));
}

std::vector<json> Store::all(std::string_view kind) {
    if (auto hit = cache_.find(kind); hit != cache_.end()) return hit->second;
    Statement s(db_, "SELECT body FROM docs WHERE kind = ?1 ORDER BY CAST(id AS INTEGER), id");
    s.bind(1, kind);
    std::vector<json> out;
    while (sqlite3_step(s.stmt) == SQLITE_ROW) out.push_back(json::parse(columnText(s.stmt, 0)));
    cache_.emplace(std::string(kind), out);
    return out;
}

void Store::put(std::string_view kind, const json& doc) {
    if (auto hit = cache_.find(kind); hit != cache_.end()) cache_.erase(hit);
    Statement s(db_, "INSERT OR REPLACE INTO docs (kind, id, body) VALUES (?1, ?2, ?3)");
    s.bind(1, kind);
    std::string id = doc.at("id").get<std::string>();
    s.bind(2, id);
    s.bind(3, doc.dump(-1, ' ', false, json::error_handler_t::replace));
    if (sqlite3_step(s.stmt) != SQLITE_DONE)
        throw std::runtime_error(std::string("sqlite put: ") + sqlite3_errmsg(db_));
}

void Store::erase(std::string_view kind, std::string_view id) {
    if (auto hit = cache_.find(kind); hit != cache_.end()) cache_.erase(hit);
    Statement s(db_, "DELETE FROM docs WHERE kind = ?1 AND id = ?2");
    s.bind(1, kind);
    s.bind(2, id);
    if (sqlite3_step(s.stmt) != SQLITE_DONE) {
        throw std::runtime_error(std::string("sqlite erase: ") + sqlite3_errmsg(db_));
    }
}

std::string Store::nextId() {
    exec("UPDATE counter SET n = n + 1");
    Statement s(db_, "SELECT n FROM counter");
    if (sqlite3_step(s.stmt) != SQLITE_ROW) throw std::runtime_error("sqlite: no counter");
    return std::to_string(sqlite3_column_int64(s.stmt, 0));
}

bool Store::empty() {
    Statement s(db_, "SELECT COUNT(*) FROM docs");
    return sqlite3_step(s.stmt) == SQLITE_ROW && sqlite3_column_int64(s.stmt, 0) == 0;
}

void Store::begin() { exec("BEGIN IMMEDIATE"); }
void Store::commit() { exec("COMMIT"); }
void Store::rollback() {
    cache_.clear();
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace tolvane_server
