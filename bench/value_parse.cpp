// Decoding a feed-like reply into Value against a plain nlohmann DOM parse of the same bytes.
// The Value parse is the one the client pays on every reply; it should cost at most 1.3 times
// the bare DOM parse. The ratio is printed after the runs.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "bench/RatioReporter.h"
#include "foundation/Json.h"
#include "foundation/Value.h"

namespace {

using foundation::Array;
using foundation::Value;

// A reply shaped like a campus feed page: an envelope around 1,000 posts of ~15 fields each.
const std::string& feedReply() {
    static const std::string text = [] {
        static const char* const kTitles[] = {"今天下午三点召开家长会，请各位家长准时参加", "三年级二班春游通知",
                                              "本周食谱：周一红烧鸡腿，周二番茄炒蛋", "Math homework: pages 12-14",
                                              "运动会报名截止到本周五"};
        static const char* const kNames[] = {"王老师", "李明妈妈", "张校长", "Chen Wei", "刘晓红"};
        Array list;
        for (int i = 0; i < 1000; ++i) {
            Value item;
            item.set("id", 100000 + i);
            item.set("uid", 9007199254740993LL + i);
            item.set("title", kTitles[i % 5]);
            item.set("content",
                     std::string(kTitles[(i + 2) % 5]) + "。" + kTitles[(i + 3) % 5] + "，详情请见附件。谢谢配合！😀");
            item.set("nickname", kNames[i % 5]);
            item.set("avatar", "http://img.example.com/avatar/" + std::to_string(i) + "_100x100.jpg");
            item.set("created", 1400000000LL + i * 37);
            item.set("score", 4.5 + (i % 10) / 10.0);
            item.set("isTop", i % 17 == 0);
            item.set("praiseCount", i % 23);
            item.set("commentCount", i % 7);
            item.set("location", i % 3 == 0 ? Value::null() : Value("北京市海淀区"));
            item.set("extra", Value::null());
            Array images;
            for (int k = 0; k < i % 4; ++k) {
                images.push_back(Value({{"url", "http://img.example.com/p/" + std::to_string(i * 10 + k) + ".jpg"},
                                        {"thumb", "http://img.example.com/t/" + std::to_string(i * 10 + k) + ".jpg"},
                                        {"w", 640},
                                        {"h", 480.0 + k}}));
            }
            item.set("images", std::move(images));
            item.set("tags", Array{"通知", "班级", i % 2 ? Value("活动") : Value::null()});
            list.push_back(std::move(item));
        }
        Value data;
        data.set("list", std::move(list));
        data.set("hasMore", true);
        data.set("next", "cursor_abcdef");
        const Value reply({{"code", 0}, {"msg", "成功"}, {"data", std::move(data)}});
        return toJson(reply, true).value_or("");
    }();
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
