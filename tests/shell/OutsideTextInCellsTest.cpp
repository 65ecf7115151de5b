// Cells, heads and alerts of every feature given a reply's text of 100 KB: what their labels lay
// out of it is bounded whatever road the text takes to them (a label's text or attributed
// text, a measure of the row's height, a prototype), so the row shows the text cut and costs
// what a short one does. The texts are the hostile ones that cost Pango most a byte. Screens
// whose text comes in their own reply (or in the record their opener read from one) are opened
// on it the same way, and what they lay out, and draw, is bounded too.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "campus/GGAsk.h"
#include "campus/GGExpertsCell.h"
#include "campus/GGExpertsListCell.h"
#include "campus/GGQuestionListCell.h"
#include "campus/GGReply.h"
#include "campus/GGSchoolDetailViewController.h"
#include "circles/GGGroup2ListCell.h"
#include "circles/GGGroup2ListViewController.h"
#include "circles/GGGroupDetailHeaderView.h"
#include "circles/GGGroupDetailShortHead.h"
#include "contacts/GGRecommendCell.h"
#include "core/GGReplyMsgItem.h"
#include "core/GGSchoolItem.h"
#include "core/GGThemesItem.h"
#include "core/GGTopicItem.h"
#include "core/GGUserItem.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "foundation/UserDefaults.h"
#include "foundation/Value.h"
#include "kit/QVAlertView.h"
#include "me/GGProfileView.h"
#include "meetings/GGMeetingDetailViewController.h"
#include "meetings/MeetingCommentLayout.h"
#include "net/NetworkActivity.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/StubServer.h"
#include "ui/Rendering.h"
#include "ui/TableViewCell.h"
#include "ui/internal/TextEngine.h"

