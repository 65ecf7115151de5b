/*
 * Drives the reply bar GGRTextView, mostly inside a ReplyScreen on a window 320 by 480 points: its
 * layout, send button, ride with the keyboard and growth with the text. The open function creates
 * the screen, whose initLoadedView builds and prepares the bar, and then makes the window key.
 * Tests edit through the input driver and call settle before reading frames that move. Two tests
 * build a bar with no screen around it, to look at its keyboard notifications alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "kit/GGRTextView.h"
#include "kit/QVViewController.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/Device.h"
#include "ui/GeometryValue.h"
#include "ui/Keyboard.h"
#include "ui/Window.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"

namespace {

// The expected positions follow from this: the bar rests at 480 - 44 = 436, and a 216-point
// keyboard leaves its bottom edge at 480 - 216 = 264.
constexpr double kScreenHeight = 480;
// Long enough to wrap in the 245-point text box at 15 points.
const std::string kTwoLines = "这是一段很长的回复内容，用来看看输入框会不会长高";

// A detail screen with the reply bar along its bottom, made as the screens make it.
class ReplyScreen : public QVViewController {
  public:
    void initLoadedView() override {
        QVViewController::initLoadedView();
        const ui::Rect b = view()->bounds();
        bar = QVBaseView::viewWithFrame<GGRTextView>(ui::Rect(0, b.height() - 44, b.width(), 44));
        // Set ahead of prepared, so that the bar is prepared with the choice in place; with false
        // the send button is on from then, even with no text.
        bar->setIsSendBtnDefault(sendButtonFollowsText);
        bar->prepared();
        view()->addSubview(bar);
    }
    // Read while the view loads, so it has to be set before that; open does so before it gives the
    // screen to the window.
    bool sendButtonFollowsText = true;
    std::shared_ptr<GGRTextView> bar;
};

class GGRTextViewTest : public tolvane::test::AppScreenTest {
  protected:
    // The window is not made key here. That is left to open, after the root controller is set, and
    // the test without a key window depends on it.
    GGRTextViewTest() : AppScreenTest({.screenSize = ui::Size{320, kScreenHeight}, .keyAndVisible = false}) {}
    // The ASSERT at the end returns from this function only, not from the test that called it.
    void open(bool sendButtonFollowsText = true) {
        screen = QVViewController::controller<ReplyScreen>();
        screen->sendButtonFollowsText = sendButtonFollowsText;
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        // The bar is created when the screen's view loads, so it can be fetched only after the
        // window has taken the screen.
        bar = screen->bar;
        ASSERT_TRUE(bar);
    }
    // Reaches the editable view inside the growing text box. Needs open first, as bar is null
    // until then.
    ui::TextView& input() { return *bar->textView()->internalTextView(); }

    std::shared_ptr<ReplyScreen> screen;
    std::shared_ptr<GGRTextView> bar;
};

TEST_F(GGRTextViewTest, LaysOutItsPartsAndStartsWithTheSendButtonOff) {
    open();
    EXPECT_EQ(bar->frame(), ui::Rect(0, 436, 320, 44));
    // The margins add up: 5 + 34 + 5 = 44 in height, and the button ends at 263 + 50 = 313,
    // leaving 7 points on the right as on the left.
    EXPECT_EQ(bar->textView()->frame(), ui::Rect(7, 5, 245, 34));
    EXPECT_EQ(bar->textBgView()->frame(), ui::Rect(7, 5, 245, 34));
    EXPECT_EQ(bar->sendBtn()->frame(), ui::Rect(263, 5, 50, 34));
    EXPECT_DOUBLE_EQ(bar->originalH(), 44);
    EXPECT_DOUBLE_EQ(bar->originalY(), 0) << "recorded only when the keyboard first comes";
    EXPECT_FALSE(bar->sendBtn()->isEnabled());
    EXPECT_EQ(bar->sendBtn()->currentTitle(), std::optional<std::string>("回复"));
    EXPECT_EQ(bar->textView()->placeholder(), "回复是一种鼓励");
    EXPECT_FALSE(bar->textBgView()->image().isNull()) << "the rounded frame picture";
    // The picture lies behind the text box, the send button above both.
    const auto& parts = bar->subviews();
    // Gives the place in the subview order, where a later view is drawn above an earlier one.
    auto at = [&](const std::shared_ptr<ui::View>& v) {
        return std::find(parts.begin(), parts.end(), v) - parts.begin();
    };
    EXPECT_LT(at(bar->textBgView()), at(bar->textView()));
    EXPECT_LT(at(bar->textView()), at(bar->sendBtn()));
}

TEST_F(GGRTextViewTest, TheSendButtonFollowsTheTextByDefault) {
    open();
    ASSERT_TRUE(ui::test::typeText(input(), "好"));
    EXPECT_TRUE(bar->sendBtn()->isEnabled());
    // Removes the only character, so the button has to go off again when the text becomes empty,
    // not just come on when typing starts.
    ASSERT_TRUE(ui::test::deleteBackward(input()));
    EXPECT_FALSE(bar->sendBtn()->isEnabled());
}

TEST_F(GGRTextViewTest, WithoutTheDefaultTheSendButtonStaysOn) {
    open(false);
    EXPECT_TRUE(bar->sendBtn()->isEnabled()) << "from prepared on, with an empty text";
    ASSERT_TRUE(ui::test::typeText(input(), "好"));
    ASSERT_TRUE(ui::test::deleteBackward(input()));
    EXPECT_TRUE(bar->sendBtn()->isEnabled());
}

TEST_F(GGRTextViewTest, RidesUpWithTheKeyboardAndBackDown) {
    open();
    // Pins the keyboard height that the expected 264 rests on, so a changed default fails here and
    // not in the arithmetic below.
    ASSERT_DOUBLE_EQ(ui::Keyboard::shared().height(), 216);
    ASSERT_TRUE(ui::test::beginEditing(input()));
    settle();
    EXPECT_DOUBLE_EQ(bar->frame().y() + bar->frame().height(), 264);
    EXPECT_DOUBLE_EQ(bar->originalY(), 436);

    ASSERT_TRUE(ui::test::endEditing());
    settle();
    EXPECT_DOUBLE_EQ(bar->frame().y() + bar->frame().height(), 480);

    // The first recorded place stays the reference for every later appearance.
    ASSERT_TRUE(ui::test::beginEditing(input()));
    settle();
    EXPECT_DOUBLE_EQ(bar->frame().y() + bar->frame().height(), 264);
    EXPECT_DOUBLE_EQ(bar->originalY(), 436);
}

TEST_F(GGRTextViewTest, TheScreensTapRecogniserIsOnOnlyWhileTheKeyboardIsUp) {
    open();
    auto tap = screen->singleTapGR();
    ASSERT_TRUE(tap);
    // Looks for this very recogniser in the view's current list, and looks afresh on each call.
    auto attached = [&] {
        const auto& all = screen->view()->gestureRecognizers();
        return std::find(all.begin(), all.end(), tap) != all.end();
    };
    EXPECT_FALSE(attached());

    ASSERT_TRUE(ui::test::beginEditing(input()));
    settle();
    EXPECT_TRUE(attached());

    // A tap above the bar ends editing; the keyboard goes and the bar comes back down.
    ui::test::tapAt({160, 100});
    settle();
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_FALSE(attached());
    EXPECT_DOUBLE_EQ(bar->frame().y() + bar->frame().height(), 480);
}

TEST_F(GGRTextViewTest, GrowsUpwardsWithTheTextAndNeverBelowItsPreparedHeight) {
    open();
    ASSERT_TRUE(ui::test::beginEditing(input()));
    settle();
    // Taken with the keyboard up, so growth has to keep the bar on top of the keyboard.
    const double bottom = bar->frame().y() + bar->frame().height();
    const double oneLine = bar->textView()->frame().height();

    // 24 characters at about 15 points each need some 360 points: too many for one row of 245, few
    // enough for two.
    ASSERT_TRUE(ui::test::typeText(input(), kTwoLines));
    settle();
    ASSERT_EQ(bar->textView()->measuredLineCount(), 2);
    // Measured, not fixed, so the checks below hold whatever line height the font gives.
    const double grown = bar->textView()->frame().height() - oneLine;
    ASSERT_GT(grown, 0);
    EXPECT_DOUBLE_EQ(bar->frame().height(), 44 + grown);
    EXPECT_DOUBLE_EQ(bar->frame().y() + bar->frame().height(), bottom) << "the bottom edge stays";
    // At rest the button ends at 5 + 34 = 39, which is 44 - 5; as the bar grows, the button must
    // move down inside it by the same amount.
    EXPECT_DOUBLE_EQ(bar->sendBtn()->frame().y() + bar->sendBtn()->frame().height(), bar->frame().height() - 5)
        << "the send button keeps its place at the bottom";
    EXPECT_EQ(bar->textBgView()->frame(), bar->textView()->frame());

    // Back to one line: back to the prepared height, not below.
    ASSERT_TRUE(ui::test::deleteBackward(input(), 14));
    settle();
    // 14 of the 24 characters are gone; the remaining 10 need about 150 points and fit on one row.
    ASSERT_EQ(bar->textView()->measuredLineCount(), 1);
    EXPECT_DOUBLE_EQ(bar->frame().height(), 44);
    EXPECT_DOUBLE_EQ(bar->frame().y() + bar->frame().height(), bottom);

    // Past three lines the box scrolls and the bar stops growing.
    ASSERT_TRUE(ui::test::typeText(input(), kTwoLines + kTwoLines + kTwoLines));
    settle();
    // Ten characters plus three times 24 make 82, well past three rows, so the height is already
    // at its limit before more text is added.
    const double atThree = bar->frame().height();
    ASSERT_TRUE(ui::test::typeText(input(), kTwoLines));
    settle();
    EXPECT_DOUBLE_EQ(bar->frame().height(), atThree);
    EXPECT_DOUBLE_EQ(bar->frame().y() + bar->frame().height(), bottom);
}

TEST_F(GGRTextViewTest, AHostThatTakesOverTheTextBoxDelegateGetsABarOfFixedHeight) {
    open();
    // Overrides nothing, so changes reported to it go no further.
    struct Host : widgets::GrowingTextViewDelegate {};
    auto host = std::make_shared<Host>();
    // The bar learns of text and height changes as the delegate of its text box. Replacing it cuts
    // both off, so the button stays disabled although there is text.
    bar->textView()->setDelegate(host);
    ASSERT_TRUE(ui::test::typeText(input(), kTwoLines));
    settle();
    EXPECT_DOUBLE_EQ(bar->frame().height(), 44);
    EXPECT_FALSE(bar->sendBtn()->isEnabled());
}

TEST_F(GGRTextViewTest, WithoutAKeyWindowTheBarStaysWhereItWasRecorded) {
    // A local bar with no screen; open is not called, so the fixture never makes its window key.
    auto bar = QVBaseView::viewWithFrame<GGRTextView>(ui::Rect(0, 436, 320, 44));
    bar->prepared();
    foundation::Value info = foundation::Dictionary{};
    // Built by hand as the system would send it: the keyboard's final frame runs from 264 to the
    // screen's bottom at 480.
    info.set(ui::kKeyboardFrameEndUserInfoKey, ui::GeometryValue::withRect({0, 264, 320, 216}));
    info.set(ui::kKeyboardAnimationDurationUserInfoKey, 0.25);
    foundation::NotificationCenter::defaultCenter().post(ui::kKeyboardWillShowNotification, {}, info);
    settle();
    EXPECT_EQ(bar->frame(), ui::Rect(0, 436, 320, 44));
    // The resting place is recorded even though the bar does not move.
    EXPECT_DOUBLE_EQ(bar->originalY(), 436);
}

TEST_F(GGRTextViewTest, AGoneBarNoLongerObservesTheKeyboard) {
    auto& center = foundation::NotificationCenter::defaultCenter();
    // Counts are compared with those at the start, as other objects may be observing the same
    // notifications.
    const auto shows = center.observerCount(ui::kKeyboardWillShowNotification);
    const auto hides = center.observerCount(ui::kKeyboardWillHideNotification);
    {
        // Observing starts with construction, since prepared is not called here. The end of the
        // block drops the only reference, and both observers must go with it.
        auto bar = QVBaseView::viewWithFrame<GGRTextView>(ui::Rect(0, 436, 320, 44));
        EXPECT_EQ(center.observerCount(ui::kKeyboardWillShowNotification), shows + 1);
        EXPECT_EQ(center.observerCount(ui::kKeyboardWillHideNotification), hides + 1);
    }
    EXPECT_EQ(center.observerCount(ui::kKeyboardWillShowNotification), shows);
    EXPECT_EQ(center.observerCount(ui::kKeyboardWillHideNotification), hides);
}

TEST_F(GGRTextViewTest, Snapshot) {
    open();
    // Two lines, so that the picture shows the grown bar.
    ASSERT_TRUE(ui::test::typeText(input(), kTwoLines));
    settle();
    snapshot("kit_reply_bar");
}

}  // namespace
