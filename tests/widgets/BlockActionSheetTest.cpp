// Block-based action sheets, driven as a user through the test driver.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/widgets/WidgetsFixture.h"
#include "ui/test/Driver.h"
#include "widgets/BlockActionSheet.h"

namespace widgetstest {
namespace {

using widgets::BlockActionSheet;

// Shows two action sheets and taps their buttons through the test driver, checking which callback
// runs. The first sheet is built in one call and reports the tapped index to a single callback;
// the second gets one action per button before it is shown. Those actions write to ran, which
// starts empty because GoogleTest builds a new fixture for each test.
class BlockActionSheetTest : public WidgetsTest {
  protected:
    std::vector<std::string> ran;
};

TEST_F(BlockActionSheetTest, SheetCountsDestructiveFirstAndCancelLast) {
    std::vector<long> clicks;
    auto sheet = BlockActionSheet::showInView(nullptr, "", std::string("取消"), std::nullopt, {"联系爸爸", "联系妈妈"},
                                              [&](long index) { clicks.push_back(index); });
    sheet->setTag(1000);
    EXPECT_EQ(ui::test::topActionSheet(), sheet);
    EXPECT_EQ(sheet->superview(), window);
    // The two other titles take 0 and 1, so cancel follows at 2.
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    EXPECT_TRUE(ui::test::pressAlertButton("联系妈妈"));
    EXPECT_EQ(clicks, std::vector<long>{1});
    ui::test::finishAnimations();

    auto second =
        ui::make<BlockActionSheet>(ui::Rect{}, "", std::nullopt, std::string("删除"), std::vector<std::string>{"拍照"});
    second->setActionForButton(0, [&] { ran.push_back("delete"); });
    second->setActionForButton(1, [&] { ran.push_back("camera"); });
    second->setCancelButton("取消", [&] { ran.push_back("cancel"); });
    second->showInView(window);
    EXPECT_EQ(*second->buttonTitleAtIndex(0), "删除");
    // 删除 is 0, 拍照 is 1 and cancel is 2.
    EXPECT_TRUE(ui::test::pressAlertButton(2L));
    EXPECT_EQ(ran, std::vector<std::string>{"cancel"});
}

}  // namespace
}  // namespace widgetstest
