/*
 * Checks the alert overlay's defaults, layout, reports and animation, mostly through a fixture
 * alert bound to a host view. The usual path is preparedWithTitle, which sets the texts, builds
 * the buttons and sizes the panel, then show or showWithBlock, then a tap that reports to the
 * delegate and starts the hiding. Settings go in before the preparation, because the sizes are
 * worked out there. Hiding ends only after animation time has passed, so tests move time on before
 * they expect a hidden alert.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/QVAlertView.h"
#include "kit/QVAlertViewDelegate.h"
#include "shell/GGAppDelegate.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/AnimationLog.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/ViewController.h"
#include "ui/test/Driver.h"
#include "ui/test/KeyDriver.h"

namespace {

// The fall of a hiding alert: the tilt, then the spring.
constexpr double kHideTime = QVAlertView::kTiltDuration + QVAlertView::kShowDuration;

// Records what the alert reports, in order.
class AlertRecorder : public QVAlertViewDelegate {
  public:
    // Identifier and index are joined into one string, so a single comparison checks the report,
    // its origin and its place in the order. Button 1 of deleteTopic gives click:deleteTopic:1.
    void qvAlertView(const std::string& identifier, long index) override {
        events.push_back("click:" + identifier + ":" + std::to_string(index));
    }
    void qvAlertViewDidClickCancelAction(const std::string& identifier) override {
        events.push_back("cancel:" + identifier);
    }
    // Both kinds of report share this list, and a test may add marks of its own, so their relative
    // order can be compared.
    std::vector<std::string> events;
};

// A delegate that implements only the required method.
class ClickOnly : public QVAlertViewDelegate {
  public:
    // The cancel report is left to the base class, which has to supply a body for this class to be
    // instantiated at all.
    void qvAlertView(const std::string&, long index) override { clicks.push_back(index); }
    std::vector<long> clicks;
};

// Gives each test a fresh alert that is bound to a host and has its delegate, but is neither
// prepared nor shown yet.
class QVAlertViewTest : public tolvane::test::AppScreenTest {
  protected:
    // Must stay declared above alert: members are built in declaration order, and the constructor
    // passes this one to the alert.
    std::shared_ptr<ui::View> host = addHostView();

    QVAlertViewTest() : alert(QVAlertView::lockViewWithBindView<QVAlertView>(host)) {
        // The settings every compound screen gives its alert.
        alert->setContentSize({250, 144});
        alert->setTitleHeight(30);
        alert->setMessHeight(60);
        alert->setVerticalGap(10);
        // Two of these take all 250 of the panel and leave nothing for the insets of 10, so a row
        // of two has to be narrowed.
        alert->setButtonSize({125, 44});
        alert->setMaxHorizontalBtns(2);
        alert->setDelegate(recorder);
    }

    // at() throws when the button is missing, so a wrong count fails the test instead of reading
    // past the end.
    ui::Rect buttonFrame(std::size_t i) const { return alert->buttonsInView().at(i)->frame(); }
    // Counts the buttons really present in the panel, not those listed in buttonsInView, so that
    // leftovers from an earlier preparation show up. The close button sits in the same panel and
    // is excluded by identity.
    std::size_t buttonsInPanel() const {
        std::size_t n = 0;
        for (const auto& v : alert->contentView()->subviews()) {
            if (auto b = std::dynamic_pointer_cast<ui::Button>(v); b && b != alert->cancelBtn()) ++n;
        }
        return n;
    }
    // Finishes the drop before the layout pass, so frames and tap positions are those of the
    // resting panel.
    void showAndSettle() {
        alert->show();
        ui::test::finishAnimations();
        window->layoutIfNeeded();
    }

    // The fixture holds this for the whole test, so a test can give the alert another delegate and
    // later hand this one back.
    std::shared_ptr<AlertRecorder> recorder = std::make_shared<AlertRecorder>();
    std::shared_ptr<QVAlertView> alert;
};

TEST_F(QVAlertViewTest, DefaultsOfANewAlert) {
    // A separate alert is needed, because the fixture's constructor has already replaced several
    // defaults.
    auto plain = QVAlertView::lockViewWithBindView<QVAlertView>(host);
    EXPECT_TRUE(plain->isAutoLayout());
    EXPECT_TRUE(plain->isLock());
    EXPECT_EQ(plain->contentSize(), ui::Size(200, 165));
    EXPECT_EQ(plain->titleHeight(), 30);
    EXPECT_EQ(plain->messHeight(), 60);
    EXPECT_EQ(plain->verticalGap(), 18);
    EXPECT_EQ(plain->maxHorizontalBtns(), 2);
    EXPECT_EQ(plain->buttonSize(), ui::Size(80, 37));
    EXPECT_EQ(plain->edgeInsets(), ui::EdgeInsets(10, 10, 10, 10));
    EXPECT_TRUE(plain->buttonsArray().empty());
    EXPECT_EQ(plain->titleLabel()->font().pointSize(), 22);
    EXPECT_EQ(plain->titleLabel()->numberOfLines(), 2);
    EXPECT_EQ(plain->titleLabel()->lineBreakMode(), ui::LineBreakMode::CharWrap);
    EXPECT_EQ(plain->titleLabel()->textAlignment(), ui::TextAlignment::Center);
    EXPECT_EQ(plain->messLabel()->font().pointSize(), 16);
    EXPECT_EQ(plain->messLabel()->numberOfLines(), 0);
    EXPECT_EQ(plain->messLabel()->textAlignment(), ui::TextAlignment::Left);
    EXPECT_EQ(plain->messLabel()->textColor(), ui::Color::darkGray());
    EXPECT_EQ(plain->backgroundColor(), ui::Color(0, 0, 0, 0.35));
    EXPECT_EQ(plain->contentView()->backgroundColor(), ui::Color::white());
    EXPECT_EQ(plain->contentView()->layer().cornerRadius(), 4);
    EXPECT_EQ(plain->cancelBtn()->superview(), plain->contentView());
    EXPECT_FALSE(plain->superview()) << "the overlay joins its host only when prepared";
}

TEST_F(QVAlertViewTest, TwoTitlesMakeTwoButtonsThatShareThePanelWidth) {
    // An absent title and message still take up their bands of 30 and 60 in the height checked
    // below.
    ASSERT_TRUE(alert->preparedWithTitle(std::nullopt, std::nullopt, {"取消", "确定"}));
    window->layoutIfNeeded();

    // 10 + 30 + 60 + 44 + 10 + 10: taller than the 144 asked for.
    EXPECT_EQ(alert->contentSize(), ui::Size(250, 164));
    EXPECT_EQ(alert->superview(), host);
    EXPECT_TRUE(alert->isHidden()) << "a prepared alert waits for show";
    EXPECT_EQ(alert->frame(), host->bounds());
    // Centred in a host of 320 by 568: (320 - 250) / 2 = 35 and (568 - 164) / 2 = 202.
    EXPECT_EQ(alert->contentView()->frame(), ui::Rect(35, 202, 250, 164));

    ASSERT_EQ(alert->buttonsInView().size(), 2u);
    // Insets of 10 on both sides leave 230 for two buttons, so each gets 115 instead of 125. The
    // property itself changes, not just the frames.
    EXPECT_EQ(alert->buttonSize(), ui::Size(115, 44)) << "the narrowed width is kept";
    // The top is 10 + 30 + 60 + 10 = 110, and the bottom at 154 leaves the lower inset of 10. The
    // second button starts where this one ends, at 10 + 115 = 125.
    EXPECT_EQ(buttonFrame(0), ui::Rect(10, 110, 115, 44));
    EXPECT_EQ(buttonFrame(1), ui::Rect(125, 110, 115, 44));
    for (std::size_t i = 0; i < 2; ++i) {
        auto b = alert->buttonsInView()[i];
        // The tag equals the title's position, which is also the index a tap hands to the delegate
        // and the block.
        EXPECT_EQ(b->tag(), static_cast<int>(i));
        EXPECT_EQ(b->titleForState(ui::ControlState::Normal), alert->buttonsArray()[i]);
        EXPECT_EQ(b->titleColorForState(ui::ControlState::Normal), ui::Color::black());
        EXPECT_EQ(b->titleColorForState(ui::ControlState::Highlighted), ui::Color::red());
        EXPECT_EQ(b->layer().borderWidth(), 1);
        EXPECT_EQ(b->layer().borderColor(), ui::Color::rgb255(233, 233, 233, 0.8));
        EXPECT_EQ(b->layer().cornerRadius(), 2.5);
    }
    EXPECT_EQ(alert->cancelBtn()->frame(), ui::Rect(218, 0, 32, 32));
    // Margins of 26 on both sides keep the title centred, 26 + 198 + 26 = 250, while the message
    // below uses the plain insets of 10.
    EXPECT_EQ(alert->titleLabel()->frame(), ui::Rect(26, 10, 198, 30));
    EXPECT_EQ(alert->messLabel()->frame(), ui::Rect(10, 40, 230, 60));
}

TEST_F(QVAlertViewTest, MoreTitlesThanTheRowTakesAreStackedFullWidth) {
    alert->preparedWithTitle(std::nullopt, std::nullopt, {"拍照", "从相册选择", "取消"});
    // Three titles exceed the row limit of 2. The height is 110 + 3 * 44 + 10 = 252; it counts
    // every button in full, although the overlaps let the last one end at 240.
    EXPECT_EQ(alert->contentSize(), ui::Size(250, 252));
    ASSERT_EQ(alert->buttonsInView().size(), 3u);
    // Below the message band and the gap; neighbours share their border line.
    EXPECT_EQ(buttonFrame(0), ui::Rect(0, 110, 250, 44));
    // Each step down is 43, one less than the button height, which matches the border width of 1.
    EXPECT_EQ(buttonFrame(1), ui::Rect(0, 153, 250, 44));
    EXPECT_EQ(buttonFrame(2), ui::Rect(0, 196, 250, 44));
    EXPECT_EQ(alert->buttonSize(), ui::Size(125, 44)) << "a stack leaves the row width alone";
}

TEST_F(QVAlertViewTest, TextsAndTheirBands) {
    // Absent texts become empty strings, and an empty list of titles is accepted and leaves only
    // the close button.
    alert->preparedWithTitle(std::nullopt, std::nullopt, std::vector<std::string>{});
    EXPECT_EQ(alert->titleLabel()->text(), "");
    EXPECT_EQ(alert->messLabel()->text(), "");
    EXPECT_EQ(buttonsInPanel(), 0u);

    alert->preparedWithTitle("提示", "确定要删除吗？", {"确定"});
    EXPECT_EQ(alert->titleLabel()->text(), "提示");
    // A message is indented by four spaces, whereas the absent message above stayed empty.
    EXPECT_EQ(alert->messLabel()->text(), "    确定要删除吗？");

    // A long message raises its band and the panel; a short one after it keeps them.
    std::string text;
    for (int i = 0; i < 12; ++i) text += "这是一条很长的说明文字，";
    alert->preparedWithTitle("提示", text, {"确定"});
    // Repeats the alert's own measurement, with the indent included and the panel width of 250 as
    // the limit. The band is then one point higher than the result.
    const double measured = QVAlertView::calculateStringSize("    " + text, 250, alert->messLabel()->font()).height;
    // Guards the test itself: a text that fits the preset 60 would not raise the band, and the
    // checks below would prove nothing.
    ASSERT_GT(measured + 1, 60);
    EXPECT_DOUBLE_EQ(alert->messHeight(), measured + 1);
    const ui::Size grown = alert->contentSize();
    EXPECT_GT(grown.height, 164);
    EXPECT_EQ(alert->messLabel()->frame().height(), measured + 1);

    // This text would fit in 60, but the long message raised the messHeight and contentSize
    // settings themselves, so an alert that is used again keeps the larger panel.
    alert->preparedWithTitle("提示", "好", {"确定"});
    EXPECT_DOUBLE_EQ(alert->messHeight(), measured + 1);
    EXPECT_EQ(alert->contentSize(), grown);

    EXPECT_EQ(QVAlertView::calculateStringSize(std::nullopt, 250, alert->titleLabel()->font()), ui::Size(0, 0));
}

TEST_F(QVAlertViewTest, ASecondPreparationShowsOnlyItsOwnButtons) {
    alert->preparedWithTitle("a", std::nullopt, {"1", "2", "3"});
    alert->preparedWithTitle("b", std::nullopt, {"确定"});
    EXPECT_EQ(alert->buttonsArray(), std::vector<std::string>{"确定"});
    ASSERT_EQ(alert->buttonsInView().size(), 1u);
    // The list alone would not reveal old buttons left in the panel, so the subviews are counted
    // as well.
    EXPECT_EQ(buttonsInPanel(), 1u);
    EXPECT_EQ(alert->buttonsInView()[0]->tag(), 0);
}

TEST_F(QVAlertViewTest, AnItemTapReportsTheIdentifierThenTheBlockThenHides) {
    alert->preparedWithTitle("提示", "删除这条话题?", {"取消", "删除"});
    alert->setIdentifier("deleteTopic");
    std::vector<long> blockIndices;
    // The lambda refers to a local vector and the alert keeps it after the first tap, so the
    // vector has to outlive the last tap of the test.
    alert->showWithBlock([&](long index) {
        recorder->events.push_back("block");
        blockIndices.push_back(index);
    });
    ui::test::finishAnimations();
    window->layoutIfNeeded();
    ASSERT_FALSE(alert->isHidden());

    ASSERT_TRUE(ui::test::tapReaches(alert->buttonsInView()[1]));
    // The block writes into the recorder's list, which lets one comparison prove that the delegate
    // hears of the tap first.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"click:deleteTopic:1", "block"}));
    EXPECT_FALSE(alert->isHidden()) << "the panel still falls";
    advance(kHideTime);
    EXPECT_TRUE(alert->isHidden());

    // The block stays for the next alert shown without one.
    alert->preparedWithTitle("再次", std::nullopt, {"好"});
    alert->setIdentifier("again");
    // Plain show passes no block, so the index 0 recorded next can only come from the block given
    // to showWithBlock earlier.
    showAndSettle();
    ASSERT_TRUE(ui::test::tapReaches(alert->buttonsInView()[0]));
    EXPECT_EQ(blockIndices, (std::vector<long>{1, 0}));
    EXPECT_EQ(recorder->events.back(), "block");
}

TEST_F(QVAlertViewTest, TheCloseButtonCallsOnlyTheCancelReportAndHides) {
    alert->preparedWithTitle("提示", std::nullopt, {"确定"});
    alert->setIdentifier("logout");
    bool blockRan = false;
    alert->showWithBlock([&](long) { blockRan = true; });
    ui::test::finishAnimations();
    window->layoutIfNeeded();

    ASSERT_TRUE(ui::test::tapReaches(alert->cancelBtn()));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"cancel:logout"}));
    // Closing is not the choice of an item: the block is set, yet neither it nor the click report
    // runs.
    EXPECT_FALSE(blockRan);
    advance(kHideTime);
    EXPECT_TRUE(alert->isHidden());

    // A delegate without the cancel report is not bothered by the close button.
    auto clickOnly = std::make_shared<ClickOnly>();
    alert->setDelegate(clickOnly);
    showAndSettle();
    ASSERT_TRUE(ui::test::tapReaches(alert->cancelBtn()));
    // A cancel is not turned into a click when the delegate has no cancel report of its own.
    EXPECT_TRUE(clickOnly->clicks.empty());
    ui::test::finishAnimations();
    EXPECT_TRUE(alert->isHidden());

    // Escape does what the close button does, and only while the alert shows.
    alert->setDelegate(recorder);
    recorder->events.clear();
    showAndSettle();
    // The result tells whether the key was handled: true while the alert shows, and false below
    // once it is hidden.
    EXPECT_TRUE(ui::test::pressEscape());
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"cancel:logout"}));
    ui::test::finishAnimations();
    EXPECT_TRUE(alert->isHidden());
    EXPECT_FALSE(ui::test::pressEscape());
    EXPECT_EQ(recorder->events.size(), 1u);
}

TEST_F(QVAlertViewTest, ShowDropsThePanelInTiltedAndHideLetsItFall) {
    alert->preparedWithTitle("提示", "内容", {"确定"});
    // Layout has to settle before the resting centre is read, since two later comparisons depend
    // on it.
    window->layoutIfNeeded();
    const ui::Point resting = alert->contentView()->center();
    // Emptied so that the count of springs below covers show alone; the same is done again before
    // hide.
    ui::AnimationLog::shared().clear();

    alert->show();
    EXPECT_FALSE(alert->isHidden());
    EXPECT_DOUBLE_EQ(alert->alpha(), 1.0);
    // Right after show the centre already holds its final value although the drop has just begun.
    // Only the transform still gives the tilt away.
    EXPECT_EQ(alert->contentView()->center(), resting);
    EXPECT_FALSE(alert->contentView()->layer().transform().isIdentity()) << "tilted while it drops";
    auto springs = ui::AnimationLog::shared().ofKind(ui::AnimationKind::Spring);
    ASSERT_EQ(springs.size(), 1u);
    EXPECT_DOUBLE_EQ(springs[0].duration, 0.35);
    EXPECT_DOUBLE_EQ(springs[0].damping, 0.5);
    EXPECT_DOUBLE_EQ(springs[0].velocity, 15);
    EXPECT_TRUE(springs[0].touched(alert.get(), "alpha"));
    advance(QVAlertView::kShowDuration);
    EXPECT_TRUE(alert->contentView()->layer().transform().isIdentity());

    ui::AnimationLog::shared().clear();
    alert->hide();
    EXPECT_FALSE(alert->isHidden());
    // The falling spring follows the tilt, so the log is read only after this step.
    advance(QVAlertView::kTiltDuration);
    springs = ui::AnimationLog::shared().ofKind(ui::AnimationKind::Spring);
    ASSERT_EQ(springs.size(), 1u);
    EXPECT_DOUBLE_EQ(springs[0].damping, 0.8);
    // A centre 0.7 panel heights under the bottom edge puts the panel's top 0.2 heights below it,
    // about 33 points for a height of 164.
    EXPECT_DOUBLE_EQ(alert->contentView()->center().y, alert->frame().height() + 0.7 * alert->contentSize().height)
        << "below the bottom edge while falling";
    advance(QVAlertView::kShowDuration);
    EXPECT_TRUE(alert->isHidden());
    // Alpha, centre and transform are all back at their resting values once the alert is hidden,
    // ready for the next show.
    EXPECT_DOUBLE_EQ(alert->alpha(), 1.0);
    EXPECT_EQ(alert->contentView()->center(), resting);
    EXPECT_TRUE(alert->contentView()->layer().transform().isIdentity());
}

TEST_F(QVAlertViewTest, WithoutAHostNothingIsPlacedYetTapsStillRun) {
    auto loose = QVAlertView::lockViewWithBindView<QVAlertView>(nullptr);
    loose->setDelegate(recorder);
    loose->setIdentifier("loose");
    loose->preparedWithTitle("t", "m", {"a", "b"});
    EXPECT_FALSE(loose->superview());
    EXPECT_FALSE(loose->isHidden()) << "nothing to wait in";
    loose->show();
    // Without a host the buttons are in no window and cannot be tapped, so the two actions are
    // called directly.
    loose->itemButtonClickAction(*loose->buttonsInView()[0]);
    loose->cancelAction();
    ui::test::finishAnimations();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"click:loose:0", "cancel:loose"}));
}

TEST_F(QVAlertViewTest, TheSharedAlertCoversTheMainWindowsRootScreen) {
    auto root = std::make_shared<ui::ViewController>();
    // Root controller and window are in place before the shared alert is requested, because it is
    // expected to bind to this root's view.
    window->setRootViewController(root);
    GGAppDelegate::sharedDelegate()->setWindow(window);
    auto shared = QVAlertView::sharedInstance();
    ASSERT_TRUE(shared);
    EXPECT_EQ(QVAlertView::sharedInstance(), shared);
    EXPECT_EQ(shared->bindView(), root->view());
    EXPECT_TRUE(shared->isAutoLayout());
    // Takes the test's controller off the window again, so that it does not stay behind as the
    // root.
    window->setRootViewController(nullptr);
}

TEST_F(QVAlertViewTest, SnapshotsOfTheAlert) {
    alert->preparedWithTitle("提示", "确定要退出当前账号吗？退出后将不再收到消息。", {"取消", "确定"});
    showAndSettle();
    snapshot("alert-two-buttons");
    // Prepared again while the alert is still showing. A band raised by the first text would carry
    // over, so the order of the two pictures matters.
    alert->preparedWithTitle("选择图片", std::nullopt, {"拍照", "从相册选择", "取消"});
    showAndSettle();
    snapshot("alert-stacked");
    SUCCEED();
}

}  // namespace
