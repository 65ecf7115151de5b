#include "Rights.h"

#include <iostream>

#include "Guards.h"
#include "Model.h"

namespace tolvane_server {

bool schoolStaff(Ctx&, const json& user, const std::string& schoolId) {
    if (user.is_null() || schoolId.empty()) return false;
    return operatorRole(user.value("role", 0)) && str(user, "schoolId") == schoolId;
}

bool confirmedClass(const json& cls) { return cls.value("confirmed", true); }

namespace {

// Classes one account may make: a teacher's waiting for confirmation, and a staff member's.
constexpr int kClassesByTeacher = 5;
constexpr int kClassesByStaff = 200;

}  // namespace

int teacherAsksForClass(Ctx& c, json& cls, const std::string& schoolId, int grade, int index,
                        const std::string& phone) {
    json& me = c.me;
    bool staff = schoolStaff(c, me, schoolId);
    if (cls.is_null()) {
        int made = me.value("classesMade", 0);
        if (made >= (staff ? kClassesByStaff : kClassesByTeacher)) {
            noRight("您创建的班级已达上限，请联系学校确认已有的班级");
        }
        me["classesMade"] = made + 1;
        cls = {{"id", c.db.nextId()},  {"name", gradeName(grade) + "(" + std::to_string(index) + ")班"},
               {"grade", grade},       {"index", index},
               {"schoolId", schoolId}, {"teacherUId", ""},
               {"teacherName", ""},    {"teacherPhone", phone},
               {"isActive", false},    {"year", 2014},
               {"dateCreate", c.now},  {"confirmed", staff},
               {"madeBy", c.uid()}};
        c.db.put("class", cls);
        if (!staff && !c.settings.quiet) {
            std::cout << "tolvane-server: class " << str(cls, "id") << " (" << str(cls, "name") << ") of school "
                      << schoolId << " waits for its school's staff to confirm it" << std::endl;
        }
    } else if (!confirmedClass(cls) && staff) {
        // The school's staff confirm it with the phone they give.
        if (!phone.empty()) cls["teacherPhone"] = phone;
        cls["confirmed"] = true;
        c.db.put("class", cls);
    }
    std::string id = str(cls, "id");
    // A member stays one: nothing is guessed.
    if (confirmedClass(cls) && contains(me.value("classes", json::array()), id)) return 1;
    for (const char* list : {"classes", "classNew", "classFail"}) removeAll(me[list], id);
    if (!confirmedClass(cls)) {
        addUnique(me["classNew"], id);
        return 0;
    }
    if (staff || classPhoneOpens(c, cls, phone)) {
        addUnique(me["classes"], id);
        return 1;
    }
    addUnique(me["classFail"], id);
    return 2;
}

bool canReadTopic(Ctx& c, const json& topic) {
    json classes = topic.value("classIds", json::array());
    if (!classes.is_array() || classes.empty()) return true;
    if (c.me.is_null()) return false;
    if (str(topic, "authorId") == c.uid()) return true;
    if (inClasses(c, c.me, classes)) return true;
    for (auto& cid : strings(classes)) {
        if (auto cls = c.db.get("class", cid); cls && schoolStaff(c, c.me, str(*cls, "schoolId"))) return true;
    }
    return false;
}

bool mayKnowClassPhone(Ctx& c, const json& cls) {
    if (c.me.is_null()) return false;
    auto mine = memberClassIds(c, c.me);
    if (std::find(mine.begin(), mine.end(), str(cls, "id")) != mine.end()) return true;
    return schoolStaff(c, c.me, str(cls, "schoolId"));
}

bool verifiedChild(const json& student) { return student.value("verified", true); }

bool ownPicture(const Settings& settings, const std::string& url) {
    if (url.rfind("image/", 0) != 0) return false;
    std::filesystem::path relative(url);
    for (auto& part : relative) {
        auto name = part.string();
        if (name.empty() || name == "." || name == ".." || name.front() == '.') return false;
    }
    std::error_code error;
    return std::filesystem::is_regular_file(filesDir(settings) / relative, error);
}

}  // namespace tolvane_server
