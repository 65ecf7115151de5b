// The seek-help banner: its button reports the event and opens the composer through the
// owner's action; the count line.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "circles/GGGroupHelpView.h"
#include "services/AnalyticsReporter.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/test/Driver.h"

namespace {

// Taps the seek-help banner's button twice, once while the owner's action is alive and once after
// the owner has let it go, and checks that the analytics event is reported both times.
class GGGroupHelpViewTest : public tolvane::test::AppScreenTest {};

TEST_F(GGGroupHelpViewTest, TheButtonReportsAndAsksTheOwner) {
    auto host = addHostView();
    auto banner = GGGroupHelpView::helpView();
    int asked = 0;
    // The banner is expected to hold this action weakly. Resetting the local pointer below has to
    // be enough to end it; a strong copy inside the banner would let the second tap raise asked to
    // 2.
    auto action = std::make_shared<std::function<void()>>([&] { ++asked; });
    banner->setDidClickHelpAction(action);
    banner->setAskedCount(12);
    ui::Rect frame = banner->frame();
    frame.origin.y = 100;
    banner->setFrame(frame);
    host->addSubview(banner);
    settle();

    EXPECT_EQ(banner->clickBtn()->frame(), (ui::Rect{70, 0, 180, 32.5}));
    EXPECT_EQ(banner->bottomLabel()->text(), "已有12个问题得到专业解答");
    ASSERT_TRUE(ui::test::tapReaches(banner->clickBtn()));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(services::AnalyticsReporter::shared().eventIds(), std::vector<std::string>{"appeal_samequestion"});
    snapshot("GGGroupHelpView");

    action.reset();
    ASSERT_TRUE(ui::test::tapReaches(banner->clickBtn()));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(services::AnalyticsReporter::shared().eventIds().size(), 2u);
}

}  // namespace
