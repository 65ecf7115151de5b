// Requests built to cost the server more than they are worth: deep JSON, pictures whose
// header promises more than their bytes, bytes after a picture, long lists of one id, and a
// data folder that is not what it seems. Each is refused where it enters and stores nothing.
// clang-format off
#include <cstdio>  // before the picture library's header, which uses it unannounced
#include <jpeglib.h>
// clang-format on
#include <sqlite3.h>
#include <zlib.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>

#include "Decode.h"
#include "Images.h"
#include "Input.h"
#include "PngBytes.h"
#include "ServerFixture.h"
#include "Store.h"

// The sanitizers' allocator hooks, where a sanitizer runs the tests.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*)) __attribute__((weak));

namespace tolvane_server::test {

namespace {

// Under 80 bytes: a header that declares 10000 x 4000 pixels of 16-bit RGBA (320 MB of rows, inside
// the pixel limits), a few bytes of image data and the end.
std::string hollowPng() {
    std::string header = big32(10000) + big32(4000) + std::string("\x10\x06\x00\x00\x00", 5);
    uLongf packedSize = 64;
    std::string packed(packedSize, '\0');
    const std::string row(1, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(row.data()), 1, 9);
    packed.resize(packedSize);
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", packed) +
           pngChunk("IEND", "");
}

// A 16 x 16 JPEG of `components` samples a pixel (1: grey, 3: RGB), the i-th sample of row y
// being sample(i, y), whose scans `progression` orders after the encoder's defaults.
std::string encode16(int components, const std::function<void(j_compress_ptr)>& progression,
                     const std::function<JSAMPLE(int, int)>& sample) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 16;
    info.image_height = 16;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(16 * components));
    while (info.next_scanline < info.image_height) {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = sample(static_cast<int>(i), static_cast<int>(info.next_scanline));
        JSAMPROW rows = row.data();
        jpeg_write_scanlines(&info, &rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<char*>(buffer), size);
    free(buffer);
    return out;
}

// A small progressive JPEG whose frame header is changed to declare 6000 x 6000 pixels: its
// coefficients would take over 100 MB before any of them is read.
std::string hollowProgressiveJpeg() {
    std::string out = encode16(3, jpeg_simple_progression, [](int, int) { return JSAMPLE{128}; });
    size_t frame = out.find("\xff\xc2");
    if (frame == std::string::npos) return "";
    out[frame + 5] = out[frame + 7] = static_cast<char>(6000 >> 8);
    out[frame + 6] = out[frame + 8] = static_cast<char>(6000 & 0xff);
    return out;
}

// A 16 x 16 progressive JPEG whose first scan (the DC of full precision, which a decoder takes
// again without complaint) is sent `scans` times, then its one AC scan: each repeat is 40 bytes
// and costs a pass over the whole picture.
std::string repeatedScanJpeg(int scans) {
    static const jpeg_scan_info script[] = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}};
    std::string out = encode16(
        1,
        [](j_compress_ptr info) {
            info->scan_info = script;
            info->num_scans = 2;
        },
        [](int x, int y) { return static_cast<JSAMPLE>(x * 16 + y); });
    size_t first = out.find("\xff\xda"), second = out.find("\xff\xda", first + 2);
    std::string scan = out.substr(first, second - first), repeated;
    for (int i = 0; i < scans; ++i) repeated += scan;
    return out.substr(0, first) + repeated + out.substr(second);
}

std::atomic<size_t> largestAllocation{0};

void noteAllocation(const volatile void*, size_t size) {
    size_t seen = largestAllocation.load();
    while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {
    }
}

void noteFree(const volatile void*) {}

// Bytes allocated in the whole process while `countingAllocations` is set, by every thread.
std::atomic<bool> countingAllocations{false};
std::atomic<size_t> bytesAllocated{0};

void countAllocation(const volatile void*, size_t size) {
    if (countingAllocations.load(std::memory_order_relaxed)) bytesAllocated += size;
}

