#include "Model.h"

namespace tolvane_server {

bool groupMember(Ctx& c, const json& group, const std::string& uid) {
    if (contains(group.value("left", json::array()), uid)) return false;
    if (contains(group.value("members", json::array()), uid)) return true;
    for (auto& sid : strings(group.value("students", json::array()))) {
        if (auto student = c.db.get("student", sid)) {
            if (str(*student, "fatherId") == uid || str(*student, "motherId") == uid) return true;
        }
    }
    return false;
}

void addContactRoutes(Routes&) {}

}  // namespace tolvane_server
