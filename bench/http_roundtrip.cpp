// A GET round trip on loopback through HttpClient (the request handed to the transfer
// thread, the reply parsed there and handed back to the main loop) against bare libcurl
// taking the road an app with a main loop has: a blocking easy GET on the global background
// queue, its reply handed back to the main loop. Target: HttpClient / bare <= 1.2.
//
// The verdict compares the CPU the app's threads spend on a GET: the main thread, the
// engine's transfer thread and the background queue's workers (the stub server's threads
// are the other end of the network and count on neither side). Wall time of a round trip on
// loopback is mostly thread wake-ups, which on a busy machine wait for a free core far longer
// than they run, so a wall-time ratio says how loaded the machine is, not what the engine
// costs; wall times are still printed. The two sides run interleaved, round after round, and
// the verdict is the median of the rounds' own ratios.
//
// Both sides leave the main loop and come back to it, as any request of the app must: the
// main loop never blocks on the network. A blocking GET on the main thread itself, which
// pays no hand-off, is printed beside for reference. The hand-offs' CPU is the kernel's
// (two sleeps and two wakes a GET), and it depends on where the scheduler puts the threads:
// a wake across cores of this virtual machine costs several times one on the same core, and
// which one a round gets changes with the load beside it. The process therefore runs on one
// core of those it is given, so that every round of both sides pays the same kind of wake.
//
// HandOffs measures the engine's two hand-offs alone (main loop -> a thread waiting in
// curl_multi_poll -> main loop), with the same calls and no transfer.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fmt/format.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/RatioReporter.h"
#include "bench/ThreadCpu.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "net/HttpClient.h"
#include "tests/support/StubServer.h"

namespace {

using tolvane::test::StubReply;
using tolvane::test::StubServer;

constexpr int kRounds = 15;
// The reporter keeps seconds; the figures are printed in microseconds.
constexpr double kMicro = 1e6;

StubServer* gServer = nullptr;  // made by main() before the benchmarks run

StubServer& server() { return *gServer; }

std::string routeUrl() { return fmt::format("http://127.0.0.1:{}/ping.do", server().directPort()); }

bool engineGet(net::HttpClient& client, const std::string& url) {
    bool done = false;
    bool ok = false;
    net::HttpCallbacks callbacks;
    callbacks.success = [&](const net::HttpResponse& r) {
        ok = r.json["code"].isEqualToString("00000");
        done = true;
    };
    callbacks.failure = [&](const foundation::Error&) { done = true; };
    client.send({.url = url}, std::move(callbacks));
    foundation::RunLoop::main().runUntil([&] { return done; }, 10);
    return ok;
}

extern "C" size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// One easy handle and its connection for every round of a side.
class BareGet {
  public:
    BareGet() : easy_(curl_easy_init()), url_(routeUrl()) {
        curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &body_);
    }
    bool perform() {
        body_.clear();
        long status = 0;
        const bool ok = curl_easy_perform(easy_) == CURLE_OK &&
                        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
        benchmark::DoNotOptimize(body_.data());
        return ok;
    }

  private:
    CURL* easy_;
    std::string url_;
    std::string body_;
};

// Main thread, the engine's transfer thread and the queue's workers, listed by main() once
// all of them have started.
const bench::AppThreadsCpu* gAppThreads = nullptr;

// CPU seconds per iteration, as a counter the reporter keeps.
void reportCpu(benchmark::State& state, double seconds) {
    if (state.iterations() > 0) state.counters["cpu_us"] = seconds / static_cast<double>(state.iterations()) * 1e6;
}

net::HttpClient& engineClient() {
    static net::HttpClient client;  // one engine and its connections for every round
    return client;
}

void HttpClientGet(benchmark::State& state) {
    const std::string url = routeUrl();
    const double cpuBefore = gAppThreads->atStart();
    for (auto _ : state) {
        if (!engineGet(engineClient(), url)) {
            state.SkipWithError("request failed");
            break;
        }
    }
    reportCpu(state, gAppThreads->atEnd() - cpuBefore);
}

// The blocking GET on the background queue, its outcome posted back to the main loop, which
// waits for it as a caller of the engine does.
bool queuedBareGet(BareGet& get) {
    bool done = false;
    bool ok = false;
    foundation::dispatchAsyncGlobal([&] {
        const bool fetched = get.perform();
        foundation::dispatchAsyncMain([&, fetched] {
            ok = fetched;
            done = true;
        });
    });
    foundation::RunLoop::main().runUntil([&] { return done; }, 10);
    return ok;
}

BareGet& queuedBare() {
    static BareGet get;
    return get;
}

void BareCurlQueuedGet(benchmark::State& state) {
    const double cpuBefore = gAppThreads->atStart();
    for (auto _ : state) {
        if (!queuedBareGet(queuedBare())) {
            state.SkipWithError("request failed");
            break;
        }
    }
    reportCpu(state, gAppThreads->atEnd() - cpuBefore);
}

void BareCurlEasyGet(benchmark::State& state) {
    static BareGet get;
    const double cpuBefore = bench::callingThreadCpu();
    for (auto _ : state) {
        if (!get.perform()) {
            state.SkipWithError("request failed");
            break;
        }
    }
    reportCpu(state, bench::callingThreadCpu() - cpuBefore);
}

