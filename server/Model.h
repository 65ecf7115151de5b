#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Api.h"

namespace tolvane_server {

// Lists of ids inside documents.
bool contains(const json& list, const std::string& id);
void addUnique(json& list, const std::string& id);
void removeAll(json& list, const std::string& id);
std::vector<std::string> strings(const json& list);
std::string str(const json& doc, const char* key);
std::string flagText(bool value);
// A number as a whole count or time, or nothing when it cannot be one (NaN, out of range).
std::optional<int64_t> wholeNumber(double value);
// A quote of a text in at most `bytes` bytes and "…": a longer text is cut back to a
// character boundary, and to the last space when that keeps at least half of it, so a
// word of spaced text stays whole; a text that fits is whole, with no mark.
std::string cut(const std::string& text, size_t bytes = 60);

// A document that must exist; refuses with "not found" and the given text otherwise.
json must(Ctx& c, const char* kind, const std::string& id, const std::string& desc);

bool isStaff(const json& user);
std::string roleSuffix(int role);
std::string subjectName(const std::string& code);
std::string gradeName(int grade);

// The classes a user belongs to: a teacher's joined classes, a parent's children's classes,
// a principal's whole school, a grade head's grade.
std::vector<std::string> memberClassIds(Ctx& c, const json& user);
bool inClasses(Ctx& c, const json& user, const json& classIds);
// Whether `viewer` may call or message `other` (class-mates' parents and their teachers).
bool canCall(Ctx& c, const json& viewer, const json& other);
// The parents of the children in the classes, and the classes' teachers.
std::vector<std::string> classPeople(Ctx& c, const std::vector<std::string>& classIds);

// The class of a school with this grade and number, or null.
json classAt(Ctx& c, const std::string& schoolId, int grade, int index);

json imageOut(const json& image);
json imagesOut(const json& images, bool small);
json classOut(Ctx& c, const json& cls);
json schoolOut(Ctx& c, const std::string& schoolId);
// A user as a row (author, member, follow row): the viewer decides `isFollowed`.
json userRow(Ctx& c, const json& user);
// The signed-in user's own record, with schools, classes and children.
json selfOut(Ctx& c, const json& user);
json studentOut(Ctx& c, const json& student, bool withParents);
json parentOut(Ctx& c, const json& parent);
json topicOut(Ctx& c, const json& topic, bool detail);
// The replies to the author's own topic since the author last opened it (`repliesSeen`, kept
// by the detail and the author's own replies); nobody else sees a count.
int64_t newRepliesForAuthor(const json& topic, const std::string& viewer, int64_t replies);
// A new circle post as it is stored: no images, praise, reports or attachments yet.
json newCirclePost(const std::string& id, const std::string& circleId, const std::string& authorId,
                   const std::string& title, const std::string& content, int type, int64_t time);
json replyOut(Ctx& c, const json& reply, int depth = 0);
std::string compName(Ctx& c, const json& user);

// Stores an uploaded picture under the data folder and answers its image record.
json saveUpload(Ctx& c, const Upload& upload, const std::string& folder);
void notify(Ctx& c, const std::string& to, int type, const std::string& contentId, const std::string& content,
            const std::string& exContent, const std::string& remark = "", bool anonymous = false);
std::string token(Ctx& c, const std::string& uid, const std::string& deviceToken);

std::filesystem::path filesDir(const Settings& settings);

}  // namespace tolvane_server

namespace tolvane_server {

// Shared between the path groups.
bool groupMember(Ctx& c, const json& group, const std::string& uid);
// The discussion groups a user belongs to, in the order they were made.
std::vector<json> groupsOf(Ctx& c, const std::string& uid);
json groupBadge(Ctx& c);
int64_t groupUnread(Ctx& c, const json& group);
// Meeting state from its times: 1 not started, 2 running, 4 ended.
int meetingStatus(const json& meeting, int64_t now);
// The people a meeting is for: its classes' parents and teachers, the invitees, the publisher.
bool inMeeting(Ctx& c, const json& meeting, const json& user);
// Meetings a parent has yet to sign in to (not ended).
int64_t unsignedMeetings(Ctx& c, const json& user);
int64_t meetingCount(Ctx& c, const json& user);
json meetingTopicOut(Ctx& c, const json& meeting, bool detail);

}  // namespace tolvane_server
