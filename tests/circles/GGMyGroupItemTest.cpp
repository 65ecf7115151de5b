// The joined circle's record as the circles tab reads it: what the mapper fills, what the
// nested records become, and the ready-to-show values of its row.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "circles/GGMyGroupItem.h"
#include "core/ServerAddress.h"
#include "foundation/Json.h"
#include "tests/support/TestFixture.h"

namespace {

using foundation::parseJson;
using foundation::Value;

// Nothing is added to the base fixture; the age test builds its times from that fixture's fixed
// wall time.
class GGMyGroupItemTest : public tolvane::test::TolvaneTest {};

// Some keys and fields differ in name: circleName fills name, and the picture's address comes from
// the url inside image.
TEST_F(GGMyGroupItemTest, MapsTheReplyKeysAndBuildsTheNestedRecords) {
    auto item = GGMyGroupItem::createByParameter(parseJson(R"({
        "circleId":"c1","circleName":"家庭教育","type":2,"newReplayTitle":"周末读什么",
        "circleUpdateTime":1426643000000,"todayReplayCount":3,"todayPostCount":1,
        "userCount":12,"postCount":3,"replayCount":4,
        "image":{"url":"files/c1.png","width":80,"height":80},
        "users":[{"uId":"u1","imageUrl":"files/u1.png"},{"uId":"u2"}]})"));
    EXPECT_EQ(item->circleId, Value("c1"));
    EXPECT_EQ(item->name, Value("家庭教育"));
    EXPECT_EQ(item->type.integerValue(), 2);
    EXPECT_EQ(item->userCount.integerValue(), 12);
    // The first figure is the overall one, 3 posts + 4 replies = 7; the next is today's, 3 + 1 =
    // 4. Distinct sums show if the two pairs are mixed up.
    EXPECT_EQ(item->getPostAndReplyCount(), "7");
    EXPECT_EQ(item->getTotalTopicNumber(), "4");
    EXPECT_EQ(item->getGroupImage(), ServerAddress::base() + "files/c1.png");
    // The quotation marks belong to the value, so a row can show it as it stands.
    EXPECT_EQ(item->getReplyTitle(), "\"周末读什么\"");
    // A member without an avatar still takes a place in the strip.
    ASSERT_EQ(item->usersImagesArray().size(), 2u);
    EXPECT_EQ(item->usersImagesArray()[0], ServerAddress::base() + "files/u1.png");
}

TEST_F(GGMyGroupItemTest, AnEmptyDictionaryGivesZeroCountsTheLogoAndNoTitleOrTime) {
    // Here users and image are strings where records are expected, and a count is null. Each has
    // to be treated as absent.
    auto item = GGMyGroupItem::createByParameter(parseJson(R"({"users":"u1,u2","image":"x.png","postCount":null})"));
    EXPECT_EQ(item->getPostAndReplyCount(), "0");
    EXPECT_EQ(item->getTotalTopicNumber(), "0");
    EXPECT_EQ(item->userCount.integerValue(), 0);
    EXPECT_EQ(item->getGroupImage(), ServerAddress::base() + "image/icon/icon_logo.png");
    EXPECT_EQ(item->getReplyTitle(), "");
    // A missing time gives no value at all, whereas a missing title gives an empty string; callers
    // have to tell the two apart.
    EXPECT_EQ(item->getReplyTime(), std::nullopt);
    EXPECT_TRUE(item->usersImagesArray().empty());
}

TEST_F(GGMyGroupItemTest, TheReplyTimeDropsTheMillisecondsBeforeMeasuringTheAge) {
    // The cast comes before the multiplication because a present-day time in milliseconds does not
    // fit in 32 bits.
    const long long now = static_cast<long long>(tolvane::test::kFixedWallTime) * 1000;
    // The record's time is cut to whole seconds first. With T as now, T - 59.999 s becomes T - 60,
    // which reads as one minute; cutting the age itself would give 59 seconds. A time 5 s ahead
    // reads as just now.
    struct Case {
        long long millis;
        std::string text;
    } cases[] = {
        {now - 59'000, "59秒前"},
        // 59.001 s ago is still the whole second 60 s ago.
        {now - 59'999, "1分钟前"},
        {now - 3 * 3600'000, "3小时前"},
        {now + 5'000, "刚刚"},
    };
    for (const auto& c : cases) {
        auto item = GGMyGroupItem::createByParameter(Value{{"circleUpdateTime", Value(c.millis)}});
        EXPECT_EQ(item->getReplyTime(), std::optional<std::string>(c.text)) << c.millis;
    }
}

TEST_F(GGMyGroupItemTest, AnArrayOfCirclesKeepsItsOrderAndAnythingElseGivesNone) {
    auto list = GGMyGroupItem::createArrayByArray(parseJson(R"([{"circleId":"a"},{"circleId":"b"}])"));
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[1]->circleId, Value("b"));
    // A value that is not an array still gives a list that can be dereferenced, only an empty one.
    EXPECT_TRUE(GGMyGroupItem::createArrayByArray(Value("x"))->empty());
}

}  // namespace
