// A campus feed reply of 1,000 topics, parsed and mapped to GGTopicItems the way the feed
// screens do it, side by side with bare parses of the same bytes: nlohmann's DOM (the goal:
// at most 1.0 times it, aiming at 0.5) and simdjson's DOM with a reused parser (the floor).
// The same mapping at 10,000 and 100,000 topics should cost the same per topic. Replies past
// kJsonIndexedReadBytes are read by the long reader; the same 1,000 topics read by it (blanks
// in front push them there) and 2,000 topics (the most the fast reader still reads) tell its
// share of the step from the share of the size itself (a larger tree, colder caches, a busier
// allocator). The copying mapping (values copied out of a reply tree that is kept) runs too,
// to show what taking them saves. The ratios are printed after the runs.
//
// The feed as the screen does it: the campus feed tab (`GGCircleViewController`) pulled to
// refresh against a stub server answering the same 1,000 topics, from the pull to the first
// frame of the new rows (the request, the parse on the transfer thread, the mapping on the
// background queue, the table's reload and the frame drawn), against the bare nlohmann parse:
// the main loop's CPU time is the target (<= 0.5), the wall time is printed beside it.
// The first page's cache is written off the main loop: it is waited for after the frame,
// outside the time, and the same load with that write waited for inside the time is
// printed beside it. The frame alone and the request alone tell the parts.

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/FeedScreenScene.h"
#include "bench/RatioReporter.h"
#include "core/GGTopicItem.h"
#include "core/ReplyEnvelope.h"
#include "foundation/Json.h"
#include "foundation/Value.h"
#include "net/HttpClient.h"

