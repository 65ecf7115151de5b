/*
 * Sends a server texts, numbers and pictures at or past what it accepts, and checks both the
 * answer and what was kept. An accepted request answers 00000 and bad input 10001, while a spent
 * quota gives 10003 and failed writes 10006. A refusal code alone does not prove that nothing was
 * stored, so many tests count the files or read a row before and after. The tests work on the
 * fixture's server and its folder dir; some restart the server with other settings, and the last
 * two start a further one on the same folder. File limits and folder modes are put back before the
 * checks that follow them.
 */
#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include "Images.h"
#include "ServerFixture.h"

namespace tolvane_server::test {

namespace {

// A PNG signature and a well-formed header that claims 2^31 x 2^31 pixels: 33 bytes, no image.
std::string giantPngHeader() {
    // The explicit length keeps the NUL bytes, at which a plain literal would end: 4 letters of
    // chunk type and 13 bytes of header data make 17.
    std::string chunk("IHDR\x80\0\0\0\x80\0\0\0\x08\x02\0\0\0", 17);
    // A PNG checksum covers the chunk's type and data but not its length, so it is taken before
    // the length is put in front. It has to be right, or the header could be refused for its
    // checksum and not for its size.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size()));
    // Eight bytes of signature, then the chunk's length, 13, as four big-endian bytes. With the 17
    // of the chunk and 4 of checksum that makes 33.
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0d", 12);
    bytes += chunk;
    for (int shift : {24, 16, 8, 0}) bytes.push_back(static_cast<char>((crc >> shift) & 0xff));
    return bytes;
}

}  // namespace

// Each bad text goes in by three roads: a request parameter, a multipart field, and a string
// inside the JSON that a multipart field carries.
TEST_F(ServerTest, TextsMustBeStrictUtf8WithoutNulBytes) {
    std::string teacher = login(kTeacher);
    std::string t1 = idOf("topic", "content", "本周数学作业：课本第45页第1至8题，周五前交。有疑问可以在这里留言。");
    std::string family = idOf("circle", "name", "家庭教育");
    std::string nickName = find("user", "phone", kTeacher).value("nickName", "");
    struct Case {
        const char* what;
        std::string text;
    };
    // Each row breaks one rule of UTF-8. The bytes c0 af, for example, carry the bits of 0x2f, a
    // slash that must be written in one byte; ed a0 80 gives U+D800, and f4 90 80 80 gives
    // 0x110000, one past the last code point. The NUL row needs an explicit length, or the text
    // would end at "a".
    std::vector<Case> cases = {
        {"an overlong slash", "a\xc0\xaf"},
        {"an overlong three-byte form", "a\xe0\x80\xaf"},
        {"an overlong four-byte form", "a\xf0\x80\x80\xaf"},
        {"a surrogate", "a\xed\xa0\x80"},
        {"beyond U+10FFFF", "a\xf4\x90\x80\x80"},
        {"a cut-off sequence", "a\xe4\xbd"},
        {"a NUL byte", std::string("a\0b", 3)},
    };
    for (auto& c : cases) {
        EXPECT_EQ(code(get("circle/modifyNickName.do", {{"nickName", c.text}}, teacher)), "10001") << c.what;
        EXPECT_EQ(code(multipart("topic/reply.do", {{"topicId", t1, "", ""}, {"content", c.text, "", ""}}, teacher)),
                  "10001")
            << c.what;
        // The JSON library throws when it dumps a string that is not valid UTF-8, so the form is
        // dumped with a harmless "x" and the raw bytes are spliced in afterwards.
        json form = {{"circleId", family}, {"title", "t"}, {"content", "x"}, {"type", "8"}};
        std::string field = form.dump();
        // The search includes the quotes, so it finds the value "x" and not a letter within
        // another word; the three characters replaced are the x and its two quotes.
        field.replace(field.find("\"x\""), 3, "\"" + c.text + "\"");
        EXPECT_EQ(code(multipart("circle/publishPost.do", {{"publishCirclePost", field, "", ""}}, teacher)), "10001")
            << c.what << " inside a form";
    }
    EXPECT_EQ(code(post("topic/reply.do", {{"topicId", t1}, {"content", std::string("a\0b", 3)}}, teacher)), "10001");
    EXPECT_EQ(find("user", "phone", kTeacher).value("nickName", ""), nickName) << "nothing stored";
    // Good text in every script still passes, four-byte characters included.
    EXPECT_EQ(code(post("topic/reply.do", {{"topicId", t1}, {"content", "好的 👍 ok"}}, teacher)), "00000");
}

// The values are chosen so that cutting them to 32 bits would give an acceptable one: 4294967301
// is 2^32 + 5 and would become 5, 4294967297 would become sex 1, and 4294967303 would become grade
// 7.
TEST_F(ServerTest, NumbersOutsideTheirRangeAreRefused) {
    std::string teacher = login(kTeacher), newcomer = login(kNewcomer);
    auto subjectBefore = find("user", "phone", kTeacher).value("subjectCode", "");
    struct Case {
        const char* what;
        json answer;
    };
    // The requests are sent while this table is being built, in the order of its rows; the loop
    // below only reads the answers.
    std::vector<Case> cases = {
        {"a subject beyond an int", get("user/baseInfo/update.do", {{"subjectCode", "4294967301"}}, teacher)},
        {"a sex beyond an int",
         post("user/setInfo.do", {{"grade", 7}, {"cityName", "深圳市"}, {"nickName", "新人"}, {"sex", 4294967297}},
              newcomer)},
        {"a grade beyond an int",
         post("user/setInfo.do", {{"grade", 4294967303}, {"cityName", "深圳市"}, {"nickName", "新人"}, {"sex", 1}},
              newcomer)},
        {"a grade of 2^64 - 1, which a signed reading takes for -1",
         post("user/setInfo.do",
              {{"grade", 18446744073709551615ULL}, {"cityName", "深圳市"}, {"nickName", "新人"}, {"sex", 1}},
              newcomer)},
        {"a grade of 2^63",
         post("user/setInfo.do",
              {{"grade", 9223372036854775808ULL}, {"cityName", "深圳市"}, {"nickName", "新人"}, {"sex", 1}}, newcomer)},
        {"a grade out of the table",
         post("user/setInfo.do", {{"grade", 13}, {"cityName", "深圳市"}, {"nickName", "新人"}, {"sex", 1}}, newcomer)},
    };
    for (auto& c : cases) EXPECT_EQ(code(c.answer), "10001") << c.what << ": " << c.answer.dump();
    EXPECT_EQ(find("user", "phone", kTeacher).value("subjectCode", ""), subjectBefore);
    // The default of true makes a missing field fail the check too. The newcomer must still be
    // unregistered after all these attempts.
    EXPECT_FALSE(find("user", "phone", kNewcomer).value("isRegist", true));
}

// An integer past 64 bits is read by the parser as a float, which no later check knows was
// written as an integer: it is refused where the request comes in, in a field no handler reads
// too, and inside the JSON text a field carries; the largest that fit still pass.
TEST_F(ServerTest, IntegersBeyondSixtyFourBitsAreRefusedOnArrival) {
    std::string teacher = login(kTeacher);
    // The number is pasted into the body as text, because a json value could not hold an integer
    // past 64 bits and would change it before it was sent.
    auto signIn = [&](const std::string& source) {
        return postRaw("user/login.do",
                       R"({"phone": "13800000003", "password": "demo1234", "imei": "t", "source": )" + source + "}",
                       "application/json");
    };
    struct Case {
        const char* source;
        const char* code;
    };
    // The refused rows start one step past each end: 2^64 is one more than the largest unsigned
    // value, and -9223372036854775809 one less than the smallest signed one. Numbers written with
    // a fraction or an exponent are floats from the start and pass, even at that size.
    const Case cases[] = {
        {"18446744073709551616", "10001"},     {"-9223372036854775809", "10001"},
        {"123456789012345678901234", "10001"}, {"[1, {\"a\": 99999999999999999999}]", "10001"},
        {"9223372036854775807", "00000"},      {"-9223372036854775808", "00000"},
        {"1.8446744073709552e19", "00000"},    {"18446744073709551616.5", "00000"},
    };
    for (auto& c : cases) {
        json answer = signIn(c.source);
        EXPECT_EQ(code(answer), c.code) << c.source << ": " << answer.dump();
    }
    std::string topic = R"({"title": "t", "content": "x", "classIds": [], "unread": 18446744073709551616})";
    json inside = multipart("topic/publish.do", {{"topic", topic, "", ""}}, teacher);
    EXPECT_EQ(code(inside), "10001") << inside.dump();
    // The code 10001 is shared with other refusals, so the text is checked as well, to show that
    // the number was the cause.
    EXPECT_NE(inside.value("desc", "").find("超出范围"), std::string::npos) << inside.dump();
}

TEST_F(ServerTest, UploadsAreDecodedBeforeTheyAreStoredAndAvatarsAreOurOwnPictures) {
    std::string mother = login(kMother), newcomer = login(kNewcomer);
    std::string picture = samplePicture();
    size_t before = filesUnder(dir / "files");
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"a PNG header claiming 2^31 x 2^31 pixels", giantPngHeader()},
        {"half a JPEG", picture.substr(0, picture.size() / 2)},
        {"a JPEG header alone", picture.substr(0, 200)},
        {"a PNG with a broken checksum",
         [] {
             // The closing IEND chunk fills the last 12 bytes of a PNG and the checksum of the
             // chunk before it the 4 before those. The byte 20 from the end is thus in that
             // chunk's data, which no longer matches its checksum.
             std::string png = makePng(16, 16, {1, 2, 3}, {4, 5, 6});
             png[png.size() - 20] ^= 0x55;
             return png;
         }()},
        {"a picture wider than the limit", makePng(12000, 1, {1, 2, 3}, {4, 5, 6})},
    };
    for (auto& c : cases) {
        // The rows go both to the plain upload and to the avatar change, under a JPEG name and
        // type even when the bytes are a PNG.
        for (const char* path : {"image/upload.do", "image/head/modify.do"}) {
            json answer =
                multipart(path, {{"type", "1", "", ""}, {"image", c.bytes, "picture.jpg", "image/jpeg"}}, mother);
            EXPECT_EQ(code(answer), "10001") << c.what << " to " << path;
        }
    }
    EXPECT_EQ(filesUnder(dir / "files"), before);

    json uploaded =
        multipart("image/upload.do", {{"type", "1", "", ""}, {"image", picture, "picture.jpg", "image/jpeg"}}, mother);
    // An ASSERT, because the address in this answer is the one avatar that has to be accepted at
    // the end.
    ASSERT_EQ(code(uploaded), "00000");
    // A sound PNG passes, so the PNG rows above were not refused merely for their format.
    json png = multipart(
        "image/upload.do",
        {{"type", "1", "", ""}, {"image", makePng(40, 30, {9, 9, 9}, {200, 0, 0}), "a.png", "image/png"}}, mother);
    EXPECT_EQ(code(png), "00000");
    auto profile = [&](const std::string& avatar) {
        return post("user/setInfo.do",
                    {{"grade", 7}, {"cityName", "深圳市"}, {"nickName", "新人"}, {"sex", 1}, {"imageUrl", avatar}},
                    newcomer);
    };
    // In turn: a picture on another host, a path that climbs out of the image folder, an upload
    // name that was never given out, and a file that is no picture.
    for (const char* avatar :
         {"http://evil.example/a.jpg", "image/../../tolvane.sqlite", "image/upload/none.jpg", "terms.html"}) {
        EXPECT_EQ(code(profile(avatar)), "10001") << avatar;
    }
    EXPECT_EQ(code(profile(uploaded["image"]["url"])), "00000");
}