namespace {

using foundation::Value;
using tolvane::test::StubReply;

// Feeds texts of about 100 KB to cells, heads, alerts and whole screens and measures how many
// bytes the text engine was given to lay out. `repeatedTo` builds the texts and `hostileTexts`
// keeps them. Both tests run a table of named cases against them: read the layout tally, build or
// open the case, lay it out, draw it, then let `expectLaidOutLittleOf` compare the tally with the
// earlier reading. Cells get their items directly, while the screens mostly get the text from a
// stub server's replies.
std::string repeatedTo(const std::string& unit, std::size_t bytes) {
    // Whole units are added, so a UTF-8 sequence is not split and the result may run over by less
    // than one unit: the 3-byte Latin and Hebrew pair gives 34134 copies, 102402 bytes for the
    // 102400 asked. An empty unit would loop forever.
    std::string out;
    while (out.size() < bytes) out += unit;
    return out;
}

struct Text {
    const char* name;
    std::string text;
};

const std::vector<Text>& hostileTexts() {
    // Built on the first call and shared by both tests. The names are there for the failure trace.
    static const std::vector<Text> texts = {
        {"a Latin and a Hebrew letter in turn", repeatedTo("a\u05D0", 100u << 10)},
        {"families", repeatedTo("👨‍👩‍👧", 100u << 10)},
        {"mixed scripts", repeatedTo("a家\u05D0й 👍🏽", 100u << 10)},
    };
    return texts;
}

// What was laid out between two tallies: each layout a start of the text cut to what a screen
// affords (and the app's own words), never the whole of it.
void expectLaidOutLittleOf(const ui::internal::LayoutTally& before, const std::string& text) {
    // The tally only adds up, so what one case cost is the difference between two readings.
    const ui::internal::LayoutTally after = ui::internal::layoutTally();
    // With no layout at all the bounds below would hold for nothing: 0 bytes is within 0 layouts'
    // share. This makes sure that text was laid out.
    ASSERT_GT(after.layouts, before.layouts);
    // Bounds the average at 4096 bytes a layout, so ten layouts may take 40960 bytes between them.
    EXPECT_LE(after.bytes - before.bytes, (after.layouts - before.layouts) * (4u << 10));
    // The average alone grows loose with many layouts: 26 of them could take 106496 bytes, more
    // than a text of 102402. This keeps the sum under one whole text, so a single full layout
    // among many short ones is still caught.
    EXPECT_LT(after.bytes - before.bytes, text.size());
}

class OutsideTextInCellsTest : public tolvane::test::AppScreenTest {
  protected:
    // The signed-in user is "me", a different id from the "u1" of the users shown in the cells.
    OutsideTextInCellsTest() { SessionStore::setStoredUser(Value{{"uId", "me"}, {"role", 1}}); }
};

TEST_F(OutsideTextInCellsTest, EveryCellShowsAHostileTextCutAndLaysOutLittleOfIt) {
    // The text goes into each field a person's row may show, so a case fails whichever of them is
    // laid out whole.
    const auto user = [](const std::string& text) {
        return GGUserItem::createByParamters(Value{{"uId", "u1"},
                                                   {"name", text},
                                                   {"nickName", text},
                                                   {"signature", text},
                                                   {"compName", text},
                                                   {"cityName", text},
                                                   {"remark", text},
                                                   {"role", 1}});
    };
    // Each builds its view as its screen does, heights measured, and gives it.
    struct Cell {
        const char* name;
        // Measuring belongs in here and not before the call, because the height is also found by
        // laying out text and has to be counted.
        std::function<std::shared_ptr<ui::View>(const std::string&)> build;
    };
    const std::vector<Cell> cells = {
        {"GGQuestionListCell",
         [](const std::string& text) {
             auto ask = GGAsk::createByParameter(Value{{"content", text}, {"id", "a1"}});
             auto cell = GGQuestionListCell::cellFromNib();
             // The height is measured from the item before the cell has it, so the text reaches
             // the engine by two roads: the measure and the label.
             cell->setFrame({0, 0, 320, GGQuestionListCell::cellAskHeightWith(ask)});
             cell->setAsk(ask);
             return cell;
         }},
        {"GGExpertsListCell",
         [](const std::string& text) {
             auto reply = GGReply::createByParameter(Value{{"content", text}, {"id", "r1"}});
             auto cell = GGExpertsListCell::cellFromNib();
             cell->setFrame({0, 0, 320, GGExpertsListCell::cellReplyHeightWith(reply)});
             cell->setReply(reply);
             return cell;
         }},
        {"GGExpertsCell",
         [](const std::string& text) {
             auto reply = GGReply::createByParameter(Value{{"content", text}, {"id", "r1"}});
             auto cell = ui::make<GGExpertsCell>();
             cell->setFrame({0, 0, 320, GGExpertsCell::cellHeightWith(reply)});
             cell->setReply(reply);
             // The cell is outside a table, so the layout that follows setting the item is asked
             // for by hand.
             cell->layoutCellSubviews();
             return cell;
         }},
        {"the meeting's discussion cell (MeetingCommentLayout)",
         [&](const std::string& text) {
             auto cell = ui::make<ui::TableViewCell>(ui::TableViewCell::kDefaultFrame, ui::TableViewCellStyle::Default,
                                                     "comment");
             const meeting_comment::Views views = meeting_comment::build(*cell, false);
             auto reply = GGReplyMsgItem::createByparameter(Value{{"replyContent", text}, {"id", "m1"}});
             reply->replyUser = user(text);
             // Of the calls here only `heightFor` gets the reply, so it is the road by which this
             // case's text comes to the views and the measure.
             cell->setFrame({0, 0, 320, meeting_comment::heightFor(views, *reply)});
             return cell;
         }},
        {"GGRecommendCell",
         [&](const std::string& text) {
             auto u = user(text);
             auto cell = GGRecommendCell::cellFromNib();
             cell->setFrame({0, 0, 320, GGRecommendCell::cellHeightWith(u)});
             cell->user = u;
             cell->layoutCellSubviews();
             return cell;
         }},
        {"GGProfileView",
         [&](const std::string& text) {
             auto view = GGProfileView::viewFromNib();
             view->setTeacher(user(text));
             // Run inside the builder, so layouts put off to a later turn still fall between the
             // two tallies.
             settle();
             return view;
         }},
        {"GGGroupDetailShortHead",
         [](const std::string& text) {
             auto head = GGGroupDetailShortHead::view();
             head->setArticleTitle(Value(text));
             head->setAuthorImage(Value(""), Value(text), Value(text), "03-18");
             return head;
         }},
        {"GGGroupDetailHeaderView, a post's head",
         [](const std::string& text) {
             auto head = GGGroupDetailHeaderView::view();
             head->setAuthorImage(Value(""), Value(text), Value(text), "03-18");
             head->setArticleTitle(Value(text), Value(text), {});
             return head;
         }},
        {"GGGroup2ListCell, a post's title",
         [](const std::string& text) {
             auto cell = GGGroup2ListCell::cell();
             // The title alone decides the height, whereas the next call puts the text in three
             // places.
             cell->setFrame({0, 0, 320, GGGroup2ListCell::cellHeightWithTitle(text)});
             cell->setArticletitle(text, text, text, "03-18", "3", false, false, false, false, false, false, true);
             return cell;
         }},
        {"QVAlertView",
         [this](const std::string& text) {
             // The alert is bound to a host view of the fixture, since it is shown over a view and
             // not returned bare like the cells.
             auto alert = QVAlertView::lockViewWithBindView<QVAlertView>(addHostView());
             alert->preparedWithTitle(text, text, {"取消", "确定"});
             alert->show();
             settle();
             return std::static_pointer_cast<ui::View>(alert);
         }},
    };
    for (const Text& t : hostileTexts()) {
        for (const Cell& c : cells) {
            SCOPED_TRACE(std::string(c.name) + ", " + t.name);
            // Read before the builder runs, so that its height measures are counted too.
            const ui::internal::LayoutTally before = ui::internal::layoutTally();
            auto view = c.build(t.text);
            view->layoutIfNeeded();
            // The picture itself is not looked at: drawing may lay text out again, and that has to
            // be in the tally.
            const ui::Image picture = ui::renderView(*view, 1);
            expectLaidOutLittleOf(before, t.text);
        }
    }
}

// The replies put the text in every name, title and body the screen shows (the texts hold no
// quote or backslash, so they go into the JSON as they are).
std::string meetingReply(const std::string& text, int themes) {
    // Builds the `themes` array by hand, with a comma before every entry but the first. The
    // doubled braces are fmt's escape for one brace, and the finished list is put in as it is, its
    // braces not read again. With two themes the reply holds the text nine times, five in the
    // meeting and two in each theme.
    std::string list;
    for (int i = 1; i <= themes; ++i)
        list += fmt::format(R"({}{{"id":"t{}","title":"{}","content":"{}","amountReply":2,"smallImage":[]}})",
                            i > 1 ? "," : "", i, text, text);
    return fmt::format(R"({{"code":"00000","pm":{{"id":"m1","title":"{0}","content":"{0}","curStatus":2,
        "statusStr":"{0}","canInteracts":"1","isRead":1,"isSignIn":0,
        "user":{{"uId":"u9","name":"{0}","role":5,"compName":"{0}"}},"signInUsers":[],"themes":[{1}]}}}})",
                       text, list);
}

