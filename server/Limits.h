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
// Three kinds, the first two in one table of at most `ceiling` counters:
//  - what was asked for (`allow`: codes and registrations per phone and network). Strangers
//    choose these keys freely (any number, any address of their network), so the one written
//    longest ago makes room for a new one: a flood of them only pushes out its own kind, and
//    never one that is refusing (a phone sent its codes of the hour): that one stays until its
//    window lets a request through again (while such counters take at most a quarter of the
//    table), and when only such counters are left a request needing a new one is refused.
//  - what wrong answers spent from a place (`spend`, `failed` with a payer: a network's or a
//    device's failures with an account, a code or a class). New ones take at most half of the
//    table from places an account never signed in from, three quarters from its own (see
//    `canCount`), so the first kind always keeps room; each is paid for by the network whose
//    try made it (`payer`): one network makes at most a 400th of the table (and at least 64) of
//    those that may still count, so that a few networks, whatever accounts they sign in with,
//    never fill the shares above. A full share refuses only the tries of networks that hold
//    counters in it: another network's try goes on, counted against what it guessed alone.
//  - what wrong answers spent from something that exists (`spendOwned`: an account, a code
//    sent, a class, an account with a class). These are kept with it, beside the table: as many
//    as there are such things, which their own budgets and sign-ups bound, and nothing a
//    stranger makes up adds one.
// A wrong answer's counter is never pushed out while it may still count, that is until
// kLongestWindow after its last write, so no stream of requests gives a spent budget back;
// only the coarse ones kept beside the table for networks it had no room for make room for
// each other (see keepBeside).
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
    int failed(const std::string& key, const Policy& policy, int64_t now, const std::string& payer = "",
               bool ownPlace = true);
    void succeeded(const std::string& key);

    // A try that may fail under `key`, held from before its answer is checked until `letGo`
    // (see HeldTries), so that tries checked at the same moment find each other: each held one
    // is taken for a failure to come. Answers 0 when the try may go on (it is held then), or the
    // wait: while its own failures make it wait, or once the held ones could (the `slowAfter`th
    // from the start: those before it may run at once, after it one at a time).
    int64_t hold(const std::string& key, const Policy& policy, int64_t now);
    // The same for a slowing whose failures come from the times under `count` within `window`:
    // each past its `most` is one. Held ones may run at once until they could pass it.
    int64_t hold(const std::string& key, const Policy& policy, const std::string& count, int most, int64_t window,
                 int64_t now);
    void letGo(const std::string& key);

    // A network's wrong answers that found no room in the table (its share full) are counted
    // beside it under a coarser `key` (its /24, its /48): a full table is no free pass. At most
    // kOverflowKeys such counters are kept (some 3 MB at their most times); past those the one
    // written longest ago makes room. No count is shared by blocks that have nothing else in
    // common, so that no stranger's failures hold every network new to the table; one who holds
    // more blocks than that gets back what his coldest one spent, as though he held that many
    // networks' shares of the table, and the budgets kept with what he guesses at hold him
    // still. Makes the counter under `key` when there is none.
    static constexpr size_t kOverflowKeys = 4096;
    void keepBeside(const std::string& key, int64_t now);

    // A budget: how many were recorded under `key` within `window` milliseconds before `now`
    // (at most a day), and recording one more. A new counter of a place is made only within
    // the share of such a place (see canCount); past it the try counts against what exists
    // alone.
    int spent(const std::string& key, int64_t window, int64_t now);
    void spend(const std::string& key, int64_t now, const std::string& payer = "", bool ownPlace = true);
    // Records one under the counter of something that exists, kept beside the table.
    void spendOwned(const std::string& key, int64_t now);
    // Records one there only while fewer than `most` were within `window` milliseconds before
    // `now`, the looking and the recording at once: a try counted before its answer is
    // checked, so that tries checked at the same time cannot all find room. Answers whether it
    // did. `giveBack` takes back one recorded at `at` (the answer was right after all).
    bool reserveOwned(const std::string& key, int most, int64_t window, int64_t now);
    // The same for a place's counter in the table (made within its share, see canCount); false
    // too when there is no room for it.
    bool reserve(const std::string& key, int most, int64_t window, int64_t now, const std::string& payer,
                 bool ownPlace);
    void giveBack(const std::string& key, int64_t at);

    // Whether a try may go on that would count a wrong answer under these places' keys: each
    // holds a counter already, or the new ones fit in what `payer` may still make
    // (`payerMost` counters, or the payer share when 0) and either in the places' share of the
    // table (half for a try from a place the account never signed in from, three quarters from
    // one of its own places, so that what is asked for always keeps a quarter) or, that share
    // being full, `payer` holds none in it: strangers who filled it are refused, and nobody
    // else is (their places go uncounted; what they guess counts against what exists, which
    // always has room). A guard asks before it checks an answer and refuses the try when not.
    bool canCount(std::initializer_list<std::string> keys, bool ownPlace, int64_t now, const std::string& payer = "",
                  size_t payerMost = 0);
    // The most wrong answers' counters one payer holds at once.
    size_t payerShare();

    // Whether a counter is held under `key`.
    bool has(const std::string& key);
    // Drops every failure and budget whose key starts with `prefix`.
    void forget(const std::string& prefix);

    // Counters held in the table now, those of places' wrong answers among them, and the most
    // the table holds; and the counters kept beside it with what exists.
    size_t size();
    size_t kept();
    size_t ceiling();
    size_t owned();

  private:
    struct Counter;
    using Table = std::map<std::string, Counter, std::less<>>;
    using Ages = std::list<Table::iterator>;
    struct Counter {
        std::vector<int64_t> times;  // oldest first, at most kMostTimes
        int failures = 0;
        int64_t lastFailure = 0;
        int64_t lastWrite = 0;
        bool kept = false;      // a wrong answer's: never pushed out while it may count
        bool owned = false;     // kept with something that exists, beside the table
        bool overflow = false;  // beside the table too: a network's that found no room in it
        // What was asked for that refuses until then; never pushed out before it.
        int64_t heldUntil = 0;
        std::string payer;   // a wrong answer's: the network whose try made it
        Ages::iterator age;  // its place in `asked_`, `held_`, `kept_`, `owned_` or `overflow_`
    };
    // The counter under `key` (made when there is room, of the kind `kept`), marked as written
    // now; null when the table is full of counters that may not go.
    Counter* written(const std::string& key, bool kept, int64_t now, const std::string& payer = "");
    // The counter of a wrong answer under `key`; a new one is made for something that exists
    // (`owned`), or for a place while the share of `ownPlace` has room. Null when none is.
    Counter* failure(const std::string& key, bool owned, bool ownPlace, int64_t now, const std::string& payer);
    size_t placeShare(bool ownPlace) const;
    // Counters in the table, those kept beside it left out.
    size_t inTable() const { return table_.size() - owned_.size() - overflow_.size(); }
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
    Ages asked_, held_, kept_, owned_, overflow_;
    // Wrong answers' counters each payer made that are still held.
    std::map<std::string, size_t, std::less<>> paid_;
    // Tries held under each key (see hold): as many as requests run at once.
    std::map<std::string, int, std::less<>> trying_;
    int64_t holdTry(const std::string& key, const Policy& policy, int room, int failures, int64_t now);
    int failuresOf(const Counter& counter, const Policy& policy, int64_t now) const;
    Ages& agesOf(const Counter& counter) {
        if (counter.overflow) return overflow_;
        return counter.owned ? owned_ : counter.kept ? kept_ : counter.heldUntil ? held_ : asked_;
    }
    // Moves counters whose refusal has ended back among those that may be pushed out.
    void release(int64_t now);
};

// The tries a request holds (see Limits::hold), let go when it ends, however it ends. A
// request that runs twice (as a reader, then as the writer) holds each once.
class HeldTries {
  public:
    explicit HeldTries(Limits& limits) : limits_(limits) {}
    ~HeldTries();
    HeldTries(const HeldTries&) = delete;
    HeldTries& operator=(const HeldTries&) = delete;
    bool holds(const std::string& key) const;
    void add(const std::string& key) { keys_.push_back(key); }

  private:
    Limits& limits_;
    std::vector<std::string> keys_;
};

}  // namespace tolvane_server
