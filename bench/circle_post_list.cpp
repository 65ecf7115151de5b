// A circle's post list as the app shows it (`GGGroup2ListViewController` over its
// `GGGroup2ListView`: the banner, the section header with the type buttons and the experts,
// the post rows `GGGroup2ListCell`), 500 posts loaded from a stub server on 127.0.0.1, the
// authors' pictures fetched through the HTTP client and the image cache, one frame at
// 640 x 1136 pixels (320 x 568 points at scale 2) as the window draws it.
//
// - Scrolling: the list moves 7 points per frame, over about 60 rows and back, the intro
//   seen before.
// - First visit: the circle opened for the first time, its intro panel up over the list
//   (the dimmed overlay and the card), the frame drawn again.
// - Hostile titles: the list loaded with 40 posts whose titles are 100 KB of "aא" (a Latin and a
//   Hebrew letter in turn: Pango itemises a run for each), opened and scrolled as above; its
//   figure is the main loop's longest turn (main-thread CPU: what was due, then the frame),
//   target 100 ms. Before labels bounded what they lay out by what it costs Pango (a machine
//   at load 20-28 on 8 cores): 23.6-31.0 s, the turn that measured the rows' heights; after
//   (laid out within kMostShownCost, a start as far as the shown lines reach for attributed
//   text too, the row's title measured on two lines and cut before it is isolated): 85-93 ms.
//   The titles were still read whole for each height the list measured (twice a reload: their
//   length, then the length again and a UTF-16 copy to find where to cut), half the turn; read
//   only as far as the cut (a machine at load 28 on 8 cores, 3 runs of the whole benchmark):
//   121-145 ms before, 41-50 ms after.
// The anchor: an empty white window of the same size drawn the same way, in the same rounds.
// Each figure is the main thread's CPU per frame against the anchor's, the ratio taken within
// a round, the median of interleaved rounds (least and greatest beside it): the machine's
// speed and a busy neighbour weigh on both alike. Target: the frame within 0.06 of the 16.7 ms
// of a 60 Hz refresh, 1,000 us, which is kAnchorFrames empty window's frames (one took 34-38
// us when the line was set); the absolute figures are printed beside. Wall time on a shared machine holds the
// neighbours' turns on the core, so it is printed for reference only.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/AppHome.h"
#include "bench/AppWindow.h"
#include "bench/BenchSupport.h"
#include "bench/RatioReporter.h"
#include "bench/ScrollFrames.h"
#include "bench/ThreadCpu.h"
#include "circles/GGGroup2ListView.h"
#include "circles/GGGroup2ListViewController.h"
#include "circles/ZJCircleIntro.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "foundation/Value.h"
#include "foundation/test/AppHomeAccess.h"
#include "foundation/test/KeychainAccess.h"
#include "kit/QVTable.h"
#include "kit/QVViewController.h"
#include "net/test/ReachabilityAccess.h"
#include "tests/support/StubServer.h"
#include "tests/support/TestFixture.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/Rendering.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace {

using foundation::Value;
using tolvane::test::StubReply;

constexpr int kPosts = 500;
constexpr int kAuthors = 40;
constexpr double kFrameUs = 1e6 / 60;
constexpr const char* kUserId = "345";
// Posts of hostile titles: before labels bounded what they lay out, each row's height laid its
// 100 KB out whole, in one turn for the list.
constexpr int kHostilePosts = 40;

// 100 KB of a Latin and a Hebrew letter in turn, as a post's title from outside.
std::string mixedDirections() {
    std::string out;
    while (out.size() < (100u << 10)) out += "a\u05D0";
    return out;
}

