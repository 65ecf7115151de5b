#include "Lanes.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <limits>
#include <map>

#include "Crypto.h"

namespace tolvane_server {

namespace {

using Clock = Turns::Clock;

// A share's place in an index: its use on the scale that does not fade, and its serial
// number for ties.
using Place = std::pair<double, uint64_t>;
using OrderStatistic = __gnu_pbds::tree<Place, __gnu_pbds::null_type, std::less<Place>, __gnu_pbds::rb_tree_tag,
                                        __gnu_pbds::tree_order_statistics_node_update>;

}  // namespace

struct Turns::State {
    static constexpr double kNone = -std::numeric_limits<double>::infinity();
    // Use below this has faded away: its sender is forgotten.
    static constexpr double kFaded = 0.001;

    struct Share {
        const std::string* name = nullptr;
        uint64_t serial = 0;
        double spent = 0;  // seconds of the lane it used, as of `at`
        double owed = 0;   // seconds it owes besides, as of `at`
        // An account's: what of `owed` its own requests from the network `madeOn` do not owe
        // (the place that signed it up, see owe), as of `at`.
        double spared = 0;
        std::string madeOn;
        // An account's: its own first request from `madeOn` has not been taken yet (see
        // sparedOf).
        bool fresh = false;
        Clock::time_point at;
        int waiting = 0, running = 0;
        // Where it stands in the indexes, while it is in one.
        std::optional<Place> idlePlace, waitingPlace;
    };
    struct Job {
        uint64_t ticket = 0;
        std::vector<Share*> shares;
    };
    using Queues = std::unordered_map<std::string, std::deque<Job>>;

    Newcomers newcomers;
    Clock::time_point epoch;
    std::unordered_map<std::string, Share> shares;
    uint64_t serials = 0;
    // Jobs waiting, by sender (its keys joined), each sender's in arrival order.
    Queues queues;
    size_t waiting = 0;
    uint64_t tickets = 0;
    std::unordered_map<uint64_t, std::vector<Share*>> running;  // by ticket
    // The senders with a job waiting, by the use that sets a newcomer's floor (what they owe
    // left out); the idle ones (nothing waiting or running), by their use and debt together.
    OrderStatistic waitingByUse;
    std::map<Place, Share*> idleByUse;

    double halves(Clock::time_point t) const { return std::chrono::duration<double>(t - epoch) / kHalfLife; }
    double scaled(double seconds, Clock::time_point at) const {
        return seconds > 0 ? std::log2(seconds) + halves(at) : kNone;
    }
    double unscaled(double place, Clock::time_point now) const {
        return place == kNone ? 0 : std::exp2(place - halves(now));
    }

    static double faded(double seconds, const Share& share, Clock::time_point now) {
        if (seconds == 0) return 0;
        double gone = std::chrono::duration<double>(now - share.at) / kHalfLife;
        return seconds * std::exp2(-gone);
    }
    static void fade(Share& share, Clock::time_point now) {
        share.spent = faded(share.spent, share, now);
        share.owed = faded(share.owed, share, now);
        share.spared = faded(share.spared, share, now);
        share.at = now;
    }
    static double levelOf(const Share& share, Clock::time_point now) {
        return faded(share.spent + share.owed, share, now);
    }

    // A share is taken out of its index before it changes and put back after (see place).
    void unplace(Share& share) {
        if (share.idlePlace) idleByUse.erase(*share.idlePlace);
        if (share.waitingPlace) waitingByUse.erase(*share.waitingPlace);
        share.idlePlace.reset();
        share.waitingPlace.reset();
    }
    void place(Share& share) {
        if (share.waiting > 0) {
            share.waitingPlace = Place{scaled(share.spent, share.at), share.serial};
            waitingByUse.insert(*share.waitingPlace);
        } else if (share.running == 0) {
            share.idlePlace = Place{scaled(share.spent + share.owed, share.at), share.serial};
            idleByUse.emplace(*share.idlePlace, &share);
        }
    }

