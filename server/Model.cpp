/*
 * Turns the stored JSON documents of a school network (users, students, classes, schools, topics,
 * replies) into the JSON that clients receive, and keeps the rules for who shares a class with
 * whom. Nearly all of it works through the Ctx: c.db finds the documents and c.me is the viewer,
 * null when nobody is signed in. memberClassIds is the base of the sharing rules: inClasses and
 * canCall build on it, and through canCall it decides whether userRow and parentOut show a phone
 * number. The larger builders nest the smaller ones, so a topic carries its author's userRow and
 * selfOut carries schools, classes and children. Absent fields mostly become defaults instead of
 * errors, while must and saveUpload refuse the request. The writing helpers at the end store
 * pictures, notices, device tokens and the shape of a new circle post.
 */
#include "Model.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <set>
#include <string_view>
#include <system_error>

#include "Crypto.h"
#include "Decode.h"
#include "Images.h"
#include "Rights.h"
#include "Sessions.h"

namespace tolvane_server {

// A value that is not an array holds nothing, so callers may pass an absent or null field. Items
// that are not strings never match.
bool contains(const json& list, const std::string& id) {
    if (!list.is_array()) return false;
    return std::any_of(list.begin(), list.end(), [&](const json& item) { return item.is_string() && item == id; });
}

// Anything that is not an array, null included, is replaced by a new array first, so the first id
// can be added to a field that was never set.
void addUnique(json& list, const std::string& id) {
    if (!list.is_array()) list = json::array();
    if (!contains(list, id)) list.push_back(id);
}

// Rebuilds the list without the id, so every duplicate of it goes too. Items that are not strings
// are kept, and a value that is not an array is left as it is.
void removeAll(json& list, const std::string& id) {
    if (!list.is_array()) return;
    json kept = json::array();
    for (auto& item : list) {
        if (!(item.is_string() && item == id)) kept.push_back(item);
    }
    list = kept;
}

std::vector<std::string> strings(const json& list) {
    std::vector<std::string> out;
    if (!list.is_array()) return out;
    for (auto& item : list) {
        if (item.is_string()) out.push_back(item.get<std::string>());
    }
    return out;
}

// A key that is absent, null or of another type reads as an empty string, so callers test empty()
// and cannot tell these cases apart.
std::string str(const json& doc, const char* key) {
    auto it = doc.find(key);
    return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Some client fields carry a flag as the text "1" or "0", others as a number; the builders below
// choose field by field, so the two are not interchangeable.
std::string flagText(bool value) { return value ? "1" : "0"; }

// The fraction is dropped toward zero: 2.9 gives 2 and -2.9 gives -2.
std::optional<int64_t> wholeNumber(double value) {
    // The test is negated so that NaN, which fails both comparisons, is turned away as well. The
    // bounds lie just inside the int64_t range (about 9.22e18), because converting a double
    // outside it is undefined behaviour.
    if (!(value > -9.0e18 && value < 9.0e18)) return std::nullopt;
    return static_cast<int64_t>(value);
}

std::string cut(const std::string& text, size_t bytes) {
    if (text.size() <= bytes) return text;
    // The reader sees that the quote goes on.
    static constexpr std::string_view kMore = "…";
    // The mark takes 3 bytes in UTF-8, so the default limit of 60 leaves 57 for the text. The loop
    // below then steps back over continuation bytes (10xxxxxx), so that no character is split.
    bytes = bytes > kMore.size() ? bytes - kMore.size() : 0;
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xc0) == 0x80) --bytes;
    // The search includes the byte at the cut itself, so a word that ends exactly there is kept.
    // With 57 bytes left, a space at 28 or later is taken; an earlier one would lose too much, so
    // the text is then cut inside the word. Text without spaces, such as Chinese, keeps its
    // character boundary.
    if (const auto space = text.find_last_of(" \t\n", bytes); space != std::string::npos && space >= bytes / 2)
        bytes = space;
    while (bytes > 0 && (text[bytes - 1] == ' ' || text[bytes - 1] == '\t' || text[bytes - 1] == '\n')) --bytes;
    return text.substr(0, bytes) + std::string(kMore);
}

