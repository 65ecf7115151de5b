#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace tolvane_server {

// Counters of attempts that slow guessing down: codes asked for per phone and per address,
// wrong codes, passwords and class phones per phone, account and class, failed logins per
// account and address. They live in memory for as long as the server runs; every request
// consults them before it does the work being limited.
class Limits {
  public:
    // Records an attempt under `key` unless `most` attempts were made within `window`
    // milliseconds before `now`; answers whether it may go ahead.
    bool allow(const std::string& key, int most, int64_t window, int64_t now);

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

    // Pairs remembered for a month, such as an account and an address it signed in from.
    void remember(const std::string& key, int64_t now);
    bool known(const std::string& key, int64_t now);

    // Drops every failure and budget whose key starts with `prefix`.
    void forget(const std::string& prefix);

  private:
    struct Failures {
        int count = 0;
        int64_t last = 0;
    };
    void forgetOld(int64_t now);
    std::mutex mutex_;
    std::map<std::string, std::deque<int64_t>> attempts_;
    std::map<std::string, Failures> failures_;
    std::map<std::string, int64_t> known_;
    int64_t swept_ = 0;
};

}  // namespace tolvane_server
