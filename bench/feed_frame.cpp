// One rendered frame of the campus feed at 640 x 1136 pixels (320 x 568 points at scale
// 2): the navigation bar over the feed's table of topic rows (GGTopicTableViewCell: avatar,
// name, time, class, summary and photo mark), the topics loaded and every avatar already
// decoded (as the image cache holds them after a first visit).
//
// - Still: the same frame drawn again.
// - Scrolling: the table moves 7 points per frame, so rows leave and come in and reused
//   cells take other topics.
// Each runs with 100, 500 and 10,000 topics loaded, in interleaved rounds. The figures
// printed: the 500-topic frame against a quarter of the 16.7 ms budget of a 60 Hz refresh
// (target <= 1.0), and the 10,000-topic frame against the 100-topic one (a frame must not
// grow with the loaded rows: target <= 1.1).
//
// - Screen scrolling: the feed screen itself (`GGCircleViewController` in the app's
//   navigation) with 1,500 topics from a stub server on 127.0.0.1, scrolled 7 points per
//   frame over about 60 rows and back; the authors' pictures (300 of them) come through the
//   HTTP client and the image cache as rows show them, handed over between frames. Its
//   frame against the same quarter frame (target <= 1.0), rounds interleaved with the rest.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/FeedScreenScene.h"
#include "bench/RatioReporter.h"
#include "bench/ScrollFrames.h"
#include "campus/GGTopicTableViewCell.h"
#include "core/GGTopicItem.h"
#include "foundation/Json.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/NavigationController.h"
#include "ui/Rendering.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace {

constexpr double kQuarterFrameUs = 1e6 / 60 / 4;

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

struct FeedScreen {
    explicit FeedScreen(int rows) : source(std::make_shared<FeedRows>(rows)) {
        auto screen = ui::make<ui::ViewController>();
        screen->setTitle("初一(3)班");
        table = ui::make<ui::TableView>(screen->view()->bounds());
        table->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
        table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        table->setBackgroundColor(ui::Color::rgb255(242, 242, 242));
        table->setDataSource(source);
        table->setDelegate(source);
        screen->view()->addSubview(table);
        window = ui::make<ui::Window>();
        window->setRootViewController(ui::make<ui::NavigationController>(screen));
        window->makeKeyAndVisible();
        foundation::RunLoop::main().runUntilIdle();
        frame();
    }
    ~FeedScreen() { window->setHidden(true); }

    ui::Image frame() { return ui::renderView(*window, 2); }

    std::shared_ptr<FeedRows> source;
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::Window> window;
};

void Still(benchmark::State& state) {
    FeedScreen screen(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ui::Image picture = screen.frame();
        benchmark::DoNotOptimize(picture);
    }
}

void Scrolling(benchmark::State& state) {
    FeedScreen screen(static_cast<int>(state.range(0)));
    const ui::Point start = screen.table->contentOffset();
    int step = 0;
    for (auto _ : state) {
        // Over about 30 rows and back to the top, the same path at every row count.
        step = (step + 1) % 480;
        screen.table->setContentOffset({start.x, start.y + step * 7});
        ui::Image picture = screen.frame();
        benchmark::DoNotOptimize(picture);
    }
}

constexpr int kScreenTopics = 1500;
constexpr int kAuthorPictures = 300;

std::string screenFeedReply() {
    std::string rows;
    for (int i = 0; i < kScreenTopics; ++i) {
        if (i) rows += ",";
        rows += fmt::format(
            R"({{"id":"t{}","title":"三年级二班春游通知 第{}条","content":"请家长为孩子准备好午餐和饮用水，穿运动鞋。",)"
            R"("type":0,"source":0,"time":{},"updateTime":{},"existsImage":{},"amountNewReply":{},)"
            R"("className":"初一(3)班","user":{{"uId":"u{}","name":"王老师","role":1,)"
            R"("imageUrl":"upload/avatar/{}.jpg"}}}})",
            i, i, 1426640000000LL - i * 60000LL, 1426640000000LL - i * 60000LL, i % 3 == 0 ? 1 : 0, i % 7,
            i % kAuthorPictures, i % kAuthorPictures);
    }
    return R"({"code":"00000","status":[)" + rows + "]}";
}

