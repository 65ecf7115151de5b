// The road of a class from the teacher who names it to the school's staff who confirm it, and
// the classes a parent meeting reaches.
#include <algorithm>
#include <map>

#include "Rights.h"
#include "ServerFixture.h"

namespace tolvane_server::test {
namespace {

// The entry of `id` in one of a user's class lists, null when it is not there.
json classIn(const json& user, const char* list, const std::string& id) {
    for (auto& cls : user.value(list, json::array()))
        if (cls.value("id", "") == id) return cls;
    return nullptr;
}

json classAsk(const std::string& school, int grade, int index, const std::string& phone) {
    return {{"schoolId", school},
            {"grade", std::to_string(grade)},
            {"index", std::to_string(index)},
            {"teacherPhone", phone}};
}

// The notices of the class-waits kind on the first page of `token`'s messages.
std::vector<json> classWaitsNotices(const json& page) {
    std::vector<json> out;
    for (auto& n : page.value("messages", json::array()))
        if (n.value("type", 0) == kClassWaitsNotice) out.push_back(n);
    return out;
}

}  // namespace

// The demo teacher's waiting class opens when the counsellor confirms it with its head teacher's
// phone: the teacher finds it among her joined classes, open, and so it stays after a restart.
// A class staff make with a phone is open from the start; one a teacher makes is not, until
// staff confirm it.
TEST_F(ServerTest, AClassTheSchoolMakesOrConfirmsIsOpenAndStaysOpen) {
    const std::string waiting = idOf("class", "name", "初一(5)班");
    const std::string school = find("class", "name", "初一(3)班")["schoolId"];
    const std::string teacher = login(kTeacher);
    json before = get("user/myInfo.do", {}, teacher)["user"];
    ASSERT_FALSE(classIn(before, "classNew", waiting).is_null()) << before.dump();
    EXPECT_EQ(classIn(before, "classNew", waiting)["isActive"], 0);

    json confirmed = post("user/class/valid.do", classAsk(school, 7, 5, "13800000099"), login(kCounsellor));
    ASSERT_EQ(confirmed["flag"], 1) << confirmed.dump();
    json after = get("user/myInfo.do", {}, teacher)["user"];
    ASSERT_FALSE(classIn(after, "classObj", waiting).is_null()) << after.dump();
    EXPECT_EQ(classIn(after, "classObj", waiting)["isActive"], 1);

    restart();
    after = get("user/myInfo.do", {}, login(kTeacher))["user"];
    ASSERT_FALSE(classIn(after, "classObj", waiting).is_null()) << after.dump();
    EXPECT_EQ(classIn(after, "classObj", waiting)["isActive"], 1) << "after a restart";

    // A class confirmed by a build that left it closed opens when the server starts; the seed's
    // class that is not open yet stays so.
    json left = server->store().get("class", waiting).value();
    left["isActive"] = false;
    server->store().put("class", left);
    restart();
    json self = get("user/myInfo.do", {}, login(kTeacher))["user"];
    EXPECT_EQ(classIn(self, "classObj", waiting)["isActive"], 1) << "opened at the start";
    EXPECT_FALSE(find("class", "name", "小五(2)班").value("isActive", true));

    struct Case {
        const char* what;
        std::string token;
        int index;
        int flag;
        const char* list;
        int active;
    };
    const std::vector<Case> cases{
        {"the principal makes one with its head teacher's phone", login(kPrincipal), 11, 1, "classObj", 1},
        {"a teacher names one the school does not have", signUp("13612349000", 1), 12, 0, "classNew", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        json made = post("user/class/valid.do", classAsk(school, 9, k.index, "13612349999"), k.token);
        ASSERT_EQ(made["flag"], k.flag) << made.dump();
        json self = get("user/myInfo.do", {}, k.token)["user"];
        json cls = classIn(self, k.list, made["classObjId"]);
        ASSERT_FALSE(cls.is_null()) << self.dump();
        EXPECT_EQ(cls["isActive"], k.active);
    }
}

// When a teacher names a class the school does not have, the staff who confirm classes (the
// principal, the counsellor, the grade heads of its grade) find a notice in their messages that
// names the class and its maker and says how it is confirmed; nobody else gets one. The demo's
// own waiting class has told them too.
TEST_F(ServerTest, TheStaffWhoConfirmClassesAreToldOfAWaitingClassInTheirMessages) {
    const std::string school = find("class", "name", "初一(3)班")["schoolId"];
    const std::string maker = signUp("13612349100", 1);
    json profile = post("user/teacher/setInfo.do",
                        {{"sex", "0"}, {"schoolId", school}, {"name", "钱老师"}, {"subjectCode", "02"}}, maker);
    ASSERT_EQ(code(profile), "00000") << profile.dump();
    json made = post("user/class/valid.do", classAsk(school, 7, 9, "13612349101"), maker);
    ASSERT_EQ(made["flag"], 0) << made.dump();
    const std::string classId = made["classObjId"];

    struct Reader {
        const char* who;
        std::string phone;
        bool told;
    };
    const std::vector<Reader> readers{
        {"the counsellor", kCounsellor, true},
        {"the principal", kPrincipal, true},
        {"the grade head of 初一", kGradeHead, true},
        {"a head teacher", kHeadTeacher, false},
        {"a teacher", kTeacher, false},
        {"a parent", kMother, false},
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.who);
        json page = post("message/paging.do", {{"page", 1}, {"size", 10}}, login(r.phone));
        ASSERT_EQ(code(page), "00000") << page.dump();
        auto notices = classWaitsNotices(page);
        auto ofClass = std::find_if(notices.begin(), notices.end(),
                                    [&](const json& n) { return n.value("contentId", "") == classId; });
        EXPECT_EQ(ofClass != notices.end(), r.told) << page.dump();
        if (ofClass == notices.end()) continue;
        const std::string content = (*ofClass)["content"];
        EXPECT_NE(content.find("钱老师新建的初一(9)班等待学校确认"), std::string::npos) << content;
        EXPECT_NE(content.find("班主任手机号码"), std::string::npos) << content;
        EXPECT_EQ((*ofClass)["senderId"], "") << "a notice of the system";
    }
    // A grade head of another grade is not told of a class outside it.
    json other = post("user/class/valid.do", classAsk(school, 9, 9, "13612349101"), maker);
    ASSERT_EQ(other["flag"], 0) << other.dump();
    for (auto& n : classWaitsNotices(post("message/paging.do", {{"page", 1}, {"size", 10}}, login(kGradeHead))))
        EXPECT_NE(n["contentId"], other["classObjId"]) << n.dump();

    // The demo's waiting class, seeded, was told like any other.
    const std::string demoWaiting = idOf("class", "name", "初一(5)班");
    auto seeded = classWaitsNotices(post("message/paging.do", {{"page", 1}, {"size", 10}}, login(kCounsellor)));
    EXPECT_TRUE(std::any_of(seeded.begin(), seeded.end(), [&](const json& n) {
        return n["contentId"] == demoWaiting &&
               n.value("content", "").find("李老师新建的初一(5)班") != std::string::npos;
    }));
}

// Once a staff member confirms a waiting class, the notices that told the staff of it say it is
// open and who opened it, for the one who confirmed it too: none still asks anyone to confirm
// it. They stay where they were in each one's messages.
TEST_F(ServerTest, TheNoticesOfAConfirmedClassSayItIsOpen) {
    const std::string school = find("class", "name", "初一(3)班")["schoolId"];
    const std::string maker = signUp("13612349110", 1);
    ASSERT_EQ(code(post("user/teacher/setInfo.do",
                        {{"sex", "0"}, {"schoolId", school}, {"name", "钱老师"}, {"subjectCode", "02"}}, maker)),
              "00000");
    json made = post("user/class/valid.do", classAsk(school, 7, 9, "13612349111"), maker);
    ASSERT_EQ(made["flag"], 0) << made.dump();
    const std::string classId = made["classObjId"];
    auto noticesOfClass = [&](const std::string& phone) {
        std::vector<json> out;
        for (auto& n : classWaitsNotices(post("message/paging.do", {{"page", 1}, {"size", 100}}, login(phone))))
            if (n.value("contentId", "") == classId) out.push_back(n);
        return out;
    };
    const char* staff[] = {kCounsellor, kPrincipal, kGradeHead};
    std::map<std::string, std::string> told;
    for (const char* phone : staff) {
        auto notices = noticesOfClass(phone);
        ASSERT_EQ(notices.size(), 1u) << phone;
        told[phone] = notices[0]["id"];
    }
    ASSERT_EQ(post("user/class/valid.do", classAsk(school, 7, 9, "13612349112"), login(kCounsellor))["flag"], 1);

    for (const char* phone : staff) {
        SCOPED_TRACE(phone);
        auto notices = noticesOfClass(phone);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0]["id"], told[phone]) << "the same notice";
        const std::string content = notices[0]["content"];
        EXPECT_EQ(content.find("等待学校确认"), std::string::npos) << content;
        EXPECT_NE(content.find("钱老师新建的初一(9)班已由孙辅导员确认开通"), std::string::npos) << content;
    }
}

