// The feed row as a user reads it: the summary line by source and kind, the role mark and
// the room left for the name, the new-reply count, the time and the picture marker, and
// the avatar tap.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "campus/GGTopicTableViewCell.h"
#include "core/GGTopicItem.h"
#include "core/GGUserItem.h"
#include "foundation/Calendar.h"
#include "foundation/Json.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/ReferencePicture.h"
#include "tests/support/WrongKindValues.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"

namespace {

using foundation::parseJson;
using foundation::Value;

class GGTopicTableViewCellTest : public tolvane::test::AppScreenTest {
  protected:
    // Builds a row outside any table, so the layout has to be run by hand after the topic is set;
    // the tests read texts and frames that depend on it.
    std::shared_ptr<GGTopicTableViewCell> rowFor(const std::string& json) {
        auto cell = GGTopicTableViewCell::cellFromNib();
        cell->setTopic(GGTopicItem::createByParameter(parseJson(json)));
        cell->layoutCellSubviews();
        return cell;
    }
};

// Keeps the reported ids in order, so a test can tell a second report from the first and see which
// user it named.
struct Recorder : GGTopicTableViewCellDelegate {
    std::vector<std::string> ids;
    void didClickUserWithUserId(const std::string& userId) override { ids.push_back(userId); }
};

TEST_F(GGTopicTableViewCellTest, SummaryLineFollowsSourceAndKind) {
    struct Case {
        int source;
        int type;
        int authorRole;
        const char* expected;
    };
    // The columns are source, type, author role and expected text. The role matters for source 0
    // with type 1: role 3 gives the school's meeting, 2 and 4 the year's, while 5 and 0 get the
    // plain wording.
    const std::vector<Case> cases{
        {0, 0, 1, "春游"},
        {0, 1, 3, "发布了【春游】学校家长会"},
        {0, 1, 2, "发布了【春游】年级家长会"},
        {0, 1, 4, "发布了【春游】年级家长会"},
        {0, 1, 5, "发布了【春游】家长会"},
        {0, 1, 0, "发布了【春游】家长会"},
        {2, 0, 1, "我在翎川汇推荐这篇文章《春游》,"},
        {2, 1, 1, "我在翎川汇发布了家长会主题【春游】"},
        {3, 0, 3, "精彩推荐《春游》"},
        // Combinations with no summary leave the line empty.
        {3, 1, 3, ""},
        {1, 0, 1, ""},
        {7, 0, 1, ""},
        {0, 5, 1, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "source " << k.source << " type " << k.type << " role " << k.authorRole);
        // Doubled braces are how fmt writes a literal brace. The first case becomes
        // {"id":1,"title":"春游","source":0,"type":0,"user":{"role":1}}.
        auto cell = rowFor(fmt::format(R"({{"id":1,"title":"春游","source":{},"type":{},"user":{{"role":{}}}}})",
                                       k.source, k.type, k.authorRole));
        EXPECT_EQ(cell->contentLabel()->text(), k.expected);
    }
}

TEST_F(GGTopicTableViewCellTest, AReusedRowDropsTheSummaryItCannotSet) {
    auto cell = rowFor(R"({"id":1,"title":"旧话题","source":0,"type":0})");
    ASSERT_EQ(cell->contentLabel()->text(), "旧话题");
    // Source 3 with type 1 has no summary, so nothing new is written to the line. The same cell is
    // given the second topic, as a scrolling table would do, and the old title must be cleared
    // rather than left standing.
    cell->setTopic(GGTopicItem::createByParameter(parseJson(R"({"id":2,"title":"会","source":3,"type":1})")));
    cell->layoutCellSubviews();
    EXPECT_EQ(cell->contentLabel()->text(), "");
}

TEST_F(GGTopicTableViewCellTest, RoleMarkAndNameRoom) {
    struct Case {
        int role;
        const char* mark;  // nullptr: hidden
        double maxName;
    };
    // Roles 2 to 5 carry a mark, and the name then gives up 42 points of its room, from 140 down
    // to 98. Role 9 shows that an unknown role is treated like one without a mark.
    const std::vector<Case> cases{
        {0, nullptr, 140}, {1, nullptr, 140}, {2, "级长", 98},   {3, "校长", 98},
        {4, "辅导员", 98}, {5, "班主任", 98}, {9, nullptr, 140},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.role);
        auto cell = rowFor(fmt::format(
            R"({{"id":1,"user":{{"role":{},"name":"一个名字很长很长很长很长很长很长很长的作者"}}}})", k.role));
        auto mark = cell->markLabel();
        EXPECT_EQ(mark->isHidden(), k.mark == nullptr);
        if (k.mark) {
            EXPECT_EQ(mark->text(), k.mark);
        }
        // The name is far too long to fit, so its width lands exactly on the limit for the role.
        // The mark is placed 2 points after it, even in the cases where it is hidden.
        EXPECT_DOUBLE_EQ(cell->nameLabel()->frame().width(), k.maxName);
        EXPECT_DOUBLE_EQ(mark->frame().x(), cell->nameLabel()->frame().maxX() + 2);
    }
    // The 98 points are an upper limit, not a fixed width: a one-character name takes less, so the
    // mark follows it closely.
    auto shortName = rowFor(R"({"id":1,"user":{"role":5,"name":"王"}})");
    EXPECT_LT(shortName->nameLabel()->frame().width(), 98);
}

