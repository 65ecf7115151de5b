// The memory the guards' counters may take, whatever strangers send: the sample server's
// resident high-water mark while requests for codes name a new phone each.
//
//  - a network past its budget naming 50,000 new numbers: every one refused, and no counter
//    (target: 0 counters and no growth);
//  - then rounds of 50,000 requests, each from a network of its own (an address of 127/8) and
//    for a new number: each is let through and counted under its network and its phone, until
//    the table holds its ceiling; past it the oldest counters make room (target: the counters
//    stay at the ceiling and the resident peak stops growing once they are there: at most 1 MB
//    more after the last round than after the first at the ceiling).
//
// Printed: the counters held and the resident peak above the idle server's, after each round,
// for each of three runs, each a fresh process with a fresh server; the verdict takes the
// medians.

#include <arpa/inet.h>
#include <curl/curl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Limits.h"
#include "Server.h"
#include "bench/BenchSupport.h"

namespace {

using tolvane_server::Server;
using tolvane_server::Settings;

constexpr int kThreads = 8;
constexpr int kRound = 50000;
constexpr int kRounds = 5;
constexpr int kRuns = 3;
constexpr double kMB = 1024.0 * 1024.0;

extern "C" size_t dropBody(char*, size_t size, size_t count, void*) { return size * count; }

// Asks for a code for each phone of [first, first + count), from `network(i)` for request i.
template <typename Network>
void flood(int port, long long first, int count, Network network) {
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            CURL* curl = curl_easy_init();
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, dropBody);
            curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
            for (int i; (i = next++) < count;) {
                std::string url = "http://127.0.0.1:" + std::to_string(port) +
                                  "/user/sendValidCode.do?phone=" + std::to_string(first + i);
                std::string from = "host!" + network(i);
                curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
                curl_easy_setopt(curl, CURLOPT_INTERFACE, from.c_str());
                curl_easy_perform(curl);
            }
            curl_easy_cleanup(curl);
        });
    }
    for (auto& thread : threads) thread.join();
}

// The i-th address of 127/8 after 127.1.0.0.
std::string addressOf(long long i) {
    unsigned value = (127u << 24) + (1u << 16) + static_cast<unsigned>(i);
    in_addr address{htonl(value)};
    char text[INET_ADDRSTRLEN];
    return inet_ntop(AF_INET, &address, text, sizeof text);
}

// One run on a fresh server: whether the counters held to the rules, the resident peak's
// growth once they were at the ceiling, and the peak when they first got there.
struct Run {
    bool held = true;
    double atCeiling = -1, growth = 0;
};

Run runOnce(int run) {
    Run result;
    auto dir = std::filesystem::temp_directory_path() /
               ("tolvane-guard-memory-" + std::to_string(getpid()) + "-" + std::to_string(run));
    std::filesystem::remove_all(dir);
    Settings settings;
    settings.dataDir = dir;
    settings.seed = "none";
    settings.quiet = true;
    {
        Server server(settings);
        int port = server.start();
        // Warm the server's paths before the idle figure.
        flood(port, 13000000000LL, 200, [](int) { return std::string("127.0.0.2"); });
        bench::resetPeak();
        double idle = bench::statusBytes("VmHWM");
        auto report = [&](const char* what) {
            double peak = (bench::statusBytes("VmHWM") - idle) / kMB;
            std::printf("run %d  %-44s counters %7zu / %zu   resident peak +%6.1f MB\n", run + 1, what,
                        server.limits().size(), server.limits().ceiling(), peak);
            std::fflush(stdout);
            if (server.limits().size() > server.limits().ceiling()) result.held = false;
            return peak;
        };
        report("idle (its network's budget spent)");
        size_t before = server.limits().size();
        flood(port, 13100000000LL, kRound, [](int) { return std::string("127.0.0.2"); });
        report("a refused network, 50,000 new numbers");
        if (server.limits().size() != before) {
            std::printf("  the refused network added counters\n");
            result.held = false;
        }
        long long phone = 13200000000LL, network = 0;
        double last = 0;
        for (int round = 1; round <= kRounds; ++round) {
            long long base = network;
            flood(port, phone, kRound, [base](int i) { return addressOf(base + i); });
            phone += kRound;
            network += kRound;
            std::string what = std::to_string(round * kRound) + " networks, a new number each";
            last = report(what.c_str());
            if (result.atCeiling < 0 && server.limits().size() == server.limits().ceiling()) result.atCeiling = last;
        }
        result.growth = result.atCeiling < 0 ? last : last - result.atCeiling;
        server.stop();
    }
    std::filesystem::remove_all(dir);
    return result;
}

// A run in a process of its own: what one run left in the heap is no part of the next's peak.
bool runApart(int run, Run& result) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        curl_global_init(CURL_GLOBAL_DEFAULT);
        Run done = runOnce(run);
        bool written = write(pipeEnds[1], &done, sizeof done) == static_cast<ssize_t>(sizeof done);
        std::fflush(stdout);
        _exit(written ? 0 : 1);
    }
    close(pipeEnds[1]);
    bool read = child > 0 && ::read(pipeEnds[0], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
    close(pipeEnds[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    return read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main() {
    bool held = true;
    std::vector<double> atCeiling, growth;
    for (int run = 0; run < kRuns; ++run) {
        Run result;
        held = runApart(run, result) && held && result.held && result.atCeiling >= 0;
        atCeiling.push_back(result.atCeiling);
        growth.push_back(result.growth);
    }
    double flat = bench::median(growth);
    std::printf("resident peak at the ceiling (median) +%.1f MB, growth past it (median) %.1f MB\n",
                bench::median(atCeiling), flat);
    std::printf("target met: %s\n", held && flat <= 1.0 ? "yes" : "no");
    return 0;
}
