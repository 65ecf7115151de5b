// The address book, discussion groups, chat, follows and teacher lists.
#include <algorithm>
#include <map>

#include "Model.h"
#include "Rights.h"

namespace tolvane_server {

namespace {

// Records in the order they were made, as lists show them.
std::vector<json> byId(std::vector<json> rows) {
    // Ids are numbers kept as text, so they are compared as numbers: 9 comes before 10, where a
    // text comparison would put "10" first. An id that is no number makes stoll throw.
    std::sort(rows.begin(), rows.end(),
              [](const json& a, const json& b) { return std::stoll(str(a, "id")) < std::stoll(str(b, "id")); });
    return rows;
}

// The reply form of a stored message. "gId" appears on group messages alone, and "user" is left
// out when the sender's account is no longer found, so a reader must not count on either.
json chatOut(Ctx& c, const json& m) {
    json out = {{"id", str(m, "id")}, {"content", str(m, "content")}, {"time", m["time"]},
                {"type", 0},          {"uId", str(m, "senderId")},    {"senderId", str(m, "senderId")}};
    if (!str(m, "gId").empty()) out["gId"] = str(m, "gId");
    if (auto user = c.db.get("user", str(m, "senderId"))) {
        out["user"] = {{"uId", str(*user, "id")},
                       {"name", str(*user, "name")},
                       {"role", user->value("role", 0)},
                       {"imageUrl", str(*user, "imageUrl")}};
    }
    return out;
}

// Builds one entry for each class the caller belongs to, skipping a class whose record is gone.
// Accounts are filtered by isStaff and pupils by verifiedChild, so a pupil who is not verified
// does not show up here.
json classGroups(Ctx& c) {
    json groups = json::array();
    for (auto& cid : memberClassIds(c, c.me)) {
        auto cls = c.db.get("class", cid);
        if (!cls) continue;
        json teachers = json::array(), students = json::array();
        for (auto& user : byId(c.db.find("user", "classes", cid))) {
            if (isStaff(user)) teachers.push_back(userRow(c, user));
        }
        for (auto& student : byId(c.db.find("student", "classId", cid))) {
            if (verifiedChild(student)) students.push_back(studentOut(c, student, true));
        }
        groups.push_back({{"id", cid}, {"name", str(*cls, "name")}, {"teacher", teachers}, {"student", students}});
    }
    return {{"group", groups}};
}

json classStudents(Ctx& c) {
    std::string cid = c.text("classObjId");
    auto mine = memberClassIds(c, c.me);
    // Membership is settled before any pupil is read, as the class id comes from the request.
    if (std::find(mine.begin(), mine.end(), cid) == mine.end()) noRight("您不是该班级的成员");
    json students = json::array();
    for (auto& student : byId(c.db.find("student", "classId", cid))) {
        if (verifiedChild(student)) students.push_back(studentOut(c, student, true));
    }
    return {{"students", students}};
}

// The gate in front of the handlers that take a "gId". It hands back a copy of the record, so a
// handler that changes the group must put it back. A missing record is answered as dissolved,
// because dissolve erases it.
json groupFor(Ctx& c, const std::string& id) {
    auto group = c.db.get("group", id);
    if (!group) refuse(codes::dissolved, "该讨论组已解散");
    if (!groupMember(c, *group, c.uid())) noRight("您不是该讨论组的成员");
    return *group;
}

// Members must be people the creator may reach: the teachers and parents of the creator's
// classes (a principal's school, a grade head's grade), and the pupils of those classes.
void checkMembers(Ctx& c, const std::vector<std::string>& users, const std::vector<std::string>& students) {
    // Accounts are judged by canCall, pupils by whether their class is among the caller's own. The
    // first one that fails ends the request, and both callers run this before they write, so a
    // refused list changes nothing.
    auto mine = memberClassIds(c, c.me);
    for (auto& uid : users) {
        auto user = c.db.get("user", uid);
        if (!user) refuse(codes::notFound, "成员不存在");
        if (!canCall(c, c.me, *user)) noRight("只能邀请您班级的老师和家长");
    }
    for (auto& sid : students) {
        auto student = c.db.get("student", sid);
        if (!student) refuse(codes::notFound, "学生不存在");
        if (std::find(mine.begin(), mine.end(), str(*student, "classId")) == mine.end()) {
            noRight("只能邀请您班级的学生家长");
        }
    }
}

json createGroup(Ctx& c) {
    if (!isStaff(c.me)) noRight("只有老师可以创建讨论组");
    std::string name = c.text("name");
    // Catches the empty name as well as one made of spaces: in both cases no other character is
    // found.
    if (name.find_first_not_of(' ') == std::string::npos) refuse(codes::badParams, "讨论组名称不能为空");
    auto users = c.optList("uId");
    auto students = c.optList("sId");
    checkMembers(c, users, students);
    // The creator goes in first, and addUnique keeps the list free of repeats, even when the
    // request names the creator again. updateGroup relies on this when it counts the members.
    json members = json::array({c.uid()});
    for (auto& uid : users) addUnique(members, uid);
    json group = {{"id", c.db.nextId()},        {"name", name},          {"creatorId", c.uid()},  {"members", members},
                  {"students", json(students)}, {"left", json::array()}, {"read", json::object()}};
    c.db.put("group", group);
    return {{"groupChat", {{"id", str(group, "id")}, {"name", name}, {"createUser", c.uid()}}}};
}

json listGroups(Ctx& c) {
    json out = json::array();
    for (auto& group : groupsOf(c, c.uid())) {
        out.push_back({{"id", str(group, "id")},
                       {"name", str(group, "name")},
                       {"createUser", str(group, "creatorId")},
                       {"messageCount", groupUnread(c, group)}});
    }
    return {{"groupChat", out}};
}

json getGroup(Ctx& c) {
    json group = groupFor(c, c.text("gId"));
    json teachers = json::array(), students = json::array();
    for (auto& uid : strings(group["members"])) {
        // Someone who left is hidden even if "members" still names them; accounts and pupils that
        // no longer exist are passed over.
        if (contains(group["left"], uid)) continue;
        if (auto user = c.db.get("user", uid)) teachers.push_back(userRow(c, *user));
    }
    for (auto& sid : strings(group["students"])) {
        if (auto student = c.db.get("student", sid)) students.push_back(studentOut(c, *student, true));
    }
    return {{"groupChat",
             {{"createUId", str(group, "creatorId")},
              {"name", str(group, "name")},
              {"teacher", teachers},
              {"student", students}}}};
}

// Messages go before the group: should an erase fail midway, the group record is still there and
// the creator can dissolve it again.
void dissolve(Ctx& c, const json& group) {
    for (auto& m : c.db.find("chat", "gId", str(group, "id"))) c.db.erase("chat", str(m, "id"));
    c.db.erase("group", str(group, "id"));
}

// The lists in the request replace the stored ones and are not added to them, so a caller who
// wants to keep a member must send that member again. With both lists empty the group is
// dissolved, even if a new name came along.
json updateGroup(Ctx& c) {
    json group = groupFor(c, c.text("gId"));
    if (str(group, "creatorId") != c.uid()) noRight("只有创建者可以修改讨论组");
    std::string name = c.opt("name", str(group, "name"));
    auto users = c.optList("uId");
    std::vector<std::string> students;
    // Blank entries are dropped, so that a list holding nothing but blanks counts as no pupils in
    // the test for dissolving below.
    for (auto& sid : c.optList("sId")) {
        if (!sid.empty()) students.push_back(sid);
    }
    checkMembers(c, users, students);
    json members = json::array({c.uid()});
    for (auto& uid : users) addUnique(members, uid);
    if (members.size() == 1 && students.empty()) {
        // Only the creator would stay: the group is dissolved, and the reply says so.
        dissolve(c, group);
        return {{"__code", codes::dissolved}, {"__desc", "讨论组已解散"}};
    }
    if (!name.empty()) group["name"] = name;
    group["members"] = members;
    group["students"] = students;
    // A fresh list wipes the record of who left. groupMember looks at "left" first, so without
    // this a person invited again would stay shut out.
    group["left"] = json::array();
    c.db.put("group", group);
    return {{"groupChat", {{"name", str(group, "name")}}}};
}

json exitGroup(Ctx& c) {
    json group = groupFor(c, c.text("gId"));
    if (str(group, "creatorId") == c.uid()) noRight("创建者不能退出讨论组，可以解散它");
    removeAll(group["members"], c.uid());
    // Taking the caller out of "members" is not enough: a parent also belongs through a child in
    // "students", and only the entry in "left" overrides that.
    addUnique(group["left"], c.uid());
    c.db.put("group", group);
    return json::object();
}

// A page of a conversation's messages (those under the key), newest first by time, then by id.
json pageOf(Ctx& c, const char* field, const std::string& key) {
    int64_t size = c.optNum("size", 10);
    if (size <= 0 || size > 100) refuse(codes::badParams, "参数size超出范围");
    // With "lastId" the page holds the messages older than that one, whatever arrived
    // since; without it, pages are counted from the newest message.
    int64_t skip = 0;
    std::string lastId = c.opt("lastId");
    if (!lastId.empty()) {
        auto older = c.db.rank("chat", field, key, lastId);
        // A "lastId" that has no place in this conversation gives an empty page, not an error.
        if (!older) return json::array();
        // Turns a place counted from the oldest into one counted from the newest. With 10
        // messages, 6 of them older than "lastId", the skip is 4: "lastId" itself and the 3 after
        // it.
        skip = c.db.count("chat", field, key) - *older;
    } else {
        // Pages count from 1: page 3 of size 10 skips the 20 newest.
        skip = (c.pageNumber("page") - 1) * size;
    }
    json out = json::array();
    for (auto& m : c.db.page("chat", field, {key}, skip, size, true)) out.push_back(chatOut(c, m));
    return out;
}

json groupHistory(Ctx& c) {
    json group = groupFor(c, c.text("gId"));
    std::string id = str(group, "id");
    json out = pageOf(c, "gId", id);
    // Reading any page marks the whole group as read. What is stored is the number of messages
    // from others: with 12 in the group, 5 of them the caller's own, it is 7. The caller's own are
    // counted under the key "group:sender".
    group["read"][c.uid()] = c.db.count("chat", "gId", id) - c.db.count("chat", "groupSender", id + ":" + c.uid());
    c.db.put("group", group);
    return {{"message", out}};
}

json otherUser(Ctx& c) {
    auto other = c.db.get("user", c.text("uId"));
    if (!other) refuse(codes::notFound, "用户不存在");
    // Private messages and their history both pass through here, so the same rule decides who may
    // be written to and whose conversation may be read. Writing to oneself is refused.
    if (str(*other, "id") == c.uid() || !canCall(c, c.me, *other)) noRight("您不能给该用户发消息");
    return *other;
}

json privateHistory(Ctx& c) {
    json other = otherUser(c);
    std::string a = c.uid(), b = str(other, "id");
    // The smaller id, compared as text, goes first, so both sides ask with the same key: users 9
    // and 10 both get "10:9".
    return {{"message", pageOf(c, "pair", std::min(a, b) + ":" + std::max(a, b))}};
}

json push(Ctx& c) {
    std::string content = c.text("content");
    if (content.find_first_not_of(" \n\t") == std::string::npos) refuse(codes::badParams, "消息内容不能为空");
    json message = {{"id", c.db.nextId()}, {"gId", ""},          {"to", ""},
                    {"senderId", c.uid()}, {"content", content}, {"time", c.now}};
    // An empty "gId" counts as none and leads to the private branch. The checks in either branch
    // come before the message is stored, and only a private message calls notify.
    if (c.has("gId") && !c.text("gId").empty()) {
        json group = groupFor(c, c.text("gId"));
        message["gId"] = str(group, "id");
    } else {
        json other = otherUser(c);
        message["to"] = str(other, "id");
        notify(c, str(other, "id"), 1, "", content, "");
    }
    c.db.put("chat", message);
    return {{"message", chatOut(c, message)}};
}

int64_t followPageSize(Ctx& c) {
    int64_t size = c.optNum("size", 10);
    if (size <= 0 || size > 100) refuse(codes::badParams, "参数size超出范围");
    return size;
}

json followPage(Ctx& c, std::vector<json> users) {
    int64_t size = followPageSize(c);
    int64_t number = c.pageNumber("page");
    json out = json::array();
    // Page 2 of size 10 starts at index 10; a page past the end comes back empty.
    for (size_t i = static_cast<size_t>((number - 1) * size);
         i < users.size() && out.size() < static_cast<size_t>(size); ++i) {
        out.push_back(userRow(c, users[i]));
    }
    return out;
}

// One page of the users a key names, in its order, leaving out `except`: only the page's
// users are read.
json keyedUserPage(Ctx& c, const char* field, const std::string& value, const std::string& except) {
    int64_t size = followPageSize(c);
    int64_t skip = (c.pageNumber("page") - 1) * size;
    auto before = except.empty() ? std::nullopt : c.db.rank("user", field, value, except);
    // Earlier pages left `except` out too, so they used up one more row. For page 2 of size 10
    // with `except` at place 3, page 1 covered rows 0 to 10, and this one must start at 11.
    if (before && *before < skip) ++skip;
    json out = json::array();
    // One row more than the page is read, so that a page with `except` among its rows is still
    // full; when `except` is not there, the extra row is dropped by the size test.
    for (auto& user : c.db.slice("user", field, value, skip, size + 1)) {
        if (str(user, "id") == except || static_cast<int64_t>(out.size()) >= size) continue;
        out.push_back(userRow(c, user));
    }
    return out;
}

json subject(Ctx& c) {
    std::string uid = c.opt("uId");
    if (uid.empty()) return c.me;
    auto user = c.db.get("user", uid);
    if (!user) refuse(codes::notFound, "用户不存在");
    return *user;
}

json following(Ctx& c) {
    json user = subject(c);
    std::vector<json> users;
    // Accounts are looked up before the page is cut, so one that is gone leaves no gap in a page.
    // The cost is that the whole list is read for each page.
    for (auto& uid : strings(user.value("follows", json::array()))) {
        if (auto other = c.db.get("user", uid)) users.push_back(*other);
    }
    return {{"user", followPage(c, users)}};
}

json fans(Ctx& c) {
    json user = subject(c);
    // Asks the other way round from `following`: the key finds the users whose "follows" holds
    // this id. Nobody is left out, hence the empty last argument.
    return {{"user", keyedUserPage(c, "follows", str(user, "id"), "")}};
}

json follow(Ctx& c) {
    auto ids = c.list("uId");
    if (ids.empty()) refuse(codes::badParams, "缺少参数uId");
    for (auto& uid : ids) {
        if (uid == c.uid()) noRight("不能关注自己");
        if (!c.db.get("user", uid)) refuse(codes::notFound, "用户不存在");
        if (contains(c.me["follows"], uid)) {
            // Following someone twice is an error only when that is the whole request; in a longer
            // list the id is skipped. An id repeated within the list is skipped as well, so it is
            // notified once.
            if (ids.size() == 1) noRight("您已经关注了");
            continue;
        }
        addUnique(c.me["follows"], uid);
        notify(c, uid, 11, c.uid(), "关注了您", "");
    }
    c.db.put("user", c.me);
    return json::object();
}

json unfollow(Ctx& c) {
    std::string uid = c.text("uId");
    if (!contains(c.me.value("follows", json::array()), uid)) noRight("您还没有关注");
    removeAll(c.me["follows"], uid);
    c.db.put("user", c.me);
    return json::object();
}

json recommend(Ctx& c) {
    // Verified staff first, then in the order the accounts were made.
    std::string subjectCode = c.opt("id");
    // The caller is left out of both lists, and keyedUserPage makes up for the missing row, so
    // pages keep their size.
    if (subjectCode.empty()) return {{"recommends", keyedUserPage(c, "staff", "1", c.uid())}};
    return {{"recommends", keyedUserPage(c, "staffSubject", subjectCode, c.uid())}};
}

json teachers(Ctx& c) {
    std::string name = c.opt("name");
    std::vector<json> staff;
    c.db.eachOldest("user", "staff", "1", [&](json& user) {
        if (name.empty() || str(user, "name").find(name) != std::string::npos) staff.push_back(std::move(user));
        return true;
    });
    json out = json::array();
    // Sorted again by number, whatever order the scan delivered.
    for (auto& user : byId(std::move(staff))) out.push_back(userRow(c, user));
    return {{"teachers", out}};
}

}  // namespace

bool groupMember(Ctx& c, const json& group, const std::string& uid) {
    // "left" is asked first and beats both ways of belonging, by account and through a child.
    if (contains(group.value("left", json::array()), uid)) return false;
    if (contains(group.value("members", json::array()), uid)) return true;
    for (auto& sid : strings(group.value("students", json::array()))) {
        if (auto student = c.db.get("student", sid)) {
            if (str(*student, "fatherId") == uid || str(*student, "motherId") == uid) return true;
        }
    }
    return false;
}

std::vector<json> groupsOf(Ctx& c, const std::string& uid) {
    // Keyed by the id as a number, which does two jobs: a group found both by account and through
    // a child is kept once, and the result comes out in the order of the ids.
    std::map<int64_t, json> found;
    auto add = [&](json& group) {
        // A match on the key is not enough: a parent who left is still reached through the child
        // in "students", and groupMember sorts that out.
        if (groupMember(c, group, uid)) found.emplace(std::stoll(str(group, "id")), std::move(group));
        return true;
    };
    c.db.each("group", "members", uid, add);
    // A family belongs to the groups its children were added to.
    std::vector<std::string> children;
    // A user may stand in either place, so both keys are searched and the children gathered into
    // one list.
    for (const char* parent : {"fatherId", "motherId"}) {
        c.db.each("student", parent, uid, [&](json& student) {
            children.push_back(str(student, "id"));
            return true;
        });
    }
    if (!children.empty()) c.db.each("group", "students", children, add);
    std::vector<json> out;
    for (auto& [number, group] : found) out.push_back(std::move(group));
    return out;
}

// The handlers live in the unnamed namespace, so other files reach them only through these
// entries: a new handler does nothing until it is given a path here.
void addContactRoutes(Routes& routes) {
    routes["contacts/group/list.do"] = {classGroups};
    routes["contacts/student/list.do"] = {classStudents};
    routes["groupChat/create.do"] = {createGroup};
    routes["groupChat/list.do"] = {listGroups};
    routes["groupChat/get.do"] = {getGroup};
    routes["groupChat/update.do"] = {updateGroup};
    routes["groupChat/exit.do"] = {exitGroup};
    routes["message/groupChat/list.do"] = {groupHistory};
    routes["message/private/list.do"] = {privateHistory};
    routes["message/push.do"] = {push};
    routes["friendship/list.do"] = {following};
    routes["friendship/fans/list.do"] = {fans};
    routes["friendship/create.do"] = {follow};
    routes["friendship/destroy.do"] = {unfollow};
    routes["recommend/paging.do"] = {recommend};
    routes["teacher/me.do"] = {teachers};
}

}  // namespace tolvane_server
