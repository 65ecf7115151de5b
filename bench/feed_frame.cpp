// One frame of the campus feed as the app's window shows it, 640 x 1136 pixels (320 x 568
// points at scale 2) laid out, drawn and put on the screen (bench/ShownFrames.h: the window on
// an X display, Xvfb when $DISPLAY is unset): the navigation bar over the feed's table of
// topic rows (GGTopicTableViewCell: avatar, name, time, class, summary and photo mark), the
// topics loaded and every avatar already decoded (as the image cache holds them after a first
// visit).
//
// - Still: the same screen drawn again (as after an expose).
// - Scrolling: the table moves 7 points per frame, so rows leave and come in and reused
//   cells take other topics.
// Each runs with 100, 500 and 10,000 topics loaded.
// - Screen scrolling: the feed screen itself (`GGCircleViewController` in the app's
//   navigation) with 1,500 topics from a stub server on 127.0.0.1, scrolled 7 points per
//   frame over about 60 rows and back; the authors' pictures (300 of them) come through the
//   HTTP client and the image cache as rows show them, handed over between frames.
// - The anchor: an empty white window's frame, put on the screen the same way.
// - Wheel scroll: the feed screen with a page of 40 topics, as a person scrolls it with the
//   mouse wheel: the screen still, then turns of three notches over the list, each notch
//   followed by its frame and each turn by two frames more, down to the end of the list and
//   back to the top, and still again. Each frame's CPU on the main loop (the notch, what it
//   set going, the pictures that arrived, the frame on the screen) is taken; the worst frame
//   of every scroll, the first (rows and pictures seen for the first time) among them, must
//   stay within a 60 Hz frame, 16.7 ms. CPU time: a moment the thread is preempted is not
//   counted.
//
// All of them run once in every round, so a busy moment of a shared machine weighs on all
// alike; each ratio is taken within a round, min/median/max over the rounds, CPU (the main
// loop's, where the frame is made) beside wall. The 10,000 topics against the 100 are taken
// closer still: both screens stand, and their frames are made in turn, the ratio taken per
// pair of frames and its median over all the rounds' pairs. Targets: a frame must not grow
// with the loaded rows (10,000 topics / 100 topics <= 1.10), and the frame's CPU within a quarter of the
// 16.7 ms of a 60 Hz refresh, where the app's other work of the frame has room, held against
// the anchor's; the absolute figures are printed for reference.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/FeedScreenScene.h"
#include "bench/LongFeed.h"
#include "bench/RatioReporter.h"
#include "bench/ScrollFrames.h"
#include "bench/ShownFrames.h"
#include "bench/TableWindow.h"
#include "bench/ThreadCpu.h"
#include "campus/GGTopicTableViewCell.h"
#include "core/GGTopicItem.h"
#include "foundation/Json.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "ui/DesktopInput.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Rendering.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

namespace {

// A quarter of a 60 Hz frame, 4,167 us, in empty window's frames (one took 34-63 us when the
// line was set), so that a busy neighbour, which slows both, does not decide it.
constexpr double kQuarterFrameAnchors = 90;

std::shared_ptr<GGTopicItem> topic(int i) {
    static const char* const kTexts[] = {"今天下午三点召开家长会，请各位家长准时参加", "三年级二班春游通知",
                                         "本周食谱：周一红烧鸡腿，周二番茄炒蛋", "Math homework: pages 12-14",
                                         "运动会报名截止到本周五，请家长和孩子一起商量报名项目"};
    static const char* const kNames[] = {"王老师", "李明妈妈", "张校长", "Chen Wei", "刘晓红"};
    const foundation::Value json = foundation::parseJson(
        fmt::format(R"({{"id":"t{}","title":"{}","content":"{}","type":0,"source":0,"time":{},"updateTime":{},)"
                    R"("existsImage":{},"amountNewReply":{},"className":"初一(3)班",)"
                    R"("user":{{"uId":"u{}","name":"{}","role":{}}}}})",
                    i, kTexts[i % 5], kTexts[(i + 1) % 5], 1400000000000LL - i * 60000LL, 1400000000000LL - i * 60000LL,
                    i % 3 == 0 ? 1 : 0, i % 7, i, kNames[i % 5], i % 5 == 1 ? 0 : 1));
    return GGTopicItem::createByParameter(json);
}

class FeedRows : public ui::TableViewDataSource, public ui::TableViewDelegate {
  public:
    explicit FeedRows(int count) {
        topics_.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) topics_.push_back(topic(i));
        // The decoded avatars, as the image cache keeps them.
        for (int i = 0; i < 5; ++i) {
            avatars_.push_back(ui::Image::filled({44, 44}, ui::Color::rgb255(60 + 30 * i, 150, 200 - 20 * i), 2));
        }
    }
    int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(topics_.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override {
        auto cell = std::dynamic_pointer_cast<GGTopicTableViewCell>(
            table.dequeueReusableCellWithIdentifier(GGTopicTableViewCell::kReuseIdentifier));
        if (!cell) cell = GGTopicTableViewCell::cellFromNib();
        cell->setTopic(topics_[static_cast<std::size_t>(ip.row)]);
        cell->layoutCellSubviews();
        if (auto avatar = cell->avatarImageView()) avatar->setImage(avatars_[static_cast<std::size_t>(ip.row) % 5]);
        return cell;
    }
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
        return GGTopicTableViewCell::cellHeightWith(topics_[static_cast<std::size_t>(ip.row)]);
    }

