/*
 * Checks an image view that loads its picture over HTTP, showing a placeholder and a spinner until
 * the picture arrives. The fixture runs a stub server with one good and one undecodable reply, and
 * recordInto() turns the completion callback into a list of outcomes that the tests wait for.
 * Loads finish in the background, so a test starts one, checks the state at once, then pumps until
 * an outcome or a cache entry appears. The later tests cover superseded and cancelled loads, an
 * empty callback and a tap block that the view does not keep alive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/QVImageView.h"
#include "net/ImageCache.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/StubServer.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"

namespace {

using foundation::Value;

class QVImageViewTest : public tolvane::test::AppScreenTest {
  protected:
    std::shared_ptr<ui::View> host = addHostView();

    // The members are declared further down but are already built when this body runs, so the
    // server can take its replies here. Paths without a reply, such as missing.png, are answered
    // with 404.
    QVImageViewTest() {
        // The picture is 8 by 6 and the placeholder 4 by 4, so the size alone tells which of them
        // the view shows.
        picture = ui::Image::filled({8, 6}, ui::Color::green()).pngData();
        server.on("GET", "/pic.png",
                  tolvane::test::StubReply{
                      .status = 200, .body = std::string(picture.begin(), picture.end()), .contentType = "image/png"});
        // Sent with status 200, so this load can fail only when the body is decoded.
        server.on("GET", "/broken.png", tolvane::test::StubReply::text("not a picture"));
        imageView = ui::make<QVImageView>(ui::Rect(10, 10, 100, 80));
        host->addSubview(imageView);
    }
    struct Outcome {
        bool failed = false;
        std::string url;
        std::optional<net::HttpResponse> response;
        ui::Image image;
        std::optional<foundation::Error> error;
    };
    // The block holds a reference to the vector, not a copy, so the vector has to live as long as
    // a load may still report into it.
    QVImageView::CompleteBlock recordInto(std::vector<Outcome>& out) {
        return [&out](bool failed, const net::HttpRequest& request, const std::optional<net::HttpResponse>& response,
                      const ui::Image& image, const std::optional<foundation::Error>& error) {
            out.push_back({failed, request.url, response, image, error});
        };
    }
    net::HttpRequest get(const std::string& path) { return net::HttpRequest{.url = server.url(path)}; }
    // A spinner counts as shown only if it is both inside the image view and running; the view
    // keeps the object after a successful load, so its existence alone proves nothing.
    bool spinnerShown() const {
        auto spinner = imageView->activityIndicator();
        return spinner && spinner->superview() == imageView && spinner->isAnimating();
    }

    foundation::Bytes picture;
    tolvane::test::StubServer server;
    std::shared_ptr<QVImageView> imageView;
    ui::Image placeholder = ui::Image::filled({4, 4}, ui::Color::gray());
};

TEST_F(QVImageViewTest, SpinsFromCreationAndTakesTaps) {
    auto spinner = imageView->activityIndicator();
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinnerShown());
    EXPECT_EQ(spinner->style(), ui::ActivityIndicatorStyle::Gray);
    EXPECT_EQ(spinner->color(), ui::Color::red());
    // The centre is in the image view's own coordinates: half of 100 by 80, regardless of the
    // view's origin at (10, 10).
    EXPECT_EQ(spinner->center(), ui::Point(50, 40));
    EXPECT_TRUE(imageView->isUserInteractionEnabled());
    EXPECT_TRUE(imageView->userInfo().isDictionary());
    EXPECT_EQ(imageView->userInfo().count(), 0u);
    imageView->setFrame(ui::Rect(10, 10, 200, 160));
    // Checked without a layout pass in between, on the same spinner object as before.
    EXPECT_EQ(spinner->center(), ui::Point(100, 80)) << "stays in the middle";
}

TEST_F(QVImageViewTest, ALoadedPictureReplacesThePlaceholderAndTheSpinner) {
    std::vector<Outcome> outcomes;
    imageView->setImageWithURLRequest(get("pic.png"), placeholder, recordInto(outcomes));
    EXPECT_EQ(imageView->image(), placeholder) << "shown while loading";
    ASSERT_TRUE(pumpWithBackground([&] { return !outcomes.empty(); }));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].failed);
    EXPECT_EQ(outcomes[0].url, server.url("pic.png"));
    EXPECT_FALSE(outcomes[0].error);
    EXPECT_EQ(outcomes[0].image.size(), ui::Size(8, 6));
    EXPECT_EQ(imageView->image(), outcomes[0].image);
    EXPECT_FALSE(spinnerShown());
    EXPECT_FALSE(imageView->activityIndicator()->isAnimating());

    // A later load puts the spinner back while it runs.
    std::vector<Outcome> again;
    // Nothing is pumped after this call, so the checks below see the state at the start of the
    // load, whatever the server answers.
    imageView->setImageWithURLRequest(get("slow.png"), placeholder, recordInto(again));
    EXPECT_TRUE(spinnerShown());
    EXPECT_EQ(imageView->image(), placeholder);
}

TEST_F(QVImageViewTest, AFailedLoadKeepsThePlaceholderAndTheSpinner) {
    struct Case {
        const char* path;
        long status;
    };
    // The two ways to fail: an error status, and a good status whose body is no picture. Both hand
    // the response to the block along with the error and a null image.
    for (const Case& c : {Case{"missing.png", 404}, Case{"broken.png", 200}}) {
        SCOPED_TRACE(c.path);
        std::vector<Outcome> outcomes;
        imageView->setImageWithURLRequest(get(c.path), placeholder, recordInto(outcomes));
        ASSERT_TRUE(pumpWithBackground([&] { return !outcomes.empty(); }));
        EXPECT_TRUE(outcomes[0].failed);
        EXPECT_TRUE(outcomes[0].error);
        EXPECT_TRUE(outcomes[0].image.isNull());
        ASSERT_TRUE(outcomes[0].response);
        EXPECT_EQ(outcomes[0].response->status, c.status);
        EXPECT_EQ(imageView->image(), placeholder);
        // The view is reused for the second case, so a failure must also leave it ready for the
        // next load.
        EXPECT_TRUE(spinnerShown());
    }
}

TEST_F(QVImageViewTest, OnlyTheLatestLoadReachesTheView) {
    server.on("GET", "/late.png",
              tolvane::test::StubReply{.status = 200,
                                       .body = std::string(picture.begin(), picture.end()),
                                       .contentType = "image/png",
                                       .delaySeconds = 0.2});
    std::vector<Outcome> first;
    std::vector<Outcome> second;
    imageView->setImageWithURLRequest(get("late.png"), placeholder, recordInto(first));
    // Starting the second load supersedes the first, which is still held back by its 0.2 second
    // delay. The first transfer is not stopped: its picture still reaches the cache.
    imageView->setImageWithURLRequest(get("missing.png"), placeholder, recordInto(second));
    // The late picture is in the cache once its transfer has ended and been handed over.
    ASSERT_TRUE(pumpWithBackground(
        [&] { return !second.empty() && net::ImageCache::shared().cached(server.url("late.png")); }));
    // This means something only because the wait above lasted until the late picture was cached;
    // earlier, the list would be empty simply because the transfer was still running.
    EXPECT_TRUE(first.empty()) << "superseded";
    EXPECT_TRUE(second[0].failed);
    EXPECT_EQ(imageView->image(), placeholder);
    EXPECT_TRUE(spinnerShown());
}

TEST_F(QVImageViewTest, APictureSetMeanwhileCancelsThePendingLoad) {
    // A recycled cell: the load it started for its last row ends after it was given its
    // own picture.
    server.on("GET", "/late.png",
              tolvane::test::StubReply{.status = 200,
                                       .body = std::string(picture.begin(), picture.end()),
                                       .contentType = "image/png",
                                       .delaySeconds = 0.2});
    std::vector<Outcome> outcomes;
    imageView->setImageWithURLRequest(get("late.png"), placeholder, recordInto(outcomes));
    const ui::Image own = ui::Image::filled({5, 5}, ui::Color::blue());
    // Setting a picture directly drops the pending load's claim on the view, so neither its
    // picture nor its block comes through later.
    imageView->setImage(own);
    ASSERT_TRUE(
        pumpWithBackground([&] { return net::ImageCache::shared().cached(server.url("late.png")) != nullptr; }));
    EXPECT_TRUE(outcomes.empty()) << "cancelled";
    EXPECT_EQ(imageView->image(), own);

    // A load started afterwards is not cancelled by the placeholder it shows.
    imageView->setImageWithURLRequest(get("pic.png"), placeholder, recordInto(outcomes));
    ASSERT_TRUE(pumpWithBackground([&] { return !outcomes.empty(); }));
    EXPECT_FALSE(outcomes[0].failed);
    EXPECT_EQ(imageView->image().size(), ui::Size(8, 6));
}

TEST_F(QVImageViewTest, AnEmptyCompleteBlockIsNotRun) {
    imageView->setImageWithURLRequest(get("pic.png"), placeholder, nullptr);
    // Without a block there is no outcome to wait for, so the change of the picture itself marks
    // the end of the load.
    ASSERT_TRUE(pumpWithBackground([&] { return imageView->image() != placeholder; }));
    EXPECT_EQ(imageView->image().size(), ui::Size(8, 6));
    EXPECT_FALSE(spinnerShown());
}

TEST_F(QVImageViewTest, ATapRunsTheClickBlockOnlyWhileItsOwnerHoldsIt) {
    imageView->setTag(7);
    imageView->userInfo().set("topicId", 42);
    std::vector<std::pair<int, long long>> taps;
    // The view does not own this block; the local pointer is what keeps it alive. A caller has to
    // hold on to its block for as long as taps should be answered.
    auto block = std::make_shared<QVImageView::ClickBlock>(
        [&taps](int tag, Value& info) { taps.emplace_back(tag, info["topicId"].integerValue()); });
    imageView->setClickBlock(block);

    ASSERT_TRUE(ui::test::tapReaches(imageView));
    EXPECT_EQ(taps, (std::vector<std::pair<int, long long>>{{7, 42}}));

    block.reset();
    EXPECT_FALSE(imageView->clickBlock());
    // The tap still lands on the view, so the unchanged count shows that the block is gone and not
    // that the touch missed.
    ASSERT_TRUE(ui::test::tapReaches(imageView));
    EXPECT_EQ(taps.size(), 1u);
}

}  // namespace
