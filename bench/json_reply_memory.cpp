// What a JSON reply costs in memory while HttpClient receives it, parses it on the transfer
// thread and hands it to the main loop: the peak of the heap above what was in use before the
// request, as a multiple of the reply's size, for replies of 1 KB to 40 MB (the small ones are
// nearly every real reply; the large ones the rare long list), on both roads a screen's
// request takes:
//
// - the tree alone (HttpClient's default: the text is let go as the tree is built);
// - the tree and the text stored as it came (`readBodyText`: the campus feed's own request,
//   whose cache keeps the reply's list as its text). The road is followed to where the text
//   goes: it arrives into an unnamed file in the app's caches folder (Library/Caches/tmp, as
//   the app's client is set up), is read from a read-only mapping of that file (page cache,
//   not heap) by the block the feed hands the request, which cuts the list member out and
//   writes it into the feed's cache table (TbTopic, the text bound where it lies) with the
//   feed's own write, and only then is the same mapping parsed into the tree. The list of
//   these replies is under `data` (the feed's is under `status`): that member is what is cut
//   and stored.
//
// Target: <= 3 on both roads from 100 KB to 40 MB, the median of five runs. This is the heap's
// share only: the goal a person meets (the process's resident peak, the mapped text and the
// allocator's slack with it) is bench_reply_resident_memory's; this one tells the heap's part of
// it apart, and the anchor beside it. A reply of 1 KB costs what any request
// costs (the task, the transfer, the prepared request) far more than its text: for it the
// fixed cost is printed in bytes instead of a ratio. Beside them, the anchor: the same text
// parsed into a Value on its own.
//
// The heap is counted by replacing the global operator new and delete, and SQLite's own
// allocations (its record of the row written, its page cache, its statements) by handing
// SQLite an allocator that counts the same way; the C allocations of libcurl are a few
// small buffers and stay out. The stub server runs in a child process, so that its own
// copies of the replies are not counted.

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "bench/AppHome.h"
#include "bench/BenchSupport.h"
#include "bench/FeedReply.h"
#include "core/AppDatabase.h"
#include "core/TbTopic.h"
#include "foundation/AppHome.h"
#include "foundation/Json.h"
#include "foundation/JsonMember.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "net/HttpClient.h"
#include "tests/support/StubServer.h"

// The replaced operator delete frees what the replaced operator new got from malloc; GCC
// sees only the standard pairing and would call every inlined delete a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<std::int64_t> gLive{0};
std::atomic<std::int64_t> gPeak{0};

void noteAllocated(void* p) {
    if (!p) return;
    const auto n = static_cast<std::int64_t>(malloc_usable_size(p));
    const std::int64_t live = gLive.fetch_add(n, std::memory_order_relaxed) + n;
    std::int64_t peak = gPeak.load(std::memory_order_relaxed);
    while (live > peak && !gPeak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
}

void noteFreed(void* p) {
    if (p) gLive.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
}

void* allocate(std::size_t n) noexcept {
    void* p = std::malloc(n ? n : 1);
    noteAllocated(p);
    return p;
}

void* allocateAligned(std::size_t n, std::align_val_t align) noexcept {
    void* p = nullptr;
    const std::size_t a = std::max(static_cast<std::size_t>(align), sizeof(void*));
    if (posix_memalign(&p, a, n ? n : 1) != 0) return nullptr;
    noteAllocated(p);
    return p;
}

void release(void* p) noexcept {
    noteFreed(p);
    std::free(p);
}

// SQLite's allocations, counted with the rest.
void* sqliteMalloc(int n) { return allocate(static_cast<std::size_t>(n)); }
void sqliteFree(void* p) { release(p); }
void* sqliteRealloc(void* p, int n) {
    noteFreed(p);
    void* grown = std::realloc(p, static_cast<std::size_t>(n));
    noteAllocated(grown ? grown : p);
    return grown;
}
int sqliteSize(void* p) { return p ? static_cast<int>(malloc_usable_size(p)) : 0; }
int sqliteRoundup(int n) { return (n + 7) & ~7; }
int sqliteInit(void*) { return SQLITE_OK; }
void sqliteShutdown(void*) {}

// Starts counting afresh from what is in use now; answers that level.
std::int64_t resetPeak() {
    const std::int64_t now = gLive.load();
    gPeak.store(now);
    return now;
}

}  // namespace

