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
// Two kinds share one table of at most `ceiling` counters:
//  - what was asked for (`allow`: codes and registrations per phone and network). Strangers
//    choose these keys freely (any number, any address of their network), so the one written
//    longest ago makes room for a new one: a flood of them only pushes out its own kind, and
//    never one that is refusing (a phone sent its codes of the hour): that one stays until its
//    window lets a request through again (while such counters take at most a quarter of the
//    table), and when only such counters are left a request needing a new one is refused.
//  - what wrong answers spent (`spend`, `failed`: passwords, codes, class phones). These are
//    counted only against what exists (an account, a code sent, a confirmed class), whose
//    own budgets bound how many a day can make; a counter of this kind is never pushed out
//    while it may still count, that is until kLongestWindow after its last write, so no
//    stream of requests gives a spent budget back. New ones take at most three quarters of
//    the table (see `canCount`), so the other kind always keeps room.
// Each wrong answer's counter is paid for by the network whose try made it (`payer`): one network
// makes at most a 400th of the table (and at least 64) of those that may still count, so that
// a few networks, whatever accounts they sign in with, never fill the shares above.
// Each counter keeps at most kMostTimes times, so the table's memory has a fixed bound whatever
// stream of requests comes (bench/guard_memory.cpp measures it).
class Limits {
  public:
    static constexpr size_t kDefaultCeiling = 200000;
    // More than any budget counts: older times are of no use.
    static constexpr size_t kMostTimes = 64;
    // No budget, lock or forgiveness looks further back than a day.
    static constexpr int64_t kLongestWindow = 24 * 60 * 60 * 1000;

    explicit Limits(size_t ceiling = kDefaultCeiling);
    // Changes the most counters held (a server sets it before its first request).
    void setCeiling(size_t ceiling);

    // Records an attempt under each key unless one of them already holds its most attempts
    // within `window` milliseconds before `now`; answers whether it may go ahead. A refusal
    // records nothing, under any of the keys; so does a table full of wrong answers' counters
    // that may still count.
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
    int failed(const std::string& key, const Policy& policy, int64_t now, const std::string& payer = "");
    void succeeded(const std::string& key);

    // A budget: how many were recorded under `key` within `window` milliseconds before `now`
    // (at most a day), and recording one more.
    int spent(const std::string& key, int64_t window, int64_t now);
    void spend(const std::string& key, int64_t now, const std::string& payer = "");

    // Whether a wrong answer could be counted under every one of these keys: each holds a
    // counter already, or the wrong answers' counters that may still count stay within their
    // share of the table with the missing ones added: half for a try from a place the account
    // never signed in from, three quarters from one of its own places, so that what is asked
    // for always keeps a quarter. A guard asks before it checks an answer and refuses the try
    // when not: a wrong answer is never let through uncounted.
    // The new ones must also fit in what `payer` may still make: `payerMost` counters, or the
    // payer share when 0.
    bool canCount(std::initializer_list<std::string> keys, bool ownPlace, int64_t now, const std::string& payer = "",
                  size_t payerMost = 0);
    // The most wrong answers' counters one payer holds at once.
    size_t payerShare();

    // Drops every failure and budget whose key starts with `prefix`.
    void forget(const std::string& prefix);

    // Counters held now, those of wrong answers among them, and the most the table holds.
    size_t size();
    size_t kept();
    size_t ceiling();

  private:
    struct Counter;
    using Table = std::map<std::string, Counter, std::less<>>;
    using Ages = std::list<Table::iterator>;
    struct Counter {
        std::vector<int64_t> times;  // oldest first, at most kMostTimes
        int failures = 0;
        int64_t lastFailure = 0;
        int64_t lastWrite = 0;
        bool kept = false;  // a wrong answer's: never pushed out while it may count
        // What was asked for that refuses until then; never pushed out before it.
        int64_t heldUntil = 0;
        std::string payer;   // a wrong answer's: the network whose try made it
        Ages::iterator age;  // its place in `asked_`, `held_` or `kept_`
    };
    // The counter under `key` (made when there is room, of the kind `kept`), marked as written
    // now; null when the table is full of counters that may not go.
    Counter* written(const std::string& key, bool kept, int64_t now, const std::string& payer = "");
    // Drops wrong answers' counters that can no longer count; answers how many went.
    size_t dropSpent(int64_t now);
    // Room for `count` new counters, pushing out what may go; false when there is none.
    bool makeRoom(size_t count, int64_t now);
    void drop(Table::iterator it);
    static void record(std::vector<int64_t>& times, int64_t now);
    static void dropOlder(std::vector<int64_t>& times, int64_t window, int64_t now);

    size_t ceiling_;
    std::mutex mutex_;
    Table table_;
    // Each kind's counters from the one written longest ago to the latest; what was asked for
    // and refuses waits in `held_` until it lets a request through.
    Ages asked_, held_, kept_;
    // Wrong answers' counters each payer made that are still held.
    std::map<std::string, size_t, std::less<>> paid_;
    Ages& agesOf(const Counter& counter) { return counter.kept ? kept_ : counter.heldUntil ? held_ : asked_; }
    // Moves counters whose refusal has ended back among those that may be pushed out.
    void release(int64_t now);
};

}  // namespace tolvane_server
