#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace tolvane_server {

// Counters of attempts that slow guessing down: codes asked for per phone and per address,
// failed logins per account and per address. They live in memory for as long as the server
// runs; every request consults them before it does the work being limited.
class Limits {
  public:
    // Records an attempt under `key` unless `most` attempts were made within `window`
    // milliseconds before `now`; answers whether it may go ahead.
    bool allow(const std::string& key, int most, int64_t window, int64_t now);

    // Failed logins: after `slowAfter` failures each try waits longer (doubling from a second,
    // at most a minute); `lockAt` failures lock the key for `lockFor` milliseconds.
    struct Policy {
        int slowAfter, lockAt;
        int64_t lockFor;
    };
    // Milliseconds to wait before the next try under `key` (0: go ahead).
    int64_t wait(const std::string& key, const Policy& policy, int64_t now);
    void failed(const std::string& key, const Policy& policy, int64_t now);
    void succeeded(const std::string& key);

  private:
    struct Failures {
        int count = 0;
        int64_t last = 0;
    };
    void forgetOld(int64_t now);
    std::mutex mutex_;
    std::map<std::string, std::deque<int64_t>> attempts_;
    std::map<std::string, Failures> failures_;
    int64_t swept_ = 0;
};

}  // namespace tolvane_server