// An author's picture as the server sends it: a JPEG with some detail.
const std::string& authorPicture(int i) {
    static std::vector<std::string> pictures(kAuthorPictures);
    std::string& bytes = pictures[static_cast<std::size_t>(i % kAuthorPictures)];
    if (bytes.empty()) {
        auto ctx = ui::GraphicsContext::bitmap({100, 100}, 1.0, true);
        ctx->setFillColor(ui::Color::rgb255(40 + i % 200, 120, 200 - i % 150));
        ctx->fillRect({0, 0, 100, 100});
        ctx->setFillColor(ui::Color::rgb255(250, 230, 120));
        ctx->fillRect({static_cast<double>(i % 60), 20, 30, 60});
        const foundation::Bytes jpeg = ctx->image().jpegData(0.8);
        bytes.assign(jpeg.begin(), jpeg.end());
    }
    return bytes;
}

void ScreenScrolling(benchmark::State& state) {
    // Made here, not on the server's threads.
    for (int i = 0; i < kAuthorPictures; ++i) authorPicture(i);
    bench::FeedScreenScene scene(screenFeedReply(), [](tolvane::test::StubServer& server) {
        server.setFallback([](const tolvane::test::RecordedRequest& r) {
            int n = 0;
            if (std::sscanf(r.path.c_str(), "/upload/avatar/%d.jpg", &n) != 1)
                return tolvane::test::StubReply::text("", 404);
            return tolvane::test::StubReply::text(authorPicture(n), 200, "image/jpeg");
        });
    });
    // The pictures that arrived since the last frame are set on their rows.
    bench::scrollFrames(state, *scene.screen->tableView(), [&] { return scene.frame(); });
    // Outside the time: the loop has ended.
    bench::FeedScreenScene::settle();
}

std::string roundName(const char* kind, int rows, int round) {
    return fmt::format("{}/{}/round:{}", kind, rows, round);
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

constexpr int kRounds = 5;
constexpr int kRowCounts[] = {100, 500, 10000};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ui::Screen::main();
    for (int round = 1; round <= kRounds; ++round) {
        for (auto [kind, fn] : {std::pair{"Still", &Still}, std::pair{"Scrolling", &Scrolling}})
            for (int rows : kRowCounts)
                benchmark::RegisterBenchmark(roundName(kind, rows, round).c_str(), fn)
                    ->Arg(rows)
                    ->MinTime(0.2)
                    ->Unit(benchmark::kMicrosecond);
    }
    for (int round = 1; round <= kRounds; ++round)
        benchmark::RegisterBenchmark(roundName("ScreenScrolling", kScreenTopics, round).c_str(), &ScreenScrolling)
            ->Arg(kScreenTopics)
            ->MinTime(0.3)
            ->Unit(benchmark::kMicrosecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // In microseconds: the reporter keeps seconds.
    auto medianOf = [&](const char* kind, int rows) {
        std::vector<double> times;
        for (int round = 1; round <= kRounds; ++round)
            if (double t = reporter.time(roundName(kind, rows, round) + "/" + std::to_string(rows)); t > 0)
                times.push_back(t * 1e6);
        return median(times);
    };
    for (const char* kind : {"Still", "Scrolling"}) {
        const double at100 = medianOf(kind, 100), at500 = medianOf(kind, 500), at10k = medianOf(kind, 10000);
        if (at500 > 0)
            std::printf("Feed %s frame, 500 topics: %.0f us = %.3f of a quarter frame (4.2 ms; target <= 1.0)\n", kind,
                        at500, at500 / kQuarterFrameUs);
        if (at100 > 0 && at10k > 0)
            std::printf("Feed %s frame, 10,000 topics / 100 topics: %.2f (target <= 1.10)\n", kind, at10k / at100);
    }
    {
        std::vector<double> times;
        for (int round = 1; round <= kRounds; ++round)
            if (double t = reporter.time(roundName("ScreenScrolling", kScreenTopics, round) + "/" +
                                         std::to_string(kScreenTopics));
                t > 0)
                times.push_back(t * 1e6 / kQuarterFrameUs);
        if (!times.empty())
            std::printf(
                "Feed screen scrolling, 1,500 topics, pictures over HTTP: %.3f of a quarter frame "
                "(min %.3f, max %.3f; target <= 1.0)\n",
                bench::median(times), bench::minOf(times), bench::maxOf(times));
    }
    benchmark::Shutdown();
    return 0;
}
