/*
 * These tests drive the running server through its HTTP endpoints: each signs in demo accounts,
 * writes through one endpoint and checks the write through others, often as a different account.
 * Seeded records are found by their text or phone number with idOf, so the tests depend on the
 * seed data. Many checks take a baseline first and compare against it, so the read before the
 * write must stay before it. Answers are JSON with a "code", where "00000" is success; a write is
 * asserted before its effects are read. Two tests go further, one writing from several threads and
 * one restarting the server.
 */
#include <set>
#include <thread>

#include "Model.h"
#include "ServerFixture.h"

namespace tolvane_server::test {

namespace {

// Finds a topic's row in a feed answer by id. The nullptr becomes a JSON null, so callers test
// is_null() before they index the row. The feed must hold "status", because operator[] on a const
// json does not create a missing key.
json topicIn(const json& feed, const std::string& id) {
    for (auto& row : feed["status"]) {
        if (row["id"] == id) return row;
    }
    return nullptr;
}

}  // namespace

TEST_F(ServerTest, TopicWritesShowInLaterReads) {
    std::string teacher = login(kTeacher), mother = login(kMother), head = login(kHeadTeacher);
    std::string c1 = idOf("class", "name", "初一(3)班");
    std::string t1 =
        idOf("topic", "content", "今天的春游活动圆满结束，孩子们在植物园认识了二十多种植物，感谢各位家长的支持！");
    // Both baselines are read before the reply is posted. The head teacher's unread count and the
    // topic's totals are then compared with them, so those checks hold whatever the seed numbers
    // are.
    int64_t unreads = get("message/unreads.do", {{"type", "0"}}, head)["unreads"];
    json before = get("topic/get.do", {{"id", t1}, {"page", "1"}, {"size", "15"}}, mother)["status"];

    json reply = post("topic/reply.do", {{"content", "再来一次春游！"}, {"topicId", t1}, {"parentId", ""}}, mother);
    ASSERT_EQ(reply["code"], "00000");
    // Unlike the relative checks below, this number is absolute: adding or removing seeded replies
    // on this topic changes it.
    EXPECT_EQ(reply["reply"]["index"], 5);
    json after = get("topic/get.do", {{"id", t1}, {"page", "1"}, {"size", "15"}}, mother)["status"];
    // The get<int>() is needed because a json value has no arithmetic of its own.
    EXPECT_EQ(after["amountReplyMsg"], before["amountReplyMsg"].get<int>() + 1);
    // back() finds the new reply because replies are listed oldest first and the whole list fits
    // in the page of 15 asked for.
    EXPECT_EQ(after["replyMsg"].back()["content"], "再来一次春游！");
    // The time must strictly grow: the reply counts as activity, and activity is what puts the
    // topic at the head of the feed below.
    EXPECT_GT(after["updateTime"].get<int64_t>(), before["updateTime"].get<int64_t>());
    EXPECT_EQ(get("message/unreads.do", {{"type", "0"}}, head)["unreads"], unreads + 1);
    // The topic with the newest activity leads the class feed.
    json feed = get("status/list.do",
                    {{"type", "0"}, {"classObjId", c1}, {"size", "10"}, {"timestamp", ""}, {"statusId", ""}}, teacher);
    EXPECT_EQ(feed["status"][0]["id"], t1);

    // Praise and its undo.
    EXPECT_EQ(after["isPraise"], "1");  // seeded
    // Operation "1" withdraws praise. The mother's praise is seeded, so the flag goes from "1" to
    // "0" and the total drops by one.
    ASSERT_EQ(get("topic/praise.do", {{"topicId", t1}, {"operation", "1"}}, mother)["code"], "00000");
    json unpraised = get("topic/get.do", {{"id", t1}}, mother)["status"];
    EXPECT_EQ(unpraised["isPraise"], "0");
    EXPECT_EQ(unpraised["amountPraise"], after["amountPraise"].get<int>() - 1);

    // A new topic appears in the feeds of the author's classes.
    json published = multipart(
        "topic/publish.do",
        {{"topic", json({{"title", ""}, {"content", "明天带水彩笔"}, {"UIDs", ""}}).dump(), "", ""}}, teacher);
    ASSERT_EQ(published["code"], "00000");
    std::string id = published["topic"]["id"];
    // Here the two cursor fields are left out rather than sent empty; the answer is still the
    // start of the feed, where the new topic is found.
    json motherFeed = get("status/list.do", {{"type", "0"}, {"classObjId", c1}, {"size", "10"}}, mother);
    EXPECT_FALSE(topicIn(motherFeed, id).is_null());

    // Deleting it answers "deleted" afterwards.
    ASSERT_EQ(get("topic/del.do", {{"id", id}}, teacher)["code"], "00000");
    // The id is still a well-formed one, and the answer is the code for a deleted record, the same
    // one a deleted meeting gives further down.
    EXPECT_EQ(get("topic/get.do", {{"id", id}}, mother)["code"], "20150");
}

// A topic's row counts, for its author only, the replies since the author last opened it.
TEST_F(ServerTest, TheAuthorsRowCountsRepliesTheAuthorHasNotSeen) {
    std::string head = login(kHeadTeacher), mother = login(kMother), teacher = login(kTeacher);
    std::string c1 = idOf("class", "name", "初一(3)班");
    std::string t1 =
        idOf("topic", "content", "今天的春游活动圆满结束，孩子们在植物园认识了二十多种植物，感谢各位家长的支持！");
    // Reads the count as the given account sees it in the feed. A topic missing from the feed
    // gives -1, so it can't pass for a count of 0. Listing the feed does not count as opening the
    // topic: the head teacher lists it twice below and reads 2 both times.
    auto newReplies = [&](const std::string& token) {
        json feed =
            get("status/list.do",
                {{"type", "0"}, {"classObjId", c1}, {"size", "10"}, {"timestamp", ""}, {"statusId", ""}}, token);
        json row = topicIn(feed, t1);
        return row.is_null() ? json(-1) : row["amountNewReply"];
    };
    EXPECT_EQ(newReplies(head), 0) << "the seeded replies are seen";

    for (const char* text : {"谢谢老师！", "孩子很开心。"})
        ASSERT_EQ(post("topic/reply.do", {{"content", text}, {"topicId", t1}, {"parentId", ""}}, mother)["code"],
                  "00000");
    EXPECT_EQ(newReplies(head), 2);
    EXPECT_EQ(newReplies(mother), 0) << "only the author is told";
    EXPECT_EQ(newReplies(teacher), 0);
    // Someone else opening it marks nothing for the author.
    ASSERT_EQ(get("topic/get.do", {{"id", t1}}, teacher)["code"], "00000");
    // The teacher has just opened the topic, yet the head teacher's count stays at 2, so what has
    // been seen is judged by the author's own visits.
    EXPECT_EQ(newReplies(head), 2);

    // The author opens it: everything so far is seen, and the author's own reply is no news.
    ASSERT_EQ(get("topic/get.do", {{"id", t1}, {"page", "1"}, {"size", "15"}}, head)["code"], "00000");
    EXPECT_EQ(newReplies(head), 0);
    ASSERT_EQ(post("topic/reply.do", {{"content", "不客气"}, {"topicId", t1}, {"parentId", ""}}, head)["code"],
              "00000");
    EXPECT_EQ(newReplies(head), 0);
    ASSERT_EQ(post("topic/reply.do", {{"content", "下次再去"}, {"topicId", t1}, {"parentId", ""}}, teacher)["code"],
              "00000");
    // Two replies came after the author's visit, the author's own and the teacher's, and just the
    // teacher's is counted.
    EXPECT_EQ(newReplies(head), 1);
}

// Walks the class feed two rows at a time, handing back the last row's time and id as the cursor
// for the next page.
TEST_F(ServerTest, FeedCursorsPageWithoutRepeats) {
    std::string mother = login(kMother);
    std::string c1 = idOf("class", "name", "初一(3)班");
    std::set<std::string> seen;
    // Both start empty, which asks for the first page.
    std::string timestamp, statusId;
    // Starts at the largest value so that the first row passes the order check.
    int64_t last = INT64_MAX;
    // The bound stops the loop if the cursor fails to advance; at two rows a page it leaves room
    // for 20 topics.
    for (int page = 0; page < 10; ++page) {
        json feed =
            get("status/list.do",
                {{"type", "0"}, {"classObjId", c1}, {"size", "2"}, {"timestamp", timestamp}, {"statusId", statusId}},
                mother);
        ASSERT_EQ(feed["code"], "00000");
        // An empty page marks the end of the feed. The check must come before back() below, which
        // needs at least one row.
        if (feed["status"].empty()) break;
        for (auto& row : feed["status"]) {
            // insert() gives false in second when the id is already in the set, so a row repeated
            // on a later page fails here.
            EXPECT_TRUE(seen.insert(row["id"].get<std::string>()).second) << row["id"];
            // Equal times are allowed, since two topics may carry the same one; what may not
            // happen is a later row being newer, across page borders too.
            EXPECT_LE(row["updateTime"].get<int64_t>(), last);
            last = row["updateTime"];
        }
        timestamp = std::to_string(feed["status"].back()["updateTime"].get<int64_t>());
        statusId = feed["status"].back()["id"];
    }
    // Five rows at two a page need three pages, so the cursor is used at least twice.
    EXPECT_GE(seen.size(), 5u);
}

// A notice quotes what was replied to; a quote shorter than the text says so with "…", and
// keeps spaced words whole.
TEST(NoticeQuote, ALongTextIsQuotedWithAnEllipsis) {
    struct Case {
        std::string text;
        std::string quote;
    };
    // The limit is 60 bytes, and "…" takes 3 of them in UTF-8, which leaves 57 for text. Sixty
    // letters pass unchanged, while seventy become 57 and the mark. The Chinese quote stops at 55
    // bytes, because one more character of 3 bytes would make 58. The English one stops after
    // "page" at 54, because " forty" would reach 60.
    const Case cases[] = {
        {"明天见", "明天见"},
        {std::string(60, 'a'), std::string(60, 'a')},
        {"本周数学作业：课本第45页第1至8题，周五前交。有疑问可以在这里留言。",
         "本周数学作业：课本第45页第1至8题，周五…"},
        {"Homework for this week: exercises one to eight on page forty five, due Friday.",
         "Homework for this week: exercises one to eight on page…"},
        {std::string(70, 'a'), std::string(57, 'a') + "…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cut(c.text), c.quote);
        // size() counts bytes, not characters, so the bound holds for Chinese text as well.
        EXPECT_LE(cut(c.text).size(), 60u);
    }
}

TEST_F(ServerTest, AReplysNoticeQuotesTheTopicWithAnEllipsis) {
    std::string teacher = login(kTeacher), mother = login(kMother);
    std::string t1 = idOf("topic", "content", "本周数学作业：课本第45页第1至8题，周五前交。有疑问可以在这里留言。");
    ASSERT_EQ(post("topic/reply.do", {{"topicId", t1}, {"content", "收到"}}, mother)["code"], "00000");
    json notices = post("message/paging.do", {{"page", 1}, {"size", 10}}, teacher)["messages"];
    // Stays null unless a notice with the reply's text is found, and the assertion after the loop
    // then stops the test before the null is indexed.
    json reply;
    for (auto& n : notices)
        if (n["content"] == "收到") reply = n;
    ASSERT_TRUE(reply.is_object());
    EXPECT_EQ(reply["exContent"], "本周数学作业：课本第45页第1至8题，周五…");
}

TEST_F(ServerTest, FollowsMeetingsAndNoticesShowInLaterReads) {
    std::string mother = login(kMother), chenMum = login(kChenMum), head2 = login(kClass2Head);
    std::string headId = idOf("user", "phone", kClass2Head);
    std::string chenMumId = idOf("user", "phone", kChenMum);

    ASSERT_EQ(get("friendship/create.do", {{"uId", headId}}, mother)["code"], "00000");
    json fans = get("friendship/fans/list.do", {{"uId", headId}, {"page", "1"}, {"size", "10"}}, head2);
    // Exactly one fan is expected, so the seed must give this head teacher none.
    ASSERT_EQ(fans["user"].size(), 1u);
    EXPECT_EQ(fans["user"][0]["uId"], idOf("user", "phone", kMother));
    // An empty uId stands for the signed-in account, here and in the contacts call below.
    json followed = get("friendship/list.do", {{"uId", ""}, {"page", "1"}, {"size", "10"}}, mother);
    bool found = false;
    for (auto& row : followed["user"]) found = found || (row["uId"] == headId && row["isFollowed"] == "1");
    EXPECT_TRUE(found);
    json notices = post("message/paging.do", {{"page", 1}, {"size", 10}}, head2);
    // The follow notice is the newest, so it comes first on the page.
    EXPECT_EQ(notices["messages"][0]["type"], 11);
    EXPECT_EQ(get("message/unreads.do", {{"type", "0"}}, head2)["unreads"], 0);  // read by the first page

    std::string running = idOf("meeting", "title", "初一(3)班期中家长会");
    // Read before signing in to the meeting, which should take exactly one off this count.
    int64_t waiting = get("contacts/user/get.do", {{"uId", ""}}, chenMum)["unSignInPMCount"];
    ASSERT_EQ(get("pm/signIn.do", {{"id", running}}, chenMum)["code"], "00000");
    EXPECT_EQ(get("contacts/user/get.do", {{"uId", ""}}, chenMum)["unSignInPMCount"], waiting - 1);
    // This must be her first read of the meeting: the answer shows the state from before the read,
    // and the read itself turns isRead to "1" for the next one. An extra pm/get.do call above
    // would break the "0" check.
    json meeting = get("pm/get.do", {{"pmId", running}}, chenMum)["pm"];
    EXPECT_EQ(meeting["isSignIn"], 1);
    EXPECT_EQ(meeting["isRead"], "0");  // read from this reply on
    EXPECT_EQ(get("pm/get.do", {{"pmId", running}}, chenMum)["pm"]["isRead"], "1");
    json unsignedUsers = get("pm/listUnSignInUser.do", {{"pmId", running}}, login(kHeadTeacher))["user"];
    for (auto& user : unsignedUsers) EXPECT_NE(user["uId"], chenMumId);

    // Theme discussion and questions.
    std::string theme = idOf("theme", "title", "期中考试成绩分析");
    int before = get("theme/get.do", {{"themeId", theme}}, chenMum)["theme"]["amountReply"];
    ASSERT_EQ(post("theme/reply.do", {{"content", "赞成"}, {"themeId", theme}}, chenMum)["code"], "00000");
    json detail = get("theme/get.do", {{"themeId", theme}}, chenMum)["theme"];
    EXPECT_EQ(detail["amountReply"], before + 1);
    std::string question = idOf("tquestion", "content", "数学成绩下滑应该怎么帮孩子？");
    ASSERT_EQ(get("theme/alsoAsk.do", {{"themeQuestionId", question}}, chenMum)["code"], "00000");
    json q = get("theme/getThemeQuestion.do", {{"themeQuestionId", question}}, chenMum)["question"];
    // The newest asker is put first in both the id list and the detailed list.
    EXPECT_EQ(q["arkerUIds"][0], chenMumId);
    EXPECT_EQ(q["alsoAskers"][0]["uId"], chenMumId);
    // An absolute number that rests on the askers seeded for this question.
    EXPECT_EQ(q["amountAsker"], 3);

    // The publisher deletes the meeting.
    ASSERT_EQ(get("pm/del.do", {{"id", running}}, login(kHeadTeacher))["code"], "00000");
    EXPECT_EQ(get("pm/get.do", {{"pmId", running}}, chenMum)["code"], "20150");
}

TEST_F(ServerTest, DiscussionGroupsCountUnreadAndDissolve) {
    std::string teacher = login(kTeacher), head = login(kHeadTeacher), mother = login(kMother);
    std::string headId = idOf("user", "phone", kHeadTeacher);
    // The braces around headId make a JSON array of one member. The empty list is written
    // json::array() because bare braces would not give an array.
    json created =
        post("groupChat/create.do", {{"name", "春游筹备"}, {"uId", {headId}}, {"sId", json::array()}}, teacher);
    ASSERT_EQ(created["code"], "00000");
    std::string group = created["groupChat"]["id"];
    // Read after the group is created and before the message, so the difference is the message
    // alone.
    int64_t unread = get("groupChat/count.do", {}, head)["messageCount"];
    ASSERT_EQ(post("message/push.do", {{"gId", group}, {"content", "周五出发"}}, teacher)["code"], "00000");
    EXPECT_EQ(get("groupChat/count.do", {}, head)["messageCount"], unread + 1);
    json history = get("message/groupChat/list.do", {{"gId", group}, {"page", "1"}, {"size", "10"}}, head);
    EXPECT_EQ(history["message"][0]["content"], "周五出发");
    EXPECT_EQ(history["message"][0]["senderId"], idOf("user", "phone", kTeacher));
    // Fetching the history marked the group's message as read, so the count is back at its
    // starting value. The order matters: the check for one more unread must run before the history
    // is fetched.
    EXPECT_EQ(get("groupChat/count.do", {}, head)["messageCount"], unread);
    // The mother was not put in the group, so its details are refused to her.
    EXPECT_EQ(get("groupChat/get.do", {{"gId", group}}, mother)["code"], "10003");

    // Only the creator would stay: the group is dissolved and the reply says so.
    json dissolved =
        post("groupChat/update.do",
             {{"gId", group}, {"name", "春游筹备"}, {"uId", json::array()}, {"sId", json::array()}}, teacher);
    // The uId list replaces the members, and an empty one leaves the teacher alone. The request
    // takes effect although its code is not "00000", so a caller must not read 20120 as a failed
    // update.
    EXPECT_EQ(dissolved["code"], "20120");
    EXPECT_FALSE(dissolved["desc"].get<std::string>().empty());
    json groups = get("groupChat/list.do", {}, head)["groupChat"];
    for (auto& g : groups) EXPECT_NE(g["id"], group);

    // A private message reaches the other side as a notice.
    std::string motherId = idOf("user", "phone", kMother);
    // The endpoint is the one used for the group message; sending uId in place of gId makes it
    // private.
    ASSERT_EQ(post("message/push.do", {{"uId", motherId}, {"content", "明天见"}}, teacher)["code"], "00000");
    // The uId names the other side of the conversation, so the mother passes the teacher's id.
    json page = get("message/private/list.do",
                    {{"uId", idOf("user", "phone", kTeacher)}, {"page", "1"}, {"size", "10"}}, mother);
    EXPECT_EQ(page["message"][0]["content"], "明天见");
    EXPECT_EQ(post("message/paging.do", {{"page", 1}, {"size", 10}}, mother)["messages"][0]["type"], 1);
}

TEST_F(ServerTest, CirclesAndClassesShowTheirWrites) {
    std::string mother = login(kMother), teacher = login(kTeacher);
    std::string reading = idOf("circle", "name", "亲子阅读");
    ASSERT_EQ(post("circle/joinCircle.do", {{"type", "1"}, {"circleId", {reading}}}, mother)["code"], "00000");
    json list = get("circle/postList.do", {{"circleId", reading}, {"pageNo", "1"}}, mother);
    EXPECT_EQ(list["circle"]["hasEnter"], 1);
    int posts = list["circle"]["postCount"];
    // The post travels as one form part whose content is JSON text; the two empty strings are the
    // part's file name and content type.
    json posted = multipart(
        "circle/publishPost.do",
        {{"publishCirclePost",
          json({{"circleId", reading}, {"title", "共读一本书"}, {"content", "一起来"}, {"type", "64"}}).dump(), "",
          ""}},
        mother);
    ASSERT_EQ(posted["code"], "00000");
    std::string postId = posted["circlePost"]["id"];
    EXPECT_EQ(get("circle/postList.do", {{"circleId", reading}, {"pageNo", "1"}}, mother)["circle"]["postCount"],
              posts + 1);
    json mine = get("circle/myCircleList.do", {}, mother)["myCircleList"];
    bool listed = false;
    // The circle's row shows the title of its latest post, so it must now carry the one just
    // published.
    for (auto& c : mine) listed = listed || (c["circleId"] == reading && c["newReplayTitle"] == "共读一本书");
    EXPECT_TRUE(listed);

    // The seek-help post counts an expert's answer; replies count floors from 1.
    ASSERT_EQ(post("circle/joinCircle.do", {{"type", "1"}, {"circleId", {reading}}}, login(kExpert))["code"], "00000");
    json answer = multipart(
        "circle/postReply.do",
        {{"postReply", json({{"circlePostId", postId}, {"content", "先读绘本"}, {"type", 8}}).dump(), "", ""}},
        login(kExpert));
    ASSERT_EQ(answer["code"], "00000");
    EXPECT_EQ(answer["postReply"]["index"], 1);
    json detail = get("circle/postDetail.do", {{"postId", postId}}, mother);
    // The same answer counts in both totals: experts' replies are a part of all replies, not kept
    // apart from them.
    EXPECT_EQ(detail["circlePost"]["expertReplyCount"], 1);
    EXPECT_EQ(detail["circlePost"]["replayCount"], 1);
    json replies = get("circle/replyList.do", {{"postId", postId}, {"pageNo", "1"}, {"flag", "2"}}, mother);
    EXPECT_EQ(replies["expertReplayCount"], 1);
    EXPECT_EQ(replies["replyList"][0]["authorRole"], 6);
    // Here opType "0" gives praise, whereas "1" in topic/praise.do above took it away.
    ASSERT_EQ(get("circle/praise.do", {{"postId", postId}, {"opType", "0"}}, mother)["code"], "00000");
    EXPECT_EQ(get("circle/postDetail.do", {{"postId", postId}}, mother)["circlePost"]["praiseCount"], 1);

    // Anonymous posts do not name their author.
    std::string anonymous = idOf("post", "title", "匿名：我和孩子爸爸教育理念不一样");
    json hidden = get("circle/postDetail.do", {{"postId", anonymous}}, teacher)["circlePost"];
    // The key itself must be absent; an empty or null authorId would fail this check.
    EXPECT_FALSE(hidden.contains("authorId"));
    EXPECT_EQ(hidden["authorHeadImage"], "image/icon/anonymous_head.jpg");

    // Class validation answers its three flags and the self record follows.
    std::string school = idOf("school", "name", "翎川实验学校");
    // Asks as the same teacher each time, so the three outcomes pile up on one account and are
    // counted together below.
    auto validate = [&](const char* grade, const char* index, const char* phone) {
        return post("user/class/valid.do",
                    {{"id", ""}, {"schoolId", school}, {"grade", grade}, {"index", index}, {"teacherPhone", phone}},
                    login(kOtherTeacher));
    };
    // Flag 1 means the class exists and the phone fits it. Flag 2 means the class exists but the
    // phone does not fit, and the answer still names the class. Flag 0 means no such class is
    // known, as for grade 9, class 9.
    EXPECT_EQ(validate("7", "3", "13800000002")["flag"], 1);
    json failed = validate("8", "1", "13899999999");
    EXPECT_EQ(failed["flag"], 2);
    EXPECT_EQ(failed["classObjId"], idOf("class", "name", "初二(1)班"));
    EXPECT_EQ(validate("9", "9", "13899999999")["flag"], 0);
    json self = get("user/myInfo.do", {}, login(kOtherTeacher))["user"];
    // The accepted class is one of these two. The refused one is listed under classFail and the
    // unknown one under classNew.
    EXPECT_EQ(self["classObj"].size(), 2u);
    EXPECT_EQ(self["classFail"].size(), 1u);
    EXPECT_EQ(self["classNew"].size(), 1u);
}

// Many clients write at once; every write lands, and the floors stay unique.
TEST_F(ServerTest, ConcurrentWritersLoseNothing) {
    std::string t2 = idOf("topic", "content", "本周数学作业：课本第45页第1至8题，周五前交。有疑问可以在这里留言。");
    std::string group = idOf("group", "name", "初一(3)班家委会");
    std::vector<std::string> writers = {login(kTeacher), login(kHeadTeacher), login(kMother),
                                        login(kFather),  login(kChenMum),     login(kHuangDad)};
    // Taken before any thread starts, so the totals at the end show just what the threads added.
    size_t replies = count("reply"), chats = count("chat");
    constexpr int kEach = 8;
    std::vector<std::thread> threads;
    // The threads count failures here instead of asserting, because an ASSERT in a lambda would
    // leave the lambda and not the test. It is atomic since all six threads may add to it.
    std::atomic<int> failures{0};
    for (size_t w = 0; w < writers.size(); ++w) {
        // w is captured by value because the loop goes on changing it while the thread runs. The
        // rest is captured by reference, which works because the threads are joined before those
        // locals end.
        threads.emplace_back([&, w] {
            for (int i = 0; i < kEach; ++i) {
                std::string text = "并发" + std::to_string(w) + "-" + std::to_string(i);
                json a = post("topic/reply.do", {{"content", text}, {"topicId", t2}, {"parentId", ""}}, writers[w]);
                if (a.value("code", "") != "00000") ++failures;
                if (w != 5) {  // the sixth writer is not in the group
                    json b = post("message/push.do", {{"gId", group}, {"content", text}}, writers[w]);
                    if (b.value("code", "") != "00000") ++failures;
                }
            }
        });
    }
    // Every thread must finish before the totals are read; destroying a thread that was not joined
    // would also end the program.
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures, 0);
    // Six writers with 8 replies each add 48 records. Five of them also write to the group, which
    // adds 40 chats.
    EXPECT_EQ(count("reply"), replies + writers.size() * kEach);
    EXPECT_EQ(count("chat"), chats + (writers.size() - 1) * kEach);
    std::set<int> floors;
    // Reads the store directly, so the seeded replies of the topic are checked for clashing floors
    // along with the new ones.
    for (auto& r : server->store().all("reply")) {
        if (r["topicId"] == t2) {
            EXPECT_TRUE(floors.insert(r["index"].get<int>()).second) << r["index"];
        }
    }
}

// Makes writes of different kinds before the restart, a reply, a nickname, a picture and a
// password, then looks for each of them afterwards.
TEST_F(ServerTest, ARestartKeepsEveryWrite) {
    std::string mother = login(kMother);
    std::string t2 = idOf("topic", "content", "本周数学作业：课本第45页第1至8题，周五前交。有疑问可以在这里留言。");
    ASSERT_EQ(post("topic/reply.do", {{"content", "重启前的回复"}, {"topicId", t2}}, mother)["code"], "00000");
    ASSERT_EQ(get("circle/modifyNickName.do", {{"nickName", "小明妈妈"}}, mother)["code"], "00000");
    json avatar = multipart("image/head/modify.do", {{"image", samplePicture(), "picture.jpg", "image/jpeg"}}, mother);
    ASSERT_EQ(avatar["code"], "00000");
    ASSERT_EQ(
        post("user/password/update.do", {{"password", "demo1234"}, {"newPassword", "after-restart"}}, mother)["code"],
        "00000");
    // Kept from before the restart, so the check below shows that the address of the picture did
    // not change.
    std::string url = get("user/myInfo.do", {}, mother)["user"]["imageUrl"];

    restart();

    json self = get("user/myInfo.do", {}, mother);  // the token outlives the restart
    ASSERT_EQ(self["code"], "00000");
    EXPECT_EQ(self["user"]["nickName"], "小明妈妈");
    EXPECT_EQ(self["user"]["imageUrl"], url);
    auto cli = client();
    // The stored address has no leading slash, so one is added to make a request path.
    auto picture = cli.Get("/" + url);
    // The result is false when no answer came at all, and it must be checked before body is read.
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->body, samplePicture());
    json topic = get("topic/get.do", {{"id", t2}}, mother)["status"];
    EXPECT_EQ(topic["replyMsg"].back()["content"], "重启前的回复");
    // Signing in with the new password shows that the change itself was kept, not just the token
    // issued before it.
    EXPECT_FALSE(login(kMother, "after-restart").empty());
    // The restart did not seed again.
    EXPECT_EQ(server->store().all("school").size(), 1u);
}

}  // namespace tolvane_server::test

