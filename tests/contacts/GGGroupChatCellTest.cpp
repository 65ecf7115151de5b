// The chat row: which side a message takes, the sender's badge by role, the name cut to
// its room, the heights that follow the text, and the avatar tap that routes by role.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/GGGroupChatItem.h"
#include "contacts/GGGroupChatCell.h"
#include "contacts/GGGroupChatListItem.h"
#include "contacts/GGGroupChatViewController.h"
#include "core/GGUserItem.h"
#include "core/SessionStore.h"
#include "foundation/Calendar.h"
#include "foundation/Json.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/ReferencePicture.h"
#include "tests/support/StubServer.h"
#include "tests/support/WrongKindValues.h"
#include "ui/test/Finders.h"

namespace {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::StubReply;

std::shared_ptr<GGGroupChatListItem> message(const char* json) {
    return GGGroupChatListItem::creatByparameter(parseJson(json));
}

// Keeps the last pair of ids the cell reported. The tests need both, since the cell tells a parent
// from a teacher by which of the two is filled.
struct TapRecorder : GGGroupChatCellDelegate {
    void didClickHeaderImageViewWithParentId(const std::string& p, const std::string& t) override {
        parentId = p;
        teacherId = t;
    }
    // The starting dash matches neither an id nor an empty string, so a tap that never reaches the
    // delegate fails both comparisons.
    std::string parentId = "-", teacherId = "-";
};

class GGGroupChatCellTest : public tolvane::test::AppScreenTest {
  protected:
    // The signed-in user's id is "me"; messages whose senderId matches it count as the user's own
    // in these tests.
    GGGroupChatCellTest() {
        SessionStore::setStoredUser(Value{{"uId", "me"}, {"name", "李"}, {"role", 0}, {"imageUrl", "a/me.png"}});
    }
    // There is no table here to lay the row out, so the layout is asked for directly. It has to
    // follow the message, because the frames the tests measure depend on its text and sender.
    std::shared_ptr<GGGroupChatCell> cellFor(const std::shared_ptr<GGGroupChatListItem>& m) {
        auto cell = GGGroupChatCell::cellFromNib();
        cell->setGroupChat(m);
        cell->layoutCellSubviews();
        return cell;
    }
};

// The message carries the user's own senderId but a sender record with another id and a
// principal's role. The senderId decides, so neither the name nor the badge for that role appears.
TEST_F(GGGroupChatCellTest, AnOwnMessageTakesTheRightWhateverItsSenderRecordSays) {
    auto cell = cellFor(message(R"({"id":"1","content":"好的","senderId":"me",
                                    "user":{"uId":"other","imageUrl":"b/x.png","role":3}})"));
    EXPECT_FALSE(cell->headerImageView.lock()->isHidden());
    EXPECT_FALSE(cell->contentLabel.lock()->isHidden());
    EXPECT_TRUE(cell->leftHeaderImageView.lock()->isHidden());
    EXPECT_TRUE(cell->nameLabel.lock()->isHidden());
    EXPECT_TRUE(cell->markLabel.lock()->isHidden());
    auto avatar = cell->headerImageView.lock();
    // Measured from the avatar's left edge, the text ends 17 before it and the bubble 3 before it,
    // so the bubble reaches 14 past the text on the right. Being 22 wider in all, it reaches 8
    // past it on the left.
    EXPECT_DOUBLE_EQ(cell->contentLabel.lock()->frame().maxX(), avatar->frame().x() - 17);
    EXPECT_DOUBLE_EQ(cell->contentBgImageView.lock()->frame().maxX(), avatar->frame().x() - 3);
    EXPECT_DOUBLE_EQ(cell->contentBgImageView.lock()->frame().width(), cell->contentLabel.lock()->frame().width() + 22);
}

TEST_F(GGGroupChatCellTest, TheSendersBadgeFollowsTheRole) {
    struct Case {
        int role;
        const char* mark;
    };
    // An empty mark means a hidden badge. Roles 0 and 1 have none, and neither has 6, which lies
    // past the last role with a word of its own.
    const Case cases[] = {{0, ""}, {1, ""}, {2, "级长"}, {3, "校长"}, {4, "辅导员"}, {5, "班主任"}, {6, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        // These messages have no senderId, and their sender is not the signed-in user, so they
        // take the left side and the right avatar stays hidden.
        auto m = GGGroupChatListItem::creatByparameter(
            Value{{"id", "1"}, {"content", "x"}, {"user", Value{{"uId", "t1"}, {"name", "周"}, {"role", c.role}}}});
        auto cell = cellFor(m);
        auto mark = cell->markLabel.lock();
        EXPECT_EQ(mark->isHidden(), std::string(c.mark).empty());
        if (!mark->isHidden()) {
            EXPECT_EQ(mark->text(), c.mark);
            // The badge starts 2 after the name's right edge, so it moves with the length of the
            // name.
            EXPECT_DOUBLE_EQ(mark->frame().x(), cell->nameLabel.lock()->frame().maxX() + 2);
        }
        EXPECT_TRUE(cell->headerImageView.lock()->isHidden());
    }
}

TEST_F(GGGroupChatCellTest, ALongNameIsCutAndTallerTextMakesATallerRow) {
    auto longName = message(R"({"id":"1","content":"x","user":{"uId":"t1","role":1,
        "name":"一个非常非常非常非常非常非常非常非常非常非常长的名字"}})");
    auto cell = cellFor(longName);
    // The name is much too long for its room, so the label's width is exactly the limit and not
    // merely below it.
    EXPECT_DOUBLE_EQ(cell->nameLabel.lock()->frame().width(), GGGroupChatCell::kMaxNameWidth);

