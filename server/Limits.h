#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tolvane_server {

// Counters of attempts that slow guessing down: codes asked for per phone and per address,
// wrong codes, passwords and class phones per phone, account, class and address, failed
// logins per account and address. They live in memory for as long as the server runs; every
// request consults them before it does the work being limited.
//
// Strangers choose the keys (any phone number, any address of their network), so the table
// holds at most `ceiling` counters: a new one beyond it pushes out the one written longest
// ago. Each counter keeps at most kMostTimes times, so the table's memory has a fixed bound
// whatever stream of requests comes (bench/guard_memory.cpp measures it).
class Limits {
  public:
    static constexpr size_t kDefaultCeiling = 200000;
    // More than any budget counts: older times are of no use.
    static constexpr size_t kMostTimes = 64;

    explicit Limits(size_t ceiling = kDefaultCeiling);

    // Records an attempt under each key unless one of them already holds its most attempts
    // within `window` milliseconds before `now`; answers whether it may go ahead. A refusal
    // records nothing, under any of the keys.
    struct Budget {
        std::string key;
        int most;
    };
    bool allow(std::initializer_list<Budget> budgets, int64_t window, int64_t now);

    // Failed logins: after `slowAfter` failures each try waits longer (doubling from a second,
    // at most a minute); `lockAt` failures lock the key for `lockFor` milliseconds, and each
    // failure after that locks it again. Failures are forgiven after `forgiveAfter` without one.
    struct Policy {
        int slowAfter, lockAt;
        int64_t lockFor, forgiveAfter;
    };
    // Milliseconds to wait before the next try under `key` (0: go ahead).
    int64_t wait(const std::string& key, const Policy& policy, int64_t now);
    // Counts a failure; answers how many are counted now.
    int failed(const std::string& key, const Policy& policy, int64_t now);
    void succeeded(const std::string& key);

    // A budget: how many were recorded under `key` within `window` milliseconds before `now`
    // (at most a day), and recording one more.
    int spent(const std::string& key, int64_t window, int64_t now);
    void spend(const std::string& key, int64_t now);

    // Drops every failure and budget whose key starts with `prefix`.
    void forget(const std::string& prefix);

    // Counters held now, and the most the table holds.
    size_t size();
    size_t ceiling() const { return ceiling_; }

  private:
    struct Counter;
    using Table = std::map<std::string, Counter, std::less<>>;
    struct Counter {
        std::vector<int64_t> times;  // oldest first, at most kMostTimes
        int failures = 0;
        int64_t lastFailure = 0;
        std::list<Table::iterator>::iterator age;  // its place in `ages_`
    };
    // The counter under `key`, made (pushing out the oldest when full) and marked as written now.
    Counter& written(const std::string& key);
    static void dropOlder(std::vector<int64_t>& times, int64_t window, int64_t now);

    const size_t ceiling_;
    std::mutex mutex_;
    Table table_;
    // The counters from the one written longest ago to the latest.
    std::list<Table::iterator> ages_;
};

}  // namespace tolvane_server
