// What a JSON reply costs in resident memory, the figure the system sees (heap, the allocator's
// own slack and the mapped text alike), on the roads a screen's request takes:
//
// - the tree alone (HttpClient's default: the text is let go as the tree is built);
// - the campus feed's own road: the text arrives into the app's spill file, the list is cut
//   out of it and written to the feed's cache table (TbTopic) before the parse, then the
//   same text is parsed into the tree.
//
// Each run is a fresh process of this program: it sets up the app's home, database and HTTP
// client, sends one small request down the same road (the thread, the handles, the spill
// file and the database come to life there), then starts the high-water mark again from what
// it holds (/proc/self/clear_refs) and sends the measured one. The figure is VmHWM less the
// resident size before, as a multiple of the reply's size. The stub server runs in this
// parent process, so that its copies of the replies are not counted.
//
// Target: <= 3 on both roads from 100 KB up, the median of five fresh processes (at 100 KB one
// process in a few meets an allocator arena's growth that another size's process does not).

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "bench/AppHome.h"
#include "bench/BenchSupport.h"
#include "bench/FeedReply.h"
#include "core/AppDatabase.h"
#include "core/TbTopic.h"
#include "foundation/AppHome.h"
#include "foundation/JsonMember.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "net/HttpClient.h"
#include "tests/support/StubServer.h"

namespace {

// 100 KB, 1 MB, 2 MB, 10 MB and 40 MB.
constexpr std::size_t kReplySizes[] = {100'000, 1'000'000, 2'000'000, 10'000'000, 40'000'000};
constexpr int kSizes = static_cast<int>(std::size(kReplySizes));
constexpr int kRuns = 5;
constexpr const char* kTinyReply = R"({"code":"00000","data":{"list":[{"id":1}]}})";

std::vector<std::string>* gReplies = nullptr;
int gPort = 0;
// Per road (0: the tree alone, 1: the feed's road) and size: each run's peak over the size.
std::vector<double> gRatios[2][kSizes];

// One request down the road, run to its end on the main loop; true when it brought a list.
bool sendOnRoad(net::HttpClient& client, const std::string& url, bool storesText) {
    bool done = false;
    bool ok = false;
    bool stored = !storesText;
    net::HttpCallbacks callbacks;
    callbacks.success = [&](const net::HttpResponse& r) {
        ok = r.json["data"]["list"].count() > 0 && stored;
        done = true;
    };
    callbacks.failure = [&](const foundation::Error&) { done = true; };
    net::HttpRequest request{.url = url};
    if (storesText) {
        request.readBodyText = [&](std::string_view text) {
            const auto list = foundation::jsonMemberText(text, "data");
            stored = list && TbTopic::storeLatestTopicWithUserId(foundation::Value("u1"), foundation::Value(0),
                                                                 foundation::Value("c1"), *list);
        };
    }
    client.send(std::move(request), std::move(callbacks));
    foundation::RunLoop::main().runUntil([&] { return done; }, 120);
    return ok;
}

// The child: prints the resident peak of the measured request over what it held before.
int runRoad(int port, int index, bool storesText) {
    char root[] = "/tmp/bench_reply_resident-XXXXXX";
    if (!::mkdtemp(root)) return 1;
    bench::useAppHome(root);
    std::filesystem::create_directories(foundation::AppHome::documents());
    int status = 1;
    {
        auto database = AppDatabase::initWithMigrations();
        net::HttpClient::Settings settings;
        settings.maxJsonBodyBytes = 64u << 20;
        settings.spillFolder = foundation::AppHome::caches() / "tmp";
        net::HttpClient client(settings);
        const std::string base = fmt::format("http://127.0.0.1:{}/reply/", port);
        if (database && sendOnRoad(client, base + "tiny.json", storesText) && bench::resetPeak()) {
            const double before = bench::statusBytes("VmRSS");
            if (sendOnRoad(client, fmt::format("{}{}.json", base, index), storesText)) {
                std::printf("%.0f\n", bench::statusBytes("VmHWM") - before);
                status = 0;
            }
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return status;
}

void ReplyResidentPeak(benchmark::State& state) {
    const auto index = static_cast<int>(state.range(0));
    const bool storesText = state.range(1) != 0;
    const auto size = static_cast<double>((*gReplies)[static_cast<std::size_t>(index)].size());
    for (auto _ : state) {
        const bench::ChildRun run =
            bench::runSelf({"--road", std::to_string(gPort), std::to_string(index), storesText ? "stored" : "tree"});
        if (!run.ok || run.out.empty()) {
            state.SkipWithError("the road's process failed");
            break;
        }
        gRatios[storesText ? 1 : 0][index].push_back(std::stod(run.out) / size);
    }
}
BENCHMARK(ReplyResidentPeak)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kSizes - 1, 1), {0, 1}})
    ->ArgNames({"size", "stored"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRuns)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string_view(argv[1]) == "--road")
        return runRoad(std::atoi(argv[2]), std::atoi(argv[3]), std::string_view(argv[4]) == "stored");

    gReplies = new std::vector<std::string>;
    for (std::size_t bytes : kReplySizes) gReplies->push_back(bench::feedReply(bytes, 1 << 30));
    tolvane::test::StubServer stub;
    for (std::size_t i = 0; i < gReplies->size(); ++i) {
        stub.on("GET", fmt::format("/reply/{}.json", i),
                tolvane::test::StubReply::text((*gReplies)[i], 200, "application/json"));
    }
    stub.on("GET", "/reply/tiny.json", tolvane::test::StubReply::text(kTinyReply, 200, "application/json"));
    gPort = stub.directPort();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf(
        "\nresident peak / reply size, min/median/max of %d fresh processes (target: the median <= 3.00 on "
        "both roads)\n",
        kRuns);
    std::printf("%12s  %18s  %18s\n", "reply bytes", "the tree alone", "the feed's road");
    bool met = true;
    for (int i = 0; i < kSizes; ++i) {
        for (const auto& road : gRatios)
            if (road[i].empty() || bench::median(road[i]) > 3.0) met = false;
        auto spread = [](const std::vector<double>& v) { return v.empty() ? std::string("-") : bench::spread(v); };
        std::printf("%12zu  %18s  %18s\n", (*gReplies)[i].size(), spread(gRatios[0][i]).c_str(),
                    spread(gRatios[1][i]).c_str());
    }
    std::printf("target met: %s\n", met ? "yes" : "no");
    benchmark::Shutdown();
    return 0;
}