namespace {

using foundation::Array;
using foundation::Value;

Value user(int i) {
    return Value{{"uId", 500000 + i % 40},
                 {"name", (i % 2) ? "王老师" : "李明妈妈"},
                 {"role", i % 6},
                 {"imageUrl", "upload/avatar/" + std::to_string(i % 40) + ".jpg"},
                 {"isActive", 1},
                 {"isRegist", true},
                 {"nickName", Value::null()},
                 {"sex", i % 2}};
}

// A reply as the server sends the class feed: the envelope around `status`, `count` topics
// with their author, images and thumbnails, the latest replies and the praising users.
const std::string& feedReply(int count = 1000) {
    static std::map<int, std::string> texts;
    auto& text = texts[count];
    if (text.empty())
        text = [count] {
            static const char* const kTitles[] = {"今天下午三点召开家长会，请各位家长准时参加", "三年级二班春游通知",
                                                  "本周食谱：周一红烧鸡腿，周二番茄炒蛋", "Math homework: pages 12-14",
                                                  "运动会报名截止到本周五"};
            Array status;
            for (int i = 0; i < count; ++i) {
                Value topic{
                    {"id", "t" + std::to_string(100000 + i)},
                    {"title", kTitles[i % 5]},
                    {"content", std::string(kTitles[(i + 2) % 5]) + "。" + kTitles[(i + 3) % 5] + "，谢谢配合！😀"},
                    {"time", 1426644000000LL - i * 37000LL},
                    {"updateTime", 1426644000000LL - i * 11000LL},
                    {"type", i % 4},
                    {"amountReplyMsg", i % 7},
                    {"amountPraise", i % 23},
                    {"isPraise", i % 3 == 0},
                    {"isRead", 1},
                    {"canInteracts", 1},
                    {"uId", 500000 + i % 40},
                    {"schId", "s1"},
                    {"parentId", Value::null()},
                    {"user", user(i)}};
                Array images, thumbs, replies, praise;
                for (int k = 0; k < i % 4; ++k) {
                    const std::string n = std::to_string(i * 10 + k);
                    images.push_back(Value{{"url", "upload/p/" + n + ".jpg"}, {"width", 640}, {"height", 480}});
                    thumbs.push_back(Value{{"url", "upload/t/" + n + ".jpg"}, {"width", 160}, {"height", 120}});
                }
                for (int k = 0; k < i % 3; ++k) {
                    replies.push_back(Value{{"id", "r" + std::to_string(i * 10 + k)},
                                            {"content", "收到，谢谢老师"},
                                            {"time", 1426644000000LL - k * 1000LL},
                                            {"uId", 500000 + k},
                                            {"name", "张三爸爸"},
                                            {"role", 0}});
                    praise.push_back(user(i + k));
                }
                topic.set("image", std::move(images));
                topic.set("smallImage", std::move(thumbs));
                topic.set("replyMsg", std::move(replies));
                topic.set("praiseUsers", std::move(praise));
                status.push_back(std::move(topic));
            }
            const Value reply{{"code", "00000"}, {"desc", "成功"}, {"status", std::move(status)}};
            return foundation::toJson(reply, true).value_or("");
        }();
    return text;
}

// What a feed screen does with the reply: parse, test the envelope, map each topic, taking
// the values out of the reply tree.
std::vector<std::shared_ptr<GGTopicItem>> mapFeed(const std::string& text) {
    std::vector<std::shared_ptr<GGTopicItem>> topics;
    ReplyEnvelope envelope(foundation::parseJson(text));
    if (!envelope.isSuccess()) return topics;
    Value list = envelope.takePayload("status");
    if (!list.isArray()) return topics;
    topics.reserve(list.count());
    for (Value& item : list.mutableArray()) topics.push_back(GGTopicItem::createByParameter(std::move(item)));
    return topics;
}

// The same with every value copied out of a tree that stays whole until the end.
std::vector<std::shared_ptr<GGTopicItem>> mapFeedCopying(const std::string& text) {
    std::vector<std::shared_ptr<GGTopicItem>> topics;
    const ReplyEnvelope envelope(foundation::parseJson(text));
    if (!envelope.isSuccess()) return topics;
    if (const foundation::Array* list = envelope.payload("status").asArray()) {
        topics.reserve(list->size());
        for (const Value& item : *list) topics.push_back(GGTopicItem::createByParameter(item));
    }
    return topics;
}

void perTopic(benchmark::State& state, int topics) {
    state.counters["per_topic"] = benchmark::Counter(
        static_cast<double>(topics), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The 1,000 topics again, through the long reader.
void BM_ParseAndMapTopicsLongReader(benchmark::State& state) {
    const std::string text = std::string(foundation::kJsonIndexedReadBytes, ' ') + feedReply();
    for (auto _ : state) {
        auto topics = mapFeed(text);
        benchmark::DoNotOptimize(topics);
    }
    perTopic(state, 1000);
}

void BM_ParseAndMapTopics(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string& text = feedReply(count);
    for (auto _ : state) {
        auto topics = mapFeed(text);
        benchmark::DoNotOptimize(topics);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    perTopic(state, count);
}
BENCHMARK(BM_ParseAndMapTopics)->Arg(1000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
// Next to it, before the larger replies change the heap it runs on.
BENCHMARK(BM_ParseAndMapTopicsLongReader)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ParseAndMapTopics)->Arg(2000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ParseAndMapTopics)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ParseAndMapTopics)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_ParseAndMapTopicsCopying(benchmark::State& state) {
    const std::string& text = feedReply();
    for (auto _ : state) {
        auto topics = mapFeedCopying(text);
        benchmark::DoNotOptimize(topics);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseAndMapTopicsCopying)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The parse alone, to tell what the mapping adds.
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

// simdjson at its fastest: one parser kept across parses, the text padded once.
void BM_ParseSimdjsonDom(benchmark::State& state) {
    const simdjson::padded_string text(feedReply());
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element doc;
        if (parser.parse(text).get(doc) != simdjson::SUCCESS) {
            state.SkipWithError("simdjson refused the reply");
            break;
        }
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseSimdjsonDom)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The feed screen's own load, made once for the benchmarks below.
bench::FeedScreenScene& feedScene() {
    static bench::FeedScreenScene* scene = new bench::FeedScreenScene(feedReply());
    return *scene;
}

void BM_FeedScreenLoad(benchmark::State& state) {
    auto& scene = feedScene();
    for (auto _ : state) {
        scene.pullAndWaitForRows();
        ui::Image picture = scene.frame();
        benchmark::DoNotOptimize(picture);
        state.PauseTiming();
        bench::FeedScreenScene::settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FeedScreenLoad)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FeedScreenLoadWithCacheWrite(benchmark::State& state) {
    auto& scene = feedScene();
    for (auto _ : state) {
        scene.pullAndWaitForRows();
        ui::Image picture = scene.frame();
        benchmark::DoNotOptimize(picture);
        bench::FeedScreenScene::settle();
    }
}
BENCHMARK(BM_FeedScreenLoadWithCacheWrite)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The loaded feed drawn again: the frame's share of the load.
void BM_FeedScreenFrame(benchmark::State& state) {
    auto& scene = feedScene();
    for (auto _ : state) {
        ui::Image picture = scene.frame();
        benchmark::DoNotOptimize(picture);
    }
}
BENCHMARK(BM_FeedScreenFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same reply fetched and parsed through the HTTP client alone (transfer thread, hand-off
// to the main loop): the request's share.
void BM_FeedRequestAlone(benchmark::State& state) {
    auto& scene = feedScene();
    net::HttpClient::Settings settings;
    settings.baseUrl = scene.server.baseUrl();
    net::HttpClient client(settings);
    for (auto _ : state) {
        bool done = false;
        net::HttpRequest request;
        request.url = "status/list.do";
        request.keepBody = true;  // as the feed asks it
        client.send(std::move(request), {.success =
                                             [&](net::HttpResponse& r) {
                                                 benchmark::DoNotOptimize(r.json);
                                                 done = true;
                                             },
                                         .failure = [&](const foundation::Error&) { done = true; }});
        bench::FeedScreenScene::waitFor([&] { return done; });
    }
}
BENCHMARK(BM_FeedRequestAlone)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const std::string& text = feedReply();
    const auto topics = mapFeed(text);
    if (topics.size() != 1000 || !topics.back()->topicUser || mapFeedCopying(text).size() != 1000) {
        std::fprintf(stderr, "feed reply did not map\n");
        return 1;
    }
    std::printf("feed reply: %zu bytes, %zu topics\n", text.size(), topics.size());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The wall time holds the round trip through the HTTP client, which alone is about half
    // the anchor (the request's line below); the screen's work is measured on the main loop.
    reporter.printRatio("ratio feed screen load to first frame, wall / nlohmann DOM", "BM_FeedScreenLoad",
                        "BM_ParseNlohmannDom");
    // The main loop's own share, what a person feels as a held-up screen: the transfer and
    // the parse run on the transfer thread, the rows become topics on the background queue
    // and the cache is written on its own worker.
    reporter.printCpuRatio("ratio feed screen load, main-loop CPU / nlohmann DOM", "BM_FeedScreenLoad",
                           "BM_ParseNlohmannDom", 0.50);
    reporter.printRatio("ratio feed screen load with the cache written / nlohmann DOM",
                        "BM_FeedScreenLoadWithCacheWrite", "BM_ParseNlohmannDom");
    reporter.printRatio("  of which the frame / nlohmann DOM", "BM_FeedScreenFrame", "BM_ParseNlohmannDom");
    reporter.printRatio("  of which the request and parse / nlohmann DOM", "BM_FeedRequestAlone",
                        "BM_ParseNlohmannDom");
    reporter.printRatio("ratio parse+map / nlohmann DOM", "BM_ParseAndMapTopics/1000", "BM_ParseNlohmannDom", 1.00);
    reporter.printRatio("ratio parse+map / simdjson DOM", "BM_ParseAndMapTopics/1000", "BM_ParseSimdjsonDom");
    reporter.printRatio("ratio copying parse+map / nlohmann DOM", "BM_ParseAndMapTopicsCopying", "BM_ParseNlohmannDom");
    reporter.printRatio("ratio parse alone / nlohmann DOM", "BM_ParseIntoValue", "BM_ParseNlohmannDom", 1.30);
    // Per topic: the time of n topics over n, against 1,000.
    const double base = reporter.time("BM_ParseAndMapTopics/1000") / 1000;
    for (int n : {10000, 100000}) {
        const double t = reporter.time("BM_ParseAndMapTopics/" + std::to_string(n)) / n;
        if (base > 0 && t > 0) std::printf("per topic at %d / at 1000: %.2f (linear: 1.00)\n", n, t / base);
    }
    // Above kJsonIndexedReadBytes the long reader takes over (the fast one's index would
    // cost several times the text). At one size it should cost what the fast one does; what
    // the step from 1,000 topics keeps beyond that is the size's own, which the fast reader
    // shows as well at 2,000 topics.
    reporter.printRatio("long reader / fast reader, 1000 topics (blanks in front)", "BM_ParseAndMapTopicsLongReader",
                        "BM_ParseAndMapTopics/1000");
    const double at2k = reporter.time("BM_ParseAndMapTopics/2000") / 2000;
    if (base > 0 && at2k > 0)
        std::printf("per topic at 2000 / at 1000 (fast reader, %zu bytes): %.2f (linear: 1.00)\n",
                    feedReply(2000).size(), at2k / base);
    const double at10k = reporter.time("BM_ParseAndMapTopics/10000") / 10000;
    const double at100k = reporter.time("BM_ParseAndMapTopics/100000") / 100000;
    if (at10k > 0 && at100k > 0)
        std::printf("per topic at 100000 / at 10000 (long reader: %zu and %zu bytes): %.2f (linear: 1.00)\n",
                    feedReply(10000).size(), feedReply(100000).size(), at100k / at10k);
    return 0;
}