void* operator new(std::size_t n) {
    if (void* p = allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) {
    if (void* p = allocateAligned(n, a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
    if (void* p = allocateAligned(n, a)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocateAligned(n, a);
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }

namespace {

using foundation::Value;

// 1 KB, 100 KB, 1 MB, 2 MB, 10 MB and 40 MB.
constexpr std::size_t kReplySizes[] = {1'000, 100'000, 1'000'000, 2'000'000, 10'000'000, 40'000'000};
constexpr int kSizes = static_cast<int>(std::size(kReplySizes));
constexpr int kRuns = 5;
constexpr const char* kTinyReply = R"({"code":"00000","data":{"list":[]}})";

std::vector<std::string>* gReplies = nullptr;  // made by main() before the server process forks
int gPort = 0;
// Per road (0: the tree alone, 1: the text stored too) and size: the peak of each run, as a
// multiple of the reply's size.
std::vector<double> gRequestRatios[2][kSizes];
std::vector<double> gParseRatios[kSizes];

void JsonReplyThroughHttpClient(benchmark::State& state) {
    const auto index = static_cast<std::size_t>(state.range(0));
    const bool storesText = state.range(1) != 0;
    // Room for the largest reply: the client's own cap for JSON replies is below 40 MB.
    net::HttpClient::Settings settings;
    settings.maxJsonBodyBytes = 64u << 20;
    // Where the app's client lets such a text wait.
    settings.spillFolder = foundation::AppHome::caches() / "tmp";
    net::HttpClient client(settings);
    const std::string url = fmt::format("http://127.0.0.1:{}/reply/{}.json", gPort, index);
    const auto size = static_cast<double>((*gReplies)[index].size());
    for (auto _ : state) {
        bool done = false;
        bool ok = false;
        std::size_t read = 0;
        bool stored = false;
        const std::int64_t before = resetPeak();
        net::HttpCallbacks callbacks;
        callbacks.success = [&](const net::HttpResponse& r) {
            ok = r.json["data"]["list"].count() > 0 && (!storesText || (read == (*gReplies)[index].size() && stored));
            done = true;
        };
        callbacks.failure = [&](const foundation::Error&) { done = true; };
        net::HttpRequest request{.url = url};
        if (storesText) {
            // As the feed's first page: the list cut out of the text and written to the cache.
            request.readBodyText = [&](std::string_view text) {
                read = text.size();
                const auto list = foundation::jsonMemberText(text, "data");
                stored = list && TbTopic::storeLatestTopicWithUserId(foundation::Value("u1"), foundation::Value(0),
                                                                     foundation::Value("c1"), *list);
            };
        }
        client.send(std::move(request), std::move(callbacks));
        foundation::RunLoop::main().runUntil([&] { return done; }, 120);
        if (!ok) {
            state.SkipWithError("request failed");
            break;
        }
        gRequestRatios[storesText ? 1 : 0][index].push_back(static_cast<double>(gPeak.load() - before) / size);
    }
}
BENCHMARK(JsonReplyThroughHttpClient)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kSizes - 1, 1), {0, 1}})
    ->ArgNames({"size", "stored"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRuns)
    ->UseRealTime();

// What a request costs whatever its reply (the task, the transfer, the prepared request):
// the peak of a request whose reply is a few bytes, in bytes.
std::vector<double> gFixedBytes;

void JsonRequestFixedCost(benchmark::State& state) {
    net::HttpClient client;
    const std::string url = fmt::format("http://127.0.0.1:{}/reply/tiny.json", gPort);
    for (auto _ : state) {
        bool done = false;
        bool ok = false;
        const std::int64_t before = resetPeak();
        net::HttpCallbacks callbacks;
        callbacks.success = [&](const net::HttpResponse& r) {
            ok = r.json.isDictionary();
            done = true;
        };
        callbacks.failure = [&](const foundation::Error&) { done = true; };
        client.send({.url = url}, std::move(callbacks));
        foundation::RunLoop::main().runUntil([&] { return done; }, 120);
        if (!ok) {
            state.SkipWithError("request failed");
            break;
        }
        gFixedBytes.push_back(static_cast<double>(gPeak.load() - before));
    }
}
BENCHMARK(JsonRequestFixedCost)->Unit(benchmark::kMillisecond)->Iterations(kRuns)->UseRealTime();

void JsonParseOnly(benchmark::State& state) {
    const auto index = static_cast<std::size_t>(state.range(0));
    const std::string& reply = (*gReplies)[index];
    const auto size = static_cast<double>(reply.size());
    for (auto _ : state) {
        const std::int64_t before = resetPeak();
        Value v = foundation::parseJson(reply);
        benchmark::DoNotOptimize(v);
        gParseRatios[index].push_back(static_cast<double>(gPeak.load() - before) / size);
    }
}
BENCHMARK(JsonParseOnly)->DenseRange(0, kSizes - 1)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

// "min/median/max" of the runs; "-" for none.
std::string spread(const std::vector<double>& v) { return v.empty() ? "-" : bench::spread(v); }

// The child: serves the replies until the parent closes the pipe.
[[noreturn]] void serve(int portPipe, int quitPipe) {
    {
        tolvane::test::StubServer stub;
        for (std::size_t i = 0; i < gReplies->size(); ++i) {
            stub.on("GET", fmt::format("/reply/{}.json", i),
                    tolvane::test::StubReply::text((*gReplies)[i], 200, "application/json"));
        }
        stub.on("GET", "/reply/tiny.json", tolvane::test::StubReply::text(kTinyReply, 200, "application/json"));
        const int port = stub.directPort();
        (void)!::write(portPipe, &port, sizeof port);
        ::close(portPipe);
        char c;
        while (::read(quitPipe, &c, 1) > 0) {
        }
    }
    std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    gReplies = new std::vector<std::string>;
    for (std::size_t bytes : kReplySizes) gReplies->push_back(bench::feedReply(bytes, 1 << 30));
    // Before any thread exists, so that the child is a clean copy.
    int portPipe[2], quitPipe[2];
    if (::pipe(portPipe) != 0 || ::pipe(quitPipe) != 0) return 1;
    const pid_t child = ::fork();
    if (child < 0) return 1;
    if (child == 0) {
        ::close(portPipe[0]);
        ::close(quitPipe[1]);
        serve(portPipe[1], quitPipe[0]);
    }
    ::close(portPipe[1]);
    ::close(quitPipe[0]);
    if (::read(portPipe[0], &gPort, sizeof gPort) != sizeof gPort || gPort <= 0) return 1;
    ::close(portPipe[0]);

    // SQLite counted with the rest, and the app's home with its database for the feed's cache.
    static const sqlite3_mem_methods kCounted = {sqliteMalloc,  sqliteFree, sqliteRealloc,  sqliteSize,
                                                 sqliteRoundup, sqliteInit, sqliteShutdown, nullptr};
    if (sqlite3_config(SQLITE_CONFIG_MALLOC, &kCounted) != SQLITE_OK) return 1;
    char root[] = "/tmp/bench_json_reply_memory-XXXXXX";
    if (!::mkdtemp(root)) return 1;
    bench::useAppHome(root);
    std::filesystem::create_directories(foundation::AppHome::documents());
    auto database = AppDatabase::initWithMigrations();
    if (!database) return 1;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const double fixedBytes = bench::median(gFixedBytes);
    std::printf(
        "\nheap peak / reply size, min/median/max of %d runs (target: the median <= 3.00 through HttpClient on "
        "both roads, 100 KB to 40 MB; what the system sees, resident, is bench_reply_resident_memory's)\n",
        kRuns);
    std::printf("a request's own peak, whatever its reply (median): %.0f bytes\n", fixedBytes);
    std::printf("%12s  %18s  %18s  %22s  %18s\n", "reply bytes", "the tree alone", "text stored too",
                "stored, less request's", "parse alone");
    bool met = true;
    for (int i = 0; i < kSizes; ++i) {
        const auto size = static_cast<double>((*gReplies)[i].size());
        if (kReplySizes[i] < 100'000) {
            // Here the request's own cost is most of the peak: a ratio would only say so.
            auto bytes = [&](std::vector<double> v) {
                if (v.empty()) return std::string("-");
                std::sort(v.begin(), v.end());
                return fmt::format("{:.0f} B", v[v.size() / 2] * size);
            };
            std::printf("%12zu  %18s  %18s  %22s  %18s   (median bytes: the fixed cost of a request)\n",
                        (*gReplies)[i].size(), bytes(gRequestRatios[0][i]).c_str(), bytes(gRequestRatios[1][i]).c_str(),
                        "-", spread(gParseRatios[i]).c_str());
            continue;
        }
        for (const auto& road : gRequestRatios)
            if (road[i].empty() || bench::median(road[i]) > 3.0) met = false;
        std::vector<double> net;
        for (double r : gRequestRatios[1][i]) net.push_back(r - fixedBytes / size);
        std::printf("%12zu  %18s  %18s  %22s  %18s\n", (*gReplies)[i].size(), spread(gRequestRatios[0][i]).c_str(),
                    spread(gRequestRatios[1][i]).c_str(), spread(net).c_str(), spread(gParseRatios[i]).c_str());
    }
    std::printf("target met: %s\n", met ? "yes" : "no");
    benchmark::Shutdown();

    ::close(quitPipe[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    database.reset();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}