// Hands back a copy, so changes to it reach the database only through a put. The dereference after
// the check relies on refuse not returning.
json must(Ctx& c, const char* kind, const std::string& id, const std::string& desc) {
    auto doc = c.db.get(kind, id);
    if (!doc) refuse(codes::notFound, desc);
    return *doc;
}

// Role 0 is a parent, and a user without a role counts as one.
bool isStaff(const json& user) { return user.value("role", 0) != 0; }

// Parents (role 0) and unknown roles get no suffix.
std::string roleSuffix(int role) {
    switch (role) {
        case 1: return "老师";
        case 2: return "级长";
        case 3: return "校长";
        case 4: return "辅导员";
        case 5: return "班主任";
        default: return "";
    }
}

std::string subjectName(const std::string& code) {
    static const char* names[] = {"语文", "数学",     "英语",     "自然", "社会", "音乐", "美术",
                                  "体育", "思想品德", "劳动",     "地理", "生物", "化学", "物理",
                                  "历史", "政治",     "信息技术", "俄语", "日语"};
    // Two digits at most, which also keeps the sum below from overflowing. A leading zero does no
    // harm: "07" and "7" both give index 7, names[6], "美术".
    if (code.size() > 2) return "";
    int index = 0;
    for (char ch : code) {
        if (ch < '0' || ch > '9') return "";
        index = index * 10 + (ch - '0');
    }
    // The bounds must match the 19 names above. An empty code leaves the index at 0 and so gives
    // no name.
    return index >= 1 && index <= 19 && !code.empty() ? names[index - 1] : "";
}

// Grades -7 to 0 are the kindergarten years and 1 to 12 the school years. So -7 reads young[0], 0
// reads young[7] ("学前班"), and 7 reads school[6] ("初一"). Anything else has no name.
std::string gradeName(int grade) {
    static const char* young[] = {"幼儿园托儿班", "幼儿园小小班", "幼儿园小班", "幼儿园中班",
                                  "幼儿园大班",   "幼儿园学前班", "幼儿园",     "学前班"};
    static const char* school[] = {"小一", "小二", "小三", "小四", "小五", "小六",
                                   "初一", "初二", "初三", "高一", "高二", "高三"};
    if (grade >= -7 && grade <= 0) return young[grade + 7];
    if (grade >= 1 && grade <= 12) return school[grade - 1];
    return "";
}

// Collects into a set, so the ids come out sorted and without duplicates, not in the order they
// were joined.
std::vector<std::string> memberClassIds(Ctx& c, const json& user) {
    std::set<std::string> ids;
    int role = user.value("role", 0);
    if (role == 0) {
        for (auto& sid : strings(user.value("children", json::array()))) {
            // A child brings its parent into a class only once verifiedChild accepts the record.
            // Phone numbers and topic access build on this list, so dropping the check would open
            // them to unconfirmed parents.
            if (auto student = c.db.get("student", sid); student && verifiedChild(*student)) {
                if (!str(*student, "classId").empty()) ids.insert(str(*student, "classId"));
            }
        }
    } else {
        for (auto& cid : strings(user.value("classes", json::array()))) ids.insert(cid);
        // Roles 2 and 3 see classes of their school beyond those they joined: role 3 gets them
        // all, role 2 only those whose grade is in the user's "grades".
        if (role == 2 || role == 3) {
            std::string school = str(user, "schoolId");
            json grades = user.value("grades", json::array());
            for (auto& cls : c.db.find("class", "schoolId", school)) {
                // A user with no school must not be matched with classes whose schoolId is empty
                // too.
                if (school.empty()) continue;
                bool inGrade = std::find(grades.begin(), grades.end(), cls.value("grade", 0)) != grades.end();
                if (role == 3 || inGrade) ids.insert(str(cls, "id"));
            }
        }
    }
    return {ids.begin(), ids.end()};
}