void ignoreFree(const volatile void*) {}

}  // namespace

// Nesting a hundred thousand deep (200 KB) inside the fields that carry a JSON text of their own, sent
// without signing in, is refused with a word; so is one level past the cap, in a field and in
// a JSON body.
TEST_F(ServerTest, DeepJsonInsideAnyFieldIsRefusedBeforeItIsWalked) {
    const std::string bomb = std::string(100'000, '[') + std::string(100'000, ']');
    const std::string objects = [] {
        std::string text;
        for (int i = 0; i < 33; ++i) text += "{\"a\":";
        return text + "1" + std::string(33, '}');
    }();
    struct Case {
        const char* path;
        const char* field;
    };
    for (auto [path, field] :
         {Case{"topic/publish.do", "topic"}, Case{"pm/publish.do", "pm"}, Case{"circle/postReply.do", "postReply"},
          Case{"circle/publishPost.do", "publishCirclePost"}}) {
        for (const std::string* text : {&bomb, &objects}) {
            json answer = multipart(path, {{field, *text, "", ""}}, "");
            EXPECT_EQ(code(answer), "10001") << field << ": " << answer.dump().substr(0, 200);
            EXPECT_NE(answer.value("desc", "").find("嵌套"), std::string::npos) << answer.dump().substr(0, 200);
            EXPECT_EQ(code(post(path, {{field, *text}}, "")), "10001") << field << " in a JSON body";
        }
    }
    json deepBody = postRaw("topic/reply.do", "{\"a\":" + std::string(33, '[') + std::string(33, ']') + "}",
                            "application/json", "");
    EXPECT_EQ(code(deepBody), "10001");
    EXPECT_EQ(code(get("user/myInfo.do", {}, login(kTeacher))), "00000") << "the server still answers";
}

// Every array and object from outside holds at most kMaxElements items, and a list of ids
// (an array or a text joined by ",") too; a million copies of one id are refused and write
// nothing. Below the cap, a repeated id counts once.
TEST_F(ServerTest, ListsAreCappedAndKeepEachIdOnce) {
    restartWith([](Settings& s) { s.bodyCap = Settings{}.bodyCap; });
    std::string teacher = login(kTeacher);
    std::string child = find("user", "phone", kMother)["children"][0];
    std::string head = uidOf(kHeadTeacher);
    size_t groups = count("group"), circles = find("circle", "name", "家庭教育")["members"].size();
    std::string joined;
    for (size_t i = 0; i <= kMaxElements; ++i) joined += child + ",";
    json manyNumbers = json::array();
    for (int i = 0; i < 1'000'000; ++i) manyNumbers.push_back(std::stoll(child));
    std::string family = idOf("circle", "name", "家庭教育");
    struct Case {
        const char* what;
        const char* path;
        json params;
    };
    const Case cases[] = {
        {"a million copies of one id", "groupChat/create.do", {{"name", "大组"}, {"sId", manyNumbers}}},
        {"ids joined past the cap", "groupChat/create.do", {{"name", "大组"}, {"uId", joined}}},
        {"circles past the cap", "circle/joinCircle.do", {{"type", "1"}, {"circleId", joined + family}}},
        {"follows past the cap", "friendship/create.do", {{"uId", joined}}},
        {"an array past the cap in any field",
         "user/teacher/setInfo.do",
         {{"classObj", json::array()}, {"padding", json(std::vector<int>(kMaxElements + 1, 1))}}},
    };
    for (auto& c : cases) {
        json answer = post(c.path, c.params, teacher);
        EXPECT_EQ(code(answer), "10001") << c.what << ": " << answer.dump().substr(0, 200);
        EXPECT_NE(answer.value("desc", "").find("过多"), std::string::npos) << c.what;
    }
    EXPECT_EQ(count("group"), groups);
    EXPECT_EQ(find("circle", "name", "家庭教育")["members"].size(), circles);

    json created = post(
        "groupChat/create.do",
        {{"name", "重复的名单"}, {"uId", {head, head, head}}, {"sId", child + "," + child + "," + child}}, teacher);
    ASSERT_EQ(code(created), "00000") << created.dump();
    json group = find("group", "name", "重复的名单");
    EXPECT_EQ(group["students"], json::array({child}));
    EXPECT_EQ(group["members"].size(), 2u);
}

// Some 4 million small numbers in 8 MiB, in arrays each within kMaxElements and nested two
// deep, to a route that reads none of them: refused on the count of what they would build,
// before anything is built (a parse of them allocated over a hundred MB), in a JSON body and
// in the JSON text a field carries. The largest body the app sends, two lists of kMaxElements
// ids (a group of a whole school), is still read.
TEST_F(ServerTest, MillionsOfSmallValuesAreRefusedBeforeTheyAreBuilt) {
    restartWith([](Settings& s) { s.bodyCap = Settings{}.bodyCap; });
    std::string teacher = login(kTeacher);
    std::string numbers = "{";
    while (numbers.size() < Settings{}.bodyCap - 20'000) {
        numbers += (numbers.size() > 1 ? ",\"p" : "\"p") + std::to_string(numbers.size()) + "\":[1";
        for (size_t i = 1; i < kMaxElements; ++i) numbers += ",1";
        numbers += "]";
    }
    numbers += "}";
    ASSERT_GT(numbers.size(), size_t{7} << 20);
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks &&
                               __sanitizer_install_malloc_and_free_hooks(countAllocation, ignoreFree);
    bytesAllocated = 0;
    countingAllocations = true;
    json body = postRaw("basic/school/query.do", numbers, "application/json", teacher);
    countingAllocations = false;
    EXPECT_EQ(code(body), "10001") << body.dump().substr(0, 200);
    EXPECT_NE(body.value("desc", "").find("数据项过多"), std::string::npos) << body.dump().substr(0, 200);
    // The body itself passes through a file and back into memory once; its numbers are never
    // built.
    if (hooked) {
        EXPECT_LT(bytesAllocated.load(), size_t{48} << 20) << "bytes allocated for the request";
    }
    json field = multipart("topic/publish.do", {{"topic", numbers, "", ""}}, teacher);
    EXPECT_EQ(code(field), "10001") << field.dump().substr(0, 200);
    EXPECT_NE(field.value("desc", "").find("数据项过多"), std::string::npos) << field.dump().substr(0, 200);

    json ids = json::array();
    for (size_t i = 0; i < kMaxElements; ++i) ids.push_back(std::to_string(100'000 + i));
    json largest = post("basic/school/query.do", {{"uId", ids}, {"sId", ids}, {"name", "全校"}}, teacher);
    EXPECT_EQ(code(largest), "00000") << largest.dump().substr(0, 200);
}

// A header that declares a giant costs nothing before its data proves it: no picture the
// server refuses takes more than a few MB at once, whatever its header says.
TEST_F(ServerTest, APicturesDeclaredSizeCostsNoMemoryBeforeItsDataProvesIt) {
    if (!__sanitizer_install_malloc_and_free_hooks) GTEST_SKIP() << "needs a sanitizer's allocator hooks";
    const std::string png = hollowPng(), jpeg = hollowProgressiveJpeg();
    ASSERT_LT(png.size(), 80u);
    ASSERT_FALSE(jpeg.empty());
    __sanitizer_install_malloc_and_free_hooks(noteAllocation, noteFree);
    for (const std::string* bytes : {&png, &jpeg}) {
        largestAllocation = 0;
        ImageSize size = decodePicture(*bytes);
        EXPECT_EQ(size.width, 0);
        EXPECT_LT(largestAllocation.load(), size_t{8} << 20) << (bytes == &png ? "PNG" : "progressive JPEG");
    }
    auto upload = [this](ServerTest&, const std::string& bytes, const std::string& token) {
        return multipart("image/upload.do", {{"type", "1", "", ""}, {"image", bytes, "picture.jpg", "image/jpeg"}},
                         token);
    };
    // And a server that gets ten of them at once answers each with a refusal.
    std::string mother = login(kMother);
    std::vector<std::future<json>> answers;
    for (int i = 0; i < 10; ++i) {
        answers.push_back(std::async(std::launch::async, [&, i] { return upload(*this, i % 2 ? png : jpeg, mother); }));
    }
    for (auto& answer : answers) EXPECT_EQ(code(answer.get()), "10001");
}

// A picture is decoded once per upload, before the writer's lock: the run that writes uses
// what the first run found.
TEST_F(ServerTest, APictureIsDecodedOnce) {
    auto upload = [this](ServerTest&, const std::string& bytes, const std::string& token) {
        return multipart("image/upload.do", {{"type", "1", "", ""}, {"image", bytes, "picture.jpg", "image/jpeg"}},
                         token);
    };
    std::atomic<int> decodes{0};
    setDecodeWatcher([&] { ++decodes; });
    std::string mother = login(kMother);
    json single = upload(*this, samplePicture(), mother);
    int afterSingle = decodes.load();
    json composed = multipart("topic/publish.do",
                              {{"topic", json({{"title", ""}, {"content", "两张照片"}, {"UIDs", ""}}).dump(), "", ""},
                               {"images", samplePicture(), "a.jpg", "image/jpeg"},
                               {"images", makePng(20, 20, {1, 2, 3}, {4, 5, 6}), "b.png", "image/png"}},
                              mother);
    setDecodeWatcher(nullptr);
    EXPECT_EQ(code(single), "00000");
    EXPECT_EQ(code(composed), "00000") << composed.dump();
    EXPECT_EQ(afterSingle, 1);
    EXPECT_EQ(decodes.load(), 3);
}

// A JPEG that repeats one scan past the limit is refused, whatever its size, and so is any
// picture whose decoding passes its time; a progressive picture of a few dozen scans is taken.
TEST_F(ServerTest, AJpegOfRepeatedScansIsRefusedAtItsLimits) {
    std::string mother = login(kMother);
    auto upload = [&](const std::string& bytes) {
        return multipart("image/upload.do", {{"type", "1", "", ""}, {"image", bytes, "picture.jpg", "image/jpeg"}},
                         mother);
    };
    size_t files = filesUnder(dir / "files");
    struct Case {
        const char* what;
        int scans;
        const char* code;
    };
    const Case cases[] = {
        {"one scan 150 times", 150, "10001"},
        {"one scan 500 times", 500, "10001"},
        {"one scan 40 times", 40, "00000"},
    };
    for (auto& c : cases) EXPECT_EQ(code(upload(repeatedScanJpeg(c.scans))), c.code) << c.what;
    EXPECT_EQ(filesUnder(dir / "files"), files + 1);

    std::string png = makePng(40, 30, {9, 9, 9}, {200, 0, 0});
    setDecodeTimeLimit(std::chrono::milliseconds(0));
    json lateJpeg = upload(samplePicture()), latePng = upload(png);
    setDecodeTimeLimit(std::chrono::seconds(10));
    EXPECT_EQ(code(lateJpeg), "10001") << "a JPEG's decoding past its time";
    EXPECT_EQ(code(latePng), "10001") << "a PNG's decoding past its time";
    EXPECT_EQ(code(upload(samplePicture())), "00000");
    EXPECT_EQ(code(upload(png)), "00000");
}

// Pictures are decoded only where the route takes them: a file part on a route that takes none,
// a part of another name, one more than the route takes, or a meeting photo that no theme
// names is refused before any decoding.
TEST_F(ServerTest, OnlyThePicturesARouteTakesAreDecoded) {
    std::string teacher = login(kTeacher);
    std::string t1 = idOf("topic", "content", "本周数学作业：课本第45页第1至8题，周五前交。有疑问可以在这里留言。");
    std::string picture = samplePicture();
    std::atomic<int> decodes{0};
    setDecodeWatcher([&] { ++decodes; });
    httplib::MultipartFormDataItems tenPhotos = {{"topic", json({{"content", "十张"}}).dump(), "", ""}};
    for (int i = 0; i < 10; ++i) tenPhotos.push_back({"images", picture, std::to_string(i) + ".jpg", "image/jpeg"});
    struct Case {
        const char* what;
        json answer;
    };
    std::vector<Case> cases = {
        {"files on a reply, which takes none", multipart("topic/reply.do",
                                                         {{"topicId", t1, "", ""},
                                                          {"content", "回复", "", ""},
                                                          {"images", picture, "a.jpg", "image/jpeg"},
                                                          {"images", picture, "b.jpg", "image/jpeg"}},
                                                         teacher)},
        {"a part of another name",
         multipart("topic/publish.do",
                   {{"topic", json({{"content", "照片"}}).dump(), "", ""}, {"photo", picture, "a.jpg", "image/jpeg"}},
                   teacher)},
        {"one photo more than a topic takes", multipart("topic/publish.do", tenPhotos, teacher)},
        {"a meeting photo that no theme names",
         multipart("pm/publish.do",
                   {{"pm",
                     json({{"title", "家长会"},
                           {"content", ""},
                           {"startTime", 1},
                           {"endTime", 2},
                           {"uids", json::array()},
                           {"themes", {{{"title", "主题"}, {"content", ""}, {"articleId", ""}, {"images", "a.jpg"}}}}})
                         .dump(),
                     "", ""},
                    {"images", picture, "a.jpg", "image/jpeg"},
                    {"images", picture, "b.jpg", "image/jpeg"}},
                   teacher)},
    };
    setDecodeWatcher(nullptr);
    for (auto& c : cases) EXPECT_EQ(code(c.answer), "10001") << c.what << ": " << c.answer.dump();
    EXPECT_EQ(decodes.load(), 0);
}

// However many pictures come at once, their decoding takes only a lane of its own: while every
// thread of it is busy, other requests are answered.
TEST_F(ServerTest, DecodingPicturesDoesNotHoldUpOtherRequests) {
    std::string mother = login(kMother), teacher = login(kTeacher);
    struct Held {
        std::mutex mutex;
        std::condition_variable changed;
        int held = 0;
        bool released = false;
    };
    auto state = std::make_shared<Held>();
    setDecodeWatcher([state] {
        std::unique_lock lock(state->mutex);
        ++state->held;
        state->changed.notify_all();
        state->changed.wait(lock, [&] { return state->released; });
    });
    auto release = [state] {
        std::lock_guard lock(state->mutex);
        state->released = true;
        state->changed.notify_all();
    };
    std::vector<std::future<json>> uploads;
    for (int i = 0; i < 12; ++i) {
        uploads.push_back(std::async(std::launch::async, [&] {
            return multipart("image/upload.do",
                             {{"type", "1", "", ""}, {"image", samplePicture(), "picture.jpg", "image/jpeg"}}, mother);
        }));
    }
    {
        std::unique_lock lock(state->mutex);
        EXPECT_TRUE(state->changed.wait_for(lock, std::chrono::seconds(30),
                                            [&] { return state->held >= Settings{}.pictureWorkers; }));
    }
    auto cli = client();
    cli.set_read_timeout(20, 0);
    auto reply = cli.Get("/user/myInfo.do", {{"accessToken", teacher}});
    bool answered = reply && reply->status == 200;
    release();
    for (auto& upload : uploads) EXPECT_EQ(code(upload.get()), "00000");
    setDecodeWatcher(nullptr);
    EXPECT_TRUE(answered) << "no answer while pictures were being decoded";
}

// Bytes after a picture's end are not a picture: an upload that carries them is refused and
// charges nothing; the same picture without them is taken.
TEST_F(ServerTest, BytesAfterAPicturesEndAreRefused) {
    auto upload = [this](ServerTest&, const std::string& bytes, const std::string& token) {
        return multipart("image/upload.do", {{"type", "1", "", ""}, {"image", bytes, "picture.jpg", "image/jpeg"}},
                         token);
    };
    std::string mother = login(kMother);
    std::string jpeg = makeJpeg(1, 1, {1, 2, 3}, {1, 2, 3}), png = makePng(1, 1, {1, 2, 3}, {1, 2, 3});
    size_t files = filesUnder(dir / "files");
    for (const std::string* picture : {&jpeg, &png}) {
        for (const std::string& tail : {std::string(7 * 1024 * 1024 / 8, '\0'), std::string("<?php ?>")}) {
            json answer = upload(*this, *picture + tail, mother);
            EXPECT_EQ(code(answer), "10001") << tail.size() << " bytes after a " << (picture == &png ? "PNG" : "JPEG");
        }
    }
    EXPECT_EQ(filesUnder(dir / "files"), files);
    EXPECT_FALSE(server->store().get("quota", uidOf(kMother)).has_value()) << "nothing was charged";
    EXPECT_EQ(code(upload(*this, jpeg, mother)), "00000");
    EXPECT_EQ(code(upload(*this, png, mother)), "00000");
}

// A whole picture within the pixel limits whose rows would inflate past those of the largest
// 8-bit RGBA picture (40 Mpx of 16-bit RGBA zeros, 320 MB from some 300 KB) is refused on its
// header; the same pixels of 8-bit grey are checked and taken.
TEST_F(ServerTest, APictureTooCostlyToCheckIsRefusedOnItsHeader) {
    const std::string deep = zeroPng(8000, 5000, 16, 6), grey = zeroPng(8000, 5000, 8, 0);
    EXPECT_LT(deep.size(), 400u * 1024);
    ImageSize refused = decodePicture(deep), taken = decodePicture(grey);
    EXPECT_EQ(refused.width, 0);
    EXPECT_EQ(taken.width, 8000);
    EXPECT_EQ(taken.height, 5000);
}

// Strangers of four accounts on four networks keep their uploads in flight, more than the
// pictures' lane has threads; another person's upload waits behind their first turns only, not
// behind all they queued: fewer than half of theirs are taken before hers. When the four
// accounts send from one network, or one account from four, they are one sender: only the two
// being checked when she came (and one taken beside hers) go first. Their pictures are refused,
// and charged to them all the same.
TEST_F(ServerTest, APictureWaitsBehindItsOwnSender) {
    useLaneClock();
    const std::string victim = login(kTeacher);
    const std::vector<std::string> accounts = {login(kMother), login(kFather), login(kChenMum), login(kHuangDad)};
    const std::string refusedPicture = samplePicture() + "<?php ?>";
    struct Case {
        const char* what;
        std::function<std::string(int)> token, address;
        size_t most;  // of theirs taken before hers
    };
    const Case cases[] = {
        {"four accounts, four networks", [&](int i) { return accounts[static_cast<size_t>(i)]; },
         [](int i) { return "127.0.0." + std::to_string(2 + i); }, 6},
        {"four accounts, one network", [&](int i) { return accounts[static_cast<size_t>(i)]; },
         [](int) { return std::string("127.0.0.2"); }, 3},
        {"one account, four networks", [&](int) { return accounts[0]; },
         [](int i) { return "127.0.0." + std::to_string(2 + i); }, 3},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();                              // no turns remembered from the case before
        std::vector<std::future<json>> theirs;  // before the gate: it opens before they are waited for
        std::future<json> hers;
        const size_t earlier = turnsTaken(WorkLane::pictures).size();
        // Waits (on a busy machine, for seconds) until `queued` uploads wait for the lane.
        auto lineUp = [&](size_t queued) {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (server->waitingToDecode() < queued && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        };
        auto upload = [this](const std::string& from, const std::string& token, const std::string& picture) {
            return multipartFrom(from, "image/upload.do",
                                 {{"type", "1", "", ""}, {"image", picture, "picture.jpg", "image/jpeg"}}, token);
        };
        {
            DecodeGate gate;
            for (int round = 0; round < 3; ++round) {
                for (int i = 0; i < 4; ++i) {
                    theirs.push_back(std::async(std::launch::async, upload, c.address(i), c.token(i), refusedPicture));
                }
            }
            ASSERT_TRUE(gate.waitArrived(Settings{}.pictureWorkers));
            const size_t queued = theirs.size() - static_cast<size_t>(Settings{}.pictureWorkers);
            lineUp(queued);
            hers = std::async(std::launch::async, upload, "127.0.0.9", victim, samplePicture());
            lineUp(queued + 1);
            // The two held are checked for a second.
            advanceLanes(std::chrono::seconds(1));
        }
        EXPECT_EQ(code(hers.get()), "00000");
        for (auto& upload : theirs) EXPECT_EQ(code(upload.get()), "10001");
        auto taken = turnsTaken(WorkLane::pictures);
        size_t before = 0;
        while (earlier + before < taken.size() && taken[earlier + before].network != "127.0.0.9") ++before;
        EXPECT_LT(earlier + before, taken.size()) << "her upload took no turn";
        EXPECT_LE(before, c.most) << "of theirs taken before hers, of 12";
    }
}

// A database file that exists but holds nothing is not a new folder: the demo school and its
// known passwords are not poured into it. A new folder is seeded as before.
TEST_F(ServerTest, OnlyANewDataFolderIsSeeded) {
    server.reset();
    auto empty = dir.string() + "-empty";
    std::filesystem::create_directories(empty);
    std::ofstream(std::filesystem::path(empty) / "tolvane.sqlite").flush();
    {
        Server started(testSettings(empty));
        EXPECT_TRUE(started.store().empty()) << "a 0-byte database was seeded";
    }
    auto fresh = dir.string() + "-new";
    {
        Server started(testSettings(fresh));
        EXPECT_FALSE(started.store().empty());
    }
    std::filesystem::remove_all(empty);
    std::filesystem::remove_all(fresh);
    restart();
}

// A database that is not one is refused at start, with the folder named: a file of text, a
// header over nothing, and a real database whose documents table has another shape (it opens,
// then fails when the demo school is written into it).
TEST_F(ServerTest, ADamagedDatabaseIsRefusedNamingTheFolder) {
    server.reset();
    auto damaged = std::filesystem::path(dir.string() + "-damaged");
    auto writeFile = [&](const std::string& bytes) {
        std::ofstream(damaged / "tolvane.sqlite", std::ios::binary) << bytes;
    };
    auto otherShape = [&] {
        // The index version of a database this server made, so that only the table is wrong.
        int version = 0;
        { Store probe(damaged / "probe.sqlite"); }
        sqlite3* db = nullptr;
        sqlite3_open((damaged / "probe.sqlite").c_str(), &db);
        sqlite3_exec(
            db, "PRAGMA user_version",
            [](void* out, int, char** values, char**) {
                *static_cast<int*>(out) = std::atoi(values[0]);
                return 0;
            },
            &version, nullptr);
        sqlite3_close(db);
        sqlite3_open((damaged / "tolvane.sqlite").c_str(), &db);
        std::string sql = "CREATE TABLE docs (other TEXT); PRAGMA user_version = " + std::to_string(version) + ";";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    };
    const std::function<void()> damages[] = {
        [&] { writeFile("this is not a database, only text"); },
        [&] { writeFile(std::string("SQLite format 3\0", 16) + std::string(4080, '\x5a')); },
        otherShape,
    };
    for (auto& damage : damages) {
        std::filesystem::create_directories(damaged);
        damage();
        Settings settings = testSettings(damaged);
        settings.seed = "demo";
        try {
            Server refused(settings);
            refused.start();
            ADD_FAILURE() << "a damaged database was used";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find(damaged.string()), std::string::npos) << error.what();
        }
        std::filesystem::remove_all(damaged);
    }
    restart();
}

}  // namespace tolvane_server::test
