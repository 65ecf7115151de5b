#include "Rights.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

#include "Guards.h"
#include "Input.h"
#include "Model.h"

namespace tolvane_server {

bool schoolStaff(Ctx&, const json& user, const std::string& schoolId) {
    if (user.is_null() || schoolId.empty()) return false;
    return operatorRole(user.value("role", 0)) && str(user, "schoolId") == schoolId;
}

bool confirmedClass(const json& cls) { return cls.value("confirmed", true); }

bool goneClass(const json& cls, int64_t now) {
    return !confirmedClass(cls) && now - cls.value("dateCreate", int64_t{0}) > kWaitingClassDays * 24 * kGuardHour;
}

bool mayListClass(Ctx& c, const json& cls) {
    if (confirmedClass(cls)) return true;
    if (goneClass(cls, c.now) || c.me.is_null()) return false;
    return str(cls, "madeBy") == c.uid() || schoolStaff(c, c.me, str(cls, "schoolId"));
}

namespace {

// Classes one account may make: a teacher's waiting for confirmation, and a staff member's.
constexpr int kClassesByTeacher = 5;
constexpr int kClassesByStaff = 200;
// Classes are numbered 1 to 30, then the special classes 51 and 52.
constexpr int kLastClassIndex = 52;

// "Whoever made it" and the class's name, as the notices of a class begin.
std::string classOfMaker(Store& store, const json& cls) {
    auto maker = store.get("user", str(cls, "madeBy"));
    std::string makerName = maker ? str(*maker, "name") : "";
    return (makerName.empty() ? "一位老师" : makerName) + "新建的" + str(cls, "name");
}

// The notices that told staff a class waits say, once it waits no more, what became of it:
// whoever followed one next would confirm it again, or look for a class that is gone. Each is
// rewritten where it stands, not erased: a reader's messages are paged by how many she already
// holds, so a notice gone between two pages would hide another.
void rewriteClassWaits(Store& store, const std::string& classId, const std::string& content) {
    for (auto& notice : store.find("notice", "contentId", classId)) {
        if (notice.value("type", 0) != kClassWaitsNotice || str(notice, "content") == content) continue;
        notice["content"] = content;
        store.put("notice", notice);
    }
}

void tellStaffClassOpened(Ctx& c, const json& cls) {
    std::string by = str(c.me, "name");
    rewriteClassWaits(c.db, str(cls, "id"),
                      classOfMaker(c.db, cls) + "已" + (by.empty() ? "" : "由" + by) + "确认开通，无需再确认。");
}

// Staff confirm a waiting class with the head teacher's phone they give. Its maker said a phone
// when making it, before anyone knew the class's: the same phone puts the maker in, another
// leaves the maker failed like anyone who gave a wrong one.
void confirmClass(Ctx& c, json& cls, const std::string& phone) {
    // A class made before makers' phones were kept apart holds it as its phone.
    std::string makerPhone = str(cls, cls.contains("makerPhone") ? "makerPhone" : "teacherPhone");
    cls["teacherPhone"] = phone;
    cls["confirmed"] = true;
    // A confirmed class is an open one: its people see it open, not waiting for its school.
    cls["isActive"] = true;
    cls.erase("makerPhone");
    c.db.put("class", cls);
    tellStaffClassOpened(c, cls);
    std::string id = str(cls, "id"), maker = str(cls, "madeBy");
    if (maker.empty() || maker == c.uid()) return;
    auto user = c.db.get("user", maker);
    if (!user || !contains(user->value("classNew", json::array()), id)) return;
    removeAll((*user)["classNew"], id);
    addUnique((*user)[makerPhone == phone ? "classes" : "classFail"], id);
    c.db.put("user", *user);
}

}  // namespace

int teacherAsksForClass(Ctx& c, json& cls, const std::string& schoolId, int grade, int index,
                        const std::string& phone) {
    json& me = c.me;
    // What is given for the head teacher's phone becomes the class's phone when staff confirm
    // it: "x" would open the class to nobody who knows the real one.
    if (!phone.empty() && !isPhoneNumber(phone)) {
        refuse(codes::badParams, "请输入正确的班主任手机号码");
    }
    bool staff = schoolStaff(c, me, schoolId);
    if (!cls.is_null() && goneClass(cls, c.now)) {
        rewriteClassWaits(c.db, str(cls, "id"), classWaitEnded(c.db, cls, ClassWaitEnd::expired));
        c.db.erase("class", str(cls, "id"));
        cls = nullptr;
    }
    if (cls.is_null()) {
        // A place the class wheels do not offer names no class: nobody would find it, and the
        // staff would be told of a class called "(-50)班".
        if (gradeName(grade).empty() || index < 1 || index > kLastClassIndex) {
            refuse(codes::badParams, "年级或班级超出范围");
        }
        int made = me.value("classesMade", 0);
        if (made >= (staff ? kClassesByStaff : kClassesByTeacher)) {
            noRight("您创建的班级已达上限，请联系学校确认已有的班级");
        }
        me["classesMade"] = made + 1;
        // Only the school's staff, with the head teacher's phone, make a class that opens: the
        // phone anyone else gives is only what they say, never the class's secret.
        bool confirmed = staff && !phone.empty();
        cls = {{"id", c.db.nextId()},   {"name", gradeName(grade) + "(" + std::to_string(index) + ")班"},
               {"grade", grade},        {"index", index},
               {"schoolId", schoolId},  {"teacherUId", ""},
               {"teacherName", ""},     {"teacherPhone", confirmed ? phone : ""},
               {"isActive", confirmed}, {"year", 2014},
               {"dateCreate", c.now},   {"confirmed", confirmed},
               {"madeBy", c.uid()}};
        if (!confirmed) cls["makerPhone"] = phone;
        c.db.put("class", cls);
        if (!confirmed) {
            tellStaffClassWaits(c.db, c.now, cls, str(me, "name"));
            if (!c.settings.quiet) {
                std::cout << "tolvane-server: class " << str(cls, "id") << " (" << str(cls, "name") << ") of school "
                          << schoolId << " waits for its school's staff to confirm it" << std::endl;
            }
        }
    } else if (!confirmedClass(cls) && staff && !phone.empty()) {
        // Without a phone a staff member's word confirms nothing: the class keeps waiting.
        confirmClass(c, cls, phone);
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

void tellStaffClassWaits(Store& store, int64_t now, const json& cls, const std::string& makerName) {
    const std::string school = str(cls, "schoolId"), name = str(cls, "name");
    if (school.empty()) return;
    const int grade = cls.value("grade", 0);
    std::vector<std::string> staff;
    store.each("user", "schoolId", school, [&](json& user) {
        const int role = user.value("role", 0);
        json grades = user.value("grades", json::array());
        const bool ofItsGrade = std::find(grades.begin(), grades.end(), grade) != grades.end();
        const bool confirms = role == 3 || role == 4 || (role == 2 && ofItsGrade);
        if (confirms && str(user, "id") != str(cls, "madeBy")) staff.push_back(str(user, "id"));
        return true;
    });
    const std::string maker = makerName.empty() ? "一位老师" : makerName;
    const std::string content = maker + "新建的" + name + "等待学校确认：点此打开资料，点“+添加班级”，选择" + name +
                                "，填写班主任手机号码并提交，班级即开通。未确认的班级" +
                                std::to_string(kWaitingClassDays) + "天后撤销。";
    for (auto& uid : staff) {
        store.put("notice", {{"id", store.nextId()},
                             {"toUid", uid},
                             {"type", kClassWaitsNotice},
                             {"contentId", str(cls, "id")},
                             {"content", content},
                             {"exContent", name},
                             {"time", now},
                             {"senderId", ""},
                             {"remark", ""},
                             {"read", false}});
    }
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

std::string classWaitEnded(Store& store, const json& cls, ClassWaitEnd end) {
    return classOfMaker(store, cls) + (end == ClassWaitEnd::refused ? "未获学校确认，已撤销，无需再确认。"
                                                                    : std::to_string(kWaitingClassDays) +
                                                                          "天内未获学校确认，已撤销，无需再确认。");
}

ClassesSettled settleClasses(Store& store, int64_t now) {
    // A class someone made in the app and staff confirmed; the seed's own classes, which name
    // no maker, keep the flag they were given.
    auto closed = [](const json& cls) {
        return confirmedClass(cls) && !str(cls, "madeBy").empty() && !cls.value("isActive", false);
    };
    struct Found {
        std::vector<std::string> gone, closed;
    };
    // One read of the classes finds both; only a server that has some to change writes.
    Found found = transaction(
        store,
        [&] {
            Found ids;
            for (auto& cls : store.all("class")) {
                if (goneClass(cls, now)) ids.gone.push_back(str(cls, "id"));
                else if (closed(cls)) ids.closed.push_back(str(cls, "id"));
            }
            return ids;
        },
        true);
    if (!found.gone.empty() || !found.closed.empty()) {
        transaction(store, [&] {
            for (auto& id : found.gone) {
                if (auto cls = store.get("class", id)) {
                    rewriteClassWaits(store, id, classWaitEnded(store, *cls, ClassWaitEnd::expired));
                }
                store.erase("class", id);
            }
            for (auto& id : found.closed) {
                if (auto cls = store.get("class", id); cls && closed(*cls)) {
                    (*cls)["isActive"] = true;
                    store.put("class", *cls);
                }
            }
        });
    }
    return {static_cast<int>(found.gone.size()), static_cast<int>(found.closed.size())};
}

std::string refuseClass(Store& store, const std::string& id) {
    return transaction(store, [&] {
        auto cls = store.get("class", id);
        if (!cls) throw std::invalid_argument("no class with the id " + id);
        if (confirmedClass(*cls))
            throw std::invalid_argument("class " + id + " is confirmed: only a waiting class is refused");
        rewriteClassWaits(store, id, classWaitEnded(store, *cls, ClassWaitEnd::refused));
        store.erase("class", id);
        // Its maker no longer waits for it.
        if (auto maker = store.get("user", str(*cls, "madeBy"))) {
            for (const char* list : {"classNew", "classFail"}) removeAll((*maker)[list], id);
            store.put("user", *maker);
        }
        return "class " + id + " (" + str(*cls, "name") + ") is refused and gone";
    });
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
