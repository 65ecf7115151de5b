#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tolvane_server {

using json = nlohmann::json;

// The server's records: one SQLite database (WAL) holding JSON documents by kind and id, and
// beside them an index of the keys requests look up (a reply's topic, a topic's classes and
// author, ...), each with the document's time, so that a request reads the records it
// answers with and not every record of the kind. Every request runs inside one transaction,
// so a refused or failed request leaves nothing behind.
//
// One Store is one connection, used by one thread at a time; the server opens one per
// worker. Readers run side by side; a write transaction takes the database's write lock.
class Store {
  public:
    explicit Store(const std::filesystem::path& file);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Thrown by a write inside a read transaction: the caller runs the request again as a
    // writer. Nothing was written.
    struct NeedsWrite : std::runtime_error {
        NeedsWrite() : std::runtime_error("a read transaction tried to write") {}
    };

    std::optional<json> get(std::string_view kind, std::string_view id);
    std::vector<json> all(std::string_view kind);
    // Writes the document under its "id".
    void put(std::string_view kind, const json& doc);
    void erase(std::string_view kind, std::string_view id);
    // A fresh id, unique across every kind, as decimal text.
    std::string nextId();
    bool empty();

    // The documents of a kind whose `field` holds `value` (a text field equal to it, or a list
    // field containing it), newest first by the kind's time, then by id. The callback answers
    // whether to go on. Only the fields the index keeps (see Store.cpp) can be asked.
    void each(std::string_view kind, std::string_view field, std::string_view value,
              const std::function<bool(json&)>& visit);
    // The same, oldest first.
    void eachOldest(std::string_view kind, std::string_view field, std::string_view value,
                    const std::function<bool(json&)>& visit);
    // The same over several values at once (each document once, newest first).
    void each(std::string_view kind, std::string_view field, const std::vector<std::string>& values,
              const std::function<bool(json&)>& visit);
    std::vector<json> find(std::string_view kind, std::string_view field, std::string_view value);
    std::optional<json> first(std::string_view kind, std::string_view field, std::string_view value);
    // How many documents of the kind hold the value in the field, kept as a running count.
    int64_t count(std::string_view kind, std::string_view field, std::string_view value);

    // A key's documents oldest first, from the first whose order is at least `from` (a seek:
    // the rows before it are not read).
    void eachOldestFrom(std::string_view kind, std::string_view field, std::string_view value, int64_t from,
                        const std::function<bool(json&)>& visit);
    // Up to `limit` of a key's documents oldest first, after the first `skip`, which are passed
    // over in the index without reading them.
    std::vector<json> slice(std::string_view kind, std::string_view field, std::string_view value, int64_t skip,
                            int64_t limit);
    // A page of the documents holding any of the values (each value's documents once), oldest
    // or newest first across them: up to `limit` after the first `skip`, which are passed over
    // in the index without reading them.
    std::vector<json> page(std::string_view kind, std::string_view field, const std::vector<std::string>& values,
                           int64_t skip, int64_t limit, bool newest);
    // How many of a key's documents come before the one with this id, oldest first; nothing
    // when that one does not hold the key.
    std::optional<int64_t> rank(std::string_view kind, std::string_view field, std::string_view value,
                                std::string_view id);
    // The orders of a key's documents, oldest first, from the index alone.
    std::vector<int64_t> orders(std::string_view kind, std::string_view field, std::string_view value);
    // The lowest and highest order among a key's documents, nothing when there are none.
    std::optional<std::pair<int64_t, int64_t>> orderRange(std::string_view kind, std::string_view field,
                                                          std::string_view value);
    // How many of a key's documents have an order of at least `lowest` (a day's posts by their
    // time): only those index rows are counted.
    int64_t countFrom(std::string_view kind, std::string_view field, std::string_view value, int64_t lowest);

    // A write transaction (it waits for the write lock).
    void begin();
    // A read transaction: a write inside it throws NeedsWrite.
    void beginRead();
    void commit();
    void rollback();

  private:
    sqlite3_stmt* statement(const char* sql);
    // The documents of one key's value, in the order the query gives, until visit says stop.
    void eachIndexed(const char* sql, std::string_view kind, std::string_view field, std::string_view value,
                     const std::function<bool(json&)>& visit);
    void exec(const char* sql);
    void index(std::string_view kind, std::string_view id, const json* doc);
    void reindexAll();
    void checkWritable();
    void dropStaleCache();
    sqlite3* db_ = nullptr;
    bool readOnly_ = false;
    bool wantedWrite_ = false;
    int64_t dataVersion_ = -1;
    std::unordered_map<const char*, sqlite3_stmt*> statements_;
    // Whole kinds as last read, dropped on a write to the kind, on a rollback, and when
    // another connection has written since.
    std::map<std::string, std::vector<json>, std::less<>> cache_;
};

// Runs the body in a transaction: commits when it returns, rolls back when it throws.
template <class F>
auto transaction(Store& store, F&& body, bool readOnly = false) {
    if (readOnly) store.beginRead();
    else store.begin();
    try {
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            store.commit();
        } else {
            auto result = body();
            store.commit();
            return result;
        }
    } catch (...) {
        store.rollback();
        throw;
    }
}

}  // namespace tolvane_server
