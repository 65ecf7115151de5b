#pragma once
// The lanes a request waits in for a worker, and the order of their turns. See the section on
// the lanes in docs/architecture.md: who pays for a request, and what a stranger can and
// cannot cost anyone else.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tolvane_server {

// Who sends a job: the client's network (an IPv4 address, an IPv6 /64), and the account the
// request speaks for or names (empty: none). A request that names an account from a place
// that never signed in to it (`ownPlace` false: a sign-in from a new phone, or a stranger's
// guess at her password) takes its turns with the others that name that account from
// elsewhere, never with the account's own requests.
struct Sender {
    std::string network;
    std::string account;
    bool ownPlace = true;
};

// The order of one lane's turns: no threads and no clock of its own (each call says when it
// is), so that a table of senders and jobs shows the order they are taken in.
//
// The next job is the oldest of the sender who has used the lane least of late, and a sender
// with a job running waits behind every sender with none. A sender is a network and an account
// at once, and is held back by whichever of the two has used more: many accounts on one
// network share its turns, and so do many networks of one account (or the many places that
// guess at one account). The time a job takes (kept or refused, whatever it did) is charged to
// both, and fades by half every kHalfLife. Held back alike, senders go by the lighter share.
//
// A sender with nothing waiting or running comes in no lower than the median use of the
// senders waiting: a stream of fresh accounts and networks queues behind the people already
// waiting, not before them, while one heavy sender (an account on many networks) is a single
// voice in that median and cannot lift newcomers to his own level. What a network owes besides
// (see owe) counts toward its place in line but not toward that median.
//
// Where accounts cost nothing to make, that median keeps a crowd of them behind the people
// waiting. Where a sender is a network alone (the ordinary lane), a newcomer starts instead at
// the lightest of those waiting: behind whoever waits at that level already, before every
// heavier one, so a request from a network that holds nothing is taken next however many
// requests one network or thirty have queued, and fresh networks still queue behind her.
//
// Each call costs the same however many senders are remembered: a sender's use is kept on a
// scale that does not fade (its logarithm plus the time it was kept at, in half-lives), so the
// senders waiting stand in an order statistic and the idle ones in the order they fade out in,
// and both are updated one sender at a time.
class Turns {
  public:
    using Clock = std::chrono::steady_clock;
    enum class Newcomers { atMedian, atLightest };
    static constexpr std::chrono::seconds kHalfLife{60};
    // Senders remembered at most; past it, a newcomer takes the place of the lightest idle one.
    static constexpr size_t kMaxShares = 1 << 16;

    explicit Turns(Newcomers newcomers = Newcomers::atMedian, Clock::time_point epoch = Clock::now());
    ~Turns();
    Turns(const Turns&) = delete;
    Turns& operator=(const Turns&) = delete;

    // Queues a job; answers its ticket.
    uint64_t add(const Sender& sender, Clock::time_point now);
    // The ticket of the job whose turn it is (it runs from now on); none while none waits.
    std::optional<uint64_t> next(Clock::time_point now);
    // Between two pieces of a running job (the pictures of one request): true when a job
    // waits that goes before it, weighed as it stood when it began (its use so far is not
    // charged yet, a tie keeps its turn). It then waits again, first of its sender's jobs,
    // until next() gives it back; its use is charged once, by done().
    bool aside(uint64_t ticket, Clock::time_point now);
    // A job next() gave ended after `seconds` of the lane.
    void done(uint64_t ticket, double seconds, Clock::time_point now);
    // Puts `seconds` of the lane on the sender's network's share and on its account's (when it
    // names one: wherever the account is used from, its own places or elsewhere), as though
    // each had used them: it fades like use, but lifts no newcomer's start. With
    // `sparesItsPlace`, the account's own requests from that network (`ownPlace`) do not owe
    // it, on either share, and the first of them owes nothing of what the network owes for its
    // other accounts either: from the second on those count again, as the account's debt does
    // wherever else it is used from.
    void owe(const Sender& sender, double seconds, Clock::time_point now, bool sparesItsPlace = false);

    size_t waiting() const;
    // Senders whose use is still remembered.
    size_t remembered() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Threads that take jobs in the order of a Turns.
class FairLane {
  public:
    explicit FairLane(Turns::Newcomers newcomers = Turns::Newcomers::atMedian);
    ~FairLane();