// A class the operator refuses, or whose wait runs out, is gone without being confirmed: the
// notices that told the staff it waits say so where they stand, and none still asks anyone to
// confirm it, whether the class is still held (its wait ran out while the server ran) or erased
// (refused, or at the next start).
TEST_F(ServerTest, TheNoticesOfARefusedOrExpiredClassSayItIsGone) {
    useTestClock();
    const std::string school = find("class", "name", "初一(3)班")["schoolId"];
    const std::string maker = signUp("13612349120", 1);
    ASSERT_EQ(code(post("user/teacher/setInfo.do",
                        {{"sex", "0"}, {"schoolId", school}, {"name", "钱老师"}, {"subjectCode", "02"}}, maker)),
              "00000");
    auto make = [&](int index) -> std::string {
        json made = post("user/class/valid.do", classAsk(school, 7, index, "13612349121"), maker);
        EXPECT_EQ(made["flag"], 0) << made.dump();
        return made.value("classObjId", "");
    };
    const std::string refused = make(8), expired = make(9);
    // What the counsellor reads of each class, and what the database keeps for each one told.
    auto read = [&](const std::string& classId) {
        std::string shown;
        for (auto& n : classWaitsNotices(post("message/paging.do", {{"page", 1}, {"size", 100}}, login(kCounsellor))))
            if (n.value("contentId", "") == classId) shown = n["content"];
        return shown;
    };
    auto kept = [&](const std::string& classId) {
        std::vector<std::string> contents;
        for (auto& n : server->store().find("notice", "contentId", classId)) contents.push_back(n["content"]);
        return contents;
    };
    ASSERT_NE(read(refused).find("等待学校确认"), std::string::npos);
    ASSERT_NE(read(expired).find("等待学校确认"), std::string::npos);

    refuseClass(server->store(), refused);
    advance((kWaitingClassDays + 1) * kDay);
    struct Case {
        const char* what;
        std::string classId;
        const char* says;
    };
    const Case cases[] = {
        {"refused", refused, "钱老师新建的初一(8)班未获学校确认，已撤销"},
        {"expired", expired, "钱老师新建的初一(9)班14天内未获学校确认，已撤销"},
    };
    for (int started = 0; started < 2; ++started) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (started ? " after a restart" : ""));
            const std::string shown = read(c.classId);
            EXPECT_EQ(shown.find("等待学校确认"), std::string::npos) << shown;
            EXPECT_NE(shown.find(c.says), std::string::npos) << shown;
            if (started == 0 && c.classId == expired) continue;  // still held, rewritten when erased
            auto contents = kept(c.classId);
            EXPECT_EQ(contents.size(), 3u) << "the counsellor's, the principal's and the grade head's";
            for (auto& content : contents) EXPECT_NE(content.find(c.says), std::string::npos) << content;
        }
        if (started) break;
        restartWith([clock = clock](Settings& s) { s.clock = [clock] { return clock->load(); }; });
        EXPECT_FALSE(server->store().get("class", expired).has_value()) << "erased";
    }
}

