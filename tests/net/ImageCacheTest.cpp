#include "foundation/AppHome.h"
#include "foundation/Crypto.h"
#include "net/ImageCache.h"
#include "tests/net/NetTestSupport.h"

namespace tolvane::test {
namespace {

using net::ImageCache;

class ImageCacheTest : public NetTest {
  protected:
    // Fetches and pumps until the completion ran; returns what it got.
    ImageCache::Result fetch(ImageCache& cache, const std::string& url) {
        std::optional<ImageCache::Result> result;
        cache.fetch(url, [&](const ImageCache::Result& r) { result = r; });
        EXPECT_TRUE(pump([&] { return result.has_value(); }));
        return result.value_or(ImageCache::Result{});
    }
    static std::string bytesOf(const ImageCache::Result& r) { return r.bytes ? text(*r.bytes) : "<none>"; }

    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300, '\x01');
};

TEST_F(ImageCacheTest, ConcurrentAsksShareOneTransfer) {
    StubReply slow = StubReply::text(png, 200, "image/png");
    slow.delaySeconds = 0.2;
    server.on("GET", "/a.png", slow);
    ImageCache cache(tempDir() / "images");
    std::vector<std::string> got;
    for (int i = 0; i < 3; ++i) {
        cache.fetch(server.url("a.png"), [&](const ImageCache::Result& r) { got.push_back(bytesOf(r)); });
    }
    ASSERT_TRUE(pump([&] { return got.size() == 3; }));
    EXPECT_EQ(got, std::vector<std::string>(3, png));
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(ImageCacheTest, FailedUrlIsFetchedAgainOnTheNextAsk) {
    int served = 0;
    server.on("GET", "/flaky.png", [&](const RecordedRequest&) {
        return ++served == 1 ? StubReply::text("busy", 503) : StubReply::text(png, 200, "image/png");
    });
    ImageCache cache(tempDir() / "images");
    auto first = fetch(cache, server.url("flaky.png"));
    EXPECT_EQ(first.bytes, nullptr);
    ASSERT_TRUE(first.error);
    EXPECT_EQ(net::httpStatus(*first.error), 503);
    EXPECT_EQ(cache.diskSize(), 0u);

    EXPECT_EQ(bytesOf(fetch(cache, server.url("flaky.png"))), png);
    EXPECT_EQ(bytesOf(fetch(cache, server.url("flaky.png"))), png);  // from memory now
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(ImageCacheTest, ImageFetchesCarryNoSessionHeaders) {
    server.on("GET", "/api.do", StubReply::json(foundation::Value{{"code", "00000"}}));
    server.on("GET", "/face.png", StubReply::text(png, 200, "image/png"));
    client->setHeader("accessToken", "secret-token");
    client->setHeader("channel", "elseiOS");
    send({.url = "api.do"});
    ASSERT_EQ(last().header("accessToken"), "secret-token");

    auto& cache = ImageCache::shared();
    EXPECT_EQ(cache.folder(), foundation::AppHome::caches() / "ImageCache");
    EXPECT_EQ(bytesOf(fetch(cache, server.url("face.png"))), png);
    auto r = last();
    EXPECT_EQ(r.path, "/face.png");
    EXPECT_EQ(r.header("accessToken"), std::nullopt);
    EXPECT_EQ(r.header("channel"), std::nullopt);
}

TEST_F(ImageCacheTest, BytesSurviveOnDiskUnderAHashedNameUntilCleared) {
    server.on("GET", "/photo.jpg", StubReply::text(png, 200, "image/jpeg"));
    const std::string url = server.url("photo.jpg") + "?size=big&name=../../etc";
    {
        ImageCache cache(tempDir() / "images");
        EXPECT_EQ(bytesOf(fetch(cache, url)), png);
        EXPECT_EQ(cache.diskSize(), png.size());
        EXPECT_EQ(cache.memorySize(), png.size());
        EXPECT_EQ(cache.fileFor(url), tempDir() / "images" / foundation::md5Hex(url));
        EXPECT_TRUE(std::filesystem::exists(cache.fileFor(url)));
    }
    ImageCache reopened(tempDir() / "images");  // a later launch
    bool answered = false;
    reopened.fetch(url, [&](const ImageCache::Result& r) {
        answered = true;
        EXPECT_EQ(bytesOf(r), png);
    });
    EXPECT_TRUE(answered);  // cache hits answer at once
    EXPECT_EQ(server.requestCount(), 1u);

    reopened.clearMemory();
    EXPECT_EQ(reopened.memorySize(), 0u);
    EXPECT_NE(reopened.cached(url), nullptr);  // still on disk
    reopened.clearDisk();
    reopened.clearMemory();
    EXPECT_EQ(reopened.diskSize(), 0u);
    EXPECT_EQ(reopened.cached(url), nullptr);
    EXPECT_EQ(bytesOf(fetch(reopened, url)), png);
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(ImageCacheTest, MemoryStaysWithinItsLimitDroppingTheLeastRecentlyUsed) {
    for (const char* name : {"/1", "/2", "/3"}) server.on("GET", name, StubReply::text(std::string(40, name[1])));
    ImageCache cache(tempDir() / "images", 100);
    fetch(cache, server.url("1"));
    fetch(cache, server.url("2"));
    fetch(cache, server.url("1"));  // 1 is now the most recent
    fetch(cache, server.url("3"));
    EXPECT_EQ(cache.memorySize(), 80u);
    std::filesystem::remove_all(tempDir() / "images");  // only memory can answer now
    EXPECT_NE(cache.cached(server.url("1")), nullptr);
    EXPECT_NE(cache.cached(server.url("3")), nullptr);
    EXPECT_EQ(cache.cached(server.url("2")), nullptr);
}

}  // namespace
}  // namespace tolvane::test
