// A campus feed reply of 1,000 topics, parsed and mapped to GGTopicItems the way the feed
// screens do it, side by side with bare parses of the same bytes: nlohmann's DOM (the anchor:
// the mapping at most 1.0 times it) and simdjson's DOM with a reused parser (the floor).
// The same mapping at 10,000 and 100,000 topics should cost the same per topic. Replies past
// kJsonIndexedReadBytes are read by the long reader; the same 1,000 topics read by it (blanks
// in front push them there) and 2,000 topics (the most the fast reader still reads) tell its
// share of the step from the share of the size itself. The copying mapping (values copied out
// of a reply tree that is kept) runs too, to show what taking them saves, and so does the
// finding of the first page's list in the reply's text, which the feed keeps as it came.
//
// The feed as the screen does it: the campus feed tab (`GGCircleViewController`) pulled to
// refresh against a stub server answering 1,000 (and 100) topics, from the pull to the first
// frame of the new rows and until the work it set off has ended (the request, the parse on
// the transfer thread, the mapping on the background queue, the table's reload, the frame,
// the page's cache written and the old page let go), against the bare nlohmann parse of the
// same reply. Two figures: the main loop's CPU (what a person feels as a held-up screen,
// target <= 0.5) and the CPU of all the app's threads (what the load costs the phone, target
// <= 1.0 at 1,000 topics and <= 1.5 at 100); the stub server's threads are not the app's.
//
// Every side runs once in each round, next to its anchor, so that a busy machine weighs on
// both alike: each ratio is taken within a round, and min/median/max over the rounds are
// printed, CPU beside wall. The wall ratios say little on a shared machine. The load's
// all-threads figure is held against the anchor's CPU counted on the same threads with the
// same clocks (the anchor runs on the main thread; the app's other threads wait meanwhile,
// and whatever they do counts on both sides alike), both as the mean over all iterations.

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <simdjson.h>

#include <cstdio>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/FeedScreenScene.h"
#include "bench/RatioReporter.h"
#include "bench/ThreadCpu.h"
#include "core/GGTopicItem.h"
#include "core/ReplyEnvelope.h"
#include "foundation/AppHome.h"
#include "foundation/Json.h"
#include "foundation/JsonMember.h"
#include "foundation/Value.h"
#include "net/HttpClient.h"
#include "ui/Color.h"
#include "ui/GraphicsContext.h"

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

void BM_ParseAndMapTopics(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string& text = feedReply(count);
    for (auto _ : state) {
        auto topics = mapFeed(text);
        benchmark::DoNotOptimize(topics);
    }
    perTopic(state, count);
}

// The 1,000 topics again, through the long reader.
void BM_ParseAndMapTopicsLongReader(benchmark::State& state) {
    const std::string text = std::string(foundation::kJsonIndexedReadBytes, ' ') + feedReply();
    for (auto _ : state) {
        auto topics = mapFeed(text);
        benchmark::DoNotOptimize(topics);
    }
}

void BM_ParseAndMapTopicsCopying(benchmark::State& state) {
    const std::string& text = feedReply();
    for (auto _ : state) {
        auto topics = mapFeedCopying(text);
        benchmark::DoNotOptimize(topics);
    }
}

// The parse alone, to tell what the mapping adds.
void BM_ParseIntoValue(benchmark::State& state) {
    const std::string& text = feedReply();
    for (auto _ : state) {
        Value v = foundation::parseJson(text);
        benchmark::DoNotOptimize(v);
    }
}

// What the feed's transfer thread does with the reply's text before the parse, to keep its
// first page as it came: the members it keeps found in the text, which is read whole first so
// that nothing of a reply the parse will refuse is kept.
void BM_ListFoundInText(benchmark::State& state) {
    const std::string& text = feedReply();
    static constexpr std::string_view kMembers[] = {"code", "status"};
    for (auto _ : state) {
        auto found = foundation::jsonMemberTexts(text, kMembers);
        benchmark::DoNotOptimize(found);
    }
}

// The anchor: nlohmann's DOM of the reply of `range(0)` topics. Its one thread is all it uses;
// the counter "app_cpu" holds the CPU of the app's threads over it, as the load counts it.
void BM_ParseNlohmannDom(benchmark::State& state) {
    const std::string& text = feedReply(static_cast<int>(state.range(0)));
    const bench::AppThreadsCpu threads;
    const double before = threads.atStart();
    for (auto _ : state) {
        nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        benchmark::DoNotOptimize(j);
    }
    state.counters["app_cpu"] = benchmark::Counter(threads.atEnd() - before, benchmark::Counter::kAvgIterations);
}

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
}