  private:
    std::vector<std::shared_ptr<GGTopicItem>> topics_;
    std::vector<ui::Image> avatars_;
};

struct FeedScreen : bench::TableWindow<FeedRows> {
    explicit FeedScreen(int rows)
        : TableWindow("初一(3)班", std::make_shared<FeedRows>(rows), [](ui::TableView& table) {
              table.setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
              table.setBackgroundColor(ui::Color::rgb255(242, 242, 242));
          }) {}
};

void Still(benchmark::State& state) {
    FeedScreen screen(static_cast<int>(state.range(0)));
    bench::stillFrames(state, screen);
}

// Over about 30 rows and back to the top.
void Scrolling(benchmark::State& state) {
    FeedScreen screen(static_cast<int>(state.range(0)));
    bench::steppedFrames(state, screen, 480);
}

// 10,000 topics against 100, frame by frame in turn on one path, for the line that says the
// frame does not grow with the rows.
bench::FramePairs gFlatPairs[2];  // still, scrolling

void FlatStill(benchmark::State& state) {
    FeedScreen few(100), many(10000);
    bench::pairedFrames(state, few, many, 0, gFlatPairs[0]);
}

void FlatScrolling(benchmark::State& state) {
    FeedScreen few(100), many(10000);
    bench::pairedFrames(state, few, many, 480, gFlatPairs[1]);
}

constexpr int kScreenTopics = 1500;
constexpr int kAuthorPictures = 300;

// An author's picture, made once.
const std::string& authorPicture(int i) {
    static std::vector<std::string> pictures(kAuthorPictures);
    std::string& bytes = pictures[static_cast<std::size_t>(i % kAuthorPictures)];
    if (bytes.empty()) bytes = bench::authorPicture(i);
    return bytes;
}

// The stub server answers an author's picture by its number, and nothing else it was not told.
void servePictures(tolvane::test::StubServer& server) {
    server.setFallback([](const tolvane::test::RecordedRequest& r) {
        int n = 0;
        if (std::sscanf(r.path.c_str(), "/upload/avatar/%d.jpg", &n) != 1)
            return tolvane::test::StubReply::text("", 404);
        return tolvane::test::StubReply::text(authorPicture(n), 200, "image/jpeg");
    });
}

void ScreenScrolling(benchmark::State& state) {
    // Made here, not on the server's threads.
    for (int i = 0; i < kAuthorPictures; ++i) authorPicture(i);
    bench::FeedScreenScene scene(bench::longFeedReply(kScreenTopics, kAuthorPictures), servePictures);
    // The pictures that arrived since the last frame are set on their rows.
    bench::scrollFrames(state, *scene.screen->tableView(), [] { return bench::ShownFrames::shared()->frame(); });
    // Outside the time: the loop has ended.
    bench::FeedScreenScene::settle();
}

constexpr int kWheelTopics = 40;
constexpr int kWheelScrolls = 7;
constexpr double kFrameBudgetMs = 1000.0 / 60;

