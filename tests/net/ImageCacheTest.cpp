/*
 * Tests the image cache against a stub HTTP server: shared transfers, retry after failure, limits
 * on memory and disk, and decoding off the main loop. A test registers replies, asks the cache for
 * a URL and pumps the main loop until the completion has run; the server's request count then
 * tells a network answer from a kept one. Apart from the tests of the shared instance, the caches
 * live in a folder under the temporary directory, and a second cache on that folder plays a later
 * launch. Decoding is tested with a background queue stepped by hand, then with real worker
 * threads.
 */
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "foundation/AppHome.h"
#include "foundation/Crypto.h"
#include "foundation/Json.h"
#include "foundation/Queues.h"
#include "foundation/Value.h"
#include "foundation/test/ConfigAccess.h"
#include "foundation/test/SharedInstances.h"
#include "net/ImageCache.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/ReplyGate.h"

namespace tolvane::test {
namespace {

using net::ImageCache;

class ImageCacheTest : public NetTest {
  protected:
    // Fetches and pumps until the completion ran; returns what it got.
    ImageCache::Result fetch(ImageCache& cache, const std::string& url) {
        // The optional tells "not answered yet" from an answer without bytes. If the wait runs
        // out, the caller gets an empty result and its own checks go on, instead of an empty
        // optional being dereferenced.
        std::optional<ImageCache::Result> result;
        cache.fetch(url, [&](const ImageCache::Result& r) { result = r; });
        EXPECT_TRUE(pump([&] { return result.has_value(); }));
        return result.value_or(ImageCache::Result{});
    }
    // A result without bytes becomes a marker text, so a failed fetch shows as a readable mismatch
    // rather than a null dereference.
    static std::string bytesOf(const ImageCache::Result& r) { return r.bytes ? text(*r.bytes) : "<none>"; }

