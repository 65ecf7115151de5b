/*
 * Checks the shared popup container: where it puts a content view, how it dims the window, and the
 * ways it can be closed. Showing adds the popup to the key window and the view to its panel.
 * Hiding makes isVisible false at once, but the views leave only when the fade is over, so tests
 * advance the clock by the hide duration before they look at superviews. The popup is one object
 * shared by all tests, and the close button test counts on the default settings being in force
 * when it starts.
 */
#include <gtest/gtest.h>

#include "tests/widgets/WidgetsFixture.h"
#include "ui/Button.h"
#include "ui/TouchDelivery.h"
#include "ui/test/KeyDriver.h"
#include "widgets/ModalPopup.h"

namespace widgetstest {
namespace {

using widgets::ModalPopup;

class ModalPopupTest : public WidgetsTest {
  protected:
    ModalPopupTest() {
        popup = ModalPopup::sharedInstance();
        chooser = ui::make<ui::View>(ui::Rect(0, 0, 200, 100));
        chooser->setBackgroundColor(ui::Color::white());
        // A white window makes the dimming measurable: any darker pixel comes from the popup.
        window->setBackgroundColor(ui::Color::white());
    }
    // The launch set-up of the app.
    void setUpAsTheApp() {
        popup->setModalBackgroundColor(ui::Color::clear());
        popup->setShowCloseButton(false);
        popup->setShouldRotate(false);
    }
    std::shared_ptr<ModalPopup> popup;
    std::shared_ptr<ui::View> chooser;
};

TEST_F(ModalPopupTest, OneSharedContainerShowsTheViewInTheMiddleOfTheKeyWindow) {
    EXPECT_EQ(ModalPopup::sharedInstance(), popup);
    setUpAsTheApp();
    popup->showWithContentView(chooser);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->superview(), window);
    EXPECT_EQ(chooser->superview(), popup->panel());
    const double w = 200 + 2 * ModalPopup::kPadding;
    const double h = 100 + 2 * ModalPopup::kPadding;
    // The panel is the content plus padding on both sides, centred in the 320 by 568 window with
    // its origin rounded to whole points.
    EXPECT_EQ(popup->panel()->frame(), ui::Rect(std::round((320 - w) / 2), std::round((568 - h) / 2), w, h));
    EXPECT_TRUE(popup->closeButton()->isHidden());
    EXPECT_FALSE(popup->shouldRotate());

