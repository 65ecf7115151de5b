// A circle's detail as its page shows and shares it: owners, counts, the description and
// the share texts by target.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "circles/GGGroupCDItem.h"
#include "core/ServerAddress.h"
#include "foundation/Config.h"
#include "foundation/Json.h"
#include "tests/support/TestFixture.h"

namespace {

using foundation::parseJson;
using foundation::Value;

// Builds circle items from JSON or from values made in place, then checks what their getters
// return for display and sharing. Missing data takes one of two paths: some getters return no
// value, while others supply a placeholder text or a default image. The share tests work at the
// exact length limits, so a change in how characters are counted or trimmed shows up there.
class GGGroupCDItemTest : public tolvane::test::TolvaneTest {
  protected:
    static std::shared_ptr<GGGroupCDItem> circle(const std::string& json) {
        return GGGroupCDItem::createByParameter(parseJson(json));
    }
    // Takes a string, not a char, because one Chinese character spans several bytes in UTF-8.
    static std::string repeat(const char* unit, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += unit;
        return s;
    }
};

TEST_F(GGGroupCDItemTest, OwnersByIndexWithTheNicknamePreferred) {
    auto item = circle(R"({"owners":[
        {"uId":"u1","name":"王芳","nickName":"王老师","remark":"班主任十年","imageUrl":"a.png","signature":"s1"},
        {"uId":"u2","name":"周明"}]})");
    EXPECT_TRUE(item->hasMaster());
    EXPECT_EQ(item->masterCount(), 2);
    EXPECT_EQ(item->getOwnerNameAtIndex(0), std::optional<Value>(Value("王老师")));
    // The second owner has no nickname, so the plain name is used instead.
    EXPECT_EQ(item->getOwnerNameAtIndex(1), std::optional<Value>(Value("周明")));
    EXPECT_EQ(item->getOwnerTipsAtIndex(0), std::optional<Value>(Value("班主任十年")));
    EXPECT_EQ(item->getOwnerSignAtIndex(0), std::optional<Value>(Value("s1")));
    EXPECT_EQ(item->getOwnerIdAtIndex(1), std::optional<Value>(Value("u2")));
    EXPECT_EQ(item->getOwnerImageUrlAtIndex(0), std::optional<std::string>(ServerAddress::base() + "a.png"));
    // With two owners the valid indexes are 0 and 1; the index equal to the count and a negative
    // one both give no value.
    EXPECT_EQ(item->getOwnerNameAtIndex(2), std::nullopt);
    EXPECT_EQ(item->getOwnerIdAtIndex(-1), std::nullopt);

    // A missing key, a null and an object in place of an array must all leave the owners pointer
    // null, and the getters must cope with that.
    for (const char* owners : {"{}", R"({"owners":null})", R"({"owners":{"uId":"u1"}})"}) {
        auto none = circle(owners);
        EXPECT_EQ(none->owners, nullptr) << owners;
        EXPECT_FALSE(none->hasMaster());
        EXPECT_EQ(none->getOwnerNameAtIndex(0), std::nullopt);
    }
}

TEST_F(GGGroupCDItemTest, CountsDescriptionMarkAndMembership) {
    auto item = circle(R"({"type":2,"userCount":12,"replaySendCount":30,"todayReplaySendCount":4,"desc":"",
                          "hasEnter":0,"image":{"url":"c.png"}})");
    EXPECT_EQ(item->getUserCount(), std::optional<std::string>("12"));
    EXPECT_EQ(item->getReplyCount(), std::optional<std::string>("30"));
    EXPECT_EQ(item->getTodayCount(), std::optional<std::string>("4"));
    EXPECT_EQ(item->getSymbol(), std::optional<std::string>("仅老师可以加入"));
    // An empty description counts as absent and yields the placeholder, while the numeric counts
    // above come back as strings.
    EXPECT_EQ(item->getDescription(), "还没有简介");
    EXPECT_EQ(item->getShareImage(), ServerAddress::base() + "c.png");
    EXPECT_FALSE(item->isJoined());
    item->switchJoinedFlagWith(true);
    EXPECT_TRUE(item->isJoined());

    auto bare = circle("{}");
    EXPECT_EQ(bare->getUserCount(), std::nullopt);
    EXPECT_EQ(bare->getSymbol(), std::nullopt);
    EXPECT_EQ(bare->getImageUrl(), std::nullopt);
    // The plain image getter reports nothing when there is no image, but sharing needs a picture,
    // so that getter falls back to the logo under the server base.
    EXPECT_EQ(bare->getShareImage(), ServerAddress::base() + "image/icon/icon_logo.png");
}

TEST_F(GGGroupCDItemTest, ShareTextsCutTheDescriptionByTarget) {
    // These lengths sit on either side of the two limits, 20 and 40 characters. The first string
    // reaches 20 only with its trailing space, which is dropped from the result without adding an
    // ellipsis.
    const std::string twenty = repeat("家", 19) + " ";
    const std::string twentyOne = repeat("家", 21);
    const std::string forty = repeat("书", 40);
    const std::string fortyOne = repeat("书", 41);
    auto make = [](const std::string& desc) {
        return GGGroupCDItem::createByParameter(Value{{"circleName", Value("亲子 阅读")}, {"desc", Value(desc)}});
    };
    EXPECT_EQ(make(twenty)->getShareContentWithType(ShareTypeQQ), repeat("家", 19));
    // 21 characters are cut to 20 plus an ellipsis; the cut must count characters, since these 21
    // take 63 bytes.
    EXPECT_EQ(make(twentyOne)->getShareContentWithType(ShareTypeWeChatSession), repeat("家", 20) + "...");
    EXPECT_EQ(make(forty)->getShareContentWithType(ShareTypeSMS),
              "推荐一个家长圈子【亲子 阅读】:" + forty + "(分享自Tolvane)");
    // The SMS and Weibo texts allow 40 characters, so 41 become 40 plus an ellipsis, placed before
    // the closing source note.
    EXPECT_EQ(make(fortyOne)->getShareContentWithType(ShareTypeSinaWeibo),
              "推荐一个家长圈子【亲子 阅读】:" + forty + "...(分享自Tolvane)");
    EXPECT_EQ(make("a b")->getShareContentWithType(ShareTypeWeChatTimeline), "【亲子 阅读】a b");
    // The title loses the space inside the circle name, whereas the share texts above keep it.
    EXPECT_EQ(make("x")->getShareTitle(), "亲子阅读");

    // Without a description or name nothing reads "(null)".
    auto bare = GGGroupCDItem::createByParameter(Value{{"circleId", Value("c 1")}});
    // With no description the QQ text becomes a stock line, while the SMS wording keeps its frame
    // with empty brackets.
    EXPECT_EQ(bare->getShareContentWithType(ShareTypeQQ), "分享自Tolvane圈子");
    EXPECT_EQ(bare->getShareContentWithType(ShareTypeSMS), "推荐一个家长圈子【】:(分享自Tolvane)");
    // The id is percent-encoded in the query, so its space becomes %20.
    EXPECT_EQ(bare->getShareUrl(), foundation::Config::sharePageBase() + "circle/index.html?circleId=c%201");
}

}  // namespace
