/*
 * Runs the compound screen controller inside a real navigation controller and checks its header,
 * body area, alerts, action sheets, prompts and directional transitions. The fixture shows a root
 * screen first; most tests then push a screen whose overrides supply the header items and record
 * what the alert and sheet callbacks report. Input goes through simulated taps, and settle() lets
 * animations and queued work finish before a result is read, except where a test looks at the
 * state in between on purpose. Alerts and transitions live on the navigation controller's view,
 * which the screens share, so tests that inspect it count from a baseline or clear it first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/RunLoop.h"
#include "kit/QVAlertView.h"
#include "kit/QVCompoundViewController.h"
#include "kit/QVHeaderView.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/Button.h"
#include "ui/Device.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/TextField.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/StyledActionSheet.h"
#include "widgets/WebViewScreen.h"

namespace {

// A screen as the feature screens build theirs: a back button, a title, an action, and
// its own content added in initLoadedView (which the header must stay above).
class TitledScreen : public QVCompoundViewController {
  public:
    // These pointers are empty until the header hooks and initLoadedView have run, so the tests
    // read them only after the screen has been pushed.
    std::shared_ptr<ui::Button> back;
    std::shared_ptr<ui::Label> title;
    std::shared_ptr<ui::Button> action;
    std::shared_ptr<ui::View> content;
    std::shared_ptr<ui::TextField> field;
    // Each entry pairs the identifier given when the alert was shown with the index of the tapped
    // button; cancels go to the list below instead.
    std::vector<std::pair<std::string, long>> alertTaps;
    std::vector<std::string> alertCancels;
    struct SheetAnswer {
        int identity;
        long index;
        std::string title;
    };
    std::vector<SheetAnswer> sheetAnswers;

    std::vector<std::shared_ptr<ui::View>> getQVHeaderLeftViewsGroup() override {
        // The position given here is not kept: the header places the items itself, and the tests
        // find them at y 25. The height of 34 is what its band leaves, 59 - 25.
        back = ui::make<ui::Button>(ui::Rect{0, 0, 44, 34});
        back->setTitle("返回", ui::ControlState::Normal);
        back->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
        // The screen owns the button and the button owns this closure, so a strong capture would
        // form a cycle and the screen would outlive its pop. shared_from_this() needs the screen
        // to be held by a shared_ptr already.
        std::weak_ptr<TitledScreen> weak = std::static_pointer_cast<TitledScreen>(shared_from_this());
        back->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto self = weak.lock()) self->didBackAction();
        });
        return {back};
    }
    std::vector<std::shared_ptr<ui::View>> getQVHeaderMidViewsGroup() override {
        title = createNavLabelWithFont(ui::Font::boldSystemFont(17));
        title->setText("班级动态");
        return {title};
    }
    std::vector<std::shared_ptr<ui::View>> getQVHeaderRightViewsGroup() override {
        action = ui::make<ui::Button>(ui::Rect{0, 0, 40, 34});
        action->setTitle("发布", ui::ControlState::Normal);
        return {action};
    }
    void initLoadedView() override {
        QVCompoundViewController::initLoadedView();
        view()->setBackgroundColor(ui::Color::rgb255(242, 242, 242));
        content = ui::make<ui::View>(getBodyBounds());
        content->setBackgroundColor(ui::Color::white());
        // addSubview puts a view on top of those already there, so a header that still comes last
        // in subviews() has been kept in front by the base class.
        view()->addSubview(content);
        field = ui::make<ui::TextField>(ui::Rect{10, 80, 200, 30});
        view()->addSubview(field);
    }
    // The three callbacks only record and do not call the base, so a test sees exactly what was
    // reported and in which order.
    void qvAlertView(const std::string& identifier, long index) override { alertTaps.emplace_back(identifier, index); }
    void qvAlertViewDidClickCancelAction(const std::string& identifier) override { alertCancels.push_back(identifier); }
    void actionSheetDidHideWithIdentity(int identity, long index, const std::string& buttonTitle) override {
        sheetAnswers.push_back({identity, index, buttonTitle});
    }
};

// A bar that asks for no status-bar allowance, a structure of its own and its own colour.
class PlainBarScreen : public TitledScreen {
  public:
    bool headerViewAutoFixedIOSVersion() const override { return false; }
    // The one non-zero share belongs to the middle group; with none for the sides, the back and
    // action buttons are created but not placed.
    QVHeaderStruct getQVHeaderStruct() const override { return QVHeaderStruct{0, 0, 1, 10, 10, 20}; }
    void deployQVHeaderView(QVHeaderView& header) override {
        // The base sets the header up first; the colour comes after it so that the base's own
        // setup cannot replace it.
        QVCompoundViewController::deployQVHeaderView(header);
        header.setBackgroundColor(ui::Color::black());
    }
};

class HeaderlessScreen : public QVCompoundViewController {
  public:
    bool showHeaderView() const override { return false; }
};

// The transition last added to the navigation controller's view (they go in without a key).
const ui::LayerAnimation* lastTransition(ui::NavigationController& nav) {
    // The result is null when the layer has no animation. Otherwise it points into the layer, so
    // it must be read before the animations are removed.
    const auto keys = nav.view()->layer().animationKeys();
    return keys.empty() ? nullptr : nav.view()->layer().animationForKey(keys.back());
}

class QVCompoundViewControllerTest : public tolvane::test::AppScreenTest {
  protected:
    // gtest builds a new fixture for each test, so each starts with a stack that holds just the
    // root.
    QVCompoundViewControllerTest() {
        root = QVViewController::controller<QVCompoundViewController>();
        nav = showInNavigation(root);
    }
    std::shared_ptr<TitledScreen> pushTitled() {
        auto screen = QVViewController::controller<TitledScreen>();
        push(nav, screen);
        return screen;
    }
    std::shared_ptr<QVCompoundViewController> root;
    std::shared_ptr<QVNavigationController> nav;
};

TEST_F(QVCompoundViewControllerTest, TheHeaderIsBuiltFromTheHooksAndStaysInFront) {
    auto screen = pushTitled();
    auto header = screen->getQVHeaderView();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->superview(), screen->view());
    EXPECT_EQ(screen->view()->subviews().back(), header);
    // The height is 44 points for the bar plus 20 for the status bar.
    EXPECT_EQ(header->frame(), (ui::Rect{0, 0, 320, 64}));
    EXPECT_EQ(header->backgroundColor(), QVCompoundViewController::kHeaderColor);
    EXPECT_TRUE(header->autoFixIOSVersion());
    EXPECT_EQ(screen->edgesForExtendedLayout(), ui::RectEdge::None);
    EXPECT_TRUE(nav->isNavigationBarHidden());

    // The items sit in the band under the status bar, left, middle and right.
    for (const auto& item : std::vector<std::shared_ptr<ui::View>>{screen->back, screen->title, screen->action}) {
        EXPECT_EQ(item->superview(), header);
        // The band starts 5 points below the status bar, 20 + 5 = 25, and ends 5 above the
        // header's lower edge, 64 - 5 = 59.
        EXPECT_EQ(item->frame().origin.y, 25);
        EXPECT_EQ(item->frame().origin.y + item->frame().size.height, 59);
    }
    EXPECT_LT(screen->back->frame().origin.x, screen->title->frame().origin.x);
    EXPECT_LT(screen->title->frame().origin.x, screen->action->frame().origin.x);
    EXPECT_EQ(screen->title->textColor(), ui::Color::white());
    EXPECT_EQ(screen->title->numberOfLines(), 0);

    // The body takes what the header leaves: 64 + 504 = 568, the full height of the screen.
    EXPECT_EQ(screen->getBodyBounds(), (ui::Rect{0, 64, 320, 504}));
    snapshot("kit_compound_screen_header");

    // The back item pops.
    ui::test::tap(screen->back);
    // The pop is animated, so it is given time to finish before the stack is checked.
    settle();
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(QVCompoundViewControllerTest, HeaderHeightFollowsTheSystemRelease) {
    // The release has to be set before the push, so that the header is built under it. Before 7
    // the 20-point allowance falls away: the height is 44 instead of 64 and the items start at 5
    // instead of 25.
    ui::Device::current().setSystemVersion("6.1");
    auto screen = pushTitled();
    EXPECT_EQ(screen->getQVHeaderHeight(), 44);
    EXPECT_EQ(screen->getQVHeaderView()->frame().size.height, 44);
    EXPECT_EQ(screen->title->frame().origin.y, 5);
    EXPECT_EQ(screen->getBodyBounds().origin.y, 44);
    EXPECT_EQ(screen->edgesForExtendedLayout(), ui::RectEdge::All);  // not answered before 7
}

TEST_F(QVCompoundViewControllerTest, TheHeaderHooksShapeTheBar) {
    auto screen = QVViewController::controller<PlainBarScreen>();
    push(nav, screen);
    auto header = screen->getQVHeaderView();
    EXPECT_FALSE(header->autoFixIOSVersion());
    EXPECT_EQ(header->backgroundColor(), ui::Color::black());
    // Without the allowance the items fill the band from the top inset.
    EXPECT_EQ(screen->title->frame().origin.y, 5);
    // 64 points less the inset of 5 at the top and at the bottom.
    EXPECT_EQ(screen->title->frame().size.height, 54);
    // Only the middle group has a share: the side items are not even added.
    EXPECT_EQ(screen->back->superview(), nullptr);
    // Reading the superview through both pointers also shows that the side hooks did run, although
    // their groups have no share.
    EXPECT_EQ(screen->action->superview(), nullptr);
    EXPECT_EQ(screen->title->frame().origin.x, 5 + 10);
}

TEST_F(QVCompoundViewControllerTest, WithoutAHeaderTheBodyStillLeavesItsHeightFree) {
    auto screen = QVViewController::controller<HeaderlessScreen>();
    push(nav, screen);
    EXPECT_EQ(screen->getQVHeaderView(), nullptr);
    // The body is computed from the header's height and not from a header view, so it is the same
    // rectangle as on a screen that has one.
    EXPECT_EQ(screen->getBodyBounds(), (ui::Rect{0, 64, 320, 504}));
    // Prompt and alert are there all the same.
    EXPECT_NE(screen->promt(), nullptr);
    EXPECT_NE(screen->alertView(), nullptr);
}

TEST_F(QVCompoundViewControllerTest, AlertsReportTheScreensIdentifierAndIndex) {
    auto screen = pushTitled();
    auto alert = screen->alertView();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->contentSize(), (ui::Size{250, 144}));
    // Two buttons fill the width exactly: 2 * 125 = 250.
    EXPECT_EQ(alert->buttonSize(), (ui::Size{125, 44}));
    EXPECT_EQ(alert->verticalGap(), 10);

    screen->showAlertViewWithIdentifier("delete", "删除话题", "删除后不可恢复", {"取消", "删除"});
    settle();
    // Bound to the navigation controller's view, so it covers the header too.
    EXPECT_EQ(alert->superview(), nav->view());
    EXPECT_FALSE(alert->isHidden());
    EXPECT_EQ(alert->identifier(), "delete");
    ASSERT_EQ(alert->buttonsInView().size(), 2u);
    snapshot("kit_compound_screen_alert");
    ui::test::tap(alert->buttonsInView()[1]);
    settle();
    // The index counts the item titles from 0, so the second one reports 1. An item is reported as
    // a tap whatever its text says.
    EXPECT_EQ(screen->alertTaps, (std::vector<std::pair<std::string, long>>{{"delete", 1}}));
    EXPECT_TRUE(alert->isHidden());

    // No item titles: only the close button, which reports a cancel.
    screen->showAlertViewWithIdentifier("notice", "提示", std::nullopt, {});
    settle();
    EXPECT_TRUE(alert->buttonsInView().empty());
    ui::test::tap(alert->cancelBtn());
    settle();
    EXPECT_EQ(screen->alertCancels, (std::vector<std::string>{"notice"}));
    // Still the one tap from the first alert: the close button went through the cancel callback
    // alone.
    EXPECT_EQ(screen->alertTaps.size(), 1u);
}

// A screen covered by another (the tabs pushed over the root, a composer presented over
// it) still shows its alert where the user can answer it.
TEST_F(QVCompoundViewControllerTest, AlertsOfACoveredScreenShowOnTheTopMostScreen) {
    for (const bool presented : {false, true}) {
        SCOPED_TRACE(presented ? "under a presented screen" : "under a pushed screen");
        auto screen = pushTitled();
        auto cover = QVViewController::controller<TitledScreen>();
        // This is the controller whose view must carry the alert: the shared navigation controller
        // for a pushed cover, the presented one otherwise.
        std::shared_ptr<ui::ViewController> top = nav;
        if (presented) {
            // The cover gets a navigation controller of its own, whose view lies over the first
            // one. An alert left on nav's view would be hidden beneath it.
            top = ui::make<QVNavigationController>(cover);
            present(top, nav);
        } else {
            push(nav, cover);
        }
        screen->showAlertViewWithIdentifier("role", "温馨提示", "只有老师能发布", {"返回", "留下"});
        settle();
        auto alert = screen->alertView();
        EXPECT_EQ(alert->superview(), top->view());
        ASSERT_EQ(alert->buttonsInView().size(), 2u);
        // The result matters as much as the tap: a button covered by another view would exist but
        // not receive the touch.
        EXPECT_TRUE(ui::test::tapReaches(alert->buttonsInView()[0]));
        settle();
        EXPECT_EQ(screen->alertTaps, (std::vector<std::pair<std::string, long>>{{"role", 0}}));
        // The presented controller has to go before the stack is popped. Both steps skip the
        // animation, and the next pass starts again from the root alone.
        if (presented) top->dismissViewController(false);
        nav->popToRootViewController(false);
        settle();
    }
}

TEST_F(QVCompoundViewControllerTest, AReleasedScreenTakesItsAlertOffTheNavigationView) {
    auto countAlerts = [&] {
        // Alerts are counted by type, because the navigation view holds other subviews too.
        return std::count_if(nav->view()->subviews().begin(), nav->view()->subviews().end(),
                             [](const auto& v) { return std::dynamic_pointer_cast<QVAlertView>(v) != nullptr; });
    };
    // The count is compared with this baseline and not with 0, since the root screen is a compound
    // controller with an alert of its own.
    const auto before = countAlerts();
    std::weak_ptr<TitledScreen> watch;
    {
        auto screen = pushTitled();
        // Only a weak pointer leaves the block. Once it ends the test holds no strong reference,
        // so the pop below can release the screen.
        watch = screen;
        screen->showAlertViewWithIdentifier("a", "标题", std::nullopt, {"好"});
        settle();
        EXPECT_EQ(countAlerts(), before + 1);
    }
    nav->popViewController(false);
    settle();
    // This comes before the count: if the screen were still alive, its alert would rightly still
    // be there and the count would say nothing about its release.
    EXPECT_TRUE(watch.expired());
    // The navigation view holds its subviews itself, so the alert does not vanish just because the
    // screen has gone; it has to be taken off.
    EXPECT_EQ(countAlerts(), before);
}

TEST_F(QVCompoundViewControllerTest, ActionSheetsCountButtonsInDisplayOrderAndAnswerWithTheirIdentity) {
    auto screen = pushTitled();
    screen->showActionSheetWithIdentity(101, "照片", "取消", "删除", {"拍照", "从相册选择"});
    settle();
    auto sheet = screen->actionSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(widgets::StyledActionSheet::topSheet(window), sheet);
    EXPECT_EQ(sheet->tag(), 101);
    EXPECT_EQ(sheet->numberOfButtons(), 4);
    // The destructive button comes first, then the ordinary ones, then cancel: 0 for 删除, 1 and 2
    // for the two sources, 3 for 取消. The order of the arguments is different, so indices must not
    // be read from the call.
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "拍照");
    EXPECT_TRUE(sheet->cancelOnTapOutside());
    EXPECT_EQ(sheet->buttonTextColor(), ui::Color::black());
    EXPECT_EQ(sheet->buttonResponse(), widgets::StyledActionSheet::ButtonResponse::ShrinksOnPress);
    snapshot("kit_compound_screen_sheet");

    ui::test::tap(sheet->buttonAtIndex(2));
    settle();
    ASSERT_EQ(screen->sheetAnswers.size(), 1u);
    EXPECT_EQ(screen->sheetAnswers[0].identity, 101);
    EXPECT_EQ(screen->sheetAnswers[0].index, 2);
    EXPECT_EQ(screen->sheetAnswers[0].title, "从相册选择");

    // A cancel title alone becomes the one ordinary button.
    screen->showActionSheetWithIdentity(102, std::nullopt, "我知道了", std::nullopt, {});
    settle();
    auto lone = screen->actionSheet();
    // A sheet is made anew for each call, so the old pointer must be replaced before its buttons
    // are used.
    EXPECT_NE(lone, sheet);
    EXPECT_EQ(lone->numberOfButtons(), 1);
    // -1 means that no button has the cancel role; the lone button answers with index 0 like an
    // ordinary one.
    EXPECT_EQ(lone->cancelButtonIndex(), -1);
    ui::test::tap(lone->buttonAtIndex(0));
    settle();
    ASSERT_EQ(screen->sheetAnswers.size(), 2u);
    EXPECT_EQ(screen->sheetAnswers[1].identity, 102);
    EXPECT_EQ(screen->sheetAnswers[1].index, 0);
    EXPECT_EQ(screen->sheetAnswers[1].title, "我知道了");
}

TEST_F(QVCompoundViewControllerTest, DirectionsPickASlideTransitionOrThePlatformsAnimation) {
    // Pushes and pops do not share their table: 0 slides a push but gives the platform's pop, and
    // 1 is the other way round. Numbers outside 0 to 3, here 7 and 9, fall back to the platform's
    // animation.
    const struct {
        int direction;
        const char* subtype;  // nullptr: the platform's animated push
    } pushes[] = {{0, "fromLeft"}, {1, nullptr}, {2, "fromBottom"}, {3, "fromTop"}, {7, nullptr}};
    for (const auto& c : pushes) {
        // lastTransition returns whatever was added last, so a transition left from the previous
        // row would be taken for this one's.
        nav->view()->layer().removeAllAnimations();
        auto next = QVViewController::controller<QVCompoundViewController>();
        root->pushViewController(next, c.direction);
        EXPECT_EQ(nav->topViewController(), next) << c.direction;
        const auto* transition = lastTransition(*nav);
        if (c.subtype) {
            ASSERT_NE(transition, nullptr) << c.direction;
            EXPECT_EQ(transition->type, "moveIn");
            EXPECT_EQ(transition->subtype, c.subtype);
            EXPECT_EQ(transition->duration, 0.5);
            // With a slide the push itself is not animated, so the new screen has already appeared
            // although nothing has settled yet.
            EXPECT_EQ(next->appearanceState(), ui::AppearanceState::Appeared) << c.direction;
        } else {
            EXPECT_EQ(transition, nullptr) << c.direction;
            // The platform's push is still running at this point, which shows that it was
            // animated; settling first would hide the difference.
            EXPECT_EQ(next->appearanceState(), ui::AppearanceState::Appearing) << c.direction;
        }
        settle();
        nav->popToRootViewController(false);
        settle();
    }

    const struct {
        int direction;
        const char* subtype;
    } pops[] = {{0, nullptr}, {1, "fromRight"}, {2, "fromBottom"}, {3, "fromTop"}, {9, nullptr}};
    for (const auto& c : pops) {
        auto next = pushTitled();
        // Cleared after the push and not before it, so that only an animation added by the pop can
        // be found.
        nav->view()->layer().removeAllAnimations();
        next->popViewControllerByDirection(c.direction);
        EXPECT_EQ(nav->topViewController(), root) << c.direction;
        const auto* transition = lastTransition(*nav);
        if (c.subtype) {
            ASSERT_NE(transition, nullptr) << c.direction;
            EXPECT_EQ(transition->type, "reveal");
            EXPECT_EQ(transition->subtype, c.subtype);
            EXPECT_EQ(root->appearanceState(), ui::AppearanceState::Appeared);
        } else {
            EXPECT_EQ(transition, nullptr) << c.direction;
            EXPECT_EQ(root->appearanceState(), ui::AppearanceState::Appearing);
        }
        // No return to the root is needed here, because the pop under test has already done it.
        settle();
    }
}

TEST_F(QVCompoundViewControllerTest, WithoutANavigationControllerPushesDoNothing) {
    auto loose = QVViewController::controller<QVCompoundViewController>();
    // Asking for the view loads it, so the calls below meet a fully built screen that merely lacks
    // a navigation controller.
    loose->view();
    loose->pushViewController(QVViewController::controller<QVCompoundViewController>(), 0);
    loose->popViewControllerByDirection(2);
    EXPECT_FALSE(loose->pushWebViewWithUrl("https://example.com", false));
    // Its alert is bound to nothing and never shows.
    ASSERT_NE(loose->alertView(), nullptr);
    EXPECT_EQ(loose->alertView()->superview(), nullptr);
    // The fixture's own stack must not have picked up the pushed screen either.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(QVCompoundViewControllerTest, OnlyWebAddressesArePushedAsAWebPage) {
    auto screen = pushTitled();
    EXPECT_TRUE(screen->pushWebViewWithUrl("https://example.com/terms.html", true));
    settle();
    auto web = std::dynamic_pointer_cast<widgets::WebViewScreen>(nav->topViewController());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->url(), "https://example.com/terms.html");
    EXPECT_TRUE(web->hidesBottomBarWhenPushed());
    ASSERT_EQ(web->applicationActivities().size(), 1u);
    EXPECT_EQ(web->applicationActivities()[0].type, widgets::kActivityTypeOpenInBrowser);
    EXPECT_EQ(web->excludedActivityTypes(),
              (std::vector<std::string>{widgets::kActivityTypeMail, widgets::kActivityTypeMessage,
                                        widgets::kActivityTypePostToWeibo}));

    // Taken with the web page already on top, so the expected depth is 3: root, screen and web
    // page.
    const auto depth = nav->viewControllers().size();
    for (const char* refused : {"javascript:alert(1)", "file:///etc/passwd", "tel://10086", ""}) {
        EXPECT_FALSE(screen->pushWebViewWithUrl(refused, false)) << refused;
        // Settling before the check lets a push that comes late be noticed too.
        settle();
        EXPECT_EQ(nav->viewControllers().size(), depth) << refused;
    }
}

TEST_F(QVCompoundViewControllerTest, BackEndsEditingAndPops) {
    auto screen = pushTitled();
    // The test stops here if editing cannot start; otherwise the check that the field lost focus
    // would pass without proving anything.
    ASSERT_TRUE(ui::test::beginEditing(*screen->field));
    screen->didBackAction();
    // Read before settling: editing ends within the call and not with the pop's animation.
    EXPECT_FALSE(screen->field->isFirstResponder());
    settle();
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(QVCompoundViewControllerTest, PromptsShowOverTheScreenAndHiddenPromtWaitsForTheLoop) {
    auto screen = pushTitled();
    screen->showPromtWithIndeterminateTitle("加载中", std::nullopt, false);
    auto hud = screen->promt()->hud();
    ASSERT_NE(hud, nullptr);
    // Unlike the alert, the prompt sits in the screen's own view and not in the navigation
    // controller's.
    EXPECT_EQ(hud->superview(), screen->view());
    EXPECT_EQ(hud->labelText(), "加载中");

    screen->hiddenPromt();
    EXPECT_EQ(screen->promt()->hud(), hud);  // not yet
    // hiddenPromt only queues the hiding. This runs the queued work, and the second added below
    // gives the prompt time to disappear.
    foundation::RunLoop::main().runUntilIdle();
    advance(1.0);
    EXPECT_EQ(screen->promt()->hud(), nullptr);
    EXPECT_EQ(hud->superview(), nullptr);

    // The warning forwards its texts and hides by itself.
    screen->showPromtWithWarnTitle("提示", "网络不给力", ui::Image(), 1.0);
    ASSERT_NE(screen->promt()->hud(), nullptr);
    EXPECT_EQ(screen->promt()->hud()->detailsLabelText(), "网络不给力");
    // The warning stays for its 1.0 second; the rest of the two seconds leaves room for it to go.
    advance(2.0);
    EXPECT_EQ(screen->promt()->hud(), nullptr);
}

}  // namespace
