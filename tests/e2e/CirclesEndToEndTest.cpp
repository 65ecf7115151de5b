// The circles tab against the real sample server: a signed-in user lands on the tab and
// sees the seeded circles they belong to, with their banners and members.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Server.h"
#include "circles/GGGroup2ListViewController.h"
#include "circles/GGGroupDetailViewController.h"
#include "circles/GGGroupMainView.h"
#include "circles/GGGroupMainViewCell.h"
#include "circles/GGGroupReplyViewController.h"
#include "kit/QVTabBarController.h"
#include "services/StoreVersionChecker.h"
#include "shell/GGAppDelegate.h"
#include "shell/ZJIntroMainView.h"
#include "shell/ZJIntroViewController.h"
#include "shell/ZJLaunchProgress.h"
#include "tests/e2e/EndToEndFixture.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/TestFixture.h"
#include "ui/Application.h"
#include "ui/TextField.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"

namespace {

constexpr const char* kPassword = "demo1234";

class CirclesEndToEndTest : public tolvane::test::EndToEndTest {
  protected:
    // Launches, signs in from the landing view and waits for the circles tab's list.
    void signInAndOpenTheCirclesTab(const std::string& phone) {
        launch();
        logIn(phone, kPassword);
        ASSERT_TRUE(waitFor([&] {
            list = ui::test::find<GGGroupMainView>();
            return list && list->window() && !list->qvTable()->isInLazyEvent() &&
                   list->qvTable()->numberOfRowsInSection(0) > 0;
        })) << ::testing::PrintToString(ui::test::shownTexts());
    }

    std::vector<std::string> circleNames() {
        std::vector<std::string> names;
        auto table = list->qvTable();
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto cell = std::dynamic_pointer_cast<GGGroupMainViewCell>(table->cellForRowAtIndexPath({0, row}));
            names.push_back(cell ? cell->titleLabel()->text() : "?");
        }
        return names;
    }

    std::shared_ptr<GGGroupMainView> list;
};

TEST_F(CirclesEndToEndTest, ATeacherSeesTheirCirclesTheTeachersOnlyOneMarked) {
    signInAndOpenTheCirclesTab("13800000003");
    EXPECT_EQ(ZJLaunchProgress::sharedInstance()->zjIntroViewController()->tabbarController()->selectedIndex(), 1u);
    EXPECT_EQ(circleNames(), (std::vector<std::string>{"家庭教育", "初中数学教研"}));
    auto table = list->qvTable();
    auto maths = std::dynamic_pointer_cast<GGGroupMainViewCell>(table->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(maths);
    EXPECT_FALSE(maths->jurisdictionLabel()->isHidden());
    EXPECT_EQ(maths->memberLabel()->text(), "2");
    EXPECT_EQ(maths->imagesGroupScroller()->subviews().size(), 2u);
}

TEST_F(CirclesEndToEndTest, AParentSeesOnlyTheCirclesTheyJoined) {
    signInAndOpenTheCirclesTab("13900000002");
    EXPECT_EQ(circleNames(), std::vector<std::string>{"亲子阅读"});
}

TEST_F(CirclesEndToEndTest, ATeacherOpensACirclePostAndRepliesToIt) {
    signInAndOpenTheCirclesTab("13800000003");
    ASSERT_TRUE(ui::test::selectRow(*list->qvTable(), {0, 0}));
    std::shared_ptr<GGGroup2ListViewController> page;
    ASSERT_TRUE(waitFor([&] {
        page = std::dynamic_pointer_cast<GGGroup2ListViewController>(ui::test::visibleViewController());
        return page && page->circleItem() && !page->circleListArray().empty() &&
               !page->listView()->qvTable()->isInLazyEvent();
    })) << ::testing::PrintToString(ui::test::shownTexts());
    EXPECT_EQ(page->listView()->banner()->titleLabel()->text(), "家庭教育");
    if (auto intro = page->circleIntro()) intro->hide();

    page->gGGroup2ListViewDidSelectedArticlesAtIndex(0);
    std::shared_ptr<GGGroupDetailViewController> post;
    ASSERT_TRUE(waitFor([&] {
        post = std::dynamic_pointer_cast<GGGroupDetailViewController>(ui::test::visibleViewController());
        return post && post->detailItem() && !post->detailView()->qvTable()->isInLazyEvent();
    })) << ::testing::PrintToString(ui::test::shownTexts());
    const auto replies = post->detailItem()->replayCount.integerValue();

    post->gGGroupDetailViewAskForResponse();
    std::shared_ptr<GGGroupReplyViewController> composer;
    ASSERT_TRUE(waitFor([&] {
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(post->presentedViewController());
        composer = nav ? std::dynamic_pointer_cast<GGGroupReplyViewController>(nav->topViewController()) : nullptr;
        return composer && composer->replayView();
    }));
    composer->replayView()->setText("谢谢老师的推荐");
    ASSERT_TRUE(ui::test::tapReaches(composer->replayView()->toolView()->replyBtn()));
    // The composer sends after a short delay, closes and the post shows the new floor.
    ASSERT_TRUE(waitFor([&] {
        advance(0.1);
        return !post->presentedViewController() && post->detailItem() &&
               post->detailItem()->replayCount.integerValue() == replies + 1 &&
               !post->detailView()->qvTable()->isInLazyEvent();
    })) << ::testing::PrintToString(ui::test::shownTexts());
    bool shown = false;
    for (const auto& reply : post->responseArray()) shown = shown || reply->content.description() == "谢谢老师的推荐";
    EXPECT_TRUE(shown);
}

}  // namespace