    // `threads` threads numbered from `firstWorker`; `niceness` above 0 lets them give way to
    // the others' for the processor; `onThread` runs first on each. With `spare` threads
    // besides, a job may step aside between its pieces (see betweenPieces) for one that goes
    // before it: still at most `threads` jobs run at once, and at most `spare` wait halfway.
    void start(int threads, int firstWorker, int niceness, const std::function<void()>& onThread = {}, int spare = 0);
    // Finishes the queued jobs, then ends the threads.
    void stop();
    // False once stopping.
    bool submit(const Sender& sender, std::function<void(int)> job);
    void owe(const Sender& sender, double seconds, bool sparesItsPlace = false);
    // True while a job waits with a thread woken for it that has not taken it yet: that
    // thread waits for a processor. Read without the lock.
    bool stalled() const;
    // Jobs queued and not yet taken by a thread.
    size_t waiting() const { return waiting_.load(std::memory_order_relaxed); }

    // Called by a job between two of its pieces (before each picture it decodes): on a lane
    // with spare threads, it waits there while a job that goes before it runs in its place.
    // Elsewhere, nothing.
    static void betweenPieces();

  private:
    void stepAside();

    std::mutex mutex_;
    std::condition_variable ready_, resumed_;
    bool stopping_ = false;
    int free_ = 0;  // jobs that may start or go on now
    int spare_ = 0;
    std::unordered_map<uint64_t, bool> halfway_;  // by ticket: the jobs that stepped aside, true once given back
    Turns turns_;
    std::unordered_map<uint64_t, std::function<void(int)>> jobs_;  // by ticket, while waiting
    std::atomic<size_t> waiting_{0};
    std::atomic<int> idle_{0};
    std::vector<std::thread> threads_;
};

// The lanes a request may take. Work that a client can make long (a password's hash, a
// picture's decoding) has lanes of its own, a few threads each that give way to the others'
// for the processor, so that it never holds every worker.
enum class WorkLane { ordinary, hashing, pictures };

// For tests, set while no lane runs: the clock the lanes' threads read (steady_clock's while
// none is set), so that a test says what each job costs instead of the machine's load; and a
// hook told of each job as its turn comes, with its lane and sender (two jobs taken at once on
// two threads may be told in either order).
void setLaneClock(Turns::Clock::time_point (*now)());
void setTurnWatcher(std::function<void(WorkLane, const Sender&)> watcher);

// The server's three lanes. Ordinary requests take turns by network alone (a newcomer at the
// lightest); the hashing and pictures' lanes by network and account (a newcomer at the median),
// their threads at nice 10. A request's pictures are each a turn of their own: between two, it
// steps aside for a sender that goes before it.
class Lanes {
  public:
    // Threads the lanes start, worker numbers for each: the pictures' lane keeps as many
    // spare as it runs, for a job that steps aside between its pictures.
    static int threads(int workers, int hashingWorkers, int pictureWorkers) {
        return workers + hashingWorkers + 2 * pictureWorkers;
    }

    // A network that has just signed an account up, and that account, each owe the hashing
    // and pictures' lanes this, as though they had used them that long (fading as use does):
    // throwaway accounts go behind the people already using the lanes, from the network they
    // were made on and from any other alike, a fresh one with no history included. On the
    // hashing lane the account's own place there (her device on the network that signed her
    // up) owes nothing for her sign-up, and her first request from there nothing for the
    // others signed up there: her sign-in right after it waits for no stranger.
    static constexpr std::chrono::seconds kNewcomerDebt{30};

    // Workers are numbered from 0: the ordinary lane's, then the hashing lane's, then the
    // pictures'. `answersWaiting` tells whether an answer waits to be sent: a hash steps aside
    // for it as for an ordinary request waiting for its worker.
    void start(int workers, int hashingWorkers, int pictureWorkers, std::function<bool()> answersWaiting);
    void stop();
    // False once stopping.
    bool submit(WorkLane which, const Sender& sender, std::function<void(int)> job);
    void newcomer(const std::string& network, const std::string& account);
    size_t waiting(WorkLane which) const;

  private:
    // The lane `which` names, of a Lanes or a const one.
    template <class Self>
    static auto& lane(Self& self, WorkLane which);

    FairLane ordinary_{Turns::Newcomers::atLightest}, hashing_, pictures_;
};

}  // namespace tolvane_server