// One shared class is enough. An empty or null classIds gives false.
bool inClasses(Ctx& c, const json& user, const json& classIds) {
    for (auto& id : memberClassIds(c, user)) {
        if (contains(classIds, id)) return true;
    }
    return false;
}

// Two people may call each other when their class lists overlap: with {a, b} and {b, c}, class b
// is enough. Everyone may call themselves, even without a class, and a viewer who is not signed in
// may call nobody.
bool canCall(Ctx& c, const json& viewer, const json& other) {
    if (viewer.is_null() || other.is_null()) return false;
    if (str(viewer, "id") == str(other, "id")) return true;
    json mine = json(memberClassIds(c, viewer));
    return inClasses(c, other, mine);
}

// Staff are found through their own "classes" list, parents through the students of the classes. A
// principal or grade head is therefore included only for classes in that list, unlike in
// memberClassIds. The set keeps a parent of two children, or a teacher of two classes, from
// appearing twice.
std::vector<std::string> classPeople(Ctx& c, const std::vector<std::string>& classIds) {
    std::set<std::string> people;
    if (classIds.empty()) return {};
    c.db.each("user", "classes", classIds, [&](json& user) {
        if (isStaff(user)) people.insert(str(user, "id"));
        return true;
    });
    c.db.each("student", "classId", classIds, [&](json& student) {
        // The same condition as in memberClassIds, so that both directions agree on which parents
        // belong to a class. Returning true goes on to the next student.
        if (!verifiedChild(student)) return true;
        for (const char* key : {"fatherId", "motherId"}) {
            if (!str(student, key).empty()) people.insert(str(student, key));
        }
        return true;
    });
    return {people.begin(), people.end()};
}

// Looks up the combined key "school:grade:index", for example "s1:3:2". The "place" values of
// classes have to be built in the same form to be found.
json classAt(Ctx& c, const std::string& schoolId, int grade, int index) {
    json found = nullptr;
    c.db.eachOldest("class", "place", schoolId + ":" + std::to_string(grade) + ":" + std::to_string(index),
                    [&](json& cls) {
                        found = std::move(cls);
                        // Stops at the first match, so if several classes hold the same place, the
                        // oldest wins.
                        return false;
                    });
    return found;
}

// Passes on only these three fields, so the nested "small" record and anything else stored with an
// image stay behind.
json imageOut(const json& image) {
    return {{"url", image.value("url", "")}, {"width", image.value("width", 0)}, {"height", image.value("height", 0)}};
}

json imagesOut(const json& images, bool small) {
    json out = json::array();
    if (!images.is_array()) return out;
    for (auto& image : images) {
        // An image without a small version is sent in full size, so both lists of a topic have the
        // same length and order.
        out.push_back(imageOut(small && image.contains("small") ? image["small"] : image));
    }
    return out;
}

json classOut(Ctx& c, const json& cls) {
    json out = {{"id", str(cls, "id")},
                {"name", str(cls, "name")},
                {"grade", cls.value("grade", 0)},
                {"index", cls.value("index", 0)},
                {"schoolId", str(cls, "schoolId")},
                {"teacherUId", str(cls, "teacherUId")},
                {"teacherName", str(cls, "teacherName")},
                {"teacherPhone", str(cls, "teacherPhone")},
                {"isActive", cls.value("isActive", false) ? 1 : 0},
                {"year", cls.value("year", 2014)},
                {"dateCreate", cls.value("dateCreate", int64_t{0})}};
    // The phone is blanked, not removed, so the key is there for each viewer.
    if (!mayKnowClassPhone(c, cls)) out["teacherPhone"] = "";
    return out;
}

// The whole stored record goes out with only "image" reshaped, so a field added to school
// documents reaches clients as well. An unknown school gives an empty object.
json schoolOut(Ctx& c, const std::string& schoolId) {
    auto school = c.db.get("school", schoolId);
    if (!school) return json::object();
    json out = *school;
    out["image"] = imagesOut(school->value("image", json::array()), false);
    return out;
}

