// The shares list: whose topics it asks for, paging backwards by the last topic's time, a
// refresh that finds nothing, and the picture mark of its rows.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "campus/GGCircleDetailViewController.h"
#include "me/GGMyShareCell.h"
#include "me/GGMyShareViewController.h"
#include "tests/me/MeFixture.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

namespace {

using namespace me_test;

std::string topics(int first, int n) {
    std::string out = R"({"code":"00000","status":[)";
    for (int i = 0; i < n; ++i) {
        if (i) out += ",";
        const int id = first + i;
        out += R"({"id":")" + std::to_string(id) + R"(","title":"分享)" + std::to_string(id) + R"(","time":)" +
               std::to_string(1426640000000LL - id * 60000LL) + (id % 2 ? R"(,"image":[{"url":"a.jpg"}]})" : "}");
    }
    return out + "]}";
}

class GGMyShareViewControllerTest : public MeScreenTest {
  protected:
    GGMyShareViewControllerTest() { signIn(R"({"uId":"7","name":"王芳","role":1,"isRegist":1})"); }
    void open(int type, const char* userId, const std::vector<std::string>& replies) {
        auto index = std::make_shared<std::size_t>(0);
        server.on("GET", "/status/listByUId.do", [replies, index](const tolvane::test::RecordedRequest&) {
            const auto i = std::min(*index, replies.size() - 1);
            ++*index;
            return StubReply::json(parseJson(replies[i]));
        });
        auto root = ui::make<ui::ViewController>();
        auto nav = showInNavigation(root);
        list = ui::make<GGMyShareViewController>();
        list->setUserType(type);
        list->setUserId(Value(userId));
        push(nav, list);
    }
    std::shared_ptr<GGMyShareCell> row(int i) {
        return std::dynamic_pointer_cast<GGMyShareCell>(
            list->cellForRowAtIndexPath(*list->shareListTableView(), {0, i}));
    }
    std::shared_ptr<GGMyShareViewController> list;
};

TEST_F(GGMyShareViewControllerTest, AnotherTeachersSharesPageBackwardsByTheLastTopicsTime) {
    open(3, "12", {topics(1, 10), topics(11, 3)});
    awaitRequests(1, list->view());
    EXPECT_EQ(list->navigationItem()->title(), "发布的分享");
    ASSERT_EQ(list->teacherShare().size(), 10u);
    list->pullingTableViewDidStartLoading(*list->shareListTableView());
    awaitRequests(2, list->view());
    const auto asked = server.requestsTo("/status/listByUId.do");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].queryValue("uId"), "12");
    EXPECT_EQ(asked[0].queryValue("timestamp"), "");
    EXPECT_EQ(asked[0].queryValue("type"), "0");
    EXPECT_EQ(asked[1].queryValue("timestamp"), std::to_string(1426640000000LL - 10 * 60000LL));
    EXPECT_EQ(list->teacherShare().size(), 13u);
    snapshot("me_shares");
}

TEST_F(GGMyShareViewControllerTest, AnEmptyRefreshKeepsTheRowsAndTheMarkFollowsEachTopic) {
    open(2, "7", {topics(1, 2), R"({"code":"00000","status":[]})"});
    awaitRequests(1, list->view());
    EXPECT_EQ(list->navigationItem()->title(), "我的分享");
    list->pullingTableViewDidStartRefreshing(*list->shareListTableView());
    awaitRequests(2, list->view());
    ASSERT_EQ(list->teacherShare().size(), 2u);
    auto cell = row(0);
    EXPECT_EQ(cell->myShareTitleLabel()->text(), "分享1");
    EXPECT_FALSE(cell->shareImageView()->isHidden());
    cell->setMeeting(list->teacherShare()[1]);
    cell->layoutCellSubviews();
    EXPECT_TRUE(cell->shareImageView()->isHidden());
}

TEST_F(GGMyShareViewControllerTest, ATappedShareOpensItsTopicWithTheReplyBoxOpen) {
    open(2, "7", {topics(1, 2)});
    awaitRequests(1, list->view());
    list->didSelectRowAtIndexPath(*list->shareListTableView(), {0, 1});
    settle();
    auto detail =
        std::dynamic_pointer_cast<GGCircleDetailViewController>(list->navigationController()->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->topicId(), Value("2"));
    EXPECT_EQ(detail->topicItem(), list->teacherShare()[1]);
    EXPECT_TRUE(detail->showCommetInput());
    EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
}

}  // namespace
