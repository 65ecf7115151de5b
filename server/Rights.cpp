#include "Rights.h"

#include "Model.h"

namespace tolvane_server {

bool schoolStaff(Ctx& c, const json& user, const std::string& schoolId) {
    if (user.is_null() || schoolId.empty() || !isStaff(user)) return false;
    if (operatorRole(user.value("role", 0)) && str(user, "schoolId") == schoolId) return true;
    for (auto& cid : strings(user.value("classes", json::array()))) {
        if (auto cls = c.db.get("class", cid); cls && str(*cls, "schoolId") == schoolId) return true;
    }
    return false;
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