// Joins the school's name and the name of the first class, such as "school class". If one is
// missing the other stands alone, and with neither the user's remark is used. For parents the
// first class is the one with the lowest id, since memberClassIds sorts; for staff it is the first
// in their own list.
std::string compName(Ctx& c, const json& user) {
    std::string school;
    if (auto s = c.db.get("school", str(user, "schoolId"))) school = str(*s, "name");
    std::string cls;
    auto classes = user.value("role", 0) == 0 ? memberClassIds(c, user) : strings(user.value("classes", json::array()));
    if (!classes.empty()) {
        if (auto found = c.db.get("class", classes.front())) cls = str(*found, "name");
    }
    if (school.empty()) return cls.empty() ? str(user, "remark") : cls;
    return cls.empty() ? school : school + " " + cls;
}

namespace {

// Counted on each call from the users whose "follows" holds this id, so there is no stored total
// to keep in step.
int fansOf(Ctx& c, const std::string& uid) { return static_cast<int>(c.db.count("user", "follows", uid)); }

int topicsOf(Ctx& c, const std::string& uid) { return static_cast<int>(c.db.count("topic", "authorId", uid)); }

}  // namespace

// Each row costs several database lookups for compName, the fan count and canCall, which adds up
// in long lists.
json userRow(Ctx& c, const json& user) {
    std::string uid = str(user, "id");
    // Asks whether the viewer follows this user, not the reverse; isFollow and isFollowed below
    // both carry this answer. The "followed" field is something else: how many people the user
    // follows.
    bool follows = !c.me.is_null() && contains(c.me.value("follows", json::array()), uid);
    json out = {{"uId", uid},
                {"name", str(user, "name")},
                {"nickName", str(user, "nickName")},
                {"role", user.value("role", 0)},
                {"sex", user.value("sex", 0)},
                {"imageUrl", str(user, "imageUrl")},
                {"compName", compName(c, user)},
                {"signature", str(user, "signature")},
                {"remark", str(user, "remark")},
                {"cityName", str(user, "cityName")},
                {"cityCode", str(user, "cityCode")},
                {"grades", user.value("grades", json::array())},
                {"subjectCode", str(user, "subjectCode")},
                {"subjectName", subjectName(str(user, "subjectCode"))},
                {"isRegist", flagText(user.value("isRegist", true))},
                {"isZEZ", flagText(user.value("isZEZ", false))},
                {"isActive", user.value("isActive", true) ? 1 : 0},
                {"isV", flagText(user.value("isV", false))},
                {"isFollow", flagText(follows)},
                {"isFollowed", flagText(follows)},
                {"followed", user.value("follows", json::array()).size()},
                {"fans", fansOf(c, uid)}};
    // The key is left out altogether when the viewer may not call this user.
    if (canCall(c, c.me, user)) out["phone"] = str(user, "phone");
    return out;
}

json studentOut(Ctx& c, const json& student, bool withParents) {
    json out = {{"sId", str(student, "id")},
                {"name", str(student, "name")},
                {"sex", student.value("sex", 0)},
                {"imageUrl", str(student, "imageUrl")},
                {"teacherName", ""},
                {"canCalled", 0}};
    // Without a class record the reply has no "classObj", and "teacherName" keeps its empty
    // default.
    if (auto cls = c.db.get("class", str(student, "classId"))) {
        out["classObj"] = classOut(c, *cls);
        out["teacherName"] = str(*cls, "teacherName");
    }
    out["school"] = schoolOut(c, str(student, "schoolId"));
    bool callable = false;
    for (auto [key, field] : {std::pair{"fatherId", "father"}, std::pair{"motherId", "mother"}}) {
        auto parent = c.db.get("user", str(student, key));
        if (!parent) continue;
        // One reachable parent is enough for "canCalled". The loop still visits both, because
        // withParents needs each parent's record. A parent id without a user record is skipped.
        callable = callable || canCall(c, c.me, *parent);
        if (withParents) out[field] = parentOut(c, *parent);
    }
    out["canCalled"] = callable ? 1 : 0;
    return out;
}

