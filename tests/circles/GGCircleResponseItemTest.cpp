// A reply to a circle post and the reply it answers: deleted and reported replies, the
// anonymous author, experts, and where each kind takes its pictures from.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "circles/GGCircleResponseItem.h"
#include "core/ServerAddress.h"
#include "foundation/Json.h"
#include "tests/support/TestFixture.h"

namespace {

using foundation::parseJson;
using foundation::Value;

// Each test builds reply items from small pieces of JSON through the createByParameter and
// createArrayByArray factories and reads them back through getters and public fields. The fixture
// adds nothing to its base, so the tests share no members and can run in any order. Expected
// picture addresses are put together from ServerAddress::base() at run time rather than written
// out, so they follow whatever base is set.
class GGCircleResponseItemTest : public tolvane::test::TolvaneTest {};

TEST_F(GGCircleResponseItemTest, TheModerationStateDecidesTextAndPictures) {
    struct Case {
        // Raw JSON pasted in front of the content key, so a fragment has to bring its own trailing
        // comma; the empty one leaves the flag key out altogether.
        const char* flag;
        const char* content;
        bool pictures, reported;
    } cases[] = {{"", "好主意", true, false},
                 {R"("flag":0,)", "好主意", true, true},
                 {R"("flag":1,)", "该回复已被删除", false, true},
                 {R"("flag":3,)", "好主意", false, false}};
    // A missing flag is not the same as flag 0: the first two rows agree in text and pictures but
    // differ in getIsReported. Flag 1 replaces the text and withholds the picture, while flag 3
    // withholds the picture and keeps the text.
    for (const auto& c : cases) {
        auto reply = GGCircleResponseItem::createByParameter(
            parseJson(std::string("{") + c.flag + R"("content":"好主意","image":[{"url":"r.jpg"}]})"));
        EXPECT_EQ(reply->getContent(), Value(c.content)) << c.flag;
        EXPECT_EQ(reply->getImages() != nullptr, c.pictures) << c.flag;
        EXPECT_EQ(reply->getIsReported(), c.reported) << c.flag;
    }
}

TEST_F(GGCircleResponseItemTest, RepliesReadImageAndTheAnsweredReplyReadsImages) {
    // Both the reply and its parent carry both picture keys, so reading the wrong key yields
    // ignored.jpg instead of merely nothing.
    auto reply = GGCircleResponseItem::createByParameter(parseJson(R"({
        "id":"r2","index":5,"images":[{"url":"ignored.jpg"}],"image":[{"url":"mine.jpg"}],
        "parent":{"id":"r1","index":3,"type":4,"authorName":"陈老师","flag":1,"content":"x",
                  "image":[{"url":"ignored.jpg"}],"images":[{"url":"theirs.jpg"}]}})"));
    ASSERT_TRUE(reply->images);
    EXPECT_EQ((*reply->images)[0]->imageUrl, Value("mine.jpg"));
    ASSERT_TRUE(reply->parent && reply->parent->images);
    EXPECT_EQ((*reply->parent->images)[0]->imageUrl, Value("theirs.jpg"));
    EXPECT_EQ(reply->getParentIndex(), 3);
    EXPECT_EQ(reply->getParentContent(), std::optional<Value>(Value("该回复已被删除")));
    EXPECT_EQ(reply->getParentName(), std::optional<Value>(Value("陈老师")));
    EXPECT_EQ(reply->getImageUrlAtIndex(0), std::optional<std::string>(ServerAddress::base() + "mine.jpg"));

    // A parent that is a bare id string, not an object, makes no parent item; the parent getters
    // must then fall back to 0 and nullopt instead of reaching through null.
    auto alone = GGCircleResponseItem::createByParameter(parseJson(R"({"parent":"r1"})"));
    EXPECT_EQ(alone->parent, nullptr);
    EXPECT_EQ(alone->getParentIndex(), 0);
    EXPECT_EQ(alone->getParentContent(), std::nullopt);
}

TEST_F(GGCircleResponseItemTest, AnonymousAuthorsAndExperts) {
    auto hidden = GGCircleResponseItem::createByParameter(
        parseJson(R"({"type":4,"authorName":"张三爸爸","authorHeadImage":"z.jpg","authorRole":0})"));
    // Type 4 masks the given name but keeps surname and relation, 张三爸爸 becoming 张同学爸爸, and the
    // supplied z.jpg gives way to the shared anonymous picture.
    EXPECT_EQ(hidden->getAuthorName(), Value("张同学爸爸"));
    EXPECT_EQ(hidden->getAuthorImages(),
              std::optional<std::string>(ServerAddress::base() + "image/icon/anonymous_head.jpg"));
    EXPECT_FALSE(hidden->isTeacher());

    auto expert = GGCircleResponseItem::createByParameter(
        parseJson(R"({"authorName":"周专家","authorRole":6,"attachInfo":"心理咨询师","time":1426643940000})"));
    EXPECT_TRUE(expert->isExpert());
    EXPECT_TRUE(expert->isTeacher());
    EXPECT_EQ(expert->getAuthorTips(), Value("心理咨询师"));
    // No head image was sent, so the answer is nullopt and not the bare server base.
    EXPECT_EQ(expert->getAuthorImages(), std::nullopt);
    // The text is relative to the current time, so it holds only while the test's clock stands
    // about a minute after 1426643940000 milliseconds.
    EXPECT_EQ(expert->getSendTime(), "1分钟前");

    auto list = GGCircleResponseItem::createArrayByArray(parseJson(R"([{"id":"a"},{"id":"b"}])"));
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[1]->circlePostId, Value("b"));
}

}  // namespace
