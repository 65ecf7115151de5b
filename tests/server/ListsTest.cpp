// Lists and counts that are read through the keys kept beside the records: they answer what the
// whole kind holds, page by page.
#include <algorithm>
#include <functional>
#include <tuple>
#include <vector>

#include "ServerFixture.h"
#include "Store.h"

namespace tolvane_server::test {

namespace {

// Keeps the rows' order, so comparing two results compares the order as well as the rows. A row
// without the key gives an empty string, which shows up as a mismatch instead of ending the test.
std::vector<std::string> ids(const json& rows, const char* key = "id") {
    std::vector<std::string> out;
    for (auto& row : rows) out.push_back(row.value(key, ""));
    return out;
}

// Every page of `size` rows of a paged list, joined.
template <class Page>
std::vector<std::string> allPages(int size, Page&& page) {
    std::vector<std::string> out;
    // Pages are numbered from 1 and the first empty one ends the walk: 11 rows by 4 come as 4, 4,
    // 3 and then nothing. The bound stops a list that ignores its page number from being read
    // forever; it also means that at most 99 pages are joined.
    for (int number = 1; number < 100; ++number) {
        auto rows = page(number, size);
        if (rows.empty()) break;
        out.insert(out.end(), rows.begin(), rows.end());
    }
    return out;
}

}  // namespace

// A deep page seeks to its first reply. What the viewer reported is gone for them before the
// pages are counted, and a topic whose replies are not numbered 1, 2, 3 ... still pages right.
TEST_F(ServerTest, ReplyPagesLeaveOutWhatTheViewerReported) {
    std::string teacher = login(kTeacher), mother = login(kMother);
    std::string topic =
        idOf("topic", "content", "今天的春游活动圆满结束，孩子们在植物园认识了二十多种植物，感谢各位家长的支持！");
    // Nine replies on top of the four the topic already shows make the 13 asserted below, enough
    // for several pages at the small sizes.
    for (int i = 0; i < 9; ++i) {
        ASSERT_EQ(post("topic/reply.do", {{"topicId", topic}, {"content", "第" + std::to_string(i) + "条"}}, teacher)
                      .value("code", ""),
                  "00000");
    }
    // Reads as the mother, who is also the one reporting below, so each page shows the list with
    // her reports taken out.
    auto page = [&](int number, int size) {
        return ids(get("topic/replyMsg/list.do",
                       {{"topicId", topic}, {"page", std::to_string(number)}, {"size", std::to_string(size)}},
                       mother)["replyMsg"]);
    };
    std::vector<std::string> expected = page(1, 100);
    ASSERT_EQ(expected.size(), 13u);
    // Positions count from 0. Two neighbours and one further on are reported, so a list that cut
    // its pages before dropping reported rows would show it: by three, the first page would hold
    // one row instead of three.
    for (size_t at : {1u, 2u, 7u}) {
        ASSERT_EQ(get("topic/report.do", {{"replyId", expected[at]}}, mother)["code"], "00000");
    }
    // The later position goes first, because erasing 1 and 2 would move row 7 down to 5. The
    // range's end is not included, so the next line removes exactly two rows and ten are left.
    expected.erase(expected.begin() + 7);
    expected.erase(expected.begin() + 1, expected.begin() + 3);

    // `before` runs just ahead of the case's checks and may change both the store and `expected`.
    struct Case {
        const char* what;
        std::function<void()> before;
    };
    // The order matters: the second case adds a reply for good and extends `expected`, so the case
    // without a gap has to run first.
    std::vector<Case> cases = {
        {"numbered without a gap", [] {}},
        {"a reply numbered after a gap",
         [&] {
             auto& store = server->store();
             // Written straight to the store, because a reply posted through the server would not
             // let the test choose its index. Index 40 lies far past the 13 replies there, so a
             // page found by computing with the index instead of the row's position would miss it.
             transaction(store, [&] {
                 store.put("reply", {{"id", store.nextId()},
                                     {"topicId", topic},
                                     {"content", "迟到的回复"},
                                     {"time", 1},
                                     {"authorId", idOf("user", "phone", kTeacher)},
                                     {"index", 40},
                                     {"parentId", ""},
                                     {"flag", false},
                                     {"reporters", json::array()}});
             });
             // The new reply has the highest index and so comes last, which is how its id is
             // learned here. Had the list left it out, this would repeat the id before it and the
             // page comparisons would fail.
             expected.push_back(page(1, 100).back());
             // Ten rows left after the reports and the new one. A failed ASSERT leaves only this
             // lambda; the loop over the cases goes on.
             ASSERT_EQ(expected.size(), 11u);
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        // Sizes 1 and 2 divide the first case's ten rows evenly, so the last full page must be
        // followed by an empty one. Size 15 is larger than the list and puts it all on one page.
        for (int size : {1, 2, 3, 4, 15}) EXPECT_EQ(allPages(size, page), expected) << "pages of " << size;
    }
}

// The school page, the staff lists, a family's discussion groups and a circle's counts of the
// day follow the writes that change them.
TEST_F(ServerTest, KeyedListsFollowTheirWrites) {
    std::string head = login(kHeadTeacher), teacher = login(kTeacher), mother = login(kMother);
    std::string chenMum = login(kChenMum), huangDad = login(kHuangDad);

    // The school page: the newest question, and the newest school topic the viewer may read.
    ASSERT_EQ(post("question/ask.do", {{"content", "孩子不爱读书怎么办？"}}, chenMum)["code"], "00000");
    // Taken before the topic is published, so that the comparison below can show that the new
    // topic changed nothing for a parent outside its class.
    json huangBefore = get("school/me.do", {}, huangDad);
    json published = multipart("topic/publish.do",
                               {{"topic", json({{"title", ""}, {"content", "周五开放日"}}).dump(), "", ""}}, head);
    ASSERT_EQ(published["code"], "00000");
    json page = get("school/me.do", {}, chenMum);
    EXPECT_EQ(page["question"]["content"], "孩子不爱读书怎么办？");
    EXPECT_EQ(page["schoolTopic"]["id"], published["topic"]["id"]);
    EXPECT_EQ(page["recommendTeacher"]["uId"], idOf("user", "phone", kTeacher));
    EXPECT_EQ(get("school/me.do", {}, login(kClass2Head))["schoolTopic"]["id"], published["topic"]["id"])
        << "the school's staff read every class's";
    EXPECT_EQ(get("school/me.do", {}, huangDad)["schoolTopic"], huangBefore["schoolTopic"]) << "not in that class";

    // Staff lists: verified staff first, never oneself, the same rows whatever the page size.
    auto recommended = [&](const std::string& token, const std::string& subject) {
        // Gives back a callable with the (number, size) form that allPages takes. The token and
        // the subject are captured by value because these parameters are gone by the time it is
        // called.
        return [&, token, subject](int number, int size) {
            return ids(get("recommend/paging.do",
                           {{"page", std::to_string(number)}, {"size", std::to_string(size)}, {"id", subject}},
                           token)["recommends"],
                       "uId");
        };
    };
    for (auto& token : {head, mother}) {
        // One page large enough for the whole list is the reference that the smaller pages are
        // joined and compared with. The head teacher gets six rows and the mother seven, since the
        // head teacher is missing from her own list.
        auto whole = recommended(token, "")(1, 100);
        EXPECT_EQ(whole.size(), token == head ? 6u : 7u);
        EXPECT_EQ(whole.front(), idOf("user", "phone", kTeacher));
        for (int size : {1, 2, 3}) EXPECT_EQ(allPages(size, recommended(token, "")), whole);
    }
    // The subject travels in the `id` parameter; an empty one, as in the calls above, leaves the
    // list unfiltered.
    EXPECT_EQ(recommended(mother, "03")(1, 10), std::vector<std::string>{idOf("user", "phone", kClass2Head)});
    EXPECT_EQ(get("teacher/me.do", {{"name", "陈"}}, mother)["teachers"].size(), 1u);

    // A family belongs to the groups its child was added to, and counts their messages.
    std::string head2 = login(kClass2Head);
    std::string child = find("user", "phone", kHuangDad)["children"][0];
    // No user is named, only the child, so the father can find this group in his list only through
    // his child.
    json created = post("groupChat/create.do", {{"name", "阅读小组"}, {"uId", json::array()}, {"sId", {child}}}, head2);
    ASSERT_EQ(created["code"], "00000");
    std::string group = created["groupChat"]["id"];
    EXPECT_EQ(ids(get("groupChat/list.do", {}, huangDad)["groupChat"]), std::vector<std::string>{group});
    ASSERT_EQ(post("message/push.do", {{"gId", group}, {"content", "下周一交读书笔记"}}, head2)["code"], "00000");
    // The group now holds two messages, one from the teacher and one from the father, so a count
    // of 1 below can only mean that his own was left out.
    ASSERT_EQ(post("message/push.do", {{"gId", group}, {"content", "收到"}}, huangDad)["code"], "00000");
    json badge = get("groupChat/count.do", {}, huangDad);
    EXPECT_EQ(badge["count"], 1);
    EXPECT_EQ(badge["messageCount"], 1) << "his own message is not unread";
    json others = get("groupChat/list.do", {}, chenMum);
    // She may well belong to other groups, so each row is compared with the new group's id instead
    // of expecting an empty list.
    for (auto& row : others["groupChat"]) EXPECT_NE(row["id"], group);

    // A circle's counts of the day take today's writes only.
    json hotPost = find("post", "title", "孩子玩游戏停不下来，大家怎么管？");
    std::string hot = hotPost["id"], circle = hotPost["circleId"];
    auto summary = [&] { return get("circle/postList.do", {{"circleId", circle}, {"pageNo", "1"}}, mother)["circle"]; };
    // The circle already has replies, so the test compares the counts before and after one new
    // reply rather than fixed numbers.
    json before = summary();
    ASSERT_EQ(multipart("circle/postReply.do",
                        {{"postReply", json({{"circlePostId", hot}, {"content", "同意"}, {"type", 8}}).dump(), "", ""}},
                        mother)["code"],
              "00000");
    json after = summary();
    EXPECT_EQ(after["todayReplayCount"], before["todayReplayCount"].get<int>() + 1);
    EXPECT_EQ(after["replayCount"], before["replayCount"].get<int>() + 1);
    // Without this the two checks above would also pass if the day's count simply took in every
    // reply, since both counts rise by one.
    EXPECT_LT(before["todayReplayCount"].get<int>(), before["replayCount"].get<int>())
        << "older replies are not today's";
}

}  // namespace tolvane_server::test

namespace tolvane_server::test {

// Paged lists read from their own keys keep the whole list's order and filters: every page
// size gives the same rows, in the order and with the rows the list has always had.
TEST_F(ServerTest, KeyedPagesKeepTheirOrderAndFilters) {
    std::string mother = login(kMother), teacher = login(kTeacher);
    std::string principal = login(kPrincipal), head = login(kHeadTeacher);
    json family = find("circle", "name", "家庭教育");
    std::string circle = family["id"];
    auto postId = [&](const char* title) { return idOf("post", "title", title); };
    std::string top = postId("【置顶】圈子公约"), video = postId("视频：如何陪孩子读书");
    std::string hot = postId("孩子玩游戏停不下来，大家怎么管？"), help = postId("求助：孩子不愿意上学怎么办");

    // An old post gets a reply: it rises in the list by last activity, not in the one by time.
    ASSERT_EQ(multipart("circle/postReply.do",
                        {{"postReply", json({{"circlePostId", video}, {"content", "好"}, {"type", 8}}).dump(), "", ""}},
                        mother)["code"],
              "00000");
    // Messages between the mother and the teacher, and the principal's new school notice.
    std::string teacherId = idOf("user", "phone", kTeacher);
    // Three messages guarantee that the conversation has a second row to read on from and at least
    // one older row after it, which the `lastId` check further down needs.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(
            post("message/push.do", {{"uId", teacherId}, {"content", "消息" + std::to_string(i)}}, mother)["code"],
            "00000");
    }
    json notice = multipart("topic/publish.do",
                            {{"topic", json({{"title", ""}, {"content", "校长通知"}}).dump(), "", ""}}, principal);
    ASSERT_EQ(notice["code"], "00000");
    // A topic by another author, published after the principal's: it must stay out of the list of
    // the principal's topics, whose newest row is still the notice.
    ASSERT_EQ(multipart("topic/publish.do",
                        {{"topic", json({{"title", ""}, {"content", "班主任通知"}}).dump(), "", ""}}, head)["code"],
              "00000");

    // The rows the store holds, newest first by `time`, kept by `keep`.
    auto newest = [&](const char* kind, const char* time, const std::function<bool(const json&)>& keep) {
        // Reads the whole kind and then filters and sorts it here, so the expected rows do not
        // depend on the keys that the paged lists are read from.
        auto docs = server->store().all(kind);
        std::erase_if(docs, [&](const json& d) { return !keep(d); });
        // Rows with the same time are ordered by id, the higher first. The ids are compared as
        // numbers because as text "9" would come before "10" in a newest-first list. A missing
        // time counts as 0 and sinks to the end.
        std::stable_sort(docs.begin(), docs.end(), [&](const json& a, const json& b) {
            return a.value(time, int64_t{0}) != b.value(time, int64_t{0})
                       ? a.value(time, int64_t{0}) > b.value(time, int64_t{0})
                       : std::stoll(a.value("id", "0")) > std::stoll(b.value("id", "0"));
        });
        return ids(json(docs));
    };
    auto circlePosts = [&](const char* time, int64_t bits) {
        // A post passes when it shares at least one bit with `bits`, and 0 means no filter. With
        // 192, which is 128 + 64, a post of type 64 stays (64 & 192 = 64) and one of type 8 goes
        // (8 & 192 = 0). A post without a type counts as 8, and one whose flag is 1 is left out.
        auto rows = newest("post", time, [&](const json& p) {
            return p["circleId"] == circle && p.value("flag", -1) != 1 && (bits == 0 || (p.value("type", 8) & bits));
        });
        // The pinned post comes first whatever its time. The partition is stable, so the others
        // keep the order they were just sorted into.
        std::stable_partition(rows.begin(), rows.end(), [&](const std::string& id) { return id == top; });
        return rows;
    };
    std::string me = idOf("user", "phone", kMother), expertId = idOf("user", "phone", kExpert);
    auto principalId = idOf("user", "phone", kPrincipal);

    // One paged list and what it must hold. `rows` names the answer's field with the rows and `id`
    // the field of a row that identifies it; `pageKey` and `sizeKey` are there because the
    // endpoints name these parameters differently.
    struct List {
        const char* what;
        std::string token, path;
        std::map<std::string, std::string> params;
        const char *rows, *id, *pageKey, *sizeKey;
        std::vector<std::string> expected;
    };
    // The expected rows are computed from the store as this vector is built, so every write the
    // lists should show has to come before it. The checks after the loop pick entries by position
    // (0, 5 and 9), so a new entry belongs at the end.
    std::vector<List> lists = {
        {"posts by last activity",
         mother,
         "circle/postList.do",
         {{"circleId", circle}},
         "postList",
         "circlePostId",
         "pageNo",
         "pageSize",
         circlePosts("updateTime", 0)},
        {"posts by time",
         mother,
         "circle/postList.do",
         {{"circleId", circle}, {"viewType", "1"}},
         "postList",
         "circlePostId",
         "pageNo",
         "pageSize",
         circlePosts("time", 0)},
        {"help posts",
         mother,
         "circle/postList.do",
         {{"circleId", circle}, {"category", "64"}},
         "postList",
         "circlePostId",
         "pageNo",
         "pageSize",
         {help}},
        {"help and file posts",
         mother,
         "circle/postList.do",
         {{"circleId", circle}, {"category", "192"}},
         "postList",
         "circlePostId",
         "pageNo",
         "pageSize",
         circlePosts("updateTime", 192)},
        {"essence",
         mother,
         "circle/postList.do",
         {{"circleId", circle}, {"viewType", "2"}},
         "postList",
         "circlePostId",
         "pageNo",
         "pageSize",
         {postId("精华：十个亲子沟通的好习惯")}},
        {"private messages",
         mother,
         "message/private/list.do",
         {{"uId", teacherId}},
         "message",
         "id",
         "page",
         "size",
         newest("chat", "time",
                [&](const json& m) {
                    // A conversation holds both directions, what she sent him and what he sent
                    // her. Messages either of them exchanged with somebody else must not appear.
                    return m["gId"] == "" && ((m["senderId"] == me && m["to"] == teacherId) ||
                                              (m["senderId"] == teacherId && m["to"] == me));
                })},
        {"all questions",
         mother,
         "question/paging.do",
         {{"groupType", "2"}},
         "questions",
         "id",
         "page",
         "size",
         newest("question", "createTime", [](const json&) { return true; })},
        {"own questions",
         mother,
         "question/paging.do",
         {{"groupType", "3"}},
         "questions",
         "id",
         "page",
         "size",
         newest("question", "createTime", [&](const json& q) { return q["askerId"] == me; })},
        {"answered questions",
         mother,
         "question/paging.do",
         {{"groupType", "1"}},
         "questions",
         "id",
         "page",
         "size",
         newest("question", "createTime", [](const json& q) { return !q["replies"].empty(); })},
        {"principal's topics",
         teacher,
         "status/master/topics.do",
         {},
         "topics",
         "id",
         "page",
         "size",
         newest("topic", "time", [&](const json& t) { return t["authorId"] == principalId && t["classIds"].empty(); })},
    };
    for (auto& list : lists) {
        auto page = [&](int number, int size) {
            auto params = list.params;
            params[list.pageKey] = std::to_string(number);
            params[list.sizeKey] = std::to_string(size);
            json answer = get(list.path, params, list.token);
            // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda has to
            // return the rows.
            EXPECT_EQ(answer.value("code", ""), "00000") << list.what << ": " << answer.dump().substr(0, 200);
            return ids(answer[list.rows], list.id);
        };
        // An empty expectation would be met by a list that returns nothing at all, so each entry
        // must have rows to prove anything.
        ASSERT_FALSE(list.expected.empty()) << list.what;
        for (int size : {1, 2, 3, 100}) EXPECT_EQ(allPages(size, page), list.expected) << list.what << ", by " << size;
    }
    // Position 0 is the pinned post, so position 1 is the first place activity can lift a post to.
    EXPECT_EQ(lists[0].expected[1], video) << "the replied post rose";
    EXPECT_EQ(lists[9].expected.front(), notice["topic"]["id"]);

    // A conversation read on from a message holds the older ones only.
    auto& chats = lists[5].expected;
    // `chats` is newest first and chats[1] is the second newest, so the answer must start with the
    // third: neither the named message nor the newer one may come back.
    json after = get("message/private/list.do", {{"uId", teacherId}, {"lastId", chats[1]}, {"size", "100"}}, mother);
    EXPECT_EQ(ids(after["message"]), std::vector<std::string>(chats.begin() + 2, chats.end()));

    // A post's replies, all, the author's and the experts', ten a page in their order.
    for (auto& [postIdText, flag, count, label] :
         std::vector<std::tuple<std::string, std::string, const char*, const char*>>{
             {hot, "0", "replayCount", "all"},
             {hot, "1", "authorReplayCount", "the author's"},
             {help, "2", "expertReplayCount", "the experts'"}}) {
        json post = find("post", "id", postIdText);
        // newest sorts by falling index, and the reverse below turns that into the rising order in
        // which replies are shown. Each flag picks its own subset and its own count field in the
        // answer.
        auto wanted = newest("creply", "index", [&](const json& r) {
            if (r["postId"] != postIdText) return false;
            if (flag == "1") return r["authorId"] == post["authorId"];
            if (flag == "2") return r["authorId"] == expertId;
            return true;
        });
        std::reverse(wanted.begin(), wanted.end());
        std::vector<std::string> shown;
        // Five pages are read whether or not they hold rows, so a page past the end that repeated
        // earlier replies would make `shown` differ. At ten a page this covers 50 replies, and a
        // post with more would need more pages here.
        for (int number = 1; number <= 5; ++number) {
            json answer = get("circle/replyList.do",
                              {{"postId", postIdText}, {"pageNo", std::to_string(number)}, {"flag", flag}}, mother);
            // The count is compared with the whole filtered list, not with the rows of the page it
            // came with.
            if (number == 1) {
                EXPECT_EQ(answer[count], wanted.size()) << label;
            }
            for (auto& id : ids(answer["replyList"])) shown.push_back(id);
        }
        EXPECT_EQ(shown, wanted) << label;
        EXPECT_FALSE(wanted.empty()) << label;
    }
}

}  // namespace tolvane_server::test

