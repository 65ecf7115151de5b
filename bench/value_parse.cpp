// Decoding a feed-like reply into Value against a plain nlohmann DOM parse of the same bytes.
// The Value parse is the one the client pays on every reply; it should cost at most 1.3 times
// the bare DOM parse. The ratio is printed after the runs.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "bench/FeedReply.h"
#include "bench/RatioReporter.h"
#include "foundation/Json.h"
#include "foundation/Value.h"

namespace {

using foundation::Value;

// A reply shaped like a campus feed page: an envelope around 1,000 posts.
const std::string& feedReply() {
    static const std::string text = bench::feedReply(SIZE_MAX, 1000);
    return text;
}

void BM_ParseIntoValue(benchmark::State& state) {
    const std::string& text = feedReply();
    for (auto _ : state) {
        Value v = foundation::parseJson(text);
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseIntoValue)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ParseNlohmannDom(benchmark::State& state) {
    const std::string& text = feedReply();
    for (auto _ : state) {
        nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        benchmark::DoNotOptimize(j);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseNlohmannDom)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const std::string& text = feedReply();
    if (text.empty() || foundation::parseJson(text).isNil()) {
        std::fprintf(stderr, "feed reply did not build\n");
        return 1;
    }
    std::printf("feed reply: %zu bytes\n", text.size());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.printRatio("ratio Value / nlohmann DOM", "BM_ParseIntoValue", "BM_ParseNlohmannDom", 1.30);
    return 0;
}