// Another school's counsellor is not the staff of this one: she is not told of its waiting class,
// and naming it with its head teacher's phone, through the class check or her profile, opens
// nothing; the class keeps waiting for its own school, whose counsellor still confirms it.
TEST_F(ServerTest, AnotherSchoolsCounsellorNeitherHearsOfNorConfirmsAWaitingClass) {
    const std::string school = find("class", "name", "初一(3)班")["schoolId"];
    const std::string waiting = idOf("class", "name", "初一(5)班");
    server->store().put("school", {{"id", "90001"}, {"name", "别的学校"}, {"type", "2"}});
    const std::string outsider = signUp("13612349300", 1);
    transaction(server->store(), [&] {
        json user = find("user", "phone", "13612349300");
        user["role"] = 4;
        user["schoolId"] = "90001";
        server->store().put("user", user);
    });
    const std::string maker = signUp("13612349301", 1);
    ASSERT_EQ(post("user/class/valid.do", classAsk(school, 8, 7, "13612349302"), maker)["flag"], 0);
    for (auto& n : classWaitsNotices(post("message/paging.do", {{"page", 1}, {"size", 100}}, outsider)))
        ADD_FAILURE() << "told: " << n.dump();

    json asked = post("user/class/valid.do", classAsk(school, 7, 5, "13800000099"), outsider);
    EXPECT_NE(asked.value("flag", -1), 1) << asked.dump();
    json profile = post("user/teacher/setInfo.do",
                        {{"sex", "0"},
                         {"schoolId", school},
                         {"name", "外校辅导员"},
                         {"subjectCode", ""},
                         {"classObj", json::array({{{"grade", 7}, {"index", 5}, {"teacherPhone", "13800000099"}}})}},
                        outsider);
    EXPECT_NE(code(profile), "00000") << profile.dump();
    json cls = find("class", "id", waiting);
    EXPECT_FALSE(cls.value("confirmed", true)) << cls.dump();
    EXPECT_FALSE(cls.value("isActive", true));

    EXPECT_EQ(post("user/class/valid.do", classAsk(school, 7, 5, "13800000099"), login(kCounsellor))["flag"], 1);
    EXPECT_TRUE(find("class", "id", waiting).value("isActive", false));
}

