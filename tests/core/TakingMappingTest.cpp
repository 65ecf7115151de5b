// Records built from a list reply by taking the values out of the parsed tree must be the
// records built by copying them out of a tree that stays whole: same fields, same kinds
// (1, 1.0, "1" and true all differ here), same nesting.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/GGImageItem.h"
#include "core/GGParentsItem.h"
#include "core/GGReplyMsgItem.h"
#include "core/GGThemesItem.h"
#include "core/GGTopicItem.h"
#include "core/GGUserItem.h"
#include "core/ModelMapping.h"
#include "core/ReplyEnvelope.h"
#include "core/UserRole.h"
#include "foundation/Json.h"
#include "foundation/Value.h"

using foundation::Array;
using foundation::Value;

namespace {

// Each field of the record's key table as [kind, value], so that equal numbers of other
// kinds still differ.
template <class T>
Value tableFields(const T& record) {
    Value out(foundation::Dictionary{});
    for (const auto& e : T::mappingDict().entries()) {
        // Entries without a member pointer are skipped, since applying a null one would be
        // undefined behaviour. What a record holds outside its key table has to be added by the
        // describe functions below.
        if (!e.field) continue;
        const Value& v = record.*(e.field);
        out.set(std::string(e.propertyName), Array{static_cast<int>(v.kind()), v});
    }
    return out;
}

// Keeps an absent list apart from an empty one: a null pointer becomes the text "absent", a list
// with no records becomes an empty array. Records keep their order, so a swapped pair counts as a
// difference.
template <class T, class Describe>
Value listOf(const MutableList<T>& list, Describe&& describe) {
    if (!list) return Value("absent");
    Array out;
    for (const auto& record : *list) out.push_back(describe(*record));
    return Value(std::move(out));
}

// Adds to the table fields what the user answers through userName(), which can differ from the
// name as sent: "王" with role 1 reads "王老师".
Value describeUser(const GGUserItem& user) {
    Value out = tableFields(user);
    out.set("userName()", Array{static_cast<int>(user.userName().kind()), user.userName()});
    out.set("isApproved", user.isApproved);
    return out;
}

Value describeReply(const GGReplyMsgItem& reply) {
    Value out = tableFields(reply);
    out.set("userName", Array{static_cast<int>(reply.userName.kind()), reply.userName});
    out.set("role", Array{static_cast<int>(reply.role.kind()), reply.role});
    // The nested records get a key only when they exist, so a record missing on one side shows up
    // as a missing key. The replies being answered are followed recursively until one has no
    // parent.
    if (reply.replyUser) out.set("replyUser", describeUser(*reply.replyUser));
    if (reply.parentReply) out.set("parentReply", describeReply(*reply.parentReply));
    return out;
}

// A plain function, because the template tableFields cannot be passed to listOf by name without
// saying which record type it is for.
Value describeImage(const GGImageItem& image) { return tableFields(image); }

Value describeTopic(GGTopicItem& topic) {
    Value out = tableFields(topic);
    if (topic.topicUser) out.set("topicUser", describeUser(*topic.topicUser));
    out.set("images", listOf(topic.images, describeImage));
    out.set("smallImages", listOf(topic.smallImages, describeImage));
    out.set("replys", listOf(topic.replys, describeReply));
    out.set("praiseUsers", listOf(topic.praiseUsers, describeUser));
    out.set("signInUsers", listOf(topic.signInUsers(), describeUser));
    out.set("themes", listOf(topic.themes, [](const GGThemesItem& theme) { return tableFields(theme); }));
    // Descends the repost chain, so a difference at any depth reaches the top description. It ends
    // at the first topic that reposts nothing.
    if (topic.beRepostedTopic) out.set("beRepostedTopic", describeTopic(*topic.beRepostedTopic));
    return out;
}

// The list under `key` of the reply, mapped both ways; answers [copied, taken].
template <class Describe, class Build>
std::pair<Array, Array> bothWays(std::string_view text, std::string_view key, Build&& build, Describe&& describe) {
    const Value kept = foundation::parseJson(text);
    EXPECT_TRUE(kept[key].isArray()) << "bad test JSON: " << text;
    Array copied;
    // The elements are const here, so build receives an lvalue and has to copy. The record it
    // returns lives until the end of this statement, long enough for describe to read it.
    for (const Value& element : *kept[key].asArray()) copied.push_back(describe(*build(element)));

    // Parsed a second time so that this tree has no other holder. With a tree shared with kept,
    // the values would have to be copied before being taken, and both halves would test the same
    // path.
    ReplyEnvelope envelope(foundation::parseJson(text));
    Value list = envelope.takePayload(key);
    Array taken;
    // The move makes build receive an rvalue, which selects taking. The element is not read again
    // afterwards, as its contents may be gone.
    for (Value& element : list.mutableArray()) taken.push_back(describe(*build(std::move(element))));
    return {copied, taken};
}

// Mixes kinds on purpose: role is the integer 1, sex the text "1", isRegist a boolean, fans the
// real 2.0 and nickName null. A mapping that converts any of them on one path shows up in the
// stored kinds.
const char* const kUser =
    R"({"uId":501,"name":"王","role":1,"sex":"1","imageUrl":"upload/a.jpg","isActive":"1","isRegist":true,)"
    R"("nickName":null,"fans":2.0,"isV":0,"cityCode":"110000","school":{"id":7,"name":"实验小学"},)"
    R"("classObj":[{"id":"c1","name":"三年级二班"}],"classNew":[{"id":"c2"}],"student":[{"id":"s1"}]})";

TEST(TakingMapping, FeedTopicsAreTheSameAsCopied) {
    // The uId 9007199254740993 is 2^53 + 1, which a double cannot hold; passing through one would
    // give 9007199254740992. The leading std::string is needed because two literals cannot be
    // joined with +.
    const std::string topicA =
        std::string(R"({"id":"t1","title":"家长会","content":"请准时参加😀","time":1426644000000,"type":0,)") +
        R"("amountReplyMsg":2,"amountPraise":"3","isPraise":true,"isRead":1.0,"canInteracts":"1","uId":501,)" +
        R"("parentId":null,"grades":[1,2],"flag":{"a":1},"user":)" + kUser + "," +
        R"("image":[{"url":"upload/p/1.jpg","width":640,"height":480.5},{"url":null}],)" +
        R"("smallImage":[{"url":"upload/t/1.jpg"}],)" +
        R"("replyMsg":[{"id":"r1","content":"收到","user":{"uId":502,"name":"李","role":0},)" +
        R"("parent":{"id":"r0","content":"通知","user":{"uId":503,"name":"张校长","role":2}}},{"id":"r2"}],)" +
        R"("praiseUsers":[)" + kUser + R"(,{"uId":9007199254740993,"name":"赵"}],)" +
        R"("signInUsers":[{"uId":504,"name":"钱"}],)" +
        R"("themes":[{"id":"m1","title":"议题","image":[{"url":"x.jpg"}]}],)" +
        R"("parent":{"id":"t0","title":"转发的","user":{"uId":505,"name":"孙","role":3},"image":[]}})";
    // Five elements: the full topic, one whose fields have unexpected kinds, an empty object, a
    // text and a null. The last two are no objects at all, yet each must still give a record.
    const std::string text = R"({"code":"00000","desc":"成功","status":[)" + topicA +
                             R"(,{"id":42,"title":7,"content":null,"user":"not a user","image":{"url":"x"}},)"
                             R"({},"not a topic",null]})";
    const auto [copied, taken] = bothWays(
        text, "status", [](auto&& e) { return GGTopicItem::createByParameter(std::forward<decltype(e)>(e)); },
        describeTopic);
    ASSERT_EQ(copied.size(), 5u);
    // Pins one value to a known text, because two equally wrong results would still equal each
    // other. Index 1 is the value, as index 0 holds the kind.
    EXPECT_TRUE(copied[0]["topicUser"]["userName()"][1].isEqualToString("王老师"));
    EXPECT_TRUE(Value(taken) == Value(copied)) << Value(copied).description() << "\n" << Value(taken).description();
}

TEST(TakingMapping, UsersAndContactsAreTheSameAsCopied) {
    // After the full user come one with a text uId, a numeric name and a text role, and one with
    // no uId.
    const std::string users = std::string(R"({"code":"00000","list":[)") + kUser +
                              R"(,{"uId":"601","name":123,"role":"2"},{"name":"吴校长","role":2}]})";
    const auto [copiedUsers, takenUsers] = bothWays(
        users, "list", [](auto&& e) { return GGUserItem::createByParamters(std::forward<decltype(e)>(e)); },
        describeUser);
    ASSERT_EQ(copiedUsers.size(), 3u);
    EXPECT_TRUE(Value(takenUsers) == Value(copiedUsers)) << Value(copiedUsers).description() << "\n"
                                                         << Value(takenUsers).description();

    const std::string contacts =
        R"({"code":"00000","parents":[{"uId":701,"phone":"13800000000","name":"周爸爸","isActive":1,)"
        R"("isRegist":"0","sex":null,"nickName":"小周","role":0,"followed":false},{"uId":702.0},{}]})";
    // The lambda forwards its argument as it came, so the same build copies from an lvalue and
    // takes from an rvalue.
    const auto [copiedContacts, takenContacts] = bothWays(
        contacts, "parents", [](auto&& e) { return GGParentsItem::createByParamters(std::forward<decltype(e)>(e)); },
        [](const GGParentsItem& p) { return tableFields(p); });
    ASSERT_EQ(copiedContacts.size(), 3u);
    EXPECT_TRUE(Value(takenContacts) == Value(copiedContacts)) << Value(copiedContacts).description() << "\n"
                                                               << Value(takenContacts).description();
}

// Records of one list share their key texts; each must still map its own values, whether its
// keys are those of the record before (values null, other kinds, a role that renames), a
// few more or fewer, or in another order than the last.
TEST(TakingMapping, RecordsWithTheKeysOfTheLastMapAsAlone) {
    // The order matters, as each record is set against the one before. Record 1 repeats the keys
    // of record 0 with other kinds, 2 drops most of them, 3 adds compName, 4 repeats the keys of
    // 3, 5 reorders them, 6 has nameX in place of name, and 7 returns to the full set.
    const std::vector<std::string> records{
        kUser,
        R"({"uId":502,"name":"李","role":2,"sex":null,"imageUrl":7,"isActive":"0","isRegist":false,)"
        R"("nickName":"小李","fans":null,"isV":1,"cityCode":null,"school":null,)"
        R"("classObj":{"id":"c9"},"classNew":[],"student":"none"})",
        R"({"uId":503,"name":"张","role":2})",
        R"({"uId":504,"name":"赵","role":0,"compName":"一中"})",
        R"({"uId":505,"name":"孙","role":0,"compName":"二中"})",
        R"({"compName":"三中","name":"周","role":0,"uId":506})",
        R"({"uId":507,"nameX":"吴","role":1})",
        kUser,
    };
    std::string text = R"({"code":"00000","list":[)";
    for (std::size_t i = 0; i < records.size(); ++i) text += (i ? "," : "") + records[i];
    text += "]}";
    const auto [copied, taken] = bothWays(
        text, "list", [](auto&& e) { return GGUserItem::createByParamters(std::forward<decltype(e)>(e)); },
        describeUser);
    ASSERT_EQ(copied.size(), records.size());
    // Comparing copied with taken alone would miss an error common to both, so each is held
    // against a record mapped from its own tree.
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Each record alone, from a tree of its own keys.
        const Value alone = describeUser(*GGUserItem::createByParamters(foundation::parseJson(records[i])));
        EXPECT_TRUE(copied[i] == alone) << i << ": " << copied[i].description() << "\n" << alone.description();
        EXPECT_TRUE(taken[i] == alone) << i << ": " << taken[i].description() << "\n" << alone.description();
    }
    EXPECT_TRUE(copied[2]["userName()"][1].isEqualToString("张" + std::string(userRoleSuffix(2))));
    // Records 3 and 4 have the same keys in the same order, so a value carried over from the
    // previous record would read "一中" here.
    EXPECT_TRUE(copied[4]["compName"][1].isEqualToString("二中"));
}

// Taking from a tree that someone else also holds leaves their copy whole.
TEST(TakingMapping, ASharedTreeIsCopiedBeforeAnythingIsTaken) {
    const Value kept = foundation::parseJson(
        R"({"id":"t1","title":"标题","user":{"uId":1,"name":"王","role":0},"image":[{"url":"a.jpg"}]})");
    // A second holder of the same tree. Moving from it below must not empty what kept still refers
    // to.
    Value shared = kept;
    const auto topic = GGTopicItem::createByParameter(std::move(shared));
    EXPECT_TRUE(topic->topicTitle.isEqualToString("标题"));
    EXPECT_TRUE(kept["title"].isEqualToString("标题"));
    EXPECT_EQ(kept["user"]["uId"].integerValue(), 1);
    EXPECT_TRUE(kept["image"][0]["url"].isEqualToString("a.jpg"));
    // The whole text is compared to catch changes the checks above do not look at. The keys are
    // written in sorted order, so "image" comes before "title" although it was sent last.
    EXPECT_EQ(foundation::toJson(kept),
              R"({"id":"t1","image":[{"url":"a.jpg"}],"title":"标题","user":{"name":"王","role":0,"uId":1}})");
}

}  // namespace
