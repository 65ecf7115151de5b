// Account and session paths, badges and the version check.
#include <openssl/crypto.h>

#include <algorithm>
#include <iostream>

#include "Crypto.h"
#include "Guards.h"
#include "Input.h"
#include "Limits.h"
#include "Model.h"
#include "Rights.h"
#include "Sessions.h"

namespace tolvane_server {

namespace {

std::optional<json> userByPhone(Ctx& c, const std::string& phone) { return c.db.first("user", "phone", phone); }

void checkPhone(const std::string& phone) {
    if (!isPhoneNumber(phone)) refuse(codes::badParams, "请输入正确的手机号码");
}

void checkPassword(const std::string& password) {
    if (utf16Length(password) < 6) refuse(codes::badParams, "密码至少需要6位");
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

// An SMS code lives ten minutes from the last message that carried it and survives five wrong
// tries from where it was asked for; then a new one must be asked for.
constexpr int64_t kCodeLife = 10 * kGuardMinute;
constexpr int kCodeTries = 5;
// Codes and registrations asked for per phone and per client address in an hour. A phone's
// reset codes are asked for by two askers, each with these budgets of its own: the places its
// account signed in from, and every other place. A stranger's asks spend the others' share,
// never the owner's where she signed in.
constexpr int kPerPhone = 5;
constexpr int kPerAddress = 20;

// Who asks for a code: the account's own places, or anyone else (for an invitation, always the
// inviter herself).
enum class Asker { own, elsewhere };
const char* askerKey(Asker asker) { return asker == Asker::own ? "own" : "elsewhere"; }

// Counts a request for a code (or a registration) against the phone and the network, once per
// request (a request that writes runs again as the writer). The network's budget is looked at
// first and a refusal records nothing: a network past its budget cannot spend a phone's.
void spendAttempt(Ctx& c, const char* what, const std::string& phone, const std::string& tooMany,
                  Asker asker = Asker::elsewhere) {
    std::string byNetwork = std::string(what) + "@" + networkOf(c);
    std::string byPhone = std::string(what) + (asker == Asker::own ? "-own:" : ":") + phone;
    if (countedBefore(c, byNetwork)) return;
    if (!requestLimits(c).allow({{byNetwork, kPerAddress}, {byPhone, kPerPhone}}, kGuardHour, c.now)) {
        refuse(codes::tooSoon, tooMany);
    }
    markCounted(c, byNetwork);
}

// An SMS code's record: one per phone and purpose, and for an invitation one per inviter too, so
// that nobody else's invitation or tries can replace or spend it.
std::string codeId(const std::string& purpose, const std::string& phone, const std::string& inviter) {
    return purpose + ":" + phone + (inviter.empty() ? "" : ":" + inviter);
}

// A phone has one code of a purpose at a time, and each asker its ask of it (`asks`): when it
// was last sent to that asker, and the places that asked for it there, each with its own wrong
// tries. Asked for again while it lives, the same code is sent again: nobody's asking voids a
// code someone else was sent, and a guess meets one code whoever asked. Each place's share is
// spent by five wrong tries of its own, and never by another place's: a stranger who asked
// beside her spends only his. The code lives while one place's share does.
constexpr size_t kAskPlaces = 2 * kPerPhone;
std::optional<json> liveCode(Ctx& c, const std::string& id) {
    auto sms = c.db.get("sms", id);
    if (!sms || c.now - sms->value("time", int64_t{0}) > kCodeLife) return std::nullopt;
    const json& asks = (*sms)["asks"];
    if (!asks.is_object() || asks.empty()) return std::nullopt;
    return sms;
}

// One code a minute to each asker: refused before the ask spends any budget.
void checkAskedLately(Ctx& c, const std::string& id, Asker asker) {
    auto sms = liveCode(c, id);
    if (!sms) return;
    auto ask = (*sms)["asks"].find(askerKey(asker));
    if (ask == (*sms)["asks"].end() || !ask->is_object()) return;
    if (c.now - ask->value("sent", int64_t{0}) < int64_t{c.settings.smsInterval} * 1000) {
        refuse(codes::tooSoon, "验证码已发送，请稍后再试");
    }
}

// The share of `places` (an ask's) that the request's place made, or null.
const json* placeOf(Ctx& c, const json& places) {
    if (!places.is_array()) return nullptr;
    for (auto& place : places) {
        if (askedHere(c, place)) return &place;
    }
    return nullptr;
}

void sendCode(Ctx& c, const std::string& id, const std::string& phone, const std::string& inviter, Asker asker) {
    auto live = liveCode(c, id);
    // A new code only when none lives: asking again sends the one a message already carried.
    json sms = live ? *live
                    : json{{"id", id},
                           {"code", c.settings.smsCode.empty() ? randomDigits(6) : c.settings.smsCode},
                           {"inviter", inviter},
                           {"asks", json::object()}};
    json& ask = sms["asks"][askerKey(asker)];
    if (!ask.is_object()) ask = {{"places", json::array()}};
    // The list is bounded by the asks a phone has in an hour, and more: a place past it asked
    // after the others and has no share of its own.
    json& places = ask["places"];
    if (!placeOf(c, places) && places.size() < kAskPlaces) places.push_back({{"from", askedFrom(c)}, {"tries", 0}});
    ask["sent"] = c.now;
    sms["time"] = c.now;
    c.db.put("sms", sms);
    if (!c.settings.quiet)
        std::cout << "tolvane-server: SMS code for " << phone << ": " << str(sms, "code") << std::endl;
}

// The share of a code that the request's place made by its asker's ask (null: none), for the
// guard of tries past the phone's day: the owner's ask, or an inviter's.
const json* askOf(Ctx& c, const std::optional<json>& sms, Asker asker) {
    if (!sms) return nullptr;
    const json& asks = sms->at("asks");
    auto ask = asks.find(askerKey(asker));
    if (ask == asks.end() || !ask->is_object()) return nullptr;
    auto places = ask->find("places");
    return places != ask->end() ? placeOf(c, *places) : nullptr;
}

// A refusal whose writes are kept: a wrong code counts against it although the request fails.
json keptRefusal(const std::string& desc) { return {{"__code", codes::badParams}, {"__desc", desc}}; }

// Whether the code is right and in time, without spending it: a handler that sets a password
// makes its hash before its first write, so the hash runs in the reading run, outside the
// writer's lock.
bool codeRight(Ctx& c, const std::string& id, const std::string& code) {
    auto sms = liveCode(c, id);
    if (!sms) return false;
    std::string expected = str(*sms, "code");
    return code.size() == expected.size() && CRYPTO_memcmp(code.data(), expected.data(), code.size()) == 0;
}

// The code's record when `code` is right; otherwise a kept refusal (see keptRefusal). A wrong
// try spends the share of the place it comes from, or every share when `onlyAskerTries` (an
// invitation: nobody but its inviter may try it, wherever she is).
json takeCode(Ctx& c, const std::string& id, const std::string& code, bool onlyAskerTries = false) {
    auto sms = liveCode(c, id);
    if (!sms) {
        if (!c.db.get("sms", id)) {
            codeNotWrong(c, id);
            return keptRefusal("验证码不正确或已过期，请重新获取");
        }
        c.db.erase("sms", id);
        codeNotWrong(c, id);
        return keptRefusal("验证码已过期，请重新获取");
    }
    std::string expected = str(*sms, "code");
    if (code.size() == expected.size() && CRYPTO_memcmp(code.data(), expected.data(), code.size()) == 0) {
        c.db.erase("sms", id);
        codeNotWrong(c, id);
        return *sms;
    }
    // A stranger's wrong tries count against the phone and his own share, never against a
    // share another place asked for: they cannot spend a code its owner is about to enter.
    // Every share is looked at, so that the phone's day is counted even where none is this
    // place's.
    bool spent = false, tried = false;
    json& asks = (*sms)["asks"];
    for (auto it = asks.begin(); it != asks.end();) {
        json& places = (*it)["places"];
        if (!places.is_array()) places = json::array();
        for (auto place = places.begin(); place != places.end();) {
            if (!wrongCode(c, id, &*place) && !onlyAskerTries) {
                ++place;
                continue;
            }
            tried = true;
            int tries = place->value("tries", 0) + 1;
            (*place)["tries"] = tries;
            if (tries >= kCodeTries) {
                spent = true;
                place = places.erase(place);
            } else {
                ++place;
            }
        }
        it = places.empty() ? asks.erase(it) : std::next(it);
    }
    if (asks.empty()) c.db.erase("sms", id);
    else if (tried) c.db.put("sms", *sms);
    return keptRefusal(spent ? "验证码错误次数过多，请重新获取验证码" : "验证码不正确");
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
    std::string phone = c.text("phone");
    std::string password = c.text("password");
    auto user = userByPhone(c, phone);
    guardPassword(c, phone, user ? &*user : nullptr);
    if (!user || !verifyPassword(password, str(*user, "pw"))) {
        wrongPassword(c, phone, user ? &*user : nullptr);
        refuse(codes::noRight, "手机号码或密码错误");
    }
    rightPassword(c, phone, &*user);
    signedInFrom(c, *user);
    c.db.put("user", *user);
    return signIn(c, *user);
}

json registerUser(Ctx& c) {
    std::string phone = c.text("phone");
    checkPhone(phone);
    spendAttempt(c, "register", phone, "注册过于频繁，请稍后再试");
    if (c.text("validCode") != c.settings.registrationCode) refuse(codes::badParams, "验证码不正确");
    std::string password = c.text("password");
    checkPassword(password);
    if (userByPhone(c, phone)) refuse(codes::noRight, "该手机号码已注册，请直接登录");
    int role = static_cast<int>(c.num("role", 0, 5));
    // Parents and teachers sign themselves up; the school's other staff get their role from
    // the server's operator.
    if (role != 0 && role != 1) noRight("级长、校长、辅导员和班主任的身份由学校开通，请以老师或家长身份注册");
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
                 {"follows", json::array()}};
    signedInFrom(c, user);
    c.db.put("user", user);
    return signIn(c, user);
}

json sendResetCode(Ctx& c) {
    std::string phone = c.text("phone");
    checkPhone(phone);
    std::string id = codeId("reset", phone, "");
    // A place the phone's guard refuses spends none of the phone's requests.
    auto user = userByPhone(c, phone);
    if (user) guardCodeAsked(c, id, &*user);
    Asker asker = user && knownNetwork(c, *user) ? Asker::own : Asker::elsewhere;
    if (user) checkAskedLately(c, id, asker);
    spendAttempt(c, "code", phone, "获取验证码过于频繁，请一小时后再试", asker);
    if (!user) refuse(codes::notFound, "该手机号码尚未注册");
    sendCode(c, id, phone, "", asker);
    return json::object();
}

json resetPassword(Ctx& c) {
    std::string phone = c.text("phone");
    std::string password = c.text("password");
    checkPassword(password);
    auto user = userByPhone(c, phone);
    if (!user) refuse(codes::notFound, "该手机号码尚未注册");
    std::string id = codeId("reset", phone, "");
    auto sent = liveCode(c, id);
    std::string code = c.text("validCode");
    // Past the phone's day, only the owner's own ask is tried, where it was made.
    guardCode(c, id, askOf(c, sent, Asker::own), &*user);
    std::string hash = codeRight(c, id, code) ? hashPassword(password, c.settings.hashIterations) : "";
    json sms = takeCode(c, id, code);
    if (sms.contains("__code")) return sms;
    (*user)["pw"] = hash.empty() ? hashPassword(password, c.settings.hashIterations) : hash;
    // The code reached the phone and was typed here: this place is the owner's as surely as
    // one she signed in from.
    signedInFrom(c, *user);
    c.db.put("user", *user);
    // Whoever knew the old password is signed out everywhere.
    endSessions(c, str(*user, "id"), "");
    passwordWasReset(c, phone);
    return json::object();
}

json sendInviteCode(Ctx& c) {
    std::string phone = c.text("phone");
    checkPhone(phone);
    if (isStaff(c.me) || c.me.value("children", json::array()).empty()) noRight("只有孩子的家长可以邀请另一位家长");
    std::string id = codeId("invite", phone, c.uid());
    guardCodeAsked(c, id, nullptr);
    // Her own invitation: only she asks for its code, wherever she is.
    checkAskedLately(c, id, Asker::own);
    // Counted per number, whoever invites it: each code is a message to that phone, which
    // has no account to call any place its own.
    spendAttempt(c, "code", phone, "获取验证码过于频繁，请一小时后再试");
    if (userByPhone(c, phone)) refuse(codes::noRight, "该手机号码已注册");
    sendCode(c, id, phone, c.uid(), Asker::own);
    return json::object();
}

json acceptInvite(Ctx& c) {
    std::string phone = c.text("phone");
    std::string password = c.text("password");
    checkPassword(password);
    // The code tried is only ever this parent's own invitation: another's try cannot spend it.
    std::string id = codeId("invite", phone, c.uid());
    auto sent = liveCode(c, id);
    if (!sent) refuse(codes::badParams, "验证码不正确或已过期，请重新获取");
    std::string code = c.text("validCode");
    guardCode(c, id, askOf(c, sent, Asker::own), nullptr);
    std::string hash = codeRight(c, id, code) ? hashPassword(password, c.settings.hashIterations) : "";
    json sms = takeCode(c, id, code, true);
    if (sms.contains("__code")) return sms;
    if (userByPhone(c, phone)) refuse(codes::noRight, "该手机号码已注册");
    json children = c.me.value("children", json::array());
    // The new parent takes the place that is still open in the family.
    bool father = false;
    if (auto first = c.db.get("student", children.empty() ? "" : children[0].get<std::string>())) {
        father = str(*first, "fatherId").empty();
    }
    json user = {{"id", c.db.nextId()},
                 {"phone", phone},
                 {"pw", hash.empty() ? hashPassword(password, c.settings.hashIterations) : hash},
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
    // A hand-over signs in once, within minutes of being issued.
    auto grant = c.db.get("zez", sha256Hex(c.text("Token")));
    if (!grant || c.now > grant->value("expires", int64_t{0})) refuse(codes::noRight, "平台登录已失效，请重新登录");
    c.db.erase("zez", str(*grant, "id"));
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

std::string subjectCode(Ctx& c) {
    std::string code = c.opt("subjectCode");
    if (!code.empty() && subjectName(code).empty()) refuse(codes::badParams, "科目不正确");
    return code;
}

std::string pictureAddress(Ctx& c, const std::string& url) {
    if (!url.empty() && !ownPicture(c.settings, url)) refuse(codes::badParams, "头像地址不正确，请先上传头像");
    return url;
}

json setInfo(Ctx& c) {
    json& me = c.me;
    me["grades"] = json::array({static_cast<int>(c.num("grade", -7, 12))});
    me["cityName"] = c.text("cityName");
    me["nickName"] = c.text("nickName");
    if (me.value("role", 0) == 1) {
        c.text("subjectCode");
        me["subjectCode"] = subjectCode(c);
    } else {
        me["sex"] = static_cast<int>(c.num("sex", 0, 1));
    }
    if (c.has("imageUrl")) me["imageUrl"] = pictureAddress(c, c.text("imageUrl"));
    me["isRegist"] = true;
    c.db.put("user", me);
    return session(c, me, c.token);
}

json teacherSetInfo(Ctx& c) {
    if (!isStaff(c.me)) noRight("只有老师可以填写老师资料");
    json& me = c.me;
    me["sex"] = static_cast<int>(c.num("sex", 0, 1));
    me["name"] = c.text("name");
    me["subjectCode"] = subjectCode(c);
    me["imageUrl"] = pictureAddress(c, c.opt("imageUrl", str(me, "imageUrl")));
    std::string school = c.text("schoolId");
    if (!c.db.get("school", school)) refuse(codes::notFound, "学校不存在");
    if (operatorRole(me.value("role", 0)) && !str(me, "schoolId").empty() && school != str(me, "schoolId")) {
        noRight("您的学校由学校管理员设置，不能修改");
    }
    me["schoolId"] = school;
    json classes = c.params.value("classObj", json::array());
    if (!classes.is_array()) refuse(codes::badParams, "参数classObj格式不正确");
    for (auto& entry : classes) {
        if (!entry.is_object()) refuse(codes::badParams, "参数classObj格式不正确");
        int grade = asInt(entry.value("grade", json()));
        int index = asInt(entry.value("index", json()));
        std::string phone = entry.value("teacherPhone", std::string());
        json cls = classAt(c, school, grade, index);
        // Without the head teacher's phone nobody joins: the class waits for a verification.
        teacherAsksForClass(c, cls, school, grade, index, phone);
    }
    me["isRegist"] = true;
    c.db.put("user", me);
    return session(c, me, c.token);
}

json parentSetInfo(Ctx& c) {
    if (isStaff(c.me)) noRight("只有家长可以填写家长资料");
    json& me = c.me;
    me["sex"] = static_cast<int>(c.num("sex", 0, 1));
    me["name"] = c.text("name");
    json students = c.params.value("student", json::array());
    if (!students.is_array()) refuse(codes::badParams, "参数student格式不正确");
    for (auto& entry : students) {
        if (!entry.is_object()) refuse(codes::badParams, "参数student格式不正确");
        std::string school = entry.value("schoolId", std::string());
        json cls = classAt(c, school, asInt(entry.value("grade", json())), asInt(entry.value("index", json())));
        if (cls.is_null() || !mayListClass(c, cls)) refuse(codes::notFound, "没有找到该班级");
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
        student["imageUrl"] = pictureAddress(c, entry.value("imageUrl", std::string()));
        student["schoolId"] = school;
        // The family joins the class only with its head teacher's phone; otherwise the child
        // waits for a verification and the class shows as failed until one succeeds.
        std::string phone = entry.value("teacherPhone", std::string());
        bool sameClass = str(student, "classId") == str(cls, "id") && verifiedChild(student);
        bool verified = sameClass || classPhoneOpens(c, cls, phone);
        student["classId"] = str(cls, "id");
        student["verified"] = verified;
        if (verified) removeAll(me["classFail"], str(cls, "id"));
        else addUnique(me["classFail"], str(cls, "id"));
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
    auto add = [&](json& school) {
        schools.push_back(schoolOut(c, str(school, "id")));
        return true;
    };
    if (city.empty()) {
        for (auto& school : c.db.all("school")) add(school);
    } else {
        // The app's city list names cities without their 市 ("深圳"); a school may have been
        // stored with it: either form finds both.
        const std::string suffix = "市";
        std::string bare =
            city.ends_with(suffix) && city.size() > suffix.size() ? city.substr(0, city.size() - suffix.size()) : city;
        c.db.eachOldest("school", "cityName", bare, add);
        c.db.eachOldest("school", "cityName", bare + suffix, add);
    }
    return {{"school", schools}};
}

json classQuery(Ctx& c) {
    std::string school = c.opt("schoolId");
    int64_t grade = c.optNum("grade", INT64_MIN, -7, 12);
    json classes = json::array();
    c.db.eachOldest("class", "schoolId", school, [&](json& cls) {
        if (!mayListClass(c, cls)) return true;
        if (grade == INT64_MIN || cls.value("grade", 0) == grade) classes.push_back(classOut(c, cls));
        return true;
    });
    return {{"classObj", classes}};
}

// Unread messages of a discussion group for one member, from the running counts.
int64_t unreadIn(Ctx& c, const json& group, const std::string& uid) {
    std::string id = str(group, "id");
    int64_t total = c.db.count("chat", "gId", id) - c.db.count("chat", "groupSender", id + ":" + uid);
    return std::max<int64_t>(0, total - group.value("read", json::object()).value(uid, int64_t{0}));
}

}  // namespace

json groupBadge(Ctx& c) {
    int64_t count = 0, messages = 0;
    for (auto& group : groupsOf(c, c.uid())) {
        ++count;
        messages += unreadIn(c, group, c.uid());
    }
    return {{"count", count}, {"messageCount", messages}};
}

int64_t groupUnread(Ctx& c, const json& group) { return unreadIn(c, group, c.uid()); }

void addAccountRoutes(Routes& routes) {
    routes["user/login.do"] = {.handler = login, .open = true, .setsPassword = true, .checksPassword = true};
    routes["user/password/set.do"] = {.handler = registerUser, .open = true, .signsUp = true, .setsPassword = true};
    routes["user/sendValidCode.do"] = {sendResetCode, true};
    routes["user/password/reset.do"] = {
        .handler = resetPassword, .open = true, .setsPassword = true, .takesPhoneCode = true};
    routes["user/regist/sendValidCode.do"] = {sendInviteCode};
    routes["user/invite/password/set.do"] = {.handler = acceptInvite, .setsPassword = true};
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
