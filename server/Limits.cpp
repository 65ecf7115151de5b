#include "Limits.h"

#include <algorithm>

namespace tolvane_server {

namespace {

int64_t slowDelay(int count, const Limits::Policy& policy) {
    if (count < policy.slowAfter) return 0;
    if (count >= policy.lockAt) return policy.lockFor;
    return std::min<int64_t>(int64_t{1000} << std::min(count - policy.slowAfter, 6), 60 * 1000);
}

}  // namespace

Limits::Limits(size_t ceiling) : ceiling_(std::max<size_t>(ceiling, 1)) {}

Limits::Counter& Limits::written(const std::string& key) {
    auto it = table_.find(key);
    if (it != table_.end()) {
        ages_.splice(ages_.end(), ages_, it->second.age);
        return it->second;
    }
    // Every window is at most a day, so the counter written longest ago is the one that
    // matters least; at the ceiling it makes room.
    while (table_.size() >= ceiling_) {
        table_.erase(ages_.front());
        ages_.pop_front();
    }
    it = table_.emplace(key, Counter{}).first;
    it->second.age = ages_.insert(ages_.end(), it);
    return it->second;
}

void Limits::dropOlder(std::vector<int64_t>& times, int64_t window, int64_t now) {
    auto fresh = std::find_if(times.begin(), times.end(), [&](int64_t time) { return now - time < window; });
    times.erase(times.begin(), fresh);
}

bool Limits::allow(std::initializer_list<Budget> budgets, int64_t window, int64_t now) {
    std::lock_guard lock(mutex_);
    for (auto& budget : budgets) {
        int used = 0;
        if (auto it = table_.find(budget.key); it != table_.end()) {
            dropOlder(it->second.times, window, now);
            used = static_cast<int>(it->second.times.size());
        }
        if (used >= budget.most) return false;
    }
    for (auto& budget : budgets) {
        auto& times = written(budget.key).times;
        if (times.size() >= kMostTimes) times.erase(times.begin());
        times.push_back(now);
    }
    return true;
}

int64_t Limits::wait(const std::string& key, const Policy& policy, int64_t now) {
    std::lock_guard lock(mutex_);
    auto it = table_.find(key);
    if (it == table_.end() || it->second.failures == 0) return 0;
    int64_t until = it->second.lastFailure + slowDelay(it->second.failures, policy);
    return std::max<int64_t>(0, until - now);
}

int Limits::failed(const std::string& key, const Policy& policy, int64_t now) {
    std::lock_guard lock(mutex_);
    auto& counter = written(key);
    if (counter.failures > 0 && now - counter.lastFailure > policy.forgiveAfter) counter.failures = 0;
    ++counter.failures;
    counter.lastFailure = now;
    return counter.failures;
}

void Limits::succeeded(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (auto it = table_.find(key); it != table_.end()) {
        it->second.failures = 0;
        it->second.lastFailure = 0;
    }
}

int Limits::spent(const std::string& key, int64_t window, int64_t now) {
    std::lock_guard lock(mutex_);
    auto it = table_.find(key);
    if (it == table_.end()) return 0;
    return static_cast<int>(
        std::count_if(it->second.times.begin(), it->second.times.end(), [&](int64_t t) { return now - t < window; }));
}

void Limits::spend(const std::string& key, int64_t now) {
    std::lock_guard lock(mutex_);
    auto& times = written(key).times;
    if (times.size() >= kMostTimes) times.erase(times.begin());
    times.push_back(now);
}

void Limits::forget(const std::string& prefix) {
    std::lock_guard lock(mutex_);
    for (auto it = table_.lower_bound(prefix); it != table_.end() && it->first.starts_with(prefix);) {
        ages_.erase(it->second.age);
        it = table_.erase(it);
    }
}

size_t Limits::size() {
    std::lock_guard lock(mutex_);
    return table_.size();
}

}  // namespace tolvane_server
