// System alerts and action sheets: button indices, the delegate's calls and their order,
// programmatic dismissal, the Escape key and the keyboard.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/support/ScreenFixture.h"
#include "ui/ActionSheet.h"
#include "ui/ActionSheetDelegate.h"
#include "ui/AlertView.h"
#include "ui/AlertViewDelegate.h"
#include "ui/Button.h"
#include "ui/EscapeKey.h"
#include "ui/Keyboard.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/KeyDriver.h"

namespace {

using Calls = std::vector<std::string>;

// One object serves both delegate interfaces and writes the calls into a single list, so their
// order can be compared as plain strings. An entry does not say which dialog sent it; tests with a
// sheet and an alert open together tell them apart by the button index and by what is still on
// screen.
class Recorder : public ui::AlertViewDelegate, public ui::ActionSheetDelegate {
  public:
    void clickedButtonAtIndex(ui::AlertView&, long i) override { add("clicked", i); }
    void willDismissWithButtonIndex(ui::AlertView&, long i) override { add("willDismiss", i); }
    void didDismissWithButtonIndex(ui::AlertView&, long i) override { add("didDismiss", i); }
    void clickedButtonAtIndex(ui::ActionSheet&, long i) override { add("clicked", i); }
    void willDismissWithButtonIndex(ui::ActionSheet&, long i) override { add("willDismiss", i); }
    void didDismissWithButtonIndex(ui::ActionSheet&, long i) override { add("didDismiss", i); }
    // Hands over the calls since the last take and leaves the list empty, so each check covers one
    // step of a test. The explicit clear is needed because a moved-from vector has no guaranteed
    // content.
    Calls take() {
        auto out = std::move(calls);
        calls.clear();
        return out;
    }
    Calls calls;

  private:
    // A tap on button 1 is stored as "clicked 1".
    void add(const char* what, long i) { calls.push_back(fmt::format("{} {}", what, i)); }
};

class AlertTest : public tolvane::test::ScreenTest {
  protected:
    // Made afresh for each test, and held by the fixture until the test is over.
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

// Reads the titles in index order. A button without a title shows up as "?" rather than being
// skipped, so positions in the result stay equal to button indices.
std::vector<std::string> titlesOf(const ui::ActionSheet& sheet) {
    std::vector<std::string> out;
    for (long i = 0; i < sheet.numberOfButtons(); ++i) out.push_back(sheet.buttonTitleAtIndex(i).value_or("?"));
    return out;
}

TEST_F(AlertTest, AlertCountsCancelFirstThenTheOthers) {
    auto alert =
        ui::make<ui::AlertView>(ui::Rect{}, "提示", "确定要删除吗", recorder, "取消", std::vector<std::string>{"确定"});
    EXPECT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(1), std::optional<std::string>("确定"));
    // The new button goes after the existing ones, 0 and 1, and its index is returned.
    EXPECT_EQ(alert->addButtonWithTitle("更多"), 2);