    // The share of `key`, made when it is new: in the place of the lightest idle one when the
    // table is full.
    Share& shareOf(const std::string& key) {
        auto found = shares.find(key);
        if (found != shares.end()) return found->second;
        if (shares.size() >= kMaxShares && !idleByUse.empty()) dropLightestIdle();
        auto [made, _] = shares.try_emplace(key);
        made->second.name = &made->first;
        made->second.serial = ++serials;
        return made->second;
    }

    void dropLightestIdle() {
        const Share* share = idleByUse.begin()->second;
        idleByUse.erase(idleByUse.begin());
        shares.erase(shares.find(*share->name));
    }

    // Lets go of the idle senders whose use has faded away: they come back as newcomers.
    void forget(Clock::time_point now) {
        const double faded = std::log2(kFaded) + halves(now);
        while (!idleByUse.empty() && idleByUse.begin()->first.first < faded) dropLightestIdle();
    }

    // The median use of the senders with a job waiting (the lower of the two middle ones;
    // with Newcomers::atLightest, the least); 0 when there are none. The job's own senders are
    // out of the index while it is queued.
    double newcomerFloor(Clock::time_point now) const {
        if (waitingByUse.empty()) return 0;
        size_t rank = newcomers == Newcomers::atLightest ? 0 : (waitingByUse.size() - 1) / 2;
        return unscaled(waitingByUse.find_by_order(rank)->first, now);
    }

    struct Weighed {
        int running = 0;      // 0 or 1: whether one of its senders has a job running
        double level = 0;     // the heavier of its senders' use
        double lighter = 0;   // the lighter's
        uint64_t ticket = 0;  // its age
    };
    // Levels a microsecond apart tie: a newcomer started at a waiting sender's level is not
    // put before her by the rounding of their fading. Senders tied on the heavier share (many
    // networks of one account, many places naming one account) go by the lighter: each
    // network's own use, then the older job.
    static bool before(const Weighed& a, const Weighed& b) {
        if (a.running != b.running) return a.running < b.running;
        if (std::abs(a.level - b.level) > 1e-6) return a.level < b.level;
        if (std::abs(a.lighter - b.lighter) > 1e-6) return a.lighter < b.lighter;
        return a.ticket < b.ticket;
    }
    // The account of a job that is its own request from the network that signed it up; null
    // for any other job.
    static Share* madeHere(const Job& job) {
        if (job.shares.size() != 2) return nullptr;
        Share& account = *job.shares[1];
        if (!account.name->starts_with("a ") || account.madeOn.empty() || account.madeOn != *job.shares[0]->name) {
            return nullptr;
        }
        return &account;
    }
    // An account's own request from the network that signed it up owes nothing for that
    // sign-up, on either share. Its first there (her first sign-in) owes nothing either of what
    // the network owes for the other accounts it signed up: a family's or a school's sign-ups
    // from one address do not hold each other's. From the second on it owes them again, so a
    // network that signs up many accounts and keeps sending from them pays for every one.
    struct Spared {
        double account = 0;     // taken off each share's level
        bool ownFirst = false;  // the network's share counts its use alone
    };
    static Spared sparedOf(const Job& job, Clock::time_point now) {
        const Share* account = madeHere(job);
        if (!account) return {};
        return {faded(account->spared, *account, now), account->fresh};
    }
    static Weighed weigh(const Job& job, Clock::time_point now) {
        Weighed weighed{0, 0, std::numeric_limits<double>::infinity(), job.ticket};
        Spared spared = sparedOf(job, now);
        for (Share* share : job.shares) {
            double level = spared.ownFirst && share == job.shares[0]
                               ? faded(share->spent, *share, now)
                               : std::max(levelOf(*share, now) - spared.account, 0.0);
            weighed.running = std::max(weighed.running, std::min(share->running, 1));
            weighed.level = std::max(weighed.level, level);
            weighed.lighter = std::min(weighed.lighter, level);
        }
        return weighed;
    }

