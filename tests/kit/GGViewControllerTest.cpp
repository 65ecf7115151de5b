// The plain screen base: its hooks, the navigation bar it shows and styles on every
// appearance, its prompts, bar item factories and pushes.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "kit/GGViewController.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/AttributedString.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Device.h"
#include "ui/GestureRecognizer.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationItem.h"
#include "ui/TextField.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/WebViewScreen.h"

namespace {

// A log of hook calls that the recording subclasses append to.
using CallLog = std::vector<std::string>;

// Gives null both for a missing item and for one whose custom view is not a button, so a test
// needs just one check.
std::shared_ptr<ui::Button> itemButton(const std::shared_ptr<ui::BarButtonItem>& item) {
    return item ? std::dynamic_pointer_cast<ui::Button>(item->customView()) : nullptr;
}

const ui::Color kGrey242 = ui::Color::rgb255(242, 242, 242);

// Logs each hook after the base has run it, so the log shows the order of the calls. It also asks
// for a prompt too early, to show that this does no harm.
class PlainScreen : public GGViewController {
  public:
    CallLog log;
    // Starts as true, so the later check for false passes only if initLoadedView really ran and
    // found no prompt.
    bool promtAtInitLoadedView = true;
    std::shared_ptr<ui::TextField> field;
    void initParams() override {
        GGViewController::initParams();
        log.push_back("initParams");
    }
    void initLoadedView() override {
        GGViewController::initLoadedView();
        log.push_back("initLoadedView");
        promtAtInitLoadedView = promt() != nullptr;
        // Shown too early: the prompt does not exist yet.
        showPromtWithTitle("太早", std::nullopt, 0);
        setNavigationBarTitle("每日话题");
    }
    void initNavigationBar() override {
        GGViewController::initNavigationBar();
        log.push_back("initNavigationBar");
        // The final true selects the insets for the left side of the bar.
        navigationItem()->setLeftBarButtonItem(
            barButtonItemWithButtonNormalImageName("icon_back", "", &GGViewController::backBtnAction, true));
    }
    void done(ui::Control*) { dones++; }
    int dones = 0;
};

// Overrides the bar colour and shows a prompt in willAppear, the point from which prompts work.
class TintedScreen : public GGViewController {
  public:
    ui::Color navigationBarBackgroundColor() const override { return ui::Color::rgb255(87, 163, 221); }
    void willAppear() override {
        // The base goes first, so that the prompt is asked for only after the base has done its
        // own part of the appearance.
        GGViewController::willAppear();
        showPromtWithMode(QVPromt::Mode::Indeterminate, "加载中", std::nullopt, false, 0);
    }
};

// Not related to PlainScreen by inheritance, so its member is an action that a PlainScreen cannot
// answer.
class OtherScreen : public GGViewController {
  public:
    void unrelated(ui::Control*) {}
};

class GGViewControllerTest : public tolvane::test::AppScreenTest {
  protected:
    // Starts with a root screen that hides the navigation bar, which makes the change visible when
    // a GGViewController is pushed.
    GGViewControllerTest() {
        root = QVViewController::controller<QVViewController>();
        nav = showInNavigation(root);
    }
    std::shared_ptr<QVViewController> root;
    std::shared_ptr<QVNavigationController> nav;
};

TEST_F(GGViewControllerTest, ThePlainBaseShowsAndStylesTheNavigationBarOnEveryAppearance) {
    EXPECT_TRUE(nav->isNavigationBarHidden());
    auto screen = QVViewController::controller<PlainScreen>();
    push(nav, screen);
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_EQ(screen->log, (CallLog{"initParams", "initLoadedView", "initNavigationBar"}));
    EXPECT_FALSE(screen->promtAtInitLoadedView);
    ASSERT_NE(screen->promt(), nullptr);
    EXPECT_EQ(screen->promt()->hud(), nullptr);  // the early prompt showed nothing
    EXPECT_EQ(screen->view()->backgroundColor(), kGrey242);

    // The title set in initLoadedView is restyled dark on appearance.
    auto bar = nav->navigationBar();
    EXPECT_EQ(screen->navigationItem()->title(), "每日话题");
    EXPECT_EQ(bar->titleTextAttributes().foregroundColor, GGViewController::kNavigationTitleColor);
    EXPECT_EQ(bar->titleTextAttributes().font, ui::Font::boldSystemFont(17));
    const ui::Image barImage = bar->backgroundImage(ui::BarMetrics::Default);
    ASSERT_FALSE(barImage.isNull());
    // The bar is coloured through an image, so a pixel is read: 244 / 255 is about 0.957, and 0.01
    // allows for rounding to 8 bits.
    EXPECT_NEAR(barImage.pixelAt(0, 0).r, 244.0 / 255, 0.01);

    auto pop = nav->interactivePopGestureRecognizer();
    EXPECT_TRUE(pop->isEnabled());
    // The screen is the delegate of the pop gesture; the cast only brings both pointers to the
    // same type.
    EXPECT_EQ(pop->delegate(), std::static_pointer_cast<ui::GestureRecognizerDelegate>(screen));
    snapshot("kit_plain_screen");

    // Its back item runs the screen's backBtnAction.
    ui::test::tap(itemButton(screen->navigationItem()->leftBarButtonItem()));
    settle();
    EXPECT_EQ(nav->topViewController(), root);
    // The root hides the bar again on its own appearance, so the shown bar does not outlast the
    // screen that wanted it.
    EXPECT_TRUE(nav->isNavigationBarHidden());
}

TEST_F(GGViewControllerTest, PromptsWorkFromWillAppearAndHiddenPromtHidesOnTheNextPass) {
    auto screen = QVViewController::controller<TintedScreen>();
    push(nav, screen);
    auto hud = screen->promt()->hud();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->superview(), screen->view());
    EXPECT_EQ(hud->labelText(), "加载中");
    // Blue is 221 / 255, about 0.867, which shows that the bar image is made from the overridden
    // colour.
    EXPECT_NEAR(nav->navigationBar()->backgroundImage(ui::BarMetrics::Default).pixelAt(0, 0).b, 221.0 / 255, 0.01);

