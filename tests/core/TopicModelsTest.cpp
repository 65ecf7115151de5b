// Topics with their replies, images, users, meeting themes and reposted parents.

#include <gtest/gtest.h>

#include "core/GGImageItem.h"
#include "core/GGReplyMsgItem.h"
#include "core/GGThemesItem.h"
#include "core/GGTopicItem.h"
#include "core/GGUserItem.h"
#include "core/ModelMapping.h"
#include "foundation/Json.h"
#include "foundation/Value.h"

using foundation::Value;

namespace {

// Uses EXPECT because a fatal ASSERT is not allowed in a function that returns a value. After bad
// JSON the test therefore goes on with a nil Value, and the message shows the text at fault.
Value topicModelsJson(std::string_view text) {
    Value v = foundation::parseJson(text);
    EXPECT_FALSE(v.isNil()) << "bad test JSON: " << text;
    return v;
}

std::shared_ptr<GGTopicItem> topic(std::string_view text) {
    return GGTopicItem::createByParameter(topicModelsJson(text));
}

// {"id": "t<depth>", key: {... depth levels ...}} built directly, deeper than JSON may nest.
Value nested(const char* key, int levels) {
    Value inner;
    // Builds from the inside out. With levels 3 it makes t3 first, wraps it in t2 and then in t1,
    // so the outermost record is t1 and the deepest has no key of its own. With levels 0 the
    // result stays nil.
    for (int i = levels; i >= 1; --i) {
        Value d(foundation::Dictionary{});
        d.set("id", fmt::format("t{}", i));
        if (!inner.isNil()) d.set(key, inner);
        inner = std::move(d);
    }
    return inner;
}

TEST(GGTopicItemTest, FieldsAndNestedLists) {
    auto t = topic(R"({
        "id": 9001, "title": "春游", "content": null, "time": 1400000000000, "type": "0",
        "isPraise": 1, "grades": [1, 2], "existsImage": 1,
        "user": {"uId": "u1", "name": "张", "role": 1},
        "replyMsg": [{"id": "r1", "content": "好"}, {"id": "r2"}],
        "image": [{"url": "big1.jpg"}, {"url": "big2.jpg"}],
        "smallImage": [{"url": "small1.jpg"}, {"url": "small2.jpg"}],
        "praiseUsers": [{"uId": "p", "name": "甲", "role": 0}],
        "signInUsers": [{"uId": "s1"}, {"uId": "s2"}]})");
    // The id keeps the kind it was sent in: a number stays an integer and is not turned into text.
    EXPECT_TRUE(t->topicId.isInteger());
    EXPECT_EQ(t->topicId, Value(9001));
    EXPECT_TRUE(t->topicContent.isNil());
    EXPECT_EQ(t->grades.count(), 2u);
    ASSERT_TRUE(t->topicUser);
    // userName() adds the suffix for role 1 to the name "张".
    EXPECT_EQ(t->topicUser->userName().str(), "张老师");
    ASSERT_TRUE(t->replys && t->replys->size() == 2);
    EXPECT_EQ((*t->replys)[1]->replyId.str(), "r2");
    // The lists are pointers that may be null, so the ASSERTs must come before the loop that
    // dereferences them.
    ASSERT_TRUE(t->images && t->smallImages);
    ASSERT_EQ(t->images->size(), 2u);
    ASSERT_EQ(t->smallImages->size(), 2u);
    // Both lists are checked by position: index 0 must be big1.jpg and small1.jpg, so that a small
    // image can be matched to its large one.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ((*t->images)[i]->imageUrl.str(), fmt::format("big{}.jpg", i + 1));
        EXPECT_EQ((*t->smallImages)[i]->imageUrl.str(), fmt::format("small{}.jpg", i + 1));
    }
    ASSERT_TRUE(t->praiseUsers && t->praiseUsers->size() == 1);
    ASSERT_EQ(t->signInUsers()->size(), 2u);
    EXPECT_EQ((*t->signInUsers())[1]->userId.str(), "s2");
    EXPECT_FALSE(t->beRepostedTopic);
    EXPECT_FALSE(t->themes);
}

