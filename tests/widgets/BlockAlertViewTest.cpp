// Block-based alerts, driven as a user through the test driver.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/widgets/WidgetsFixture.h"
#include "ui/test/Driver.h"
#include "widgets/BlockAlertView.h"

namespace widgetstest {
namespace {

using widgets::BlockAlertView;

// Shows alerts, taps a button by title or index through the test driver and reads ran to see which
// block ran. One test uses the one-call form, with a shared block for the other buttons and a
// separate one for cancel; the other adds each button with its own block.
class BlockAlertViewTest : public WidgetsTest {
  protected:
    std::vector<std::string> ran;
};

TEST_F(BlockAlertViewTest, AlertRunsTheBlockOfTheTappedButton) {
    auto alert = BlockAlertView::show(
        "提示", "您确定退出？", std::string("取消"), {"退出"},
        [&](long other) { ran.push_back("other " + std::to_string(other)); }, [&] { ran.push_back("cancel"); });
    EXPECT_EQ(ui::test::topAlert(), alert);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_TRUE(ui::test::pressAlertButton("退出"));
    // Cancel holds index 0 and 退出 index 1 on the alert, but the block receives the position among
    // the other buttons, 1 - 1 = 0.
    EXPECT_EQ(ran, std::vector<std::string>{"other 0"});
    ui::test::finishAnimations();
    EXPECT_EQ(ui::test::topAlert(), nullptr);

    BlockAlertView::show("提示", "您确定退出此班级？", std::string("取消"), {"退出"}, nullptr,
                         [&] { ran.push_back("cancel"); });
    // The long literal picks the button by index rather than by title; 0 is cancel here.
    EXPECT_TRUE(ui::test::pressAlertButton(0L));
    EXPECT_EQ(ran, (std::vector<std::string>{"other 0", "cancel"}));
    ui::test::finishAnimations();

    // Without a cancel button the other buttons count from 0 as well; empty blocks do nothing.
    BlockAlertView::show(
        "版本升级", "", std::nullopt, {"立即升级", "以后"},
        [&](long other) { ran.push_back("other " + std::to_string(other)); }, nullptr);
    EXPECT_TRUE(ui::test::pressAlertButton("以后"));
    EXPECT_EQ(ran.back(), "other 1");
}

TEST_F(BlockAlertViewTest, AlertBuiltButtonByButton) {
    auto alert = ui::make<BlockAlertView>(ui::Rect{}, "定位服务已关闭", "请在系统设置中开启定位服务");
    const long ok = alert->addButton("OK", [&] { ran.push_back("ok"); });
    // Indices follow the order of the calls here: OK came first and took 0, so cancel gets 1.
    const long cancel = alert->setCancelButton("取消", [&] { ran.push_back("cancel"); });
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(cancel, 1);
    EXPECT_EQ(alert->cancelButtonIndex(), 1);
    alert->show();
    EXPECT_TRUE(ui::test::pressAlertButton("OK"));
    EXPECT_EQ(ran, std::vector<std::string>{"ok"});
}

}  // namespace
}  // namespace widgetstest
