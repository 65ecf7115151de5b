#include "Rights.h"
#include "Server.h"
#include "ServerFixture.h"

namespace tolvane_server::test {

namespace {

bool holds(const json& rows, const std::string& id) {
    for (auto& row : rows) {
        if (row.value("id", "") == id) return true;
    }
    return false;
}

}  // namespace

TEST_F(ServerTest, OnlyParentsAndTeachersSignThemselvesUp) {
    struct Case {
        int role;
        const char* code;
    };
    std::vector<Case> cases = {{0, "00000"}, {1, "00000"}, {2, "10003"}, {3, "10003"}, {4, "10003"}, {5, "10003"}};
    int n = 0;
    for (auto& c : cases) {
        std::string phone = "1361234000" + std::to_string(n++);
        json answer = post("user/password/set.do",
                           {{"phone", phone}, {"validCode", "1234"}, {"password", "abc123"}, {"role", c.role}});
        EXPECT_EQ(code(answer), c.code) << "role " << c.role << ": " << answer.dump();
    }

    // The operator gives the staff roles.
    std::string text = grantRole(server->store(), "13612340001", 3);
    EXPECT_NE(text.find("13612340001"), std::string::npos);
    json me = get("user/myInfo.do", {}, login("13612340001", "abc123"));
    EXPECT_EQ(me["user"]["role"], 3);
    EXPECT_THROW(grantRole(server->store(), "13000000000", 2), std::exception);
    EXPECT_THROW(grantRole(server->store(), "13612340001", 9), std::exception);
}

TEST_F(ServerTest, AClassIsJoinedOnlyWithItsHeadTeachersPhone) {
    std::string c1 = idOf("class", "name", "初一(3)班");
    std::string school = find("class", "name", "初一(3)班")["schoolId"];
    json feed = {{"type", "0"}, {"classObjId", c1}, {"size", "10"}};
    auto feedCode = [&](const std::string& token) {
        std::map<std::string, std::string> query;
        for (auto& [k, v] : feed.items()) query[k] = v.get<std::string>();
        return code(get("status/list.do", query, token));
    };
    json validate = {{"id", c1}, {"schoolId", school}, {"grade", "7"}, {"index", "3"}, {"teacherPhone", kHeadTeacher}};

    // A teacher who leaves out the phone waits; the right phone lets them in.
    std::string teacher = signUp("13612341001", 1);
    json info = post("user/teacher/setInfo.do",
                     {{"sex", "0"},
                      {"schoolId", school},
                      {"name", "钱老师"},
                      {"subjectCode", "02"},
                      {"imageUrl", ""},
                      {"classObj", {{{"grade", 7}, {"index", 3}}}}},
                     teacher);
    ASSERT_EQ(code(info), "00000") << info.dump();
    EXPECT_TRUE(info["user"]["classObj"].empty());
    ASSERT_EQ(info["user"]["classFail"].size(), 1u);
    EXPECT_EQ(info["user"]["classFail"][0]["teacherPhone"], "") << "the phone guards the class";
    EXPECT_EQ(feedCode(teacher), "10003");
    json wrong = validate;
    wrong["teacherPhone"] = "13512345678";
    EXPECT_EQ(post("user/class/valid.do", wrong, teacher)["flag"], 2);
    EXPECT_EQ(feedCode(teacher), "10003");
    EXPECT_EQ(post("user/class/valid.do", validate, teacher)["flag"], 1);
    EXPECT_EQ(feedCode(teacher), "00000");

    // A parent's child given without the phone (both roads) keeps the class closed until verified.
    std::string parent = signUp("13612341002", 0);
    json child = {{"sid", ""},          {"name", "钱多多"}, {"sId", ""},    {"sex", "1"},
                  {"schoolId", school}, {"grade", "7"},     {"index", "3"}, {"imageUrl", ""}};
    json set = post("user/parent/setInfo.do", {{"sex", "1"}, {"name", "钱妈妈"}, {"student", {child}}}, parent);
    ASSERT_EQ(code(set), "00000") << set.dump();
    EXPECT_EQ(set["user"]["classFail"].size(), 1u);
    EXPECT_EQ(feedCode(parent), "10003");
    EXPECT_EQ(code(get("contacts/student/list.do", {{"classObjId", c1}}, parent)), "10003");
    EXPECT_EQ(post("user/class/valid.do", wrong, parent)["flag"], 2);
    EXPECT_EQ(feedCode(parent), "10003");
    EXPECT_EQ(post("user/class/valid.do", validate, parent)["flag"], 1);
    EXPECT_EQ(feedCode(parent), "00000");
    EXPECT_TRUE(get("user/myInfo.do", {}, parent)["user"]["classFail"].empty());

    std::string other = signUp("13612341003", 0);
    json added =
        post("user/addChild.do",
             {{"name", "孙小小"}, {"schoolId", school}, {"grade", 7}, {"index", 3}, {"teacherPhone", ""}}, other);
    ASSERT_EQ(code(added), "00000") << added.dump();
    EXPECT_EQ(added["user"]["classFail"].size(), 1u);
    EXPECT_EQ(feedCode(other), "10003");
}

TEST_F(ServerTest, StaffCannotMoveThemselvesToAnotherSchool) {
    server->store().put("school", {{"id", "90001"}, {"name", "别的学校"}, {"type", "1"}});
    std::string school = find("user", "phone", kPrincipal)["schoolId"];
    struct Road {
        const char* path;
        json body;
    };
    std::vector<Road> roads = {
        {"user/teacher/setInfo.do",
         {{"sex", "0"},
          {"schoolId", "90001"},
          {"name", "张校长"},
          {"subjectCode", ""},
          {"imageUrl", ""},
          {"classObj", json::array()}}},
        {"user/school/change.do", {{"schoolId", "90001"}}},
    };
    for (auto& road : roads) {
        json answer = post(road.path, road.body, login(kPrincipal));
        EXPECT_EQ(code(answer), "10003") << road.path << ": " << answer.dump();
        EXPECT_EQ(find("user", "phone", kPrincipal)["schoolId"], school) << road.path;
    }
    // A teacher's rights come from verified classes, which a move leaves behind.
    EXPECT_EQ(code(post("user/school/change.do", {{"schoolId", "90001"}}, login(kOtherTeacher))), "00000");
}

TEST_F(ServerTest, HeadTeachersPhonesGoOnlyToTheClassAndItsSchoolsStaff) {
    std::string school = find("class", "name", "初一(3)班")["schoolId"];
    std::string c1 = idOf("class", "name", "初一(3)班");
    std::string c3 = idOf("class", "name", "小五(2)班");
    auto phones = [&](const std::string& token) {
        std::map<std::string, std::string> byClass;
        json classes = get("basic/class/query.do", {{"schoolId", school}, {"grade", ""}}, token);
        for (auto& cls : classes["classObj"]) {
            byClass[cls["id"]] = cls["teacherPhone"];
        }
        return byClass;
    };
    auto staff = phones(login(kCounsellor));
    EXPECT_EQ(staff[c1], kHeadTeacher);
    // A teacher of another class of the school is not its staff.
    auto colleague = phones(login(kOtherTeacher));
    EXPECT_EQ(colleague[c1], "");
    EXPECT_EQ(colleague[c3], kOtherTeacher);
    auto member = phones(login(kChenMum));
    EXPECT_EQ(member[c1], kHeadTeacher);
    EXPECT_EQ(member[c3], "");
    auto stranger = phones(login(kChildless));
    EXPECT_EQ(stranger[c1], "");
    json fresh = post("user/password/set.do",
                      {{"phone", "13612342000"}, {"validCode", "1234"}, {"password", "abc123"}, {"role", 1}});
    for (auto& [id, phone] : phones(fresh.value("accessToken", ""))) EXPECT_EQ(phone, "") << id;
}

TEST_F(ServerTest, AClassTopicIsClosedToOutsidersOnEveryRoad) {
    std::string t1 =
        idOf("topic", "content", "今天的春游活动圆满结束，孩子们在植物园认识了二十多种植物，感谢各位家长的支持！");
    std::string author = find("topic", "id", t1)["authorId"];
    std::string outsider = login(kHuangDad), member = login(kChenMum), staff = login(kCounsellor);
    get("friendship/create.do", {{"uId", author}}, outsider);  // the followed feed holds the author's topics
    struct Road {
        const char* what;
        std::string path;
        std::map<std::string, std::string> params;
        const char* rows;  // the key of the list, or null for a request refused outright
    };
    std::vector<Road> roads = {
        {"by id", "topic/get.do", {{"id", t1}}, nullptr},
        {"its replies", "topic/replyMsg/list.do", {{"topicId", t1}, {"page", "1"}, {"size", "15"}}, nullptr},
        {"by author", "status/listByUId.do", {{"uId", author}, {"type", "0"}, {"size", "50"}}, "status"},
        {"by author, me page", "status/listByCId_SchId.do", {{"uId", author}, {"size", "50"}}, "status"},
        {"followed feed", "status/list.do", {{"type", "1"}, {"size", "50"}}, "status"},
        {"school feed", "status/list.do", {{"type", "3"}, {"size", "50"}}, "status"},
    };
    for (auto& road : roads) {
        json closed = get(road.path, road.params, outsider);
        if (road.rows) {
            ASSERT_EQ(code(closed), "00000") << road.what << ": " << closed.dump().substr(0, 200);
            EXPECT_FALSE(holds(closed[road.rows], t1)) << road.what;
        } else {
            EXPECT_EQ(code(closed), "10003") << road.what;
        }
        for (auto& reader : {member, staff}) {
            json open = get(road.path, road.params, reader);
            ASSERT_EQ(code(open), "00000") << road.what << ": " << open.dump().substr(0, 200);
            if (road.rows && road.path != "status/list.do") {
                EXPECT_TRUE(holds(open[road.rows], t1)) << road.what;
            }
        }
    }
}

// A class made by a teacher who does not hold the school (a self-registered teacher) waits for
// the school's staff: asking for it again with the phone its maker gave does not let him in,
// he gets no staff rights by it (no head teachers' phones, no other class's topics), and once
// the staff confirm it with the real head teacher's phone, that phone and no other opens it.
// An account makes at most a few such classes.
TEST_F(ServerTest, ANewClassGivesItsMakerNoMembershipOrStaffRightsUntilTheSchoolConfirmsIt) {
    std::string school = find("class", "name", "初一(3)班")["schoolId"];
    std::string t1 =
        idOf("topic", "content", "今天的春游活动圆满结束，孩子们在植物园认识了二十多种植物，感谢各位家长的支持！");
    const std::string squatterPhone = "13612346000", realPhone = "13612346001";
    std::string squatter = signUp(squatterPhone, 1), real = signUp(realPhone, 1);
    auto ask = [&](const std::string& token, int grade, int index, const std::string& phone) {
        return post("user/class/valid.do",
                    {{"schoolId", school},
                     {"grade", std::to_string(grade)},
                     {"index", std::to_string(index)},
                     {"teacherPhone", phone}},
                    token);
    };

    json made = ask(squatter, 9, 7, squatterPhone);
    ASSERT_EQ(code(made), "00000") << made.dump();
    EXPECT_EQ(made["flag"], 0);
    std::string squatted = made["classObjId"];
    EXPECT_EQ(ask(squatter, 9, 7, squatterPhone)["flag"], 0) << "the maker's own phone does not open it";
    json profile = post("user/teacher/setInfo.do",
                        {{"sex", "0"},
                         {"schoolId", school},
                         {"name", "钱老师"},
                         {"subjectCode", "02"},
                         {"imageUrl", ""},
                         {"classObj", {{{"grade", 9}, {"index", 8}, {"teacherPhone", squatterPhone}}}}},
                        squatter);
    ASSERT_EQ(code(profile), "00000") << profile.dump();
    EXPECT_TRUE(profile["user"]["classObj"].empty()) << profile["user"]["classObj"].dump();
    EXPECT_EQ(profile["user"]["classNew"].size(), 2u);
    json seen = get("basic/class/query.do", {{"schoolId", school}}, squatter);
    ASSERT_FALSE(seen["classObj"].empty());
    for (auto& cls : seen["classObj"]) EXPECT_EQ(cls["teacherPhone"], "") << cls["name"];
    EXPECT_EQ(code(get("topic/get.do", {{"id", t1}}, squatter)), "10003");
    EXPECT_EQ(ask(real, 9, 7, realPhone)["flag"], 0) << "the real teacher waits too, and is not refused";

    // The school's staff confirm it with the real head teacher's phone.
    json confirmed = ask(login(kCounsellor), 9, 7, realPhone);
    EXPECT_EQ(confirmed["flag"], 1) << confirmed.dump();
    EXPECT_EQ(confirmed["classObjId"], squatted);
    EXPECT_EQ(ask(squatter, 9, 7, squatterPhone)["flag"], 2);
    EXPECT_EQ(ask(real, 9, 7, realPhone)["flag"], 1);
    EXPECT_EQ(code(get("topic/get.do", {{"id", t1}}, real)), "10003") << "one class does not open the others";
    seen = get("basic/class/query.do", {{"schoolId", school}}, real);
    for (auto& cls : seen["classObj"]) {
        EXPECT_EQ(cls["teacherPhone"], cls["id"] == squatted ? realPhone : "") << cls["name"];
    }

    // A few classes an account: the next is refused and nothing is made.
    size_t before = count("class");
    for (int index = 10; index < 13; ++index) EXPECT_EQ(ask(squatter, 9, index, squatterPhone)["flag"], 0);
    json refused = ask(squatter, 9, 13, squatterPhone);
    EXPECT_EQ(code(refused), "10003") << refused.dump();
    EXPECT_FALSE(refused.value("desc", "").empty());
    EXPECT_EQ(count("class"), before + 3);
    json self = get("user/myInfo.do", {}, squatter)["user"];
    EXPECT_EQ(self["classNew"].size(), 4u);
    EXPECT_EQ(self["classFail"].size(), 1u);
}

// Wrong head teachers' phones are a budget: ten a day for an account, over every road that
// takes one (a parent's new child, a teacher's class check), and twenty a day for a class over
// every account. A spent budget refuses even the right phone and stores nothing; a day later it
// is whole again, and other classes were never held up.
TEST_F(ServerTest, WrongHeadTeachersPhonesAreBudgetedPerAccountAndPerClass) {
    useTestClock();
    std::string school = find("class", "name", "初一(3)班")["schoolId"];
    auto addChild = [&](const std::string& token, int grade, int index, const std::string& phone) {
        return post(
            "user/addChild.do",
            {{"name", "钱小小"}, {"schoolId", school}, {"grade", grade}, {"index", index}, {"teacherPhone", phone}},
            token);
    };
    auto validate = [&](const std::string& token, const std::string& phone) {
        return post("user/class/valid.do",
                    {{"schoolId", school}, {"grade", "7"}, {"index", "3"}, {"teacherPhone", phone}}, token);
    };
    auto guess = [](int n) { return "1350000" + std::to_string(1000 + n); };

    std::string parent = signUp("13612347000", 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(code(addChild(parent, 7, 3, guess(i))), "10003") << i;
    json refused = addChild(parent, 7, 3, kHeadTeacher);
    EXPECT_EQ(code(refused), "10005") << "the account's budget is spent: " << refused.dump();
    EXPECT_FALSE(refused.value("desc", "").empty());
    EXPECT_TRUE(get("user/myInfo.do", {}, parent)["user"]["student"].empty()) << "nothing stored";

    std::string teacher = signUp("13612347001", 1);
    for (int i = 10; i < 19; ++i) EXPECT_EQ(validate(teacher, guess(i))["flag"], 2) << i;
    std::string another = signUp("13612347002", 0);
    EXPECT_EQ(code(addChild(another, 7, 3, guess(19))), "10003") << "the class's 20th";
    EXPECT_EQ(code(validate(teacher, kHeadTeacher)), "10005") << "the class's budget is spent";
    EXPECT_EQ(code(addChild(another, 7, 3, kHeadTeacher)), "10005") << "for each account that failed with it";
    EXPECT_EQ(code(addChild(another, 8, 1, kClass2Head)), "00000") << "another class";
    EXPECT_EQ(code(addChild(signUp("13612347003", 0), 7, 3, kHeadTeacher)), "00000") << "an account that did not";

    advance(kDay);
    EXPECT_EQ(code(addChild(another, 7, 3, kHeadTeacher)), "00000") << "a day later";
    EXPECT_EQ(validate(teacher, kHeadTeacher)["flag"], 1);
}

// A squatter names a class the school does not have, with his own phone. Staff listing it in
// their profile without a phone confirm nothing; the phone staff give decides, and the maker
// is verified by it like anyone: the squatter is refused, a real head teacher who made her own
// class is in as soon as staff confirm it with her phone.
TEST_F(ServerTest, AClassIsConfirmedOnlyWithThePhoneStaffGiveNeverItsMakers) {
    std::string school = find("class", "name", "初一(3)班")["schoolId"];
    auto ask = [&](const std::string& token, int index, const std::string& phone) {
        return post("user/class/valid.do",
                    {{"schoolId", school}, {"grade", "9"}, {"index", std::to_string(index)}, {"teacherPhone", phone}},
                    token);
    };
    auto profile = [&](const std::string& token, int index, const std::string& phone) {
        json entry = {{"grade", 9}, {"index", index}};
        if (!phone.empty()) entry["teacherPhone"] = phone;
        return post("user/teacher/setInfo.do",
                    {{"sex", "1"},
                     {"schoolId", school},
                     {"name", "孙辅导员"},
                     {"subjectCode", "02"},
                     {"classObj", json::array({entry})}},
                    token);
    };
    auto classes = [&](const std::string& token, const char* list) {
        std::vector<std::string> ids;
        json self = get("user/myInfo.do", {}, token)["user"];
        for (auto& cls : self[list]) ids.push_back(cls.value("id", ""));
        return ids;
    };
    const std::string squatterPhone = "13612348000", realPhone = "13612348001";
    std::string squatter = signUp(squatterPhone, 1), real = signUp(realPhone, 1), staff = login(kCounsellor);

    json made = ask(squatter, 7, squatterPhone);
    ASSERT_EQ(made["flag"], 0) << made.dump();
    std::string squatted = made["classObjId"];
    ASSERT_EQ(code(profile(staff, 7, "")), "00000");
    EXPECT_EQ(ask(squatter, 7, squatterPhone)["flag"], 0) << "still waiting: staff gave no phone";
    EXPECT_EQ(ask(real, 7, realPhone)["flag"], 0) << "the real head teacher waits, not refused";
    ASSERT_EQ(code(profile(staff, 7, realPhone)), "00000");
    EXPECT_EQ(classes(squatter, "classFail"), std::vector<std::string>{squatted});
    EXPECT_EQ(ask(squatter, 7, squatterPhone)["flag"], 2);
    EXPECT_EQ(ask(real, 7, realPhone)["flag"], 1);

    // A head teacher who made her own class is in once staff confirm it with her phone.
    const std::string headPhone = "13612348002";
    std::string head = signUp(headPhone, 1);
    json own = ask(head, 8, headPhone);
    ASSERT_EQ(own["flag"], 0) << own.dump();
    EXPECT_TRUE(classes(head, "classObj").empty());
    EXPECT_EQ(ask(staff, 8, headPhone)["flag"], 1);
    EXPECT_EQ(classes(head, "classObj"), std::vector<std::string>{own["classObjId"].get<std::string>()});
    EXPECT_TRUE(classes(head, "classNew").empty());
}

// A waiting class is shown and given only to its maker and its school's staff: a parent neither
// sees it in the school's classes nor files a child under it. The operator may refuse it, and
// unconfirmed it goes after two weeks.
TEST_F(ServerTest, AWaitingClassIsForItsMakerAndTheSchoolsStaffUntilItGoes) {
    useTestClock();
    std::string school = find("class", "name", "初一(3)班")["schoolId"];
    json made = post("user/class/valid.do",
                     {{"schoolId", school}, {"grade", "9"}, {"index", "7"}, {"teacherPhone", "13612349000"}},
                     login(kOtherTeacher));
    ASSERT_EQ(made["flag"], 0) << made.dump();
    std::string waiting = made["classObjId"];
    auto listed = [&](const char* phone) {
        json rows = get("basic/class/query.do", {{"schoolId", school}}, login(phone))["classObj"];
        EXPECT_FALSE(rows.empty()) << phone;
        return holds(rows, waiting);
    };
    struct Who {
        const char* phone;
        bool sees;
    };
    const Who people[] = {
        {kOtherTeacher, true}, {kCounsellor, true}, {kPrincipal, true}, {kMother, false}, {kTeacher, false}};
    for (auto& who : people) EXPECT_EQ(listed(who.phone), who.sees) << who.phone;
    json child = post("user/addChild.do", {{"name", "钱小小"}, {"schoolId", school}, {"grade", 9}, {"index", 7}},
                      login(kMother));
    EXPECT_EQ(code(child), "10004") << child.dump();

    advance((kWaitingClassDays + 1) * kDay);
    for (auto& who : people) EXPECT_FALSE(listed(who.phone)) << who.phone;
    EXPECT_FALSE(holds(get("user/myInfo.do", {}, login(kOtherTeacher))["user"]["classNew"], waiting));
    restartWith([clock = clock](Settings& s) { s.clock = [clock] { return clock->load(); }; });
    EXPECT_FALSE(server->store().get("class", waiting).has_value()) << "erased";
}

// Wrong head teachers' phones that spend a class's day hold the accounts that guessed, the
// right phone too. Anyone else still gives the right phone and is in, on every road, verifying
// later included (that too takes the phone), and so does a newcomer behind the guessing address
// (a school's Wi-Fi, a carrier's shared address).
TEST_F(ServerTest, AClassWhosePhonesWereGuessedStillOpensToTheRightPhone) {
    std::string school = find("class", "name", "初一(3)班")["schoolId"];
    auto validate = [&](const char* address, const std::string& token, const std::string& phone) {
        return postFrom(address, "user/class/valid.do",
                        {{"schoolId", school}, {"grade", "7"}, {"index", "3"}, {"teacherPhone", phone}}, token);
    };
    auto addChild = [&](const char* address, const std::string& token, const std::string& phone) {
        return postFrom(address, "user/addChild.do",
                        {{"name", "钱小小"}, {"schoolId", school}, {"grade", 7}, {"index", 3}, {"teacherPhone", phone}},
                        token);
    };
    const char* guessing = "127.0.0.5";
    std::vector<std::string> throwaways;
    for (int n = 0; n < 2; ++n) {
        throwaways.push_back(signUp("1361235000" + std::to_string(n), 1, guessing));
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(validate(guessing, throwaways.back(), "1350000" + std::to_string(1000 + 10 * n + i))["flag"], 2);
        }
    }
    throwaways.push_back(signUp("13612350002", 1, guessing));
    EXPECT_EQ(validate(guessing, throwaways.back(), "13500009999")["flag"], 2) << "one more with a fresh account";
    for (size_t n = 0; n < throwaways.size(); ++n) {
        EXPECT_EQ(code(validate(n ? guessing : "127.0.0.9", throwaways[n], kHeadTeacher)), "10005")
            << "a guesser, on any network: " << n;
    }
    std::string beside = signUp("13612350006", 1, guessing);
    EXPECT_EQ(validate(guessing, beside, kHeadTeacher)["flag"], 1) << "a newcomer behind the guessing address";
    json besideParent = addChild(guessing, signUp("13612350007", 0, guessing), kHeadTeacher);
    EXPECT_EQ(code(besideParent), "00000") << besideParent.dump();
    EXPECT_TRUE(besideParent["user"]["classFail"].empty()) << "a parent behind the guessing address";

    std::string teacher = signUp("13612350003", 1, "127.0.0.6");
    EXPECT_EQ(validate("127.0.0.6", teacher, kHeadTeacher)["flag"], 1) << "a teacher with the right phone";
    std::string parent = signUp("13612350004", 0, "127.0.0.7");
    json added = addChild("127.0.0.7", parent, kHeadTeacher);
    EXPECT_EQ(code(added), "00000") << added.dump();
    EXPECT_TRUE(added["user"]["classFail"].empty()) << "a parent with the right phone";
    std::string later = signUp("13612350005", 0, "127.0.0.8");
    ASSERT_EQ(code(addChild("127.0.0.8", later, "")), "00000");
    EXPECT_EQ(validate("127.0.0.8", later, kHeadTeacher)["flag"], 1) << "verified later with the phone";
}

// The app's city list names cities without 市, the way schools may or may not be stored: a
// school is found by either.
TEST_F(ServerTest, ASchoolIsFoundByItsCityWithOrWithoutShi) {
    std::string school = find("class", "name", "初一(3)班")["schoolId"];
    std::string token = login(kNewcomer);
    for (const char* city : {"深圳", "深圳市"}) {
        EXPECT_TRUE(holds(get("basic/school/query.do", {{"cityName", city}}, token)["school"], school)) << city;
    }
    EXPECT_FALSE(holds(get("basic/school/query.do", {{"cityName", "广州"}}, token)["school"], school));
}

// A topic for no class is for everyone: a principal's school-wide notice, and a topic of a
// principal placed in no school yet, reach readers of other classes, of no class and of no
// school, by every road the closed ones are shut on.
TEST_F(ServerTest, SchoolWideAndPublicTopicsStayOpenToReadersOutsideTheClasses) {
    std::string notice = idOf("topic", "title", "关于期中考试安排的通知");
    ASSERT_TRUE(find("topic", "id", notice)["classIds"].empty());
    const char* lone = "13612344000";
    ASSERT_EQ(code(post("user/password/set.do",
                        {{"phone", lone}, {"validCode", "1234"}, {"password", "abc123"}, {"role", 1}})),
              "00000");
    grantRole(server->store(), lone, 3);
    json published =
        multipart("topic/publish.do",
                  {{"topic", json({{"title", ""}, {"content", "写给所有人的话题"}, {"UIDs", ""}}).dump(), "", ""}},
                  login(lone, "abc123"));
    ASSERT_EQ(code(published), "00000") << published.dump();
    std::string open = idOf("topic", "content", "写给所有人的话题");
    ASSERT_TRUE(find("topic", "id", open)["classIds"].empty());
    ASSERT_EQ(find("topic", "id", open).value("schoolId", "?"), "");

    struct Road {
        const char* what;
        std::string path;
        std::map<std::string, std::string> params;
        const char* rows;  // the key of the list, or null for the topic itself
    };
    for (auto& topic : {notice, open}) {
        std::string author = find("topic", "id", topic)["authorId"];
        std::vector<Road> roads = {
            {"by id", "topic/get.do", {{"id", topic}}, nullptr},
            {"its replies", "topic/replyMsg/list.do", {{"topicId", topic}, {"page", "1"}, {"size", "15"}}, nullptr},
            {"by author", "status/listByUId.do", {{"uId", author}, {"type", "0"}, {"size", "50"}}, "status"},
            {"by author, me page", "status/listByCId_SchId.do", {{"uId", author}, {"size", "50"}}, "status"},
            {"followed feed", "status/list.do", {{"type", "1"}, {"size", "50"}}, "status"},
        };
        for (const char* reader : {kHuangDad, kChildless, kNewcomer}) {
            std::string token = login(reader);
            get("friendship/create.do", {{"uId", author}}, token);
            for (auto& road : roads) {
                json answer = get(road.path, road.params, token);
                ASSERT_EQ(code(answer), "00000") << reader << ", " << road.what << ": " << answer.dump().substr(0, 200);
                if (road.rows) {
                    EXPECT_TRUE(holds(answer[road.rows], topic)) << reader << ", " << road.what;
                }
            }
        }
    }
}

// A meeting's title and content reach only those who may open it, by whatever list.
TEST_F(ServerTest, AMeetingIsListedOnlyToThoseWhoMayOpenIt) {
    std::string running = idOf("meeting", "title", "初一(3)班期中家长会");
    std::string head = find("meeting", "id", running)["authorId"];
    std::string mother = idOf("user", "phone", kMother);
    std::string child = idOf("student", "name", "刘小明");
    std::string outsider = login(kHuangDad), member = login(kMother);
    struct Road {
        const char* what;
        std::string path;
        std::map<std::string, std::string> params;
        std::vector<const char*> rows;
    };
    std::vector<Road> roads = {
        {"an author's meetings", "status/listByUId.do", {{"uId", head}, {"type", "1"}, {"size", "50"}}, {"status"}},
        {"a parent's meetings", "pm/p/list.do", {{"uId", mother}, {"size", "50"}}, {"signInPM", "unSignInPM"}},
        {"a child's meetings", "pm/p/list.do", {{"sId", child}, {"size", "50"}}, {"signInPM", "unSignInPM"}},
    };
    for (auto& road : roads) {
        json shown = get(road.path, road.params, outsider), open = get(road.path, road.params, member);
        ASSERT_EQ(code(shown), "00000") << road.what << ": " << shown.dump().substr(0, 200);
        ASSERT_EQ(code(open), "00000") << road.what << ": " << open.dump().substr(0, 200);
        bool memberSees = false;
        for (const char* key : road.rows) {
            for (auto& row : shown[key]) {
                EXPECT_EQ(code(get("pm/get.do", {{"pmId", row.value("id", "")}}, outsider)), "00000")
                    << road.what << " shows " << row.value("title", "");
            }
            memberSees = memberSees || holds(open[key], running);
        }
        EXPECT_TRUE(memberSees) << road.what;
    }
}

TEST_F(ServerTest, AnAnonymousCircleReplyNamesNobodyInTheNotice) {
    std::string hot = idOf("post", "title", "孩子玩游戏停不下来，大家怎么管？");
    json field = {{"circlePostId", hot}, {"content", "我家也这样"}, {"type", "4"}, {"parentId", ""}};
    json reply = multipart("circle/postReply.do", {{"postReply", field.dump(), "", ""}}, login(kChenMum));
    ASSERT_EQ(code(reply), "00000") << reply.dump();
    json notices = get("message/paging.do", {{"page", "1"}, {"size", "50"}}, login(kMother));
    ASSERT_EQ(code(notices), "00000");
    bool seen = false;
    for (auto& notice : notices["messages"]) {
        if (notice.value("content", "") != "我家也这样") continue;
        seen = true;
        EXPECT_EQ(notice.value("senderId", "?"), "");
        EXPECT_FALSE(notice.contains("sender"));
    }
    EXPECT_TRUE(seen);
}

}  // namespace tolvane_server::test