    // The queue of the sender whose oldest job goes next; a sender's jobs share their keys,
    // so only the oldest of each is weighed, not every job of a pile of hundreds. Some job
    // waits.
    Queues::iterator pick(Clock::time_point now) {
        auto best = queues.end();
        Weighed bestWeighed;
        for (auto it = queues.begin(); it != queues.end(); ++it) {
            Weighed weighed = weigh(it->second.front(), now);
            if (best == queues.end() || before(weighed, bestWeighed)) {
                best = it;
                bestWeighed = weighed;
            }
        }
        return best;
    }

    static std::string queueOf(const std::vector<Share*>& shares) {
        std::string queue;
        for (const Share* share : shares) queue += *share->name + '\n';
        return queue;
    }
};

Turns::Turns(Newcomers newcomers, Clock::time_point epoch) : state_(std::make_unique<State>()) {
    state_->newcomers = newcomers;
    state_->epoch = epoch;
}

Turns::~Turns() = default;

uint64_t Turns::add(const Sender& sender, Clock::time_point now) {
    auto& s = *state_;
    s.forget(now);
    std::vector<std::string> keys = {"n " + sender.network};
    // A request naming an account from a place that never signed in to it takes its turns
    // with the others doing so, apart from the account's own.
    if (!sender.account.empty()) keys.push_back((sender.ownPlace ? "a " : "g ") + sender.account);
    State::Job job{++s.tickets, {}};
    // Out of the indexes while they change: no longer idle, none is let go for the other.
    for (auto& key : keys) {
        State::Share& share = s.shareOf(key);
        s.unplace(share);
        job.shares.push_back(&share);
    }
    double floor = -1;
    for (State::Share* share : job.shares) {
        if (share->waiting == 0 && share->running == 0) {
            if (floor < 0) floor = s.newcomerFloor(now);
            State::fade(*share, now);
            share->spent = std::max(share->spent, floor);
        }
        ++share->waiting;
    }
    for (State::Share* share : job.shares) s.place(*share);
    std::string queue = State::queueOf(job.shares);
    uint64_t ticket = job.ticket;
    s.queues[queue].push_back(std::move(job));
    ++s.waiting;
    return ticket;
}

std::optional<uint64_t> Turns::next(Clock::time_point now) {
    auto& s = *state_;
    if (s.waiting == 0) return std::nullopt;
    auto queue = s.pick(now);
    State::Job job = std::move(queue->second.front());
    queue->second.pop_front();
    if (queue->second.empty()) s.queues.erase(queue);
    --s.waiting;
    if (State::Share* account = State::madeHere(job)) account->fresh = false;
    for (State::Share* share : job.shares) {
        s.unplace(*share);
        --share->waiting;
        ++share->running;
        s.place(*share);
    }
    s.running.emplace(job.ticket, std::move(job.shares));
    return job.ticket;
}

bool Turns::aside(uint64_t ticket, Clock::time_point now) {
    auto& s = *state_;
    auto found = s.running.find(ticket);
    if (found == s.running.end() || s.waiting == 0) return false;
    State::Job job{ticket, found->second};
    // Weighed as though it had not begun: its use so far is charged when it ends, and its own
    // turn does not count as its senders' job running. It keeps its turn on a tie.
    for (State::Share* share : job.shares) --share->running;
    State::Weighed own = State::weigh(job, now);
    own.ticket = 0;
    auto best = s.pick(now);
    bool steps = State::before(State::weigh(best->second.front(), now), own);
    for (State::Share* share : job.shares) ++share->running;
    if (!steps) return false;
    s.running.erase(found);
    for (State::Share* share : job.shares) {
        s.unplace(*share);
        --share->running;
        ++share->waiting;
        s.place(*share);
    }
    // Older than every other job of its sender: first in its queue.
    s.queues[State::queueOf(job.shares)].push_front(std::move(job));
    ++s.waiting;
    return true;
}

void Turns::done(uint64_t ticket, double seconds, Clock::time_point now) {
    auto& s = *state_;
    auto job = s.running.find(ticket);
    if (job == s.running.end()) return;
    for (State::Share* share : job->second) {
        s.unplace(*share);
        --share->running;
        State::fade(*share, now);
        share->spent += seconds;
        s.place(*share);
    }
    s.running.erase(job);
    s.forget(now);
}

void Turns::owe(const Sender& sender, double seconds, Clock::time_point now, bool sparesItsPlace) {
    auto& s = *state_;
    s.forget(now);
    std::vector<std::string> keys = {"n " + sender.network};
    // The account's debt goes with it to any network, whichever of its turns it takes there.
    if (!sender.account.empty()) keys.insert(keys.end(), {"a " + sender.account, "g " + sender.account});
    for (auto& key : keys) {
        State::Share& share = s.shareOf(key);
        s.unplace(share);
        State::fade(share, now);
        share.owed += seconds;
        if (sparesItsPlace && key[0] == 'a') {
            if (share.madeOn != keys[0]) share.spared = 0;
            share.spared += seconds;
            share.madeOn = keys[0];
            share.fresh = true;
        }
        s.place(share);
    }
}

size_t Turns::waiting() const { return state_->waiting; }
size_t Turns::remembered() const { return state_->shares.size(); }

namespace {

Clock::time_point (*laneClock)() = nullptr;
std::function<void(WorkLane, const Sender&)> turnWatcher;

Clock::time_point laneNow() { return laneClock ? laneClock() : Clock::now(); }

}  // namespace

void setLaneClock(Clock::time_point (*now)()) { laneClock = now; }

void setTurnWatcher(std::function<void(WorkLane, const Sender&)> watcher) { turnWatcher = std::move(watcher); }

FairLane::FairLane(Turns::Newcomers newcomers) : turns_(newcomers, laneNow()) {}

FairLane::~FairLane() { stop(); }

namespace {

// The job this thread runs, for betweenPieces: its lane (none unless that lane lets jobs step
// aside), its ticket, and the lane's time it has used so far.
struct Running {
    FairLane* lane = nullptr;
    uint64_t ticket = 0;
    Clock::time_point since;
    double used = 0;
};
thread_local Running current;

}  // namespace

void FairLane::start(int threads, int firstWorker, int niceness, const std::function<void()>& onThread, int spare) {
    free_ = threads;
    spare_ = spare;
    for (int i = 0; i < threads + spare; ++i) {
        threads_.emplace_back([this, worker = firstWorker + i, niceness, onThread] {
            if (niceness > 0) setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), niceness);
            if (onThread) onThread();
            for (;;) {
                uint64_t ticket = 0;
                std::function<void(int)> job;
                {
                    std::unique_lock lock(mutex_);
                    ++idle_;
                    ready_.wait(lock, [&] {
                        return (free_ > 0 && turns_.waiting() > 0) || (stopping_ && turns_.waiting() == 0);
                    });
                    --idle_;
                    auto next = turns_.next(laneNow());
                    if (!next) return;
                    --free_;
                    waiting_ = turns_.waiting();
                    // A job that stepped aside goes on on its own thread.
                    if (auto halfway = halfway_.find(*next); halfway != halfway_.end()) {
                        halfway->second = true;
                        resumed_.notify_all();
                        continue;
                    }
                    ticket = *next;
                    auto found = jobs_.find(ticket);
                    job = std::move(found->second);
                    jobs_.erase(found);
                }
                current = {spare_ > 0 ? this : nullptr, ticket, laneNow(), 0};
                job(worker);
                auto ended = laneNow();
                double used = current.used + std::chrono::duration<double>(ended - current.since).count();
                current = {};
                {
                    std::lock_guard lock(mutex_);
                    turns_.done(ticket, used, ended);
                    ++free_;
                }
                ready_.notify_one();
            }
        });
    }
}