namespace tolvane_server::test {

// A meeting the app has just put at the top of a class's or a school's feed is still there at
// the next pull, for its publisher and for the class's parents, and the feed's cursor pages
// through meetings and topics alike: each row once, newest first.
TEST_F(ServerTest, APublishedMeetingStaysInTheFeedsThatShowIt) {
    std::string teacher = login(kTeacher), parent = login(kChenMum), principal = login(kPrincipal);
    std::string c1 = idOf("class", "name", "初一(3)班");
    std::string school = find("class", "name", "初一(3)班").value("schoolId", "");
    json meeting = {
        {"title", "期末家长会"}, {"content", "请准时参加"},
        {"startTime", 1},        {"endTime", 2},
        {"uids", json::array()}, {"themes", {{{"title", "成绩"}, {"content", ""}, {"articleId", ""}, {"images", ""}}}}};
    auto publish = [&](const std::string& token) {
        // The meeting goes as a JSON text inside the `pm` field, not as a nested object, hence the
        // dump.
        json published = post("pm/publish.do", {{"pm", meeting.dump()}}, token);
        EXPECT_EQ(code(published), "00000") << published.dump();
        return published["pm"].value("id", "");
    };
    // A principal's meeting names no class: it is the school's.
    std::string classMeeting = publish(teacher), schoolMeeting = publish(principal);
    // One way into a feed: who asks, with which path and query, and the id of the meeting that
    // must be found there.
    struct Road {
        const char* what;
        std::string token;
        const char* path;
        std::map<std::string, std::string> query;
        std::string id;
    };
    const Road roads[] = {
        {"the publisher's class tab", teacher, "status/list.do", {{"type", "0"}, {"classObjId", c1}}, classMeeting},
        {"the publisher's grade tab", teacher, "status/list.do", {{"type", "2"}, {"classObjId", c1}}, classMeeting},
        {"the publisher's class page", teacher, "status/listByCId_SchId.do", {{"classObjId", c1}}, classMeeting},
        {"a parent's class tab", parent, "status/list.do", {{"type", "0"}, {"classObjId", c1}}, classMeeting},
        {"the principal's school tab", principal, "status/list.do", {{"type", "3"}}, schoolMeeting},
        {"the principal's school page", principal, "status/listByCId_SchId.do", {{"schoolId", school}}, schoolMeeting},
    };
    for (auto& road : roads) {
        auto query = road.query;
        // Both halves of the cursor are blank for the first pull, which asks for the feed from its
        // newest row.
        query["timestamp"] = query["statusId"] = "";
        query["size"] = "10";
        json first = get(road.path, query, road.token);
        ASSERT_EQ(code(first), "00000") << road.what << ": " << first.dump().substr(0, 200);
        ASSERT_FALSE(first["status"].empty()) << road.what;
        json row;
        for (auto& entry : first["status"]) {
            if (entry.value("id", "") == road.id) row = entry;
        }
        EXPECT_EQ(row.value("type", ""), "1") << road.what << ": the meeting is on the first page as a meeting";

        // Page by three through the whole list with the app's cursor.
        std::vector<std::string> seen;
        std::vector<int64_t> times;
        // The cursor is blanked again so that the walk starts at the top and meets the first
        // page's rows too; only the page size differs from the pull above.
        query["size"] = "3";
        query["timestamp"] = query["statusId"] = "";
        // The bound ends the walk even if the cursor never moves on; the repeated rows would then
        // fail the check for duplicates.
        for (int pages = 0; pages < 100; ++pages) {
            json rows = get(road.path, query, road.token)["status"];
            if (rows.empty()) break;
            for (auto& row : rows) {
                seen.push_back(row.value("id", ""));
                times.push_back(row.value("updateTime", int64_t{0}));
            }
            // The next pull continues after the last row shown. Its time alone could not tell
            // apart rows that share an updateTime, so the id goes with it.
            query["timestamp"] = std::to_string(rows.back().value("updateTime", int64_t{0}));
            query["statusId"] = rows.back().value("id", "");
        }
        auto sorted = seen;
        std::sort(sorted.begin(), sorted.end());
        // Sorting a copy brings equal ids next to each other, so a row shown on two pages is found
        // wherever the pages were.
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << road.what << ": a row twice";
        // Read backwards the times must never fall, which is newest first with ties allowed: 9, 9,
        // 4 becomes 4, 9, 9 and passes.
        EXPECT_TRUE(std::is_sorted(times.rbegin(), times.rend())) << road.what;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), road.id), 1) << road.what;
        // Only this endpoint's count is checked. `first` was pulled with size 10 while `seen`
        // holds every page, so the number has to be the whole list's and not the page's.
        if (std::string(road.path) == "status/listByCId_SchId.do") {
            EXPECT_EQ(first.value("statusNum", -1), static_cast<int>(seen.size()))
                << road.what << ": the count is of the rows listed";
        }
        // Counts the listed ids that the store knows as meetings. More than one means that the
        // feed also shows meetings besides the one just published.
        size_t meetings = 0;
        for (auto& row : seen) meetings += server->store().get("meeting", row).has_value() ? 1 : 0;
        EXPECT_GT(meetings, 1u) << road.what << ": the other meetings are listed too";
    }
}

}  // namespace tolvane_server::test
