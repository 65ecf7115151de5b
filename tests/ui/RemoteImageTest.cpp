// Pictures from the network: decoded on the background queue (stepped by hand here), handed
// over on the main loop.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "net/HttpErrors.h"
#include "tests/support/ReferencePicture.h"
#include "tests/support/StubServer.h"
#include "tests/support/TestFixture.h"
#include "ui/DecodedImageCache.h"
#include "ui/RemoteImage.h"

namespace {

using tolvane::test::StubReply;

// Requests pictures through ui::loadRemoteImage from a stub server and checks what the callback
// brings and when. load() empties the fixture's arrival and starts a request, the callback fills
// it, and a test steps the background queue and the main loop until it is there. Two shared caches
// lie behind the calls: net::ImageCache holds the fetched bytes and ui::DecodedImageCache the
// bitmaps made from them. Several tests empty one of them and tell from the request count, bitmap
// identity or pixel colour which one answered.
struct Arrival {
    net::ImageCache::Result fetch;
    ui::Image image;
};

class RemoteImageTest : public tolvane::test::TolvaneTest {
  protected:
    RemoteImageTest() {
        const auto bytes = ui::Image::filled({30, 20}, ui::Color::green()).pngData();
        server.on("GET", "/pic.png", StubReply::text(std::string(bytes.begin(), bytes.end()), 200, "image/png"));
        server.on("GET", "/notes.txt", StubReply::text("just some text"));
    }
    // Empties arrival before the request starts, so a later has_value() speaks of this load and
    // not of the one before. The callback captures this, so the fixture must outlive the request.
    // An empty drawn size asks for the picture whole.
    void load(const std::string& path, ui::Size drawn = {}) {
        arrival.reset();
        ui::loadRemoteImage(server.url(path), drawn,
                            [this](const net::ImageCache::Result& fetch, const ui::Image& image) {
                                // Checked before the assignment below, which would otherwise hide
                                // a second call for the same load.
                                EXPECT_FALSE(arrival) << "once";
                                arrival = Arrival{fetch, image};
                            });
    }

