// The keys of a desktop keyboard under the kit's own modal views: its alert, its swipe panel,
// its bottom sheets, its drop-down menu and the photo source chooser take the keys from the
// field and the screen they lie over (Escape closing them as their cancel does), and a field
// inside one of them takes them.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "common/GGMenuView.h"
#include "foundation/Value.h"
#include "kit/GGDatePicker.h"
#include "kit/GGPickerBaseView.h"
#include "kit/QVAlertView.h"
#include "kit/QVLockView.h"
#include "kit/QVMenu.h"
#include "kit/QVSwipeLockView.h"
#include "kit/ZJPickerItem.h"
#include "kit/ZJPickerView.h"
#include "sharing/GGPhotoPoupView.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/KeysUnderModal.h"
#include "ui/Pasteboard.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"
#include "widgets/ModalPopup.h"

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

// Over a pushed screen, each of the kit's modal views keeps Escape and Alt+Left from the screen
// under it; Escape closes it as its cancel does. One with no cancel keeps both keys and stays;
// with nothing over it the screen goes back.
TEST_F(TextKeysTest, EscapeClosesTheKitsModalViewsAndNotTheScreenUnderThem) {
    auto nav = showInNavigation(ui::make<ui::ViewController>());
    auto screen = ui::make<ui::ViewController>();
    push(nav, screen);
    const auto page = screen->view();

    auto panel = QVSwipeLockView::swipeLockViewWithBindView<QVSwipeLockView>(page);
    auto sheet = ui::make<GGPickerBaseView>(ui::Rect{0, 0, 320, 260});
    auto picker = ZJPickerView::pickerView();
    picker->setDataArray(foundation::Array{ZJPickerItem::itemWithTitle("一年级", 1)});
    int pickerCancels = 0;
    auto datePicker = GGDatePicker::initWithCompletionBlock(nullptr, std::nullopt);
    auto menu = QVBaseView::viewWithFrame<QVMenu>(window->bounds());
    menu->setMenuArray({"最新", "最热"});
    menu->prepared();
    menu->menuTitle()->setFrame({60, 100, 200, 40});
    page->addSubview(menu->menuTitle());
    auto alert = QVAlertView::lockViewWithBindView<QVAlertView>(page);
    alert->preparedWithTitle("提示", "确定删除吗?", {"取消", "确定"});
    const auto popup = widgets::ModalPopup::sharedInstance();
    settle();
    tolvane::test::expectEscapeClosesOnlyTheModal(
        *nav,
        {
            {"the swipe panel", [&] { panel->show(); }, [&] { return !panel->isHidden(); }},
            {"a bottom sheet", [&] { sheet->showWithAnimation(); }, [&] { return sheet->superview() != nullptr; }},
            {"the picker sheet", [&] { picker->showWithComfirmBlock(nullptr, [&] { ++pickerCancels; }); },
             [&] { return picker->superview() != nullptr; }},
            {"the date picker", [&] { datePicker->showInView(page); },
             [&] { return datePicker->superview() != nullptr; }},
            {"the drop-down menu", [&] { menu->showQVMenuAnimation(); }, [&] { return menu->superview() != nullptr; }},
            {"the feed's class menu", [] { GGMenuView::showShareMenuView(); },
             [] { return !GGMenuView::shareMenuView()->isHidden(); }},
            {"the kit's alert", [&] { alert->show(); }, [&] { return !alert->isHidden(); }},
            {"the photo source chooser", [&] { GGPhotoPoupView::showWithDelegate({}); },
             [&] { return popup->superview() != nullptr; }},
        });
    EXPECT_EQ(pickerCancels, 1) << "Escape is the picker's cancel";

    // A modal view with no way to cancel it holds both keys until it goes.
    auto lock = QVLockView::lockViewWithBindView(page);
    lock->prepared();
    settle();
    EXPECT_FALSE(ui::test::pressEscape());
    EXPECT_FALSE(ui::test::pressBackKey());
    settle();
    EXPECT_EQ(nav->topViewController(), screen);
    lock->removeFromSuperview();
    EXPECT_TRUE(ui::test::pressEscape());
    settle();
    EXPECT_NE(nav->topViewController(), screen);
}

}  // namespace
