// The keys of a desktop keyboard under the kit's own modal views: its alert, its swipe panel
// and its bottom sheets take the keys from the field they lie over, and a field inside one of
// them takes them.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "foundation/Value.h"
#include "kit/GGDatePicker.h"
#include "kit/GGPickerBaseView.h"
#include "kit/QVAlertView.h"
#include "kit/QVLockView.h"
#include "kit/QVSwipeLockView.h"
#include "kit/ZJPickerItem.h"
#include "kit/ZJPickerView.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/KeysUnderModal.h"
#include "ui/Pasteboard.h"
#include "ui/TextField.h"

namespace {

class TextKeysTest : public tolvane::test::AppScreenTest {
  protected:
    std::shared_ptr<ui::View> host = addHostView();
};

TEST_F(TextKeysTest, NoKeyReachesAFieldUnderTheKitsAlertsPanelsAndSheets) {
    auto field = ui::make<ui::TextField>(ui::Rect{20, 100, 280, 40});
    host->addSubview(field);
    ui::Pasteboard::general().setString("x");
    auto alert = QVAlertView::lockViewWithBindView<QVAlertView>(host);
    alert->preparedWithTitle("提示", "确定删除吗?", {"取消", "确定"});
    auto panel = QVSwipeLockView::swipeLockViewWithBindView<QVSwipeLockView>(host);
    auto sheet = ui::make<GGPickerBaseView>(ui::Rect{0, 0, 320, 260});
    auto picker = ZJPickerView::pickerView();
    picker->setDataArray(foundation::Array{ZJPickerItem::itemWithTitle("一年级", 1)});
    auto datePicker = GGDatePicker::initWithCompletionBlock(nullptr, std::nullopt);
    settle();
    tolvane::test::expectModalsTakeTheKeys(
        *field,
        {
            {"the kit's alert, over the screen's view", [&] { alert->show(); }, [&] { alert->hide(); }},
            {"the swipe panel", [&] { panel->show(); }, [&] { panel->hide(); }},
            {"a bottom sheet", [&] { sheet->showWithAnimation(); }, [&] { sheet->dismissWithAnimation(); }},
            {"the picker sheet", [&] { picker->showWithComfirmBlock(nullptr, nullptr); }, [&] { picker->hide(); }},
            {"the date picker", [&] { datePicker->showInView(host); },
             [&] { datePicker->dismissWithClickedButtonIndex(0, true); }},
        });

    // A field on the panel itself is what the person answers: it takes the keys.
    auto lock = QVLockView::lockViewWithBindView(host);
    lock->prepared();
    auto inside = ui::make<ui::TextField>(ui::Rect{10, 10, 180, 30});
    lock->contentView()->addSubview(inside);
    settle();
    ASSERT_TRUE(ui::test::typeText(*inside, "名字"));
    EXPECT_TRUE(ui::test::pressKey(ui::TextKey::Backspace));
    EXPECT_EQ(inside->text(), "名");
}

}  // namespace