// Posts' titles: the list's own, or each `hostileTitle` where one is given.
std::string postList(const std::string& hostileTitle = {}, int posts = kPosts) {
    static const char* const kTitles[] = {"孩子写作业总是拖拉怎么办？", "分享一下我们家的阅读习惯",
                                          "初一数学的学习方法", "求助：孩子不愿意和同学交流",
                                          "周末亲子活动推荐，欢迎补充"};
    static const char* const kNames[] = {"王老师", "李明妈妈", "张校长", "Chen Wei", "刘晓红"};
    std::string list;
    for (int i = 0; i < posts; ++i) {
        if (i) list += ",";
        // Pictures, videos, attachments, top, essence, hot and help marks in turn.
        const int type = (i % 7 == 0 ? 1 : 0) | (i % 11 == 0 ? 2 : 0) | (i % 13 == 0 ? 4 : 0) | (i % 5 == 0 ? 8 : 0) |
                         (i % 9 == 0 ? 16 : 0) | (i % 6 == 0 ? 32 : 0) | (i % 8 == 0 ? 64 : 0);
        list += fmt::format(
            R"({{"circlePostId":"p{}","title":"{}","authorName":"{}","authorHeadImage":"upload/avatar/{}.jpg",)"
            R"("schoolName":"实验中学","type":{},"replayCount":{},"time":{},"updateTime":{}}})",
            i, hostileTitle.empty() ? fmt::format("{} 第{}帖", kTitles[i % 5], i + 1) : hostileTitle, kNames[i % 5],
            i % kAuthors, type, i % 37, 1426643400000LL - i * 60000LL, 1426643400000LL - i * 30000LL);
    }
    return fmt::format(R"({{"code":"00000","desc":"","circle":{{"circleId":"c1","circleName":"家庭教育","type":2,)"
                       R"("hasEnter":1,"postCount":{},"replayCount":3456,"userCount":30}},"postList":[{}]}})",
                       posts, list);
}

const char* kCircleDetail = R"({"code":"00000","desc":"","circle":{"circleId":"c1","circleName":"家庭教育",
  "hasEnter":1,"desc":"聊聊孩子的成长","owners":[
    {"uId":"o1","name":"王老师","signature":"特级教师","remark":"二十年班主任","imageUrl":"upload/avatar/1.jpg"},
    {"uId":"o2","name":"李老师","nickName":"小李","signature":"心理咨询师","imageUrl":"upload/avatar/2.jpg"}]}})";

std::string avatarBytes(int i) {
    const foundation::Bytes bytes =
        ui::Image::filled({90, 90}, ui::Color::rgb255(60 + i * 4, 150, 200 - i * 3), 1).jpegData(0.8);
    return std::string(bytes.begin(), bytes.end());
}

// The list the stub server answers: the ordinary one, or the one of hostile titles.
std::string& postListReply() {
    static std::string reply = postList();
    return reply;
}

bool waitFor(const std::function<bool()>& done) { return foundation::RunLoop::main().runUntil(done, 20.0); }
void settle() {
    foundation::BackgroundQueue::waitIdle();
    foundation::RunLoop::main().runUntilIdle();
}

// The app's set-up and the server, once per process.
tolvane::test::StubServer& server() {
    static tolvane::test::StubServer* stub = [] {
        bench::useAppHome(bench::benchDir() / "circle");
        auto* s = new tolvane::test::StubServer();
        tolvane::test::useServerBase(s->baseUrl());
        SessionStore::setStoredUser(foundation::parseJson(R"({"uId":"345","userName":"张爸爸","role":0})"));
        s->on("GET", "/circle/postList.do", [](const tolvane::test::RecordedRequest&) {
            return StubReply::text(postListReply(), 200, "application/json; charset=utf-8");
        });
        s->on("GET", "/circle/circleDetail.do", StubReply::text(kCircleDetail, 200, "application/json; charset=utf-8"));
        for (int i = 0; i < kAuthors; ++i)
            s->on("GET", fmt::format("/upload/avatar/{}.jpg", i), StubReply::text(avatarBytes(i), 200, "image/jpeg"));
        return s;
    }();
    return *stub;
}