    screen->hiddenPromt();
    // Still the same object: hiding is only queued here. The run loop pass below starts it, and
    // the advance lets it finish.
    EXPECT_EQ(screen->promt()->hud(), hud);
    foundation::RunLoop::main().runUntilIdle();
    advance(1.0);
    EXPECT_EQ(screen->promt()->hud(), nullptr);
}

TEST_F(GGViewControllerTest, BarItemFactories) {
    auto screen = QVViewController::controller<PlainScreen>();
    push(nav, screen);
    const ui::Image picture = ui::Image::named("icon_back");

    // The picture in the second place does not make up for a null first one: no item is made.
    EXPECT_EQ(screen->barButtonItemWithButtonNormalImage(ui::Image(), picture, &PlainScreen::done, true), nullptr);
    EXPECT_EQ(screen->barButtonItemWithButtonNormalImageName("no_such_picture", "", nullptr, false), nullptr);

    // A member the screen answers is its action; one of another class is not.
    auto answered =
        itemButton(screen->barButtonItemWithButtonNormalImage(picture, ui::Image(), &PlainScreen::done, false));
    ASSERT_NE(answered, nullptr);
    EXPECT_EQ(answered->frame().size, picture.size());
    // The insets are top, left, bottom, right, so false pulls the picture 30 points towards the
    // right edge.
    EXPECT_EQ(answered->imageEdgeInsets(), (ui::EdgeInsets{0, 0, 0, -30}));
    // Sent straight to the button, because the item is not in any bar and could not be tapped.
    answered->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(screen->dones, 1);
    auto unanswered =
        itemButton(screen->barButtonItemWithButtonNormalImage(picture, ui::Image(), &OtherScreen::unrelated, true));
    ASSERT_NE(unanswered, nullptr);
    // The item is still made; it just does nothing when touched.
    EXPECT_FALSE(unanswered->hasActions(ui::ControlEvent::TouchUpInside));
    EXPECT_EQ(unanswered->imageEdgeInsets(), (ui::EdgeInsets{0, -33, 0, 0}));
    // The item is built, not installed.
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), nullptr);

    // The system version is read when the item is built: the left inset is -9 here against -33
    // before.
    ui::Device::current().setSystemVersion("6.1");
    auto old = itemButton(screen->barButtonItemWithButtonNormalImage(picture, ui::Image(), nullptr, true));
    EXPECT_EQ(old->imageEdgeInsets(), (ui::EdgeInsets{0, -9, 0, 0}));

    // The right inset depends on version and title. Under 7.0 two characters give -40 and three
    // give -20; under 6.1 each is 20 more, so -20 and 0. An empty title gets the same inset as two
    // characters.
    const struct {
        const char* version;
        const char* title;
        double right;
    } titles[] = {
        {"7.0", "完成", -40}, {"7.0", "下一步", -20}, {"6.1", "完成", -20}, {"6.1", "下一步", 0}, {"7.0", "", -40}};
    for (const auto& c : titles) {
        ui::Device::current().setSystemVersion(c.version);
        auto button = itemButton(screen->rightBarButtonItemWithTitle(std::string(c.title), &PlainScreen::done));
        ASSERT_NE(button, nullptr) << c.title;
        EXPECT_EQ(button->titleEdgeInsets(), (ui::EdgeInsets{0, 0, 0, c.right})) << c.version << c.title;
        EXPECT_EQ(button->frame(), (ui::Rect{0, 0, 64, 44}));
        EXPECT_EQ(button->titleColorForState(ui::ControlState::Normal), ui::Color::rgb255(206, 248, 255));
    }
    // No title means no item, unlike the empty title above, which still gets a button.
    EXPECT_EQ(screen->rightBarButtonItemWithTitle(std::nullopt, nullptr), nullptr);
}