std::string themeReply(const std::string& text) {
    // Replies and questions are empty, so the text comes only in the theme's title and body.
    return fmt::format(R"({{"code":"00000","theme":{{"id":"t1","title":"{0}","content":"{0}","amountReply":0,
        "canInteracts":1,"replies":[],"questions":[]}}}})",
                       text);
}

class OutsideTextOnScreensTest : public tolvane::test::AppScreenTest {
  protected:
    OutsideTextOnScreensTest() {
        // `server` is a member, so it is already running when the constructor's body asks for its
        // address. The base has to be set before a screen sends its first request.
        tolvane::test::useServerBase(server.baseUrl());
        // The key set below spells the circle id "c1" of the last case followed by this user's id
        // "345", so the three have to be changed together.
        SessionStore::setStoredUser(Value{{"uId", "345"}, {"role", 0}, {"name", "张爸爸"}});
        // The circle's intro panel has been seen: its page opens on its banner.
        foundation::UserDefaults::standard().setBool("c1345", true);
    }

    // Pushes `screen` and waits until every request it made was answered and handled.
    void open(const std::shared_ptr<ui::ViewController>& screen) {
        // Taken before the push, because a screen may send its first request as soon as it loads.
        // A failed wait here ends only this helper; the calling case goes on.
        const std::size_t before = server.requests().size();
        push(showInNavigation(ui::make<ui::ViewController>()), screen);
        // Neither condition is enough alone: the activity count is zero before anything is sent,
        // and the request is counted while its reply is still on the way.
        ASSERT_TRUE(pump([&] {
            settle();
            return server.requests().size() > before && net::NetworkActivity::shared().count() == 0;
        }));
        advance(1);
        settle();
    }
    std::shared_ptr<GGMeetingDetailViewController> meeting() {
        auto topic = std::make_shared<GGTopicItem>();
        // Only the id is given, so the titles and bodies on the page have to come from the reply.
        topic->topicId = Value("m1");
        auto screen = ui::make<GGMeetingDetailViewController>();
        screen->setTopic(topic);
        return screen;
    }

    tolvane::test::StubServer server;
};

