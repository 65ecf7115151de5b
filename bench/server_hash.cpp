// The server's password hash beside busy neighbours on its processor, against the library's
// PBKDF2 in the same rounds (targets <= 1.2). The hashing lane's threads run at nice 10; here
// one such thread checks a wrong password (no memo: a full hash at the server's strength) on
// one processor shared with 0, 1 and 2 threads at nice 0 that never stop, as other work of the
// host or of the server would. A hash that gives its processor away between slices takes many
// times the library's time there, though alone it matches it.
//
// Every thread of a measurement is pinned to one processor: the first the benchmark may run
// on (run it under taskset to choose it). The figures are medians over interleaved rounds.

#include <openssl/evp.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Crypto.h"
#include "Settings.h"
#include "bench/BenchSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;

int firstAllowedCpu() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set)) return cpu;
    }
    return 0;
}

void pinAndNice(int cpu, int niceness) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), niceness);
}

// Seconds `work` takes on a nice-10 thread pinned to `cpu`.
double timedAtNice10(int cpu, const std::function<void()>& work) {
    double seconds = 0;
    std::thread([&] {
        pinAndNice(cpu, 10);
        auto start = Clock::now();
        work();
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }).join();
    return seconds;
}

}  // namespace

int main() {
    const int cpu = firstAllowedCpu();
    const int iterations = tolvane_server::Settings{}.hashIterations;
    const std::string salt = "00112233445566778899aabbccddeeff";
    const std::string stored = tolvane_server::hashPassword("demo1234", iterations);
    auto ours = [&] {
        if (tolvane_server::verifyPassword("wrong-one", stored)) std::abort();
    };
    auto library = [&] {
        unsigned char out[32];
        const std::string password = "wrong-one";
        if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                              reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                              iterations, EVP_sha256(), sizeof out, out) != 1) {
            std::abort();
        }
    };
    std::printf("a password hash of %d iterations on a nice-10 thread, processor %d, medians of %d rounds:\n",
                iterations, cpu, kRounds);
    std::vector<double> verdicts;
    for (int busy : {0, 1, 2}) {
        std::atomic<bool> stop{false};
        std::vector<std::thread> neighbours;
        for (int i = 0; i < busy; ++i) {
            neighbours.emplace_back([&] {
                pinAndNice(cpu, 0);
                volatile uint64_t spin = 0;
                while (!stop.load(std::memory_order_relaxed)) spin = spin + 1;
            });
        }
        std::vector<double> oursTimes, libraryTimes, ratios;
        for (int round = 0; round < kRounds; ++round) {
            oursTimes.push_back(timedAtNice10(cpu, ours));
            libraryTimes.push_back(timedAtNice10(cpu, library));
            ratios.push_back(oursTimes.back() / libraryTimes.back());
        }
        stop = true;
        for (auto& t : neighbours) t.join();
        std::printf(
            "  beside %d busy thread(s): server's %.3f s (min %.3f, max %.3f), library's %.3f s (min %.3f, "
            "max %.3f)\n",
            busy, bench::median(oursTimes), bench::minOf(oursTimes), bench::maxOf(oursTimes),
            bench::median(libraryTimes), bench::minOf(libraryTimes), bench::maxOf(libraryTimes));
        verdicts.push_back(bench::median(ratios));
        std::printf(
            "hash beside %d busy thread(s) on its processor / library's: %.2f (rounds %.2f..%.2f) "
            "(target <= 1.20)\n",
            busy, bench::median(ratios), bench::minOf(ratios), bench::maxOf(ratios));
    }
    bool met = true;
    for (double ratio : verdicts) met = met && ratio <= 1.2;
    std::printf("target met: %s\n", met ? "yes" : "no");
    return 0;
}