// An empty array leaves these lists as null pointers, just like a missing key, so readers must
// test the pointer. signInUsers() is the exception and can be used without a test.
TEST(GGTopicItemTest, EmptyListsStayAbsentButSignInUsersNeverDoes) {
    auto t = topic(R"({"praiseUsers": [], "replyMsg": [], "image": [], "themes": [],
                       "signInUsers": []})");
    EXPECT_FALSE(t->praiseUsers);
    EXPECT_FALSE(t->replys);
    EXPECT_FALSE(t->images);
    EXPECT_FALSE(t->themes);
    auto signIns = t->signInUsers();
    ASSERT_TRUE(signIns);
    EXPECT_TRUE(signIns->empty());
    // The list read is the topic's own: what a screen appends stays.
    signIns->push_back(std::make_shared<GGUserItem>());
    // The user was appended through the pointer from the earlier call. Finding it in a second call
    // shows that both calls give the same list and not a fresh one.
    EXPECT_EQ(t->signInUsers()->size(), 1u);
}

// The topic's own canInteracts is written over whatever a theme was sent: theme "a" says 7 and
// must lose it, theme "b" says nothing and must still get a value.
TEST(GGTopicItemTest, ThemesTakeTheMeetingsPermissionAsAnInteger) {
    struct Case {
        const char* canInteracts;  // JSON text, or nullptr for absent
        // Text, number and boolean all end as the integer 1 or 0, and both an absent key and a
        // null count as 0.
        long long expected;
    } const cases[] = {{"\"1\"", 1}, {"1", 1}, {"\"0\"", 0}, {nullptr, 0}, {"null", 0}, {"true", 1}};
    for (const auto& c : cases) {
        // The comma belongs to the field text, so the JSON stays valid when the field is left out.
        // In the format below, doubled braces stand for single literal ones.
        const std::string field = c.canInteracts ? fmt::format(R"("canInteracts": {},)", c.canInteracts) : "";
        auto t = topic(fmt::format(R"({{{} "themes": [{{"id": "a", "canInteracts": 7}}, {{"id": "b"}}]}})", field));
        ASSERT_TRUE(t->themes && t->themes->size() == 2) << field;
        for (const auto& theme : *t->themes) {
            EXPECT_TRUE(theme->canInteracts.isInteger()) << field;
            EXPECT_EQ(theme->canInteracts.integerValue(), c.expected) << field;
        }
        EXPECT_EQ((*t->themes)[1]->themeId.str(), "b");
    }
}

TEST(GGTopicItemTest, RepostChainCarriesItsOwnContent) {
    auto t = topic(R"({"id": "t1", "parentId": "t2",
        "parent": {"id": "t2", "user": {"uId": "u2"}, "image": [{"url": "p.jpg"}],
                   "replyMsg": [{"id": "r"}],
                   "parent": {"id": "t3"}}})");
    // Each level is mapped like a topic of its own, with its user, images and replies. The
    // parentId text is separate from the parent object, and the chain is built from the object.
    ASSERT_TRUE(t->beRepostedTopic);
    const auto& parent = t->beRepostedTopic;
    EXPECT_EQ(parent->topicId.str(), "t2");
    ASSERT_TRUE(parent->topicUser && parent->images && parent->replys);
    EXPECT_EQ(parent->topicUser->userId.str(), "u2");
    ASSERT_TRUE(parent->beRepostedTopic);
    EXPECT_EQ(parent->beRepostedTopic->topicId.str(), "t3");
    EXPECT_FALSE(parent->beRepostedTopic->beRepostedTopic);
}

