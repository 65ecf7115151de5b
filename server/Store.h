#pragma once

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace tolvane_server {

using json = nlohmann::json;

// The server's records: one SQLite database (WAL) holding JSON documents by kind and id.
// The sample data is small, so readers load a kind and filter in memory; every request runs
// inside one transaction, so a refused or failed request leaves nothing behind. One thread
// at a time: the server calls it under its one lock.
class Store {
  public:
    explicit Store(const std::filesystem::path& file);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    std::optional<json> get(std::string_view kind, std::string_view id);
    std::vector<json> all(std::string_view kind);
    // Writes the document under its "id".
    void put(std::string_view kind, const json& doc);
    void erase(std::string_view kind, std::string_view id);
    // A fresh id, unique across every kind, as decimal text.
    std::string nextId();
    bool empty();

    void begin();
    void commit();
    void rollback();

  private:
    void exec(const char* sql);
    sqlite3* db_ = nullptr;
    // Whole kinds as last read, dropped on every write to the kind and on a rollback: the
    // store is this connection's alone, so what it read stays true until it writes.
    std::map<std::string, std::vector<json>, std::less<>> cache_;
};

// Runs the body in a transaction: commits when it returns, rolls back when it throws.
template <class F>
auto transaction(Store& store, F&& body) {
    store.begin();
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