// An author's picture as the server sends it: a small JPEG.
const std::string& authorPicture() {
    static const std::string bytes = [] {
        auto ctx = ui::GraphicsContext::bitmap({100, 100}, 1.0, true);
        ctx->setFillColor(ui::Color::rgb255(60, 120, 200));
        ctx->fillRect({0, 0, 100, 100});
        const foundation::Bytes jpeg = ctx->image().jpegData(0.8);
        return std::string(jpeg.begin(), jpeg.end());
    }();
    return bytes;
}

// The feed screen's own load, made once; each benchmark sets the reply its pulls get. The
// server has the authors' pictures, so that a load after the first finds them in the image
// cache, as the app does against its server (a picture the server refuses is asked for
// again at every load).
bench::FeedScreenScene& feedScene() {
    authorPicture();  // made here, not on the server's threads
    static bench::FeedScreenScene* scene =
        new bench::FeedScreenScene(feedReply(), [](tolvane::test::StubServer& server) {
            server.setFallback([](const tolvane::test::RecordedRequest& r) {
                if (r.path.rfind("/upload/avatar/", 0) != 0) return tolvane::test::StubReply::text("", 404);
                return tolvane::test::StubReply::text(authorPicture(), 200, "image/jpeg");
            });
        });
    return *scene;
}
void answerFeedWith(int topics) {
    feedScene().server.on("GET", bench::kFeedRoute,
                          tolvane::test::StubReply::text(feedReply(topics), 200, "application/json; charset=utf-8"));
}

// The pull to the first frame of the new rows, then until what it set off has ended (the
// page's cache written, the old page let go). The wall and main-loop times stop at the frame;
// the counter "app_cpu" holds the CPU of all the app's threads over the whole of it.
void BM_FeedScreenLoad(benchmark::State& state) {
    auto& scene = feedScene();
    answerFeedWith(static_cast<int>(state.range(0)));
    // A first pull takes the other size's page off the screen, outside the time.
    scene.pullAndWaitForRows();
    bench::FeedScreenScene::settle();
    const bench::AppThreadsCpu threads;
    double appCpu = 0, frameCpu = 0;
    const std::size_t requestsBefore = scene.server.requestCount();
    for (auto _ : state) {
        const double before = threads.atStart();
        scene.pullAndWaitForRows();
        const double frameStart = bench::callingThreadCpu();
        ui::Image picture = scene.frame();
        frameCpu += bench::callingThreadCpu() - frameStart;
        benchmark::DoNotOptimize(picture);
        state.PauseTiming();
        bench::FeedScreenScene::settle();
        appCpu += threads.atEnd() - before;
        state.ResumeTiming();
    }
    state.counters["app_cpu"] = benchmark::Counter(appCpu, benchmark::Counter::kAvgIterations);
    state.counters["app_threads"] = static_cast<double>(threads.count());
    // The first frame of the new rows alone: a share that does not shrink with the reply.
    state.counters["frame_cpu"] = benchmark::Counter(frameCpu, benchmark::Counter::kAvgIterations);
    // What each load asked of the server: the page, and whatever else its rows ask for.
    state.counters["requests"] = benchmark::Counter(static_cast<double>(scene.server.requestCount() - requestsBefore),
                                                    benchmark::Counter::kAvgIterations);
}

// The loaded feed drawn again: the frame's share of the load.
void BM_FeedScreenFrame(benchmark::State& state) {
    auto& scene = feedScene();
    for (auto _ : state) {
        ui::Image picture = scene.frame();
        benchmark::DoNotOptimize(picture);
    }
}