void FairLane::betweenPieces() {
    if (current.lane) current.lane->stepAside();
}

void FairLane::stepAside() {
    std::unique_lock lock(mutex_);
    // Another job may start in its place only on a thread that waits for one.
    if (idle_ == 0) return;
    auto now = laneNow();
    if (!turns_.aside(current.ticket, now)) return;
    current.used += std::chrono::duration<double>(now - current.since).count();
    halfway_[current.ticket] = false;
    ++free_;
    waiting_ = turns_.waiting();
    ready_.notify_one();
    resumed_.wait(lock, [&] { return halfway_.at(current.ticket); });
    halfway_.erase(current.ticket);
    current.since = laneNow();
}

void FairLane::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (auto& thread : threads_) thread.join();
    threads_.clear();
}

bool FairLane::submit(const Sender& sender, std::function<void(int)> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return false;
        jobs_.emplace(turns_.add(sender, laneNow()), std::move(job));
        waiting_ = turns_.waiting();
    }
    ready_.notify_one();
    return true;
}

void FairLane::owe(const Sender& sender, double seconds, bool sparesItsPlace) {
    std::lock_guard lock(mutex_);
    turns_.owe(sender, seconds, laneNow(), sparesItsPlace);
}

bool FairLane::stalled() const {
    return waiting_.load(std::memory_order_relaxed) > 0 && idle_.load(std::memory_order_relaxed) > 0;
}