    auto noCancel =
        ui::make<ui::AlertView>(ui::Rect{}, "", "", recorder, std::nullopt, std::vector<std::string>{"好", "不"});
    // Without a cancel button its index is -1 and the other buttons move down to start at 0. Two
    // titles then take 0 and 1, which makes 2 the first index out of range.
    EXPECT_EQ(noCancel->cancelButtonIndex(), -1);
    EXPECT_EQ(noCancel->firstOtherButtonIndex(), 0);
    EXPECT_EQ(noCancel->buttonTitleAtIndex(2), std::nullopt);
}

// Each row gives the constructor's titles, the order they should end up in, and the two special
// indices, -1 standing for a button that is absent. In the first row the destructive title takes
// 0, the two others 1 and 2, and cancel 3; in the last, cancel is alone and so gets 0.
TEST_F(AlertTest, SheetCountsDestructiveThenOthersThenCancel) {
    struct Case {
        std::optional<std::string> cancel;
        std::optional<std::string> destructive;
        std::vector<std::string> others;
        std::vector<std::string> titles;
        long cancelIndex;
        long destructiveIndex;
    };
    const Case cases[] = {
        {"取消", "删除", {"分享", "举报"}, {"删除", "分享", "举报", "取消"}, 3, 0},
        {"取消", std::nullopt, {"拍照", "从相册选择"}, {"拍照", "从相册选择", "取消"}, 2, -1},
        {std::nullopt, "删除", {}, {"删除"}, -1, 0},
        {"取消", std::nullopt, {}, {"取消"}, 0, -1},
    };
    for (const auto& c : cases) {
        auto sheet = ui::make<ui::ActionSheet>(ui::Rect{}, "", recorder, c.cancel, c.destructive, c.others);
        EXPECT_EQ(titlesOf(*sheet), c.titles);
        EXPECT_EQ(sheet->cancelButtonIndex(), c.cancelIndex);
        EXPECT_EQ(sheet->destructiveButtonIndex(), c.destructiveIndex);
    }
}

TEST_F(AlertTest, TappedAlertButtonSendsClickThenTheDismissCallsAfterTheFade) {
    auto alert =
        ui::make<ui::AlertView>(ui::Rect{}, "提示", "内容", recorder, "取消", std::vector<std::string>{"确定"});
    alert->show();
    EXPECT_EQ(alert->superview(), window);
    EXPECT_EQ(ui::test::topAlert(), alert);
    EXPECT_TRUE(ui::test::isTextShown("内容"));

    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    // The click and willDismiss arrive during the tap itself, while didDismiss is held back until
    // the fade's duration has been advanced below.
    EXPECT_EQ(recorder->take(), (Calls{"clicked 1", "willDismiss 1"}));
    EXPECT_FALSE(ui::test::pressAlertButton(0));  // a fading alert takes no more taps
    EXPECT_TRUE(recorder->calls.empty());
    ui::test::advance(ui::AlertView::kDismissDuration);
    EXPECT_EQ(recorder->take(), (Calls{"didDismiss 1"}));
    EXPECT_EQ(alert->superview(), nullptr);
    EXPECT_FALSE(alert->isVisible());
}

TEST_F(AlertTest, AlertWithoutKeyWindowIsNotShown) {
    // Letting go of the fixture's window leaves the alert no key window to appear in.
    window.reset();
    auto alert = ui::make<ui::AlertView>(ui::Rect{}, "提示", "", recorder, "取消", std::vector<std::string>{});
    alert->show();
    EXPECT_FALSE(alert->isVisible());
    // A tap on an alert that never appeared must not reach the delegate either.
    alert->tapButton(0);
    EXPECT_TRUE(recorder->calls.empty());
}

// The destructive button holds index 0 and cancel comes last at 2, so the one other title is
// expected to report 1.
TEST_F(AlertTest, SheetButtonTapUsesThePlatformIndex) {
    auto sheet =
        ui::make<ui::ActionSheet>(ui::Rect{}, "", recorder, "取消", "删除", std::vector<std::string>{"查看未签到"});
    sheet->showInView(window);
    ui::test::finishAnimations();
    EXPECT_EQ(ui::test::topActionSheet(), sheet);
    // The sheet sits at the bottom of the window over a dimmed cover.
    EXPECT_EQ(sheet->frame().maxY(), window->bounds().height());
    EXPECT_EQ(sheet->dimView()->superview(), window);

    ASSERT_TRUE(ui::test::pressAlertButton("查看未签到"));
    ui::test::finishAnimations();
    EXPECT_EQ(recorder->take(), (Calls{"clicked 1", "willDismiss 1", "didDismiss 1"}));
    EXPECT_EQ(sheet->superview(), nullptr);
    // The cover has to go together with the sheet, or it would stay over the window.
    EXPECT_EQ(sheet->dimView(), nullptr);
}

TEST_F(AlertTest, ProgrammaticDismissSendsOnlyTheDismissCalls) {
    auto sheet =
        ui::make<ui::ActionSheet>(ui::Rect{}, "\n\n\n", recorder, "取消", std::nullopt, std::vector<std::string>{});
    sheet->showInView(window);
    // A subclass puts its own row into the sheet and makes it taller.
    auto row = ui::make<ui::View>(ui::Rect{0, 45, 320, 70});
    sheet->addSubview(row);
    // The size set from outside has to survive: showing the sheet must not pin it to the height
    // its own buttons need.
    sheet->setBounds({0, 0, 320, 500});
    EXPECT_EQ(sheet->bounds().size, (ui::Size{320, 500}));

    // No "clicked" entry is expected, although the index passed is that of the cancel button: that
    // call is kept for real taps.
    sheet->dismissWithClickedButtonIndex(0, true);
    EXPECT_EQ(recorder->take(), (Calls{"willDismiss 0"}));
    ui::test::advance(ui::ActionSheet::kDismissDuration);
    EXPECT_EQ(recorder->take(), (Calls{"didDismiss 0"}));
    EXPECT_FALSE(sheet->isVisible());

    auto alert = ui::make<ui::AlertView>(ui::Rect{}, "", "", recorder, "取消", std::vector<std::string>{"确定"});
    alert->show();
    // Without animation both dismiss calls are made before this returns, so no time is advanced
    // before the check.
    alert->dismissWithClickedButtonIndex(1, false);
    EXPECT_EQ(recorder->take(), (Calls{"willDismiss 1", "didDismiss 1"}));
}

TEST_F(AlertTest, FrontMostDialogTakesTheButtonPress) {
    auto sheet =
        ui::make<ui::ActionSheet>(ui::Rect{}, "", recorder, "取消", std::nullopt, std::vector<std::string>{"拍照"});
    sheet->showInView(window);
    auto alert = ui::make<ui::AlertView>(ui::Rect{}, "", "", recorder, "取消", std::vector<std::string>{"确定"});
    alert->show();
    EXPECT_FALSE(ui::test::pressAlertButton("拍照"));  // the alert covers the sheet
    // Index 0 exists in both dialogs, and here it is cancel in the alert but 拍照 in the sheet; the
    // sheet still being on top at the end shows that the alert took the press.
    ASSERT_TRUE(ui::test::pressAlertButton(0));
    ui::test::finishAnimations();
    EXPECT_EQ(recorder->take(), (Calls{"clicked 0", "willDismiss 0", "didDismiss 0"}));
    EXPECT_EQ(ui::test::topActionSheet(), sheet);
}

// A screen that closes on Escape, under the dialogs.
class ClosingScreen : public ui::ViewController, public ui::EscapeKeyTaker {
  public:
    // Returning true reports the key as taken, which is what pressEscape passes back when no
    // dialog is in the way. The counter lets a test prove that the screen was not asked at all.
    bool escapeKeyPressed() override {
        ++escapes;
        return true;
    }
    int escapes = 0;
};

// Escape does what the front-most dialog's cancel button does, and a dialog with none keeps
// the key from the screen under it; with no dialog the screen takes it.
TEST_F(AlertTest, EscapeDoesWhatTheFrontMostDialogsCancelButtonDoes) {
    auto screen = ui::make<ClosingScreen>();
    window->setRootViewController(screen);
    auto sheet = ui::make<ui::ActionSheet>(ui::Rect{}, "", recorder, "取消", "删除", std::vector<std::string>{"拍照"});
    sheet->showInView(window);
    ui::test::finishAnimations();
    // Shown after the sheet, so the alert is the front-most of the two and has to answer the first
    // Escape.
    auto alert = ui::make<ui::AlertView>(ui::Rect{}, "", "", recorder, "取消", std::vector<std::string>{"确定"});
    alert->show();

    EXPECT_TRUE(ui::test::pressEscape());
    ui::test::finishAnimations();
    EXPECT_EQ(recorder->take(), (Calls{"clicked 0", "willDismiss 0", "didDismiss 0"})) << "the alert's cancel";
    EXPECT_EQ(ui::test::topActionSheet(), sheet);
    EXPECT_TRUE(ui::test::pressEscape());
    ui::test::finishAnimations();
    // The index tells the two dialogs apart: cancel is 0 in the alert, but 2 in the sheet, after
    // 删除 at 0 and 拍照 at 1.
    EXPECT_EQ(recorder->take(), (Calls{"clicked 2", "willDismiss 2", "didDismiss 2"})) << "the sheet's cancel";
    EXPECT_EQ(ui::test::topActionSheet(), nullptr);
    EXPECT_EQ(screen->escapes, 0);

    auto noCancel = ui::make<ui::AlertView>(ui::Rect{}, "", "", recorder, std::nullopt, std::vector<std::string>{"好"});
    noCancel->show();
    // False means nobody acted on the key. The checks below make sure that it was also not passed
    // on: the alert stays, the delegate hears nothing and the screen's count is still 0.
    EXPECT_FALSE(ui::test::pressEscape());
    EXPECT_TRUE(noCancel->isVisible());
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_EQ(screen->escapes, 0);
    noCancel->dismissWithClickedButtonIndex(0, false);
    // Throws away the two dismiss calls of the line above, which are not what this test is about.
    recorder->take();

    EXPECT_TRUE(ui::test::pressEscape());
    EXPECT_EQ(screen->escapes, 1);
}

// A modal view of any layer that knows no Escape (a popup over the screen) keeps both keys
// from the screen under it, wherever it lies in the window's tree; hidden, it holds nothing.
TEST_F(AlertTest, AModalViewThatTakesNoEscapeStillKeepsTheKeysFromTheScreen) {
    // Says that it is modal and nothing more; it does not implement EscapeKeyTaker, so it has no
    // way to answer the key itself.
    class Popup : public ui::View {
      public:
        using ui::View::View;
        bool isModal() const override { return true; }
    };
    auto screen = ui::make<ClosingScreen>();
    window->setRootViewController(screen);
    auto popup = ui::make<Popup>(ui::Rect{40, 100, 240, 200});
    // The extra view puts the popup two levels below the screen's view, so a search through direct
    // children alone would miss it.
    auto holder = ui::make<ui::View>(window->bounds());
    holder->addSubview(popup);
    screen->view()->addSubview(holder);
    EXPECT_FALSE(ui::test::pressEscape());
    EXPECT_FALSE(ui::test::pressBackKey());
    EXPECT_EQ(screen->escapes, 0);
    // Still in the tree but hidden, the popup no longer counts, and the next Escape reaches the
    // screen.
    popup->setHidden(true);
    EXPECT_TRUE(ui::test::pressEscape());
    EXPECT_EQ(screen->escapes, 1);
}

// A sheet opened while the keyboard is up for a field is not drawn under the keyboard: the
// keyboard goes down as the sheet opens, and nothing typed reaches the field under it.
TEST_F(AlertTest, TheKeyboardGoesDownAsASheetOpens) {
    auto field = ui::make<ui::TextField>(ui::Rect{20, 100, 280, 40});
    window->addSubview(field);
    // These two are asserted because the checks after the sheet opens would prove nothing if the
    // keyboard had never been up.
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());