TEST(GGTopicItemTest, RecursionStopsAtTheNestingCap) {
    // 200 levels are meant to exceed the cap. The count includes the outermost topic, so the chain
    // is exactly kMaxNesting records long and the last one has no parent.
    auto t = GGTopicItem::createByParameter(nested("parent", 200));
    int chain = 0;
    for (auto p = t; p; p = p->beRepostedTopic) ++chain;
    EXPECT_EQ(chain, models::kMaxNesting);

    // Replies nest under the same "parent" key, so the same builder serves them, and they stop at
    // the same cap.
    auto r = GGReplyMsgItem::createByparameter(nested("parent", 200));
    chain = 0;
    for (auto p = r; p; p = p->parentReply) ++chain;
    EXPECT_EQ(chain, models::kMaxNesting);

    // A chain within the cap is kept whole.
    chain = 0;
    // Here p is the sole outside owner of the chain. Moving on frees the record just left, which
    // works because the shared_ptr assignment takes hold of the next record before it lets go of
    // the old one.
    for (auto p = GGTopicItem::createByParameter(nested("parent", 5)); p; p = p->beRepostedTopic) {
        ++chain;
    }
    EXPECT_EQ(chain, 5);
}

TEST(GGTopicItemTest, WrongKindsAndNullsEverywhereAreSkipped) {
    // Every nested key gets a kind it cannot be built from: an array for the user, a text for the
    // parent, an object, text or number for the lists. The topic must still be created, with those
    // parts absent.
    auto t = topic(R"({"id": null, "title": null, "user": ["x"], "parent": "t0",
        "replyMsg": {"id": 1}, "image": "a.jpg", "smallImage": null, "praiseUsers": 3,
        "signInUsers": {"uId": 1}, "themes": "x", "canInteracts": null})");
    EXPECT_TRUE(t->topicId.isNil());
    EXPECT_TRUE(t->topicTitle.isNil());
    EXPECT_FALSE(t->topicUser);
    EXPECT_FALSE(t->beRepostedTopic);
    EXPECT_FALSE(t->replys);
    EXPECT_FALSE(t->images);
    EXPECT_FALSE(t->smallImages);
    EXPECT_FALSE(t->praiseUsers);
    EXPECT_FALSE(t->themes);
    EXPECT_TRUE(t->signInUsers()->empty());

    // Elements of the wrong kind still take their place (positions stay aligned).
    auto mixed = topic(R"({"image": [null, 5, {"url": "c.jpg"}]})");
    ASSERT_TRUE(mixed->images && mixed->images->size() == 3);
    EXPECT_TRUE((*mixed->images)[0]->imageUrl.isNil());
    EXPECT_EQ((*mixed->images)[2]->imageUrl.str(), "c.jpg");

    // Input that is no object at all still gives a topic and not a null pointer, with nil fields
    // and a usable sign-in list.
    for (const Value& v : {Value(), Value::null(), Value("x"), topicModelsJson("[1, 2]")}) {
        auto empty = GGTopicItem::createByParameter(v);
        EXPECT_TRUE(empty->topicId.isNil());
        EXPECT_TRUE(empty->signInUsers()->empty());
    }
}

TEST(GGReplyMsgItemTest, AuthorNameAsSentAndAnsweredReply) {
    auto r = GGReplyMsgItem::createByparameter(topicModelsJson(R"({
        "id": 5, "content": "同意", "topicId": "t1", "time": 1, "uId": "u1", "index": 3,
        "flag": "0", "user": {"uId": "u1", "name": "张", "role": "1"},
        "parent": {"id": "4", "user": {"name": "李", "role": 0}}})"));
    EXPECT_EQ(r->replyId, Value(5));
    EXPECT_EQ(r->statusId.str(), "t1");
    EXPECT_EQ(r->replyIndex, Value(3));
    // The reply keeps its author's name as sent, while replyUser->userName() below adds the
    // suffix. The role is sent as the text "1" and stays text, yet it still yields "老师".
    EXPECT_EQ(r->userName.str(), "张");  // no suffix here
    EXPECT_TRUE(r->role.isString());
    ASSERT_TRUE(r->replyUser);
    EXPECT_EQ(r->replyUser->userName().str(), "张老师");
    ASSERT_TRUE(r->parentReply);
    EXPECT_EQ(r->parentReply->replyId.str(), "4");
    EXPECT_EQ(r->parentReply->userName.str(), "李");
    EXPECT_EQ(r->parentReply->role, Value(0));
}