void Lanes::start(int workers, int hashingWorkers, int pictureWorkers, std::function<bool()> answersWaiting) {
    ordinary_.start(workers, 0, 0);
    // A burst of password hashes must not take the processor from everyone else's requests:
    // between slices a hash steps aside while an ordinary request waits for a processor.
    hashing_.start(hashingWorkers, workers, 10, [this, answersWaiting] {
        // A hash's moments aside end when asked, not some 50 microseconds later.
        prctl(PR_SET_TIMERSLACK, 5000UL, 0, 0, 0);
        setRequestWaiting(
            [this, answersWaiting] { return ordinary_.stalled() || (answersWaiting && answersWaiting()); });
    });
    // Nor may pictures, and however many come at once they take only their own lane's threads.
    // A request's pictures are each a turn: between two, it steps aside for a sender that goes
    // before it, so a light sender waits for the pictures being decoded, not for whole requests.
    pictures_.start(pictureWorkers, workers + hashingWorkers, 10, {}, pictureWorkers);
}

void Lanes::stop() {
    ordinary_.stop();
    hashing_.stop();
    pictures_.stop();
}

template <class Self>
auto& Lanes::lane(Self& self, WorkLane which) {
    switch (which) {
        case WorkLane::hashing: return self.hashing_;
        case WorkLane::pictures: return self.pictures_;
        case WorkLane::ordinary: break;
    }
    return self.ordinary_;
}

bool Lanes::submit(WorkLane which, const Sender& sender, std::function<void(int)> job) {
    if (turnWatcher) {
        job = [which, sender, job = std::move(job)](int worker) {
            turnWatcher(which, sender);
            job(worker);
        };
    }
    return lane(*this, which).submit(sender, std::move(job));
}

size_t Lanes::waiting(WorkLane which) const { return lane(*this, which).waiting(); }

void Lanes::newcomer(const std::string& network, const std::string& account) {
    // Her own sign-in where she signed up is no throwaway's: it owes nothing, whoever else
    // signed up from her address before her. A picture sent
    // from there does, as from anywhere: the lane cannot tell her from a crowd of accounts
    // each posting from the network that made it, and their pictures would hold hers for
    // minutes.
    hashing_.owe({network, account}, kNewcomerDebt.count(), true);
    pictures_.owe({network, account}, kNewcomerDebt.count());
}

}  // namespace tolvane_server
