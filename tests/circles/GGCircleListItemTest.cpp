// A row of a circle's post list: its marks, the anonymous author and its counts; and the
// circle's summary above the list.

#include <gtest/gtest.h>

#include <string>

#include "circles/GGCircleItem.h"
#include "circles/GGCircleListItem.h"
#include "core/ServerAddress.h"
#include "foundation/Json.h"
#include "tests/support/TestFixture.h"

namespace {

using foundation::parseJson;
using foundation::Value;

// Rows and circle summaries are parsed from JSON and read back through their getters. The type
// number is a set of bits that decides the row's marks and whether the author is hidden, so one
// field affects both the marks and the author's name and picture. The summary is a separate type
// with its own rule for the banner.
class GGCircleListItemTest : public tolvane::test::TolvaneTest {};

TEST_F(GGCircleListItemTest, TheTypeBitsGiveTheRowsMarks) {
    // Bits add up: 68 is 64 + 4, help and anonymous; 384 is 256 + 128, which sets fire and
    // attachment together.
    struct Case {
        const char* json;
        bool top, essence, fire, attach, help, anonymous;
    } cases[] = {
        {"{}", false, false, false, false, false, false},
        {R"({"type":1})", true, false, false, false, false, false},
        {R"({"type":2})", false, true, false, false, false, false},
        {R"({"type":68})", false, false, false, false, true, true},
        {R"({"type":384})", false, false, true, true, false, false},
    };
    for (const auto& c : cases) {
        auto row = GGCircleListItem::createByParameter(parseJson(c.json));
        EXPECT_EQ(row->isTop(), c.top) << c.json;
        EXPECT_EQ(row->isEssence(), c.essence) << c.json;
        EXPECT_EQ(row->isFire(), c.fire) << c.json;
        EXPECT_EQ(row->isAttach(), c.attach) << c.json;
        EXPECT_EQ(row->isAskForHelp(), c.help) << c.json;
        // Anonymity is read from the picture: the shared anonymous head appears only when bit 4 is
        // set.
        EXPECT_EQ(row->getAuthorImage() == ServerAddress::base() + "image/icon/anonymous_head.jpg", c.anonymous)
            << c.json;
    }
}

TEST_F(GGCircleListItemTest, AuthorCountsAndTime) {
    auto hidden = GGCircleListItem::createByParameter(
        parseJson(R"({"type":68,"authorName":"刘小明妈妈","authorHeadImage":"m.png","hasPic":1})"));
    // The sent name and head picture are overridden for a hidden author; only the surname and the
    // relation remain.
    EXPECT_EQ(hidden->getAuthorName(), Value("刘同学妈妈"));
    EXPECT_TRUE(hidden->isPicture());
    EXPECT_FALSE(hidden->isVideo());
    // A missing count shows as "0", not as empty text.
    EXPECT_EQ(hidden->getReplyCountString(), "0");

    auto open = GGCircleListItem::createByParameter(
        parseJson(R"({"type":8,"authorName":"李老师","authorHeadImage":"l.png","replayCount":7,
                      "updateTime":1426643940999})"));
    EXPECT_EQ(open->getAuthorName(), Value("李老师"));
    EXPECT_EQ(open->getAuthorImage(), ServerAddress::base() + "l.png");
    EXPECT_EQ(open->getReplyCountString(), "7");
    // The text is relative to the present, so this fixed stamp needs a test clock standing shortly
    // after it.
    EXPECT_EQ(open->getUpdateTimeString(), "1分钟前");
    // Empty objects still make rows; none is dropped for lacking fields.
    EXPECT_EQ(GGCircleListItem::createArrayByArray(parseJson("[{},{},{}]"))->size(), 3u);
}

TEST_F(GGCircleListItemTest, TheCircleSummaryTakesItsBannerFromImage2) {
    auto with = GGCircleItem::createByParameter(
        parseJson(R"({"circleName":"家庭教育","image":{"url":"small.png"},"image2":{"url":"wide.png"}})"));
    ASSERT_TRUE(with->image);
    EXPECT_EQ(with->image->imageUrl, Value("wide.png"));
    EXPECT_EQ(with->name, Value("家庭教育"));
    EXPECT_EQ(with->userCount.integerValue(), 0);
    // There is no fallback to the small picture: without image2 the summary's image is null, so it
    // must be checked before use.
    EXPECT_EQ(GGCircleItem::createByParameter(parseJson(R"({"image":{"url":"small.png"}})"))->image, nullptr);
}

}  // namespace
