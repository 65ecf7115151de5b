// Peak memory of the campus feed with 1,000 topics loaded and every topic's thumbnail held
// as the app holds its pictures: the JPEG bytes of all of them (the byte cache keeps that
// much), and decoded pictures only as rows show them, kept by URL within the decoded
// pictures' byte budget (the decode road of loadRemoteImage, run in place). The topics are
// read from one reply and the feed's table of topic rows scrolled from the first row to the
// last and back. Every thumbnail decoded and kept at once would take 86 MB by itself.
//
// The figure is the process's resident high-water mark over the whole scene (fonts,
// libraries and all), reset when the scene starts; start_MB is where it started. Target:
// < 80 MB.

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <malloc.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "campus/GGTopicTableViewCell.h"
#include "core/GGTopicItem.h"
#include "foundation/Json.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "net/ImageCache.h"
#include "ui/DecodedImageCache.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"
#include "ui/NavigationController.h"
#include "ui/Rendering.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace {

constexpr int kTopics = 1000;
constexpr double kMB = 1024.0 * 1024.0;

// One reply of the feed with every topic, as the server pages them.
std::string feedReply() {
    std::string rows;
    for (int i = 0; i < kTopics; ++i) {
        if (i) rows += ",";
        rows += fmt::format(
            R"({{"id":"t{}","title":"三年级二班春游通知 第{}条","content":"请家长为孩子准备好午餐和饮用水，穿运动鞋。",)"
            R"("type":0,"source":0,"time":{},"updateTime":{},"existsImage":1,"className":"初一(3)班",)"
            R"("smallImage":[{{"url":"thumb/{}.jpg","width":150,"height":150}}],)"
            R"("user":{{"uId":"u{}","name":"王老师","role":1}}}})",
            i, i, 1400000000000LL - i * 60000LL, 1400000000000LL - i * 60000LL, i, i % 40);
    }
    return R"({"code":"00000","status":[)" + rows + "]}";
}

// A thumbnail's JPEG bytes: a picture with some detail, so it is not a trivial decode.
foundation::Bytes thumbnailBytes(int i) {
    auto ctx = ui::GraphicsContext::bitmap({150, 150}, 1.0, true);
    ctx->setFillColor(ui::Color::rgb255(40 + i % 200, 120, 200 - i % 150));
    ctx->fillRect({0, 0, 150, 150});
    ctx->setFillColor(ui::Color::rgb255(250, 230, 120));
    ctx->fillRect({static_cast<double>(i % 100), 20, 40, 90});
    return ctx->image().jpegData(0.8);
}

std::string thumbnailUrl(int i) { return fmt::format("http://127.0.0.1:9/thumb/{}.jpg", i); }

// A row's picture as the decode road hands it over: the one kept for the URL and bytes, or
// decoded now and kept.
ui::Image decoded(const std::string& url, const foundation::Bytes& bytes) {
    auto& cache = ui::DecodedImageCache::shared();
    const std::size_t fingerprint =
        net::ImageCache::fingerprintOf(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (ui::Image kept = cache.find(url, fingerprint)) return kept;
    ui::Image image = ui::Image::fromData(bytes);
    cache.insert(url, fingerprint, image);
    return image;
}

class FeedRows : public ui::TableViewDataSource, public ui::TableViewDelegate {
  public:
    std::vector<std::shared_ptr<GGTopicItem>> topics;
    std::vector<foundation::Bytes> thumbnails;  // JPEG bytes, by row
    int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(topics.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override {
        auto cell = std::dynamic_pointer_cast<GGTopicTableViewCell>(
            table.dequeueReusableCellWithIdentifier(GGTopicTableViewCell::kReuseIdentifier));
        if (!cell) cell = GGTopicTableViewCell::cellFromNib();
        const auto row = static_cast<std::size_t>(ip.row);
        cell->setTopic(topics[row]);
        cell->layoutCellSubviews();
        if (auto avatar = cell->avatarImageView())
            avatar->setImage(decoded(thumbnailUrl(static_cast<int>(row)), thumbnails[row]));
        return cell;
    }
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
        return GGTopicTableViewCell::cellHeightWith(topics[static_cast<std::size_t>(ip.row)]);
    }
};

double peakMB = 0;
double startMB = 0;

void FeedWithThumbnails(benchmark::State& state) {
    for (auto _ : state) {
        ui::DecodedImageCache::shared().clear();
        malloc_trim(0);
        startMB = bench::statusBytes("VmRSS") / kMB;
        if (!bench::resetPeak()) {
            state.SkipWithError("cannot reset the high-water mark");
            return;
        }
        {
            auto source = std::make_shared<FeedRows>();
            const foundation::Value reply = foundation::parseJson(feedReply());
            for (const auto& row : *reply["status"].asArray())
                source->topics.push_back(GGTopicItem::createByParameter(row));
            source->thumbnails.reserve(kTopics);
            for (int i = 0; i < kTopics; ++i) source->thumbnails.push_back(thumbnailBytes(i));

            auto screen = ui::make<ui::ViewController>();
            auto table = ui::make<ui::TableView>(screen->view()->bounds());
            table->setDataSource(source);
            table->setDelegate(source);
            screen->view()->addSubview(table);
            auto window = ui::make<ui::Window>();
            window->setRootViewController(ui::make<ui::NavigationController>(screen));
            window->makeKeyAndVisible();
            foundation::RunLoop::main().runUntilIdle();
            const double bottom = table->contentSize().height - table->bounds().height();
            for (double y = 0; y < bottom; y += 400) {
                table->setContentOffset({0, y});
                benchmark::DoNotOptimize(ui::renderView(*window, 2));
            }
            table->setContentOffset({0, 0});
            benchmark::DoNotOptimize(ui::renderView(*window, 2));
            peakMB = std::max(peakMB, bench::statusBytes("VmHWM") / kMB);
            window->setHidden(true);
        }
    }
    state.counters["peak_MB"] = peakMB;
    state.counters["start_MB"] = startMB;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ui::Screen::main();
    benchmark::RegisterBenchmark("FeedWith1000TopicsAndThumbnails", &FeedWithThumbnails)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("Feed with %d topics and their thumbnails held: peak %.1f MB (started at %.1f MB; target < 80 MB)\n",
                kTopics, peakMB, startMB);
    benchmark::Shutdown();
    return 0;
}