    // Lets the show animation end, so the picture has the final dimming.
    advance(ModalPopup::kShowDuration);
    ui::Image img = render(*window, "modal-popup");
    // Behind the panel's padding the clear panel lets the dimmed window show; the shown
    // view itself is white.
    const ui::Rect panel = popup->panel()->frame();
    // A pixel 3 points inside the panel's corner is compared with one near the window's corner:
    // equal colours mean the panel itself paints nothing.
    const ui::Color padding = img.pixelAt(static_cast<int>(panel.x() + 3), static_cast<int>(panel.y() + 3));
    EXPECT_TRUE(near(padding, img.pixelAt(5, 5))) << "clear panel colour";
    EXPECT_LT(padding.r, 0.7) << "dimmed";
    EXPECT_TRUE(near(img.pixelAt(static_cast<int>(panel.midX()), static_cast<int>(panel.midY())), ui::Color::white()));
}

TEST_F(ModalPopupTest, TapOutsideClosesWithAnimationButATapOnTheViewDoesNot) {
    setUpAsTheApp();
    // Covers the whole content view, so the tap at its centre must reach the button and not count
    // as a tap outside.
    auto button = ui::make<ui::Button>(ui::Rect(0, 0, 200, 100));
    int taps = 0;
    button->addTarget(ui::ControlEvent::TouchUpInside, [&](ui::Control&) { ++taps; });
    chooser->addSubview(button);
    popup->showWithContentView(chooser);
    advance(ModalPopup::kShowDuration);

    const ui::Rect shown = chooser->convertRectToView(chooser->bounds(), nullptr);
    ui::tapAt(*window, shown.center());
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(popup->isVisible());

    // Near the window's corner, well clear of the centred panel.
    ui::tapAt(*window, {10, 10});
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(popup->superview(), window) << "fades out first";
    advance(ModalPopup::kHideDuration);
    EXPECT_EQ(popup->superview(), nullptr);
    EXPECT_EQ(chooser->superview(), nullptr);
    // The shared popup lets go of its content, so the next show starts with an empty panel.
    EXPECT_EQ(popup->contentView(), nullptr);
}

TEST_F(ModalPopupTest, CloseButtonAndTheOutsideRuleCanBeTurnedOff) {
    popup->showWithContentView(chooser, false);
    ASSERT_FALSE(popup->closeButton()->isHidden()) << "shown by default";
    ui::tapAt(*window, popup->closeButton()->frame().center());
    EXPECT_FALSE(popup->isVisible());
    // Finishes the fade, so the second show is not one that interrupts a hide.
    advance(ModalPopup::kHideDuration);

    popup->setTapOutsideToDismiss(false);
    popup->showWithContentView(chooser, false);
    ui::tapAt(*window, {10, 10});
    // With the outside rule off, the same kind of tap leaves the popup up.
    EXPECT_TRUE(popup->isVisible());
}

TEST_F(ModalPopupTest, HideRunsItsCompletionOnceGoneAndANewShowWins) {
    int done = 0;
    // There is no fade to wait for, so the completion runs before hide returns.
    popup->hide(true, [&] { ++done; });
    EXPECT_EQ(done, 1) << "nothing shown: at once";

    popup->showWithContentView(chooser);
    popup->hide(true, [&] { ++done; });
    auto other = ui::make<ui::View>(ui::Rect(0, 0, 50, 50));
    popup->showWithContentView(other);  // while the first still fades out
    advance(ModalPopup::kHideDuration);
    // The interrupted hide still runs its completion, and just once; its end must not take away
    // the view that replaced the first.
    EXPECT_EQ(done, 2);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->superview(), window);
    EXPECT_EQ(popup->contentView(), other);
    EXPECT_EQ(chooser->superview(), nullptr) << "the replaced view left the panel";
}

// Escape closes the popup as its close button does, or as a tap outside where it has no
// close button (the app's own set-up); one that offers neither keeps the key and stays, and
// Alt+Left never closes it.
TEST_F(ModalPopupTest, EscapeClosesItAsItsCloseButtonOrATapOutsideDoes) {
    // One way of closing at a time, then none, so each is seen to be enough by itself for Escape
    // to work.
    struct Case {
        const char* what;
        bool closeButton;
        bool tapOutside;
    };
    for (const Case& c :
         {Case{"the close button", true, false}, Case{"a tap outside", false, true}, Case{"neither", false, false}}) {
        SCOPED_TRACE(c.what);
        popup->setShowCloseButton(c.closeButton);
        popup->setTapOutsideToDismiss(c.tapOutside);
        popup->showWithContentView(chooser);
        advance(ModalPopup::kShowDuration);
        EXPECT_FALSE(ui::test::pressBackKey());
        EXPECT_TRUE(popup->isVisible());
        const bool closes = c.closeButton || c.tapOutside;
        // The result tells whether the popup used the key, which must agree with whether it
        // closes.
        EXPECT_EQ(ui::test::pressEscape(), closes);
        EXPECT_EQ(popup->isVisible(), !closes);
        // After a closing press the popup is already on its way out and takes no second one; with
        // neither way offered it refuses again.
        EXPECT_FALSE(ui::test::pressEscape()) << "going or staying, once is all";
        advance(ModalPopup::kHideDuration);
        EXPECT_EQ(popup->superview() != nullptr, !closes);
        // Needed for the last case, where the popup is still up and would stay in the shared
        // container after the test.
        popup->hide(false);
    }
}

}  // namespace
}  // namespace widgetstest