// The engine's two hand-offs without a transfer: a thread waiting in curl_multi_poll, as the
// transfer thread does, woken by curl_multi_wakeup; it posts to the main loop, which waits
// in runUntil as a caller of the engine does.
class HandOffThread {
  public:
    HandOffThread() : multi_(curl_multi_init()), thread_([this] { run(); }) {}
    ~HandOffThread() {
        stopping_ = true;
        curl_multi_wakeup(multi_);
        thread_.join();
        curl_multi_cleanup(multi_);
    }
    void request(bool* done) {
        asked_.store(done);
        curl_multi_wakeup(multi_);
    }

  private:
    void run() {
        while (!stopping_) {
            if (bool* done = asked_.exchange(nullptr)) foundation::RunLoop::main().post([done] { *done = true; });
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
    }
    CURLM* multi_;
    std::atomic<bool*> asked_{nullptr};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

void HandOffs(benchmark::State& state) {
    static HandOffThread thread;
    for (auto _ : state) {
        bool done = false;
        thread.request(&done);
        if (!foundation::RunLoop::main().runUntil([&] { return done; }, 10)) {
            state.SkipWithError("the hand-off did not come back");
            break;
        }
    }
}

std::string roundName(const char* side, int round) { return fmt::format("{}/round:{}", side, round); }

// Keeps this thread, and every thread made after it, on the first core of those the process
// may use; false when it could not.
bool onOneCore() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        return ::sched_setaffinity(0, sizeof one, &one) == 0;
    }
    return false;
}

struct Side {
    const char* name;
    void (*fn)(benchmark::State&);
};

}  // namespace

int main(int argc, char** argv) {
    // Before any thread starts, so that all of them inherit it.
    const bool oneCore = onOneCore();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    StubServer stub;
    stub.on("GET", "/ping.do", StubReply::json(foundation::Value{{"code", "00000"}, {"desc", ""}, {"unreads", 3}}));
    gServer = &stub;
    // The transfer thread starts with the first request and the queue's workers with the
    // first job; the CPU is counted on the threads there are then.
    if (!engineGet(engineClient(), routeUrl()) || !queuedBareGet(queuedBare())) {
        std::fprintf(stderr, "the warm-up GETs failed\n");
        return 1;
    }
    const bench::AppThreadsCpu appThreads;
    gAppThreads = &appThreads;
    const Side sides[] = {{"BareCurlQueuedGet", &BareCurlQueuedGet},
                          {"HttpClientGet", &HttpClientGet},
                          {"BareCurlEasyGet", &BareCurlEasyGet},
                          {"HandOffs", &HandOffs}};
    for (int round = 1; round <= kRounds; ++round) {
        for (const Side& side : sides)
            benchmark::RegisterBenchmark(roundName(side.name, round).c_str(), side.fn)
                ->UseRealTime()
                ->MinTime(0.2)
                ->Unit(benchmark::kMicrosecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::vector<double> queued, engine, handOffs, wallRatios, queuedCpu, engineCpu, bareCpu, ratios, bareRatios;
    for (int round = 1; round <= kRounds; ++round) {
        const double q = reporter.time(roundName("BareCurlQueuedGet", round)) * kMicro;
        const double e = reporter.time(roundName("HttpClientGet", round)) * kMicro;
        const double h = reporter.time(roundName("HandOffs", round)) * kMicro;
        const double qc = reporter.counter(roundName("BareCurlQueuedGet", round), "cpu_us");
        const double ec = reporter.counter(roundName("HttpClientGet", round), "cpu_us");
        const double bc = reporter.counter(roundName("BareCurlEasyGet", round), "cpu_us");
        if (q > 0) queued.push_back(q);
        if (e > 0) engine.push_back(e);
        if (h > 0) handOffs.push_back(h);
        if (q > 0 && e > 0) wallRatios.push_back(e / q);
        if (qc > 0) queuedCpu.push_back(qc);
        if (ec > 0) engineCpu.push_back(ec);
        if (bc > 0) bareCpu.push_back(bc);
        if (qc > 0 && ec > 0) ratios.push_back(ec / qc);
        if (bc > 0 && ec > 0) bareRatios.push_back(ec / bc);
    }
    std::printf("%s\n", oneCore ? "all threads on one core" : "threads on the cores the scheduler picks");
    if (!queued.empty() && !engine.empty()) {
        std::printf(
            "GET wall medians over %zu interleaved rounds: HttpClient %.1f us, bare curl on the queue %.1f us "
            "(ratio %.2f)\n",
            wallRatios.size(), bench::median(engine), bench::median(queued), bench::median(wallRatios));
    }
    if (!bareRatios.empty()) {
        std::printf(
            "GET CPU medians: HttpClient %.1f us (main and transfer threads), bare curl on the queue %.1f us (main "
            "thread and worker), bare curl blocking the main thread %.1f us (ratio %.2f, no hand-off)\n",
            bench::median(engineCpu), bench::median(queuedCpu), bench::median(bareCpu), bench::median(bareRatios));
    }
    if (!ratios.empty()) {
        std::printf(
            "HttpClient GET / bare curl GET on the queue, CPU: %.2f (rounds' ratios %s) (target <= 1.20): "
            "target met: %s\n",
            bench::median(ratios), bench::spread(ratios).c_str(), bench::median(ratios) <= 1.20 ? "yes" : "no");
    }
    if (!handOffs.empty() && !engine.empty()) {
        std::printf(
            "the two hand-offs (main loop -> transfer thread -> main loop): %.1f us wall, %.0f%% of the "
            "engine's GET\n",
            bench::median(handOffs), 100 * bench::median(handOffs) / bench::median(engine));
    }
    benchmark::Shutdown();
    return 0;
}