// The circle's page pushed in the app's navigation, loaded: 500 rows, and with
// `firstVisit` the intro panel up.
struct CircleScene {
    explicit CircleScene(bool firstVisit) {
        server();
        const std::string introKey = std::string("c1") + kUserId;
        foundation::UserDefaults::standard().setBool(introKey, !firstVisit);
        const bench::AppWindow opened = bench::openAppWindow();
        window = opened.window;
        const auto& nav = opened.navigation;
        screen = QVViewController::controller<GGGroup2ListViewController>();
        screen->setCircleId("c1");
        nav->pushViewController(screen, false);
        const bool loaded = waitFor([&] {
            auto table = screen->listView() ? screen->listView()->qvTable() : nullptr;
            if (!table || table->numberOfRowsInSection(0) < kPosts) return false;
            if (!firstVisit) return true;
            auto intro = screen->circleIntro();
            return intro && !intro->isHidden() && intro->superview();
        });
        if (!loaded) {
            std::fprintf(stderr, "the circle's page did not load\n");
            std::abort();
        }
        // The panel's spring and the rows' pictures come in on later turns.
        const double until = foundation::RunLoop::main().now() + 1.0;
        waitFor([&] {
            settle();
            return foundation::RunLoop::main().now() >= until;
        });
        frame();
    }
    ~CircleScene() {
        window->setRootViewController(nullptr);
        window->setHidden(true);
        settle();
    }
    ui::Image frame() {
        window->layoutIfNeeded();
        return ui::renderView(*window, 2);
    }
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<GGGroup2ListViewController> screen;
};

// The anchor: an empty white window of the screen's size drawn as the scenes' windows are,
// the whole of it each frame.
void EmptyWindow(benchmark::State& state) {
    auto window = ui::make<ui::Window>();
    window->setFrame(ui::Screen::main().bounds());
    window->setBackgroundColor(ui::Color::white());
    for (auto _ : state) {
        window->setNeedsDisplay();
        window->layoutIfNeeded();
        ui::Image picture = ui::renderView(*window, 2);
        benchmark::DoNotOptimize(picture);
    }
}

void Scrolling(benchmark::State& state) {
    CircleScene scene(false);
    bench::scrollFrames(state, *scene.screen->listView()->qvTable(), [&] { return scene.frame(); });
}

void FirstVisit(benchmark::State& state) {
    CircleScene scene(true);
    for (auto _ : state) {
        ui::Image picture = scene.frame();
        benchmark::DoNotOptimize(picture);
    }
}

// The circle's page pushed and loaded with posts of 100 KB "aא" titles, then scrolled: the main
// loop's longest turn, in main-thread milliseconds. A turn runs what is due, then the frame.
double longestTurnWithHostileTitles() {
    server();
    postListReply() = postList(mixedDirections(), kHostilePosts);
    foundation::UserDefaults::standard().setBool(std::string("c1") + kUserId, true);
    const bench::AppWindow opened = bench::openAppWindow();
    auto screen = QVViewController::controller<GGGroup2ListViewController>();
    screen->setCircleId("c1");
    auto& loop = foundation::RunLoop::main();
    double longest = 0;
    const auto rows = [&] {
        auto table = screen->listView() ? screen->listView()->qvTable() : nullptr;
        return table ? table->numberOfRowsInSection(0) : 0;
    };
    const auto turn = [&] {
        const double start = bench::callingThreadCpu();
        loop.runUntilIdle();
        opened.window->layoutIfNeeded();
        ui::Image picture = ui::renderView(*opened.window, 2);
        benchmark::DoNotOptimize(picture);
        const double spent = bench::callingThreadCpu() - start;
        if (std::getenv("TOLVANE_BENCH_VERBOSE") && spent > 0.02)
            std::fprintf(stderr, "  a turn of %.1f ms, %d rows\n", spent * 1e3, rows());
        longest = std::max(longest, spent);
    };
    opened.navigation->pushViewController(screen, false);
    const double until = loop.now() + 600;
    while (rows() < kHostilePosts && loop.now() < until) {
        turn();
        foundation::BackgroundQueue::waitIdle();
    }
    if (rows() < kHostilePosts) {
        std::fprintf(stderr, "the circle's page of hostile titles did not load\n");
        std::abort();
    }
    // The pictures come in on later turns; then the list scrolls down some sixty rows.
    for (const double quiet = loop.now() + 1.0; loop.now() < quiet;) turn();
    auto table = screen->listView()->qvTable();
    for (int frame = 0; frame < 300; ++frame) {
        table->setContentOffset({0, table->contentOffset().y + 7}, false);
        turn();
    }
    opened.window->setRootViewController(nullptr);
    opened.window->setHidden(true);
    settle();
    postListReply() = postList();
    return longest * 1e3;
}

