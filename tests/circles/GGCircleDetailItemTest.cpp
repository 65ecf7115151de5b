// A circle post as the detail shows and shares it: moderation, anonymity, pictures and
// video, reply pages and the share texts and links.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "circles/GGCircleDetailItem.h"
#include "core/ServerAddress.h"
#include "core/SessionStore.h"
#include "foundation/Config.h"
#include "foundation/Json.h"
#include "foundation/UserDefaults.h"
#include "tests/support/TestFixture.h"

namespace {

using foundation::parseJson;
using foundation::Value;

// Posts are parsed from small JSON literals and questioned through their getters: reply pages,
// share texts and links, pictures and video, moderation state and the author as shown. Most
// answers depend on the post's fields alone, but the child share also depends on the stored user,
// which signIn writes to the user defaults. Picture addresses are expected under
// ServerAddress::base() and share links under Config::sharePageBase().
class GGCircleDetailItemTest : public tolvane::test::TolvaneTest {
  protected:
    static std::shared_ptr<GGCircleDetailItem> post(const char* json) {
        return GGCircleDetailItem::createByParameter(parseJson(json));
    }
    // Writes the stored user over the one before, so a loop can change who is signed in between
    // calls; sex 1 stands for the mother.
    static void signIn(int role, bool mother) {
        foundation::UserDefaults::standard().setObject(
            SessionStore::kCurrentUserKey,
            Value{{"uId", Value("u 9")}, {"role", Value(role)}, {"sex", Value(mother ? 1 : 0)}});
    }
};

TEST_F(GGCircleDetailItemTest, RepliesComeInPagesOfTen) {
    // Pages are the count divided by ten, rounded up: 10 gives 1, 11 gives 2, 25 gives 3. A
    // missing or null count still gives one page, whereas an explicit 0 gives none.
    struct Case {
        const char* json;
        int pages;
    } cases[] = {{"{}", 1},
                 {R"({"replayCount":0})", 0},
                 {R"({"replayCount":10})", 1},
                 {R"({"replayCount":11})", 2},
                 {R"({"replayCount":25})", 3},
                 {R"({"replayCount":null})", 1},
                 // A broken server's counts: the menu stays bounded.
                 {R"({"replayCount":1e9})", GGCircleDetailItem::kMaxReplyPages},
                 {R"({"replayCount":1e300})", GGCircleDetailItem::kMaxReplyPages},
                 {R"({"replayCount":-25})", 0}};
    // 1e300 fits no integer type, so the limit has to hold before the count is narrowed to int; a
    // negative count gives 0, not a negative number of pages.
    for (const auto& c : cases) EXPECT_EQ(post(c.json)->numberOfPages(), c.pages) << c.json;
}

TEST_F(GGCircleDetailItemTest, ShareTextsByTarget) {
    auto twenty = post(R"({"title":"周末 读 书","content":"一二三四五六七八九十一二三四五六七八九十"})");
    // Twenty characters and then an emoji: the text is cut after the twentieth character and gains
    // "...", while the text of exactly twenty is passed on whole. The limit counts characters, not
    // UTF-8 bytes.
    auto longer = post(R"({"title":"t","content":"一二三四五六七八九十一二三四五六七八九十😀"})");
    auto empty = post(R"({"title":"t"})");
    EXPECT_EQ(twenty->getShareContentWithType(ShareTypeWeChatSession), "一二三四五六七八九十一二三四五六七八九十");
    EXPECT_EQ(longer->getShareContentWithType(ShareTypeQQ), "一二三四五六七八九十一二三四五六七八九十...");
    // With no content to quote, a fixed line takes its place.
    EXPECT_EQ(empty->getShareContentWithType(ShareTypeWeChatTimeline), "分享自Tolvane圈子");
    // SMS and the two Weibo targets send the title instead of the content, with its spaces kept;
    // getShareTitle below removes them.
    EXPECT_EQ(twenty->getShareContentWithType(ShareTypeSMS), "推荐一个话题:周末 读 书(分享自Tolvane)");
    EXPECT_EQ(twenty->getShareContentWithType(ShareTypeSinaWeibo), "推荐一个话题:周末 读 书(分享自Tolvane)");
    EXPECT_EQ(twenty->getShareContentWithType(ShareTypeTencentWeibo), "推荐一个话题:周末 读 书(分享自Tolvane)");
    EXPECT_EQ(twenty->getShareTitle(), "周末读书");
}

TEST_F(GGCircleDetailItemTest, TheShareLinkCarriesThePostIdEncoded) {
    auto item = post(R"({"circlePostId":"p1&x=2"})");
    EXPECT_EQ(item->getShareUrlString(),
              foundation::Config::sharePageBase() + "circle/post-details.html?postId=p1%26x%3D2");
}

TEST_F(GGCircleDetailItemTest, TheChildShareSpeaksInTheSignedInUsersWords) {
    auto item = post(R"({"title":"期末复习"})");
    // The sex only matters for role 0, which gives father or mother; roles 1 and 5 give the
    // teacher's word, even when the mother flag is set.
    struct Case {
        int role;
        bool mother;
        const char* word;
    } cases[] = {{0, false, "爸爸"}, {0, true, "妈妈"}, {1, true, "老师"}, {5, false, "老师"}};
    // The item was made before anyone signed in, so the user must be read at each call; a word
    // fixed at creation would fail here.
    for (const auto& c : cases) {
        signIn(c.role, c.mother);
        EXPECT_EQ(item->getShareContentWithResourceShareType(),
                  std::string("孩子，这是") + c.word + "在【Tolvane】上找到的《期末复习》，可能对你有帮助！");
    }
}

TEST_F(GGCircleDetailItemTest, PicturesVideoAndTheSharePicture) {
    const std::string base = ServerAddress::base();
    auto both = post(R"({"hasVideo":true,"videoId":"v 1","videoImage":{"url":"still.jpg"},
                         "images":[{"url":"a.jpg"},{"url":"b.jpg"}]})");
    ASSERT_TRUE(both->getAllImages());
    // The video's still takes the place of both pictures in this list, so its size is 1 and index
    // 0 points to the video.
    ASSERT_EQ(both->getAllImages()->size(), 1u);
    EXPECT_EQ((*both->getAllImages())[0]->imageUrl, Value("still.jpg"));
    EXPECT_TRUE(both->isImageIndexPointToVideo(0));
    EXPECT_FALSE(both->isImageIndexPointToVideo(1));
    EXPECT_EQ(both->getShareImage(), base + "still.jpg");
    // This index follows the post's own images, not getAllImages: 1 gives b.jpg although that list
    // holds only the still. Indexes past the end or below zero give nullopt.
    EXPECT_EQ(both->getImageUrlAtIndex(1), std::optional<std::string>(base + "b.jpg"));
    EXPECT_EQ(both->getImageUrlAtIndex(2), std::nullopt);
    EXPECT_EQ(both->getImageUrlAtIndex(-1), std::nullopt);
    ASSERT_TRUE(both->getVideoUrl());
    EXPECT_NE(both->getVideoUrl()->find("/uc/video/getMp4?vid=v%201"), std::string::npos);

