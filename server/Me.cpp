// The me tab: a child's family page, notices, password, profile, avatar and classes.
#include <algorithm>

#include "Crypto.h"
#include "Guards.h"
#include "Input.h"
#include "Model.h"
#include "Rights.h"
#include "Sessions.h"

namespace tolvane_server {

namespace {

// Two kinds of viewer may open a child's page: a parent, whose own "children" list holds the
// child's id, and someone whose classes, as memberClassIds gives them, include the child's class.
// Others are refused before the page is built.
json childPage(Ctx& c) {
    auto student = must(c, "student", c.text("sId"), "学生不存在");
    auto mine = memberClassIds(c, c.me);
    bool family = contains(c.me.value("children", json::array()), str(student, "id"));
    if (!family && std::find(mine.begin(), mine.end(), str(student, "classId")) == mine.end()) {
        noRight("您不能查看该学生的信息");
    }
    json child = studentOut(c, student, true);
    json user = json::object();
    int64_t meetings = 0;
    // The mother is looked up first, so her row becomes "user" when both accounts exist and the
    // father's serves only without hers. The meeting count is the larger of the two, not the sum:
    // 3 and 5 give 5, so a meeting both signed in to is not counted twice.
    for (const char* key : {"motherId", "fatherId"}) {
        if (auto parent = c.db.get("user", str(student, key))) {
            if (user.empty()) user = userRow(c, *parent);
            meetings = std::max(meetings, meetingCount(c, *parent));
        }
    }
    // The requested child comes first, so every reader of the reply finds it.
    user["student"] = json::array({child});
    return {{"user", user},        {"student", child}, {"canCalled", child["canCalled"]},
            {"PMCount", meetings}, {"isFollow", "0"},  {"shareCount", 0},
            {"unSignInPMCount", 0}};
}

// n is const, so n["time"] and n["type"] need their keys to be present: a const lookup cannot
// create them. The "sender" key is left out when the sender's account is not found.
json noticeOut(Ctx& c, const json& n) {
    json out = {{"id", str(n, "id")},
                {"contentId", str(n, "contentId")},
                {"content", str(n, "content")},
                {"exContent", str(n, "exContent")},
                {"time", n["time"]},
                {"type", n["type"]},
                {"senderId", str(n, "senderId")},
                {"remark", str(n, "remark")}};
    if (auto sender = c.db.get("user", str(n, "senderId"))) out["sender"] = userRow(c, *sender);
    // A class whose wait ran out while the server ran is erased, and its notices rewritten,
    // only when the server next starts or someone names its place: until then it is told here.
    if (n.value("type", 0) == kClassWaitsNotice) {
        if (auto cls = c.db.get("class", str(n, "contentId")); cls && goneClass(*cls, c.now)) {
            out["content"] = classWaitEnded(c.db, *cls, ClassWaitEnd::expired);
        }
    }
    return out;
}

// The user's whole notice list is loaded and sorted, then cut to the page asked for. A page past
// the end gives an empty list, not an error.
json notices(Ctx& c) {
    int64_t size = c.optNum("size", 10);
    if (size <= 0 || size > 100) refuse(codes::badParams, "参数size超出范围");
    int64_t number = c.pageNumber("page");
    std::vector<json> rows;
    rows = c.db.find("notice", "toUid", c.uid());
    // Newest first. Notices of the same moment are ordered by id, so their order does not change
    // from one page to the next; ids are compared as numbers because as text "9" would come after
    // "10".
    std::sort(rows.begin(), rows.end(), [](const json& a, const json& b) {
        return a["time"] != b["time"] ? a["time"] > b["time"] : std::stoll(str(a, "id")) > std::stoll(str(b, "id"));
    });
    json out = json::array();
    // Page 3 of size 10 starts at index 20 and stops after ten notices or at the end of the list.
    for (size_t i = static_cast<size_t>((number - 1) * size); i < rows.size() && out.size() < static_cast<size_t>(size);
         ++i) {
        out.push_back(noticeOut(c, rows[i]));
    }
    // Reading the first page reads them all.
    if (number == 1) {
        for (auto& n : rows) {
            // Notices already marked are skipped, which spares a write for each of them.
            if (!n.value("read", false)) {
                n["read"] = true;
                c.db.put("notice", n);
            }
        }
    }
    return {{"messages", out}};
}

// The new password's length is checked before the old password is looked at, so a new one that is
// too short does not count as a wrong guess.
json changePassword(Ctx& c) {
    std::string old = c.text("password");
    std::string fresh = c.text("newPassword");
    if (utf16Length(fresh) < 6) refuse(codes::badParams, "新密码至少需要6位");
    // A session guesses its own password no faster than a login does.
    std::string phone = str(c.me, "phone");
    guardPassword(c, phone, &c.me);
    if (!verifyPassword(old, str(c.me, "pw"))) {
        // The failure is recorded before noRight, which leaves the handler: in the other order it
        // would not be counted.
        wrongPassword(c, phone, &c.me);
        noRight("原密码不正确");
    }
    rightPassword(c, phone, &c.me);
    signedInFrom(c, c.me);
    c.me["pw"] = hashPassword(fresh, c.settings.hashIterations);
    c.db.put("user", c.me);
    // Every other device signs in again with the new password.
    endSessions(c, c.uid(), c.token);
    return json::object();
}

// The length rule ignores plain spaces, but the name is stored as typed, spaces included.
json nickName(Ctx& c) {
    std::string name = c.text("nickName");
    std::string bare;
    for (char ch : name) {
        if (ch != ' ') bare.push_back(ch);
    }
    size_t characters = 0;
    // Counts the bytes that do not continue a UTF-8 character, which gives one for each character:
    // "李明" is six bytes and counts as 2.
    for (unsigned char ch : bare) characters += (ch & 0xc0) != 0x80;
    if (characters < 2) refuse(codes::badParams, "昵称至少需要2个字");
    c.me["nickName"] = name;
    c.db.put("user", c.me);
    return json::object();
}

json changeSchool(Ctx& c) {
    if (!isStaff(c.me)) noRight("只有老师可以更换学校");
    std::string school = c.text("schoolId");
    if (!c.db.get("school", school)) refuse(codes::notFound, "学校不存在");
    // The staff roles are placed in their school by the operator: moving would make them staff
    // of any school they name.
    if (operatorRole(c.me.value("role", 0)) && !str(c.me, "schoolId").empty() && school != str(c.me, "schoolId")) {
        noRight("您的学校由学校管理员设置，不能修改");
    }
    // Naming the present school again writes nothing and keeps the class lists.
    if (school != str(c.me, "schoolId")) {
        // A new school leaves the old school's classes behind.
        c.me["schoolId"] = school;
        c.me["classes"] = json::array();
        c.me["classNew"] = json::array();
        c.me["classFail"] = json::array();
        c.db.put("user", c.me);
    }
    return {{"user", selfOut(c, c.me)}};
}

// Returns a reference into c.files, valid as long as that list is left alone. The first part named
// "image" wins. refuse does not return, so nothing follows it.
const Upload& imagePart(Ctx& c) {
    for (auto& file : c.files) {
        if (file.name == "image") return file;
    }
    refuse(codes::badParams, "缺少图片");
}

json upload(Ctx& c) {
    json image = saveUpload(c, imagePart(c), "upload");
    json out = image;
    // The same picture serves as its own small one. It is nested from image, not from out, so the
    // inner copy has no smallImage.
    out["smallImage"] = image;
    return {{"image", out}};
}

json avatar(Ctx& c) {
    json image = saveUpload(c, imagePart(c), "avatar");
    c.me["imageUrl"] = image["url"];
    c.db.put("user", c.me);
    return json::object();
}

// One field is changed at a time: the two flags are equal both when neither field is sent and when
// both are, and either case is refused.
json baseInfo(Ctx& c) {
    bool subject = c.has("subjectCode"), name = c.has("name");
    if (subject == name) refuse(codes::badParams, "请修改一项资料");
    if (subject) {
        std::string code = c.text("subjectCode");
        // An empty code is accepted and clears the subject; any other must have a name in
        // subjectName.
        if (!code.empty() && subjectName(code).empty()) refuse(codes::badParams, "科目不正确");
        c.me["subjectCode"] = code;
    } else {
        std::string value = c.text("name");
        if (value.find_first_not_of(' ') == std::string::npos) refuse(codes::badParams, "姓名不能为空");
        c.me["name"] = value;
    }
    c.db.put("user", c.me);
    return {{"user", selfOut(c, c.me)}};
}

// Both ends of the range are allowed. The check is made on the 64-bit value, before the cast to
// int could cut it.
int gradeOrIndex(Ctx& c, const char* key) {
    int64_t value = c.num(key);
    if (value < -7 || value > 52) refuse(codes::badParams, std::string("参数") + key + "超出范围");
    return static_cast<int>(value);
}

// A parent verifies the class of a child that waits for it, with the head teacher's phone.
json validateChildClass(Ctx& c) {
    std::vector<json> waiting;
    for (auto& sid : strings(c.me.value("children", json::array()))) {
        if (auto student = c.db.get("student", sid); student && !verifiedChild(*student)) waiting.push_back(*student);
    }
    if (waiting.empty()) noRight("没有需要验证班级的孩子");
    std::string id = c.opt("id");
    json cls = nullptr;
    if (auto found = c.db.get("class", id)) cls = *found;
    // School, grade and index are read only when the id leads to no class.
    if (cls.is_null()) cls = classAt(c, c.text("schoolId"), gradeOrIndex(c, "grade"), gradeOrIndex(c, "index"));
    if (cls.is_null()) refuse(codes::notFound, "没有找到该班级");
    std::string phone = c.text("teacherPhone");
    bool any = false;
    // Some waiting child must already be in this class. This is settled before the phone is tried,
    // so a parent cannot test phones here against a class none of their waiting children is in.
    for (auto& student : waiting) any = any || str(student, "classId") == str(cls, "id");
    if (!any) noRight("没有需要验证该班级的孩子");
    bool right = classPhoneOpens(c, cls, phone);
    for (auto& student : waiting) {
        // One right phone verifies all the waiting children of that class, twins for example.
        if (right && str(student, "classId") == str(cls, "id")) {
            student["verified"] = true;
            c.db.put("student", student);
        }
    }
    if (right) removeAll(c.me["classFail"], str(cls, "id"));
    c.db.put("user", c.me);
    // A wrong phone is not an error here: the reply carries flag 2 instead of 1, and the children
    // go on waiting.
    return {{"flag", right ? 1 : 2}, {"classObjId", str(cls, "id")}};
}

// One route serves both sides: parents go on to validateChildClass, while staff ask to join a
// class themselves.
json validateClass(Ctx& c) {
    if (!isStaff(c.me)) return validateChildClass(c);
    std::string school = c.text("schoolId");
    if (!c.db.get("school", school)) refuse(codes::notFound, "学校不存在");
    std::string phone = c.text("teacherPhone");
    if (!isPhoneNumber(phone)) refuse(codes::badParams, "请输入正确的班主任手机号码");
    int grade = gradeOrIndex(c, "grade"), index = gradeOrIndex(c, "index");
    json cls = nullptr;
    std::string id = c.opt("id");
    if (!id.empty()) {
        // An id counts only if its class belongs to the school named; otherwise the class is
        // sought by school, grade and index, as if no id had been sent.
        if (auto found = c.db.get("class", id); found && str(*found, "schoolId") == school) cls = *found;
    }
    if (cls.is_null()) cls = classAt(c, school, grade, index);
    // cls may still be null here: unlike the parents' path, this one leaves that case to
    // teacherAsksForClass.
    int flag = teacherAsksForClass(c, cls, school, grade, index, phone);
    c.db.put("user", c.me);
    return {{"flag", flag}, {"classObjId", str(cls, "id")}};
}

// The id is removed from whichever of the three lists hold it, so this also withdraws a request
// that waits or failed. It is refused only when none of them has it.
json exitClass(Ctx& c) {
    std::string id = c.text("classObjId");
    bool found = false;
    for (const char* list : {"classes", "classNew", "classFail"}) {
        if (contains(c.me.value(list, json::array()), id)) {
            found = true;
            removeAll(c.me[list], id);
        }
    }
    if (!found) noRight("您不在该班级");
    c.db.put("user", c.me);
    return json::object();
}

json addChild(Ctx& c) {
    if (isStaff(c.me)) noRight("只有家长可以添加孩子");
    std::string name = c.text("name");
    if (name.find_first_not_of(' ') == std::string::npos) refuse(codes::badParams, "请输入孩子的姓名");
    std::string school = c.text("schoolId");
    json cls = classAt(c, school, gradeOrIndex(c, "grade"), gradeOrIndex(c, "index"));
    // A class that does not exist and one this user may not list get the same answer.
    if (cls.is_null() || !mayListClass(c, cls)) refuse(codes::notFound, "没有找到该班级");
    // Without the head teacher's phone the child waits for a verification; a wrong one is refused.
    std::string phone = c.opt("teacherPhone");
    bool verified = classPhoneOpens(c, cls, phone);
    // A wrong phone is refused only for a confirmed class. For one not yet confirmed the child is
    // still added, unverified.
    if (!phone.empty() && !verified && confirmedClass(cls)) noRight("班主任手机号码不正确");
    json student = {{"id", c.db.nextId()}, {"name", name},       {"sex", 0},
                    {"imageUrl", ""},      {"schoolId", school}, {"classId", str(cls, "id")},
                    {"fatherId", ""},      {"motherId", ""},     {"verified", verified}};
    // validateChildClass takes the class out of this list once the right phone is given.
    if (!verified) addUnique(c.me["classFail"], str(cls, "id"));
    // The parent fills one of the two places, by sex: 1 is the mother, and any other value, or
    // none, the father.
    student[c.me.value("sex", 0) == 1 ? "motherId" : "fatherId"] = c.uid();
    // The child is stored before the parent, so the parent's saved list does not name a child that
    // is not there yet.
    c.db.put("student", student);
    addUnique(c.me["children"], str(student, "id"));
    // Only the first school is taken over; a later child in another school leaves it as it is.
    if (str(c.me, "schoolId").empty()) c.me["schoolId"] = school;
    c.db.put("user", c.me);
    return {{"user", selfOut(c, c.me)}};
}

}  // namespace

// The "image" given to the two picture routes is also the part name imagePart looks for, so the
// two must change together.
void addMeRoutes(Routes& routes) {
    routes["contacts/student/get.do"] = {childPage};
    routes["message/paging.do"] = {notices};
    routes["user/password/update.do"] = {.handler = changePassword, .setsPassword = true};
    routes["circle/modifyNickName.do"] = {nickName};
    routes["user/school/change.do"] = {changeSchool};
    routes["image/upload.do"] = {upload, false, "image", 1};
    routes["image/head/modify.do"] = {avatar, false, "image", 1};
    routes["user/baseInfo/update.do"] = {baseInfo};
    routes["user/class/valid.do"] = {validateClass};
    routes["user/class/exit.do"] = {exitClass};
    routes["user/addChild.do"] = {addChild};
}

}  // namespace tolvane_server
