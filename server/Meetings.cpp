#include "Model.h"

namespace tolvane_server {

int meetingStatus(const json& meeting, int64_t now) {
    if (now < meeting.value("startTime", int64_t{0})) return 1;
    if (now > meeting.value("endTime", int64_t{0})) return 4;
    return 2;
}

bool inMeeting(Ctx& c, const json& meeting, const json& user) {
    std::string uid = str(user, "id");
    if (str(meeting, "authorId") == uid || contains(meeting.value("invitees", json::array()), uid)) return true;
    return inClasses(c, user, meeting.value("classIds", json::array()));
}

int64_t unsignedMeetings(Ctx& c, const json& user) {
    if (isStaff(user)) return 0;
    int64_t count = 0;
    for (auto& meeting : c.db.all("meeting")) {
        if (meetingStatus(meeting, c.now) != 4 && inMeeting(c, meeting, user) &&
            !contains(meeting.value("signIns", json::array()), str(user, "id"))) {
            ++count;
        }
    }
    return count;
}

int64_t meetingCount(Ctx& c, const json& user) {
    int64_t count = 0;
    std::string uid = str(user, "id");
    for (auto& meeting : c.db.all("meeting")) {
        bool mine =
            isStaff(user) ? str(meeting, "authorId") == uid : contains(meeting.value("signIns", json::array()), uid);
        if (mine) ++count;
    }
    return count;
}

json meetingTopicOut(Ctx&, const json& meeting, bool) { return {{"id", str(meeting, "id")}}; }

void addMeetingRoutes(Routes&) {}

}  // namespace tolvane_server