// The value types differ from userRow: role, sex and isActive are text here but numbers there, so
// the two cannot stand in for each other.
json parentOut(Ctx& c, const json& parent) {
    json out = {{"uId", str(parent, "id")},
                {"name", str(parent, "name")},
                {"followed", parent.value("follows", json::array()).size()},
                {"statusNum", topicsOf(c, str(parent, "id"))},
                {"isActive", flagText(parent.value("isActive", true))},
                {"isRegist", flagText(parent.value("isRegist", true))},
                {"isZEZ", flagText(parent.value("isZEZ", false))},
                {"isVIP", flagText(parent.value("isV", false))},
                {"role", "0"},
                {"sex", std::to_string(parent.value("sex", 0))},
                {"nickName", str(parent, "nickName")}};
    if (canCall(c, c.me, parent)) out["phone"] = str(parent, "phone");
    return out;
}

json selfOut(Ctx& c, const json& user) {
    json out = userRow(c, user);
    // Set without asking canCall, since this is the user's own record and c.me need not be that
    // user.
    out["phone"] = str(user, "phone");
    out["school"] = schoolOut(c, str(user, "schoolId"));
    out["statusNum"] = topicsOf(c, str(user, "id"));
    auto classList = [&](const std::vector<std::string>& ids) {
        json list = json::array();
        for (auto& id : ids) {
            // A class that waited too long is gone, though its record may still be there.
            if (auto cls = c.db.get("class", id); cls && !goneClass(*cls, c.now)) list.push_back(classOut(c, *cls));
        }
        return list;
    };
    bool parent = user.value("role", 0) == 0;
    // Parents have their classes through verified children, staff through the list on their own
    // record. So role 2 and 3 users see only joined classes here, not the whole grade or school.
    out["classObj"] = classList(parent ? memberClassIds(c, user) : strings(user.value("classes", json::array())));
    out["classNew"] = classList(strings(user.value("classNew", json::array())));
    out["classFail"] = classList(strings(user.value("classFail", json::array())));
    json children = json::array();
    // Children are listed whether verified or not, so a child can appear here while its class is
    // still absent from "classObj" above.
    for (auto& sid : strings(user.value("children", json::array()))) {
        if (auto student = c.db.get("student", sid)) children.push_back(studentOut(c, *student, true));
    }
    out["student"] = children;
    int circles = static_cast<int>(c.db.count("circle", "members", str(user, "id")));
    out["hasCircle"] = circles > 0 ? 1 : 0;
    out["circleCount"] = circles;
    return out;
}

// The depth limits the nesting to one parent. If C answers B and B answers A, C goes out with B
// inside, but B is built at depth 1 and leaves A out.
json replyOut(Ctx& c, const json& reply, int depth) {
    json out = {{"id", str(reply, "id")},
                {"content", str(reply, "content")},
                {"topicId", str(reply, "topicId")},
                {"time", reply.value("time", int64_t{0})},
                {"uId", str(reply, "authorId")},
                {"index", reply.value("index", 0)},
                {"flag", flagText(reply.value("flag", false))}};
    if (auto author = c.db.get("user", str(reply, "authorId"))) out["user"] = userRow(c, *author);
    if (depth == 0 && !str(reply, "parentId").empty()) {
        if (auto parent = c.db.get("reply", str(reply, "parentId"))) out["parent"] = replyOut(c, *parent, 1);
    }
    return out;
}

int64_t newRepliesForAuthor(const json& topic, const std::string& viewer, int64_t replies) {
    if (viewer.empty() || viewer != str(topic, "authorId")) return 0;
    // With 5 replies and 3 seen the author gets 2. If replies were removed and only 2 remain, the
    // difference of -1 becomes 0.
    return std::max<int64_t>(0, replies - topic.value("repliesSeen", int64_t{0}));
}