// The same reply fetched and parsed through the HTTP client alone (transfer thread, hand-off
// to the main loop): the request's share.
void BM_FeedRequestAlone(benchmark::State& state) {
    auto& scene = feedScene();
    answerFeedWith(1000);
    net::HttpClient::Settings settings;
    settings.baseUrl = scene.server.baseUrl();
    // Where the app's client lets the text wait.
    settings.spillFolder = foundation::AppHome::caches() / "tmp";
    net::HttpClient client(settings);
    for (auto _ : state) {
        bool done = false;
        net::HttpRequest request;
        request.url = "status/list.do";
        request.readBodyText = [](std::string_view) {};  // as the feed asks it
        client.send(std::move(request), {.success =
                                             [&](net::HttpResponse& r) {
                                                 benchmark::DoNotOptimize(r.json);
                                                 done = true;
                                             },
                                         .failure = [&](const foundation::Error&) { done = true; }});
        bench::FeedScreenScene::waitFor([&] { return done; });
    }
}

struct Side {
    std::string name;  // as the console shows it, without the round
    void (*fn)(benchmark::State&);
    int arg = -1;
    double minTime = 0.1;
    int iterations = 0;  // 0: as many as minTime takes
};

constexpr int kRounds = 11;

const std::vector<Side>& sides() {
    static const std::vector<Side> all = {
        {"Anchor_NlohmannDom/1000", &BM_ParseNlohmannDom, 1000},
        {"FeedScreenLoad/1000", &BM_FeedScreenLoad, 1000, 0.3},
        {"Anchor_NlohmannDom/100", &BM_ParseNlohmannDom, 100},
        {"FeedScreenLoad/100", &BM_FeedScreenLoad, 100, 0.3},
        {"FeedScreenFrame", &BM_FeedScreenFrame},
        {"FeedRequestAlone", &BM_FeedRequestAlone},
        {"ParseAndMapTopics/1000", &BM_ParseAndMapTopics, 1000},
        {"ParseAndMapTopicsLongReader", &BM_ParseAndMapTopicsLongReader},
        {"ParseAndMapTopicsCopying", &BM_ParseAndMapTopicsCopying},
        {"ParseIntoValue", &BM_ParseIntoValue},
        {"ListFoundInText", &BM_ListFoundInText},
        {"ParseSimdjsonDom", &BM_ParseSimdjsonDom},
        {"ParseAndMapTopics/2000", &BM_ParseAndMapTopics, 2000},
        {"ParseAndMapTopics/10000", &BM_ParseAndMapTopics, 10000, 0.2},
        {"ParseAndMapTopics/100000", &BM_ParseAndMapTopics, 100000, 0, 2},
    };
    return all;
}

// The name a side is registered under in `round`; Google Benchmark appends the argument.
std::string registeredName(const std::string& side, int round) {
    return fmt::format("{}/round:{}", side.substr(0, side.find('/')), round);
}
// The name the reporter keeps it under: "<side>/round:<n>[/<argument>]".
std::string roundName(const std::string& side, int round) {
    const auto slash = side.find('/');
    return registeredName(side, round) + (slash == std::string::npos ? "" : side.substr(slash));
}

