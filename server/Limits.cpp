/*
 * Counts attempts and failures per key in one ordered map, and answers whether a try may go on or
 * how long it must wait. Each counter also stands in one of five age lists picked by its flags; a
 * write moves it to the end of its list, and room is made from the front. The public methods take
 * mutex_ and the private helpers expect it held, since a std::mutex cannot be taken twice by one
 * thread. The clock is never read here: callers pass `now`, in milliseconds. A successful hold
 * needs a later letGo, which HeldTries does in its destructor.
 */
#include "Limits.h"

#include <algorithm>

namespace tolvane_server {

namespace {

// With slowAfter 5 and a lockAt above 11, failure 5 gives 1000, failure 6 gives 2000, and failure
// 11 gives 64000, cut to 60000. Capping the shift at 6 keeps a large count from overflowing it.
int64_t slowDelay(int count, const Limits::Policy& policy) {
    if (count < policy.slowAfter) return 0;
    if (count >= policy.lockAt) return policy.lockFor;
    return std::min<int64_t>(int64_t{1000} << std::min(count - policy.slowAfter, 6), 60 * 1000);
}

}  // namespace

Limits::Limits(size_t ceiling) : ceiling_(std::max<size_t>(ceiling, 1)) {}

void Limits::setCeiling(size_t ceiling) {
    std::lock_guard lock(mutex_);
    // Lowering it drops nothing at once; makeRoom brings the table down when the next new counter
    // is needed.
    ceiling_ = std::max<size_t>(ceiling, 1);
}

// The list entry and the payer's count go first, as both are found through the counter; erasing it
// from the table ends `it`. The flags must still name the list it stands in, or agesOf picks the
// wrong one.
void Limits::drop(Table::iterator it) {
    agesOf(it->second).erase(it->second.age);
    if (!it->second.payer.empty()) {
        auto paid = paid_.find(it->second.payer);
        if (paid != paid_.end() && --paid->second == 0) paid_.erase(paid);
    }
    table_.erase(it);
}

void Limits::release(int64_t now) {
    // Held in the order they began to refuse; with one window for all, about the order they end.
    while (!held_.empty() && held_.front()->second.heldUntil <= now) {
        // Copied out because the splice changes the front. Clearing heldUntil and moving the entry
        // belong together: agesOf reads heldUntil to tell `held_` from `asked_`. A splice keeps
        // `age` valid.
        Table::iterator it = held_.front();
        it->second.heldUntil = 0;
        asked_.splice(asked_.end(), held_, it->second.age);
    }
}

// Only drops from `kept_` are counted in the answer, because makeRoom takes it to mean that room
// was gained in the table.
size_t Limits::dropSpent(int64_t now) {
    size_t dropped = 0;
    while (!kept_.empty() && now - kept_.front()->second.lastWrite >= kLongestWindow) {
        drop(kept_.front());
        ++dropped;
    }
    // Beside the table: they take no room in it, and go when they no longer count.
    while (!owned_.empty() && now - owned_.front()->second.lastWrite >= kLongestWindow) drop(owned_.front());
    while (!overflow_.empty() && now - overflow_.front()->second.lastWrite >= kLongestWindow) {
        drop(overflow_.front());
    }
    return dropped;
}

bool Limits::makeRoom(size_t count, int64_t now) {
    // With a ceiling of 100 and 99 in the table, asking for 2 pushes out one. The cheapest room
    // comes first: spent counters, then ended refusals, then the oldest of what was asked for.
    while (inTable() + count > ceiling_) {
        if (dropSpent(now) > 0) continue;
        release(now);
        // Every window of what is asked for is at most a day, so the one written longest ago
        // matters least; a wrong answer's counter that may still count, and one that is
        // refusing, never go: a request that needs a new counter then is refused instead.
        if (asked_.empty()) return false;
        drop(asked_.front());
    }
    return true;
}

// `kept` and `payer` matter only for a new counter; one that exists keeps its kind and its payer,
// and just moves to the end of its list. Map iterators stay valid as other keys come and go, so
// the lists can hold them.
Limits::Counter* Limits::written(const std::string& key, bool kept, int64_t now, const std::string& payer) {
    auto it = table_.find(key);
    if (it == table_.end()) {
        if (!makeRoom(1, now)) return nullptr;
        it = table_.emplace(key, Counter{}).first;
        it->second.kept = kept;
        if (kept && !payer.empty()) {
            it->second.payer = payer;
            // Counted once, when the counter is made, to match the single decrement in drop.
            ++paid_[payer];
        }
        Ages& ages = kept ? kept_ : asked_;
        it->second.age = ages.insert(ages.end(), it);
    } else {
        Ages& ages = agesOf(it->second);
        ages.splice(ages.end(), ages, it->second.age);
    }
    it->second.lastWrite = now;
    return &it->second;
}

size_t Limits::placeShare(bool ownPlace) const {
    // A ceiling of 200 gives 150 for an own place and 100 for another. The floor of 1 matters for
    // a ceiling of 1, where half would be 0.
    return std::max<size_t>(ownPlace ? ceiling_ - ceiling_ / 4 : ceiling_ / 2, 1);
}

Limits::Counter* Limits::failure(const std::string& key, bool owned, bool ownPlace, int64_t now,
                                 const std::string& payer) {
    auto it = table_.find(key);
    if (it != table_.end()) return written(key, it->second.kept, now, it->second.payer);
    // No room is asked for: inTable leaves these counters out, so they cannot push out any in the
    // table.
    if (owned) {
        it = table_.emplace(key, Counter{}).first;
        it->second.kept = it->second.owned = true;
        it->second.age = owned_.insert(owned_.end(), it);
        it->second.lastWrite = now;
        return &it->second;
    }
    // Spent counters must go before the share is measured, or they would fill it though they no
    // longer count.
    dropSpent(now);
    if (kept_.size() >= placeShare(ownPlace)) return nullptr;
    return written(key, true, now, payer);
}

void Limits::dropOlder(std::vector<int64_t>& times, int64_t window, int64_t now) {
    // Relies on the times being oldest first: everything before the first fresh one goes, and all
    // of them when none is fresh. A time exactly `window` old is already out.
    auto fresh = std::find_if(times.begin(), times.end(), [&](int64_t time) { return now - time < window; });
    times.erase(times.begin(), fresh);
}

void Limits::record(std::vector<int64_t>& times, int64_t now) {
    // At 64 times the oldest makes way, so a budget above kMostTimes could never be reached.
    if (times.size() >= kMostTimes) times.erase(times.begin());
    times.push_back(now);
}

// Two passes: the first only checks, so that a refusal under the last key leaves nothing recorded
// under the first.
bool Limits::allow(std::initializer_list<Budget> budgets, int64_t window, int64_t now) {
    std::lock_guard lock(mutex_);
    size_t missing = 0;
    for (auto& budget : budgets) {
        int used = 0;
        if (auto it = table_.find(budget.key); it != table_.end()) {
            // Erases for good, even when the request is then refused, so a key asked about with a
            // short window loses the times a longer one would still count.
            dropOlder(it->second.times, window, now);
            used = static_cast<int>(it->second.times.size());
        } else {
            ++missing;
        }
        if (used >= budget.most) return false;
    }
    if (!makeRoom(missing, now)) return false;
    for (auto& budget : budgets) {
        Counter* counter = written(budget.key, false, now);
        if (!counter) continue;
        record(counter->times, now);
        auto& times = counter->times;
        // It refuses now, until the first of its last `most` times leaves the window; held for
        // that long while such counters take at most a quarter of the table, so that floods of
        // refused names from many networks never fill it with them.
        bool refusing = budget.most > 0 && times.size() >= static_cast<size_t>(budget.most);
        // A counter already held may always extend its stay; the quarter limits only new ones.
        // Kept counters stand in other lists and must not be spliced from `asked_`.
        if (!counter->kept && refusing && (counter->heldUntil || held_.size() < ceiling_ / 4)) {
            // Must come before heldUntil is set, since a nonzero value means the entry is in
            // `held_` already.
            if (!counter->heldUntil) held_.splice(held_.end(), asked_, counter->age);
            // With times 10, 20, 30, `most` 3 and a window of 100, the refusal ends at 110, when
            // the 10 leaves. The maximum keeps a later end set earlier.
            counter->heldUntil = std::max(counter->heldUntil, times[times.size() - budget.most] + window);
        }
    }
    return true;
}

int64_t Limits::wait(const std::string& key, const Policy& policy, int64_t now) {
    std::lock_guard lock(mutex_);
    auto it = table_.find(key);
    if (it == table_.end() || it->second.failures == 0) return 0;
    // Forgiveness plays no part here, so a lockFor longer than forgiveAfter still runs its full
    // length.
    int64_t until = it->second.lastFailure + slowDelay(it->second.failures, policy);
    return std::max<int64_t>(0, until - now);
}

int Limits::failed(const std::string& key, const Policy& policy, int64_t now, const std::string& payer, bool ownPlace) {
    std::lock_guard lock(mutex_);
    Counter* counter = failure(key, false, ownPlace, now, payer);
    // 0 means that no counter could be made and nothing was counted.
    if (!counter) return 0;
    // Compares with the previous failure, so it must run before lastFailure is overwritten.
    if (counter->failures > 0 && now - counter->lastFailure > policy.forgiveAfter) counter->failures = 0;
    ++counter->failures;
    counter->lastFailure = now;
    return counter->failures;
}

int Limits::failuresOf(const Counter& counter, const Policy& policy, int64_t now) const {
    // Applies the same forgiveness as failed, but leaves the counter as it is.
    return counter.failures > 0 && now - counter.lastFailure > policy.forgiveAfter ? 0 : counter.failures;
}

// `room` is how many tries may be held at once, `failures` those still counted. Expects mutex_
// held by the caller.
int64_t Limits::holdTry(const std::string& key, const Policy& policy, int room, int failures, int64_t now) {
    if (auto it = table_.find(key); it != table_.end() && it->second.failures > 0) {
        int64_t until = it->second.lastFailure + slowDelay(it->second.failures, policy);
        if (until > now) return until - now;
    }
    auto held = trying_.find(key);
    int holding = held == trying_.end() ? 0 : held->second;
    // Were the ones held all to fail, this one would wait behind them.
    if (holding > 0 && holding >= room) {
        // The wait is what one more failure would bring, at least a second: with slowAfter 5, 2
        // failures give 1000, and 7 give 8000 if lockAt is above 8.
        return std::max<int64_t>(1000, slowDelay(std::max(failures + 1, policy.slowAfter), policy));
    }
    ++trying_[key];
    return 0;
}

int64_t Limits::hold(const std::string& key, const Policy& policy, int64_t now) {
    std::lock_guard lock(mutex_);
    auto it = table_.find(key);
    int failures = it == table_.end() ? 0 : failuresOf(it->second, policy, now);
    // With slowAfter 5 and 2 failures, three tries may be held at once and a fourth must wait.
    return holdTry(key, policy, policy.slowAfter - failures, failures, now);
}

int64_t Limits::hold(const std::string& key, const Policy& policy, const std::string& count, int most, int64_t window,
                     int64_t now) {
    std::lock_guard lock(mutex_);
    auto it = table_.find(key);
    int failures = it == table_.end() ? 0 : failuresOf(it->second, policy, now);
    int counted = 0;
    if (auto times = table_.find(count); times != table_.end()) {
        counted = static_cast<int>(std::count_if(times->second.times.begin(), times->second.times.end(),
                                                 [&](int64_t t) { return now - t < window; }));
    }
    // With `most` 10 and 8 counted there is room for 3: the third would be the eleventh, the first
    // past the budget.
    return holdTry(key, policy, most + 1 - counted, failures, now);
}

void Limits::letGo(const std::string& key) {
    std::lock_guard lock(mutex_);
    // The entry goes at zero, so `trying_` lists only keys held now; an unknown key is ignored.
    if (auto held = trying_.find(key); held != trying_.end() && --held->second <= 0) trying_.erase(held);
}

void Limits::keepBeside(const std::string& key, int64_t now) {
    std::lock_guard lock(mutex_);
    if (table_.contains(key)) return;
    dropSpent(now);
    // Makes room before adding, so the list never passes kOverflowKeys.
    if (overflow_.size() >= kOverflowKeys) drop(overflow_.front());
    auto it = table_.emplace(key, Counter{}).first;
    // agesOf tests `overflow` before `owned`, which is what leads it to `overflow_`. Later writes
    // under this key take failure's path for an existing counter, with no share or payer check.
    it->second.kept = it->second.owned = it->second.overflow = true;
    it->second.age = overflow_.insert(overflow_.end(), it);
    it->second.lastWrite = now;
}

void Limits::succeeded(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (auto it = table_.find(key); it != table_.end()) {
        // Only the failures are cleared; the recorded times stay, so success does not refill a
        // budget.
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

void Limits::spend(const std::string& key, int64_t now, const std::string& payer, bool ownPlace) {
    std::lock_guard lock(mutex_);
    if (Counter* counter = failure(key, false, ownPlace, now, payer)) record(counter->times, now);
}

void Limits::spendOwned(const std::string& key, int64_t now) {
    std::lock_guard lock(mutex_);
    if (Counter* counter = failure(key, true, true, now, "")) record(counter->times, now);
}

bool Limits::reserveOwned(const std::string& key, int most, int64_t window, int64_t now) {
    std::lock_guard lock(mutex_);
    if (auto it = table_.find(key); it != table_.end()) {
        auto& times = it->second.times;
        if (std::count_if(times.begin(), times.end(), [&](int64_t t) { return now - t < window; }) >= most) {
            return false;
        }
    }
    // failure always yields a counter for an owned key, so a true answer means the try was
    // recorded.
    if (Counter* counter = failure(key, true, true, now, "")) record(counter->times, now);
    return true;
}

bool Limits::reserve(const std::string& key, int most, int64_t window, int64_t now, const std::string& payer,
                     bool ownPlace) {
    std::lock_guard lock(mutex_);
    if (auto it = table_.find(key); it != table_.end()) {
        auto& times = it->second.times;
        if (std::count_if(times.begin(), times.end(), [&](int64_t t) { return now - t < window; }) >= most) {
            return false;
        }
    }
    Counter* counter = failure(key, false, ownPlace, now, payer);
    // Unlike spend, which then records nothing and says nothing, this tells the caller that no
    // place was found.
    if (!counter) return false;
    record(counter->times, now);
    return true;
}

void Limits::giveBack(const std::string& key, int64_t at) {
    std::lock_guard lock(mutex_);
    auto it = table_.find(key);
    if (it == table_.end()) return;
    auto& times = it->second.times;
    // Searches from the latest and removes one entry only, so equal times from other tries stay. A
    // reverse iterator's base is one past its element, hence the std::next: in 10, 20, 20 it
    // erases the last 20.
    if (auto found = std::find(times.rbegin(), times.rend(), at); found != times.rend()) {
        times.erase(std::next(found).base());
    }
}

size_t Limits::payerShare() {
    std::lock_guard lock(mutex_);
    // A ceiling of 200000 gives 500; one of 10000 would give 25, so 64 applies.
    return std::max<size_t>(ceiling_ / 400, 64);
}

// Reserves nothing: the answer describes the table at this moment, and another request may take
// the place before it is written.
bool Limits::canCount(std::initializer_list<std::string> keys, bool ownPlace, int64_t now, const std::string& payer,
                      size_t payerMost) {
    std::lock_guard lock(mutex_);
    size_t missing = 0;
    for (auto& key : keys) missing += !table_.contains(key);
    if (missing == 0) return true;
    dropSpent(now);
    release(now);
    // Looked up after dropSpent, which can erase the payer's entry and would leave an earlier
    // iterator dangling.
    auto found = payer.empty() ? paid_.end() : paid_.find(payer);
    size_t paid = found == paid_.end() ? 0 : found->second;
    if (!payer.empty()) {
        size_t most = payerMost > 0 ? payerMost : std::max<size_t>(ceiling_ / 400, 64);
        if (paid + missing > most) return false;
    }
    // The new ones must also find room beside what may not be pushed out.
    if (kept_.size() + missing <= placeShare(ownPlace) && kept_.size() + held_.size() + missing <= ceiling_) {
        return true;
    }
    // The share is full: those who filled it wait; anyone else's try is counted against what
    // it guesses, and its place is not.
    return !payer.empty() && paid == 0;
}

bool Limits::has(const std::string& key) {
    std::lock_guard lock(mutex_);
    return table_.contains(key);
}

void Limits::forget(const std::string& prefix) {
    std::lock_guard lock(mutex_);
    // Keys sharing a prefix are neighbours in the ordered map, so the walk stops at the first that
    // differs. The iterator steps on before drop erases its entry; an empty prefix drops
    // everything.
    for (auto it = table_.lower_bound(prefix); it != table_.end() && it->first.starts_with(prefix);) drop(it++);
}

size_t Limits::size() {
    std::lock_guard lock(mutex_);
    return inTable();
}

size_t Limits::owned() {
    std::lock_guard lock(mutex_);
    // Counters from keepBeside carry the `owned` flag too, but stand in `overflow_` and are not
    // counted here.
    return owned_.size();
}

size_t Limits::kept() {
    std::lock_guard lock(mutex_);
    return kept_.size();
}

size_t Limits::ceiling() {
    std::lock_guard lock(mutex_);
    return ceiling_;
}

HeldTries::~HeldTries() {
    // Lets go once for each key added, so a key belongs here only after hold answered 0 for it.
    // The Limits must outlive this object.
    for (auto& key : keys_) limits_.letGo(key);
}

bool HeldTries::holds(const std::string& key) const {
    return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
}

}  // namespace tolvane_server