    auto noStill = post(R"({"hasVideo":1,"images":[{"url":"a.jpg"}]})");
    // Without a still the posted pictures remain in the list, yet index 0 still counts as the
    // video. No videoId means no video address.
    EXPECT_EQ(noStill->getAllImages()->size(), 1u);
    EXPECT_TRUE(noStill->isImageIndexPointToVideo(0));
    EXPECT_EQ(noStill->getShareImage(), base + "a.jpg");
    EXPECT_EQ(noStill->getVideoUrl(), std::nullopt);

    auto bare = post(R"({"images":[]})");
    // An empty images array gives a null list, not an empty one, and the share picture falls back
    // to the logo.
    EXPECT_EQ(bare->getAllImages(), nullptr);
    EXPECT_EQ(bare->getShareImage(), base + "image/icon/icon_logo.png");
}

TEST_F(GGCircleDetailItemTest, ModerationAnonymityAndTheOwnerMark) {
    // A missing flag differs from flag 0: both leave the post available, but 0 marks it reported.
    // Flag 1 is reported and unavailable, and 2 is neither.
    struct Case {
        const char* json;
        bool available, reported;
    } cases[] = {{"{}", true, false},
                 {R"({"flag":0})", true, true},
                 {R"({"flag":1})", false, true},
                 {R"({"flag":2})", true, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(post(c.json)->avaliable(), c.available) << c.json;
        EXPECT_EQ(post(c.json)->getIsReported(), c.reported) << c.json;
    }
    EXPECT_EQ(post(R"({"flag":1})")->notAvaliableString(), std::optional<std::string>("该话题已被删除"));

    // Any type with the anonymous bit hides the author.
    auto hidden = post(R"({"type":68,"authorName":"王小明妈妈","authorHeadImage":"me.jpg","circleOwner":1})");
    // 68 is 64 + 4, and 4 is the anonymous bit. The surname and the closing 妈妈 stay, while the
    // given name 小明 becomes 同学.
    EXPECT_EQ(hidden->getAuthorName(), Value("王同学妈妈"));
    EXPECT_EQ(hidden->getAuthorImage(),
              std::optional<std::string>(ServerAddress::base() + "image/icon/anonymous_head.jpg"));
    // The owner mark is still given for an anonymous post.
    EXPECT_EQ(hidden->getAuthorStatus(), std::optional<std::string>("圈主"));
    auto open = post(R"({"type":72,"authorName":"李老师"})");
    EXPECT_EQ(open->getAuthorName(), Value("李老师"));
    EXPECT_EQ(open->getAuthorImage(), std::nullopt);
    // 72 is 64 + 8: it shares the seek-help bit 64 with the hidden post but lacks 4, so the name
    // stays as sent.
    EXPECT_TRUE(open->hasType(GGCircleDetailItem::kTypeSeekHelp));
    EXPECT_FALSE(open->hasType(GGCircleDetailItem::kTypeAttachments));
    EXPECT_EQ(post("{}")->praiseCount.integerValue(), 0);
}

}  // namespace