// Per round, `value(side, round) / value(base, round)`; rounds where either did not run are
// left out.
std::vector<double> perRound(const std::function<double(const std::string&)>& value, const std::string& side,
                             const std::string& base) {
    std::vector<double> ratios;
    for (int round = 1; round <= kRounds; ++round) {
        const double a = value(roundName(side, round)), b = value(roundName(base, round));
        if (a > 0 && b > 0) ratios.push_back(a / b);
    }
    return ratios;
}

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
    std::printf("feed reply: %zu bytes, %zu topics; %zu bytes at 100 topics\n", text.size(), topics.size(),
                feedReply(100).size());
    // The feed screen and its threads are up before the first anchor runs, so that every
    // anchor counts the threads the loads count.
    feedScene();
    for (int round = 1; round <= kRounds; ++round) {
        for (const Side& side : sides()) {
            auto* b = benchmark::RegisterBenchmark(registeredName(side.name, round).c_str(), side.fn)
                          ->Unit(benchmark::kMicrosecond);
            if (side.arg >= 0) b->Arg(side.arg);
            if (side.iterations > 0) b->Iterations(side.iterations);
            else b->MinTime(side.minTime);
        }
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto wall = [&](const std::string& n) { return reporter.time(n); };
    auto cpu = [&](const std::string& n) { return reporter.cpuTime(n); };
    auto appCpu = [&](const std::string& n) { return reporter.counter(n, "app_cpu"); };
    // A ratio with a target: met when the median holds it.
    auto line = [&](const char* label, const std::vector<double>& v, double target) {
        if (v.empty()) return;
        if (target > 0)
            std::printf("%s: %s (target <= %.2f): target met: %s\n", label, bench::spread(v).c_str(), target,
                        bench::median(v) <= target ? "yes" : "no");
        else std::printf("%s: %s\n", label, bench::spread(v).c_str());
    };
    std::printf("\nratios taken within each of %d rounds, min/median/max:\n", kRounds);
    const std::string anchor = "Anchor_NlohmannDom/1000", anchor100 = "Anchor_NlohmannDom/100";
    // The whole load against the bare parse of the same reply.
    line("feed screen load, 1,000 topics, all the app's threads' CPU / nlohmann DOM CPU",
         perRound(appCpu, "FeedScreenLoad/1000", anchor), 1.00);
    line("feed screen load,   100 topics, all the app's threads' CPU / nlohmann DOM CPU",
         perRound(appCpu, "FeedScreenLoad/100", anchor100), 1.50);
    line("feed screen load, 1,000 topics, main-loop CPU / nlohmann DOM CPU",
         perRound(cpu, "FeedScreenLoad/1000", anchor), 0.50);
    line("feed screen load,   100 topics, main-loop CPU / nlohmann DOM CPU",
         perRound(cpu, "FeedScreenLoad/100", anchor100), 0);
    auto frameCpu = [&](const std::string& n) {
        return n.find("Anchor") == 0 ? cpu(n) : reporter.counter(n, "frame_cpu");
    };
    line("  of which its first frame, 1,000 topics, CPU / nlohmann DOM CPU",
         perRound(frameCpu, "FeedScreenLoad/1000", anchor), 0);
    line("  of which its first frame,   100 topics, CPU / nlohmann DOM CPU",
         perRound(frameCpu, "FeedScreenLoad/100", anchor100), 0);
    // The wall time holds the round trip through the HTTP client and the stub server's own
    // work; on a shared machine it says more of the neighbours than of the client.
    line("feed screen load, 1,000 topics, wall / nlohmann DOM wall", perRound(wall, "FeedScreenLoad/1000", anchor), 0);
    line("feed screen load,   100 topics, wall / nlohmann DOM wall", perRound(wall, "FeedScreenLoad/100", anchor100),
         0);
    line("  of which the frame, CPU / nlohmann DOM CPU", perRound(cpu, "FeedScreenFrame", anchor), 0);
    line("  of which the request and parse, wall / nlohmann DOM wall", perRound(wall, "FeedRequestAlone", anchor), 0);
    line("parse+map, CPU / nlohmann DOM CPU", perRound(cpu, "ParseAndMapTopics/1000", anchor), 1.00);
    line("parse+map, wall / nlohmann DOM wall", perRound(wall, "ParseAndMapTopics/1000", anchor), 0);
    line("parse+map / simdjson DOM, CPU", perRound(cpu, "ParseAndMapTopics/1000", "ParseSimdjsonDom"), 0);
    line("copying parse+map / nlohmann DOM, CPU", perRound(cpu, "ParseAndMapTopicsCopying", anchor), 0);
    line("parse alone / nlohmann DOM, CPU", perRound(cpu, "ParseIntoValue", anchor), 1.30);
    line("list found in the text / nlohmann DOM, CPU", perRound(cpu, "ListFoundInText", anchor), 0);
    line("list found in the text / parse alone, CPU", perRound(cpu, "ListFoundInText", "ParseIntoValue"), 0);
    // Per topic: the time of n topics over n, against 1,000 (linear: 1.00).
    for (auto [n, base] : {std::pair{2000, 1000}, std::pair{10000, 1000}, std::pair{100000, 10000}}) {
        std::vector<double> v =
            perRound(cpu, fmt::format("ParseAndMapTopics/{}", n), fmt::format("ParseAndMapTopics/{}", base));
        if (v.empty()) continue;
        for (double& r : v) r = r * base / n;
        const std::string label = fmt::format("per topic at {} / at {}, CPU ({} and {} bytes; linear: 1.00)", n, base,
                                              feedReply(n).size(), feedReply(base).size());
        line(label.c_str(), v, 0);
    }
    // Above kJsonIndexedReadBytes the long reader takes over: at one size it should cost what
    // the fast one does.
    line("long reader / fast reader, 1,000 topics (blanks in front), CPU",
         perRound(cpu, "ParseAndMapTopicsLongReader", "ParseAndMapTopics/1000"), 0);
    return 0;
}
