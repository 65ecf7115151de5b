// Parent meetings: lists, details, themes, discussion, questions, sign-ins and publishing.
#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "Input.h"
#include "Model.h"

namespace tolvane_server {

namespace {

// Given both when a meeting is sought by its own id and when it is reached through one of its
// themes.
const std::string kMeetingDeleted = "该家长会主题已被删除";

// Takes the numbers of meetingStatus: 1 is not started, 2 is under way, and anything else reads as
// ended.
const char* statusText(int status) { return status == 1 ? "未开始" : status == 2 ? "进行中" : "已结束"; }

// A theme's replies as this viewer sees them: those they reported are left out, the rest come
// oldest first. themeReplyCount must hide the same replies, or counts and lists would disagree.
std::vector<json> themeReplies(Ctx& c, const std::string& themeId) {
    std::vector<json> out;
    c.db.each("treply", "themeId", themeId, [&](json& r) {
        if (!contains(r.value("reporters", json::array()), c.uid())) out.push_back(std::move(r));
        return true;
    });
    // Replies of the same moment are ordered by id, compared as a number because as text "10"
    // would come before "9".
    std::sort(out.begin(), out.end(), [](const json& a, const json& b) {
        return a["time"] != b["time"] ? a["time"] < b["time"] : std::stoll(str(a, "id")) < std::stoll(str(b, "id"));
    });
    return out;
}

// How many replies of a theme the viewer sees (all but those they reported), from the counts.
int64_t themeReplyCount(Ctx& c, const std::string& themeId) {
    // The second count uses a key joined from theme and viewer: for theme 12 and user 7 it is
    // "12:7". With 20 replies, 2 of them reported by the viewer, the result is 18, and no reply
    // has to be loaded.
    return c.db.count("treply", "themeId", themeId) - c.db.count("treply", "reportedIn", themeId + ":" + c.uid());
}

// The meetings a user is in (see inMeeting), each once: those of the user's classes, those the
// user published and those the user was invited to, found by their keys.
std::vector<json> meetingsOf(Ctx& c, const json& user) {
    std::vector<json> out;
    std::set<std::string> seen;
    auto add = [&](json& m) {
        // The id is noted first, so a meeting that turns up under several keys is tested and added
        // once. inMeeting has the last word over what the keys find. The row is moved out, so m
        // must not be used afterwards.
        if (seen.insert(str(m, "id")).second && inMeeting(c, m, user)) out.push_back(std::move(m));
        return true;
    };
    std::string uid = str(user, "id");
    auto classes = memberClassIds(c, user);
    if (!classes.empty()) c.db.each("meeting", "classIds", classes, add);
    c.db.each("meeting", "authorId", uid, add);
    c.db.each("meeting", "invitees", uid, add);
    return out;
}

// "seen" keeps, for each user, how many replies they could see when they last opened the meeting.
// Someone without an entry has all of them as new. The result stops at 0 because the total can
// fall: after seeing 5 and reporting one, the total is 4, which would give -1.
int64_t newReplies(Ctx& c, const json& theme, int64_t total) {
    return std::max<int64_t>(0, total - theme.value("seen", json::object()).value(c.uid(), int64_t{0}));
}

// The "user" key is missing when the writer's account is not found, while "uId" is still sent.
json themeReplyOut(Ctx& c, const json& r) {
    json out = {{"id", str(r, "id")}, {"content", str(r, "content")}, {"topicId", str(r, "themeId")},
                {"time", r["time"]},  {"uId", str(r, "authorId")},    {"index", 0},
                {"flag", "0"}};
    if (auto user = c.db.get("user", str(r, "authorId"))) out["user"] = userRow(c, *user);
    return out;
}

// Answers live inside the question's own row, not in a table of their own, so they are loaded and
// erased along with it.
json questionOut(Ctx& c, const json& q) {
    json askers = json::array();
    for (auto& uid : strings(q.value("askers", json::array()))) {
        // Askers whose account is not found are left out here but stay in ids, so amountAsker can
        // be greater than the length of alsoAskers.
        if (auto user = c.db.get("user", uid)) askers.push_back(userRow(c, *user));
    }
    json answers = json::array();
    for (auto& a : q.value("answers", json::array())) {
        json out = {{"id", a.value("id", "")},
                    {"content", a.value("content", "")},
                    {"topicId", str(q, "themeId")},
                    {"time", a.value("time", int64_t{0})},
                    {"uId", a.value("uid", "")},
                    {"index", 0},
                    {"flag", "0"}};
        if (auto user = c.db.get("user", a.value("uid", ""))) out["user"] = userRow(c, *user);
        answers.push_back(out);
    }
    std::string name;
    json ids = q.value("askers", json::array());
    if (!ids.empty()) {
        // The last id is the person who first asked: ask starts the list with them and alsoAsk
        // puts later askers at the front. Adding askers at the end would show the wrong name.
        if (auto first = c.db.get("user", ids.back().get<std::string>())) name = str(*first, "name");
    }
    return {{"id", str(q, "id")},
            {"themeId", str(q, "themeId")},
            {"content", str(q, "content")},
            {"amountAsker", ids.size()},
            {"amountReply", answers.size()},
            {"time", q["time"]},
            {"name", name},
            {"alsoAskers", askers},
            {"arkerUIds", ids},
            {"replies", answers}};
}

// Without full, the theme carries only its counts and pictures; with it, the first replies and the
// questions are loaded too, which costs more lookups.
json themeOut(Ctx& c, const json& theme, bool canInteract, bool full) {
    int64_t count = themeReplyCount(c, str(theme, "id"));
    json out = {{"id", str(theme, "id")},
                {"title", str(theme, "title")},
                {"content", str(theme, "content")},
                {"pmId", str(theme, "pmId")},
                {"time", theme["time"]},
                {"amountNewReply", newReplies(c, theme, count)},
                {"amountReply", count},
                {"canInteracts", canInteract ? 1 : 0},
                {"image", imagesOut(theme.value("images", json::array()), false)},
                {"smallImage", imagesOut(theme.value("images", json::array()), true)}};
    if (full) {
        auto replies = themeReplies(c, str(theme, "id"));
        json first = json::array();
        // These are the 15 oldest replies the viewer sees; listReplies gives later ones, by time.
        for (size_t i = 0; i < replies.size() && i < 15; ++i) first.push_back(themeReplyOut(c, replies[i]));
        out["replies"] = first;
        json questions = json::array();
        auto asked = c.db.find("tquestion", "themeId", str(theme, "id"));
        for (auto it = asked.rbegin(); it != asked.rend(); ++it) questions.push_back(questionOut(c, *it));
        out["questions"] = questions;
    }
    return out;
}

// Themes come in the order of themeIds, the order they were published in. An id whose theme is not
// found is skipped, so the result can be shorter than that list.
std::vector<json> themesOf(Ctx& c, const json& meeting) {
    std::vector<json> out;
    for (auto& id : strings(meeting.value("themeIds", json::array()))) {
        if (auto theme = c.db.get("theme", id)) out.push_back(*theme);
    }
    return out;
}

// A meeting has no pictures of its own: it shows those of its first theme that has any. If the
// first theme has none and the second has three, those three are returned; with none at all, an
// empty list.
json pictures(Ctx& c, const json& meeting, bool small) {
    for (auto& theme : themesOf(c, meeting)) {
        if (!theme.value("images", json::array()).empty()) return imagesOut(theme["images"], small);
    }
    return json::array();
}

// pastCount is the same for every item of one reply; it is passed in because only the caller knows
// the whole list. The reply total leaves out what the viewer reported, as themeReplyCount does.
json meetingItemOut(Ctx& c, const json& m, int64_t pastCount) {
    int64_t replies = 0;
    for (auto& theme : themesOf(c, m)) replies += themeReplyCount(c, str(theme, "id"));
    json out = {{"id", str(m, "id")},
                {"time", m["time"]},
                {"title", str(m, "title")},
                {"articleId", str(m, "articleId")},
                {"content", str(m, "content")},
                {"type", 1},
                {"amountReplyMsg", replies},
                {"amountHisPM", pastCount},
                {"liveDays", 0},
                {"curStatus", meetingStatus(m, c.now)},
                {"startTime", m["startTime"]},
                {"image", pictures(c, m, false)},
                {"smallImage", pictures(c, m, true)}};
    if (auto user = c.db.get("user", str(m, "authorId"))) out["user"] = userRow(c, *user);
    return out;
}

// The gate for handlers that take a meeting id: a missing meeting is refused first, then a viewer
// who is not in it. The result is a copy, so a handler that changes it must put it back.
json meetingFor(Ctx& c, const std::string& id) {
    auto meeting = c.db.get("meeting", id);
    if (!meeting) refuse(codes::deleted, kMeetingDeleted);
    if (!inMeeting(c, *meeting, c.me)) noRight("您不在这次家长会的范围内");
    return *meeting;
}

// The same gate for a theme, reached through the meeting it belongs to. The theme is returned and
// the meeting handed over through the reference, which is set only after the checks have passed.
json themeFor(Ctx& c, const std::string& id, json& meeting) {
    auto theme = c.db.get("theme", id);
    if (!theme) refuse(codes::deleted, "该主题已被删除");
    auto found = c.db.get("meeting", str(*theme, "pmId"));
    if (!found) refuse(codes::deleted, kMeetingDeleted);
    if (!inMeeting(c, *found, c.me)) noRight("您不在这次家长会的范围内");
    meeting = *found;
    return *theme;
}

json questionFor(Ctx& c, const std::string& id, json& meeting) {
    auto q = c.db.get("tquestion", id);
    if (!q) refuse(codes::notFound, "问题不存在");
    // Called for its refusals and to fill meeting; the theme it returns is not needed.
    themeFor(c, str(*q, "themeId"), meeting);
    return *q;
}

// With classObjId the list covers that one class, otherwise whatever meetingsOf finds for the
// viewer. The meetings are sorted into three groups by their status at the time of the request.
json list(Ctx& c) {
    std::string cls = c.opt("classObjId");
    auto mine = memberClassIds(c, c.me);
    if (!cls.empty() && std::find(mine.begin(), mine.end(), cls) == mine.end()) noRight("您不是该班级的成员");
    std::vector<json> current, future, past;
    int64_t unread = 0;
    // For a single class the rows come straight from its key, without inMeeting: the viewer was
    // just found to be a member of that class.
    for (auto& m : cls.empty() ? meetingsOf(c, c.me) : c.db.find("meeting", "classIds", cls)) {
        int status = meetingStatus(m, c.now);
        (status == 1 ? future : status == 2 ? current : past).push_back(m);
        // Unread meetings are counted over the three groups together, past ones included.
        if (!contains(m.value("readers", json::array()), c.uid())) ++unread;
    }
    // Builds a comparison for std::sort from a field name and a direction; a meeting without the
    // field counts as 0.
    auto byTime = [](const char* key, bool descending) {
        return [key, descending](const json& a, const json& b) {
            return descending ? a.value(key, int64_t{0}) > b.value(key, int64_t{0})
                              : a.value(key, int64_t{0}) < b.value(key, int64_t{0});
        };
    };
    std::sort(current.begin(), current.end(), byTime("time", true));
    std::sort(past.begin(), past.end(), byTime("time", true));
    // Coming meetings are ordered by when they start, the soonest first, while the other two
    // groups go by when they were published, the latest first.
    std::sort(future.begin(), future.end(), byTime("startTime", false));
    auto pastCount = static_cast<int64_t>(past.size());
    auto items = [&](const std::vector<json>& rows) {
        json out = json::array();
        for (auto& m : rows) out.push_back(meetingItemOut(c, m, pastCount));
        return out;
    };
    return {{"PMStatus", items(current)},
            {"willPMStatus", items(future)},
            {"hisPMStatus", items(past)},
            {"amountHisPM", pastCount},
            {"existsUnread", unread}};
}

json get(Ctx& c) {
    json meeting = meetingFor(c, c.text("pmId"));
    // The reply is built before the marks below are saved, so it still shows the meeting as it
    // was: unread if it was unread, with the new replies counted. Building it later would always
    // show it as read.
    json out = meetingTopicOut(c, meeting, true);
    // Opening a meeting reads it: its unread mark and the themes' new-reply badges go.
    addUnique(meeting["readers"], c.uid());
    c.db.put("meeting", meeting);
    for (auto& theme : themesOf(c, meeting)) {
        // Stores the same count that newReplies later subtracts: the replies this viewer can see,
        // not the theme's full number.
        theme["seen"][c.uid()] = themeReplyCount(c, str(theme, "id"));
        c.db.put("theme", theme);
    }
    return {{"pm", out}};
}

json getTheme(Ctx& c) {
    json meeting;
    json theme = themeFor(c, c.text("themeId"), meeting);
    // Interaction is simply true here, since themeFor has already refused anyone outside the
    // meeting. Unlike get, this leaves the seen counts as they are.
    return {{"theme", themeOut(c, theme, true, true)}};
}

json meetingsSignIn(Ctx& c) {
    json meeting = meetingFor(c, c.text("id"));
    if (isStaff(c.me)) noRight("老师无需签到");
    // A second sign-in is refused rather than ignored, so the publisher is not notified twice for
    // the same parent.
    if (contains(meeting["signIns"], c.uid())) noRight("您已经签到过了");
    addUnique(meeting["signIns"], c.uid());
    c.db.put("meeting", meeting);
    notify(c, str(meeting, "authorId"), 17, str(meeting, "id"), str(c.me, "name") + "已签到", str(meeting, "title"));
    return json::object();
}

// Only the publisher may delete; being on the staff is not enough. Themes, replies and questions
// are rows of their own, so they have to be erased here one by one.
json removeMeeting(Ctx& c) {
    auto meeting = c.db.get("meeting", c.text("id"));
    if (!meeting) refuse(codes::deleted, kMeetingDeleted);
    if (str(*meeting, "authorId") != c.uid()) noRight("只有发布者可以删除");
    for (auto& themeId : strings(meeting->value("themeIds", json::array()))) {
        c.db.erase("theme", themeId);
        // find returns a finished list, so erasing rows inside the loop does not disturb it.
        for (auto& r : c.db.find("treply", "themeId", themeId)) c.db.erase("treply", str(r, "id"));
        for (auto& q : c.db.find("tquestion", "themeId", themeId)) c.db.erase("tquestion", str(q, "id"));
    }
    // The meeting goes last: its themeIds are the way to everything erased above.
    c.db.erase("meeting", str(*meeting, "id"));
    return json::object();
}

// The parents a meeting is for who have not signed in.
std::vector<json> unsignedParents(Ctx& c, const json& meeting) {
    // Its classes' families, the invited and the publisher: nobody else can be in it.
    auto people = classPeople(c, strings(meeting.value("classIds", json::array())));
    for (auto& uid : strings(meeting.value("invitees", json::array()))) people.push_back(uid);
    people.push_back(str(meeting, "authorId"));
    // The set drops repeats: a parent who is both invited and in one of the classes is listed
    // once.
    std::set<std::string> ids(people.begin(), people.end());
    // The id is kept as a number beside the account because the set orders ids as text, with "10"
    // before "9".
    std::vector<std::pair<int64_t, json>> found;
    for (auto& uid : ids) {
        if (contains(meeting.value("signIns", json::array()), uid)) continue;
        auto user = c.db.get("user", uid);
        // The names gathered above are only candidates. Staff do not sign in, and inMeeting
        // decides for the rest, so the list follows the same rule as access to the meeting.
        if (user && !isStaff(*user) && inMeeting(c, meeting, *user)) found.emplace_back(std::stoll(uid), *user);
    }
    // In the order the accounts were made.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<json> out;
    for (auto& [number, user] : found) out.push_back(std::move(user));
    return out;
}

json listUnsigned(Ctx& c) {
    json meeting = meetingFor(c, c.text("pmId"));
    json out = json::array();
    for (auto& user : unsignedParents(c, meeting)) out.push_back(userRow(c, user));
    return {{"user", out}};
}

// statusId carries the meeting's id.
json remind(Ctx& c) {
    json meeting = meetingFor(c, c.text("statusId"));
    std::string uid = c.text("uId");
    auto parents = unsignedParents(c, meeting);
    // The person must be in the list that listUnsigned shows, so staff, outsiders and parents who
    // have signed in cannot be sent a reminder.
    bool waiting = std::any_of(parents.begin(), parents.end(), [&](const json& u) { return str(u, "id") == uid; });
    if (!waiting) refuse(codes::notFound, "该家长已签到或不在这次家长会的范围内");
    notify(c, uid, 16, str(meeting, "id"), "请及时签到：" + str(meeting, "title"), str(meeting, "title"));
    return json::object();
}

// Reads on through a theme's replies, oldest first: those later than "time", up to size. With
// replies at 100, 200 and 300, a time of 100 and a size of 1 give the one at 200.
json listReplies(Ctx& c) {
    json meeting;
    json theme = themeFor(c, c.text("themeId"), meeting);
    // Without a time the cursor is the smallest number, so reading starts at the first reply.
    int64_t cursor = c.optNum("time", INT64_MIN);
    int64_t size = c.optNum("size", 15, 1, 100);
    if (size <= 0 || size > 100) refuse(codes::badParams, "参数size超出范围");
    json out = json::array();
    for (auto& r : themeReplies(c, str(theme, "id"))) {
        if (static_cast<int64_t>(out.size()) >= size) break;
        if (r.value("time", int64_t{0}) > cursor) out.push_back(themeReplyOut(c, r));
    }
    return {{"replies", out}};
}

// Text made only of spaces, line breaks and tabs counts as empty. Anything else is returned as
// sent, untrimmed.
std::string nonEmpty(Ctx& c, const char* key) {
    std::string content = c.text(key);
    if (content.find_first_not_of(" \n\t") == std::string::npos) refuse(codes::badParams, "内容不能为空");
    return content;
}

// The writer's seen count goes up by one instead of being set to the total, so replies by others
// that they have not read stay new. With 5 replies and 3 seen, their own reply makes it 6 and 4:
// still 2 new.
json replyToTheme(Ctx& c) {
    std::string content = nonEmpty(c, "content");
    json meeting;
    json theme = themeFor(c, c.text("themeId"), meeting);
    json reply = {{"id", c.db.nextId()}, {"themeId", str(theme, "id")}, {"content", content},
                  {"time", c.now},       {"authorId", c.uid()},         {"reporters", json::array()}};
    c.db.put("treply", reply);
    // The writer has seen their own reply.
    theme["seen"][c.uid()] = theme.value("seen", json::object()).value(c.uid(), int64_t{0}) + 1;
    c.db.put("theme", theme);
    return {{"reply", themeReplyOut(c, reply)}};
}

// The reply may be named by replyId or by statusId. A report hides it from the reporter alone:
// themeReplies and themeReplyCount leave it out for them, and other viewers still see it.
json reportThemeReply(Ctx& c) {
    std::string id = c.has("replyId") ? c.text("replyId") : c.text("statusId");
    auto reply = c.db.get("treply", id);
    if (!reply) refuse(codes::notFound, "内容不存在");
    json meeting;
    // Called only for its refusals: the reporter must be in the meeting the reply belongs to.
    themeFor(c, str(*reply, "themeId"), meeting);
    if (str(*reply, "authorId") == c.uid()) noRight("不能举报自己的内容");
    if (contains((*reply)["reporters"], c.uid())) noRight("您已经举报过了");
    addUnique((*reply)["reporters"], c.uid());
    c.db.put("treply", *reply);
    return json::object();
}

json alsoAsk(Ctx& c) {
    json meeting;
    json q = questionFor(c, c.text("themeQuestionId"), meeting);
    if (contains(q["askers"], c.uid())) noRight("您已经问过了");
    // New askers go to the front, which keeps the first asker last, where questionOut looks for
    // the name.
    q["askers"].insert(q["askers"].begin(), c.uid());
    c.db.put("tquestion", q);
    return json::object();
}

json getQuestion(Ctx& c) {
    json meeting;
    json q = questionFor(c, c.text("themeQuestionId"), meeting);
    json out = questionOut(c, q);
    std::string answer;
    for (auto& a : q.value("answers", json::array())) {
        // The loop does not stop at the first match: answers are added at the end, so someone who
        // answered twice gets their latest one. For a viewer who has not answered, the text stays
        // empty.
        if (a.value("uid", "") == c.uid()) answer = a.value("content", "");
    }
    out["answer"] = answer;
    return {{"question", out}};
}

// Questions are for parents; staff answer them. The asker starts the list of askers, which makes
// them the one questionOut names and one of those told when an answer comes.
json ask(Ctx& c) {
    if (isStaff(c.me)) noRight("只有家长可以提问");
    std::string content = nonEmpty(c, "content");
    json meeting;
    json theme = themeFor(c, c.text("themeId"), meeting);
    json q = {{"id", c.db.nextId()}, {"themeId", str(theme, "id")},      {"content", content},
              {"time", c.now},       {"askers", json::array({c.uid()})}, {"answers", json::array()}};
    c.db.put("tquestion", q);
    // The notice goes to the meeting's publisher and carries the meeting's id, not the question's.
    notify(c, str(meeting, "authorId"), 18, str(meeting, "id"), content, str(theme, "title"));
    return {{"question", questionOut(c, q)}};
}

json answer(Ctx& c) {
    if (!isStaff(c.me)) noRight("只有老师可以回答");
    std::string content = nonEmpty(c, "content");
    json meeting;
    json q = questionFor(c, c.text("themeQuestionId"), meeting);
    // An answer is added, not replaced, so a question can hold several, also from the same
    // teacher.
    q["answers"].push_back({{"id", c.db.nextId()}, {"uid", c.uid()}, {"content", content}, {"time", c.now}});
    c.db.put("tquestion", q);
    // Those who joined through alsoAsk are told of the answer as well as the first asker.
    for (auto& asker : strings(q["askers"])) notify(c, asker, 18, str(meeting, "id"), content, str(q, "content"));
    return json::object();
}

// The text is sent only with a single subject; the list does without it. s is const, so its "time"
// must be present.
json subjectOut(const json& s, bool detail) {
    json out = {{"id", str(s, "id")},
                {"articleId", str(s, "articleId")},
                {"title", str(s, "title")},
                {"time", s["time"]},
                {"type", 1},
                {"image", imagesOut(s.value("images", json::array()), false)},
                {"smallImage", imagesOut(s.value("images", json::array()), true)}};
    if (detail) out["content"] = str(s, "content");
    return out;
}

json subjects(Ctx& c) {
    json out = json::array();
    for (auto& s : c.db.all("subject")) out.push_back(subjectOut(s, false));
    return {{"subjects", out}};
}

json meetingsSubject(Ctx& c) { return {{"subject", subjectOut(must(c, "subject", c.text("id"), "主题不存在"), true)}}; }

// Lists a child's or a person's meetings in two groups, signed in and not. With a non-empty sId it
// is about the child's parents, otherwise about the user uId names, or the viewer when it names
// none.
json personMeetings(Ctx& c) {
    int64_t size = c.optNum("size", 10, 1, 100);
    if (size <= 0 || size > 100) refuse(codes::badParams, "参数size超出范围");
    int64_t cursor = c.optNum("timestamp", INT64_MAX);
    std::vector<std::string> people;
    std::vector<json> audience;
    if (c.has("sId") && !c.text("sId").empty()) {
        auto student = must(c, "student", c.text("sId"), "学生不存在");
        // The father comes first, and that matters: the first person found is the one whose
        // unsigned meetings are listed. The mother takes that place only when the child has no
        // father on record.
        for (const char* key : {"fatherId", "motherId"}) {
            if (!str(student, key).empty()) people.push_back(str(student, key));
        }
    } else {
        std::string uid = c.opt("uId");
        people.push_back(uid.empty() ? c.uid() : uid);
    }
    json signedIn = json::array(), notSigned = json::array();
    // The target may be missing, and then nothing can be listed as not signed in.
    auto target = c.db.get("user", people.empty() ? "" : people.front());
    // Only the meetings these people signed in to, and those the first of them is in.
    std::vector<json> all;
    std::set<std::string> seen;
    auto add = [&](json& m) {
        // Only repeats are dropped here; whether the viewer may see a meeting is checked in the
        // loop below.
        if (seen.insert(str(m, "id")).second) all.push_back(std::move(m));
        return true;
    };
    for (auto& p : people) c.db.each("meeting", "signIns", p, add);
    // Staff do not sign in to meetings, so none is gathered for them as missed.
    if (target && !isStaff(*target)) {
        for (auto& m : meetingsOf(c, *target)) add(m);
    }
    // Latest first, so that each group fills with the most recent meetings before the cursor. A
    // client reads further back by sending an earlier timestamp.
    std::sort(all.begin(), all.end(), [](const json& a, const json& b) { return a["time"] > b["time"]; });
    for (auto& m : all) {
        // Only the meetings the viewer may open.
        if (m.value("time", int64_t{0}) >= cursor || !inMeeting(c, m, c.me)) continue;
        // One parent is enough: a meeting the mother signed in to counts as signed in for the
        // child even if the father did not.
        bool any = std::any_of(people.begin(), people.end(),
                               [&](const std::string& p) { return contains(m.value("signIns", json::array()), p); });
        // Each group has its own limit, so a size of 10 can return up to 20 meetings. The loop
        // runs on when one group is full because the other may still have room; a meeting of the
        // full group is then passed over.
        if (any && static_cast<int64_t>(signedIn.size()) < size) {
            signedIn.push_back(meetingTopicOut(c, m, false));
        } else if (!any && target && !isStaff(*target) && inMeeting(c, m, *target) &&
                   static_cast<int64_t>(notSigned.size()) < size) {
            notSigned.push_back(meetingTopicOut(c, m, false));
        }
    }
    return {{"signInPM", signedIn}, {"unSignInPM", notSigned}};
}

// No class travels with a meeting: it belongs to the classes whose people were chosen. A
// parent's children's classes that the publisher reaches tell which; a parent with children in
// several of them picks none (her invitation reminds her), so that a mother of two does not
// carry a meeting into her other child's class. A class is chosen when some invited parent
// is of it alone. A meeting for nobody in particular is for the publisher's own classes.
json classesChosen(Ctx& c, const json& invitees) {
    auto reach = memberClassIds(c, c.me);
    if (invitees.empty()) {
        const int role = c.me.value("role", 0);
        // Roles 2 and 3 use the classes stored on their own account; other roles use whatever
        // classes they reach.
        return role == 2 || role == 3 ? c.me.value("classes", json::array()) : json(reach);
    }
    json classes = json::array();
    for (auto& uid : strings(invitees)) {
        auto user = c.db.get("user", uid);
        // Invited staff are in the meeting by invitation but have no say in its classes.
        if (!user || isStaff(*user)) continue;
        std::vector<std::string> theirs;
        for (auto& cid : memberClassIds(c, *user)) {
            if (std::find(reach.begin(), reach.end(), cid) != reach.end()) theirs.push_back(cid);
        }
        // Say the publisher reaches classes A and B. A parent with children in both adds nothing,
        // and a parent with a child only in B adds B, so the meeting belongs to B.
        if (theirs.size() == 1) addUnique(classes, theirs.front());
    }
    // This can be empty. The meeting is then open only to its publisher and those invited, through
    // the first test of inMeeting.
    return classes;
}

// The form brings the meeting as JSON in "pm" and the photos as file parts. The fields are checked
// first, then the photos and themes are saved, then the meeting, and the notices are sent last.
json meetingsPublish(Ctx& c) {
    if (!isStaff(c.me)) noRight("只有老师可以发布家长会");
    json fields = parseOutside(c.text("pm"));
    if (!fields.is_object()) refuse(codes::badParams, "参数pm格式不正确");
    // A missing or null field reads as empty text, so optional fields need no test of their own; a
    // value of another type is refused.
    auto textOf = [&](const json& object, const char* key) {
        auto it = object.find(key);
        if (it == object.end() || it->is_null()) return std::string();
        if (!it->is_string()) refuse(codes::badParams, std::string("参数") + key + "格式不正确");
        return it->get<std::string>();
    };
    // Unlike the texts, a time has to be there: a missing field, something that is not a number
    // and a number wholeNumber turns down are all refused.
    auto timeOf = [&](const char* key) {
        auto it = fields.find(key);
        auto whole = it != fields.end() && it->is_number() ? wholeNumber(it->get<double>()) : std::nullopt;
        if (!whole) refuse(codes::badParams, std::string("参数") + key + "应为数字");
        return *whole;
    };
    std::string title = textOf(fields, "title");
    if (title.empty()) refuse(codes::badParams, "标题不能为空");
    json themes = fields.value("themes", json::array());
    // The array test must come first, since size() also answers for other values: a plain number
    // has size 1.
    if (!themes.is_array() || themes.empty() || themes.size() > 10) refuse(codes::badParams, "请添加1到10个主题");
    json invitees = json::array();
    std::set<std::string> invited;  // a repeated invitee is looked up once
    for (auto& uid : fields.value("uids", json::array())) {
        if (!uid.is_string()) refuse(codes::badParams, "参数uids格式不正确");
        if (!invited.insert(uid.get<std::string>()).second) continue;
        auto invitee = c.db.get("user", uid.get<std::string>());
        if (!invitee) refuse(codes::notFound, "邀请的用户不存在");
        // Each invitee must be someone the publisher may call, so inviting does not reach further
        // than canCall does.
        if (!canCall(c, c.me, *invitee)) noRight("只能邀请您班级的老师和家长");
        addUnique(invitees, uid.get<std::string>());
    }
    json classes = classesChosen(c, invitees);
    std::map<std::string, const Upload*> files;
    for (auto& file : c.files) {
        // Photos are found by file name, and of two with the same name the later one is used. The
        // pointers lead into c.files, which must stay unchanged until the photos are saved.
        if (file.name == "images") files[file.filename] = &file;
    }
    // The photos a theme names: file names, comma-separated.
    auto photoNames = [&](const json& theme) {
        std::vector<std::string> names;
        // Empty names between commas are dropped, so "a.jpg,,b.jpg" gives two names. Spaces are
        // kept: a name has to match its file name exactly.
        std::stringstream list(textOf(theme, "images"));
        for (std::string name; std::getline(list, name, ',');) {
            if (!name.empty()) names.push_back(name);
        }
        return names;
    };
    // A photo that no theme names would be decoded for nothing: the form is refused before
    // any photo is.
    std::set<std::string> named;
    for (auto& entry : themes) {
        // Checked here for the whole list, so the second loop over the themes can read its entries
        // as objects.
        if (!entry.is_object()) refuse(codes::badParams, "参数themes格式不正确");
        for (auto& name : photoNames(entry)) named.insert(name);
    }
    for (auto& [name, file] : files) {
        if (!named.contains(name)) refuse(codes::badParams, "图片" + name + "不属于任何主题");
    }
    // The publisher starts out among the readers, so their own meeting does not count as unread.
    // The times are read here, before the loop below, so a bad one is refused before a photo is
    // saved.
    json meeting = {{"id", c.db.nextId()},
                    {"title", title},
                    {"content", textOf(fields, "content")},
                    {"time", c.now},
                    {"startTime", timeOf("startTime")},
                    {"endTime", timeOf("endTime")},
                    {"authorId", c.uid()},
                    {"classIds", classes},
                    {"invitees", invitees},
                    {"signIns", json::array()},
                    {"readers", json::array({c.uid()})},
                    {"themeIds", json::array()},
                    {"source", 0},
                    {"articleId", ""},
                    {"schoolId", str(c.me, "schoolId")},
                    {"fromZez", c.opt("fromZez") == "true"}};
    for (auto& entry : themes) {
        json theme = {{"id", c.db.nextId()},
                      {"pmId", str(meeting, "id")},
                      {"title", textOf(entry, "title")},
                      {"content", textOf(entry, "content")},
                      {"time", c.now},
                      {"articleId", textOf(entry, "articleId")},
                      {"images", json::array()},
                      {"seen", json::object()}};
        if (str(theme, "title").empty()) refuse(codes::badParams, "主题标题不能为空");
        for (auto& name : photoNames(entry)) {
            auto file = files.find(name);
            if (file == files.end()) refuse(codes::badParams, "缺少主题图片" + name);
            json image = saveUpload(c, *file->second, "meeting");
            // The photo serves as its own small version too. The right side is copied before the
            // new key is made, so the inner picture has no "small" of its own.
            image["small"] = image;
            theme["images"].push_back(image);
        }
        // The meeting takes the first article id its themes offer: with "", "8" and "9" it becomes
        // "8".
        if (meeting["articleId"] == "") meeting["articleId"] = str(theme, "articleId");
        meeting["themeIds"].push_back(str(theme, "id"));
        c.db.put("theme", theme);
    }
    // Stored after its themes, so a meeting that can be found has its themes in place.
    c.db.put("meeting", meeting);
    // Only the people invited by name are notified here; families who belong through a class get
    // no notice from this step.
    for (auto& uid : strings(invitees)) notify(c, uid, 21, str(meeting, "id"), title, "");
    return {{"pm", meetingTopicOut(c, meeting, true)}};
}

}  // namespace

// Both ends belong to the meeting: with a start of 100 and an end of 200, 99 gives 1, 100 and 200
// give 2, and 201 gives 4. The number 3 is not used, and code that compares with 4 relies on that.
int meetingStatus(const json& meeting, int64_t now) {
    if (now < meeting.value("startTime", int64_t{0})) return 1;
    if (now > meeting.value("endTime", int64_t{0})) return 4;
    return 2;
}

// The one rule for who is in a meeting: its publisher, the invited, and the people of its classes.
// Lists, access checks and sign-in reminders rest on it, so a change here moves them together.
bool inMeeting(Ctx& c, const json& meeting, const json& user) {
    std::string uid = str(user, "id");
    if (str(meeting, "authorId") == uid || contains(meeting.value("invitees", json::array()), uid)) return true;
    return inClasses(c, user, meeting.value("classIds", json::array()));
}

// Counts what still waits for the user's sign-in: meetings not yet ended, including those that
// have not begun. Staff do not sign in, so theirs is 0.
int64_t unsignedMeetings(Ctx& c, const json& user) {
    if (isStaff(user)) return 0;
    int64_t count = 0;
    for (auto& meeting : meetingsOf(c, user)) {
        if (meetingStatus(meeting, c.now) != 4 && !contains(meeting.value("signIns", json::array()), str(user, "id"))) {
            ++count;
        }
    }
    return count;
}

// The number means different things: for staff the meetings they published, for parents those they
// signed in to.
int64_t meetingCount(Ctx& c, const json& user) {
    return c.db.count("meeting", isStaff(user) ? "authorId" : "signIns", str(user, "id"));
}

json meetingTopicOut(Ctx& c, const json& m, bool detail) {
    // The null test stands first so that inMeeting is not asked about a viewer who has no account.
    bool interact = !c.me.is_null() && inMeeting(c, m, c.me);
    int status = meetingStatus(m, c.now);
    auto themes = themesOf(c, m);
    int64_t replies = 0, fresh = 0;
    json themeList = json::array();
    // The loop runs even without detail because the totals need each theme's counts. The themes
    // themselves are sent only with detail, and without their replies and questions, which
    // getTheme loads.
    for (auto& theme : themes) {
        int64_t count = themeReplyCount(c, str(theme, "id"));
        replies += count;
        fresh += newReplies(c, theme, count);
        if (detail) themeList.push_back(themeOut(c, theme, interact, false));
    }
    // Staff are shown as signed in, in line with meetingsSignIn, which turns them away.
    bool signedIn = !c.me.is_null() && (isStaff(c.me) || contains(m.value("signIns", json::array()), c.uid()));
    json out = {{"id", str(m, "id")},
                {"title", str(m, "title")},
                {"content", str(m, "content")},
                {"time", m["time"]},
                {"updateTime", m["time"]},
                {"type", "1"},
                {"source", m.value("source", 0)},
                {"articleId", str(m, "articleId")},
                {"amountReplyMsg", replies},
                {"amountPraise", 0},
                {"amountNewReply", fresh},
                {"isPraise", "0"},
                {"isRead", flagText(!c.me.is_null() && contains(m.value("readers", json::array()), c.uid()))},
                {"canInteracts", flagText(interact)},
                {"isSignIn", signedIn ? 1 : 0},
                {"existsImage", pictures(c, m, false).empty() ? 0 : 1},
                {"curStatus", status},
                {"statusStr", statusText(status)},
                {"startTime", m["startTime"]},
                {"endTime", m["endTime"]},
                {"liveDays", 0},
                {"grades", json::array()},
                {"flag", "0"},
                {"uId", str(m, "authorId")},
                {"schId", str(m, "schoolId")},
                {"image", pictures(c, m, false)},
                {"smallImage", pictures(c, m, true)}};
    if (auto user = c.db.get("user", str(m, "authorId"))) out["user"] = userRow(c, *user);
    if (detail) {
        out["themes"] = themeList;
        json signers = json::array();
        for (auto& uid : strings(m.value("signIns", json::array()))) {
            // Someone who signed in but whose account is not found is left out of this list,
            // though their id stays in signIns.
            if (auto user = c.db.get("user", uid)) signers.push_back(userRow(c, *user));
        }
        out["signInUsers"] = signers;
    }
    return out;
}

// The "images" given to pm/publish.do is also the part name meetingsPublish collects its photos
// by, so both must change together.
void addMeetingRoutes(Routes& routes) {
    routes["pm/list.do"] = {list};
    routes["pm/get.do"] = {get};
    routes["theme/get.do"] = {getTheme};
    routes["pm/signIn.do"] = {meetingsSignIn};
    routes["pm/del.do"] = {removeMeeting};
    routes["pm/listUnSignInUser.do"] = {listUnsigned};
    routes["message/remindSignIn.do"] = {remind};
    routes["theme/listReplies.do"] = {listReplies};
    routes["theme/reply.do"] = {replyToTheme};
    routes["theme/report.do"] = {reportThemeReply};
    routes["theme/alsoAsk.do"] = {alsoAsk};
    routes["theme/getThemeQuestion.do"] = {getQuestion};
    routes["theme/ask.do"] = {ask};
    routes["theme/answer.do"] = {answer};
    routes["cms/meetingSubject/list.do"] = {subjects};
    routes["cms/meetingSubject/get.do"] = {meetingsSubject};
    routes["pm/p/list.do"] = {personMeetings};
    routes["pm/publish.do"] = {meetingsPublish, false, "images", kMaxFormFiles};
}

}  // namespace tolvane_server
