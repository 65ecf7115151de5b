// A GET round trip on loopback through HttpClient (the request handed to the transfer
// thread, the reply parsed there and handed back to the main loop) against a bare libcurl
// easy GET of the same stub route on the calling thread. Target: HttpClient / bare <= 1.2.
//
// The verdict compares the CPU the client's side spends on a GET: the main thread and the
// engine's transfer thread against the one thread of the bare GET (the stub server's threads
// are the other end of the network and count on neither side). Wall time of a round trip on
// loopback is mostly thread wake-ups, which on a busy machine wait for a free core far longer
// than they run, so a wall-time ratio says how loaded the machine is, not what the engine
// costs; wall times are still printed. The two sides run interleaved, round after round, and
// the verdict is the median of the rounds' own ratios.
//
// What the engine adds is mostly its two hand-offs: main loop -> transfer thread (a wake of
// the thread waiting in curl_multi_poll) and transfer thread -> main loop (a post that
// wakes the waiting loop). HandOffs measures exactly those two, with the same calls and no
// transfer, so the report says what they cost and what share of the engine's GET they are.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fmt/format.h>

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

// CPU seconds per iteration, as a counter the reporter keeps.
void reportCpu(benchmark::State& state, double seconds) {
    if (state.iterations() > 0) state.counters["cpu_us"] = seconds / static_cast<double>(state.iterations()) * 1e6;
}

void HttpClientGet(benchmark::State& state) {
    static net::HttpClient client;  // one engine and its connections for every round
    const std::string url = routeUrl();
    // The transfer thread starts with the first request; it is counted from then on.
    static const bool warm = engineGet(client, url);
    static const bench::AppThreadsCpu threads;
    if (!warm) {
        state.SkipWithError("request failed");
        return;
    }
    const double cpuBefore = threads.atStart();
    for (auto _ : state) {
        if (!engineGet(client, url)) {
            state.SkipWithError("request failed");
            break;
        }
    }
    reportCpu(state, threads.atEnd() - cpuBefore);
}

extern "C" size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void BareCurlEasyGet(benchmark::State& state) {
    static CURL* easy = curl_easy_init();  // one connection for every round
    std::string body;
    const std::string url = routeUrl();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    const double cpuBefore = bench::callingThreadCpu();
    for (auto _ : state) {
        body.clear();
        long status = 0;
        if (curl_easy_perform(easy) != CURLE_OK ||
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200) {
            state.SkipWithError("request failed");
            break;
        }
        benchmark::DoNotOptimize(body.data());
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

}  // namespace

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    StubServer stub;
    stub.on("GET", "/ping.do", StubReply::json(foundation::Value{{"code", "00000"}, {"desc", ""}, {"unreads", 3}}));
    gServer = &stub;
    for (int round = 1; round <= kRounds; ++round) {
        for (auto [side, fn] : {std::pair{"BareCurlEasyGet", &BareCurlEasyGet},
                                std::pair{"HttpClientGet", &HttpClientGet}, std::pair{"HandOffs", &HandOffs}})
            benchmark::RegisterBenchmark(roundName(side, round).c_str(), fn)
                ->UseRealTime()
                ->MinTime(0.2)
                ->Unit(benchmark::kMicrosecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::vector<double> bare, engine, handOffs, wallRatios, bareCpu, engineCpu, ratios;
    for (int round = 1; round <= kRounds; ++round) {
        const double b = reporter.time(roundName("BareCurlEasyGet", round)) * kMicro;
        const double e = reporter.time(roundName("HttpClientGet", round)) * kMicro;
        const double h = reporter.time(roundName("HandOffs", round)) * kMicro;
        const double bc = reporter.counter(roundName("BareCurlEasyGet", round), "cpu_us");
        const double ec = reporter.counter(roundName("HttpClientGet", round), "cpu_us");
        if (b > 0) bare.push_back(b);
        if (e > 0) engine.push_back(e);
        if (h > 0) handOffs.push_back(h);
        if (b > 0 && e > 0) wallRatios.push_back(e / b);
        if (bc > 0) bareCpu.push_back(bc);
        if (ec > 0) engineCpu.push_back(ec);
        if (bc > 0 && ec > 0) ratios.push_back(ec / bc);
    }
    if (!bare.empty() && !engine.empty()) {
        std::printf(
            "GET wall medians over %zu interleaved rounds: HttpClient %.1f us, bare curl %.1f us (ratio %.2f)\n",
            wallRatios.size(), bench::median(engine), bench::median(bare), bench::median(wallRatios));
    }
    if (!ratios.empty()) {
        std::printf("GET CPU medians: HttpClient %.1f us (main and transfer threads), bare curl %.1f us\n",
                    bench::median(engineCpu), bench::median(bareCpu));
        std::printf("HttpClient GET / bare curl GET, CPU: %.2f (rounds' ratios %s) (target <= 1.20): target met: %s\n",
                    bench::median(ratios), bench::spread(ratios).c_str(), bench::median(ratios) <= 1.20 ? "yes" : "no");
    }
    if (!handOffs.empty() && !engine.empty() && !bare.empty()) {
        std::printf(
            "the two hand-offs (main loop -> transfer thread -> main loop): %.1f us, %.0f%% of the engine's GET, "
            "%.0f%% of what it adds to a bare GET\n",
            bench::median(handOffs), 100 * bench::median(handOffs) / bench::median(engine),
            bench::median(engine) > bench::median(bare)
                ? 100 * bench::median(handOffs) / (bench::median(engine) - bench::median(bare))
                : 0.0);
        // The hand-offs are two thread wake-ups, whose cost is the machine's (a virtual one
        // pays far more for them than bare metal); what is left is the engine's own work.
        std::printf("HttpClient GET less the two hand-offs / bare curl GET: %.2f\n",
                    (bench::median(engine) - bench::median(handOffs)) / bench::median(bare));
    }
    benchmark::Shutdown();
    return 0;
}
