// The campus feed, topics, ready-made topics, the school page and the expert questions.
#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <set>

#include "Input.h"
#include "Model.h"
#include "Rights.h"

namespace tolvane_server {

namespace {

const std::string kTopicDeleted = "该分享已被删除";

// The account's own schoolId wins. Without one, the first of its classes that still exists
// decides, even when that class names no school. The empty answer means no school, and callers
// test for it before they build a key from it.
std::string schoolOf(Ctx& c, const json& user) {
    std::string school = str(user, "schoolId");
    if (!school.empty()) return school;
    for (auto& cid : memberClassIds(c, user)) {
        if (auto cls = c.db.get("class", cid)) return str(*cls, "schoolId");
    }
    return "";
}

// What the viewer may read of the topics, whichever road they came by.
std::vector<json> readable(Ctx& c, std::vector<json> topics) {
    std::erase_if(topics, [&](const json& t) { return !canReadTopic(c, t); });
    return topics;
}

// Newest first by last activity, then by id; rows strictly after the cursor.
json page(Ctx& c, std::vector<json> topics, const char* timeKey, bool withId, int64_t size) {
    // Rights are applied before the rows are cut to a page, so topics the viewer cannot read leave
    // no holes in it.
    topics = readable(c, std::move(topics));
    // Ids are compared as numbers: as text, "9" would sort after "10". An id that is not a number
    // makes stoll throw.
    auto id = [](const json& t) { return std::stoll(str(t, "id")); };
    std::sort(topics.begin(), topics.end(), [&](const json& a, const json& b) {
        int64_t ta = a.value(timeKey, int64_t{0}), tb = b.value(timeKey, int64_t{0});
        return ta != tb ? ta > tb : id(a) > id(b);
    });
    int64_t cursor = c.optNum("timestamp", INT64_MAX);
    int64_t cursorId = withId ? c.optNum("statusId", INT64_MAX) : INT64_MAX;
    json out = json::array();
    for (auto& t : topics) {
        if (static_cast<int64_t>(out.size()) >= size) break;
        int64_t at = t.value(timeKey, int64_t{0});
        // With timestamp 500 and statusId 40, a row at 500 with id 39 passes and one with id 40 or
        // 41 does not. Without withId, rows at exactly 500 are left out. With withId but no
        // statusId, cursorId is the largest number, so rows at exactly 500 still pass.
        bool after = at < cursor || (at == cursor && withId && id(t) < cursorId);
        // INT64_MAX stands for a request without a cursor, which starts at the newest row.
        if (cursor != INT64_MAX && !after) continue;
        json row = topicOut(c, t, false);
        // A class status has no title of its own; the feed's one-line summary is its text.
        if (str(row, "title").empty()) row["title"] = str(row, "content");
        out.push_back(std::move(row));
    }
    return out;
}

// The same page read straight from the index, which already holds the topics newest first
// by last activity, then by id: only the rows up to the page's end are read.
json indexedPage(Ctx& c, const char* field, const std::vector<std::string>& values, int64_t size) {
    int64_t cursor = c.optNum("timestamp", INT64_MAX);
    int64_t cursorId = c.optNum("statusId", INT64_MAX);
    json out = json::array();
    // No values, such as a viewer who follows nobody, is an empty page and not a walk over the
    // index.
    if (values.empty()) return out;
    c.db.each("topic", field, values, [&](json& t) {
        if (static_cast<int64_t>(out.size()) >= size) return false;
        // Returning true passes over the row and goes on. Flagged and unreadable topics are
        // dropped before they count towards the size, so the walk continues until enough readable
        // rows are found or the index ends.
        if (t.value("flag", false) || !canReadTopic(c, t)) return true;
        int64_t at = t.value("updateTime", int64_t{0});
        bool after = at < cursor || (at == cursor && std::stoll(str(t, "id")) < cursorId);
        if (cursor != INT64_MAX && !after) return true;
        json row = topicOut(c, t, false);
        if (str(row, "title").empty()) row["title"] = str(row, "content");
        out.push_back(std::move(row));
        return true;
    });
    return out;
}

// The meetings the viewer is in of these classes, and with a school, the viewer's own and
// invited meetings of that school (a principal's meeting names no class), as the feed shows
// them beside the topics: by the same cursor and order (newest first, then by id), at most
// `size` after the cursor. With `listed`, the same walk also notes every one of them, whatever
// the cursor, so that a list can count them.
json meetingRows(Ctx& c, const std::vector<std::string>& classIds, const std::string& school, int64_t size,
                 std::set<std::string>* listed = nullptr) {
    int64_t cursor = c.optNum("timestamp", INT64_MAX);
    int64_t cursorId = c.optNum("statusId", INT64_MAX);
    // The key of time and id gives the order and also removes duplicates: a meeting reached
    // through its class, its author and its invitees lands on one entry. The last entry is the
    // oldest one kept.
    std::map<std::pair<int64_t, int64_t>, json, std::greater<>> found;  // newest first
    auto walk = [&](const json& m, bool ofSchool) {
        int64_t at = m.value("time", int64_t{0}), id = std::stoll(str(m, "id"));
        // With size 2 and (900, 7) and (800, 5) kept, a meeting at (800, 4) is too old, while one
        // at (850, 9) still goes in and pushes (800, 5) out below.
        bool full = static_cast<int64_t>(found.size()) >= size && std::pair{at, id} < found.rbegin()->first;
        // A page alone stops at the first meeting too old for it; a count walks on.
        if (full && !listed) return false;
        // The walks by author and invitee cross schools, so their meetings are held against the
        // wanted school; those found by class need no such test. Being in the meeting is required
        // on either road.
        if ((ofSchool && str(m, "schoolId") != school) || !inMeeting(c, m, c.me)) return true;
        // Noted before the cursor is looked at, so the count stays the same from one page to the
        // next. The set keeps a meeting found by two walks from counting twice.
        if (listed) listed->insert(str(m, "id"));
        bool after = at < cursor || (at == cursor && id < cursorId);
        if (full || (cursor != INT64_MAX && !after)) return true;
        found.emplace(std::pair{at, id}, m);
        if (static_cast<int64_t>(found.size()) > size) found.erase(std::prev(found.end()));
        return true;
    };
    // The three walks fill the same map one after another. Stopping a walk early is right only
    // because each brings its meetings newest first; the next walk starts again from its own
    // newest.
    if (!classIds.empty()) c.db.each("meeting", "classIds", classIds, [&](json& m) { return walk(m, false); });
    if (!school.empty()) {
        c.db.each("meeting", "authorId", c.uid(), [&](json& m) { return walk(m, true); });
        c.db.each("meeting", "invitees", c.uid(), [&](json& m) { return walk(m, true); });
    }
    json out = json::array();
    for (auto& [key, m] : found) out.push_back(meetingTopicOut(c, m, false));
    return out;
}

// Two pages of rows, each newest first by last activity and then by id, as one page of `size`.
json mergedPage(const json& topics, const json& meetings, int64_t size) {
    auto newer = [](const json& a, const json& b) {
        int64_t ta = a.value("updateTime", int64_t{0}), tb = b.value("updateTime", int64_t{0});
        return ta != tb ? ta > tb : std::stoll(str(a, "id")) > std::stoll(str(b, "id"));
    };
    json out = json::array();
    size_t t = 0, m = 0;
    while (static_cast<int64_t>(out.size()) < size && (t < topics.size() || m < meetings.size())) {
        // A meeting goes first when the topics have run out or it is strictly newer; otherwise the
        // topic does. Topics at 90 and 70 with a meeting at 80 and size 2 give 90, 80. Both inputs
        // must already be sorted and hold up to `size` rows after the same cursor, or the merged
        // page would miss rows.
        bool takeMeeting = t == topics.size() || (m < meetings.size() && newer(meetings[m], topics[t]));
        out.push_back(takeMeeting ? meetings[m++] : topics[t++]);
    }
    return out;
}

std::vector<std::string> classesOfSchool(Ctx& c, const std::string& school) {
    std::vector<std::string> ids;
    // An empty school answers no classes, where a lookup would match classes that have no school
    // set.
    if (school.empty()) return ids;
    for (auto& cls : c.db.find("class", "schoolId", school)) ids.push_back(str(cls, "id"));
    return ids;
}

// Loads the topics under one key whole and drops only the flagged ones. Reading rights are left to
// readable or page, which the callers run afterwards. feedBy needs the whole set for its count.
std::vector<json> visibleTopics(Ctx& c, const char* field, const std::string& value) {
    std::vector<json> rows;
    c.db.each("topic", field, value, [&](json& t) {
        if (!t.value("flag", false)) rows.push_back(std::move(t));
        return true;
    });
    return rows;
}

int64_t pageSize(Ctx& c, int64_t fallback) {
    int64_t size = c.optNum("size", fallback);
    // The size comes from the request, so it is held to 1 to 100. refuse does not return: code
    // after such a check relies on the value being good.
    if (size <= 0 || size > 100) refuse(codes::badParams, "参数size超出范围");
    return size;
}

bool visibleInFeeds(const json& topic) { return !topic.value("flag", false); }

json feed(Ctx& c) {
    int64_t type = c.num("type");
    int64_t size = pageSize(c, 10);
    auto mine = memberClassIds(c, c.me);
    std::string cls = c.opt("classObjId");
    if (type == 0 || type == 2) {
        // Without classObjId the viewer's first class is shown; a viewer with no class gets an
        // empty list and not an error.
        if (cls.empty() && !mine.empty()) cls = mine.front();
        if (cls.empty()) return {{"status", json::array()}};
        // The class id may come from the request, so membership is checked before anything of the
        // class is read.
        if (std::find(mine.begin(), mine.end(), cls) == mine.end()) noRight("您不是该班级的成员");
        auto chosen = c.db.get("class", cls);
        if (!chosen) refuse(codes::notFound, "班级不存在");
        std::vector<std::string> wanted = {cls};
        if (type == 2) {
            // Type 2 widens the list to the classes of the same school and grade. The viewer need
            // not belong to those, so what is shown of them rests on canReadTopic and inMeeting
            // for each row. The chosen class is left out here because it is already in the list.
            for (auto& other : c.db.find("class", "schoolId", str(*chosen, "schoolId"))) {
                if (other.value("grade", 0) == chosen->value("grade", 0) && str(other, "id") != cls) {
                    wanted.push_back(str(other, "id"));
                }
            }
        }
        // A class's feed lists its meetings among its topics, as the app shows a meeting it
        // has just published.
        return {
            {"status", mergedPage(indexedPage(c, "classIds", wanted, size), meetingRows(c, wanted, "", size), size)}};
    }
    if (type == 1) {
        // Following an author gives no reading right of its own: indexedPage still asks
        // canReadTopic for each topic. Meetings are not mixed into this list.
        return {{"status", indexedPage(c, "authorId", strings(c.me.value("follows", json::array())), size)}};
    }
    if (type == 3) {
        std::string school = schoolOf(c, c.me);
        // A viewer without a school passes an empty list here and an empty school below, so both
        // halves come back empty.
        json topics = indexedPage(c, "schoolId",
                                  school.empty() ? std::vector<std::string>{} : std::vector<std::string>{school}, size);
        return {{"status", mergedPage(topics, meetingRows(c, classesOfSchool(c, school), school, size), size)}};
    }
    refuse(codes::badParams, "参数type超出范围");
}

json feedBy(Ctx& c) {
    int64_t size = pageSize(c, 10);
    std::vector<json> rows;
    // A class's or a school's list shows their meetings too.
    std::vector<std::string> meetingClasses;
    std::string meetingSchool;
    // The filters are tried in this order and the first one present decides; further ones in the
    // same request are ignored.
    if (c.has("classObjId")) {
        std::string cls = c.text("classObjId");
        auto mine = memberClassIds(c, c.me);
        if (std::find(mine.begin(), mine.end(), cls) == mine.end()) noRight("您不是该班级的成员");
        rows = visibleTopics(c, "classIds", cls);
        meetingClasses = {cls};
    } else if (c.has("schoolId")) {
        std::string school = c.text("schoolId");
        // Compared with what schoolOf works out, so a member whose account names no school but
        // whose class does is still let in.
        if (school != schoolOf(c, c.me)) noRight("您不是该学校的成员");
        rows = visibleTopics(c, "schoolId", school);
        meetingClasses = classesOfSchool(c, school);
        meetingSchool = school;
    } else if (c.has("sId")) {
        auto student = must(c, "student", c.text("sId"), "学生不存在");
        // One topic can carry the child's sId and also be written by the father, and so be found
        // twice. The set of ids keeps it from being listed and counted twice.
        std::set<std::string> seen;
        auto add = [&](const char* field, const std::string& value) {
            // A parent who is not on record leaves an empty id, which must not be looked up as an
            // author.
            if (value.empty()) return;
            for (auto& t : visibleTopics(c, field, value)) {
                if (seen.insert(str(t, "id")).second) rows.push_back(std::move(t));
            }
        };
        add("sId", str(student, "id"));
        add("authorId", str(student, "fatherId"));
        add("authorId", str(student, "motherId"));
    } else if (c.has("uId")) {
        rows = visibleTopics(c, "authorId", c.text("uId"));
    } else {
        refuse(codes::badParams, "缺少参数classObjId");
    }
    // Filtered before counting, so statusNum does not give away topics the viewer cannot read.
    // page filters the rows again, which changes nothing.
    rows = readable(c, std::move(rows));
    int64_t count = static_cast<int64_t>(rows.size());
    json meetings = json::array();
    if (!meetingClasses.empty() || !meetingSchool.empty()) {
        // Counted as listed: each meeting once, whichever way it was found.
        std::set<std::string> listed;
        meetings = meetingRows(c, meetingClasses, meetingSchool, size, &listed);
        // The count covers the whole list and not the page: 12 readable topics and 3 meetings at
        // size 10 give 10 rows and a statusNum of 15.
        count += static_cast<int64_t>(listed.size());
    }
    return {{"status", mergedPage(page(c, rows, "updateTime", true, size), meetings, size)}, {"statusNum", count}};
}

json masterTopics(Ctx& c) {
    int64_t size = pageSize(c, 10);
    int64_t number = c.pageNumber("page");
    std::string school = schoolOf(c, c.me);
    // The school-wide topics of the school's principals, newest first.
    std::vector<std::string> keys;
    if (!school.empty()) {
        c.db.eachOldest("user", "schoolRole", school + ":3", [&](json& principal) {
            // The key joins school and author, so principal 7 of school 12 is looked up as "12:7".
            // A principal's topics stored under another school have another key and stay out.
            keys.push_back(school + ":" + str(principal, "id"));
            return true;
        });
    }
    json out = json::array();
    // Pages are cut by position and not by cursor: page 3 at size 10 passes over 20 topics.
    for (auto& t : c.db.page("topic", "schoolWideBy", keys, (number - 1) * size, size, true)) {
        out.push_back(topicOut(c, t, false));
    }
    return {{"topics", out}};
}

json byUser(Ctx& c) {
    std::string uid = c.opt("uId");
    if (uid.empty()) uid = c.uid();
    int64_t size = pageSize(c, 10);
    int64_t type = c.optNum("type", 0, 0, 1);
    std::vector<json> rows;
    if (type == 1) {
        int64_t cursor = c.optNum("timestamp", INT64_MAX);
        json out = json::array();
        // The author's meetings newest first, up to the page's end; a meeting the viewer is not
        // in stays closed here as it is when opened.
        c.db.each("meeting", "authorId", uid, [&](json& m) {
            if (static_cast<int64_t>(out.size()) >= size) return false;
            // The cursor here is the time alone and strict, so a meeting at exactly the cursor's
            // time is not given again.
            if (m.value("time", int64_t{0}) < cursor && inMeeting(c, m, c.me))
                out.push_back(meetingTopicOut(c, m, false));
            return true;
        });
        return {{"status", out}};
    }
    rows = visibleTopics(c, "authorId", uid);
    // Ordered by when a topic was written, so a new reply does not move it within its author's
    // list. The cursor is the time alone and statusId is not read.
    return {{"status", page(c, rows, "time", false, size)}};
}

// The reply number a page starts at, when a topic's replies are numbered 1, 2, 3 ... with no
// gap (as replies are written): the page seeks straight to it, passing over the replies this
// viewer reported, instead of walking every earlier reply.
std::optional<int64_t> firstReplyNumber(Ctx& c, const std::string& topicId, int64_t skip) {
    auto range = c.db.orderRange("reply", "topicId", topicId);
    if (!range) return std::nullopt;
    // Numbers starting at 1 whose highest equals the count are taken as gapless. Five replies
    // numbered 1 to 5 pass; with number 3 gone the highest is 5 but the count 4, and the caller
    // has to walk instead.
    if (range->first != 1 || range->second != c.db.count("reply", "topicId", topicId)) return std::nullopt;
    // Each reported reply at or before the start moves the start on by one. With skip 15 and
    // replies 3 and 16 reported, the start goes from 16 to 17 and then to 18. This needs the
    // reported numbers in rising order, since the loop ends at the first one past the start.
    int64_t number = skip + 1;
    for (int64_t reported : c.db.orders("reply", "reportedIn", topicId + ":" + c.uid())) {
        if (reported > number) break;
        ++number;
    }
    return number;
}

// One page of a topic's replies in their order, read from the index from the page's start.
json replySlice(Ctx& c, const std::string& topicId, int64_t number, int64_t size) {
    int64_t skip = (number - 1) * size;
    std::vector<json> replies;
    auto collect = [&](json& r) {
        // A reply the viewer reported is gone for them.
        if (contains(r.value("reporters", json::array()), c.uid())) return true;
        if (skip > 0) {
            --skip;
            return true;
        }
        replies.push_back(std::move(r));
        // Ends the walk with the reply that fills the page, without reading one more.
        return static_cast<int64_t>(replies.size()) < size;
    };
    if (auto from = firstReplyNumber(c, topicId, skip)) {
        // The start number already accounts for the earlier pages; leaving skip as it was would
        // pass over them a second time.
        skip = 0;
        c.db.eachOldestFrom("reply", "topicId", topicId, *from, collect);
    } else {
        c.db.eachOldest("reply", "topicId", topicId, collect);
    }
    json out = json::array();
    for (auto& reply : replies) out.push_back(replyOut(c, reply));
    return out;
}

json topicDetail(Ctx& c) {
    auto topic = c.db.get("topic", c.text("id"));
    if (!topic) refuse(codes::deleted, kTopicDeleted);
    if (!canReadTopic(c, *topic)) noRight("该分享只对本班成员开放");
    int64_t size = pageSize(c, 15);
    json out = topicOut(c, *topic, true);
    out["replyMsg"] = replySlice(c, str(*topic, "id"), 1, size);
    // The author opening the detail has seen every reply so far: the feed's count starts again.
    if (!c.me.is_null() && str(*topic, "authorId") == c.uid()) {
        const int64_t replies = out.value("amountReplyMsg", int64_t{0});
        // Stored only when the number has changed, so an author who opens the topic again without
        // new replies causes no write.
        if (topic->value("repliesSeen", int64_t{0}) != replies) {
            (*topic)["repliesSeen"] = replies;
            c.db.put("topic", *topic);
        }
        // The row was built before repliesSeen moved, so its count of new replies is set to zero
        // by hand.
        out["amountNewReply"] = 0;
    }
    return {{"status", out}};
}

json topicReplies(Ctx& c) {
    auto topic = c.db.get("topic", c.text("topicId"));
    if (!topic) refuse(codes::deleted, kTopicDeleted);
    // The topic id comes from the request, so the right to read is checked here again and does not
    // rest on the detail having been opened first.
    if (!canReadTopic(c, *topic)) noRight("该分享只对本班成员开放");
    int64_t number = c.pageNumber("page");
    return {{"replyMsg", replySlice(c, str(*topic, "id"), number, pageSize(c, 15))}};
}

// Asks for more than reading: the user must belong to the topic's classes or be its author. The
// answer is a copy, so praise and replyTo must put it back for their changes to last.
json interactable(Ctx& c, const std::string& id) {
    auto topic = c.db.get("topic", id);
    if (!topic) refuse(codes::deleted, kTopicDeleted);
    if (!inClasses(c, c.me, topic->value("classIds", json::array())) && str(*topic, "authorId") != c.uid()) {
        noRight("只有本班成员才能参与互动");
    }
    return *topic;
}

json praise(Ctx& c) {
    json topic = interactable(c, c.text("topicId"));
    int64_t operation = c.num("operation");
    if (operation == 0) {
        // A second praise is refused before the list or the author's notices are touched, so
        // repeating the request sends no further notice.
        if (contains(topic["praise"], c.uid())) refuse(codes::noRight, "您已经赞过了");
        addUnique(topic["praise"], c.uid());
        notify(c, str(topic, "authorId"), 3, str(topic, "id"), "", cut(str(topic, "content")));
    } else if (operation == 1) {
        // Taking back a praise that was never given is accepted and leaves the list as it was.
        removeAll(topic["praise"], c.uid());
    } else {
        refuse(codes::badParams, "参数operation超出范围");
    }
    // updateTime is left alone, so praise does not lift a topic in the feeds as a reply does.
    c.db.put("topic", topic);
    return json::object();
}

json report(Ctx& c) {
    // With both ids in the request, statusId wins and the topic is the one reported.
    const char* kind = c.has("statusId") ? "topic" : c.has("replyId") ? "reply" : nullptr;
    if (!kind) refuse(codes::badParams, "缺少参数statusId");
    // One side is made a std::string so that the text is compared and not two pointers.
    auto item = c.db.get(kind, c.text(kind == std::string("topic") ? "statusId" : "replyId"));
    if (!item) refuse(codes::notFound, "内容不存在");
    if (str(*item, "authorId") == c.uid()) noRight("不能举报自己的内容");
    if (contains((*item)["reporters"], c.uid())) noRight("您已经举报过了");
    // For a reply this entry is what hides it: replySlice leaves out replies whose reporters
    // include the viewer. Other viewers go on seeing it.
    addUnique((*item)["reporters"], c.uid());
    c.db.put(kind, *item);
    return json::object();
}

json replyTo(Ctx& c) {
    json topic = interactable(c, c.text("topicId"));
    std::string content = c.text("content");
    // Text of only spaces, newlines and tabs counts as empty. Other text is stored as sent, with
    // its outer spaces.
    if (content.find_first_not_of(" \n\t") == std::string::npos) refuse(codes::badParams, "回复内容不能为空");
    std::string parentId = c.opt("parentId");
    json parent;
    if (!parentId.empty()) {
        auto found = c.db.get("reply", parentId);
        // A parent from another topic is answered as not found; otherwise the reply would hang on
        // a conversation outside this topic and notify its author.
        if (!found || str(*found, "topicId") != str(topic, "id")) refuse(codes::notFound, "回复的内容不存在");
        parent = *found;
    }
    // The index keeps a topic's replies by their number, highest first.
    int index = 0;
    // The new number is one past the highest, and 1 for the first reply: after 4 comes 5.
    // firstReplyNumber depends on this unbroken numbering to seek to a page.
    if (auto last = c.db.first("reply", "topicId", str(topic, "id"))) index = last->value("index", 0);
    json reply = {{"id", c.db.nextId()},       {"topicId", str(topic, "id")}, {"content", content},   {"time", c.now},
                  {"authorId", c.uid()},       {"index", index + 1},          {"parentId", parentId}, {"flag", false},
                  {"reporters", json::array()}};
    c.db.put("reply", reply);
    // Lifts the topic to the front of the feeds, which are ordered by this time.
    topic["updateTime"] = c.now;
    // The author's own reply is no news to the author.
    if (str(topic, "authorId") == c.uid()) topic["repliesSeen"] = topic.value("repliesSeen", int64_t{0}) + 1;
    c.db.put("topic", topic);
    if (parent.is_null()) {
        notify(c, str(topic, "authorId"), 2, str(topic, "id"), content, cut(str(topic, "content")));
    } else {
        // An answer to a reply notifies that reply's author and quotes the reply; the topic's
        // author gets no notice of it here.
        notify(c, str(parent, "authorId"), 13, str(topic, "id"), content, cut(str(parent, "content")));
    }
    return {{"reply", replyOut(c, reply)}};
}

json removeTopic(Ctx& c) {
    auto topic = c.db.get("topic", c.text("id"));
    if (!topic) refuse(codes::deleted, kTopicDeleted);
    if (str(*topic, "authorId") != c.uid()) noRight("只有作者可以删除");
    c.db.erase("topic", str(*topic, "id"));
    // Replies are found through their topic, so they go with it. Removing them together also
    // leaves no partly emptied numbering behind.
    for (auto& r : c.db.find("reply", "topicId", str(*topic, "id"))) c.db.erase("reply", str(r, "id"));
    return json::object();
}

// Where a new topic appears: a teacher's joined classes, a parent's first child's class; a
// principal or grade head without classes writes to the whole school.
json audience(Ctx& c) {
    int role = c.me.value("role", 0);
    if (role == 0) {
        auto classes = memberClassIds(c, c.me);
        if (classes.empty()) noRight("请先添加孩子的班级");
        for (auto& sid : strings(c.me.value("children", json::array()))) {
            auto student = c.db.get("student", sid);
            // Only the first child who is verified and has a class counts, and the topic goes to
            // that one class. A first child without a class is passed over for the second. When
            // none fits, the code below falls back on the account's own classes.
            if (student && !str(*student, "classId").empty() && verifiedChild(*student)) {
                return json::array({str(*student, "classId")});
            }
        }
    }
    json classes = c.me.value("classes", json::array());
    // Roles 2 and 3 may go on with an empty list, which gives a topic that names no class; the
    // others are refused.
    if (classes.empty() && role != 2 && role != 3) noRight("请先加入班级");
    return classes;
}

// Only builds the topic; nothing is stored until the caller has filled in title, pictures or
// source and put it. updateTime starts equal to the time of writing, so a topic without replies
// still has its place in the feeds.
json newTopic(Ctx& c, const std::string& content, json classes) {
    json topic = {{"id", c.db.nextId()},
                  {"title", ""},
                  {"content", content},
                  {"time", c.now},
                  {"updateTime", c.now},
                  {"source", 0},
                  {"articleId", ""},
                  {"authorId", c.uid()},
                  {"classIds", classes},
                  {"schoolId", schoolOf(c, c.me)},
                  {"sId", ""},
                  {"images", json::array()},
                  {"praise", json::array()},
                  {"flag", false},
                  {"parentId", ""},
                  {"reporters", json::array()},
                  {"grades", c.me.value("grades", json::array())}};
    // Ties a parent's topic to the first child listed, which is how feedBy finds it by sId. Staff
    // topics keep it empty.
    if (!isStaff(c.me) && !c.me.value("children", json::array()).empty()) topic["sId"] = c.me["children"][0];
    return topic;
}

json publish(Ctx& c) {
    // Worked out first, so someone with no class to write to is refused before a picture is saved.
    json classes = audience(c);
    if (c.has("topic")) {
        json fields = parseOutside(c.text("topic"));
        if (!fields.is_object()) refuse(codes::badParams, "参数topic格式不正确");
        // The fields come from outside and may have the wrong type, on which the typed value()
        // would throw. Content that is not text counts as empty, and the check below then asks for
        // a picture.
        std::string content = fields.value("content", json("")).is_string() ? fields.value("content", "") : "";
        std::vector<const Upload*> photos;
        for (auto& file : c.files) {
            if (file.name == "images") photos.push_back(&file);
        }
        if (photos.size() > 6) refuse(codes::badParams, "最多上传6张图片");
        if (content.empty() && photos.empty()) refuse(codes::badParams, "内容不能为空");
        json topic = newTopic(c, content, classes);
        topic["title"] = fields.value("title", json("")).is_string() ? fields.value("title", "") : "";
        for (auto* photo : photos) {
            json image = saveUpload(c, *photo, "topic");
            // No smaller picture is made here: the small entry repeats the record of the full one,
            // so readers of either find something.
            image["small"] = image;
            topic["images"].push_back(image);
        }
        // Stored after the pictures, so a failed save leaves no topic that names a picture which
        // was not kept.
        c.db.put("topic", topic);
        // The new topic as the feed lists it, so the composer's row reads like the others.
        json row = topicOut(c, topic, false);
        if (str(row, "title").empty()) row["title"] = str(row, "content");
        return {{"topic", row}};
    }
    // A repost: the content quotes the original topic.
    auto original = c.db.get("topic", c.text("parentId"));
    if (!original) refuse(codes::deleted, kTopicDeleted);
    // Reposting needs only the right to read the original, not the membership that interactable
    // asks for.
    if (!canReadTopic(c, *original)) noRight("该分享只对本班成员开放");
    json topic = newTopic(c, c.opt("content"), classes);
    // The repost holds the original's id and not its text, and its own content may be empty.
    topic["parentId"] = str(*original, "id");
    c.db.put("topic", topic);
    notify(c, str(*original, "authorId"), 5, str(*original, "id"), c.opt("content"), cut(str(*original, "content")));
    return json::object();
}

json cmsList(Ctx& c) {
    json out = json::array();
    for (auto& a : c.db.all("cms")) {
        out.push_back(
            {{"id", str(a, "id")}, {"articleId", str(a, "articleId")}, {"time", a["time"]}, {"title", a["title"]}});
    }
    return {{"topics", out}};
}

json cmsGet(Ctx& c) {
    auto a = must(c, "cms", c.text("id"), "文章不存在");
    return {{"topic",
             {{"id", str(a, "id")},
              {"articleId", str(a, "articleId")},
              {"grades", a.value("grades", json::array())},
              {"title", str(a, "title")},
              {"content", str(a, "content")},
              {"image", imagesOut(a.value("images", json::array()), false)},
              {"smallImage", imagesOut(a.value("images", json::array()), true)},
              {"time", a["time"]}}}};
}

json cmsPublish(Ctx& c) {
    if (!isStaff(c.me)) noRight("只有老师可以分享文章");
    auto a = must(c, "cms", c.text("id"), "文章不存在");
    // The article's text and pictures are copied into the topic, so a later change to the article
    // does not reach topics already shared.
    json topic = newTopic(c, str(a, "content"), audience(c));
    topic["title"] = str(a, "title");
    topic["source"] = 2;
    topic["articleId"] = str(a, "articleId");
    topic["images"] = a.value("images", json::array());
    c.db.put("topic", topic);
    return json::object();
}

json askOut(Ctx& c, const json& q) {
    json out = {{"content", str(q, "content")},
                {"createTime", q["createTime"]},
                {"createrId", str(q, "askerId")},
                {"id", str(q, "id")}};
    // The row is left out when the asker's account no longer exists; the id above is given either
    // way.
    if (auto asker = c.db.get("user", str(q, "askerId"))) out["asker"] = userRow(c, *asker);
    return out;
}

// asQuestion chooses whose id and content are shown. For question 5 with answer 9, true gives the
// question's text under id 5 and false the answer's text under id 9. createTime is the question's
// in both cases, and replyTime the answer's.
json answerOut(Ctx& c, const json& q, const json& answer, bool asQuestion) {
    json out = {{"content", str(asQuestion ? q : answer, "content")},
                {"createTime", q["createTime"]},
                {"createId", str(q, "askerId")},
                {"id", str(asQuestion ? q : answer, "id")},
                {"replyTime", answer["replyTime"]},
                {"replyerId", str(answer, "replyerId")}};
    if (auto replyer = c.db.get("user", str(answer, "replyerId"))) out["replyer"] = userRow(c, *replyer);
    return out;
}

// The school's newest topic (by when it was written) that the viewer may read. Staff read the
// whole school's; others the school-wide ones, their classes' and their own, each walked from
// its newest, so the classes they cannot read are never read.
std::optional<json> newestSchoolTopic(Ctx& c, const std::string& school) {
    std::optional<json> latest;
    auto newer = [](const json& a, const json& b) {
        int64_t ta = a.value("time", int64_t{0}), tb = b.value("time", int64_t{0});
        return ta != tb ? ta > tb : std::stoll(str(a, "id")) > std::stoll(str(b, "id"));
    };
    auto newest = [&](const char* field, const std::string& value) {
        c.db.each("topic", field, value, [&](json& t) {
            // Returning true looks further back past topics that do not qualify. The school is
            // tested again because the walk over the viewer's own topics can bring in other
            // schools'.
            if (str(t, "schoolId") != school || !visibleInFeeds(t) || !canReadTopic(c, t)) return true;
            // The first topic that qualifies is the newest of its walk, so the walk ends there. It
            // replaces the result only when newer than what the earlier walks found.
            if (!latest || newer(t, *latest)) latest = std::move(t);
            return false;
        });
    };
    if (schoolStaff(c, c.me, school)) {
        newest("schoolByTime", school);
        return latest;
    }
    // The key with nothing after the colon holds the topics that name no class, which is how
    // school-wide ones are found.
    newest("schoolClassByTime", school + ":");
    for (auto& cid : memberClassIds(c, c.me)) newest("schoolClassByTime", school + ":" + cid);
    newest("authorByTime", c.uid());
    return latest;
}

json schoolPage(Ctx& c) {
    json out = json::object();
    if (auto question = c.db.first("question", "every", "1")) out["question"] = askOut(c, *question);
    c.db.eachOldest("user", "verifiedStaff", "1", [&](json& u) {
        out["recommendTeacher"] = userRow(c, u);
        // Ends the walk at once: only the first verified staff member is wanted.
        return false;
    });
    std::string school = schoolOf(c, c.me);
    if (!school.empty()) {
        out["school"] = schoolOut(c, school);
        std::optional<json> latest = newestSchoolTopic(c, school);
        if (latest) {
            out["schoolTopic"] = topicOut(c, *latest, false);
            // Reuses the school and topic rows built just above, so it must come after both, and
            // it is absent when the viewer can read no topic.
            out["recommendSchool"] = {
                {"id", school}, {"name", out["school"].value("name", "")}, {"status", out["schoolTopic"]}};
        }
    }
    return out;
}

json assessment(Ctx& c) {
    auto books = c.db.all("prebook");
    // Bookings are stored under the user's id, so finding the viewer's id among them is enough to
    // know that they booked.
    bool booked = std::any_of(books.begin(), books.end(), [&](const json& b) { return str(b, "id") == c.uid(); });
    return {{"count", books.size()}, {"booked", booked ? 1 : 0}};
}

json prebook(Ctx& c) {
    std::string phone = c.text("phone");
    if (!isPhoneNumber(phone)) refuse(codes::badParams, "请输入正确的手机号码");
    // The user's id is the key, so booking again replaces the phone and time and does not raise
    // the count.
    c.db.put("prebook", {{"id", c.uid()}, {"phone", phone}, {"time", c.now}});
    return json::object();
}

json questionPage(Ctx& c) {
    int64_t group = c.num("groupType");
    int64_t size = pageSize(c, 10);
    int64_t number = c.pageNumber("page");
    // Must come before the table is read, since the group is used as its index.
    if (group < 1 || group > 4) refuse(codes::badParams, "参数groupType超出范围");
    // Each group is its own key, newest asked first: only the page's questions are read.
    static const std::pair<const char*, bool> kGroups[] = {
        {"answeredByTime", false}, {"askedByTime", false}, {"askerByTime", true}, {"replyerByTime", true}};
    // The flag tells whether the key is the viewer's id or the shared "1". Group 3 reads entry 2,
    // askerByTime under the viewer's id: the questions they asked.
    auto [field, own] = kGroups[group - 1];
    json out = json::array();
    for (auto& q : c.db.page("question", field, {own ? c.uid() : std::string("1")}, (number - 1) * size, size, true)) {
        json replies = q.value("replies", json::array());
        // Shows the question with its latest answer, which is the last one because questionReply
        // appends.
        if (group == 1 && !replies.empty()) out.push_back(answerOut(c, q, replies.back(), true));
        if (group == 2 || group == 3) out.push_back(askOut(c, q));
        if (group == 4) {
            // Walks from the latest answer back and stops at the viewer's own, so a question they
            // answered twice gives one row, with their newer reply time.
            for (auto it = replies.rbegin(); it != replies.rend(); ++it) {
                if (str(*it, "replyerId") == c.uid()) {
                    out.push_back(answerOut(c, q, *it, true));
                    break;
                }
            }
        }
    }
    return {{"questions", out}};
}

json questionReplies(Ctx& c) {
    auto q = must(c, "question", c.text("id"), "问题不存在");
    int64_t size = pageSize(c, 10);
    int64_t number = c.pageNumber("page");
    json replies = q.value("replies", json::array());
    json out = json::array();
    // Page 2 at size 10 starts at index 10 and ends after ten answers or with the list. A start
    // past the end gives an empty page.
    for (size_t i = static_cast<size_t>((number - 1) * size);
         i < replies.size() && out.size() < static_cast<size_t>(size); ++i) {
        out.push_back(answerOut(c, q, replies[i], false));
    }
    return {{"replys", out}};
}

json questionReply(Ctx& c) {
    if (!isStaff(c.me)) noRight("只有老师和专家可以回答");
    auto q = must(c, "question", c.text("id"), "问题不存在");
    std::string content = c.text("replyContent");
    if (content.empty()) refuse(codes::badParams, "回答内容不能为空");
    // Appended at the end, which keeps answers oldest first; questionPage and questionReplies both
    // depend on that order.
    q["replies"].push_back({{"id", c.db.nextId()}, {"replyerId", c.uid()}, {"content", content}, {"replyTime", c.now}});
    c.db.put("question", q);
    notify(c, str(q, "askerId"), 4, str(q, "id"), content, cut(str(q, "content")));
    return json::object();
}

json questionAsk(Ctx& c) {
    if (isStaff(c.me)) noRight("只有家长可以向专家提问");
    std::string content = c.text("content");
    if (content.find_first_not_of(" \n\t") == std::string::npos) refuse(codes::badParams, "问题内容不能为空");
    c.db.put("question", {{"id", c.db.nextId()},
                          {"askerId", c.uid()},
                          {"content", content},
                          {"createTime", c.now},
                          {"replies", json::array()}});
    return json::object();
}

}  // namespace

void addFeedRoutes(Routes& routes) {
    routes["status/list.do"] = {feed};
    routes["status/listByCId_SchId.do"] = {feedBy};
    routes["status/master/topics.do"] = {masterTopics};
    routes["status/listByUId.do"] = {byUser};
    routes["topic/get.do"] = {topicDetail};
    routes["topic/replyMsg/list.do"] = {topicReplies};
    routes["topic/praise.do"] = {praise};
    routes["topic/report.do"] = {report};
    routes["topic/reply.do"] = {replyTo};
    routes["topic/del.do"] = {removeTopic};
    // The file field name and the number 6 match what publish itself looks for and allows, so a
    // change to one belongs in both places.
    routes["topic/publish.do"] = {publish, false, "images", 6};
    routes["cms/topic/list.do"] = {cmsList};
    routes["cms/topic/get.do"] = {cmsGet};
    routes["cms/topic/publish.do"] = {cmsPublish};
    routes["school/me.do"] = {schoolPage};
    routes["school/assessment.do"] = {assessment};
    routes["school/assessment/prebook.do"] = {prebook};
    routes["question/paging.do"] = {questionPage};
    routes["question/replys.do"] = {questionReplies};
    routes["question/reply.do"] = {questionReply};
    routes["question/ask.do"] = {questionAsk};
}

}  // namespace tolvane_server
