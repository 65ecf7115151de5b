/*
 * Sends well-formed requests to a test server through the fixture's get, post and multipart
 * helpers, and checks the code and the shape of the replies. The first test is table-driven: a row
 * holds a path, its parameters and the reply keys to expect, and one loop sends the rows in order
 * under a single teacher's token. The other two tests are written out step by step, because they
 * switch accounts, send file parts or check values that a later request depends on. Ids are looked
 * up by a readable field such as a name or phone, so these tests rely on the seeded records
 * keeping those texts. What a request writes stays in place for the rest of its test, so the order
 * of requests matters.
 */
#include "ServerFixture.h"

namespace tolvane_server::test {

namespace {

// The JSON type a reply key must carry.
enum class Kind { Text, Number, Array, Object };

// Integers and floating-point values both count as Number, since is_number accepts either. A JSON
// null matches none of the four kinds, so a key that is present but null fails the check. The
// match is strict about text: "3" is Text and 3 is Number.
bool is(const json& value, Kind kind) {
    switch (kind) {
        case Kind::Text: return value.is_string();
        case Kind::Number: return value.is_number();
        case Kind::Array: return value.is_array();
        case Kind::Object: return value.is_object();
    }
    // Reached only if kind holds a value outside the enumerators. Without this return, control
    // would run off the end of a function that must return a bool, which is undefined behaviour.
    // With no default label in the switch, compilers can warn when a new Kind is left out.
    return false;
}

// One row of the table below. The same path may appear in several rows with different parameters,
// as status/list.do does for types 0 to 3.
struct PathCase {
    std::string path;
    // Chooses how params travel: true hands the JSON to post as it stands, false turns it into a
    // query map for get.
    bool post;
    // For a GET row each value must be a JSON string, because the loop converts it with
    // get<std::string>(), which throws on a number. That is why a page is "1" in GET rows but can
    // be plain 1 in POST rows. Empty braces give a null value, which iterates as no parameters at
    // all.
    json params;
    // Payload keys that must be present, each with its type. Extra keys in the reply are ignored,
    // and an empty list means that only code and desc are checked.
    std::vector<std::pair<std::string, Kind>> keys;
};

}  // namespace

// Every request path answers a success envelope with the payload keys of its reply, in the
// JSON types the app reads, for a signed-in user with good parameters.
TEST_F(ServerTest, EveryPathAnswersItsPayloadWithGoodInput) {
    // Taken once and used for all rows, including the last one, which changes this account's
    // password. No row signs in again, so the table never needs the new password.
    std::string teacher = login(kTeacher);
    std::string c1 = idOf("class", "name", "初一(3)班");
    std::string school = idOf("school", "name", "翎川实验学校");
    std::string t1 = find("topic", "content",
                          "今天的春游活动圆满结束，孩子们在植物园认识了二十多种植物，感谢各位家长的支持！")["id"];
    std::string t3 = idOf("topic", "content", "分享一本适合初一孩子读的书：《昆虫记》，孩子很喜欢。");
    std::string meeting = idOf("meeting", "title", "初一(3)班期中家长会");
    // Kept as the whole record, not just its id, and the rows read theme["id"] from it.
    json theme = find("theme", "title", "期中考试成绩分析");
    std::string question = idOf("tquestion", "content", "周末作业量能否减少一点？");
    std::string family = idOf("circle", "name", "家庭教育");
    std::string hot = idOf("post", "title", "孩子玩游戏停不下来，大家怎么管？");
    std::string files = idOf("post", "title", "家长会资料下载");
    // The key is spelled attachementId in the stored post as well as in the requests and replies
    // below. Correcting the spelling here would look up a key that does not exist, and turning the
    // resulting null into a string would throw.
    std::string attachment = find("post", "title", "家长会资料下载")["attachementId"];
    std::string group = idOf("group", "name", "初一(3)班家委会");
    std::string mother = idOf("user", "phone", kMother);
    std::string head = idOf("user", "phone", kHeadTeacher);
    std::string principal = idOf("user", "phone", kPrincipal);
    std::string child = idOf("student", "name", "刘小明");
    std::string cms = idOf("cms", "articleId", "A101");
    std::string subject = idOf("subject", "articleId", "S201");
    std::string ask = idOf("question", "content", "孩子做作业拖拉怎么办？");
    std::string newTopicPart = json({{"title", ""}, {"content", "新话题"}, {"UIDs", ""}}).dump();

    // Rows run from top to bottom against the same data, so a new row that writes can affect the
    // ones after it. In params, a list of key and value pairs becomes a JSON object, while braces
    // around a lone value become an array of one: {"uId", {head}} for groupChat/create.do sends a
    // list holding one id.
    std::vector<PathCase> cases = {
        {"user/myInfo.do", false, {}, {{"user", Kind::Object}, {"accessToken", Kind::Text}}},
        {"user/setInfo.do",
         true,
         {{"grade", 7}, {"cityName", "深圳市"}, {"nickName", "李李"}, {"subjectCode", "02"}},
         {{"user", Kind::Object}}},
        {"basic/school/query.do", false, {{"cityName", "深圳市"}}, {{"school", Kind::Array}}},
        {"basic/class/query.do", false, {{"schoolId", school}, {"grade", "7"}}, {{"classObj", Kind::Array}}},
        {"groupChat/count.do", false, {}, {{"count", Kind::Number}, {"messageCount", Kind::Number}}},
        {"message/unreads.do", false, {{"type", "0"}}, {{"unreads", Kind::Number}}},
        {"contacts/user/get.do",
         false,
         {{"uId", mother}},
         {{"user", Kind::Object},
          {"isFollow", Kind::Text},
          {"canCalled", Kind::Number},
          {"PMCount", Kind::Number},
          {"shareCount", Kind::Number},
          {"unSignInPMCount", Kind::Number}}},
        {"upgrade/check.do",
         false,
         {{"osType", "1"}, {"channel", "elseiOS"}, {"versionCode", "7"}},
         {{"type", Kind::Number}}},
        {"status/list.do",
         false,
         {{"timestamp", ""}, {"statusId", ""}, {"size", "10"}, {"type", "0"}, {"classObjId", c1}},
         {{"status", Kind::Array}}},
        {"status/list.do",
         false,
         {{"timestamp", ""}, {"statusId", ""}, {"size", "10"}, {"type", "1"}},
         {{"status", Kind::Array}}},
        {"status/list.do",
         false,
         {{"timestamp", ""}, {"statusId", ""}, {"size", "10"}, {"type", "2"}},
         {{"status", Kind::Array}}},
        {"status/list.do",
         false,
         {{"timestamp", ""}, {"statusId", ""}, {"size", "10"}, {"type", "3"}},
         {{"status", Kind::Array}}},
        {"status/listByCId_SchId.do",
         false,
         {{"classObjId", c1}, {"timestamp", ""}, {"statusId", ""}, {"size", "10"}},
         {{"status", Kind::Array}, {"statusNum", Kind::Number}}},
        {"status/listByCId_SchId.do",
         false,
         {{"sId", child}, {"timestamp", ""}, {"statusId", ""}, {"size", "10"}},
         {{"status", Kind::Array}, {"statusNum", Kind::Number}}},
        {"status/master/topics.do", false, {{"page", "1"}, {"size", "10"}}, {{"topics", Kind::Array}}},
        {"status/listByUId.do",
         false,
         {{"uId", head}, {"type", "1"}, {"timestamp", ""}, {"size", "10"}},
         {{"status", Kind::Array}}},
        {"topic/get.do", false, {{"id", t1}, {"page", "1"}, {"size", "15"}}, {{"status", Kind::Object}}},
        {"topic/replyMsg/list.do",
         false,
         {{"topicId", t1}, {"page", "1"}, {"size", "15"}},
         {{"replyMsg", Kind::Array}}},
        {"topic/praise.do", false, {{"topicId", t3}, {"operation", "0"}}, {}},
        {"topic/reply.do", true, {{"content", "好的"}, {"topicId", t1}, {"parentId", ""}}, {{"reply", Kind::Object}}},
        {"topic/publish.do", true, {{"content", "转发"}, {"parentId", t1}, {"type", "1"}}, {}},
        {"cms/topic/list.do", false, {}, {{"topics", Kind::Array}}},
        {"cms/topic/get.do", false, {{"id", cms}}, {{"topic", Kind::Object}}},
        {"cms/topic/publish.do", false, {{"id", cms}}, {}},
        {"school/me.do", false, {}, {{"school", Kind::Object}, {"question", Kind::Object}}},
        {"school/assessment.do", false, {}, {{"count", Kind::Number}}},
        {"school/assessment/prebook.do", false, {{"phone", "13512345678"}}, {}},
        {"question/paging.do", true, {{"size", 10}, {"groupType", 1}, {"page", 1}}, {{"questions", Kind::Array}}},
        {"question/replys.do", true, {{"page", 1}, {"size", 10}, {"id", ask}}, {{"replys", Kind::Array}}},
        {"question/reply.do", true, {{"id", ask}, {"replyContent", "多鼓励"}}, {}},
        {"circle/myCircleList.do",
         false,
         {},
         {{"myCircleList", Kind::Array},
          {"focusPicList", Kind::Array},
          {"recommendCircles", Kind::Array},
          {"hasMore", Kind::Number}}},
        {"circle/moreCircleList.do",
         false,
         {},
         {{"moreCircleList", Kind::Array}, {"hotTeacherCircleList", Kind::Array}}},
        {"circle/postList.do",
         false,
         {{"circleId", family}, {"category", "0"}, {"viewType", "0"}, {"pageNo", "1"}, {"pageSize", "25"}},
         {{"circle", Kind::Object}, {"postList", Kind::Array}}},
        {"circle/circleDetail.do", false, {{"circleId", family}}, {{"circle", Kind::Object}}},
        {"circle/postDetail.do",
         false,
         {{"postId", files}},
         {{"circlePost", Kind::Object},
          {"experts", Kind::Array},
          {"attachementId", Kind::Text},
          {"attachementShareDownLoadCount", Kind::Number},
          {"attachement", Kind::Array},
          {"attachmentDownloadBaseUrl", Kind::Text}}},
        {"circle/replyList.do",
         false,
         {{"postId", hot}, {"pageNo", "1"}, {"flag", "0"}},
         {{"replayCount", Kind::Number},
          {"expertReplayCount", Kind::Number},
          {"authorReplayCount", Kind::Number},
          {"replyList", Kind::Array}}},
        {"circle/praise.do", false, {{"postId", hot}, {"opType", "0"}}, {}},
        {"circle/appendixCountForShareDownload.do", false, {{"attachementId", attachment}}, {}},
        {"circle/joinCircle.do", true, {{"type", "1"}, {"circleId", {idOf("circle", "name", "亲子阅读")}}}, {}},
        {"pm/list.do",
         false,
         {{"classObjId", c1}},
         {{"PMStatus", Kind::Array},
          {"willPMStatus", Kind::Array},
          {"hisPMStatus", Kind::Array},
          {"amountHisPM", Kind::Number},
          {"existsUnread", Kind::Number}}},
        {"pm/get.do", false, {{"pmId", meeting}}, {{"pm", Kind::Object}}},
        {"theme/get.do", false, {{"themeId", theme["id"]}}, {{"theme", Kind::Object}}},
        {"pm/listUnSignInUser.do", false, {{"pmId", meeting}}, {{"user", Kind::Array}}},
        {"message/remindSignIn.do", false, {{"statusId", meeting}, {"uId", idOf("user", "phone", kChenMum)}}, {}},
        {"theme/listReplies.do",
         false,
         {{"themeId", theme["id"]}, {"time", ""}, {"size", "15"}},
         {{"replies", Kind::Array}}},
        {"theme/reply.do", true, {{"content", "同意"}, {"themeId", theme["id"]}}, {{"reply", Kind::Object}}},
        {"theme/getThemeQuestion.do", false, {{"themeQuestionId", question}}, {{"question", Kind::Object}}},
        {"theme/answer.do", true, {{"content", "可以商量"}, {"themeQuestionId", question}}, {}},
        {"cms/meetingSubject/list.do", false, {}, {{"subjects", Kind::Array}}},
        {"cms/meetingSubject/get.do", false, {{"id", subject}}, {{"subject", Kind::Object}}},
        {"pm/p/list.do",
         false,
         {{"uId", mother}, {"timestamp", ""}, {"size", "10"}},
         {{"signInPM", Kind::Array}, {"unSignInPM", Kind::Array}}},
        {"contacts/group/list.do", false, {}, {{"group", Kind::Array}}},
        {"contacts/student/list.do", false, {{"classObjId", c1}}, {{"students", Kind::Array}}},
        {"groupChat/create.do",
         true,
         {{"name", "新讨论组"}, {"uId", {head}}, {"sId", {child}}},
         {{"groupChat", Kind::Object}}},
        {"groupChat/list.do", false, {}, {{"groupChat", Kind::Array}}},
        {"groupChat/get.do", false, {{"gId", group}}, {{"groupChat", Kind::Object}}},
        {"message/groupChat/list.do",
         false,
         {{"gId", group}, {"page", "1"}, {"size", "10"}},
         {{"message", Kind::Array}}},
        {"message/private/list.do",
         false,
         {{"page", "1"}, {"size", "10"}, {"uId", mother}},
         {{"message", Kind::Array}}},
        {"message/push.do", true, {{"gId", group}, {"content", "大家好"}}, {{"message", Kind::Object}}},
        {"message/push.do", true, {{"uId", mother}, {"content", "您好"}}, {{"message", Kind::Object}}},
        {"friendship/list.do", false, {{"uId", ""}, {"page", "1"}, {"size", "10"}}, {{"user", Kind::Array}}},
        {"friendship/fans/list.do", false, {{"uId", ""}, {"page", "1"}, {"size", "10"}}, {{"user", Kind::Array}}},
        {"friendship/create.do", false, {{"uId", idOf("user", "phone", kClass2Head)}}, {}},
        {"friendship/destroy.do", false, {{"uId", principal}}, {}},
        {"recommend/paging.do", true, {{"page", 1}, {"size", 10}, {"id", "02"}}, {{"recommends", Kind::Array}}},
        {"teacher/me.do", true, {{"name", ""}}, {{"teachers", Kind::Array}}},
        {"contacts/student/get.do",
         false,
         {{"sId", child}},
         {{"user", Kind::Object}, {"student", Kind::Object}, {"canCalled", Kind::Number}, {"PMCount", Kind::Number}}},
        {"message/paging.do", true, {{"page", 1}, {"size", 10}}, {{"messages", Kind::Array}}},
        {"circle/modifyNickName.do", false, {{"nickName", "数学李"}}, {}},
        {"user/baseInfo/update.do", false, {{"subjectCode", "02"}}, {{"user", Kind::Object}}},
        {"user/baseInfo/update.do", false, {{"name", "李老师"}}, {{"user", Kind::Object}}},
        {"user/class/valid.do",
         true,
         {{"id", ""}, {"schoolId", school}, {"grade", "9"}, {"index", "4"}, {"teacherPhone", "13811112222"}},
         {{"flag", Kind::Number}, {"classObjId", Kind::Text}}},
        {"user/school/change.do", false, {{"schoolId", school}}, {{"user", Kind::Object}}},
        {"user/password/update.do", true, {{"password", "demo1234"}, {"newPassword", "demo5678"}}, {}},
    };
    for (auto& c : cases) {
        // The lambda is called on the spot so that building the query map fits in the conditional
        // expression and runs for GET rows only.
        json answer = c.post ? post(c.path, c.params, teacher) : [&] {
            std::map<std::string, std::string> query;
            // Copies the JSON object into the flat text map that get takes: {"size", "10"} becomes
            // query["size"] = "10". A number in a GET row throws here, before the request is sent.
            for (auto& [key, value] : c.params.items()) query[key] = value.get<std::string>();
            return get(c.path, query, teacher);
        }();
        // value falls back to "?" when the reply has no code, so that case shows up as a failed
        // comparison with the reply printed. The assertion ends the test at the first refused row,
        // and the message includes the parameters because the path alone may not identify the row.
        ASSERT_EQ(answer.value("code", "?"), "00000") << c.path << " " << c.params.dump() << ": " << answer.dump();
        // Only the presence of desc is required; its text may be anything.
        EXPECT_TRUE(answer.contains("desc")) << c.path;
        // These are expectations, not assertions, so every missing or mistyped key of a row is
        // reported before the loop goes on to the next row.
        for (auto& [key, kind] : c.keys) {
            // contains must come first: operator[] on a JSON object that is not const inserts a
            // null for a missing key, which would alter the reply being checked.
            EXPECT_TRUE(answer.contains(key) && is(answer[key], kind)) << c.path << " key " << key;
        }
    }
}

// The paths a parent or a signed-out device uses, and the multipart writers.
TEST_F(ServerTest, ParentAndMultipartPathsAnswerWithGoodInput) {
    std::string mother = login(kMother);
    std::string meeting = idOf("meeting", "title", "初二(1)班数学学习交流会");
    json theme = find("theme", "title", "期中考试成绩分析");
    std::string question = idOf("tquestion", "content", "周末作业量能否减少一点？");
    std::string school = idOf("school", "name", "翎川实验学校");
    std::string family = idOf("circle", "name", "家庭教育");
    std::string hot = idOf("post", "title", "孩子玩游戏停不下来，大家怎么管？");

    EXPECT_EQ(get("pm/signIn.do", {{"id", meeting}}, mother)["code"], "00000");
    EXPECT_EQ(get("theme/alsoAsk.do", {{"themeQuestionId", question}}, mother)["code"], "00000");
    // The reply is kept because it must carry the new question as an object, besides the success
    // code.
    json asked = post("theme/ask.do", {{"content", "能多布置阅读吗？"}, {"themeId", theme["id"]}}, mother);
    EXPECT_EQ(asked["code"], "00000");
    EXPECT_TRUE(asked["question"].is_object());
    EXPECT_EQ(post("question/ask.do", {{"content", "怎么培养专注力？"}}, mother)["code"], "00000");
    json added =
        post("user/addChild.do",
             {{"name", "刘小强"}, {"schoolId", school}, {"grade", 8}, {"index", 1}, {"teacherPhone", "13800000006"}},
             mother);
    // Stops here on a refusal, since the next line reads into the user object of this reply.
    ASSERT_EQ(added["code"], "00000") << added.dump();
    // The size covers the mother's whole list of children after the addition, so it depends on how
    // many the seeded data gives her.
    EXPECT_EQ(added["user"]["student"].size(), 3u);
    // These two requests are sent with the mother's token but concern another phone number: first
    // a code is requested for it, then its password is set.
    EXPECT_EQ(get("user/regist/sendValidCode.do", {{"phone", "13612345678"}}, mother)["code"], "00000");
    EXPECT_EQ(post("user/invite/password/set.do",
                   {{"phone", "13612345678"}, {"validCode", "2468"}, {"password", "secret1"}}, mother)["code"],
              "00000");
    // Signing in with the invited phone and the password just set shows that the password was
    // stored for that phone and not for the mother, whose token made the request.
    EXPECT_EQ(login("13612345678", "secret1").empty(), false);

    // The same bytes serve for each file part in this test. The checks below expect the server to
    // report this picture as 64 wide and 48 high.
    std::string picture = samplePicture();
    // A part is a field name, its body, a file name and a content type; plain fields leave the
    // last two empty. The topic itself is JSON dumped to text, because a form field carries a
    // string. Here the JSON field goes before the file, the reverse of the circle post further
    // down.
    json topic = multipart("topic/publish.do",
                           {{"topic", json({{"title", ""}, {"content", "今天的作业"}, {"UIDs", ""}}).dump(), "", ""},
                            {"images", picture, "0123456789abcdef0123456789abcdef.jpg", "image/jpeg"}},
                           mother);
    ASSERT_EQ(topic["code"], "00000") << topic.dump();
    EXPECT_EQ(topic["topic"]["image"].size(), 1u);
    // If the image list were empty, indexing it on this non-const value would add a null, and the
    // comparison would fail without a crash.
    EXPECT_EQ(topic["topic"]["image"][0]["width"], 64);

    // The circle writers send their files first, then the JSON field.
    json posted = multipart(
        "circle/publishPost.do",
        {{"images", picture, "aa.jpg", "image/jpeg"},
         {"publishCirclePost",
          json({{"circleId", family}, {"title", "新帖"}, {"content", "内容"}, {"type", "8"}}).dump(), "", ""}},
        mother);
    ASSERT_EQ(posted["code"], "00000") << posted.dump();
    // The id must be JSON text; a numeric id would fail here.
    EXPECT_TRUE(posted["circlePost"]["id"].is_string());
    // A reply without any file still goes as multipart, with the JSON field as its single part.
    // Its type is the number 8, whereas the post above sends "8" as text, so between them the two
    // requests cover both forms.
    json replied = multipart(
        "circle/postReply.do",
        {{"postReply", json({{"circlePostId", hot}, {"content", "同感"}, {"type", 8}}).dump(), "", ""}}, mother);
    ASSERT_EQ(replied["code"], "00000") << replied.dump();
    // An exact index for the first reply this test adds to that post. It is tied to the seeded
    // post, so changing that post's replies in the seed can change the number expected here.
    EXPECT_EQ(replied["postReply"]["index"], 24);

    // Here type is a form field of its own beside the file, not a member of a JSON part.
    json uploaded =
        multipart("image/upload.do", {{"type", "1", "", ""}, {"image", picture, "picture.jpg", "image/jpeg"}}, mother);
    ASSERT_EQ(uploaded["code"], "00000");
    EXPECT_EQ(uploaded["image"]["height"], 48);
    EXPECT_EQ(multipart("image/head/modify.do", {{"image", picture, "picture.jpg", "image/jpeg"}}, mother)["code"],
              "00000");

    // Signed out: registration, the reset code and the version check.
    json registered = post("user/password/set.do", {{"phone", "13712345678"},
                                                    {"validCode", "1234"},
                                                    {"password", "abcdef"},
                                                    {"imei", "i"},
                                                    {"role", 1},
                                                    {"source", 1},
                                                    {"token", "&&1"}});
    // No token is passed from here on, except that the fixture's login is used once to test the
    // new password.
    ASSERT_EQ(registered["code"], "00000") << registered.dump();
    // The flag is the text "0"; a JSON number 0 would not compare equal to it.
    EXPECT_EQ(registered["user"]["isRegist"], "0");
    // The order follows the reset itself: request a code for the father's phone, set the new
    // password with a code, then sign in with that password.
    EXPECT_EQ(get("user/sendValidCode.do", {{"phone", kFather}})["code"], "00000");
    EXPECT_EQ(
        post("user/password/reset.do", {{"phone", kFather}, {"validCode", "2468"}, {"password", "newpass"}})["code"],
        "00000");
    // A success code alone would not show that the password changed; a token obtained with the new
    // password does.
    EXPECT_FALSE(login(kFather, "newpass").empty());
    // The query key is Token with a capital T, unlike the lower-case token field of the
    // registration above.
    EXPECT_EQ(
        get("xxtregister/checkOauth.do", {{"Token", "demo-platform-token"}, {"imei", "x"}, {"source", "1"}})["code"],
        "00000");
}

// Publishes one meeting with two themes and two photos, checks how the photos were shared out,
// then looks for the meeting from the invited parent's side. Finally it sends the same meeting
// again with a photo name that matches no sent file, to check the refusal.
TEST_F(ServerTest, MeetingPublishingMapsPhotosToThemesByFileName) {
    std::string teacher = login(kTeacher);
    std::string mother = idOf("user", "phone", kMother);
    std::string picture = samplePicture();
    // The times are doubles, so the dumped JSON carries startTime as 1000000000000.0 and the
    // server must accept a fractional form, not just integers. Each theme lists its photos in
    // images as file names joined by commas, and an empty string means none.
    json pm = {{"title", "新家长会"},
               {"content", "内容"},
               {"startTime", 1.0e12},
               {"endTime", 4.0e12},
               {"uids", {mother}},
               {"themes",
                {{{"title", "主题一"}, {"content", "一"}, {"articleId", ""}, {"images", "a.jpg,b.jpg"}},
                 {{"title", "主题二"}, {"content", ""}, {"articleId", "S201"}, {"images", ""}}}}};
    // Both files use the same field name, images, so only the file names a.jpg and b.jpg can link
    // them to a theme.
    json answer = multipart("pm/publish.do",
                            {{"pm", pm.dump(), "", ""},
                             {"fromZez", "false", "", ""},
                             {"zezId", "", "", ""},
                             {"images", picture, "a.jpg", "image/jpeg"},
                             {"images", picture, "b.jpg", "image/jpeg"}},
                            teacher);
    ASSERT_EQ(answer["code"], "00000") << answer.dump();
    json themes = answer["pm"]["themes"];
    // Must hold before the lines below index themes[0] and themes[1].
    ASSERT_EQ(themes.size(), 2u);
    // The first theme named "a.jpg,b.jpg" and gets both files; the second named nothing and gets
    // 0. Handing all files to each theme, or sharing them out by position, would fail one of these
    // two checks.
    EXPECT_EQ(themes[0]["image"].size(), 2u);
    EXPECT_EQ(themes[1]["image"].size(), 0u);
    // curStatus is compared as a number and type, on the next line, as text, so a change of either
    // JSON type in the reply fails the test.
    EXPECT_EQ(answer["pm"]["curStatus"], 2);
    EXPECT_EQ(answer["pm"]["type"], "1");

    // The invited parent sees it among the meetings still to sign in to.
    json page = get("pm/p/list.do", {{"uId", mother}, {"timestamp", ""}, {"size", "10"}}, login(kMother));
    bool listed = false;
    // Scans the whole list, as other meetings may be in it and no position is promised. The listed
    // || part keeps an earlier match from being overwritten by a later meeting that differs.
    for (auto& m : page["unSignInPM"]) listed = listed || m["id"] == answer["pm"]["id"];
    EXPECT_TRUE(listed);
    // A theme naming a photo that was not sent is refused and writes nothing.
    size_t meetings = count("meeting");
    // Changes only the first theme and leaves the rest of the meeting as it was when accepted. The
    // request below carries no file parts at all, so missing.jpg has nothing to match.
    pm["themes"][0]["images"] = "missing.jpg";
    EXPECT_EQ(multipart("pm/publish.do", {{"pm", pm.dump(), "", ""}}, teacher)["code"], "10001");
    // The count was taken after the first meeting was published, so equality means the refused
    // request added no meeting record.
    EXPECT_EQ(count("meeting"), meetings);
}

}  // namespace tolvane_server::test
