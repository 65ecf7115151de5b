// A GET round trip on loopback through HttpClient (transfer thread, JSON parsed there,
// reply handed to the main loop) against a bare libcurl easy GET of the same stub route
// on the calling thread. Target: HttpClient / bare <= 1.2.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fmt/format.h>

#include <map>
#include <string>

#include "bench/RatioReporter.h"
#include "foundation/RunLoop.h"
#include "net/HttpClient.h"
#include "tests/support/StubServer.h"

namespace {

using tolvane::test::StubReply;
using tolvane::test::StubServer;

StubServer* gServer = nullptr;  // made by main() before the benchmarks run

StubServer& server() { return *gServer; }

std::string routeUrl() { return fmt::format("http://127.0.0.1:{}/ping.do", server().directPort()); }

void HttpClientGet(benchmark::State& state) {
    net::HttpClient client;
    const std::string url = routeUrl();
    for (auto _ : state) {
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
        if (!ok) {
            state.SkipWithError("request failed");
            break;
        }
    }
}
BENCHMARK(HttpClientGet)->UseRealTime();

extern "C" size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void BareCurlEasyGet(benchmark::State& state) {
    CURL* easy = curl_easy_init();
    std::string body;
    const std::string url = routeUrl();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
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
    curl_easy_cleanup(easy);
}
BENCHMARK(BareCurlEasyGet)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    StubServer stub;
    stub.on("GET", "/ping.do", StubReply::json(foundation::Value{{"code", "00000"}, {"desc", ""}, {"unreads", 3}}));
    gServer = &stub;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("HttpClient GET / bare curl GET", "HttpClientGet", "BareCurlEasyGet", 1.2);
    benchmark::Shutdown();
    return 0;
}
