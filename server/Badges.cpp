// Badges, the person page's counters and the version check.
#include "Model.h"

namespace tolvane_server {

namespace {

json unreads(Ctx& c) { return {{"unreads", c.db.count("notice", "unreadFor", c.uid())}}; }

int64_t shareCount(Ctx& c, const std::string& uid) { return c.db.count("topic", "authorId", uid); }

json person(Ctx& c) {
    std::string uid = c.opt("uId");
    if (uid.empty()) uid = c.uid();
    auto user = c.db.get("user", uid);
    if (!user) refuse(codes::notFound, "用户不存在");
    bool self = uid == c.uid();
    bool callable = canCall(c, c.me, *user);
    json row = self ? selfOut(c, *user) : userRow(c, *user);
    json children = json::array();
    // A family's children are shown to the family and to those who share a class with it.
    if (self || callable) {
        for (auto& sid : strings(user->value("children", json::array()))) {
            if (auto student = c.db.get("student", sid)) children.push_back(studentOut(c, *student, true));
        }
    }
    row["student"] = children;
    bool follows = contains(c.me.value("follows", json::array()), uid);
    return {{"user", row},
            {"isFollow", flagText(follows)},
            {"canCalled", callable && !self ? 1 : 0},
            {"PMCount", meetingCount(c, *user)},
            {"shareCount", shareCount(c, uid)},
            {"unSignInPMCount", self ? unsignedMeetings(c, *user) : 0},
            {"student", children}};
}

json upgrade(Ctx& c) {
    c.optNum("osType", 1, 0, 9);
    c.optNum("versionCode", 0, 0, INT32_MAX);
    return {{"type", 0}, {"versionDesc", ""}, {"dlUrl", ""}};
}

}  // namespace

void addBadgeRoutes(Routes& routes) {
    routes["groupChat/count.do"] = {groupBadge};
    routes["message/unreads.do"] = {unreads};
    routes["contacts/user/get.do"] = {person};
    routes["upgrade/check.do"] = {upgrade, true};
}

}  // namespace tolvane_server
