// What a 10 MB JSON reply costs in memory while HttpClient receives it, parses it on the
// transfer thread and hands it to the main loop: the peak of the heap above what was in
// use before the request, as a multiple of the reply's size. Target: <= 3.
//
// The heap is counted by replacing the global operator new and delete (the C allocations
// of libcurl are a few small buffers and stay out). The stub server runs in a child
// process, so that its own copies of the reply are not counted. For comparison the same
// text parsed into a Value on its own is measured too.

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "bench/FeedReply.h"
#include "foundation/Json.h"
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

constexpr std::size_t kReplyBytes = 10'000'000;

std::string* gReply = nullptr;  // made by main() before the server process forks
int gPort = 0;
double gRequestRatio = 0;
double gParseRatio = 0;

void JsonReplyThroughHttpClient(benchmark::State& state) {
    net::HttpClient client;
    const std::string url = fmt::format("http://127.0.0.1:{}/feed.json", gPort);
    const auto size = static_cast<double>(gReply->size());
    double worst = 0;
    for (auto _ : state) {
        bool done = false;
        bool ok = false;
        const std::int64_t before = resetPeak();
        net::HttpCallbacks callbacks;
        callbacks.success = [&](const net::HttpResponse& r) {
            ok = r.json["data"]["list"].count() > 0;
            done = true;
        };
        callbacks.failure = [&](const foundation::Error&) { done = true; };
        client.send({.url = url}, std::move(callbacks));
        foundation::RunLoop::main().runUntil([&] { return done; }, 60);
        if (!ok) {
            state.SkipWithError("request failed");
            break;
        }
        worst = std::max(worst, static_cast<double>(gPeak.load() - before) / size);
    }
    state.counters["peak/reply"] = worst;
    gRequestRatio = worst;
}
BENCHMARK(JsonReplyThroughHttpClient)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void JsonParseOnly(benchmark::State& state) {
    const auto size = static_cast<double>(gReply->size());
    double worst = 0;
    for (auto _ : state) {
        const std::int64_t before = resetPeak();
        Value v = foundation::parseJson(*gReply);
        benchmark::DoNotOptimize(v);
        worst = std::max(worst, static_cast<double>(gPeak.load() - before) / size);
    }
    state.counters["peak/reply"] = worst;
    gParseRatio = worst;
}
BENCHMARK(JsonParseOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

// The child: serves the reply until the parent closes the pipe.
[[noreturn]] void serve(int portPipe, int quitPipe) {
    {
        tolvane::test::StubServer stub;
        stub.on("GET", "/feed.json", tolvane::test::StubReply::text(*gReply, 200, "application/json"));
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
    gReply = new std::string(bench::feedReply(kReplyBytes, 1 << 30));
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

    benchmark::Initialize(&argc, argv);
    std::printf("reply: %.1f MB of JSON\n", static_cast<double>(gReply->size()) / 1e6);
    benchmark::RunSpecifiedBenchmarks();
    if (gRequestRatio > 0)
        std::printf("peak memory of the reply through HttpClient / its size: %.2f (target <= 3.00)\n", gRequestRatio);
    if (gParseRatio > 0) std::printf("peak memory of parsing the text alone / its size: %.2f\n", gParseRatio);
    benchmark::Shutdown();

    ::close(quitPipe[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return 0;
}