TEST_F(OutsideTextOnScreensTest, EveryScreenShowsAHostileTextCutAndLaysOutLittleOfIt) {
    struct Screen {
        const char* name;
        std::function<void(const std::string&)> open;
    };
    const std::vector<Screen> screens = {
        {"the school's profile, from the school page's reply",
         [this](const std::string& text) {
             // No request is waited for here: the school is parsed from a reply and handed over,
             // and `open` would wait for a request this case does not count on.
             const Value reply = foundation::parseJson(
                 fmt::format(R"({{"school":{{"id":"sch7","name":"{0}","desc":"{0}","image":[]}}}})", text));
             auto screen = ui::make<GGSchoolDetailViewController>();
             screen->setSchoolItem(GGSchoolItem::createByParamters(reply["school"]));
             push(showInNavigation(ui::make<ui::ViewController>()), screen);
         }},
        {"a meeting of one theme",
         [this](const std::string& text) {
             // Set anew for each text, since the same routes serve all the cases and the reply
             // carries the text.
             server.on("GET", "/pm/get.do", StubReply::json(foundation::parseJson(meetingReply(text, 1))));
             server.on("GET", "/theme/get.do", StubReply::json(foundation::parseJson(themeReply(text))));
             auto screen = meeting();
             open(screen);
             // The label holds the full text although little of it is laid out. This shows that
             // the text arrived and was cut at layout, not lost on the way.
             EXPECT_GE(screen->outlets().topicContentLabel.lock()->text().size(), text.size());
         }},
        {"a meeting's list of themes",
         [this](const std::string& text) {
             server.on("GET", "/pm/get.do", StubReply::json(foundation::parseJson(meetingReply(text, 2))));
             auto screen = meeting();
             open(screen);
             // Two themes give the list, where the case above had one theme and opened its content
             // directly.
             EXPECT_EQ(screen->themes()->size(), 2u);
         }},
        {"a theme's page",
         [this](const std::string& text) {
             server.on("GET", "/theme/get.do", StubReply::json(foundation::parseJson(themeReply(text))));
             // The page shows the theme its opener read from the meeting's reply.
             auto theme =
                 GGThemesItem::createByParameter(foundation::parseJson(meetingReply(text, 2))["pm"]["themes"][0]);
             // The topic, the theme and the detail flag are all set before `open`, because the
             // push loads the view from them.
             auto screen = meeting();
             screen->setParentTopic(screen->topic());
             screen->setTheme(theme);
             screen->setIsTopicDetail(true);
             open(screen);
             EXPECT_GE(screen->outlets().topicTitleLabel.lock()->text().size(), text.size());
         }},
        {"a circle's page, its banner and its description",
         [this](const std::string& text) {
             server.on(
                 "GET", "/circle/postList.do",
                 StubReply::json(foundation::parseJson(fmt::format(
                     R"({{"code":"00000","desc":"","circle":{{"circleId":"c1","circleName":"{0}","type":2,"hasEnter":0,
                               "postCount":12,"userCount":30}},"postList":[]}})",
                     text))));
             server.on("GET", "/circle/circleDetail.do",
                       StubReply::json(foundation::parseJson(fmt::format(
                           R"({{"code":"00000","desc":"","circle":{{"circleId":"c1","circleName":"{0}","hasEnter":0,
                               "desc":"{0}","owners":[{{"uId":"o1","name":"{0}","signature":"{0}"}}]}}}})",
                           text))));
             auto screen = QVViewController::controller<GGGroup2ListViewController>();
             // The controller is new for each text, so the circle's details below cannot be those
             // of an earlier run.
             screen->setCircleId("c1");
             open(screen);
             // The circle's details may come after its list.
             ASSERT_TRUE(pump([&] {
                 settle();
                 return screen->circleIntroItem() != nullptr;
             }));
             // The description opens from the banner and shows the details, hence the wait for
             // them first.
             screen->gGGroup2ListViewDidClickTopBanner();
             advance(0.5);
             settle();
             // A hidden description might lay out nothing, and the bounds would then say nothing
             // about its text.
             ASSERT_FALSE(screen->circleDescription()->isHidden());
         }},
    };
    for (const Text& t : hostileTexts()) {
        for (const Screen& s : screens) {
            SCOPED_TRACE(std::string(s.name) + ", " + t.name);
            // Read before the screen opens, so layouts made while the replies are handled count as
            // well.
            const ui::internal::LayoutTally before = ui::internal::layoutTally();
            s.open(t.text);
            // The whole window is laid out and drawn, which takes in the bars and panels around
            // the screen's own view.
            window->layoutIfNeeded();
            const ui::Image picture = ui::renderView(*window, 1);
            expectLaidOutLittleOf(before, t.text);
        }
    }
}

}  // namespace