// The worst frame of each wheel scroll, and how many frames each had, in milliseconds of the
// main loop's CPU.
struct WheelScrolls {
    std::vector<double> worst;
    std::vector<double> all;
    std::size_t frames = 0;
};

WheelScrolls wheelScrolls() {
    for (int i = 0; i < kAuthorPictures; ++i) authorPicture(i);
    WheelScrolls out;
    bench::FeedScreenScene scene(bench::longFeedReply(kWheelTopics, kAuthorPictures), servePictures);
    bench::ShownFrames* shown = bench::ShownFrames::shared();
    auto table = scene.screen->tableView();
    ui::DesktopPointer pointer;
    // A frame as the window's loop makes one: what is due runs (pictures that arrived), then
    // the frame; `before` runs first, inside the time (the notch).
    double worst = 0;
    auto frame = [&](const std::function<void()>& before) {
        const double start = bench::callingThreadCpu();
        if (before) before();
        foundation::RunLoop::main().runUntilIdle();
        shown->frame();
        const double ms = (bench::callingThreadCpu() - start) * 1e3;
        worst = std::max(worst, ms);
        out.all.push_back(ms);
        ++out.frames;
    };
    auto turn = [&](double notches) {
        bool moved = false;
        for (int n = 0; n < 3; ++n)
            frame([&] {
                const ui::Point at =
                    table->convertPointToView({table->bounds().midX(), table->bounds().midY()}, scene.window.get());
                moved = pointer.turnWheel(*scene.window, at, 0, notches) || moved;
            });
        for (int n = 0; n < 2; ++n) frame(nullptr);
        return moved;
    };
    for (int scroll = 0; scroll < kWheelScrolls; ++scroll) {
        // Still, the pictures of the rows shown all there.
        bench::FeedScreenScene::settle();
        for (int n = 0; n < 5; ++n) shown->frame();
        worst = 0;
        while (turn(-1)) {
        }
        while (turn(1)) {
        }
        for (int n = 0; n < 5; ++n) frame(nullptr);
        out.worst.push_back(worst);
    }
    bench::FeedScreenScene::settle();
    return out;
}

std::string roundName(const char* kind, int rows, int round) {
    return fmt::format("{}/{}/round:{}", kind, rows, round);
}