constexpr double kTurnTargetMs = 100;

std::string roundName(const char* kind, int round) { return fmt::format("{}/round:{}", kind, round); }

constexpr int kRounds = 15;
// 1,000 us (0.06 of a 60 Hz frame) in empty window's frames.
constexpr double kAnchorFrames = 27;

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int round = 1; round <= kRounds; ++round) {
        for (auto [kind, fn] : {std::pair{"EmptyWindow", &EmptyWindow}, std::pair{"Scrolling", &Scrolling},
                                std::pair{"FirstVisit", &FirstVisit}})
            benchmark::RegisterBenchmark(roundName(kind, round).c_str(), fn)
                ->MinTime(0.3)
                ->Unit(benchmark::kMicrosecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<double> anchor;
    for (int round = 1; round <= kRounds; ++round)
        if (double t = reporter.cpuTime(roundName("EmptyWindow", round)); t > 0) anchor.push_back(t * 1e6);
    std::printf("anchor, an empty window's frame: CPU %s us\n", bench::spread(anchor, "{:.0f}").c_str());
    bool met = !anchor.empty();
    for (const char* kind : {"Scrolling", "FirstVisit"}) {
        std::vector<double> ratios, times, walls;
        for (int round = 1; round <= kRounds; ++round) {
            const double t = reporter.cpuTime(roundName(kind, round));
            const double base = reporter.cpuTime(roundName("EmptyWindow", round));
            if (t > 0) times.push_back(t * 1e6 / kFrameUs);
            if (t > 0 && base > 0) ratios.push_back(t / base);
            if (double w = reporter.time(roundName(kind, round)); w > 0) walls.push_back(w * 1e6 / kFrameUs);
        }
        if (ratios.empty()) {
            met = false;
            continue;
        }
        const bool holds = bench::median(ratios) <= kAnchorFrames;
        std::printf(
            "Circle post list, %s, 500 posts: CPU / empty window %.2f (min %.2f, max %.2f; target <= %.2f): %s; "
            "for reference CPU %s of a 16.7 ms frame, wall %s\n",
            kind, bench::median(ratios), bench::minOf(ratios), bench::maxOf(ratios), kAnchorFrames,
            holds ? "met" : "missed", bench::spread(times, "{:.4f}").c_str(), bench::spread(walls, "{:.4f}").c_str());
        met = met && holds;
    }
    std::vector<double> turns;
    for (int round = 0; round < 3; ++round) turns.push_back(longestTurnWithHostileTitles());
    const bool turnsHold = bench::median(turns) <= kTurnTargetMs;
    std::printf(
        "Circle post list, titles of 100 KB \"a\u05D0\", 40 posts, opened and scrolled: the longest main-loop "
        "turn %s ms of main-thread CPU (target <= %.0f): %s\n",
        bench::spread(turns, "{:.1f}").c_str(), kTurnTargetMs, turnsHold ? "met" : "missed");
    met = met && turnsHold;
    std::printf("target met: %s\n", met ? "yes" : "no");
    benchmark::Shutdown();
    return 0;
}