TEST_F(ServerTest, TextsAreCappedAtWhatTheirScreensAllow) {
    std::string teacher = login(kTeacher);
    std::string t1 = idOf("topic", "content", "本周数学作业：课本第45页第1至8题，周五前交。有疑问可以在这里留言。");
    std::string chenMumId = idOf("user", "phone", kChenMum);
    // Counts characters, not bytes: the one used takes three bytes in UTF-8, so chars(1000) is
    // 3000 bytes long.
    auto chars = [](size_t n) {
        std::string out;
        for (size_t i = 0; i < n; ++i) out += "字";
        return out;
    };
    auto meeting = [](const std::string& title, const std::string& content = "c") {
        return json({{"title", title},
                     {"content", content},
                     {"startTime", 1},
                     {"endTime", 2},
                     {"uids", json::array()},
                     {"themes", {{{"title", "x"}, {"content", ""}, {"articleId", ""}, {"images", ""}}}}})
            .dump();
    };
    struct Case {
        const char* what;
        std::string path;
        json params;
        const char* code;
    };
    // The first two rows fix the edge of the reply cap: 1000 characters pass and 1001 do not. As
    // the first is 3000 bytes, the cap cannot be counting bytes.
    std::vector<Case> cases = {
        {"a reply at its cap", "topic/reply.do", {{"topicId", t1}, {"content", chars(1000)}}, "00000"},
        {"a reply beyond it", "topic/reply.do", {{"topicId", t1}, {"content", chars(1001)}}, "10001"},
        {"a 300 KB reply", "topic/reply.do", {{"topicId", t1}, {"content", std::string(300'000, 'a')}}, "10001"},
        {"a meeting title beyond 40", "pm/publish.do", {{"pm", meeting(chars(41))}}, "10001"},
        {"a meeting content beyond 1000", "pm/publish.do", {{"pm", meeting("t", chars(1001))}}, "10001"},
        {"a group name beyond 20",
         "groupChat/create.do",
         {{"name", chars(21)}, {"uId", {chenMumId}}, {"sId", json::array()}},
         "10001"},
    };
    for (auto& c : cases) {
        json answer = post(c.path, c.params, teacher);
        EXPECT_EQ(code(answer), c.code) << c.what << ": " << answer.dump().substr(0, 200);
    }
    EXPECT_EQ(code(get("circle/modifyNickName.do", {{"nickName", chars(9)}}, teacher)), "10001");
}

// A request refused after some of its pictures were written keeps none of them: a stored file
// nobody names would only take disk space, past the account's quota, which the refusal rolled
// back.
TEST_F(ServerTest, ARefusedRequestLeavesNoPictureBehind) {
    std::string mother = login(kMother), teacher = login(kTeacher);
    // The first half keeps the start of a real JPEG, so the damage lies further in than its
    // opening bytes.
    std::string good = samplePicture(), broken = good.substr(0, good.size() / 2);
    std::string family = idOf("circle", "name", "家庭教育");
    auto meeting = [](const std::string& images) {
        return json({{"title", "家长会"},
                     {"content", ""},
                     {"startTime", 1},
                     {"endTime", 2},
                     {"uids", json::array()},
                     {"themes", {{{"title", "主题"}, {"content", ""}, {"articleId", ""}, {"images", images}}}}})
            .dump();
    };
    struct Case {
        const char* what;
        std::string path, token;
        httplib::MultipartFormDataItems items;
    };
    // The sound picture comes before the bad or absent one, so it may already be on disk when the
    // request fails. The circle post also sends its form after its pictures.
    const std::vector<Case> cases = {
        {"a topic's second photo is broken",
         "topic/publish.do",
         mother,
         {{"topic", json({{"title", ""}, {"content", "照片"}, {"UIDs", ""}}).dump(), "", ""},
          {"images", good, "a.jpg", "image/jpeg"},
          {"images", broken, "b.jpg", "image/jpeg"}}},
        {"a circle post's second photo is broken",
         "circle/publishPost.do",
         mother,
         {{"images", good, "a.jpg", "image/jpeg"},
          {"images", broken, "b.jpg", "image/jpeg"},
          {"publishCirclePost",
           json({{"circleId", family}, {"title", "新帖"}, {"content", "内容"}, {"type", "8"}}).dump(), "", ""}}},
        {"a meeting theme's second photo is broken",
         "pm/publish.do",
         teacher,
         {{"pm", meeting("a.jpg,b.jpg"), "", ""},
          {"images", good, "a.jpg", "image/jpeg"},
          {"images", broken, "b.jpg", "image/jpeg"}}},
        {"a meeting theme's second photo was not sent",
         "pm/publish.do",
         teacher,
         {{"pm", meeting("a.jpg,missing.jpg"), "", ""}, {"images", good, "a.jpg", "image/jpeg"}}},
    };
    for (auto& c : cases) {
        // Counted afresh for each row, so a picture left behind by one does not make the later
        // rows fail too.
        size_t files = filesUnder(dir / "files");
        json answer = multipart(c.path, c.items, c.token);
        EXPECT_EQ(code(answer), "10001") << c.what << ": " << answer.dump();
        EXPECT_EQ(filesUnder(dir / "files"), files) << c.what;
    }
}

// One picture may weigh only so much, however much its request may carry: a heavier one is
// refused and nothing of its request is stored, on the single-picture and the composer roads.
TEST_F(ServerTest, APictureHeavierThanItsLimitIsRefused) {
    std::string light = samplePicture(), heavy = makeJpeg(640, 480, {200, 40, 40}, {40, 40, 200});
    // The limit set next is twice the light picture; unless the heavy one exceeds that, the
    // refusals below would prove nothing.
    ASSERT_GT(heavy.size(), light.size() * 2);
    restartWith([&](Settings& s) { s.pictureCap = static_cast<int64_t>(light.size()) * 2; });
    std::string mother = login(kMother);
    auto single = [&](const std::string& picture) {
        return multipart("image/upload.do", {{"type", "1", "", ""}, {"image", picture, "picture.jpg", "image/jpeg"}},
                         mother);
    };
    auto composed = [&](const std::string& picture) {
        return multipart("topic/publish.do",
                         {{"topic", json({{"title", ""}, {"content", "两张照片"}, {"UIDs", ""}}).dump(), "", ""},
                          {"images", light, "a.jpg", "image/jpeg"},
                          {"images", picture, "b.jpg", "image/jpeg"}},
                         mother);
    };
    // The two lambdas have different types, and a braced list needs a single one, hence the
    // std::function around each.
    for (auto& upload :
         {std::function<json(const std::string&)>(single), std::function<json(const std::string&)>(composed)}) {
        // The light picture goes first, to show that the road works and that weight alone makes
        // the difference. On the composer road this sends two light ones, which together just
        // reach the limit for one picture.
        EXPECT_EQ(code(upload(light)), "00000");
        size_t files = filesUnder(dir / "files"), topics = count("topic");
        json refused = upload(heavy);
        EXPECT_EQ(code(refused), "10001") << refused.dump();
        EXPECT_NE(refused.value("desc", "").find("太大"), std::string::npos) << refused.dump();
        EXPECT_EQ(filesUnder(dir / "files"), files);
        EXPECT_EQ(count("topic"), topics);
    }
}

TEST_F(ServerTest, UploadsStopAtTheAccountsQuota) {
    std::string picture = samplePicture();
    // Room for exactly two copies: the second upload fills the quota to the last byte and still
    // passes, and the third is refused. The same picture counts again each time it is sent.
    restartWith([&](Settings& s) { s.uploadQuota = static_cast<int64_t>(picture.size()) * 2; });
    std::string mother = login(kMother), father = login(kFather);
    auto upload = [&](const std::string& token) {
        return code(multipart("image/upload.do",
                              {{"type", "1", "", ""}, {"image", picture, "picture.jpg", "image/jpeg"}}, token));
    };
    EXPECT_EQ(upload(mother), "00000");
    EXPECT_EQ(upload(mother), "00000");
    EXPECT_EQ(upload(mother), "10003");
    EXPECT_EQ(upload(father), "00000") << "a quota per account";
}

TEST_F(ServerTest, AFullDiskIsSaidSoAndStoresNothing) {
    std::string mother = login(kMother);
    size_t before = filesUnder(dir / "files");
    // The process may write no file past one byte: every write of the upload fails as on a full disk.
    auto oldSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit tiny = old;
    // Only the soft limit goes down. The hard one stays as it was, since a process without
    // privileges could not raise it again afterwards.
    tiny.rlim_cur = 1;
    setrlimit(RLIMIT_FSIZE, &tiny);
    json answer = multipart("image/upload.do",
                            {{"type", "1", "", ""}, {"image", samplePicture(), "picture.jpg", "image/jpeg"}}, mother);
    // Restored before the checks: the limit holds for the whole process, and a failure report
    // written to a file would run into it too.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(code(answer), "10006") << answer.dump();
    EXPECT_NE(answer.value("desc", "").find("空间"), std::string::npos);
    EXPECT_EQ(filesUnder(dir / "files"), before);
    // The failed upload must not harm the server, which goes on answering.
    EXPECT_EQ(code(get("user/myInfo.do", {}, mother)), "00000");
}

TEST_F(ServerTest, ASecondServerOnTheSameDataFolderRefusesToStart) {
    try {
        // The constructor has to throw; reaching the next line is the failure. The message must
        // name the folder and say that another server has it.
        Server second(testSettings(dir));
        ADD_FAILURE() << "a second server started on " << dir;
    } catch (const std::exception& error) {
        std::string message = error.what();
        EXPECT_NE(message.find(dir.string()), std::string::npos) << message;
        EXPECT_NE(message.find("another"), std::string::npos) << message;
    }
    EXPECT_EQ(code(get("user/myInfo.do", {}, login(kTeacher))), "00000") << "the first one serves on";
    restart();  // once the first is gone, a new one starts
    EXPECT_EQ(code(get("user/myInfo.do", {}, login(kTeacher))), "00000");
}

TEST_F(ServerTest, AReadOnlyDataFolderIsNamedAtStart) {
    // The running server has to let go of the folder first. Otherwise the child would be refused
    // because the folder is in use, and as that message names the folder too, the test would pass
    // for the wrong reason.
    server.reset();
    std::filesystem::permissions(dir,
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    // The check runs in a child without the power to write past permissions (tests may run as root).
    pid_t child = fork();
    if (child == 0) {
        // Version 3 of this call describes the capabilities in two 32-bit halves, hence the array
        // of two; pid 0 means the caller itself.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct caps[2]{};
        syscall(SYS_capget, &header, caps);
        // These three are numbers 1, 2 and 3, so they all lie in the first half, and the mask is 2
        // + 4 + 8 = 14.
        unsigned dac = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
        caps[0].effective &= ~dac;
        // Taken from the permitted set as well, so the child cannot switch them on again. It is
        // done before the server is built, because threads inherit the capabilities of the one
        // that starts them.
        caps[0].permitted &= ~dac;
        syscall(SYS_capset, &header, caps);
        try {
            Server refused(testSettings(dir));
        } catch (const std::exception& error) {
            // _exit leaves at once, without the exit handlers and test reports the child copied
            // from its parent. Only the exit status carries the result back.
            _exit(std::string(error.what()).find(dir.string()) != std::string::npos ? 0 : 2);
        }
        _exit(1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    // Given back before the ASSERT, which leaves the test when it fails and would otherwise leave
    // the folder read-only.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    // A child killed by a signal has no exit status to read. If waitpid fails, status keeps its
    // -1, which does not count as a normal exit either.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: it started; 2: the message does not name the folder";
    restart();
}

}  // namespace tolvane_server::test
