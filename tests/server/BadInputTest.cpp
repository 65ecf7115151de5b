/*
 * Sends the server requests it must refuse and checks both the answer and what the database holds
 * afterwards. Malformed JSON, numbers out of range, odd phones, short passwords and a nameless
 * multipart part go through the fixture's request helpers, and a refusal is read mostly from the
 * reply's code and desc, not from an HTTP status. Row counts taken before and after show that
 * nothing was added. The last tests fetch by path: pages, pictures and uploads are served, while
 * paths that lead out of the served folder get 404.
 */
#include <fstream>
#include <tuple>

#include "ServerFixture.h"

namespace tolvane_server::test {

namespace {

// Everything the database holds, to show a refused request wrote nothing.
std::map<std::string, size_t> census(Server& server) {
    // Two censuses are equal when no listed kind gained or lost a row; a row rewritten in place
    // does not show. A kind outside the list is not watched, so a new one has to be added here to
    // be covered.
    std::map<std::string, size_t> counts;
    for (const char* kind : {"user", "topic", "reply", "meeting", "theme", "post", "creply", "group", "chat", "notice",
                             "student", "class", "token"}) {
        counts[kind] = server.store().all(kind).size();
    }
    return counts;
}

}  // namespace

TEST_F(ServerTest, BadInputIsRefusedAndWritesNothing) {
    // Tokens are among the counted kinds, so both logins come before the census; a login after it
    // could change the count and look like a write by a refused request.
    std::string teacher = login(kTeacher), mother = login(kMother);
    std::string t1 = idOf("topic", "content", "本周数学作业：课本第45页第1至8题，周五前交。有疑问可以在这里留言。");
    std::string family = idOf("circle", "name", "家庭教育");
    auto before = census(*server);
    struct Case {
        const char* what;
        json answer;
        int status;  // 200 for a refusal envelope
    };
    // Two hundred arrays opened and never closed; inside the object that wraps them below, the
    // parser meets 201 levels.
    std::string deep(200, '[');
    // The requests are sent while this list is built, from top to bottom, and the loop below only
    // reads the kept answers. The census therefore spans the whole batch: if it differs, it does
    // not tell which request wrote.
    std::vector<Case> cases = {
        {"invalid JSON", postRaw("topic/reply.do", "{\"content\": ", "application/json", teacher), 200},
        {"JSON that is not an object", postRaw("topic/reply.do", "[1,2,3]", "application/json", teacher), 200},
        {"hostile nesting", postRaw("topic/reply.do", "{\"a\":" + deep, "application/json", teacher), 200},
        {"missing parameter", post("topic/reply.do", {{"topicId", t1}}, teacher), 200},
        {"array where text is wanted", post("topic/reply.do", {{"topicId", t1}, {"content", {1, 2}}}, teacher), 200},
        {"text where a number is wanted", get("topic/praise.do", {{"topicId", t1}, {"operation", "x"}}, teacher), 200},
        {"number out of range", get("status/list.do", {{"type", "9"}, {"size", "10"}}, teacher), 200},
        {"a number too large for a count", get("topic/praise.do", {{"topicId", t1}, {"operation", "1e30"}}, teacher),
         200},
        {"a JSON number too large for a grade",
         post("user/addChild.do",
              {{"name", "x"}, {"schoolId", "x"}, {"grade", 1e300}, {"index", 1}, {"teacherPhone", "1"}}, mother),
         200},
        {"a page beyond any list",
         get("friendship/list.do", {{"page", "9000000000000000000"}, {"size", "100"}}, teacher), 200},
        {"size out of range", get("status/list.do", {{"type", "0"}, {"size", "100000"}}, teacher), 200},
        {"unknown topic", post("topic/reply.do", {{"topicId", "999999"}, {"content", "x"}}, teacher), 200},
        {"invalid UTF-8", get("circle/modifyNickName.do", {{"nickName", "\xff\xfe\xfd"}}, teacher), 200},
        {"field that is not JSON",
         multipart("circle/publishPost.do", {{"publishCirclePost", "{oops", "", ""}}, teacher), 200},
        {"upload that is no picture",
         multipart("image/upload.do", {{"type", "1", "", ""}, {"image", "not a picture", "picture.jpg", "image/jpeg"}},
                   teacher),
         200},
        {"too many photos",
         multipart("circle/publishPost.do",
                   {{"publishCirclePost",
                     json({{"circleId", family}, {"title", "t"}, {"content", "c"}, {"type", "8"}}).dump(), "", ""},
                    {"images", samplePicture(), "1.jpg", "image/jpeg"},
                    {"images", samplePicture(), "2.jpg", "image/jpeg"},
                    {"images", samplePicture(), "3.jpg", "image/jpeg"},
                    {"images", samplePicture(), "4.jpg", "image/jpeg"},
                    {"images", samplePicture(), "5.jpg", "image/jpeg"},
                    {"images", samplePicture(), "6.jpg", "image/jpeg"},
                    {"images", samplePicture(), "7.jpg", "image/jpeg"}},
                   teacher),
         200},
        {"unknown path", get("nothing/here.do", {}, teacher), 404},
        // An oversized body is refused on its headers (ConnectionTest reads that refusal).
    };
    for (auto& c : cases) {
        if (c.status == 200) {
            // A reply with no code reads as 00000: it passes this length check and fails the next
            // line, so a missing code is never taken for a refusal.
            EXPECT_EQ(c.answer.value("code", "00000").size(), 5u) << c.what << ": " << c.answer.dump().substr(0, 200);
            EXPECT_NE(c.answer.value("code", "00000"), "00000") << c.what;
            EXPECT_FALSE(c.answer.value("desc", "").empty()) << c.what;
        } else {
            // The answer carries the HTTP status in a field here; the default 0 matches no
            // expected status, so an answer without the field fails.
            EXPECT_EQ(c.answer.value("status", 0), c.status) << c.what << ": " << c.answer.dump().substr(0, 200);
        }
    }
    EXPECT_EQ(census(*server), before);
    // And the server still answers.
    EXPECT_EQ(get("user/myInfo.do", {}, teacher)["code"], "00000");
}

TEST_F(ServerTest, SmsCodesAreRateLimitedAndChecked) {
    // The order matters: the first request is accepted, and the second, for the same phone
    // straight after it, is refused with 10005. The third changes the phone, so its 10004 is about
    // the number and not the rate.
    EXPECT_EQ(get("user/sendValidCode.do", {{"phone", kFather}})["code"], "00000");
    EXPECT_EQ(get("user/sendValidCode.do", {{"phone", kFather}})["code"], "10005");
    EXPECT_EQ(get("user/sendValidCode.do", {{"phone", "13000000000"}})["code"], "10004");
    EXPECT_EQ(
        post("user/password/reset.do", {{"phone", kFather}, {"validCode", "0000"}, {"password", "newpass"}})["code"],
        "10001");
    EXPECT_FALSE(login(kFather).empty());  // the password is unchanged
}

// A mobile number is eleven ASCII digits wherever one is given: signing up, asking for a code,
// inviting the other parent, naming a class's head teacher, booking an assessment. What only
// looks like one is refused and kept nowhere.
TEST_F(ServerTest, OddPhonesAreRefusedWhereverAPhoneIsGiven) {
    const std::string mother = login(kMother), teacher = login(kTeacher);
    const std::string school = find("class", "name", "初一(3)班")["schoolId"];
    // Some literals are split in two because a hex escape takes in every hex digit that follows:
    // unsplit, \x95 and 45 would be read as one escape. Several entries have eleven bytes or
    // eleven characters without being eleven ASCII digits: three full-width digits of three bytes
    // and two plain ones make 11 bytes, while eleven full-width digits make 33.
    const std::string phones[] = {
        "",
        "1351234567",    // ten digits
        "135123456789",  // twelve
        "\xef\xbc\x91\xef\xbc\x93\xef\xbc\x95"
        "45",  // three full-width digits and two: eleven bytes
        "\xef\xbc\x91\xef\xbc\x93\xef\xbc\x95\xef\xbc\x91\xef\xbc\x92\xef\xbc\x93\xef\xbc\x94\xef\xbc\x95\xef\xbc\x96"
        "\xef\xbc\x97\xef\xbc\x98",  // eleven full-width digits
        "135 1234 56",               // eleven characters with spaces
        " 1351234567",
        "1351234567 ",
        "13512345678 ",
        "+8613512345",
        "1351234567\t",
        "abcdefghijk",
        "\xd9\xa1\xd9\xa3\xd9\xa5"
        "1234567",  // Arabic-Indic digits in front
    };
    for (const std::string& phone : phones) {
        SCOPED_TRACE(testing::PrintToString(phone));
        // Counted afresh for each phone, so a failure points to the phone that left a row behind.
        const auto before = std::make_tuple(count("user"), count("class"), count("prebook"), count("sms"));
        // The code, password and role are ones the next test signs up with, which leaves the phone
        // as the reason for the refusal.
        EXPECT_EQ(code(post("user/password/set.do",
                            {{"phone", phone}, {"validCode", "1234"}, {"password", "abc123"}, {"role", 1}})),
                  "10001");
        EXPECT_EQ(code(get("user/sendValidCode.do", {{"phone", phone}})), "10001");
        EXPECT_EQ(code(get("user/regist/sendValidCode.do", {{"phone", phone}}, mother)), "10001");
        // Grade 9 and number 9 are a place where a class can be made, so here too only the phone
        // is wrong.
        EXPECT_EQ(code(post("user/class/valid.do",
                            {{"schoolId", school}, {"grade", "9"}, {"index", "9"}, {"teacherPhone", phone}}, teacher)),
                  "10001");
        EXPECT_EQ(code(get("school/assessment/prebook.do", {{"phone", phone}}, mother)), "10001");
        EXPECT_EQ(std::make_tuple(count("user"), count("class"), count("prebook"), count("sms")), before);
    }
}

// A password's least length (6) is counted in characters, as the app counts it: two Chinese
// characters are six bytes and still too short, at sign-up and at a change.
TEST_F(ServerTest, APasswordsLeastLengthIsCountedInCharacters) {
    // The Chinese cases separate characters from bytes: five characters are 15 bytes and refused,
    // while four and two ASCII digits are six characters in 14 bytes and taken.
    struct Case {
        std::string password;
        bool taken;
    } cases[] = {{"密码", false}, {"密码密码12", true}, {"abc12", false}, {"abc123", true}, {"密码密码密", false}};
    std::string session = signUp("13612347800", 0);
    // Gives each case a phone of its own, so no case meets a number used by an earlier one. One
    // digit is appended to ten, which keeps the phone at eleven digits for up to ten cases.
    int next = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        EXPECT_EQ(code(post("user/password/set.do", {{"phone", "1361234770" + std::to_string(next++)},
                                                     {"validCode", "1234"},
                                                     {"password", c.password},
                                                     {"role", 0}})),
                  c.taken ? "00000" : "10001");
    }
    // The refused change must leave the password alone: the next call still gives abc123 as the
    // current one and has to succeed.
    EXPECT_EQ(code(post("user/password/update.do", {{"password", "abc123"}, {"newPassword", "密码"}}, session)),
              "10001");
    EXPECT_EQ(code(post("user/password/update.do", {{"password", "abc123"}, {"newPassword", "密码密码12"}}, session)),
              "00000");
}