namespace tolvane_server::test {

TEST_F(ServerTest, ProfileCompletionAndThePlatformNameCheck) {
    std::string school = idOf("school", "name", "翎川实验学校");
    std::string newcomer = login(kNewcomer);
    // The account can sign in before its profile is filled in; this flag turns to "1" once the
    // parent's details below are accepted.
    EXPECT_EQ(get("user/myInfo.do", {}, newcomer)["user"]["isRegist"], "0");
    json parent = post("user/parent/setInfo.do",
                       {{"student",
                         {{{"sid", ""},
                           {"name", "吴小宝"},
                           {"sId", ""},
                           {"sex", "1"},
                           {"schoolId", school},
                           {"grade", "7"},
                           {"index", "3"},
                           {"teacherPhone", "13800000002"},
                           {"imageUrl", ""}}}},
                        {"sex", "1"},
                        {"name", "吴小宝妈妈"}},
                       newcomer);
    ASSERT_EQ(parent["code"], "00000") << parent.dump();
    EXPECT_EQ(parent["user"]["isRegist"], "1");
    ASSERT_EQ(parent["user"]["student"].size(), 1u);
    // Grade 7, index 3 and the teacher's phone picked out the existing class, so the child is
    // already in it.
    EXPECT_EQ(parent["user"]["student"][0]["classObj"]["name"], "初一(3)班");
    // The parent's sex "1" makes the account the child's mother, and no father entry is made up
    // for the other side.
    EXPECT_TRUE(parent["user"]["student"][0].contains("mother"));
    EXPECT_FALSE(parent["user"]["student"][0].contains("father"));

    // No token is passed, as the account does not exist yet; the answer carries the accessToken
    // used by the next call.
    json registered = post("user/password/set.do", {{"phone", "13711112222"},
                                                    {"validCode", "1234"},
                                                    {"password", "abcdef"},
                                                    {"imei", "i"},
                                                    {"role", "1"},
                                                    {"source", 1},
                                                    {"token", ""}});
    ASSERT_EQ(registered["code"], "00000");
    // The first class gives its grade and index as strings and the second as numbers, and both
    // forms are accepted.
    json teacher = post("user/teacher/setInfo.do",
                        {{"sex", "0"},
                         {"schoolId", school},
                         {"name", "钱老师"},
                         {"subjectCode", "14"},
                         {"classObj",
                          {{{"grade", "7"}, {"index", "3"}, {"teacherPhone", "13800000002"}},
                           {{"grade", 9}, {"index", 2}, {"teacherPhone", "13800000000"}}}},
                         {"imageUrl", ""}},
                        registered["accessToken"]);
    ASSERT_EQ(teacher["code"], "00000") << teacher.dump();
    // Grade 7, class 3 exists and the phone fits, so it counts as joined; grade 9, class 2 is
    // listed as new instead.
    EXPECT_EQ(teacher["user"]["classObj"].size(), 1u);
    EXPECT_EQ(teacher["user"]["classNew"].size(), 1u);
    EXPECT_EQ(teacher["user"]["subjectName"], "物理");
    // The code is right again, but the phone now has an account, so a second registration is
    // refused.
    EXPECT_EQ(post("user/password/set.do",
                   {{"phone", "13711112222"}, {"validCode", "1234"}, {"password", "abcdef"}, {"role", 1}})["code"],
              "10003");
    // The phone is one not registered above, so the wrong code is what this refusal is about.
    EXPECT_EQ(post("user/password/set.do",
                   {{"phone", "13711113333"}, {"validCode", "0000"}, {"password", "abcdef"}, {"role", 1}})["code"],
              "10001");

    // An account of the outside platform confirms its name (or its child's).
    json chenMum = find("user", "phone", kChenMum);
    chenMum["isZEZ"] = true;
    server->store().put("user", chenMum);
    std::string token = login(kChenMum);
    EXPECT_EQ(get("user/zez/valid.do", {{"phone", ""}, {"name", "别人"}}, token)["code"], "20300");
    // Spaces around the name are ignored. The phone is left empty, so the account is known by its
    // token, and a successful check answers with an access token.
    json valid = get("user/zez/valid.do", {{"phone", ""}, {"name", " 陈晓 "}}, token);
    EXPECT_EQ(valid["code"], "00000");
    EXPECT_TRUE(valid["accessToken"].is_string());
}

}  // namespace tolvane_server::test
