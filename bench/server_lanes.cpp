// What a lane's turn costs against how many senders it remembers: the work under the lane's
// lock for one job (queued, taken, ended), with 100 to 65,536 senders remembered (one /48 gives
// a stranger 65,536 networks, and one short request from each a minute keeps them
// remembered). Target: the largest table / the smallest <= 1.5. The lane's lock is the one the
// event thread takes to queue every request.
//
// Each table is filled with senders that each ran one job a moment ago; then jobs come from 64
// senders at work, 16 of them waiting at any time, and every eighth from a sender never seen
// (at the table's bound it takes the place of the lightest idle one). Medians over interleaved
// rounds.

#include <chrono>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "Lanes.h"
#include "bench/BenchSupport.h"

namespace {

using tolvane_server::Sender;
using tolvane_server::Turns;
using Clock = Turns::Clock;

constexpr int kRounds = 5;
constexpr int kJobs = 200000;

// Seconds per job on a lane remembering `remembered` senders.
double perJob(size_t remembered, int round) {
    Turns lane(Turns::Newcomers::atMedian, Clock::time_point{});
    auto at = Clock::time_point{} + std::chrono::hours(1);
    const auto step = std::chrono::microseconds(100);
    for (size_t i = 0; i < remembered; ++i) {
        lane.add({"f" + std::to_string(i), ""}, at);
        uint64_t ticket = *lane.next(at);
        lane.done(ticket, 0.05, at);
        at += std::chrono::microseconds(1);
    }
    std::vector<Sender> active;
    for (int i = 0; i < 64; ++i) active.push_back({"w" + std::to_string(i), "a" + std::to_string(i % 48)});
    std::deque<uint64_t> running;
    size_t fresh = 0;
    // Sixteen waiting and two running before the clock starts.
    for (int i = 0; i < 18; ++i) lane.add(active[static_cast<size_t>(i)], at);
    for (int i = 0; i < 2; ++i) running.push_back(*lane.next(at));
    auto start = Clock::now();
    for (int job = 0; job < kJobs; ++job) {
        at += step;
        const Sender sender = job % 8 == 7 ? Sender{"r" + std::to_string(round) + "-" + std::to_string(fresh++), ""}
                                           : active[static_cast<size_t>(job) % active.size()];
        lane.add(sender, at);
        lane.done(running.front(), 2e-4, at);
        running.pop_front();
        running.push_back(*lane.next(at));
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (lane.remembered() > Turns::kMaxShares) std::abort();
    return seconds / kJobs;
}

}  // namespace

int main() {
    const std::vector<size_t> sizes = {100, 1000, 10000, 65536};
    std::vector<std::vector<double>> times(sizes.size());
    std::vector<double> ratios;
    for (int round = 0; round < kRounds; ++round) {
        for (size_t i = 0; i < sizes.size(); ++i) times[i].push_back(perJob(sizes[i], round));
        ratios.push_back(times.back().back() / times.front().back());
    }
    std::printf("a lane's work for one job (queued, taken, ended), medians of %d rounds of %d jobs:\n", kRounds, kJobs);
    for (size_t i = 0; i < sizes.size(); ++i) {
        std::printf("  %6zu senders remembered: %.3f us a job (min %.3f, max %.3f)\n", sizes[i],
                    bench::median(times[i]) * 1e6, bench::minOf(times[i]) * 1e6, bench::maxOf(times[i]) * 1e6);
    }
    double ratio = bench::median(ratios);
    std::printf("lane cost per job, 65,536 senders remembered / 100: %.2f (rounds %.2f..%.2f) (target <= 1.50)\n",
                ratio, bench::minOf(ratios), bench::maxOf(ratios));
    std::printf("target met: %s\n", ratio <= 1.5 ? "yes" : "no");
    return 0;
}