    auto shortText = message(R"({"id":"1","content":"嗯","user":{"uId":"t1","role":1}})");
    auto longText = message(
        R"({"id":"2","content":"今天的作业是语文第三课的生字抄写三遍，数学练习册第十二页，明天早上交给课代表。","user":{"uId":"t1","role":1}})");
    // The height is worked out from the message alone, without a cell. Both senders are alike,
    // which leaves the text as the only cause of the difference.
    EXPECT_GT(GGGroupChatCell::cellHeightWith(longText), GGGroupChatCell::cellHeightWith(shortText));
    // Without a message the height is zero.
    EXPECT_EQ(GGGroupChatCell::cellHeightWith(nullptr), 0);
}

TEST_F(GGGroupChatCellTest, TheAvatarTapNamesAParentOrATeacher) {
    struct Case {
        const char* json;
        const char* parentId;
        const char* teacherId;
    };
    // The role comes as a number or as a string, and both must route alike. Without a sender
    // record the tap falls back to the message's own uId and counts as a parent's. The id that
    // does not apply is reported as an empty string.
    const Case cases[] = {
        {R"({"uId":"p1","user":{"uId":"p1","role":0}})", "p1", ""},
        {R"({"uId":"p2","user":{"uId":"p2","role":"0"}})", "p2", ""},
        {R"({"uId":"p3"})", "p3", ""},
        {R"({"senderId":"t1","user":{"uId":"t1","role":"5"}})", "", "t1"},
        {R"({"uId":"t2","user":{"uId":"t2","role":1}})", "", "t2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Each case has its own recorder, so ids from an earlier tap cannot pass for this one's,
        // and it is held here until the checks are done.
        auto recorder = std::make_shared<TapRecorder>();
        auto cell = cellFor(message(c.json));
        cell->setDelegate(recorder);
        cell->tapHeaderImageView();
        EXPECT_EQ(recorder->parentId, c.parentId);
        EXPECT_EQ(recorder->teacherId, c.teacherId);
    }
}

TEST_F(GGGroupChatCellTest, AGroupChatWithBothSides) {
    tolvane::test::StubServer server;
    // The base address is set before the screen is made, so its first request already goes to the
    // stub.
    tolvane::test::useServerBase(server.baseUrl());
    // The messages come newest first, with falling times, and give one row each for the user, a
    // class teacher and a parent.
    server.on("GET", "/message/groupChat/list.do", StubReply::json(parseJson(R"({"code":"00000","message":[
        {"id":"3","content":"收到，谢谢王老师！","time":1700000300000,"senderId":"me",
         "user":{"uId":"me","name":"李","role":0}},
        {"id":"2","content":"家长会改到周五下午三点，请大家准时参加。","time":1700000200000,
         "user":{"uId":"t1","name":"王","role":5}},
        {"id":"1","content":"大家好","time":1700000100000,"user":{"uId":"p1","name":"张","role":0}}]})")));
    auto screen = ui::make<GGGroupChatViewController>();
    screen->setGroup(GGGroupChatItem::createByParamters(parseJson(R"({"id":"g1","name":"三年级二班"})")));
    showInNavigation(screen);
    ASSERT_TRUE(server.waitForRequests(1));
    // The messages may still be null before the reply is handled, so that is tested before their
    // size.
    pump([&] { return screen->messages() && screen->messages()->size() == 3; });
    settle();
    advance(1);
    snapshot("contacts_group_chat");
}

// A sender's name or a message's time of the wrong kind is a missing one: the row shows no
// name and no time for it (no pill either), never "[]", "{}" or 1970-01-01.
TEST_F(GGGroupChatCellTest, ANameOrATimeOfTheWrongKindShowsNothing) {
    // Message times are in milliseconds: sixty seconds are taken off the current seconds before
    // multiplying by 1000.
    const long long aMinuteAgo = (static_cast<long long>(foundation::Calendar::now().secondsSince1970) - 60) * 1000;
    for (const auto& [kind, name] : tolvane::test::wrongKindTexts()) {
        // Role 1 matters because a teacher's name gets a role word appended: with the name
        // missing, that word must not be left standing alone.
        for (int role : {0, 1}) {
            SCOPED_TRACE(std::string(kind) + " of role " + std::to_string(role));
            auto cell = cellFor(GGGroupChatListItem::creatByparameter(
                Value{{"id", "1"},
                      {"content", "好"},
                      {"time", aMinuteAgo},
                      {"user", Value{{"uId", "t1"}, {"name", name}, {"role", role}}}}));
            EXPECT_EQ(cell->nameLabel.lock()->text(), "");
            // Only the name is wrong here, so the valid time must still show.
            EXPECT_EQ(cell->timeLabel.lock()->text(), "1分钟前");
            tolvane::test::expectNoWrongKindShown(ui::test::shownTexts(cell));
        }
    }
    // The reverse case: the name is valid and must keep its role word, while the time and the pill
    // behind it go away.
    for (const auto& [kind, time] : tolvane::test::wrongKindTimes()) {
        SCOPED_TRACE(kind);
        auto cell = cellFor(
            GGGroupChatListItem::creatByparameter(Value{{"id", "1"},
                                                        {"content", "好"},
                                                        {"time", time},
                                                        {"user", Value{{"uId", "t1"}, {"name", "周"}, {"role", 1}}}}));
        EXPECT_EQ(cell->nameLabel.lock()->text(), "周老师");
        EXPECT_EQ(cell->timeLabel.lock()->text(), "");
        EXPECT_TRUE(cell->timeLabel.lock()->isHidden());
        EXPECT_TRUE(cell->timeLBgImageView.lock()->isHidden());
        tolvane::test::expectNoWrongKindShown(ui::test::shownTexts(cell));
    }
}

// A teacher's name with an unclosed right-to-left override never carries the role word the
// row appends along with it: "老师" is drawn after the name, not turned into "师老" before it.
TEST_F(GGGroupChatCellTest, ANamesDirectionControlsNeverTurnTheRoleWordAround) {
    auto cell = cellFor(GGGroupChatListItem::creatByparameter(
        Value{{"id", "1"},
              {"content", "好"},
              {"user", Value{{"uId", "t1"}, {"name", "\u202Eabc\u2066123 王"}, {"role", 1}}}}));
    auto name = cell->nameLabel.lock();
    // The name isolated with its own controls closed, then the role word, isolated as shown.
    EXPECT_EQ(name->text(), "\u2068\u2068\u202Eabc\u2066123 王\u2069\u202C\u2069老师\u2069");
    // The string alone does not show in which order the glyphs are drawn, so the label is compared
    // with a picture as well.
    tolvane::test::expectMatchesReference(*name, "chat_name_with_override");
}

}  // namespace