    // The 8-byte PNG signature and 300 filler bytes, 308 in all. It is no complete picture, which
    // is enough here because the tests compare bytes and never draw them.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300, '\x01');
};

TEST_F(ImageCacheTest, ConcurrentAsksShareOneTransfer) {
    // Held until every ask is made.
    auto gate = std::make_shared<ReplyGate>();
    ReplyGate::Opener opener{gate};
    // The handler owns a share of the gate and a copy of the body, so it can go on waiting without
    // leaning on the test's locals.
    server.on("GET", "/a.png", [gate, body = png](const RecordedRequest&) {
        gate->wait();
        return StubReply::text(body, 200, "image/png");
    });
    ImageCache cache(tempDir() / "images");
    std::vector<std::string> got;
    for (int i = 0; i < 3; ++i) {
        cache.fetch(server.url("a.png"), [&](const ImageCache::Result& r) { got.push_back(bytesOf(r)); });
    }
    // All three asks are pending by now, so the second and third had to join the first one's
    // transfer; that is what the single request at the end proves.
    gate->release();
    ASSERT_TRUE(pump([&] { return got.size() == 3; }));
    EXPECT_EQ(got, std::vector<std::string>(3, png));
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(ImageCacheTest, FailedUrlIsFetchedAgainOnTheNextAsk) {
    // Counts the requests that reach the handler: the first gets a 503, later ones the picture.
    // Three asks therefore make two requests, since the failure is not kept and the second ask's
    // success is.
    int served = 0;
    server.on("GET", "/flaky.png", [&](const RecordedRequest&) {
        return ++served == 1 ? StubReply::text("busy", 503) : StubReply::text(png, 200, "image/png");
    });
    ImageCache cache(tempDir() / "images");
    auto first = fetch(cache, server.url("flaky.png"));
    EXPECT_EQ(first.bytes, nullptr);
    // Stops the test here if there is no error, because the next line dereferences it.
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
    // An ordinary request goes first to prove that the headers are really being sent; without it,
    // their absence from the image request would show nothing.
    send({.url = "api.do"});
    ASSERT_EQ(server.lastRequest().header("accessToken"), "secret-token");

    auto& cache = ImageCache::shared();
    EXPECT_EQ(cache.folder(), foundation::AppHome::caches() / "ImageCache");
    EXPECT_EQ(bytesOf(fetch(cache, server.url("face.png"))), png);
    auto r = server.lastRequest();
    // Makes sure the last recorded request is the image's. Had none been made, the headers below
    // would be looked up on the earlier api.do request.
    EXPECT_EQ(r.path, "/face.png");
    EXPECT_EQ(r.header("accessToken"), std::nullopt);
    EXPECT_EQ(r.header("channel"), std::nullopt);
}

TEST_F(ImageCacheTest, BytesSurviveOnDiskUnderAHashedNameUntilCleared) {
    server.on("GET", "/photo.jpg", StubReply::text(png, 200, "image/jpeg"));
    // The query holds slashes and dots on purpose: the file name is the MD5 of the whole URL, so
    // none of them can act as a path component.
    const std::string url = server.url("photo.jpg") + "?size=big&name=../../etc";
    {
        // This cache is destroyed at the end of the block, so the one opened after it has nothing
        // in memory and can only answer from the file.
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
    // Checked without pumping: on a hit the completion has to run before fetch returns.
    EXPECT_TRUE(answered);  // cache hits answer at once
    EXPECT_EQ(server.requestCount(), 1u);

    reopened.clearMemory();
    EXPECT_EQ(reopened.memorySize(), 0u);
    EXPECT_NE(reopened.cached(url), nullptr);  // still on disk
    reopened.clearDisk();
    // Memory is emptied once more, after the disk, so that neither place can answer the lookup
    // below, whatever the lookup above left in memory.
    reopened.clearMemory();
    EXPECT_EQ(reopened.diskSize(), 0u);
    EXPECT_EQ(reopened.cached(url), nullptr);
    EXPECT_EQ(bytesOf(fetch(reopened, url)), png);
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(ImageCacheTest, MemoryStaysWithinItsLimitDroppingTheLeastRecentlyUsed) {
    // name[1] is the digit after the slash, so each body is 40 bytes of its own digit.
    for (const char* name : {"/1", "/2", "/3"}) server.on("GET", name, StubReply::text(std::string(40, name[1])));
    ImageCache cache(tempDir() / "images", 100);
    fetch(cache, server.url("1"));
    fetch(cache, server.url("2"));
    fetch(cache, server.url("1"));  // 1 is now the most recent
    // Two bodies take 80 of the 100 bytes and a third would make 120, so one has to go. Picture 2
    // goes, because 1 was asked for again after it; 80 bytes remain.
    fetch(cache, server.url("3"));
    EXPECT_EQ(cache.memorySize(), 80u);
    std::filesystem::remove_all(tempDir() / "images");  // only memory can answer now
    EXPECT_NE(cache.cached(server.url("1")), nullptr);
    EXPECT_NE(cache.cached(server.url("3")), nullptr);
    EXPECT_EQ(cache.cached(server.url("2")), nullptr);
}

TEST_F(ImageCacheTest, DiskStaysWithinItsBoundDroppingTheLeastRecentlyUsedFirst) {
    for (const char* name : {"/1", "/2", "/3", "/4"}) server.on("GET", name, StubReply::text(std::string(40, name[1])));
    const auto folder = tempDir() / "images";
    // Looks for the file itself rather than asking the cache, since a lookup through the cache
    // counts as a use and would change the order under test.
    auto onDisk = [&](const char* name) {
        return std::filesystem::exists(folder / foundation::md5Hex(server.url(name)));
    };
    // Without a memory cache every use reads the file; with one, a use from memory counts
    // all the same.
    for (const std::size_t memoryLimit : {std::size_t(0), std::size_t(1000)}) {
        SCOPED_TRACE(memoryLimit);
        // Both rounds use the same folder, so files left from the first would otherwise answer in
        // the second.
        std::filesystem::remove_all(folder);
        {
            ImageCache cache(folder, memoryLimit, 100);
            fetch(cache, server.url("1"));
            fetch(cache, server.url("2"));
            ASSERT_NE(cache.cached(server.url("1")), nullptr);  // 2 was written later, 1 used later
            // The third file would bring the disk to 120 bytes against a bound of 100. Going by
            // write time, 1 would be dropped; going by use, it is 2.
            fetch(cache, server.url("3"));
            EXPECT_TRUE(onDisk("1"));
            EXPECT_FALSE(onDisk("2"));
            EXPECT_TRUE(onDisk("3"));
            EXPECT_EQ(cache.diskSize(), 80u);
            ASSERT_NE(cache.cached(server.url("1")), nullptr);  // 1 is now used after 3
        }
        // A later launch knows the order of use, not only of writing.
        ImageCache reopened(folder, memoryLimit, 100);
        // The reopened cache counts the files it finds: two of 40 bytes, within the bound, so
        // opening drops nothing.
        EXPECT_EQ(reopened.diskSize(), 80u);
        // Again 120 bytes against 100. File 3 was written after 1 but used before it, so 3 is
        // dropped, which requires the order of use to have outlived the first cache.
        fetch(reopened, server.url("4"));
        EXPECT_TRUE(onDisk("1"));
        EXPECT_FALSE(onDisk("3"));
        EXPECT_TRUE(onDisk("4"));
        EXPECT_EQ(reopened.diskSize(), 80u);
    }
}

TEST_F(ImageCacheTest, ALowerBoundTrimsTheDiskAtOnceAndAPictureLargerThanTheBoundIsNotKept) {
    for (const char* name : {"/1", "/2", "/3"}) server.on("GET", name, StubReply::text(std::string(40, name[1])));
    server.on("GET", "/big", StubReply::text(std::string(120, 'b')));
    const auto folder = tempDir() / "images";
    {
        // With a memory limit of 0 the lookups in this test are answered from disk. The bound of
        // 1000 leaves room for all three files, 120 bytes together.
        ImageCache cache(folder, 0, 1000);
        for (const char* name : {"1", "2", "3"}) fetch(cache, server.url(name));
        ASSERT_NE(cache.cached(server.url("1")), nullptr);
        EXPECT_EQ(cache.diskSize(), 120u);
    }
    // Something the cache did not write stays.
    ASSERT_TRUE(foundation::writeFileAtomically(folder / "notes.txt", std::string(500, 'n')));

    // Only one 40-byte file fits into 50, so opening the cache already removes 2 and 3. The 500
    // bytes of notes.txt are neither counted nor deleted, although they alone exceed the bound.
    ImageCache smaller(folder, 0, 50);
    EXPECT_EQ(smaller.diskSize(), 40u);
    EXPECT_NE(smaller.cached(server.url("1")), nullptr) << "the most recently used stays";
    EXPECT_EQ(smaller.cached(server.url("2")), nullptr);
    EXPECT_EQ(smaller.cached(server.url("3")), nullptr);
    EXPECT_TRUE(std::filesystem::exists(folder / "notes.txt"));

    // At 120 bytes the body exceeds the whole bound of 50: the caller still receives it, but it is
    // not written, and the 40 bytes already kept stay.
    EXPECT_EQ(bytesOf(fetch(smaller, server.url("big"))), std::string(120, 'b'));
    EXPECT_FALSE(std::filesystem::exists(smaller.fileFor(server.url("big"))));
    EXPECT_EQ(smaller.diskSize(), 40u) << "nothing was pushed out for it";
}

TEST_F(ImageCacheTest, TheSharedCachesDiskBoundIsASetting) {
    // A setting text and the bound in bytes it must lead to. The number is in units of 1 << 20, so
    // "2" gives 2097152, and "0" is a real bound of zero. Negative numbers, words and digits
    // followed by other text fall back to the default.
    struct Case {
        const char* setting;  // nullptr: not set
        std::uint64_t bound;
    };
    for (const Case& c : {Case{nullptr, ImageCache::kDefaultDiskLimit}, Case{"2", 2u << 20}, Case{"0", 0},
                          Case{"-1", ImageCache::kDefaultDiskLimit}, Case{"lots", ImageCache::kDefaultDiskLimit},
                          Case{"5MB", ImageCache::kDefaultDiskLimit}}) {
        SCOPED_TRACE(c.setting ? c.setting : "(not set)");
        foundation::Value config = foundation::Dictionary{};
        // Without a setting the file is still written, just without the key, which also replaces
        // the previous case's file.
        if (c.setting) config.set(ImageCache::kDiskLimitSetting, c.setting);
        ASSERT_TRUE(foundation::writeFileAtomically(foundation::AppHome::root() / "config.json",
                                                    foundation::toJson(config).value()));
        // Both resets follow the write: the shared cache and the configuration must let go of what
        // they took from the previous file before shared() is asked again.
        foundation::test::SharedInstances::reset();
        foundation::test::ConfigAccess::reset();
        EXPECT_EQ(ImageCache::shared().diskLimit(), c.bound);
    }
    EXPECT_EQ(ImageCache::kDefaultDiskLimit, 100u << 20);
}

TEST_F(ImageCacheTest, DecodingWaitsForTheBackgroundQueueAndItsAnswerForTheMainLoop) {
    server.on("GET", "/a.png", StubReply::text(png, 200, "image/png"));
    ImageCache cache(tempDir() / "images");
    fetch(cache, server.url("a.png"));  // in memory now: the bytes are there at once

    // A log of what ran and in what order; each stage below is compared with the whole log so far.
    std::vector<std::string> steps;
    auto decode = [&](const foundation::Bytes& bytes) {
        steps.push_back("decode");
        // Skips the signature's first byte and takes the next three, "PNG", which proves that the
        // decoder's value reaches the completion.
        return text(bytes).substr(1, 3);
    };
    auto done = [&](const ImageCache::Result& r, std::string value) {
        // A failed fetch hands over an empty value, hence the two spaces in "done  failed" further
        // down.
        steps.push_back("done " + value + (r.error ? " failed" : ""));
    };
    cache.fetchDecoded<std::string>(server.url("a.png"), decode, done);
    EXPECT_TRUE(steps.empty()) << "never inside the call";
    foundation::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(steps.empty()) << "the main loop does not decode";
    EXPECT_EQ(foundation::BackgroundQueue::pendingCount(), 1u);
    // Runs the queued decode by hand. Its answer goes back through the main loop, so "done"
    // appears only after the next runUntilIdle.
    foundation::BackgroundQueue::runPending();
    EXPECT_EQ(steps, std::vector<std::string>{"decode"}) << "decoded, not yet handed over";
    foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(steps, (std::vector<std::string>{"decode", "done PNG"}));

    // A failure is not decoded; its answer still comes on the main loop.
    steps.clear();
    // No reply is registered for this path, so the fetch fails; the log then holds no "decode" and
    // the background queue stays empty.
    cache.fetchDecoded<std::string>(server.url("missing.png"), decode, done);
    ASSERT_TRUE(pump([&] { return !steps.empty(); }));
    EXPECT_EQ(steps, std::vector<std::string>{"done  failed"});
    EXPECT_EQ(foundation::BackgroundQueue::pendingCount(), 0u);
}

// What a picture becomes is kept by whoever decoded it: its bytes stay on disk only, whether
// they came from the network or from disk; a plain fetch still keeps them in memory, also
// when it shares the transfer with a decoding one.
TEST_F(ImageCacheTest, DecodedPicturesLeaveTheirBytesOnDiskOnly) {
    for (const char* name : {"/a.png", "/b.png"}) server.on("GET", name, StubReply::text(png, 200, "image/png"));
    ImageCache cache(tempDir() / "images");
    int decoded = 0;
    auto decode = [&](const foundation::Bytes& bytes) {
        ++decoded;
        return bytes.size();
    };
    auto done = [](const ImageCache::Result&, std::size_t) {};
    // The count is the total over the whole test, not per call: the three waits below expect 1, 2
    // and 3.
    auto settle = [&](int count) { return pumpWithBackground([&] { return decoded == count; }); };

    cache.fetchDecoded<std::size_t>(server.url("a.png"), decode, done);
    ASSERT_TRUE(settle(1));
    EXPECT_EQ(cache.memorySize(), 0u) << "from the network";
    EXPECT_EQ(cache.diskSize(), png.size());
    // Memory was just seen to be empty and the request count stays at 1, so these bytes come from
    // the file.
    cache.fetchDecoded<std::size_t>(server.url("a.png"), decode, done);
    ASSERT_TRUE(settle(2));
    EXPECT_EQ(cache.memorySize(), 0u) << "from disk";
    EXPECT_EQ(server.requestCount(), 1u);

    bool plain = false;
    cache.fetchDecoded<std::size_t>(server.url("b.png"), decode, done);
    // Asked before the loop is pumped, so it joins the transfer the decoding fetch began: two
    // requests in the whole test, one per URL.
    cache.fetch(server.url("b.png"), [&](const ImageCache::Result&) { plain = true; });
    ASSERT_TRUE(settle(3));
    ASSERT_TRUE(pump([&] { return plain; }));
    EXPECT_EQ(cache.memorySize(), png.size()) << "the plain fetch keeps them";
    EXPECT_EQ(server.requestCount(), 2u);
}

// The real background queue (a thread-sanitizer run selects these).
class ImageCacheThreads : public ImageCacheTest {
  protected:
    ImageCacheThreads() { foundation::BackgroundQueue::setManual(false); }
    ~ImageCacheThreads() override {
        // Waits for the workers before the mode goes back to manual. A derived destructor runs
        // before the base's, so the stub server and the client still exist while the last jobs
        // finish.
        foundation::BackgroundQueue::waitIdle();
        foundation::BackgroundQueue::setManual(true);
    }
};

TEST_F(ImageCacheThreads, PicturesDecodeOnWorkersAndArriveOnTheMainThread) {
    constexpr int kCount = 12;
    // Each body ends in its picture's number; the decoder cuts off the common prefix, so the value
    // names the picture it came from.
    for (int i = 0; i < kCount; ++i)
        server.on("GET", "/" + std::to_string(i) + ".png", StubReply::text(png + std::to_string(i), 200, "image/png"));
    ImageCache cache(tempDir() / "images");
    const auto mainThread = std::this_thread::get_id();
    // What the jobs write into is theirs as much as the test's: a test that gives up waiting
    // leaves it to the last job still holding it.
    struct Seen {
        std::mutex mutex;
        std::set<std::thread::id> decodeThreads;
        std::set<std::thread::id> answerThreads;
        std::set<std::string> answers;
    };
    const auto seen = std::make_shared<Seen>();
    // A local copy for the lambdas to capture; naming the member png in them would capture the
    // fixture's pointer instead.
    const std::string prefix = png;
    for (int round = 0; round < 2; ++round) {  // from the network, then from memory
        for (int i = 0; i < kCount; ++i) {
            cache.fetchDecoded<std::string>(
                server.url(std::to_string(i) + ".png"),
                [seen, prefix](const foundation::Bytes& bytes) {
                    // Several workers may decode at once, so inserting into the shared set needs
                    // the lock.
                    std::lock_guard lock(seen->mutex);
                    seen->decodeThreads.insert(std::this_thread::get_id());
                    return text(bytes).substr(prefix.size());
                },
                [seen, round](const ImageCache::Result&, std::string value) {
                    seen->answerThreads.insert(std::this_thread::get_id());
                    // The round is part of the key, so the same picture asked for twice counts
                    // twice: "0:0" to "1:11" makes 24 different answers.
                    seen->answers.insert(std::to_string(round) + ":" + value);
                });
        }
    }
    ASSERT_TRUE(pump([&] { return seen->answers.size() == 2 * kCount; }));
    // Each answer follows its decode, so the decodes are done by now; taking the workers' lock
    // makes their inserts visible here.
    std::lock_guard lock(seen->mutex);
    EXPECT_FALSE(seen->decodeThreads.empty());
    EXPECT_FALSE(seen->decodeThreads.contains(mainThread));
    EXPECT_EQ(seen->answerThreads, std::set<std::thread::id>{mainThread});
    EXPECT_TRUE(seen->answers.contains("0:0") && seen->answers.contains("1:11"));
}

TEST_F(ImageCacheThreads, ALongDecodeLeavesTheMainLoopRunning) {
    server.on("GET", "/big.png", StubReply::text(png, 200, "image/png"));
    ImageCache cache(tempDir() / "images");
    // The decode ends only when the main loop has run a task of its own meanwhile: were it
    // decoding on the main loop, that task could not run and the decode would give up.
    auto mainLoopRan = std::make_shared<std::promise<void>>();
    // A shared future can be copied, so the decode lambda that holds it can be copied too.
    auto ran = mainLoopRan->get_future().share();
    // Empty until the answer arrives, then true if the decode saw the main loop's task run and
    // false if it gave up waiting.
    auto decodedWhileMainRan = std::make_shared<std::optional<bool>>();
    cache.fetchDecoded<bool>(
        server.url("big.png"),
        [ran](const foundation::Bytes&) {
            return ran.wait_for(std::chrono::duration<double>(kPatience)) == std::future_status::ready;
        },
        [decodedWhileMainRan](const ImageCache::Result&, bool value) { *decodedWhileMainRan = value; });
    ASSERT_TRUE(pump([&] { return server.requestCount() == 1; }));
    // Posted once the request has reached the server. The task holds its own share of the promise,
    // so it can still run after the test has given up.
    foundation::dispatchAsyncMain([mainLoopRan] { mainLoopRan->set_value(); });
    ASSERT_TRUE(pump([&] { return decodedWhileMainRan->has_value(); }));
    EXPECT_TRUE(**decodedWhileMainRan);
}

}  // namespace
}  // namespace tolvane::test
