// Cells, heads and alerts of every feature given a reply's text of 100 KB: what their labels lay
// out of it is bounded whatever road the text takes to them (a label's text or attributed
// text, a measure of the row's height, a prototype), so the row shows the text cut and costs
// what a short one does. The texts are the hostile ones that cost Pango most a byte.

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
#include "circles/GGGroup2ListCell.h"
#include "circles/GGGroupDetailHeaderView.h"
#include "circles/GGGroupDetailShortHead.h"
#include "contacts/GGRecommendCell.h"
#include "core/GGReplyMsgItem.h"
#include "core/GGUserItem.h"
#include "core/SessionStore.h"
#include "foundation/Value.h"
#include "kit/QVAlertView.h"
#include "me/GGProfileView.h"
#include "meetings/MeetingCommentLayout.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/Rendering.h"
#include "ui/TableViewCell.h"
#include "ui/internal/TextEngine.h"

namespace {

using foundation::Value;

std::string repeatedTo(const std::string& unit, std::size_t bytes) {
    std::string out;
    while (out.size() < bytes) out += unit;
    return out;
}

class OutsideTextInCellsTest : public tolvane::test::AppScreenTest {
  protected:
    OutsideTextInCellsTest() { SessionStore::setStoredUser(Value{{"uId", "me"}, {"role", 1}}); }
};

TEST_F(OutsideTextInCellsTest, EveryCellShowsAHostileTextCutAndLaysOutLittleOfIt) {
    struct Text {
        const char* name;
        std::string text;
    };
    const Text texts[] = {
        {"a Latin and a Hebrew letter in turn", repeatedTo("a\u05D0", 100u << 10)},
        {"families", repeatedTo("👨‍👩‍👧", 100u << 10)},
        {"mixed scripts", repeatedTo("a家\u05D0й 👍🏽", 100u << 10)},
    };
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
        std::function<std::shared_ptr<ui::View>(const std::string&)> build;
    };
    const std::vector<Cell> cells = {
        {"GGQuestionListCell",
         [](const std::string& text) {
             auto ask = GGAsk::createByParameter(Value{{"content", text}, {"id", "a1"}});
             auto cell = GGQuestionListCell::cellFromNib();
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
             cell->setFrame({0, 0, 320, GGGroup2ListCell::cellHeightWithTitle(text)});
             cell->setArticletitle(text, text, text, "03-18", "3", false, false, false, false, false, false, true);
             return cell;
         }},
        {"QVAlertView",
         [this](const std::string& text) {
             auto alert = QVAlertView::lockViewWithBindView<QVAlertView>(addHostView());
             alert->preparedWithTitle(text, text, {"取消", "确定"});
             alert->show();
             settle();
             return std::static_pointer_cast<ui::View>(alert);
         }},
    };
    for (const Text& t : texts) {
        for (const Cell& c : cells) {
            SCOPED_TRACE(std::string(c.name) + ", " + t.name);
            const ui::internal::LayoutTally before = ui::internal::layoutTally();
            auto view = c.build(t.text);
            view->layoutIfNeeded();
            const ui::Image picture = ui::renderView(*view, 1);
            const ui::internal::LayoutTally after = ui::internal::layoutTally();
            ASSERT_GT(after.layouts, before.layouts);
            // Each layout is of a start of the text cut to what a screen affords (and the app's
            // own words), never the whole of it.
            EXPECT_LE(after.bytes - before.bytes, (after.layouts - before.layouts) * (4u << 10));
            EXPECT_LT(after.bytes - before.bytes, t.text.size());
        }
    }
}

}  // namespace
