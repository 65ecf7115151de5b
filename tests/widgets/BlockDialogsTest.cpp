// Block-based alerts and action sheets, driven as a user through the test driver.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/test/Driver.h"
#include "widgets/BlockActionSheet.h"
#include "widgets/BlockAlertView.h"
#include "tests/widgets/WidgetsFixture.h"

namespace widgetstest {
namespace {

using widgets::BlockActionSheet;
using widgets::BlockAlertView;

// Drives alerts and action sheets through the same cycle: build, show, tap a button through the
// test driver, then compare the recorded callbacks with the expected ones. The index rules differ
// between the two widgets, and much of the checking is about them: an alert made in one call puts
// cancel first, while a sheet puts it last. Callbacks capture the fixture or test locals by
// reference, so what they record can be read right after the tap.
class BlockDialogsTest : public WidgetsTest {
  protected:
    std::vector<std::string> ran;
};

TEST_F(BlockDialogsTest, AlertRunsTheBlockOfTheTappedButton) {
    auto alert = BlockAlertView::show(
        "提示", "您确定退出？", std::string("取消"), {"退出"},
        [&](long other) { ran.push_back("other " + std::to_string(other)); },
        [&] { ran.push_back("cancel"); });
    EXPECT_EQ(ui::test::topAlert(), alert);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_TRUE(ui::test::pressAlertButton("退出"));
    // The block gets an index that leaves cancel out: 退出 is button 1 on the alert, yet arrives as
    // 0.
    EXPECT_EQ(ran, std::vector<std::string>{"other 0"});
    ui::test::finishAnimations();
    EXPECT_EQ(ui::test::topAlert(), nullptr);

    BlockAlertView::show("提示", "您确定退出此班级？", std::string("取消"), {"退出"}, nullptr,
                         [&] { ran.push_back("cancel"); });
    EXPECT_TRUE(ui::test::pressAlertButton(0L));
    // The vector is not cleared between alerts, so the earlier entry stays in front and exactly
    // one new entry, from the cancel block, may follow it.
    EXPECT_EQ(ran, (std::vector<std::string>{"other 0", "cancel"}));
    ui::test::finishAnimations();

    // Without a cancel button the other buttons count from 0 as well; empty blocks do nothing.
    BlockAlertView::show(
        "版本升级", "", std::nullopt, {"立即升级", "以后"},
        [&](long other) { ran.push_back("other " + std::to_string(other)); }, nullptr);
    EXPECT_TRUE(ui::test::pressAlertButton("以后"));
    EXPECT_EQ(ran.back(), "other 1");
}

TEST_F(BlockDialogsTest, AlertBuiltButtonByButton) {
    auto alert =
        ui::make<BlockAlertView>(ui::Rect{}, "定位服务已关闭", "请在系统设置中开启定位服务");
    const long ok = alert->addButton("OK", [&] { ran.push_back("ok"); });
    // Unlike in the one-call form, cancel gets no reserved first place: it takes the next free
    // index, 1 after OK.
    const long cancel = alert->setCancelButton("取消", [&] { ran.push_back("cancel"); });
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(cancel, 1);
    EXPECT_EQ(alert->cancelButtonIndex(), 1);
    alert->show();
    EXPECT_TRUE(ui::test::pressAlertButton("OK"));
    EXPECT_EQ(ran, std::vector<std::string>{"ok"});
}

TEST_F(BlockDialogsTest, SheetCountsDestructiveFirstAndCancelLast) {
    std::vector<long> clicks;
    auto sheet = BlockActionSheet::showInView(nullptr, "", std::string("取消"), std::nullopt,
                                              {"联系爸爸", "联系妈妈"},
                                              [&](long index) { clicks.push_back(index); });
    sheet->setTag(1000);
    EXPECT_EQ(ui::test::topActionSheet(), sheet);
    // The sheet was given a null parent view, and it is expected to land in the window instead.
    EXPECT_EQ(sheet->superview(), window);
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    EXPECT_TRUE(ui::test::pressAlertButton("联系妈妈"));
    // A sheet's callback gets the plain button index. With cancel last, 联系妈妈 is 1 without any
    // shift.
    EXPECT_EQ(clicks, std::vector<long>{1});
    ui::test::finishAnimations();

    auto second = ui::make<BlockActionSheet>(ui::Rect{}, "", std::nullopt, std::string("删除"),
                                             std::vector<std::string>{"拍照"});
    second->setActionForButton(0, [&] { ran.push_back("delete"); });
    second->setActionForButton(1, [&] { ran.push_back("camera"); });
    // Added after 删除 (0) and 拍照 (1), cancel becomes button 2, which is the index tapped below.
    second->setCancelButton("取消", [&] { ran.push_back("cancel"); });
    second->showInView(window);
    EXPECT_EQ(*second->buttonTitleAtIndex(0), "删除");
    EXPECT_TRUE(ui::test::pressAlertButton(2L));
    EXPECT_EQ(ran, std::vector<std::string>{"cancel"});
}

}  // namespace
}  // namespace widgetstest