// What staff give for the head teacher's phone becomes the class's phone: a waiting class is
// confirmed only with a phone number, on the class check and in the profile alike. Given "x" or
// a short number, the class keeps waiting; its maker's own road stays open to the right phone.
TEST_F(ServerTest, AWaitingClassIsConfirmedOnlyWithAPhoneNumber) {
    const std::string school = find("class", "name", "初一(3)班")["schoolId"];
    const std::string waiting = idOf("class", "name", "初一(5)班");
    const std::string counsellor = login(kCounsellor);
    for (const char* phone : {"x", "1380000009", "138000000990", "1380000009x"}) {
        SCOPED_TRACE(phone);
        json profile = post("user/teacher/setInfo.do",
                            {{"sex", "0"},
                             {"schoolId", school},
                             {"name", "孙辅导员"},
                             {"subjectCode", ""},
                             {"classObj", json::array({{{"grade", 7}, {"index", 5}, {"teacherPhone", phone}}})}},
                            counsellor);
        EXPECT_EQ(code(profile), "10001") << profile.dump();
        EXPECT_EQ(code(post("user/class/valid.do", classAsk(school, 7, 5, phone), counsellor)), "10001");
        json cls = find("class", "id", waiting);
        EXPECT_FALSE(cls.value("confirmed", true)) << cls.dump();
        EXPECT_EQ(cls.value("teacherPhone", ""), "");
    }
    json profile = post("user/teacher/setInfo.do",
                        {{"sex", "0"},
                         {"schoolId", school},
                         {"name", "孙辅导员"},
                         {"subjectCode", ""},
                         {"classObj", json::array({{{"grade", 7}, {"index", 5}, {"teacherPhone", "13800000099"}}})}},
                        counsellor);
    ASSERT_EQ(code(profile), "00000") << profile.dump();
    EXPECT_EQ(find("class", "id", waiting).value("teacherPhone", ""), "13800000099");
    json self = get("user/myInfo.do", {}, login(kTeacher))["user"];
    EXPECT_EQ(classIn(self, "classObj", waiting).value("isActive", 0), 1) << self.dump();
}

// A class is made only at a place the class wheels offer: a grade from 托儿班 to 高三 and a number
// from 1 to 52. A teacher naming any other place, through the class check or her profile's
// classes, is refused; no class is made and no staff member is told of one.
TEST_F(ServerTest, AClassIsMadeOnlyAtAPlaceThatNamesAClass) {
    const std::string school = find("class", "name", "初一(3)班")["schoolId"];
    const std::string maker = signUp("13612349200", 1);
    const size_t classesBefore = server->store().all("class").size();
    struct Place {
        json grade, index;
    };
    const std::vector<Place> places{{99, 1}, {13, 1}, {-8, 1}, {3, -50}, {3, 0}, {3, 53}, {"-100", 100}};
    for (const Place& p : places) {
        SCOPED_TRACE(p.grade.dump() + " " + p.index.dump());
        json entry = {{"grade", p.grade}, {"index", p.index}, {"teacherPhone", "13612349201"}};
        json profile = post("user/teacher/setInfo.do",
                            {{"sex", "0"},
                             {"schoolId", school},
                             {"name", "孔老师"},
                             {"subjectCode", "02"},
                             {"classObj", json::array({entry})}},
                            maker);
        EXPECT_EQ(code(profile), "10001") << profile.dump();
        json asked = post(
            "user/class/valid.do",
            {{"schoolId", school}, {"grade", p.grade}, {"index", p.index}, {"teacherPhone", "13612349201"}}, maker);
        EXPECT_EQ(code(asked), "10001") << asked.dump();
    }
    EXPECT_EQ(server->store().all("class").size(), classesBefore);
    for (auto& n : classWaitsNotices(post("message/paging.do", {{"page", 1}, {"size", 100}}, login(kCounsellor))))
        EXPECT_EQ(n.value("content", "").find("孔老师"), std::string::npos) << n.dump();
    // The far ends of the wheels are places.
    EXPECT_EQ(post("user/class/valid.do", classAsk(school, -7, 52, "13612349201"), maker)["flag"], 0);
    EXPECT_EQ(post("user/class/valid.do", classAsk(school, 12, 1, "13612349201"), maker)["flag"], 0);
}