TEST_F(GGTopicTableViewCellTest, CountTimeAndPictureMarker) {
    // For existsImage only 1 shows the marker here; 2 hides it, just as a missing value does
    // below. A reply count of 0 hides the badge instead of showing a zero.
    auto quiet = rowFor(R"({"id":1,"amountNewReply":0,"existsImage":2})");
    EXPECT_TRUE(quiet->bageButton()->isHidden());
    EXPECT_TRUE(quiet->photoImageView()->isHidden());

    auto busy = rowFor(R"({"id":1,"amountNewReply":12,"existsImage":1})");
    EXPECT_FALSE(busy->bageButton()->isHidden());
    EXPECT_EQ(busy->bageButton()->currentTitle(), std::optional<std::string>("12"));
    EXPECT_FALSE(busy->photoImageView()->isHidden());
    // The date is aligned to a right edge at 310 and the marker sits 2 points to its left, so the
    // marker moves with the width of the date text.
    EXPECT_DOUBLE_EQ(busy->dateLabel()->frame().maxX(), 310);
    EXPECT_DOUBLE_EQ(busy->photoImageView()->frame().maxX(), busy->dateLabel()->frame().x() - 2);

    EXPECT_TRUE(rowFor(R"({"id":1})")->photoImageView()->isHidden()) << "no existsImage";
    EXPECT_DOUBLE_EQ(GGTopicTableViewCell::cellHeightWith(nullptr), 110);
}

TEST_F(GGTopicTableViewCellTest, TimeDropsTheMillisecondsBelowOneSecond) {
    // A topic 58.501 s old by its milliseconds counts from its whole second: 59 s.
    const auto whole = static_cast<long long>(foundation::Calendar::now().secondsSince1970);
    // Moves the clock to the middle of the next second. If now is 1000.3, whole is 1000 and the
    // step is 1.2, giving 1001.5; the half second on either side keeps the result from tipping
    // over while the row is built.
    advance(1.5 - (foundation::Calendar::now().secondsSince1970 - static_cast<double>(whole)));
    // With whole at 1000 this is 942999. The exact age would be 1001.5 - 942.999 = 58.501 s and
    // read 58, but cutting the time to 942 first gives 59.5, shown as 59.
    const long long millis = (whole + 1 - 59) * 1000 + 999;  // now is that second + 59.5
    auto cell = rowFor(fmt::format(R"({{"id":1,"time":{}}})", millis));
    EXPECT_EQ(cell->dateLabel()->text(), "59秒前");
}

TEST_F(GGTopicTableViewCellTest, AvatarTapReportsTheAuthor) {
    auto host = addHostView();
    auto cell = rowFor(R"({"id":1,"user":{"uId":"u42","role":1}})");
    auto recorder = std::make_shared<Recorder>();
    cell->setDelegate(recorder);
    // The row needs a place in a view tree before the input driver can tap it, so it goes into a
    // host view and is settled first.
    host->addSubview(cell);
    settle();
    ui::test::tap(cell->avatarImageView());
    EXPECT_EQ(recorder->ids, std::vector<std::string>{"u42"});
    ui::test::tap(cell->contentLabel());
    EXPECT_EQ(recorder->ids.size(), 1u) << "the rest of the row is the list's";
}

// An author's name, a title or a time of the wrong kind is a missing one: the row shows no
// text for it, never "[]", "{}" or 1970-01-01.
TEST_F(GGTopicTableViewCellTest, ANameATitleOrATimeOfTheWrongKindShowsNothing) {
    // A nil title or time leaves the key out of the topic altogether, so each loop below can spoil
    // some fields without disturbing the others.
    const auto row = [&](const Value& name, const Value& title, const Value& time) {
        Value topic{{"id", 1}, {"source", 0}, {"type", 0}, {"user", Value{{"uId", "t1"}, {"name", name}, {"role", 1}}}};
        if (!title.isNil()) topic.set("title", title);
        if (!time.isNil()) topic.set("time", time);
        auto cell = GGTopicTableViewCell::cellFromNib();
        cell->setTopic(GGTopicItem::createByParameter(topic));
        cell->layoutCellSubviews();
        return cell;
    };
    for (const auto& [kind, text] : tolvane::test::wrongKindTexts()) {
        SCOPED_TRACE(kind);
        auto cell = row(text, text, Value());
        EXPECT_EQ(cell->nameLabel()->text(), "");
        EXPECT_EQ(cell->contentLabel()->text(), "");
        // Looks at every text the row shows, not just the two labels, in case the wrong value
        // turns up somewhere else.
        tolvane::test::expectNoWrongKindShown(ui::test::shownTexts(cell));
    }
    for (const auto& [kind, time] : tolvane::test::wrongKindTimes()) {
        SCOPED_TRACE(kind);
        // Name and title are valid this time, so the empty date can only come from the time.
        auto cell = row("周", "春游", time);
        EXPECT_EQ(cell->dateLabel()->text(), "");
        tolvane::test::expectNoWrongKindShown(ui::test::shownTexts(cell));
    }
}

// A title with an unclosed right-to-left override stays inside the brackets of the sentence
// the row makes of it: the app's words after it are not turned around.
TEST_F(GGTopicTableViewCellTest, ATitlesDirectionControlsStayInsideTheSentence) {
    auto cell = rowFor("{\"id\":1,\"title\":\"\u202Eabc\u2066123\",\"source\":0,\"type\":1,\"user\":{\"role\":3}}");
    // The title is wrapped in an isolate opened by 2068. Before that is closed, the title's own
    // controls are ended from the inside out: 2069 for its isolate, 202C for its override, and the
    // last 2069 for the wrapper.
    EXPECT_EQ(cell->contentLabel()->text(), "发布了【\u2068\u202Eabc\u2066123\u2069\u202C\u2069】学校家长会");
    // Equal text does not prove the drawn order, so the label is also compared with a picture.
    tolvane::test::expectMatchesReference(*cell->contentLabel(), "feed_title_with_override");
}

}  // namespace