// Gives the topic as the viewer sees it: the praise mark, the new reply count and the right to
// interact all depend on c.me. With detail it adds the users who praised and a fuller parent.
json topicOut(Ctx& c, const json& topic, bool detail) {
    std::string id = str(topic, "id");
    json praise = topic.value("praise", json::array());
    std::string viewer = c.me.is_null() ? "" : c.uid();
    int64_t replies = c.db.count("reply", "topicId", id);
    json out = {
        {"id", id},
        {"title", str(topic, "title")},
        {"content", str(topic, "content")},
        {"time", topic.value("time", int64_t{0})},
        {"updateTime", topic.value("updateTime", int64_t{0})},
        {"type", "0"},
        {"source", topic.value("source", 0)},
        {"articleId", str(topic, "articleId")},
        {"amountReplyMsg", replies},
        {"amountPraise", praise.size()},
        {"amountNewReply", newRepliesForAuthor(topic, viewer, replies)},
        {"isPraise", flagText(contains(praise, viewer))},
        {"canInteracts", flagText(!c.me.is_null() && inClasses(c, c.me, topic.value("classIds", json::array())))},
        {"existsImage", topic.value("images", json::array()).empty() ? 0 : 1},
        {"flag", flagText(topic.value("flag", false))},
        {"sId", str(topic, "sId")},
        {"uId", str(topic, "authorId")},
        {"schId", str(topic, "schoolId")},
        {"grades", topic.value("grades", json::array())},
        {"liveDays", 0},
        {"image", imagesOut(topic.value("images", json::array()), false)},
        {"smallImage", imagesOut(topic.value("images", json::array()), true)}};
    if (auto author = c.db.get("user", str(topic, "authorId"))) out["user"] = userRow(c, *author);
    if (!str(topic, "parentId").empty()) {
        out["parentId"] = str(topic, "parentId");
        auto parent = c.db.get("topic", str(topic, "parentId"));
        // A parent the viewer may not read is treated like one that no longer exists: both end in
        // the last branch with only the id and flag "1".
        if (parent && !canReadTopic(c, *parent)) parent.reset();
        if (parent && detail) {
            // Passing false ends the recursion. For A, then B on A, then C on B, the detail of C
            // holds a full B, and B holds only the four short fields of A.
            out["parent"] = topicOut(c, *parent, false);
        } else if (parent) {
            out["parent"] = {{"id", str(*parent, "id")},
                             {"content", str(*parent, "content")},
                             {"title", str(*parent, "title")},
                             {"flag", flagText(parent->value("flag", false))}};
        } else {
            out["parent"] = {{"id", str(topic, "parentId")}, {"flag", "1"}};
        }
    }
    if (detail) {
        json users = json::array();
        // Users who no longer exist are skipped, so this list can be shorter than "amountPraise",
        // which counts the stored ids.
        for (auto& uid : strings(praise)) {
            if (auto user = c.db.get("user", uid)) users.push_back(userRow(c, *user));
        }
        out["praiseUsers"] = users;
    }
    return out;
}

std::filesystem::path filesDir(const Settings& settings) { return settings.dataDir / "files"; }

namespace {

// Rounds down to whole units: 2.5 MB reads "2MB" and 1536 bytes "1KB". Anything under 1 KB reads
// "1KB", so a limit is never shown as zero.
std::string bytesText(int64_t bytes) {
    constexpr int64_t kMB = 1024 * 1024;
    if (bytes >= kMB) return std::to_string(bytes / kMB) + "MB";
    return std::to_string(std::max<int64_t>(1, bytes / 1024)) + "KB";
}

}  // namespace

