/*
 * Checks that the shared keyboard manager moves the screen's view up when the keyboard would cover
 * the edited field, and that it supplies a toolbar whose Done button ends editing. The fixture
 * puts one field below the keyboard's top edge and one well above it, and the tests move focus
 * between them. The manager has to be enabled before a field starts editing for the shift to be
 * seen.
 */
#include <gtest/gtest.h>

#include "tests/widgets/WidgetsFixture.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/TextField.h"
#include "ui/TouchDelivery.h"
#include "ui/ViewController.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "widgets/KeyboardManager.h"

namespace widgetstest {
namespace {

using widgets::KeyboardManager;

class KeyboardManagerTest : public WidgetsTest {
  protected:
    KeyboardManagerTest() {
        screen = ui::make<ui::ViewController>();
        window->setRootViewController(screen);
        // A field low on the screen (the keyboard's top is at 568 - 216 = 352).
        low = ui::make<ui::TextField>(ui::Rect(20, 480, 280, 40));
        high = ui::make<ui::TextField>(ui::Rect(20, 100, 280, 40));
        screen->view()->addSubview(low);
        screen->view()->addSubview(high);
    }
    // Returns only when the keyboard and the view's movement have settled, so frames can be
    // compared right after the call.
    void edit(const std::shared_ptr<ui::TextField>& field) {
        field->becomeFirstResponder();
        drain();
        ui::test::finishAnimations();
    }
    void endEditing() {
        screen->view()->endEditing(true);
        drain();
        ui::test::finishAnimations();
    }
    std::shared_ptr<ui::ViewController> screen;
    std::shared_ptr<ui::TextField> low;
    std::shared_ptr<ui::TextField> high;
};

TEST_F(KeyboardManagerTest, KeepsTheFieldClearOfTheKeyboardOnlyWhileEnabled) {
    edit(low);
    EXPECT_DOUBLE_EQ(screen->view()->frame().y(), 0) << "off by default";
    endEditing();

    auto& manager = KeyboardManager::shared();
    manager.setEnable(true);
    edit(low);
    const double keyboardTop = 568 - ui::Keyboard::kDefaultHeight;
    // The field's bottom is at 480 + 40 = 520. With the keyboard's top at 352 the view rises by
    // 168 plus the distance kept between field and keyboard.
    EXPECT_DOUBLE_EQ(manager.currentShift(), 520 + manager.keyboardDistanceFromTextField() - keyboardTop);
    const ui::Rect field = low->convertRectToView(low->bounds(), nullptr);
    EXPECT_DOUBLE_EQ(field.maxY(), keyboardTop - manager.keyboardDistanceFromTextField());

    // Moving to a field already in sight puts the view back.
    edit(high);
    // This field ends at y 140, far above the keyboard, so it needs no shift.
    EXPECT_DOUBLE_EQ(manager.currentShift(), 0);
    EXPECT_DOUBLE_EQ(screen->view()->frame().y(), 0);

    edit(low);
    endEditing();
    EXPECT_DOUBLE_EQ(screen->view()->frame().y(), 0) << "the keyboard went: back in place";

    edit(low);
    manager.setEnable(false);
    // The shift reads 0 as soon as the manager is disabled; the frame is compared only after the
    // animations are finished.
    EXPECT_DOUBLE_EQ(manager.currentShift(), 0);
    ui::test::finishAnimations();
    EXPECT_DOUBLE_EQ(screen->view()->frame().y(), 0) << "disabling puts back what it moved";
}

TEST_F(KeyboardManagerTest, ToolbarDoneEndsEditing) {
    auto& manager = KeyboardManager::shared();
    manager.setEnable(true);
    edit(high);
    ASSERT_TRUE(manager.toolbar());
    EXPECT_EQ(high->inputAccessoryView(), manager.toolbar());
    auto done = ui::test::findByText(KeyboardManager::kDoneTitle, manager.toolbar());
    ASSERT_TRUE(done);
    // The tap is delivered to the toolbar itself, so the point is in the toolbar's coordinates and
    // not the window's.
    ui::tapAt(*manager.toolbar(), done->frame().center());
    EXPECT_FALSE(high->isFirstResponder());

    // Switched off before this field first starts editing, so it never gets a toolbar.
    manager.setEnableAutoToolbar(false);
    edit(low);
    EXPECT_EQ(low->inputAccessoryView(), nullptr);
}

}  // namespace
}  // namespace widgetstest
