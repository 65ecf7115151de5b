// Circles: lists, joining, posts, replies, praise, reports and attachments.
#include <algorithm>

#include "Input.h"
#include "Model.h"

namespace tolvane_server {

namespace {

constexpr int kAnonymous = 4, kOrdinary = 8, kSeekHelp = 64, kAttachments = 128;
const char* kAnonymousHead = "image/icon/anonymous_head.jpg";

bool member(const json& circle, const std::string& uid) {
    return contains(circle.value("members", json::array()), uid);
}

// Teacher-only circles are closed to parents.
json openCircle(Ctx& c, const std::string& id) {
    auto circle = c.db.get("circle", id);
    if (!circle) refuse(codes::notFound, "圈子不存在");
    if (circle->value("type", 0) == 2 && !isStaff(c.me)) noRight("该圈子仅限老师加入");
    return *circle;
}

bool visible(Ctx& c, const json& circle) { return circle.value("type", 0) != 2 || isStaff(c.me); }

json imageOrEmpty(const json& doc, const char* key) {
    return doc.contains(key) && doc[key].is_object() ? imageOut(doc[key]) : json::object();
}

struct Counts {
    int64_t posts = 0, replies = 0, todayPosts = 0, todayReplies = 0;
};

// From the running counts and the index rows of the day alone.
Counts countsOf(Ctx& c, const json& circle) {
    Counts counts;
    std::string id = str(circle, "id");
    int64_t dayStart = c.now - c.now % (24 * 3600 * 1000);
    counts.posts = c.db.count("post", "circleId", id);
    counts.todayPosts = c.db.countFrom("post", "circleByTime", id, dayStart);
    counts.replies = c.db.count("creply", "circleId", id);
    counts.todayReplies = c.db.countFrom("creply", "circleByTime", id, dayStart);
    return counts;
}

json memberFaces(Ctx& c, const json& circle, bool withNames) {
    json out = json::array();
    for (auto& uid : strings(circle.value("members", json::array()))) {
        if (out.size() >= 8) break;
        auto user = c.db.get("user", uid);
        if (!user) continue;
        json face = {{"uId", uid}, {"imageUrl", str(*user, "imageUrl")}};
        if (withNames) {
            face["name"] = str(*user, "name");
            face["compName"] = compName(c, *user);
        }
        out.push_back(face);
    }
    return out;
}

json myCircleOut(Ctx& c, const json& circle) {
    Counts n = countsOf(c, circle);
    return {{"circleId", str(circle, "id")},
            {"circleName", str(circle, "name")},
            {"type", circle.value("type", 1)},
            {"newReplayTitle", str(circle, "newReplayTitle")},
            {"circleUpdateTime", circle.value("updateTime", int64_t{0})},
            {"todayReplayCount", n.todayReplies},
            {"todayPostCount", n.todayPosts},
            {"userCount", circle.value("members", json::array()).size()},
            {"postCount", n.posts},
            {"replayCount", n.replies},
            {"image", imageOrEmpty(circle, "image")},
            {"users", memberFaces(c, circle, false)}};
}

json myCircles(Ctx& c) {
    json mine = json::array(), recommended = json::array(), banners = json::array();
    bool more = false;
    auto circles = c.db.all("circle");
    for (auto& circle : circles) {
        if (!visible(c, circle)) continue;
        if (member(circle, c.uid())) {
            mine.push_back(myCircleOut(c, circle));
        } else {
            more = true;
        }
    }
    // The first-use grid: only for someone in no circle yet.
    if (mine.empty()) {
        for (auto& circle : circles) {
            if (visible(c, circle) && circle.value("recommended", false)) {
                recommended.push_back({{"circleId", str(circle, "id")},
                                       {"circleName", str(circle, "name")},
                                       {"defaultChecked", circle.value("defaultChecked", false) ? 1 : 0},
                                       {"image", imageOrEmpty(circle, "image")}});
            }
        }
    }
    auto all = c.db.all("banner");
    std::sort(all.begin(), all.end(), [](const json& a, const json& b) { return a["weight"] > b["weight"]; });
    for (auto& b : all) {
        // A web banner names a page of this server by its relative address.
        std::string target = str(b, "idOrUrl");
        if (b["type"] == 2 && target.rfind("http", 0) != 0) target = c.baseUrl + target;
        banners.push_back({{"id", str(b, "id")},
                           {"idOrUrl", target},
                           {"type", b["type"]},
                           {"createTime", b["createTime"]},
                           {"focusName", str(b, "focusName")},
                           {"weight", b["weight"]},
                           {"pic", b["pic"]}});
    }
    return {{"myCircleList", mine},
            {"focusPicList", banners},
            {"recommendCircles", recommended},
            {"hasMore", more ? 1 : 0}};
}

json joinCircle(Ctx& c) {
    std::string type = c.text("type");
    if (type != "1" && type != "0") refuse(codes::badParams, "参数type超出范围");
    auto ids = c.list("circleId");
    if (ids.empty()) refuse(codes::badParams, "请选择圈子");
    for (auto& id : ids) {
        json circle = openCircle(c, id);
        if (type == "1") {
            addUnique(circle["members"], c.uid());
        } else {
            removeAll(circle["members"], c.uid());
        }
        c.db.put("circle", circle);
    }
    return json::object();
}

// Parents see the teachers' circles too; joining one is refused to them (openCircle).
json moreCircles(Ctx& c) {
    json more = json::array(), teachers = json::array();
    for (auto& circle : c.db.all("circle")) {
        Counts n = countsOf(c, circle);
        json entry = {{"circleId", str(circle, "id")},
                      {"circleName", str(circle, "name")},
                      {"newReplayTitle", str(circle, "newReplayTitle")},
                      {"replayCount", n.replies},
                      {"userCount", circle.value("members", json::array()).size()},
                      {"hasEnter", member(circle, c.uid()) ? 1 : 0},
                      {"postCount", n.posts},
                      {"circleUpdateTime", circle.value("updateTime", int64_t{0})},
                      {"image", imageOrEmpty(circle, "image")},
                      {"users", memberFaces(c, circle, true)}};
        (circle.value("type", 1) == 2 ? teachers : more).push_back(entry);
    }
    return {{"moreCircleList", more}, {"hotTeacherCircleList", teachers}};
}

// The author's face on a post or reply, unless it is anonymous.
void author(Ctx& c, json& out, const json& item, bool anonymous, const char* descKey, bool withId) {
    auto user = c.db.get("user", str(item, "authorId"));
    if (anonymous || !user) {
        out["authorName"] = "匿名用户";
        out["authorHeadImage"] = kAnonymousHead;
        out[descKey] = "";
        out["authorRole"] = 0;
        return;
    }
    out["authorName"] = str(*user, "nickName").empty() ? str(*user, "name") : str(*user, "nickName");
    out["authorHeadImage"] = str(*user, "imageUrl");
    out[descKey] = compName(c, *user);
    out["authorRole"] = user->value("role", 0);
    if (withId) out["authorId"] = str(*user, "id");
}

json postList(Ctx& c) {
    json circle = openCircle(c, c.text("circleId"));
    int64_t category = c.optNum("category", 0, 0, 1024);
    int64_t view = c.optNum("viewType", 0, 0, 2);
    int64_t number = c.pageNumber("pageNo");
    int64_t size = c.optNum("pageSize", 25);
    if (size <= 0 || size > 100) refuse(codes::badParams, "参数pageSize超出范围");
    // Pinned posts first, then the rest, each newest first; a filter of one kind (or none)
    // has its own key, so the page is read from where it starts. A filter of several kinds
    // walks the circle's posts of either group and keeps those of the kinds.
    const char* field = view == 1 ? "listByTime" : "listByUpdate";
    bool single = category == 0 || (category & (category - 1)) == 0;
    std::string bucket = (view == 2 ? "e" : "") + (single && category != 0 ? std::to_string(category) : "all");
    std::string cid = str(circle, "id");
    int64_t skip = (number - 1) * size;
    std::vector<json> posts;
    for (const char* pinned : {":1:", ":0:"}) {
        std::string key = cid + pinned + bucket;
        if (single) {
            int64_t here = c.db.count("post", field, key);
            if (skip >= here) {
                skip -= here;
                continue;
            }
            for (auto& p : c.db.page("post", field, {key}, skip, size - static_cast<int64_t>(posts.size()), true))
                posts.push_back(std::move(p));
            skip = 0;
        } else {
            c.db.each("post", field, key, [&](json& p) {
                if (!(p.value("type", kOrdinary) & category)) return true;
                if (skip > 0) {
                    --skip;
                    return true;
                }
                posts.push_back(std::move(p));
                return static_cast<int64_t>(posts.size()) < size;
            });
        }
        if (static_cast<int64_t>(posts.size()) >= size) break;
    }
    json rows = json::array();
    for (size_t i = 0; i < posts.size(); ++i) {
        const json& p = posts[i];
        json row = {{"circlePostId", str(p, "id")},
                    {"title", str(p, "title")},
                    {"updateTime", p["updateTime"]},
                    {"replayCount", c.db.count("creply", "postId", str(p, "id"))},
                    {"type", p.value("type", kOrdinary)},
                    {"hasPic", p.value("images", json::array()).empty() ? 0 : 1},
                    {"hasVideo", str(p, "videoId").empty() ? 0 : 1}};
        author(c, row, p, p.value("type", 0) & kAnonymous, "attachInfo", false);
        row.erase("authorRole");
        rows.push_back(row);
    }
    Counts n = countsOf(c, circle);
    json summary = {{"circleId", str(circle, "id")},
                    {"circleName", str(circle, "name")},
                    {"type", circle.value("type", 1)},
                    {"todayReplayCount", n.todayReplies},
                    {"replaySendCount", n.replies + n.posts},
                    {"userCount", circle.value("members", json::array()).size()},
                    {"hasEnter", member(circle, c.uid()) ? 1 : 0},
                    {"postCount", n.posts},
                    {"replayCount", n.replies},
                    {"userCountFactor", circle.value("userCountFactor", 1)},
                    {"image2", imageOrEmpty(circle, "image2")}};
    return {{"circle", summary}, {"postList", rows}};
}

json circleDetail(Ctx& c) {
    json circle = openCircle(c, c.text("circleId"));
    Counts n = countsOf(c, circle);
    json owners = json::array();
    for (auto& owner : circle.value("owners", json::array())) {
        auto user = c.db.get("user", owner.value("uId", ""));
        if (!user) continue;
        owners.push_back({{"uId", str(*user, "id")},
                          {"imageUrl", str(*user, "imageUrl")},
                          {"remark", owner.value("remark", "")},
                          {"name", str(*user, "name")},
                          {"nickName", str(*user, "nickName")},
                          {"signature", str(*user, "signature")}});
    }
    return {{"circle",
             {{"circleId", str(circle, "id")},
              {"circleName", str(circle, "name")},
              {"hasEnter", member(circle, c.uid()) ? 1 : 0},
              {"recommendRuleWeight", circle.value("weight", 0)},
              {"replaySendCount", n.replies + n.posts},
              {"todayReplaySendCount", n.todayReplies + n.todayPosts},
              {"type", circle.value("type", 1)},
              {"userCount", circle.value("members", json::array()).size()},
              {"userCountFactor", circle.value("userCountFactor", 1)},
              {"desc", str(circle, "desc")},
              {"image", imageOrEmpty(circle, "image")},
              {"owners", owners}}}};
}

json postAndCircle(Ctx& c, const std::string& postId, json& circle) {
    auto post = c.db.get("post", postId);
    if (!post) refuse(codes::notFound, "该话题已被删除");
    circle = openCircle(c, str(*post, "circleId"));
    return *post;
}

json postDetail(Ctx& c) {
    json circle;
    json post = postAndCircle(c, c.text("postId"), circle);
    post["viewCount"] = post.value("viewCount", 0) + 1;
    c.db.put("post", post);
    int type = post.value("type", kOrdinary);
    // Any item with the anonymous bit hides its author, whatever else its type says.
    bool anonymous = (type & kAnonymous) != 0;
    json out = {{"circlePostId", str(post, "id")},
                {"title", str(post, "title")},
                {"content", str(post, "content")},
                {"images", imagesOut(post.value("images", json::array()), false)},
                {"time", post["time"]},
                {"editStatus", "0"},
                {"praiseCount", post.value("praise", json::array()).size()},
                {"replayCount", c.db.count("creply", "postId", str(post, "id"))},
                {"circleOwner", 0},
                {"praised", contains(post.value("praise", json::array()), c.uid()) ? 1 : 0},
                {"type", type},
                {"inCircle", member(circle, c.uid()) ? 1 : 0},
                {"circleId", str(circle, "id")},
                {"circleName", str(circle, "name")},
                {"hasVideo", str(post, "videoId").empty() ? 0 : 1},
                {"videoId", str(post, "videoId")},
                {"viewCount", post["viewCount"]},
                {"expertReplyCount", post.value("expertReplyCount", 0)}};
    if (post.contains("flag") && post["flag"].is_number()) out["flag"] = post["flag"];
    if (post.contains("videoImage")) out["videoImage"] = imageOut(post["videoImage"]);
    author(c, out, post, anonymous, "attachInfo", true);
    if (!anonymous) {
        for (auto& owner : circle.value("owners", json::array())) {
            if (owner.value("uId", "") == str(post, "authorId")) out["circleOwner"] = 1;
        }
    }
    json experts = json::array();
    for (auto& uid : strings(circle.value("experts", json::array()))) {
        if (auto user = c.db.get("user", uid)) {
            experts.push_back({{"imageUrl", str(*user, "imageUrl")},
                               {"name", str(*user, "name")},
                               {"nickName", str(*user, "nickName")},
                               {"operationFlag", 0},
                               {"playedCircle", 1},
                               {"signature", str(*user, "signature")},
                               {"uId", uid},
                               {"userStatus", 1}});
        }
    }
    json reply = {{"circlePost", out}, {"experts", experts}};
    if (type & kAttachments) {
        reply["attachementId"] = str(post, "attachementId");
        reply["attachementShareDownLoadCount"] = post.value("downloads", 0);
        reply["attachement"] = post.value("attachments", json::array());
        reply["attachmentDownloadBaseUrl"] = c.baseUrl + "files/";
    }
    return reply;
}

json replyOutOf(Ctx& c, const json& r, bool quoted) {
    bool deleted = r.value("flag", -1) == 1;
    bool anonymous = (r.value("type", kOrdinary) & kAnonymous) != 0;
    json out = {
        {"id", str(r, "id")},
        {"content", deleted ? "" : str(r, "content")},
        {quoted ? "images" : "image", deleted ? json::array() : imagesOut(r.value("images", json::array()), false)},
        {"type", r.value("type", kOrdinary)},
        {"time", r["time"]},
        {"index", r.value("index", 0)}};
    if (r.contains("flag") && r["flag"].is_number()) out["flag"] = r["flag"];
    author(c, out, r, anonymous, quoted ? "schoolName" : "attachInfo", !quoted);
    if (!quoted && !str(r, "parentId").empty()) {
        if (auto parent = c.db.get("creply", str(r, "parentId"))) out["parent"] = replyOutOf(c, *parent, true);
    }
    return out;
}

json replyList(Ctx& c) {
    json circle;
    json post = postAndCircle(c, c.text("postId"), circle);
    int64_t number = c.pageNumber("pageNo");
    std::string filter = c.opt("flag", "0");
    if (filter != "0" && filter != "1" && filter != "2") refuse(codes::badParams, "参数flag超出范围");
    std::string id = str(post, "id");
    // The experts' and the post author's replies are found by their authors, in their order.
    std::vector<std::string> experts;
    c.db.eachOldest("user", "expert", "1", [&](json& u) {
        experts.push_back(id + ":" + str(u, "id"));
        return true;
    });
    int64_t expertCount = 0;
    for (auto& key : experts) expertCount += c.db.count("creply", "postAuthor", key);
    std::string byAuthor = id + ":" + str(post, "authorId");
    std::vector<json> chosen =
        filter == "1"   ? c.db.page("creply", "postAuthor", {byAuthor}, (number - 1) * 10, 10, false)
        : filter == "2" ? c.db.page("creply", "postAuthor", experts, (number - 1) * 10, 10, false)
                        : c.db.slice("creply", "postId", id, (number - 1) * 10, 10);
    json rows = json::array();
    for (auto& r : chosen) rows.push_back(replyOutOf(c, r, false));
    return {{"replayCount", c.db.count("creply", "postId", id)},
            {"expertReplayCount", expertCount},
            {"authorReplayCount", c.db.count("creply", "postAuthor", byAuthor)},
            {"replyList", rows}};
}

json praisePost(Ctx& c) {
    json circle;
    json post = postAndCircle(c, c.text("postId"), circle);
    if (!member(circle, c.uid())) noRight("请先加入圈子");
    std::string op = c.text("opType");
    if (op == "0") {
        if (contains(post["praise"], c.uid())) noRight("您已经赞过了");
        addUnique(post["praise"], c.uid());
    } else if (op == "1") {
        removeAll(post["praise"], c.uid());
    } else {
        refuse(codes::badParams, "参数opType超出范围");
    }
    c.db.put("post", post);
    return json::object();
}

json reportItem(Ctx& c) {
    std::string op = c.text("opType");
    if (op != "0" && op != "1") refuse(codes::badParams, "参数opType超出范围");
    const char* kind = op == "0" ? "post" : "creply";
    auto item = c.db.get(kind, c.text("id"));
    if (!item) refuse(codes::notFound, "内容不存在");
    json circle;
    postAndCircle(c, op == "0" ? str(*item, "id") : str(*item, "postId"), circle);
    if (!member(circle, c.uid())) noRight("请先加入圈子");
    if (str(*item, "authorId") == c.uid()) noRight("不能举报自己的内容");
    if (contains((*item)["reporters"], c.uid())) noRight("您已经举报过了");
    addUnique((*item)["reporters"], c.uid());
    if (!(item->contains("flag") && (*item)["flag"] == 1)) (*item)["flag"] = 0;
    c.db.put(kind, *item);
    return json::object();
}

json countDownload(Ctx& c) {
    std::string id = c.text("attachementId");
    for (auto& p : c.db.find("post", "attachementId", id)) {
        if (!id.empty()) {
            openCircle(c, str(p, "circleId"));
            p["downloads"] = p.value("downloads", 0) + 1;
            c.db.put("post", p);
            return json::object();
        }
    }
    refuse(codes::notFound, "附件不存在");
}

json fieldObject(Ctx& c, const char* key) {
    json fields = parseOutside(c.text(key));
    if (!fields.is_object()) refuse(codes::badParams, std::string("参数") + key + "格式不正确");
    return fields;
}

std::string textOf(const json& fields, const char* key) {
    auto it = fields.find(key);
    if (it == fields.end() || it->is_null()) return "";
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
    refuse(codes::badParams, std::string("参数") + key + "格式不正确");
}

std::vector<const Upload*> photos(Ctx& c, size_t cap) {
    std::vector<const Upload*> out;
    for (auto& file : c.files) {
        if (file.name == "images") out.push_back(&file);
    }
    if (out.size() > cap) refuse(codes::badParams, "图片数量超出限制");
    return out;
}

json publishPost(Ctx& c) {
    json fields = fieldObject(c, "publishCirclePost");
    json circle = openCircle(c, textOf(fields, "circleId"));
    if (!member(circle, c.uid())) noRight("请先加入圈子");
    std::string title = textOf(fields, "title");
    std::string content = textOf(fields, "content");
    std::string typeText = textOf(fields, "type");
    int type = typeText == "8"    ? kOrdinary
               : typeText == "64" ? kSeekHelp | kOrdinary
               : typeText == "4"  ? kAnonymous
                                  : 0;
    if (type == 0) refuse(codes::badParams, "参数type超出范围");
    if (title.find_first_not_of(' ') == std::string::npos) refuse(codes::badParams, "标题不能为空");
    json post = newCirclePost(c.db.nextId(), str(circle, "id"), c.uid(), title, content, type, c.now);
    for (auto* photo : photos(c, 6)) post["images"].push_back(saveUpload(c, *photo, "circle"));
    c.db.put("post", post);
    circle["updateTime"] = c.now;
    circle["newReplayTitle"] = title;
    c.db.put("circle", circle);
    if (type & kSeekHelp) {
        for (auto& expert : strings(circle.value("experts", json::array()))) {
            notify(c, expert, 27, str(post, "id"), title, cut(content));
        }
    }
    return {{"circlePost", {{"id", str(post, "id")}}}};
}

json postReply(Ctx& c) {
    json fields = fieldObject(c, "postReply");
    json circle;
    json post = postAndCircle(c, textOf(fields, "circlePostId"), circle);
    if (!member(circle, c.uid())) noRight("请先加入圈子");
    auto moderated = [](const json& item) {
        if (!item.contains("flag") || !item["flag"].is_number()) return;
        if (item["flag"] == 0) noRight("该内容正在审核中，暂不能回复");
        if (item["flag"] == 1) refuse(codes::notFound, "该内容已被删除");
    };
    moderated(post);
    std::string parentId = textOf(fields, "parentId");
    json parent;
    if (!parentId.empty()) {
        auto found = c.db.get("creply", parentId);
        if (!found || str(*found, "postId") != str(post, "id")) refuse(codes::notFound, "回复的内容不存在");
        moderated(*found);
        parent = *found;
    }
    std::string content = textOf(fields, "content");
    auto pictures = photos(c, 1);
    if (content.find_first_not_of(' ') == std::string::npos && pictures.empty()) {
        refuse(codes::badParams, "回复内容不能为空");
    }
    int type = textOf(fields, "type") == "4" ? kAnonymous : kOrdinary;
    int index = 0;
    if (auto last = c.db.first("creply", "postId", str(post, "id"))) index = last->value("index", 0);
    json reply = {{"id", c.db.nextId()},
                  {"postId", str(post, "id")},
                  {"circleId", str(post, "circleId")},
                  {"index", index + 1},
                  {"content", content},
                  {"images", json::array()},
                  {"authorId", c.uid()},
                  {"type", type},
                  {"time", c.now},
                  {"parentId", parentId},
                  {"reporters", json::array()}};
    for (auto* photo : pictures) reply["images"].push_back(saveUpload(c, *photo, "circle"));
    c.db.put("creply", reply);
    post["updateTime"] = c.now;
    if (c.me.value("role", 0) == 6 && (post.value("type", 0) & kSeekHelp)) {
        post["expertReplyCount"] = post.value("expertReplyCount", 0) + 1;
    }
    c.db.put("post", post);
    circle["updateTime"] = c.now;
    circle["newReplayTitle"] = str(post, "title");
    c.db.put("circle", circle);
    std::string floor = std::to_string(index + 1);
    // An anonymous reply names nobody in the notices either.
    bool anonymous = type == kAnonymous;
    notify(c, str(post, "authorId"), 23, str(post, "id"), content, str(post, "title"), floor, anonymous);
    if (!parent.is_null())
        notify(c, str(parent, "authorId"), 24, str(post, "id"), content, str(parent, "content"), floor, anonymous);
    return {{"postReply", {{"index", index + 1}}}};
}

}  // namespace

void addCircleRoutes(Routes& routes) {
    routes["circle/myCircleList.do"] = {myCircles};
    routes["circle/joinCircle.do"] = {joinCircle};
    routes["circle/moreCircleList.do"] = {moreCircles};
    routes["circle/postList.do"] = {postList};
    routes["circle/circleDetail.do"] = {circleDetail};
    routes["circle/postDetail.do"] = {postDetail};
    routes["circle/replyList.do"] = {replyList};
    routes["circle/praise.do"] = {praisePost};
    routes["circle/report.do"] = {reportItem};
    routes["circle/appendixCountForShareDownload.do"] = {countDownload};
    routes["circle/publishPost.do"] = {publishPost, false, "images", 6};
    routes["circle/postReply.do"] = {postReply, false, "images", 1};
}

}  // namespace tolvane_server
