#include "Limits.h"

#include <algorithm>

namespace tolvane_server {

namespace {

constexpr int64_t kLimitsHour = 3600 * 1000;

int64_t slowDelay(int count, const Limits::Policy& policy) {
    if (count < policy.slowAfter) return 0;
    if (count >= policy.lockAt) return policy.lockFor;
    return std::min<int64_t>(int64_t{1000} << std::min(count - policy.slowAfter, 6), 60 * 1000);
}

}  // namespace

void Limits::forgetOld(int64_t now) {
    // Every window is at most a few hours: what is older than a day no longer counts.
    if (now - swept_ < kLimitsHour) return;
    swept_ = now;
    std::erase_if(attempts_, [&](const auto& entry) {
        return entry.second.empty() || now - entry.second.back() > 24 * kLimitsHour;
    });
    std::erase_if(failures_, [&](const auto& entry) { return now - entry.second.last > 24 * kLimitsHour; });
}

bool Limits::allow(const std::string& key, int most, int64_t window, int64_t now) {
    std::lock_guard lock(mutex_);
    forgetOld(now);
    auto& times = attempts_[key];
    while (!times.empty() && now - times.front() >= window) times.pop_front();
    if (static_cast<int>(times.size()) >= most) return false;
    times.push_back(now);
    return true;
}

int64_t Limits::wait(const std::string& key, const Policy& policy, int64_t now) {
    std::lock_guard lock(mutex_);
    auto it = failures_.find(key);
    if (it == failures_.end()) return 0;
    int64_t until = it->second.last + slowDelay(it->second.count, policy);
    if (it->second.count >= policy.lockAt && now >= until) {
        failures_.erase(it);  // the lock has run out: a fresh start
        return 0;
    }
    return std::max<int64_t>(0, until - now);
}

void Limits::failed(const std::string& key, const Policy& policy, int64_t now) {
    std::lock_guard lock(mutex_);
    forgetOld(now);
    auto& entry = failures_[key];
    // Failures long past (a lock's length) are forgiven.
    if (entry.count > 0 && now - entry.last > policy.lockFor) entry.count = 0;
    ++entry.count;
    entry.last = now;
}

void Limits::succeeded(const std::string& key) {
    std::lock_guard lock(mutex_);
    failures_.erase(key);
}

}  // namespace tolvane_server
