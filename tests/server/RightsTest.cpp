/*
 * Plays seeded accounts against a running test server and compares each answer's code with the
 * expected one, mostly in tables whose rows name an actor, a request and a result. Record ids are
 * first looked up in the store by their seeded content, then each actor logs in and the rows are
 * sent one after another. "00000" stands for an accepted request, and a refusal is "10003" in
 * nearly every row. Every test has its own server and data, but the rows of one test share them,
 * so an accepted row changes what the later rows meet.
 */
#include <set>

#include "ServerFixture.h"

namespace tolvane_server::test {

namespace {

// One row of the rights table. The loop at the end of the test turns it into a login, a GET or
// POST, and two checks on the answer.
struct Right {
    // The phone number to log in with, and also the key under which the actor's token is kept.
    const char* who;
    // Text for the failure message; it does not influence the request.
    const char* what;
    // Written without a leading slash, because the fixture puts one in front.
    std::string path;
    // True sends params as a JSON body, false as a query string.
    bool post;
    // For a GET every value has to be a JSON string, numbers included ("10", not 10), since the
    // loop reads each as std::string. A POST keeps numbers and arrays as they are.
    json params;
    const char* code;
};

}  // namespace

// Who may do what: each row is one actor, one request, and the code the server answers.
TEST_F(ServerTest, RightsAreEnforcedOnTheServer) {
    // The seed's ids are found through texts it contains, so these strings must match it exactly.
    // A text that is not found records a failure and yields an empty id, and the test carries on
    // with that.
    std::string c1 = idOf("class", "name", "初一(3)班");
    std::string c3 = idOf("class", "name", "小五(2)班");
    // Replied to, praised and refused for deletion in the early rows, then really deleted by the
    // last one.
    std::string t1 =
        idOf("topic", "content", "今天的春游活动圆满结束，孩子们在植物园认识了二十多种植物，感谢各位家长的支持！");
    // Serves two refusals: its report by kTeacher, and a publication that names it as parentId.
    std::string t2 = idOf("topic", "content", "本周数学作业：课本第45页第1至8题，周五前交。有疑问可以在这里留言。");
    std::string reply = idOf("reply", "content", "孩子回家讲了一晚上，谢谢王老师！");
    // Used for the sign-in rows and for a deletion that must be refused; no row removes it.
    std::string running = idOf("meeting", "title", "初一(3)班期中家长会");
    std::string coming = idOf("meeting", "title", "初二(1)班数学学习交流会");
    std::string theme = idOf("theme", "title", "期中考试成绩分析");
    std::string question = idOf("tquestion", "content", "周末作业量能否减少一点？");
    std::string group = idOf("group", "name", "初一(3)班家委会");
    std::string family = idOf("circle", "name", "家庭教育");
    std::string maths = idOf("circle", "name", "初中数学教研");
    // One post reported by three accounts: kHuangDad and kMother are refused, kChenMum is
    // accepted. The difference therefore lies in the actor and not in the post.
    std::string hot = idOf("post", "title", "孩子玩游戏停不下来，大家怎么管？");
    std::string reported = idOf("post", "title", "被举报的帖子");
    std::string huangyi = idOf("student", "name", "黄毅");
    std::string teacherId = idOf("user", "phone", kTeacher);
    std::string chenMumId = idOf("user", "phone", kChenMum);
    std::string cms = idOf("cms", "articleId", "A101");
    std::string topicField = json({{"title", ""}, {"content", "x"}, {"UIDs", ""}}).dump();
    std::string huangDadId = idOf("user", "phone", kHuangDad);
    std::string childlessId = idOf("user", "phone", kChildless);
    // Gives the meeting as text, because the "pm" parameter carries a JSON document inside a
    // string. The extra braces matter: {uid} becomes an array of one id, and the outermost pair
    // around the theme makes an array holding one object.
    auto meetingInviting = [](const std::string& uid) {
        return json({{"title", "t"},
                     {"content", "c"},
                     {"startTime", 1},
                     {"endTime", 2},
                     {"uids", {uid}},
                     {"themes", {{{"title", "x"}, {"content", ""}, {"articleId", ""}, {"images", ""}}}}})
            .dump();
    };

    // Rows run from top to bottom on one server, so their order is part of the test. The deletion
    // of t1 by kHeadTeacher stands last because the reply and praise rows need that topic. Some
    // refusals rest on the seed instead of an earlier row: kMother's only sign-in here is already
    // expected to fail as her second, and so is her only attempt to follow kTeacher. A new row
    // that is accepted should be checked against all rows below it.
    std::vector<Right> rights = {
        {kOtherTeacher,
         "a teacher outside the class replies",
         "topic/reply.do",
         true,
         {{"topicId", t1}, {"content", "hi"}},
         "10003"},
        {kChenMum, "a class parent replies", "topic/reply.do", true, {{"topicId", t1}, {"content", "hi"}}, "00000"},
        {kOtherTeacher,
         "praise outside the class",
         "topic/praise.do",
         false,
         {{"topicId", t1}, {"operation", "0"}},
         "10003"},
        {kMother, "delete someone else's topic", "topic/del.do", false, {{"id", t1}}, "10003"},
        {kTeacher, "report one's own topic", "topic/report.do", false, {{"statusId", t2}}, "10003"},
        {kMother, "report a reply of one's own", "topic/report.do", false, {{"replyId", reply}}, "10003"},
        {kChildless,
         "a parent without a class publishes",
         "topic/publish.do",
         true,
         {{"parentId", t2}, {"content", "x"}, {"type", "0"}},
         "10003"},
        {kMother, "a parent shares a ready-made topic", "cms/topic/publish.do", false, {{"id", cms}}, "10003"},
        {kMother,
         "a parent reads another class's feed",
         "status/list.do",
         false,
         {{"type", "0"}, {"classObjId", c3}, {"size", "10"}},
         "10003"},
        {kMother,
         "a parent reads her class's feed",
         "status/list.do",
         false,
         {{"type", "0"}, {"classObjId", c1}, {"size", "10"}},
         "00000"},
        {kMother,
         "a parent reads another class's roster",
         "contacts/student/list.do",
         false,
         {{"classObjId", c3}},
         "10003"},
        {kChenMum,
         "a parent opens another class's child",
         "contacts/student/get.do",
         false,
         {{"sId", huangyi}},
         "10003"},
        {kChenMum, "a parent opens another class's meeting", "pm/get.do", false, {{"pmId", coming}}, "10003"},
        {kTeacher, "a teacher signs in", "pm/signIn.do", false, {{"id", running}}, "10003"},
        {kChenMum, "a parent signs in", "pm/signIn.do", false, {{"id", running}}, "00000"},
        {kMother, "a parent signs in twice", "pm/signIn.do", false, {{"id", running}}, "10003"},
        {kTeacher, "someone else's meeting is deleted", "pm/del.do", false, {{"id", running}}, "10003"},
        {kMother, "a parent publishes a meeting", "pm/publish.do", true, {{"pm", "{}"}}, "10003"},
        {kTeacher,
         "a teacher asks a theme question",
         "theme/ask.do",
         true,
         {{"themeId", theme}, {"content", "?"}},
         "10003"},
        {kMother,
         "a parent answers a theme question",
         "theme/answer.do",
         true,
         {{"themeQuestionId", question}, {"content", "!"}},
         "10003"},
        {kChenMum, "the asker asks again", "theme/alsoAsk.do", false, {{"themeQuestionId", question}}, "10003"},
        {kHuangDad, "an outsider reads a theme", "theme/get.do", false, {{"themeId", theme}}, "10003"},
        {kTeacher, "a teacher asks the experts", "question/ask.do", true, {{"content", "?"}}, "10003"},
        {kMother,
         "a parent creates a discussion group",
         "groupChat/create.do",
         true,
         {{"name", "g"}, {"uId", json::array()}, {"sId", json::array()}},
         "10003"},
        {kHeadTeacher,
         "a member renames the group",
         "groupChat/update.do",
         true,
         {{"gId", group}, {"name", "x"}, {"uId", {teacherId}}, {"sId", json::array()}},
         "10003"},
        {kHuangDad, "an outsider reads the group", "groupChat/get.do", false, {{"gId", group}}, "10003"},
        {kHuangDad,
         "an outsider reads the history",
         "message/groupChat/list.do",
         false,
         {{"gId", group}, {"page", "1"}, {"size", "10"}},
         "10003"},
        {kHuangDad,
         "an outsider writes to the group",
         "message/push.do",
         true,
         {{"gId", group}, {"content", "hi"}},
         "10003"},
        {kMother,
         "a parent member of the group writes",
         "message/push.do",
         true,
         {{"gId", group}, {"content", "hi"}},
         "00000"},
        {kTeacher, "the creator leaves", "groupChat/exit.do", false, {{"gId", group}}, "10003"},
        {kHuangDad,
         "a message to a parent of another class",
         "message/push.do",
         true,
         {{"uId", chenMumId}, {"content", "hi"}},
         "10003"},
        {kHuangDad,
         "another class's private history",
         "message/private/list.do",
         false,
         {{"uId", chenMumId}, {"page", "1"}, {"size", "10"}},
         "10003"},
        {kMother,
         "a parent opens a teachers-only circle",
         "circle/postList.do",
         false,
         {{"circleId", maths}, {"pageNo", "1"}},
         "10003"},
        {kMother,
         "a parent joins a teachers-only circle",
         "circle/joinCircle.do",
         true,
         {{"type", "1"}, {"circleId", {maths}}},
         "10003"},
        {kHuangDad,
         "a non-member praises a post",
         "circle/praise.do",
         false,
         {{"postId", hot}, {"opType", "0"}},
         "10003"},
        {kHuangDad, "a non-member reports a post", "circle/report.do", false, {{"id", hot}, {"opType", "0"}}, "10003"},
        {kMother, "a member reports her own post", "circle/report.do", false, {{"id", hot}, {"opType", "0"}}, "10003"},
        {kChenMum, "a member reports a post", "circle/report.do", false, {{"id", hot}, {"opType", "0"}}, "00000"},
        {kTeacher, "follow oneself", "friendship/create.do", false, {{"uId", teacherId}}, "10003"},
        {kMother, "follow twice", "friendship/create.do", false, {{"uId", teacherId}}, "10003"},
        {kMother, "unfollow someone not followed", "friendship/destroy.do", false, {{"uId", chenMumId}}, "10003"},
        {kTeacher,
         "change the password with a wrong old one",
         "user/password/update.do",
         true,
         {{"password", "wrong1"}, {"newPassword", "newpass1"}},
         "10003"},
        {kTeacher, "leave a class one is not in", "user/class/exit.do", false, {{"classObjId", c3}}, "10003"},
        {kMother,
         "a parent validates a class",
         "user/class/valid.do",
         true,
         {{"id", ""}, {"schoolId", "x"}, {"grade", "7"}, {"index", "3"}, {"teacherPhone", "13800000002"}},
         "10003"},
        {kTeacher,
         "a teacher adds a child",
         "user/addChild.do",
         true,
         {{"name", "x"}, {"schoolId", "x"}, {"grade", 7}, {"index", 3}, {"teacherPhone", "13800000002"}},
         "10003"},
        {kTeacher,
         "a non-platform account checks its platform name",
         "user/zez/valid.do",
         false,
         {{"phone", ""}, {"name", "李老师"}},
         "20301"},
        {kHeadTeacher,
         "a group with a parent of another class",
         "groupChat/create.do",
         true,
         {{"name", "g"}, {"uId", {huangDadId}}, {"sId", json::array()}},
         "10003"},
        {kHeadTeacher,
         "a group with a pupil of another class",
         "groupChat/create.do",
         true,
         {{"name", "g"}, {"uId", json::array()}, {"sId", {huangyi}}},
         "10003"},
        {kHeadTeacher,
         "a group of one's own class",
         "groupChat/create.do",
         true,
         {{"name", "g"}, {"uId", {chenMumId}}, {"sId", json::array()}},
         "00000"},
        {kTeacher,
         "a meeting that invites a parent outside one's classes",
         "pm/publish.do",
         true,
         {{"pm", meetingInviting(childlessId)}},
         "10003"},
        {kTeacher,
         "a meeting that invites a parent of one's class",
         "pm/publish.do",
         true,
         {{"pm", meetingInviting(huangDadId)}},
         "00000"},
        {kHeadTeacher, "the author deletes the topic", "topic/del.do", false, {{"id", t1}}, "00000"},
    };
    // Tokens by phone number, so that an actor with many rows logs in once.
    std::map<std::string, std::string> tokens;
    for (auto& right : rights) {
        // A failed login is stored too, as an empty token, and is not tried again; its failure is
        // already recorded by login().
        if (!tokens.count(right.who)) tokens[right.who] = login(right.who);
        // A reference into a std::map stays valid while other actors are added.
        const std::string& token = tokens[right.who];
        json answer;
        if (right.post) {
            answer = right.path == "topic/publish.do" && right.params.contains("topic")
                         ? multipart(right.path, {{"topic", topicField, "", ""}}, token)
                         : post(right.path, right.params, token);
        } else {
            std::map<std::string, std::string> query;
            // get<std::string>() throws on a number or an array, which is why GET rows quote their
            // numbers.
            for (auto& [key, value] : right.params.items()) query[key] = value.get<std::string>();
            answer = get(right.path, query, token);
        }
        // A reply that was not JSON with status 200 arrives here as an object with "status" and no
        // "code", so it shows as "?" and fails the row with the status in the message. EXPECT lets
        // the remaining rows run.
        EXPECT_EQ(answer.value("code", "?"), right.code) << right.what << ": " << answer.dump().substr(0, 300);
        // A refusal must also explain itself with a non-empty "desc". The expected code decides
        // whether this applies, and wrapping it in std::string makes the comparison one of text
        // instead of pointers.
        EXPECT_FALSE(right.code != std::string("00000") && answer.value("desc", "").empty()) << right.what;
    }
}

// A principal reaches the people and classes of the school, a grade head those of the grade,
// for a discussion group's members and for the classes a meeting takes in through the parents
// it invites; nobody beyond. Each row: who, the members or the invited, the answer and, for a
// meeting, the classes it ends up for.
TEST_F(ServerTest, PrincipalsAndGradeHeadsReachTheirSchoolAndGradeOnly) {
    // Another school's class of the same grade number, with one family.
    transaction(server->store(), [&] {
        // These records go straight into the store, without a request, so nothing but their fixed
        // ids ties them together: pupil 90003 is in class 90002 of school 90001 and has 90004 as
        // father.
        auto& db = server->store();
        db.put("school", {{"id", "90001"}, {"name", "别的学校"}, {"type", "1"}});
        // The grade number has to equal that of the grade head's own grade. With another number,
        // the rows about "that grade in another school" would be refused for the grade and would
        // no longer prove that the school counts.
        db.put("class", {{"id", "90002"},
                         {"name", "初一(1)班"},
                         {"grade", 7},
                         {"index", 1},
                         {"schoolId", "90001"},
                         {"teacherUId", ""},
                         {"teacherName", ""},
                         {"teacherPhone", "13811110000"},
                         {"isActive", true}});
        // The pupil names the class and the father; the father's record below names the pupil in
        // return. Both directions are filled in, so a lookup may start from either end.
        db.put("student", {{"id", "90003"},
                           {"name", "外校生"},
                           {"schoolId", "90001"},
                           {"classId", "90002"},
                           {"fatherId", "90004"},
                           {"motherId", ""}});
        // Has no password, because this user is only named as a member or guest and never logs in.
        // The empty "classes" leaves the child as the link to class 90002.
        db.put("user", {{"id", "90004"},
                        {"phone", "13911110000"},
                        {"role", 0},
                        {"name", "外校爸爸"},
                        {"schoolId", "90001"},
                        {"classes", json::array()},
                        {"children", {"90003"}},
                        {"follows", json::array()}});
    });
    // One class from each of two grades; the meeting rows compare these ids with the classes
    // stored for a meeting.
    std::string grade7 = idOf("class", "name", "初一(3)班"), grade8 = idOf("class", "name", "初二(1)班");
    std::string chenMum = idOf("user", "phone", kChenMum), huangDad = idOf("user", "phone", kHuangDad);
    std::string mother = idOf("user", "phone", kMother), head7 = idOf("user", "phone", kHeadTeacher);
    // Not looked up: this is the id written into the store above, as is outsidePupil.
    std::string head8 = idOf("user", "phone", kClass2Head), outsider = "90004";
    std::string pupil7 = idOf("student", "name", "陈晓"), pupil8 = idOf("student", "name", "黄毅"),
                outsidePupil = "90003";

    // One attempt to create a group. In each row either users or students is empty, so an
    // unexpected answer points to the adults or to the pupils.
    struct Reach {
        // Must be kPrincipal or kGradeHead, as the token map below is filled for these two;
        // another phone would be sent with an empty token.
        const char* who;
        const char* what;
        // Sent as "uId" and "sId"; an empty vector becomes an empty JSON array.
        std::vector<std::string> users, students;
        const char* code;
    };
    // Refused rows name a single member, so the refusal has one possible cause, while accepted
    // rows may combine several. The same people appear under both actors: huangDad and head8 are
    // accepted for kPrincipal and refused for kGradeHead, which shows that the actor's reach makes
    // the difference.
    const std::vector<Reach> groups = {
        {kPrincipal, "the school's parents and teachers", {chenMum, huangDad, head8}, {}, "00000"},
        {kPrincipal, "pupils of the school", {}, {pupil7, pupil8}, "00000"},
        {kPrincipal, "a parent of another school", {outsider}, {}, "10003"},
        {kPrincipal, "a pupil of another school", {}, {outsidePupil}, "10003"},
        {kGradeHead, "the grade's parents and teachers", {chenMum, head7, mother}, {}, "00000"},
        {kGradeHead, "a pupil of the grade", {}, {pupil7}, "00000"},
        {kGradeHead, "a parent of another grade", {huangDad}, {}, "10003"},
        {kGradeHead, "a teacher of another grade", {head8}, {}, "10003"},
        {kGradeHead, "a pupil of another grade", {}, {pupil8}, "10003"},
        {kGradeHead, "a parent of that grade in another school", {outsider}, {}, "10003"},
        {kGradeHead, "a pupil of that grade in another school", {}, {outsidePupil}, "10003"},
    };
    std::map<std::string, std::string> tokens = {{kPrincipal, login(kPrincipal)}, {kGradeHead, login(kGradeHead)}};
    for (auto& row : groups) {
        json answer =
            post("groupChat/create.do", {{"name", "g"}, {"uId", row.users}, {"sId", row.students}}, tokens[row.who]);
        EXPECT_EQ(code(answer), row.code) << row.who << ", " << row.what << ": " << answer.dump();
    }

    // One attempt to publish a meeting with a single guest.
    struct Meeting {
        const char* who;
        const char* what;
        std::string invited;
        const char* code;
        // The classes the stored meeting must have. Refused rows leave it empty.
        std::set<std::string> classes;
    };
    // The fourth row is the subtle one. Mother has children in the grade and beyond it, yet the
    // meeting of kGradeHead must end up with {grade7} alone: inviting her is allowed, but it must
    // not draw in a class outside the grade.
    const std::vector<Meeting> meetings = {
        {kPrincipal, "a parent of the school", huangDad, "00000", {grade8}},
        {kPrincipal, "a parent of another school", outsider, "10003", {}},
        {kGradeHead, "a parent of the grade", chenMum, "00000", {grade7}},
        {kGradeHead, "a parent with children in the grade and beyond", mother, "00000", {grade7}},
        {kGradeHead, "a parent of another grade", huangDad, "10003", {}},
        {kGradeHead, "a parent of that grade in another school", outsider, "10003", {}},
    };
    for (auto& row : meetings) {
        json pm = {{"title", "家长会"},
                   {"content", ""},
                   {"startTime", 1},
                   {"endTime", 2},
                   {"uids", {row.invited}},
                   {"themes", {{{"title", "主题"}, {"content", ""}, {"articleId", ""}, {"images", ""}}}}};
        json answer = post("pm/publish.do", {{"pm", pm.dump()}}, tokens[row.who]);
        EXPECT_EQ(code(answer), row.code) << row.who << ", " << row.what << ": " << answer.dump().substr(0, 300);
        // Looks at the code that was answered, not the expected one. A meeting accepted by mistake
        // therefore still has its classes compared, with the empty set of its row.
        if (code(answer) != "00000") continue;
        // The classes are read from the store, so the check covers what was saved and not just
        // what was answered. An accepted answer has to carry the meeting as an object under "pm",
        // since value() throws on other types.
        auto stored = server->store().get("meeting", answer["pm"].value("id", ""));
        // Ends the test here, because the next line dereferences the optional.
        ASSERT_TRUE(stored.has_value()) << row.what;
        // Read as a set, so the order in which the server stored the classes does not matter.
        auto classes = (*stored)["classIds"].get<std::set<std::string>>();
        EXPECT_EQ(classes, row.classes) << row.who << ", " << row.what;
    }
}

// Two accounts open the same user, and the answers must differ. The classmate gets the phone and
// canCalled 1; the stranger's request is accepted as well, but without the phone, with canCalled 0
// and with no pupils.
TEST_F(ServerTest, ParentsPhonesGoOnlyToThoseWhoMayCallThem) {
    std::string motherId = idOf("user", "phone", kMother);
    json seenByClassmate = get("contacts/user/get.do", {{"uId", motherId}}, login(kChenMum));
    // Fatal on purpose: the lines below read inside "user", which a refused answer need not have.
    ASSERT_EQ(seenByClassmate["code"], "00000");
    EXPECT_EQ(seenByClassmate["user"].value("phone", ""), kMother);
    EXPECT_EQ(seenByClassmate["canCalled"], 1);

    json seenByStranger = get("contacts/user/get.do", {{"uId", motherId}}, login(kChildless));
    ASSERT_EQ(seenByStranger["code"], "00000");
    // The key itself must be missing; an empty phone would fail here.
    EXPECT_FALSE(seenByStranger["user"].contains("phone"));
    EXPECT_EQ(seenByStranger["canCalled"], 0);
    // empty() holds for a missing or null "student" as well as for an empty list.
    EXPECT_TRUE(seenByStranger["student"].empty());
}

}  // namespace tolvane_server::test
