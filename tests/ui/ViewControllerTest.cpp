// View loading, the appearance order of windows and modal presentation, and rotation.

#include <gtest/gtest.h>

#include "tests/support/ScreenFixture.h"
#include "tests/ui/ControllerTestSupport.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/View.h"
#include "ui/Window.h"
#include "ui/test/Driver.h"

namespace {

using tolvane::test::CallLog;
using tolvane::test::LoggingController;
using ViewCalls = std::vector<std::string>;

// One log is shared by every controller a test makes, so the order of calls between different
// controllers shows up in a single list. The window starts neither key nor visible, which lets a
// test see what setting the root does before anything is on screen.
class ViewControllerTest : public tolvane::test::ScreenTest {
  protected:
    ViewControllerTest() : ScreenTest({.keyAndVisible = false}) {}
    // The name becomes the prefix of the controller's entries, as in "A.didLoad", so names within
    // one test must differ for the expected lists to be readable.
    std::shared_ptr<LoggingController> controller(const std::string& name) {
        return ui::make<LoggingController>(log, name);
    }
    // A visible key window with `root` as its root controller; the log starts empty.
    void show(const std::shared_ptr<ui::ViewController>& root) {
        // Showing the root writes its own load and appearance entries; taking them here means a
        // test's first check holds only what the test did after this call.
        ScreenTest::show(root);
        log->take();
    }

    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
};

TEST_F(ViewControllerTest, ViewLoadsOnceOnFirstAccess) {
    auto a = controller("A");
    // This has to be asked before `view()`, because `view()` is what loads the view.
    EXPECT_FALSE(a->isViewLoaded());
    EXPECT_TRUE(log->calls.empty());
    auto v = a->view();
    ASSERT_TRUE(v);
    EXPECT_EQ(a->view(), v);
    EXPECT_EQ(log->take(), (ViewCalls{"A.didLoad"}));
    EXPECT_EQ(v->viewController(), a);
    // The view takes the size of the main screen on loading, before it belongs to a window.
    EXPECT_EQ(v->frame(), ui::Screen::main().bounds());
}

TEST_F(ViewControllerTest, WindowRootAppearsWhenShownAndWhenReplaced) {
    auto a = controller("A");
    window->setRootViewController(a);
    EXPECT_EQ(log->take(), (ViewCalls{"A.didLoad"}));  // in the window, not yet on screen
    window->makeKeyAndVisible();
    EXPECT_EQ(log->take(), (ViewCalls{"A.willAppear", "A.didAppear"}));
    EXPECT_EQ(ui::Window::keyWindow(), window);

    auto b = controller("B");
    window->setRootViewController(b);
    // Both "will" calls come before either "did" call, and within each pair the outgoing
    // controller is told first. The new view is loaded before the old one hears anything.
    EXPECT_EQ(log->take(),
              (ViewCalls{"B.didLoad", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"}));
    EXPECT_FALSE(a->view()->superview());
    EXPECT_EQ(b->view()->superview(), window);
}

TEST_F(ViewControllerTest, AnimatedPresentationRunsCompletionAfterThePresentedScreenAppeared) {
    auto a = controller("A");
    show(a);
    auto b = controller("B");
    bool appearedInCompletion = false;
    // The state is read inside the completion, not after it, so the flag proves that B had already
    // appeared when the completion ran.
    a->presentViewController(b, true, [&] {
        log->add("completion");
        appearedInCompletion = b->appearanceState() == ui::AppearanceState::Appeared;
    });
    // No time has passed yet: loading, the "will" calls and the links between the two controllers
    // happen inside the call, while the "did" calls wait for the animation.
    EXPECT_EQ(log->take(), (ViewCalls{"B.didLoad", "A.willDisappear", "B.willAppear"}));
    EXPECT_EQ(a->presentedViewController(), b);
    EXPECT_EQ(b->presentingViewController(), a);

    // Half a second of test time is enough to end the transition, which releases the "did" calls
    // and then the completion.
    ui::test::advance(0.5);
    EXPECT_EQ(log->take(), (ViewCalls{"A.didDisappear", "B.didAppear", "completion"}));
    EXPECT_TRUE(appearedInCompletion);
    // The presented screen covers the window; the presenter's view is off screen.
    EXPECT_EQ(b->view()->superview(), window);
    EXPECT_EQ(b->view()->frame(), window->bounds());
    EXPECT_FALSE(a->view()->superview());
    EXPECT_EQ(ui::test::topPresentedController(), b);
}

TEST_F(ViewControllerTest, PresentationWithoutAnimationFinishesInsideTheCall) {
    auto a = controller("A");
    show(a);
    auto b = controller("B");
    a->presentViewController(b, false, [&] { log->add("completion"); });
    // The same six entries in the same order as in the animated case, but without advancing the
    // clock.
    EXPECT_EQ(log->take(), (ViewCalls{"B.didLoad", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear",
                                      "completion"}));
}

TEST_F(ViewControllerTest, DismissalPutsThePresenterBackAndRunsCompletionLast) {
    auto a = controller("A");
    show(a);
    auto b = controller("B");
    a->presentViewController(b, false);
    log->take();

    // Starts as B so that a null result can only come from the completion having run with the link
    // already cleared.
    std::shared_ptr<ui::ViewController> presentedInCompletion = b;
    // B is asked to dismiss itself; it has presented nothing, so the request takes off B and A
    // comes back.
    b->dismissViewController(true, [&] {
        log->add("completion");
        presentedInCompletion = a->presentedViewController();
    });
    EXPECT_EQ(log->take(), (ViewCalls{"B.willDisappear", "A.willAppear"}));
    EXPECT_EQ(a->view()->superview(), window);  // back at once, under the sliding screen
    ui::test::finishAnimations();
    EXPECT_EQ(log->take(), (ViewCalls{"B.didDisappear", "A.didAppear", "completion"}));
    EXPECT_EQ(presentedInCompletion, nullptr);
    EXPECT_FALSE(b->view()->superview());
    // The subview list runs from back to front, so `front()` is the rearmost view: A's view is
    // back at the bottom of the window.
    EXPECT_EQ(window->subviews().front(), a->view());
    EXPECT_EQ(b->presentingViewController(), nullptr);
}

TEST_F(ViewControllerTest, SecondPresentationWhilePresentingIsIgnored) {
    auto a = controller("A");
    show(a);
    a->presentViewController(controller("B"), false);
    auto c = controller("C");
    bool ran = false;
    // A still presents B, so the whole request is dropped: C is not loaded, gets no presenter, and
    // its completion never runs. Code that waits for the completion would not hear back.
    a->presentViewController(c, false, [&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_FALSE(c->isViewLoaded());
    EXPECT_EQ(c->presentingViewController(), nullptr);
}

TEST_F(ViewControllerTest, ChildPresentsFromItsOutermostContainerAndDismissesIt) {
    auto root = controller("root");
    auto nav = ui::make<ui::NavigationController>(root);
    show(nav);
    auto top = controller("top");
    auto presentedNav = ui::make<ui::NavigationController>(top);
    root->presentViewController(presentedNav, false);
    // The request was made on `root`, yet the navigation controller around it becomes the
    // presenter. Both answer with the presented controller, so a caller may ask either one.
    EXPECT_EQ(nav->presentedViewController(), presentedNav);
    EXPECT_EQ(root->presentedViewController(), presentedNav);
    // `top` was not presented itself; it answers for the container it sits in.
    EXPECT_EQ(top->presentingViewController(), nav);
    // The navigation controllers do not write to the log, so only the screens inside them are
    // listed.
    EXPECT_EQ(log->take(),
              (ViewCalls{"top.didLoad", "root.willDisappear", "top.willAppear", "root.didDisappear", "top.didAppear"}));

    // The screen inside the presented navigation controller dismisses it as a whole.
    top->dismissViewController(false);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_EQ(log->take(), (ViewCalls{"top.willDisappear", "root.willAppear", "top.didDisappear", "root.didAppear"}));
    EXPECT_EQ(ui::test::topPresentedController(), nav);
}

TEST_F(ViewControllerTest, DismissingAChainTakesOffEveryPresentedScreen) {
    auto a = controller("A");
    show(a);
    auto b = controller("B");
    auto c = controller("C");
    a->presentViewController(b, false);
    b->presentViewController(c, false);
    EXPECT_EQ(ui::test::topPresentedController(), c);
    log->take();

    bool done = false;
    // A is asked while it is presenting, so it stays and everything above it goes. B was already
    // covered by C and had disappeared earlier, which is why it gets no second round of calls.
    a->dismissViewController(false, [&] { done = true; });
    // Only the top screen and the one revealed change appearance.
    EXPECT_EQ(log->take(), (ViewCalls{"C.willDisappear", "A.willAppear", "C.didDisappear", "A.didAppear"}));
    EXPECT_TRUE(done);
    // Only A's view is left; B's view must not stay behind in the window.
    EXPECT_EQ(window->subviews().size(), 1u);
    EXPECT_EQ(b->presentedViewController(), nullptr);
}

TEST_F(ViewControllerTest, DismissWithNothingPresentedDoesNothing) {
    auto a = controller("A");
    show(a);
    bool ran = false;
    a->dismissViewController(false, [&] { ran = true; });
    // The completion is skipped too, not run at once.
    EXPECT_FALSE(ran);
    EXPECT_TRUE(log->calls.empty());
}

TEST_F(ViewControllerTest, ChildrenWhoseViewsAreShownFollowTheirParent) {
    auto parent = controller("P");
    auto child = controller("C");
    parent->addChildViewController(child);
    // Adding the child's view to the parent's view is what makes C follow the parent. H is
    // registered as a child in the same way but skips this step, and so is missing from the list
    // below.
    parent->view()->addSubview(child->view());
    child->didMoveToParentViewController(parent.get());
    auto hiddenChild = controller("H");  // a child whose view is not shown gets nothing
    parent->addChildViewController(hiddenChild);
    log->take();
    show(parent);
    // Hiding the window counts as disappearing even though the root stays in place. In each phase
    // the parent is told before the child.
    window->setHidden(true);
    EXPECT_EQ(log->take(), (ViewCalls{"P.willDisappear", "C.willDisappear", "P.didDisappear", "C.didDisappear"}));
    EXPECT_EQ(child->parentViewController(), parent);
    child->removeFromParentViewController();
    EXPECT_EQ(parent->childViewControllers(), (std::vector<std::shared_ptr<ui::ViewController>>{hiddenChild}));
}

TEST_F(ViewControllerTest, RotationIsDecidedByTheTopScreenAndResizesBeforeTheCallback) {
    auto root = controller("root");
    show(root);
    // A refused rotation returns false and must leave the status bar orientation as it was.
    EXPECT_FALSE(ui::test::rotate(ui::InterfaceOrientation::LandscapeLeft));  // portrait only
    EXPECT_EQ(ui::Application::shared().statusBarOrientation(), ui::InterfaceOrientation::Portrait);

    auto player = controller("player");
    player->rotates = true;
    // The root below still allows portrait only, so the landscape turn further down succeeds only
    // if the presented player is the one asked.
    player->orientations = ui::InterfaceOrientationMask::AllButUpsideDown;
    root->presentViewController(player, false);
    log->take();
    // The player does rotate, but its mask leaves this orientation out.
    EXPECT_FALSE(ui::test::rotate(ui::InterfaceOrientation::PortraitUpsideDown));
    ASSERT_TRUE(ui::test::rotate(ui::InterfaceOrientation::LandscapeLeft));
    EXPECT_EQ(ui::Application::shared().statusBarOrientation(), ui::InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(player->interfaceOrientation(), ui::InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(window->bounds().size, (ui::Size{568, 320}));
    // The size was noted during the rotation callback. Seeing 568x320 there, and not 320x568,
    // shows that the window was resized first.
    EXPECT_EQ(player->sizeSeenWhileRotating, (ui::Size{568, 320}));
    EXPECT_EQ(log->take(), (ViewCalls{"player.willAnimateRotation"}));

    // Before 6.0 the older question decides, portrait only by default.
    ui::Device::current().setSystemVersion("5.1");
    // The player's mask would allow this turn, so the refusal shows that the mask is not consulted
    // at this version.
    EXPECT_FALSE(ui::test::rotate(ui::InterfaceOrientation::LandscapeRight));
    EXPECT_TRUE(ui::test::rotate(ui::InterfaceOrientation::Portrait));
    EXPECT_EQ(window->bounds().size, (ui::Size{320, 568}));
}

TEST_F(ViewControllerTest, ExtendedLayoutFlagsAreStoredAndAnsweredFromSeven) {
    auto a = controller("A");
    EXPECT_EQ(a->edgesForExtendedLayout(), ui::RectEdge::All);
    a->setEdgesForExtendedLayout(ui::RectEdge::None);
    a->setAutomaticallyAdjustsScrollViewInsets(false);
    EXPECT_EQ(a->edgesForExtendedLayout(), ui::RectEdge::None);
    EXPECT_FALSE(a->automaticallyAdjustsScrollViewInsets());
    EXPECT_TRUE(ui::ViewController::respondsToExtendedLayout());
    ui::Device::current().setSystemVersion("6.1");
    // Only the answer depends on the system version, and it is worked out on each call: the same
    // process says true before the version is changed and false after.
    EXPECT_FALSE(ui::ViewController::respondsToExtendedLayout());
}

}  // namespace