TEST(GGImageItemTest, ArrayKeepsOrderAndIsNeverAbsent) {
    auto list = GGImageItem::createArrayByArray(topicModelsJson(R"([
        {"url": "1.jpg", "width": 640, "height": 480}, {"url": "2.jpg"}, {"url": "3.jpg"}])"));
    ASSERT_EQ(list->size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ((*list)[i]->imageUrl.str(), fmt::format("{}.jpg", i + 1));
    }
    EXPECT_EQ((*list)[0]->imageWidth, Value(640));
    EXPECT_EQ((*list)[0]->imageHeight, Value(480));
    // Unlike the image list of a topic, the list built here is non-null even for nil, an empty
    // array or an object, so callers can go through it directly.
    for (const Value& v : {Value(), topicModelsJson("[]"), topicModelsJson("{}")}) {
        auto empty = GGImageItem::createArrayByArray(v);
        ASSERT_TRUE(empty);
        EXPECT_TRUE(empty->empty());
    }
}

TEST(GGThemesItemTest, ListsRepliesAndQuestions) {
    auto theme = GGThemesItem::createByParameter(topicModelsJson(R"({
        "id": "th1", "title": "安全", "pmId": "pm1", "amountReply": 2, "canInteracts": 1,
        "image": [{"url": "i.jpg"}], "smallImage": [],
        "replies": [{"id": "r1", "user": {"name": "王", "role": 5}}],
        "questions": [{"id": "q1", "themeId": "th1", "content": "几点?", "amountAsker": 2,
                       "arkerUIds": ["u1", 2, null],
                       "alsoAskers": [{"uId": "u2", "name": "赵", "role": 0}],
                       "replies": [{"id": "a1"}]},
                      {"id": "q2"}]})"));
    EXPECT_EQ(theme->themeId.str(), "th1");
    EXPECT_EQ(theme->amountReply, Value(2));
    ASSERT_TRUE(theme->images);
    EXPECT_FALSE(theme->smallImages);
    ASSERT_TRUE(theme->replys && theme->replys->size() == 1);
    // The name of a reply under a theme also comes through as sent.
    EXPECT_EQ((*theme->replys)[0]->userName.str(), "王");
    ASSERT_TRUE(theme->questions && theme->questions->size() == 2);

    const auto& q = (*theme->questions)[0];
    EXPECT_EQ(q->questionContent.str(), "几点?");
    // The ids are kept as raw values of mixed kinds. Dropping the null would shift the positions
    // and shrink the count to 2.
    ASSERT_EQ(q->arkerUIds()->size(), 3u);  // as they came, null included
    EXPECT_EQ((*q->arkerUIds())[1], Value(2));
    EXPECT_TRUE((*q->arkerUIds())[2].isNull());
    ASSERT_EQ(q->alsoAskers()->size(), 1u);
    EXPECT_EQ((*q->alsoAskers())[0]->userName().str(), "赵");
    ASSERT_TRUE(q->replys && q->replys->size() == 1);

    // A question sent with just an id shows the two habits side by side: alsoAskers() and
    // arkerUIds() answer empty lists, while replys stays a null pointer that must be tested first.
    const auto& bare = (*theme->questions)[1];
    EXPECT_TRUE(bare->alsoAskers()->empty());
    EXPECT_TRUE(bare->arkerUIds()->empty());
    EXPECT_FALSE(bare->replys);
}

}  // namespace