    auto sheet =
        ui::make<ui::ActionSheet>(ui::Rect{}, "", recorder, "取消", std::nullopt, std::vector<std::string>{"拍照"});
    sheet->showInView(window);
    ui::test::finishAnimations();
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_FALSE(field->isFirstResponder());
    // With no first responder left, the key finds no taker.
    EXPECT_FALSE(ui::test::pressKey(ui::TextKey::Backspace));
    ASSERT_TRUE(ui::test::pressAlertButton("拍照"));
    // didDismiss is absent because no time has been advanced since the tap.
    EXPECT_EQ(recorder->take(), (Calls{"clicked 0", "willDismiss 0"}));
}

// The release-7 look: the title and the other buttons make one group whose rows touch but
// for a hairline, the cancel button stands apart below it, and both keep off the edges.
TEST_F(AlertTest, PicturesOfTheGroupedSheetAndTheAlertsHairlines) {
    auto sheet = ui::make<ui::ActionSheet>(ui::Rect{}, "选择操作", recorder, "取消", "删除",
                                           std::vector<std::string>{"拍照", "从相册选择"});
    sheet->showInView(window);
    ui::test::finishAnimations();
    settle();
    // Gives a button's frame in window coordinates, so that buttons can be compared with each
    // other and with the window's edges whatever view each one sits in.
    auto frameIn = [&](long i) {
        auto button = sheet->buttonAtIndex(i);
        return button->convertRectToView(button->bounds(), window.get());
    };
    // Walks neighbouring pairs within the group and stops before cancel. With 删除, 拍照 and 从相册选择 at
    // 0 to 2 and cancel at 3, it compares 0 with 1 and 1 with 2, each pair half a point apart.
    for (long i = 0; i + 1 < sheet->cancelButtonIndex(); ++i) EXPECT_EQ(frameIn(i + 1).y() - frameIn(i).maxY(), 0.5);
    const ui::Rect cancel = frameIn(sheet->cancelButtonIndex());
    // The button just before cancel is the last of the group, so this measures the gap between the
    // two blocks.
    EXPECT_GE(cancel.y() - frameIn(sheet->cancelButtonIndex() - 1).maxY(), 8);
    EXPECT_LT(cancel.maxY(), window->bounds().height());
    EXPECT_GT(cancel.x(), 0);
    EXPECT_LT(cancel.maxX(), window->bounds().width());
    snapshot("system-action-sheet");
    // Dismissed without animation so that the sheet and its cover are out of the way before the
    // alert is pictured.
    sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);

    // Two other titles besides cancel make three buttons, the case the second picture is meant to
    // show.
    auto alert = ui::make<ui::AlertView>(ui::Rect{}, "提示", "选择照片的来源", recorder, "取消",
                                         std::vector<std::string>{"拍照", "从相册选择"});
    alert->show();
    settle();
    snapshot("system-alert-stacked");
}

}  // namespace