TEST_F(GGViewControllerTest, DirectionalPushesAndTheWebPage) {
    auto screen = QVViewController::controller<PlainScreen>();
    push(nav, screen);
    // Taken with the root and this screen on the stack, and compared again after the refused web
    // page.
    const auto base = nav->viewControllers().size();

    auto next = QVViewController::controller<QVViewController>();
    // Cleared so that the single key found afterwards comes from this push.
    nav->view()->layer().removeAllAnimations();
    screen->pushViewController(next, 0);
    const auto keys = nav->view()->layer().animationKeys();
    ASSERT_EQ(keys.size(), 1u);
    const auto* transition = nav->view()->layer().animationForKey(keys.back());
    EXPECT_EQ(transition->type, "moveIn");
    EXPECT_EQ(transition->subtype, "fromLeft");
    EXPECT_EQ(transition->duration, 0.5);
    // Appeared without a settle: the controller change itself is not animated, and the movement
    // comes only from the layer transition.
    EXPECT_EQ(next->appearanceState(), ui::AppearanceState::Appeared);
    nav->popViewController(false);
    settle();

    // Both values take the ordinary animated push: no transition on the layer, and the screen is
    // still appearing until settle.
    for (int direction : {1, 7}) {
        auto animated = QVViewController::controller<QVViewController>();
        nav->view()->layer().removeAllAnimations();
        screen->pushViewController(animated, direction);
        EXPECT_TRUE(nav->view()->layer().animationKeys().empty());
        EXPECT_EQ(animated->appearanceState(), ui::AppearanceState::Appearing);
        settle();
        nav->popViewController(false);
        settle();
    }

    auto second = QVViewController::controller<PlainScreen>();
    push(nav, second);
    nav->view()->layer().removeAllAnimations();
    // Going back in direction 2 uses a reveal from the bottom, and the screen below is on top at
    // once, before settle.
    second->popViewControllerByDirection(2);
    const auto popKeys = nav->view()->layer().animationKeys();
    ASSERT_EQ(popKeys.size(), 1u);
    EXPECT_EQ(nav->view()->layer().animationForKey(popKeys.back())->type, "reveal");
    EXPECT_EQ(nav->view()->layer().animationForKey(popKeys.back())->subtype, "fromBottom");
    EXPECT_EQ(nav->topViewController(), screen);
    settle();

    // A javascript address is refused: the call returns false and the stack keeps its size.
    EXPECT_FALSE(screen->pushWebViewWithUrl("javascript:alert(1)", true));
    EXPECT_EQ(nav->viewControllers().size(), base);
    EXPECT_TRUE(screen->pushWebViewWithUrl("http://example.com/login", false));
    settle();
    auto web = std::dynamic_pointer_cast<widgets::WebViewScreen>(nav->topViewController());
    ASSERT_NE(web, nullptr);
    // Matches the false passed to the push.
    EXPECT_FALSE(web->hidesBottomBarWhenPushed());
    EXPECT_EQ(web->applicationActivities().size(), 1u);
    EXPECT_EQ(web->excludedActivityTypes().size(), 3u);
}

}  // namespace