TEST_F(ServerTest, AMultipartPartWithoutANameIsRefused) {
    std::string teacher = login(kTeacher);
    auto before = census(*server);
    // Built by hand so that the picture's part can carry a filename but no name. The type part is
    // well formed, and the boundary has to match the one in the content type below.
    std::string body =
        "--XyZ\r\nContent-Disposition: form-data; filename=\"a.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n" +
        samplePicture() + "\r\n--XyZ\r\nContent-Disposition: form-data; name=\"type\"\r\n\r\n1\r\n--XyZ--\r\n";
    json answer = postRaw("image/upload.do", body, "multipart/form-data; boundary=XyZ", teacher);
    EXPECT_NE(answer.value("code", "00000"), "00000") << answer.dump();
    EXPECT_FALSE(answer.value("desc", "").empty());
    EXPECT_EQ(census(*server), before);
}

TEST_F(ServerTest, StaticFilesAreServedAndTraversalIsNot) {
    auto cli = client();
    auto terms = cli.Get("/terms.html");
    ASSERT_TRUE(terms);
    EXPECT_EQ(terms->status, 200);
    EXPECT_NE(terms->body.find("<html"), std::string::npos);
    auto logo = cli.Get("/image/icon/icon_logo.png");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->status, 200);
    // A PNG file starts with the byte 0x89 and then these three letters, hence the offset of 1.
    EXPECT_EQ(logo->body.substr(1, 3), "PNG");
    auto anonymous = cli.Get("/image/icon/anonymous_head.jpg");
    ASSERT_TRUE(anonymous);
    // The cast is needed where char is signed: the first byte of a JPEG would otherwise compare as
    // -1 and not as 0xff.
    EXPECT_EQ(static_cast<unsigned char>(anonymous->body[0]), 0xff);
    // Every seeded avatar can be fetched at the address the records name.
    std::string avatar = find("user", "phone", kTeacher)["imageUrl"];
    // The records keep the address without a leading slash, so it is added here.
    auto face = cli.Get("/" + avatar);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->status, 200);

    // The page the outside platform opens for a meeting.
    std::string meeting = idOf("meeting", "title", "初一(3)班期中家长会");
    auto page = cli.Get(("/mini/zez/getPM.do?PM_ID=" + meeting).c_str());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("初一(3)班期中家长会"), std::string::npos);

    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before the first request asks for it.
    std::ofstream(dir / "secret.txt") << "outside the served folder";
    // The parent step is written plainly, percent-encoded (%2e is a dot) and with encoded
    // backslashes (%5c). The database's name, a dot file and a bare folder must get the same 404.
    for (const char* path :
         {"/../secret.txt", "/image/../../secret.txt", "/%2e%2e/secret.txt", "/image/%2e%2e/%2e%2e/secret.txt",
          "/tolvane.sqlite", "/../tolvane.sqlite", "/.hidden", "/image/..%5c..%5csecret.txt", "/image/icon/"}) {
        auto answer = cli.Get(path);
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->status, 404) << path;
        EXPECT_EQ(answer->body.find("outside the served folder"), std::string::npos) << path;
    }
}

TEST_F(ServerTest, UploadsAreServedBackAtTheAddressTheReplyNames) {
    std::string mother = login(kMother);
    std::string picture = samplePicture();
    // The file name sent tries to climb out of the folder; the checks below show that the address
    // in the reply holds no parent step and still leads to the same bytes.
    json uploaded = multipart("image/upload.do",
                              {{"type", "1", "", ""}, {"image", picture, "../../evil.jpg", "image/jpeg"}}, mother);
    ASSERT_EQ(uploaded["code"], "00000");
    std::string url = uploaded["image"]["url"];
    EXPECT_EQ(url.find(".."), std::string::npos);
    EXPECT_NE(url.front(), '/');
    auto cli = client();
    auto served = cli.Get("/" + url);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200);
    EXPECT_EQ(served->body, picture);
}

}  // namespace tolvane_server::test