// The checks run from cheap to costly: byte size, decoding, then the account's quota, and only
// then is the file written.
json saveUpload(Ctx& c, const Upload& upload, const std::string& folder) {
    // Weighed before it is decoded: a heavy picture costs nothing more than its refusal.
    if (static_cast<int64_t>(upload.content.size()) > c.settings.pictureCap) {
        refuse(codes::badParams, "图片太大（每张最多" + bytesText(c.settings.pictureCap) + "）");
    }
    ImageSize size = decodeUpload(upload);
    if (size.width <= 0 || size.height <= 0) {
        refuse(codes::badParams, "图片格式不正确或太大（最多" + std::to_string(kMaxPictureSide) + "像素见方）");
    }
    // Each account stores at most its quota of pictures.
    if (!c.me.is_null()) {
        json used = c.db.get("quota", c.uid()).value_or(json{{"id", c.uid()}, {"bytes", 0}});
        int64_t total = used.value("bytes", int64_t{0}) + static_cast<int64_t>(upload.content.size());
        // Reaching the quota exactly is allowed; only a total above it is refused, and then the
        // stored total stays unchanged.
        if (total > c.settings.uploadQuota) {
            refuse(codes::noRight,
                   "您上传的图片已达" + std::to_string(c.settings.uploadQuota / (1024 * 1024)) + "MB上限，不能再上传");
        }
        used["bytes"] = total;
        c.db.put("quota", used);
    }
    // A PNG begins with byte 0x89 and then "PNG", so the second byte tells it from a JPEG, whose
    // second byte is 0xD8. The size test guards the index.
    bool png = upload.content.size() > 4 && upload.content[1] == 'P';
    // The file name is ours, never the client's, so no upload can reach outside its folder.
    std::string name = c.db.nextId() + "_" + randomHex(4) + (png ? ".png" : ".jpg");
    auto dir = filesDir(c.settings) / "image" / folder;
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary);
    out.write(upload.content.data(), static_cast<std::streamsize>(upload.content.size()));
    // Flushing brings out write errors, such as a full disk, before the stream is tested;
    // otherwise they would show only when it closes, unnoticed.
    out.flush();
    if (!out) {
        // Taken before the removal, which may change errno. The removal uses the error_code form
        // so that a failure there cannot replace the exception thrown below.
        int error = errno;
        std::error_code ignored;
        std::filesystem::remove(dir / name, ignored);
        throw std::system_error(error, std::generic_category(), "cannot write upload");
    }
    // Recorded only once the file is complete, and only when the caller keeps such a list.
    if (c.written) c.written->push_back(dir / name);
    // The url mirrors the path below filesDir, so the two must change together.
    return {{"url", "image/" + folder + "/" + name}, {"width", size.width}, {"height", size.height}};
}

void notify(Ctx& c, const std::string& to, int type, const std::string& contentId, const std::string& content,
            const std::string& exContent, const std::string& remark, bool anonymous) {
    std::string sender = c.me.is_null() ? "" : c.uid();
    // Nobody is notified of their own action. This has to come before the anonymous case clears
    // the sender, or anonymous authors would receive notices about themselves.
    if (to.empty() || to == sender) return;
    if (anonymous) sender.clear();
    json notice = {
        {"id", c.db.nextId()},    {"toUid", to},   {"type", type},       {"contentId", contentId}, {"content", content},
        {"exContent", exContent}, {"time", c.now}, {"senderId", sender}, {"remark", remark},       {"read", false}};
    c.db.put("notice", notice);
}

// Opens a session and returns its token. An empty deviceToken leaves the stored one in place, and
// a uid without a user record still gets its session value.
std::string token(Ctx& c, const std::string& uid, const std::string& deviceToken) {
    std::string value = openSession(c, uid);
    if (!deviceToken.empty()) {
        if (auto user = c.db.get("user", uid)) {
            (*user)["deviceToken"] = deviceToken;
            c.db.put("user", *user);
        }
    }
    return value;
}

// Only builds the document; the caller has to put it into the database. The key "attachementId" is
// stored with this spelling, so code that reads it must use the same.
json newCirclePost(const std::string& id, const std::string& circleId, const std::string& authorId,
                   const std::string& title, const std::string& content, int type, int64_t time) {
    return {{"id", id},
            {"circleId", circleId},
            {"title", title},
            {"content", content},
            {"images", json::array()},
            {"authorId", authorId},
            {"type", type},
            {"time", time},
            {"updateTime", time},
            {"praise", json::array()},
            {"reporters", json::array()},
            {"attachments", json::array()},
            {"attachementId", ""},
            {"downloads", 0},
            {"videoId", ""},
            {"viewCount", 0},
            {"expertReplyCount", 0}};
}

}  // namespace tolvane_server
