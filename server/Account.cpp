// Account and session paths, badges and the version check.
#include <algorithm>
#include <iostream>

#include "Crypto.h"
#include "Model.h"

namespace tolvane_server {

namespace {

std::optional<json> userByPhone(Ctx& c, const std::string& phone) { return c.db.first("user", "phone", phone); }

void checkPhone(const std::string& phone) {
    bool digits =
        !phone.empty() && std::all_of(phone.begin(), phone.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    if (!digits || phone.size() != 11) refuse(codes::badParams, "请输入正确的手机号码");
}

void checkPassword(const std::string& password) {
    if (password.size() < 6) refuse(codes::badParams, "密码至少需要6位");
}

std::string deviceToken(Ctx& c) {
    std::string value = c.opt("deviceToken");
    return value.empty() ? c.opt("token") : value;
}

// The reply of every sign-in road: the self record and the session token.
json session(Ctx& c, const json& user, const std::string& accessToken) {
    c.me = user;
    return {{"user", selfOut(c, user)}, {"accessToken", accessToken}};
}

json signIn(Ctx& c, const json& user) {
    std::string value = token(c, str(user, "id"), deviceToken(c));
    return session(c, *c.db.get("user", str(user, "id")), value);
}

// SMS codes: one per phone and purpose, at most one per interval, valid for half an hour.
void sendCode(Ctx& c, const std::string& purpose, const std::string& phone, const std::string& inviter) {
    std::string id = purpose + ":" + phone;
    if (auto old = c.db.get("sms", id)) {
        if (c.now - old->value("time", int64_t{0}) < int64_t{c.settings.smsInterval} * 1000) {
            refuse(codes::tooSoon, "验证码已发送，请稍后再试");
        }
    }
    std::string code = c.settings.smsCode.empty() ? randomDigits(4) : c.settings.smsCode;
    c.db.put("sms", {{"id", id}, {"code", code}, {"time", c.now}, {"inviter", inviter}});
    if (!c.settings.quiet) std::cout << "tolvane-server: SMS code for " << phone << ": " << code << std::endl;
}

json takeCode(Ctx& c, const std::string& purpose, const std::string& phone, const std::string& code) {
    auto sms = c.db.get("sms", purpose + ":" + phone);
    if (!sms || str(*sms, "code") != code || c.now - sms->value("time", int64_t{0}) > 30 * 60 * 1000) {
        refuse(codes::badParams, "验证码不正确或已过期");
    }
    c.db.erase("sms", purpose + ":" + phone);
    return *sms;
}

json classesIn(Ctx& c, const std::string& schoolId, int grade, int index) {
    for (auto& cls : c.db.all("class")) {
        if (str(cls, "schoolId") == schoolId && cls.value("grade", 0) == grade && cls.value("index", 0) == index) {
            return cls;
        }
    }
    return nullptr;
}

json newClass(Ctx& c, const std::string& schoolId, int grade, int index, const std::string& phone) {
    json cls = {{"id", c.db.nextId()},  {"name", gradeName(grade) + "(" + std::to_string(index) + ")班"},
                {"grade", grade},       {"index", index},
                {"schoolId", schoolId}, {"teacherUId", ""},
                {"teacherName", ""},    {"teacherPhone", phone},
                {"isActive", false},    {"year", 2014},
                {"dateCreate", c.now}};
    c.db.put("class", cls);
    return cls;
}

int asInt(const json& value) {
    if (value.is_number_integer() && value.get<int64_t>() >= -100 && value.get<int64_t>() <= 100) {
        return static_cast<int>(value.get<int64_t>());
    }
    if (value.is_string()) {
        try {
            int parsed = std::stoi(value.get<std::string>());
            if (parsed >= -100 && parsed <= 100) return parsed;
        } catch (...) {
        }
    }
    refuse(codes::badParams, "年级或班级格式不正确");
}

json login(Ctx& c) {
    auto user = userByPhone(c, c.text("phone"));
    if (!user || !verifyPassword(c.text("password"), str(*user, "pw"))) refuse(codes::noRight, "手机号码或密码错误");
    return signIn(c, *user);
}

json registerUser(Ctx& c) {
    std::string phone = c.text("phone");
    checkPhone(phone);
    if (c.text("validCode") != c.settings.registrationCode) refuse(codes::badParams, "验证码不正确");
    std::string password = c.text("password");
    checkPassword(password);
    if (userByPhone(c, phone)) refuse(codes::noRight, "该手机号码已注册，请直接登录");
    int role = static_cast<int>(c.num("role"));
    if (role < 0 || role > 5) refuse(codes::badParams, "身份不正确");
    json user = {{"id", c.db.nextId()},
                 {"phone", phone},
                 {"pw", hashPassword(password, c.settings.hashIterations)},
                 {"role", role},
                 {"name", ""},
                 {"nickName", ""},
                 {"sex", 0},
                 {"imageUrl", ""},
                 {"isRegist", false},
                 {"isZEZ", false},
                 {"isActive", true},
                 {"classes", json::array()},
                 {"children", json::array()},
                 {"follows", json::array()},
                 {"imei", c.opt("imei")}};
    c.db.put("user", user);
    return signIn(c, user);
}

json sendResetCode(Ctx& c) {
    std::string phone = c.text("phone");
    checkPhone(phone);
    if (!userByPhone(c, phone)) refuse(codes::notFound, "该手机号码尚未注册");
    sendCode(c, "reset", phone, "");
    return json::object();
}

json resetPassword(Ctx& c) {
    std::string phone = c.text("phone");
    std::string password = c.text("password");
    checkPassword(password);
    auto user = userByPhone(c, phone);
    if (!user) refuse(codes::notFound, "该手机号码尚未注册");
    takeCode(c, "reset", phone, c.text("validCode"));
    (*user)["pw"] = hashPassword(password, c.settings.hashIterations);
    c.db.put("user", *user);
    return json::object();
}

json sendInviteCode(Ctx& c) {
    std::string phone = c.text("phone");
    checkPhone(phone);
    if (isStaff(c.me) || c.me.value("children", json::array()).empty()) noRight("只有孩子的家长可以邀请另一位家长");
    if (userByPhone(c, phone)) refuse(codes::noRight, "该手机号码已注册");
    sendCode(c, "invite", phone, c.uid());
    return json::object();
}

json acceptInvite(Ctx& c) {
    std::string phone = c.text("phone");
    std::string password = c.text("password");
    checkPassword(password);
    json sms = takeCode(c, "invite", phone, c.text("validCode"));
    if (str(sms, "inviter") != c.uid()) noRight("邀请已失效，请重新获取验证码");
    if (userByPhone(c, phone)) refuse(codes::noRight, "该手机号码已注册");
    json children = c.me.value("children", json::array());
    // The new parent takes the place that is still open in the family.
    bool father = false;
    if (auto first = c.db.get("student", children.empty() ? "" : children[0].get<std::string>())) {
        father = str(*first, "fatherId").empty();
    }
    json user = {{"id", c.db.nextId()},
                 {"phone", phone},
                 {"pw", hashPassword(password, c.settings.hashIterations)},
                 {"role", 0},
                 {"name", ""},
                 {"nickName", ""},
                 {"sex", father ? 0 : 1},
                 {"imageUrl", ""},
                 {"isRegist", true},
                 {"isZEZ", false},
                 {"isActive", true},
                 {"schoolId", str(c.me, "schoolId")},
                 {"classes", json::array()},
                 {"children", children},
                 {"follows", json::array()}};
    c.db.put("user", user);
    for (auto& sid : strings(children)) {
        if (auto student = c.db.get("student", sid)) {
            const char* key = father ? "fatherId" : "motherId";
            if (str(*student, key).empty()) {
                (*student)[key] = str(user, "id");
                c.db.put("student", *student);
            }
        }
    }
    return json::object();
}

json zezValid(Ctx& c) {
    if (!c.me.value("isZEZ", false)) refuse(codes::identityFailed, "该账号不是平台账号");
    std::string name = c.text("name");
    auto trimmed = [](std::string s) {
        s.erase(0, s.find_first_not_of(" \t\n"));
        s.erase(s.find_last_not_of(" \t\n") + 1);
        return s;
    };
    name = trimmed(name);
    bool match = !name.empty() && name == str(c.me, "name");
    for (auto& sid : strings(c.me.value("children", json::array()))) {
        if (auto student = c.db.get("student", sid)) match = match || str(*student, "name") == name;
    }
    if (!match) refuse(codes::nameMismatch, "姓名与平台登记的不一致");
    return session(c, c.me, c.token);
}

json checkOauth(Ctx& c) {
    auto grant = c.db.get("zez", c.text("Token"));
    if (!grant) refuse(codes::noRight, "平台登录已失效，请重新登录");
    auto user = c.db.get("user", str(*grant, "uid"));
    if (!user) refuse(codes::notFound, "用户不存在");
    return signIn(c, *user);
}

json myInfo(Ctx& c) {
    std::string device = deviceToken(c);
    if (!device.empty()) {
        c.me["deviceToken"] = device;
        c.db.put("user", c.me);
    }
    return session(c, c.me, c.token);
}

json setInfo(Ctx& c) {
    json& me = c.me;
    me["grades"] = json::array({static_cast<int>(c.num("grade"))});
    me["cityName"] = c.text("cityName");
    me["nickName"] = c.text("nickName");
    if (me.value("role", 0) == 1) {
        me["subjectCode"] = c.text("subjectCode");
    } else {
        me["sex"] = static_cast<int>(c.num("sex"));
    }
    if (c.has("imageUrl")) me["imageUrl"] = c.text("imageUrl");
    me["isRegist"] = true;
    c.db.put("user", me);
    return session(c, me, c.token);
}

json teacherSetInfo(Ctx& c) {
    if (!isStaff(c.me)) noRight("只有老师可以填写老师资料");
    json& me = c.me;
    me["sex"] = static_cast<int>(c.num("sex"));
    me["name"] = c.text("name");
    me["subjectCode"] = c.opt("subjectCode");
    me["imageUrl"] = c.opt("imageUrl", str(me, "imageUrl"));
    std::string school = c.text("schoolId");
    if (!c.db.get("school", school)) refuse(codes::notFound, "学校不存在");
    me["schoolId"] = school;
    json classes = c.params.value("classObj", json::array());
    if (!classes.is_array()) refuse(codes::badParams, "参数classObj格式不正确");
    for (auto& entry : classes) {
        if (!entry.is_object()) refuse(codes::badParams, "参数classObj格式不正确");
        int grade = asInt(entry.value("grade", json()));
        int index = asInt(entry.value("index", json()));
        std::string phone = entry.value("teacherPhone", std::string());
        json cls = classesIn(c, school, grade, index);
        if (cls.is_null()) {
            cls = newClass(c, school, grade, index, phone);
            addUnique(me["classNew"], str(cls, "id"));
        } else if (phone.empty() || phone == str(cls, "teacherPhone")) {
            addUnique(me["classes"], str(cls, "id"));
        } else {
            addUnique(me["classFail"], str(cls, "id"));
        }
    }
    me["isRegist"] = true;
    c.db.put("user", me);
    return session(c, me, c.token);
}

json parentSetInfo(Ctx& c) {
    if (isStaff(c.me)) noRight("只有家长可以填写家长资料");
    json& me = c.me;
    me["sex"] = static_cast<int>(c.num("sex"));
    me["name"] = c.text("name");
    json students = c.params.value("student", json::array());
    if (!students.is_array()) refuse(codes::badParams, "参数student格式不正确");
    for (auto& entry : students) {
        if (!entry.is_object()) refuse(codes::badParams, "参数student格式不正确");
        std::string school = entry.value("schoolId", std::string());
        json cls = classesIn(c, school, asInt(entry.value("grade", json())), asInt(entry.value("index", json())));
        if (cls.is_null()) refuse(codes::notFound, "没有找到该班级");
        std::string sid = entry.value("sId", std::string());
        json student;
        if (!sid.empty() && contains(me["children"], sid)) {
            student = *c.db.get("student", sid);
        } else {
            student = {{"id", c.db.nextId()}};
            (*(me.value("sex", 0) == 1 ? &student["motherId"] : &student["fatherId"])) = c.uid();
        }
        student["name"] = entry.value("name", std::string());
        student["sex"] = asInt(entry.value("sex", json("0")));
        student["imageUrl"] = entry.value("imageUrl", std::string());
        student["schoolId"] = school;
        student["classId"] = str(cls, "id");
        c.db.put("student", student);
        addUnique(me["children"], str(student, "id"));
        me["schoolId"] = school;
    }
    me["isRegist"] = true;
    c.db.put("user", me);
    return session(c, me, c.token);
}

json schoolQuery(Ctx& c) {
    std::string city = c.opt("cityName");
    json schools = json::array();
    for (auto& school : c.db.all("school")) {
        if (city.empty() || str(school, "cityName") == city) schools.push_back(schoolOut(c, str(school, "id")));
    }
    return {{"school", schools}};
}

json classQuery(Ctx& c) {
    std::string school = c.opt("schoolId");
    int64_t grade = c.optNum("grade", INT64_MIN);
    json classes = json::array();
    for (auto& cls : c.db.all("class")) {
        if (str(cls, "schoolId") != school) continue;
        if (grade != INT64_MIN && cls.value("grade", 0) != grade) continue;
        classes.push_back(classOut(cls));
    }
    return {{"classObj", classes}};
}

// Unread messages of a discussion group for one member.
int64_t unreadIn(Ctx& c, const json& group, const std::string& uid) {
    int64_t total = 0;
    c.db.each("chat", "gId", str(group, "id"), [&](json& message) {
        if (str(message, "senderId") != uid) ++total;
        return true;
    });
    return std::max<int64_t>(0, total - group.value("read", json::object()).value(uid, int64_t{0}));
}

}  // namespace

bool groupMember(Ctx& c, const json& group, const std::string& uid);

json groupBadge(Ctx& c) {
    int64_t count = 0, messages = 0;
    for (auto& group : c.db.all("group")) {
        if (!groupMember(c, group, c.uid())) continue;
        ++count;
        messages += unreadIn(c, group, c.uid());
    }
    return {{"count", count}, {"messageCount", messages}};
}

int64_t groupUnread(Ctx& c, const json& group) { return unreadIn(c, group, c.uid()); }

void addAccountRoutes(Routes& routes) {
    routes["user/login.do"] = {login, true};
    routes["user/password/set.do"] = {registerUser, true};
    routes["user/sendValidCode.do"] = {sendResetCode, true};
    routes["user/password/reset.do"] = {resetPassword, true};
    routes["user/regist/sendValidCode.do"] = {sendInviteCode};
    routes["user/invite/password/set.do"] = {acceptInvite};
    routes["user/zez/valid.do"] = {zezValid};
    routes["xxtregister/checkOauth.do"] = {checkOauth, true};
    routes["user/myInfo.do"] = {myInfo};
    routes["user/setInfo.do"] = {setInfo};
    routes["user/teacher/setInfo.do"] = {teacherSetInfo};
    routes["user/parent/setInfo.do"] = {parentSetInfo};
    routes["basic/school/query.do"] = {schoolQuery};
    routes["basic/class/query.do"] = {classQuery};
}

}  // namespace tolvane_server