    tolvane::test::StubServer server;
    std::optional<Arrival> arrival;
};

TEST_F(RemoteImageTest, APictureIsDecodedOffTheMainLoopAndHandedToIt) {
    // From the network, then from the cache: the main loop alone never decodes.
    for (const char* source : {"network", "cache"}) {
        SCOPED_TRACE(source);
        load("pic.png");
        // Waits only until the decode is queued. The predicate does not run the job, so the steps
        // below can show on which side each part of the work happens.
        ASSERT_TRUE(pump([] { return foundation::BackgroundQueue::pendingCount() > 0; }));
        foundation::RunLoop::main().runUntilIdle();
        EXPECT_FALSE(arrival) << "waits for the background queue";
        // One job in both passes: the load answered from the cache goes through the background
        // queue as well.
        EXPECT_EQ(foundation::BackgroundQueue::runPending(), 1u);
        EXPECT_FALSE(arrival) << "handed over on the main loop";
        foundation::RunLoop::main().runUntilIdle();
        ASSERT_TRUE(arrival);
        EXPECT_EQ(arrival->image.size(), ui::Size(30, 20));
        EXPECT_EQ(arrival->image.pixelAt(5, 5), ui::Color::green());
        EXPECT_FALSE(arrival->fetch.error);
    }
    // Two loads, one request: the second pass took its bytes from the cache.
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(RemoteImageTest, WhatIsNoPictureArrivesAsANullImageWithTheReason) {
    load("notes.txt");
    ASSERT_TRUE(pump([&] {
        // Telling that bytes are no picture is background work too, so the job has to be run here
        // for the answer to come.
        foundation::BackgroundQueue::runPending();
        return arrival.has_value();
    }));
    EXPECT_FALSE(arrival->image);
    // The fetch itself succeeded, so the text that could not be decoded still comes with the
    // result.
    ASSERT_TRUE(arrival->fetch.bytes);
    EXPECT_EQ(std::string(arrival->fetch.bytes->begin(), arrival->fetch.bytes->end()), "just some text");

    load("missing.png");
    // No background job is run in this predicate: a failed fetch has no bytes to decode and
    // reports straight away.
    ASSERT_TRUE(pump([&] { return arrival.has_value(); }));
    EXPECT_FALSE(arrival->image);
    ASSERT_TRUE(arrival->fetch.error);
    EXPECT_EQ(net::httpStatus(*arrival->fetch.error), 404);
}

TEST_F(RemoteImageTest, APictureShownAgainSharesItsBitmapUntilTheBudgetLetsItGo) {
    // Loads and waits, giving a null image when nothing arrives. It uses EXPECT because a gtest
    // ASSERT cannot be used in a function that returns a value.
    auto loaded = [&](const std::string& path) {
        load(path);
        EXPECT_TRUE(pump([&] {
            foundation::BackgroundQueue::runPending();
            return arrival.has_value();
        }));
        return arrival ? arrival->image : ui::Image();
    };
    const ui::Image first = loaded("pic.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(loaded("pic.png"), first) << "one bitmap, decoded once";
    // The whole cache costs what this one picture costs, so the second load added no bitmap of its
    // own.
    EXPECT_EQ(ui::DecodedImageCache::shared().bytes(), ui::DecodedImageCache::costOf(first));

    EXPECT_EQ(ui::rememberedRemoteImage(server.url("pic.png")), first) << "at once, from the bytes held";
    EXPECT_FALSE(ui::rememberedRemoteImage(server.url("other.png")));

    // Only the bitmaps go. The fetched bytes stay in net::ImageCache, so the next load decodes
    // again without asking the server.
    ui::DecodedImageCache::shared().clear();
    EXPECT_FALSE(ui::rememberedRemoteImage(server.url("pic.png")));
    const ui::Image again = loaded("pic.png");
    // Image equality compares the bitmap and not its pixels: both pictures are the same green, yet
    // they differ.
    EXPECT_NE(again, first) << "decoded anew once the cache let it go";
    EXPECT_EQ(again.pixelAt(5, 5), ui::Color::green());
    EXPECT_FALSE(loaded("notes.txt")) << "what is no picture is not kept";
    // One request for pic.png and one for notes.txt. Decoding anew and looking up other.png cost
    // none.
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(RemoteImageTest, APictureIsRememberedOnlyWhileTheCacheHoldsTheBytesItWasDecodedFrom) {
    const std::string url = server.url("pic.png");
    load("pic.png");
    ASSERT_TRUE(pump([&] {
        foundation::BackgroundQueue::runPending();
        return arrival.has_value();
    }));
    ASSERT_TRUE(ui::rememberedRemoteImage(url));

    // The cache emptied, the server's picture changed: fetched and decoded anew, never the
    // one decoded before.
    net::ImageCache::shared().clearMemory();
    // Memory and disk are both emptied, as bytes left in either could answer the next load with
    // the green picture.
    net::ImageCache::shared().clearDisk();
    // The test leaves the decoded cache alone, so the null result comes from the missing bytes.
    EXPECT_FALSE(ui::rememberedRemoteImage(url));
    const auto bytes = ui::Image::filled({30, 20}, ui::Color::red()).pngData();
    // Replaces the reply for the same path. The size stays 30 x 20, so the colour alone tells the
    // new picture from the old.
    server.on("GET", "/pic.png", StubReply::text(std::string(bytes.begin(), bytes.end()), 200, "image/png"));
    load("pic.png");
    ASSERT_TRUE(pump([&] {
        foundation::BackgroundQueue::runPending();
        return arrival.has_value();
    }));
    EXPECT_EQ(arrival->image.pixelAt(5, 5), ui::Color::red());
    const ui::Image remembered = ui::rememberedRemoteImage(url);
    ASSERT_TRUE(remembered);
    EXPECT_EQ(remembered.pixelAt(5, 5), ui::Color::red());
}

// A few kilobytes of PNG that declare pictures of 137 to 153 MiB, and a progressive JPEG of a
// few hundred bytes that declares a 12-megapixel frame (the image fuzz corpus holds them): an
// avatar gets them reduced to about its own pixels, a view showing them whole gets them within
// the budget of one picture, and one whose passes need the whole picture in memory is refused
// (its view keeps its placeholder). Never decoded whole.
TEST_F(RemoteImageTest, APictureDeclaringHundredsOfMegabytesIsDecodedToWhatItsViewDraws) {
    struct Case {
        const char* file;
        bool refused;
    };
    // At 4 bytes a pixel, 6000 x 6000 takes 144,000,000 bytes, about 137 MiB, and 16384 x 2441
    // about 153 MiB. The strip is there for its shape: fitted to 80 pixels across it would be 60 /
    // 204.8, under a third of a pixel high.
    const Case cases[] = {{"remote-avatar-6000x6000.png", false},
                          {"remote-avatar-16384x2441.png", false},
                          {"remote-avatar-strip-16384x60.png", false},
                          {"remote-avatar-interlaced-6000x6000.png", true},
                          {"progressive-declaring-4000x3000.jpg", true}};
    const ui::Size avatar{80, 80};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::ifstream in(tolvane::test::sourceRoot() / "tests/fuzz/corpus/image" / c.file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_LT(bytes.size(), 8u * 1024);
        server.on("GET", std::string("/") + c.file, StubReply::text(bytes, 200, "image/png"));
        const auto loaded = [&](ui::Size drawn) {
            load(c.file, drawn);
            // Decoding 40 million pixels in rows takes a sanitised build seconds, more on a busy machine.
            EXPECT_TRUE(pump(
                [&] {
                    foundation::BackgroundQueue::runPending();
                    return arrival.has_value();
                },
                120));
            return arrival ? arrival->image : ui::Image();
        };
        // The avatar comes before the whole picture: the check below that nothing serves 640 x 640
        // needs a cache that holds the small bitmap only.
        const ui::Image small = loaded(avatar);
        EXPECT_EQ(small.isNull(), c.refused);
        if (small) {
            const long long pixels = static_cast<long long>(small.pixelWidth()) * small.pixelHeight();
            // 8 * 80 * 80 is 51,200 pixels. That leaves room for a long picture that covers the
            // square: 16384 x 2441 reduced to 80 high is about 537 x 80, or 42,960.
            EXPECT_LE(pixels, 8 * 80 * 80) << small.pixelWidth() << " x " << small.pixelHeight();
            EXPECT_GE(std::min(small.pixelWidth(), small.pixelHeight()), 10) << "still a picture, not a line";
            EXPECT_EQ(small.pixelAt(small.pixelWidth() / 2, small.pixelHeight() / 2), ui::Color::black());
            EXPECT_EQ(ui::rememberedRemoteImage(server.url(c.file), avatar), small);
            EXPECT_EQ(ui::rememberedRemoteImage(server.url(c.file), {76, 76}), small)
                << "serves a view a little smaller";
            EXPECT_FALSE(ui::rememberedRemoteImage(server.url(c.file), {640, 640})) << "but no larger one";
        }
        const ui::Image whole = loaded({});
        EXPECT_EQ(whole.isNull(), c.refused);
        if (whole) {
            EXPECT_LE(static_cast<long long>(whole.pixelWidth()) * whole.pixelHeight(), ui::kMaxRemotePicturePixels);
            // The small bitmap is cached by now and must not be handed to a view that shows the
            // picture whole.
            EXPECT_GT(whole.pixelWidth(), small.pixelWidth()) << "shown whole, it is larger than the avatar";
        }
        // Four bytes a pixel. Checked after each file, so the bitmaps kept from earlier files
        // count towards the limit too.
        EXPECT_LE(ui::DecodedImageCache::shared().bytes(), 4u * ui::kMaxRemotePicturePixels);
    }
}

}  // namespace