// A meeting belongs to the classes whose people were chosen. The demo teacher has 初一(3)班 and
// 初二(1)班; 刘妈妈 has a child in each. Inviting 初一(3)班's parents (刘妈妈 among them) files the
// meeting under 初一(3)班 alone: its feed lists it, 初二(1)班's feed and meeting list do not,
// 黄爸爸 of 初二(1)班 cannot open it, and 刘妈妈 is still reminded of it.
TEST_F(ServerTest, AMeetingBelongsToTheClassesWhosePeopleWereChosen) {
    const std::string c1 = idOf("class", "name", "初一(3)班"), c2 = idOf("class", "name", "初二(1)班");
    const std::string teacher = login(kTeacher), mother = login(kMother), huang = login("13900000004");
    auto publish = [&](const std::string& title, const std::vector<std::string>& phones) {
        json uids = json::array();
        for (auto& phone : phones) uids.push_back(uidOf(phone));
        json pm = {{"title", title},
                   {"content", "请准时参加"},
                   {"startTime", 4102444800000.0},
                   {"endTime", 4102448400000.0},
                   {"uids", uids},
                   {"themes", {{{"title", "学习"}, {"content", ""}, {"articleId", ""}, {"images", ""}}}}};
        json reply = multipart("pm/publish.do", {{"pm", pm.dump(), "", ""}}, teacher);
        EXPECT_EQ(code(reply), "00000") << reply.dump();
        return reply["pm"].value("id", "");
    };
    auto listed = [&](const std::string& token, const std::string& path, const std::map<std::string, std::string>& q,
                      const char* rows, const std::string& id) {
        json page = get(path, q, token);
        EXPECT_EQ(code(page), "00000") << path << ": " << page.dump().substr(0, 300);
        for (auto* key : {rows, "PMStatus", "willPMStatus", "hisPMStatus"}) {
            for (auto& row : page.value(key, json::array()))
                if (row.value("id", "") == id) return true;
        }
        return false;
    };
    auto classFeed = [&](const std::string& token, const std::string& cls, const std::string& id) {
        return listed(token, "status/list.do",
                      {{"type", "0"}, {"classObjId", cls}, {"timestamp", ""}, {"statusId", ""}}, "status", id);
    };
    auto meetingList = [&](const std::string& token, const std::string& cls, const std::string& id) {
        return listed(token, "pm/list.do", {{"classObjId", cls}}, "", id);
    };
    auto stored = [&](const std::string& id) { return find("meeting", "id", id)["classIds"]; };

    // 初一(3)班's families: 刘小明's father and mother, 陈晓's mother.
    const std::string first = publish("初一(3)班家长会", {kMother, kFather, "13900000003"});
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(stored(first), json::array({c1}));
    EXPECT_TRUE(classFeed(teacher, c1, first));
    EXPECT_TRUE(meetingList(teacher, c1, first));
    EXPECT_FALSE(classFeed(teacher, c2, first)) << "not in the other class's feed";
    EXPECT_FALSE(meetingList(teacher, c2, first));
    EXPECT_FALSE(classFeed(huang, c2, first));
    EXPECT_EQ(code(get("pm/get.do", {{"pmId", first}}, huang)), "10003") << "a parent not chosen";
    EXPECT_EQ(code(get("pm/get.do", {{"pmId", first}}, mother)), "00000");
    EXPECT_TRUE(meetingList(mother, "", first)) << "the mother of two is reminded of it";

    // 初二(1)班's: the same mother and 黄毅's father; and the mother of two alone, in neither.
    const std::string second = publish("初二(1)班家长会", {kMother, "13900000004"});
    EXPECT_EQ(stored(second), json::array({c2}));
    EXPECT_TRUE(classFeed(huang, c2, second));
    EXPECT_FALSE(classFeed(teacher, c1, second));
    const std::string third = publish("单独约谈", {kMother});
    EXPECT_EQ(stored(third), json::array());
    EXPECT_FALSE(classFeed(teacher, c1, third));
    EXPECT_FALSE(classFeed(teacher, c2, third));
    EXPECT_TRUE(meetingList(mother, "", third));
    EXPECT_EQ(code(get("pm/get.do", {{"pmId", third}}, huang)), "10003");
}

}  // namespace tolvane_server::test