constexpr int kRounds = 21;
constexpr int kRowCounts[] = {100, 500, 10000};
constexpr int kAnchorRows = 0;  // the empty window has none

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ui::Screen::main();
    if (bench::ShownFrames::shared() == nullptr) return 1;
    for (int round = 1; round <= kRounds; ++round) {
        benchmark::RegisterBenchmark(roundName("EmptyWindow", kAnchorRows, round).c_str(), &bench::EmptyWindowFrame)
            ->Arg(kAnchorRows)
            ->MinTime(0.2)
            ->Unit(benchmark::kMicrosecond);
        for (auto [kind, fn] : {std::pair{"Still", &Still}, std::pair{"Scrolling", &Scrolling}})
            for (int rows : kRowCounts)
                benchmark::RegisterBenchmark(roundName(kind, rows, round).c_str(), fn)
                    ->Arg(rows)
                    ->MinTime(0.2)
                    ->Unit(benchmark::kMicrosecond);
        for (auto [kind, fn] : {std::pair{"FlatStill", &FlatStill}, std::pair{"FlatScrolling", &FlatScrolling}})
            benchmark::RegisterBenchmark(roundName(kind, 10000, round).c_str(), fn)
                ->Arg(10000)
                ->MinTime(0.4)
                ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(roundName("ScreenScrolling", kScreenTopics, round).c_str(), &ScreenScrolling)
            ->Arg(kScreenTopics)
            ->MinTime(0.3)
            ->Unit(benchmark::kMicrosecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const WheelScrolls wheel = wheelScrolls();

    // In each round, `kind` at `rows` against `baseKind` at `baseRows`, by `time` (seconds).
    using Time = double (RatioReporter::*)(std::string_view) const;
    auto perRound = [&](Time time, const char* kind, int rows, const char* baseKind, int baseRows) {
        std::vector<double> ratios;
        for (int round = 1; round <= kRounds; ++round) {
            const double a = (reporter.*time)(roundName(kind, rows, round) + "/" + std::to_string(rows));
            const double b = (reporter.*time)(roundName(baseKind, baseRows, round) + "/" + std::to_string(baseRows));
            if (a > 0 && b > 0) ratios.push_back(a / b);
        }
        return ratios;
    };
    auto micros = [&](Time time, const char* kind, int rows) {
        std::vector<double> v;
        for (int round = 1; round <= kRounds; ++round)
            if (double t = (reporter.*time)(roundName(kind, rows, round) + "/" + std::to_string(rows)); t > 0)
                v.push_back(t * 1e6);
        return v;
    };
    std::printf("\nframes on the screen, min/median/max of %d rounds; ratios taken within each round:\n", kRounds);
    std::printf("anchor, an empty window's frame: CPU %s us, wall %s us\n",
                bench::spread(micros(&RatioReporter::cpuTime, "EmptyWindow", kAnchorRows), "{:.0f}").c_str(),
                bench::spread(micros(&RatioReporter::time, "EmptyWindow", kAnchorRows), "{:.0f}").c_str());
    bool met = true;
    // A run that measured nothing has met nothing.
    int measured = 0;
    auto frameLine = [&](const char* label, const char* kind, int rows) {
        const auto anchored = perRound(&RatioReporter::cpuTime, kind, rows, "EmptyWindow", kAnchorRows);
        if (anchored.empty()) return;
        ++measured;
        const bool inBudget = bench::median(anchored) <= kQuarterFrameAnchors;
        met = met && inBudget;
        std::printf("%s / empty window: CPU %s (target <= %.0f: %s), wall %s; for reference CPU %s us\n", label,
                    bench::spread(anchored).c_str(), kQuarterFrameAnchors, inBudget ? "met" : "missed",
                    bench::spread(perRound(&RatioReporter::time, kind, rows, "EmptyWindow", kAnchorRows)).c_str(),
                    bench::spread(micros(&RatioReporter::cpuTime, kind, rows), "{:.0f}").c_str());
    };
    for (int k = 0; const char* kind : {"Still", "Scrolling"}) {
        for (int rows : kRowCounts) frameLine(fmt::format("Feed {} frame, {} topics", kind, rows).c_str(), kind, rows);
        // Each pair's ratio: the two frames taken one after the other meet the same machine.
        const bench::FramePairs& pairs = gFlatPairs[k++];
        if (pairs.cpu.empty()) continue;
        ++measured;
        const bool flat = bench::median(pairs.cpu) <= 1.10;
        met = met && flat;
        std::printf(
            "Feed %s frame, 10,000 topics / 100 topics: CPU %s, wall %s, the median of %zu frame pairs taken in turn "
            "(quartiles CPU %s) (target <= 1.10): target met: %s\n",
            kind, fmt::format("{:.2f}", bench::median(pairs.cpu)).c_str(),
            fmt::format("{:.2f}", bench::median(pairs.wall)).c_str(), pairs.cpu.size(),
            bench::quartiles(pairs.cpu).c_str(), flat ? "yes" : "no");
    }
    frameLine("Feed screen scrolling, 1,500 topics, pictures over HTTP", "ScreenScrolling", kScreenTopics);
    std::printf("every frame within a quarter of a 60 Hz frame and flat in the rows: target met: %s\n",
                met && measured > 0 ? "yes" : "no");
    const bool smooth = !wheel.worst.empty() && bench::maxOf(wheel.worst) <= kFrameBudgetMs;
    std::printf(
        "Feed screen wheel scroll, %d topics down to the end and back, %d scrolls of %zu frames: the worst frame of "
        "each scroll (min/median/max), CPU %s ms; all frames' quartiles %s ms (target: worst frame <= %.1f ms)\n",
        kWheelTopics, kWheelScrolls, wheel.worst.empty() ? 0 : wheel.frames / wheel.worst.size(),
        bench::spread(wheel.worst, "{:.1f}").c_str(), bench::quartiles(wheel.all).c_str(), kFrameBudgetMs);
    std::printf("no frame of a wheel scroll over a 60 Hz frame: target met: %s\n", smooth ? "yes" : "no");
    bench::ShownFrames::close();
    return 0;
}
