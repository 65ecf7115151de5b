#include "Limits.h"

#include <algorithm>

namespace tolvane_server {

namespace {

constexpr int64_t kLimitsHour = 3600 * 1000;
constexpr int64_t kLimitsMonth = 30 * 24 * kLimitsHour;

int64_t slowDelay(int count, const Limits::Policy& policy) {
    if (count < policy.slowAfter) return 0;
    if (count >= policy.lockAt) return policy.lockFor;
    return std::min<int64_t>(int64_t{1000} << std::min(count - policy.slowAfter, 6), 60 * 1000);
}

}  // namespace

void Limits::forgetOld(int64_t now) {
    // Every window is at most a day: what is older no longer counts.
    if (now - swept_ < kLimitsHour) return;
    swept_ = now;
    std::erase_if(attempts_, [&](const auto& entry) {
        return entry.second.empty() || now - entry.second.back() > 24 * kLimitsHour;
    });
    std::erase_if(failures_, [&](const auto& entry) { return now - entry.second.last > 24 * kLimitsHour; });
    std::erase_if(known_, [&](const auto& entry) { return now - entry.second > kLimitsMonth; });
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
    return std::max<int64_t>(0, until - now);
}

int Limits::failed(const std::string& key, const Policy& policy, int64_t now) {
    std::lock_guard lock(mutex_);
    forgetOld(now);
    auto& entry = failures_[key];
    if (entry.count > 0 && now - entry.last > policy.forgiveAfter) entry.count = 0;
    ++entry.count;
    entry.last = now;
    return entry.count;
}

void Limits::succeeded(const std::string& key) {
    std::lock_guard lock(mutex_);
    failures_.erase(key);
}

int Limits::spent(const std::string& key, int64_t window, int64_t now) {
    std::lock_guard lock(mutex_);
    auto it = attempts_.find(key);
    if (it == attempts_.end()) return 0;
    auto& times = it->second;
    while (!times.empty() && now - times.front() >= window) times.pop_front();
    return static_cast<int>(times.size());
}

void Limits::spend(const std::string& key, int64_t now) {
    std::lock_guard lock(mutex_);
    forgetOld(now);
    attempts_[key].push_back(now);
}

void Limits::remember(const std::string& key, int64_t now) {
    std::lock_guard lock(mutex_);
    forgetOld(now);
    known_[key] = now;
}

bool Limits::known(const std::string& key, int64_t now) {
    std::lock_guard lock(mutex_);
    auto it = known_.find(key);
    return it != known_.end() && now - it->second <= kLimitsMonth;
}

void Limits::forget(const std::string& prefix) {
    std::lock_guard lock(mutex_);
    auto drop = [&](auto& map) {
        for (auto it = map.lower_bound(prefix); it != map.end() && it->first.starts_with(prefix);) it = map.erase(it);
    };
    drop(failures_);
    drop(attempts_);
}

}  // namespace tolvane_server
