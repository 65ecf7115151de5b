// Navigation and tab bar controllers: stack changes, appearance order, the bar, tabs,
// badges and the bottom bar.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/support/ScreenFixture.h"
#include "tests/ui/ControllerTestSupport.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/BackKey.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Control.h"
#include "ui/Device.h"
#include "ui/GestureRecognizer.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationControllerDelegate.h"
#include "ui/NavigationItem.h"
#include "ui/SearchBar.h"
#include "ui/TabBar.h"
#include "ui/TabBarController.h"
#include "ui/TabBarControllerDelegate.h"
#include "ui/TabBarItem.h"
#include "ui/View.h"
#include "ui/Window.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/KeyDriver.h"

namespace {

using tolvane::test::CallLog;
using tolvane::test::LoggingController;
using NavigationCalls = std::vector<std::string>;
using Stack = std::vector<std::shared_ptr<ui::ViewController>>;

// Writes the navigation callbacks into the log the controllers also write to, so one list shows
// where willShow and didShow fall among the willAppear and didAppear calls. With two separate logs
// the order between them would be lost.
class NavDelegate : public ui::NavigationControllerDelegate {
  public:
    explicit NavDelegate(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
    // The cast is unchecked, so a stack with this delegate may hold nothing but
    // LoggingControllers. A tab bar controller or a nested stack pushed there would make name()
    // undefined behaviour.
    void willShowViewController(ui::NavigationController&, ui::ViewController& c, bool) override {
        log_->add("willShow " + static_cast<LoggingController&>(c).name());
    }
    void didShowViewController(ui::NavigationController&, ui::ViewController& c, bool) override {
        log_->add("didShow " + static_cast<LoggingController&>(c).name());
    }

  private:
    std::shared_ptr<CallLog> log_;
};

// Answers the tab bar controller's question with a settable value and records what it is told
// afterwards. A test compares asked with selectedAfter to tell a refused tap from an accepted one.
class TabDelegate : public ui::TabBarControllerDelegate {
  public:
    // Counts the question before answering, so a refused tap adds to asked too.
    bool shouldSelectViewController(ui::TabBarController&, ui::ViewController&) override {
        ++asked;
        return allow;
    }
    void didSelectViewController(ui::TabBarController& tabs, ui::ViewController&) override {
        // Reads the index back from the controller instead of looking at the screen passed in, so
        // the recorded value proves that the selection had already moved when the delegate was
        // told. It needs a selected tab: the optional is dereferenced unchecked.
        selectedAfter.push_back(*tabs.selectedIndex());
    }
    bool allow = true;
    int asked = 0;
    std::vector<std::size_t> selectedAfter;
};

// Gives the tests named controllers that share one call log with the delegate. The usual run is to
// build a container, show it, change it, then compare the whole list that take() returns. As
// take() also empties the log, each comparison covers just the calls since the one before.
class NavigationTest : public tolvane::test::ScreenTest {
  protected:
    // The window starts out not visible, so a test can set a root and clear the log before the
    // first appearance happens, as PushFromWillAppearWhileTheStackAppears does.
    NavigationTest() : ScreenTest({.keyAndVisible = false}) {}
    // The name serves twice: it prefixes the calls in the log and it is the title. The title is
    // what the bar, and the back button of the next screen, show, so tests about bar texts choose
    // it for that.
    std::shared_ptr<LoggingController> controller(const std::string& name) {
        auto c = ui::make<LoggingController>(log, name);
        c->setTitle(name);
        return c;
    }
    // Drops the calls made while the root loads and appears, so a test's first take() starts from
    // a screen already shown. A test about those launch calls has to set the window's root itself.
    void show(const std::shared_ptr<ui::ViewController>& root) {
        ScreenTest::show(root);
        log->take();
    }

    // Shared ownership lets controllers and delegates hold the log themselves; it has to exist
    // before controller() is first called, since they are given the pointer when made.
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
};

TEST_F(NavigationTest, PushAndPopMoveAppearanceBetweenTopScreens) {
    auto a = controller("A");
    auto nav = ui::make<ui::NavigationController>(a);
    show(nav);
    auto b = controller("B");

    // Without animation the whole change is over when the call returns, so the log can be read
    // without moving the clock. B's view loads first, then both will calls come before both did
    // calls.
    nav->pushViewController(b, false);
    EXPECT_EQ(log->take(),
              (NavigationCalls{"B.didLoad", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"}));
    EXPECT_EQ(nav->viewControllers(), (Stack{a, b}));
    EXPECT_EQ(b->navigationController(), nav);
    EXPECT_FALSE(a->view()->superview());  // only the top screen's view is shown

    // The popped controller is returned and has already lost its navigation controller and its
    // place in the view tree. A is not loaded a second time, so no didLoad appears in the list.
    EXPECT_EQ(nav->popViewController(false), b);
    EXPECT_EQ(log->take(), (NavigationCalls{"B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"}));
    EXPECT_EQ(b->navigationController(), nullptr);
    EXPECT_FALSE(b->view()->superview());
    EXPECT_EQ(nav->popViewController(false), nullptr);  // never below the root
}

TEST_F(NavigationTest, AnimatedPushChangesTheStackAtOnceAndFinishesOnTheClock) {
    auto a = controller("A");
    auto nav = ui::make<ui::NavigationController>(a);
    auto delegate = std::make_shared<NavDelegate>(log);
    nav->setDelegate(delegate);
    show(nav);
    auto b = controller("B");

    // The stack already names B as its top while the slide has yet to run, so code reading the
    // stack right after a push sees the new state. Just the will half of the calls has been made
    // by now.
    nav->pushViewController(b, true);
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_EQ(log->take(), (NavigationCalls{"willShow B", "B.didLoad", "A.willDisappear", "B.willAppear"}));
    // Moving the clock by exactly the transition's length is enough to bring the did half, and the
    // delegate's didShow comes after the controllers' own calls.
    ui::test::advance(ui::NavigationController::kTransitionDuration);
    EXPECT_EQ(log->take(), (NavigationCalls{"A.didDisappear", "B.didAppear", "didShow B"}));

    // A change that starts while one animates finishes the earlier one first.
    auto c = controller("C");
    // The clock is not moved between these two calls, so the pop is still sliding when the push
    // comes. Its did calls and didShow A must all stand before willShow C; otherwise A would be
    // told to disappear before it had finished appearing.
    nav->popViewController(true);
    nav->pushViewController(c, false);
    EXPECT_EQ(log->take(), (NavigationCalls{"willShow A", "B.willDisappear", "A.willAppear", "B.didDisappear",
                                            "A.didAppear", "didShow A", "willShow C", "C.didLoad", "A.willDisappear",
                                            "C.willAppear", "A.didDisappear", "C.didAppear", "didShow C"}));
    EXPECT_EQ(nav->viewControllers(), (Stack{a, c}));
}

TEST_F(NavigationTest, PopToRootAndToAControllerReturnThePoppedOnes) {
    auto a = controller("A");
    auto nav = ui::make<ui::NavigationController>(a);
    show(nav);
    auto b = controller("B");
    auto c = controller("C");
    auto d = controller("D");
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    nav->pushViewController(d, false);
    // Were this push accepted, the stack would be A, B, C, D, C and the pop to B below would
    // return three controllers instead of C and D.
    nav->pushViewController(c, false);  // already in the stack: ignored
    log->take();

    // The popped ones come back in stack order, lowest first. C was covered by D, hence already
    // disappeared, and so gets no calls on its way out.
    EXPECT_EQ(nav->popToViewController(b.get(), false), (Stack{c, d}));
    // Only the old top and the new top see the change.
    EXPECT_EQ(log->take(), (NavigationCalls{"D.willDisappear", "B.willAppear", "D.didDisappear", "B.didAppear"}));
    EXPECT_EQ(nav->popToRootViewController(false), (Stack{b}));
    EXPECT_EQ(nav->viewControllers(), (Stack{a}));
    // D was popped above, so it can't be found: the call returns an empty list and does not fall
    // back to popping to the root.
    EXPECT_TRUE(nav->popToViewController(d.get(), false).empty());  // not in the stack
}

// A screen's dress (its bar and the status bar) goes on whenever it comes on top, however
// it gets there; going back to a screen puts its own dress back on.
TEST_F(NavigationTest, EachWayBackPutsTheUncoveredScreensDressOn) {
    // The three parts are, in order: navigation bar hidden, status bar style, status bar hidden.
    // The three dresses differ enough that a part left over from another screen shows up in the
    // checks after the way back.
    const ui::ScreenDress ownHeader{true, ui::StatusBarStyle::LightContent, false};
    const ui::ScreenDress greyBar{false, ui::StatusBarStyle::Default, false};
    const ui::ScreenDress fullScreen{true, ui::StatusBarStyle::BlackOpaque, true};
    // One way of returning to A. The root is handed over along with the stack because some ways
    // have to name the screen they go to, while the others ignore it.
    struct WayBack {
        const char* name;
        bool oneStep;  // taken from B, the screen just above A
        std::function<void(ui::NavigationController&, const std::shared_ptr<ui::ViewController>& root)> goBack;
    };
    const std::vector<WayBack> ways = {
        {"back button", true, [](auto&, auto&) { ASSERT_TRUE(ui::test::tapBackButton()); }},
        {"pop", true, [](auto& nav, auto&) { nav.popViewController(true); }},
        {"pop to", false, [](auto& nav, auto& root) { nav.popToViewController(root.get(), false); }},
        {"pop to root", false, [](auto& nav, auto&) { nav.popToRootViewController(true); }},
        {"new stack", false, [](auto& nav, auto& root) { nav.setViewControllers({root}, false); }},
    };
    auto& application = ui::Application::shared();
    // Each way gets a fresh stack, but the status bar belongs to the shared application and
    // carries over from the round before. The checks right after show() make sure that A's dress
    // is on before anything is pushed.
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Neither screen goes under the bar: where its view starts shows the bar.
        auto a = controller("A");
        a->setEdgesForExtendedLayout(ui::RectEdge::None);
        a->setDress(ownHeader);
        auto nav = ui::make<ui::NavigationController>(a);
        show(nav);
        ASSERT_TRUE(nav->isNavigationBarHidden());
        EXPECT_EQ(application.statusBarStyle(), ui::StatusBarStyle::LightContent);

        auto b = controller("B");
        b->setEdgesForExtendedLayout(ui::RectEdge::None);
        b->setDress(greyBar);
        nav->pushViewController(b, true);
        ui::test::finishAnimations();
        EXPECT_FALSE(nav->isNavigationBarHidden());
        EXPECT_EQ(application.statusBarStyle(), ui::StatusBarStyle::Default);
        EXPECT_EQ(b->view()->frame().y(), nav->navigationBar()->frame().maxY()) << "B starts below its bar";
        // A screen on top with no dress leaves the bars as B left them.
        auto c = controller("C");
        nav->pushViewController(c, false);
        auto d = controller("D");
        d->setDress(fullScreen);
        // D hides both bars and sets a third style, so a way back that jumps from here to A has
        // both the status bar's style and its visibility to undo.
        nav->pushViewController(d, false);
        EXPECT_TRUE(application.isStatusBarHidden());
        // Back and pop go down by one screen, so B must be on top for them to reach A. They start
        // from B's dress, with its bar showing; the other ways start from D's full screen and jump
        // over B and C.
        if (way.oneStep) nav->popToViewController(b.get(), false);

        way.goBack(*nav, a);
        ui::test::finishAnimations();
        // An ASSERT inside a goBack lambda leaves just that lambda, not the test. This check is
        // what stops the round if the way back did not reach A.
        ASSERT_EQ(nav->topViewController(), a);
        EXPECT_TRUE(nav->isNavigationBarHidden());
        EXPECT_TRUE(nav->navigationBar()->isHidden());
        EXPECT_EQ(application.statusBarStyle(), ui::StatusBarStyle::LightContent);
        EXPECT_FALSE(application.isStatusBarHidden());
        // A does not extend under bars, so a view that fills the whole stack means the hidden bar
        // takes no space. A frame computed while B's bar still showed would start lower.
        EXPECT_EQ(a->view()->frame(), nav->view()->bounds()) << "A draws its own header from the top";
    }
}

// A presented screen puts on its status bar's dress (the top of a presented stack: its
// root's); the dismissal puts the presenter's back.
TEST_F(NavigationTest, PresentingAndDismissingSwapTheStatusBarsDress) {
    auto a = controller("A");
    // The empty first part means that A has no say about the navigation bar; just the status bar's
    // two parts are set.
    a->setDress({std::nullopt, ui::StatusBarStyle::LightContent, false});
    auto tabs = ui::make<ui::TabBarController>();
    tabs->setViewControllers({ui::make<ui::NavigationController>(a)});
    show(tabs);
    auto& application = ui::Application::shared();
    // The search goes down through the containers: from the tabs to the selected stack, and from
    // there to the stack's top screen, A.
    EXPECT_EQ(&tabs->dressedController(), a.get());

    auto chooser = controller("chooser");
    chooser->setDress({false, ui::StatusBarStyle::Default, true});
    auto presented = ui::make<ui::NavigationController>(chooser);
    // Puts the status bar in a known state that differs from the chooser's dress in both style and
    // visibility, so the checks after the presentation can't pass unless that dress was really put
    // on.
    application.setStatusBarStyle(ui::StatusBarStyle::LightContent);
    application.setStatusBarHidden(false);
    a->presentViewController(presented, true);
    ui::test::finishAnimations();
    EXPECT_EQ(application.statusBarStyle(), ui::StatusBarStyle::Default);
    EXPECT_TRUE(application.isStatusBarHidden());

    // The dismissal is asked of the chooser, the root inside the presented stack, and not of the
    // stack that was presented. It has to find its way up to the presentation that holds it.
    chooser->dismissViewController(true);
    ui::test::finishAnimations();
    EXPECT_EQ(application.statusBarStyle(), ui::StatusBarStyle::LightContent);
    EXPECT_FALSE(application.isStatusBarHidden());
}

TEST_F(NavigationTest, PushFromWillAppearWhileTheStackAppears) {
    // The app's root screen pushes its tabs from viewWillAppear at launch.
    auto a = controller("A");
    auto t = controller("T");
    auto nav = ui::make<ui::NavigationController>(a);
    // The callback is stored in A, and the stack owns A. A strong pointer to the stack inside the
    // callback would close a cycle and neither would be freed.
    std::weak_ptr<ui::NavigationController> weakNav = nav;
    a->onWillAppear = [&, weakNav] {
        // The check on the top screen keeps the callback from pushing T again when A's
        // viewWillAppear runs while T is already in the stack.
        if (auto n = weakNav.lock(); n && n->topViewController() == a) n->pushViewController(t, false);
    };
    // The root is set and the log emptied while the window is still hidden, so the calls compared
    // below are exactly those that making it visible causes.
    window->setRootViewController(nav);
    log->take();
    window->makeKeyAndVisible();
    // A never gets didAppear: the push arrives inside its willAppear and turns it round. Unlike an
    // ordinary push, where the calls of the two screens interleave, A's disappearance is finished
    // before T's appearance starts.
    EXPECT_EQ(log->take(), (NavigationCalls{"A.willAppear", "T.didLoad", "A.willDisappear", "A.didDisappear",
                                            "T.willAppear", "T.didAppear"}));
    EXPECT_EQ(t->appearanceState(), ui::AppearanceState::Appeared);
    EXPECT_EQ(a->appearanceState(), ui::AppearanceState::Disappeared);
}

TEST_F(NavigationTest, ItemMarginsAndTheStatusBarStripFollowTheSystemRelease) {
    struct Case {
        const char* version;
        double rightEdge;
    };
    // The bar is 320 points wide, so the edges stand for margins of 320 - 304 = 16 points on 7.0
    // and 320 - 315 = 5 points on 6.1.
    for (const Case& c : {Case{"7.0", 304}, Case{"6.1", 315}}) {
        SCOPED_TRACE(c.version);
        // The release is set before the stack and its bar are made, so that both are built and
        // laid out under the release of the case.
        ui::Device::current().setSystemVersion(c.version);
        auto a = controller("校园");
        auto right = ui::Button::withType(ui::ButtonType::Custom);
        right->setFrame({0, 0, 30, 30});
        a->navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(right));
        auto nav = ui::make<ui::NavigationController>(a);
        show(nav);
        auto bar = nav->navigationBar();
        bar->layoutIfNeeded();
        EXPECT_EQ(right->frame().maxX(), c.rightEdge);
        // Below the status bar, release 7 draws the bar's background up to the screen top.
        // Release 7 puts the bar below the status bar and draws its background up to the
        // screen top; earlier releases start the whole screen below the status bar.
        const bool seven = std::string(c.version) == "7.0";
        ASSERT_EQ(bar->frame().y(), seven ? 20 : 0);
        // Relies on the background being the rearmost subview of the bar. If another view were put
        // behind it, the checks below would measure that view.
        auto background = bar->subviews().front();
        // A null target view means window coordinates. On 7.0 the bar starts at 20 and its
        // background at 0, a difference of 20; on 6.1 the two start at the same height.
        ui::Rect inWindow = bar->convertRectToView(background->frame(), nullptr);
        ui::Rect barInWindow = bar->convertRectToView(bar->bounds(), nullptr);
        EXPECT_EQ(inWindow.y(), barInWindow.y() - (seven ? 20 : 0));
    }
}

TEST_F(NavigationTest, BarShowsTheTopItemAndKeepsItsTitleAttributes) {
    auto a = controller("校园");
    auto nav = ui::make<ui::NavigationController>(a);
    show(nav);
    auto bar = nav->navigationBar();
    ui::TextAttributes attributes;
    attributes.font = ui::Font::boldSystemFont(20);
    attributes.foregroundColor = ui::Color::white();
    // Set once, while A is on top. The same font and colour are checked after B is pushed, which
    // shows that they belong to the bar and not to the item it displays.
    bar->setTitleTextAttributes(attributes);
    EXPECT_EQ(bar->titleLabel()->text(), "校园");
    EXPECT_FALSE(bar->showsBackButton());

    auto b = controller("详情");
    auto right = ui::Button::withType(ui::ButtonType::Custom);
    right->setFrame({0, 0, 30, 30});
    b->navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(right));
    nav->pushViewController(b, false);
    EXPECT_EQ(bar->titleLabel()->text(), "详情");
    EXPECT_EQ(bar->titleLabel()->font(), ui::Font::boldSystemFont(20));
    EXPECT_EQ(bar->titleLabel()->textColor(), ui::Color::white());
    EXPECT_EQ(right->superview(), bar);
    EXPECT_EQ(right->frame().maxX(), 304);  // 16 points from the right edge from release 7
    ASSERT_TRUE(bar->showsBackButton());
    // The back button bears the title of the screen below, not of the one on top.
    EXPECT_EQ(bar->backButton()->currentTitle(), std::optional<std::string>("校园"));

    // The back button pops, reached through hit testing.
    EXPECT_TRUE(ui::test::tapBackButton());
    ui::test::finishAnimations();
    EXPECT_EQ(nav->viewControllers(), (Stack{a}));
    // The bar must let go of the item views of a screen that left; otherwise B's button would stay
    // over A's bar and still take taps.
    EXPECT_EQ(right->superview(), nullptr);

    // B is the same controller that was popped above, so this also shows that it can be pushed
    // again. With the button hidden there is nothing to tap, and tapBackButton() reports false.
    b->navigationItem()->setHidesBackButton(true);
    nav->pushViewController(b, false);
    EXPECT_FALSE(bar->showsBackButton());
    EXPECT_FALSE(ui::test::tapBackButton());
}

// The back button answers from the bar's left edge (where a phone draws its chevron), not
// only on its word, which stays 16 points in.
TEST_F(NavigationTest, TheBackButtonAnswersFromTheBarsEdge) {
    auto a = controller("设置");
    auto nav = ui::make<ui::NavigationController>(a);
    show(nav);
    auto bar = nav->navigationBar();
    // The word starts at 16, so 1, 6 and 15 lie to the left of it and 30 lies on the usual text
    // area. Each round ends back at A, ready for the next push.
    for (double x : {1.0, 6.0, 15.0, 30.0}) {
        SCOPED_TRACE(x);
        nav->pushViewController(controller("页面"), false);
        ASSERT_TRUE(bar->showsBackButton());
        auto title = bar->backButton()->titleLabel();
        // The label's bounds are converted into the bar's coordinates because its own frame is
        // relative to the button. The wider touch area must not move the word.
        EXPECT_DOUBLE_EQ(title->convertRectToView(title->bounds(), bar.get()).x(), 16);
        ui::test::tapAt(bar->convertPointToView({x, bar->bounds().height() / 2}, nullptr));
        ui::test::finishAnimations();
        EXPECT_EQ(nav->topViewController(), a);
    }
}

// Escape and Alt+Left press the way back of the screen on top: the bar's back button, or a
// control the screen names in its place, which may ask first rather than go. A root screen
// has none, and a dialog over the screen keeps Alt+Left from it.
TEST_F(NavigationTest, EscapeAndAltLeftPressTheScreensWayBack) {
    struct Key {
        const char* name;
        // Returns whether something took the press, which is how the cases without a way back are
        // told from those with one.
        bool (*press)();
    };
    for (const Key key : {Key{"Escape", ui::test::pressEscape}, Key{"Alt+Left", ui::test::pressBackKey}}) {
        SCOPED_TRACE(key.name);
        auto a = controller("A");
        auto nav = ui::make<ui::NavigationController>(a);
        show(nav);
        EXPECT_FALSE(key.press()) << "a root has no way back";

        nav->pushViewController(controller("B"), false);
        EXPECT_TRUE(key.press());
        ui::test::finishAnimations();
        EXPECT_EQ(nav->topViewController(), a);

        // A screen whose own button asks before it goes.
        auto c = controller("C");
        int asked = 0;
        auto ask = ui::Button::withType(ui::ButtonType::Custom);
        ask->setFrame({0, 0, 44, 44});
        ask->addTarget(ui::ControlEvent::TouchUpInside, [&asked](ui::Control&) { ++asked; });
        // The mark makes the keys press this button in place of the bar's own. One press therefore
        // raises asked to 1 and leaves C on top, as the handler does not pop.
        ui::markAsBackControl(ask);
        c->navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(ask));
        nav->pushViewController(c, false);
        EXPECT_TRUE(key.press());
        ui::test::finishAnimations();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(nav->topViewController(), c);

        // A disabled control still counts as the screen's way back: the press is refused and not
        // passed on to the stack's own pop.
        ask->setEnabled(false);
        EXPECT_FALSE(key.press()) << "a disabled button takes no press";
        ask->setEnabled(true);

        auto alert = ui::make<ui::AlertView>(ui::Rect{}, "", "", std::weak_ptr<ui::AlertViewDelegate>{}, std::nullopt,
                                             std::vector<std::string>{"好"});
        alert->show();
        EXPECT_FALSE(key.press()) << "the alert holds the screen";
        // Still 1 from the first press: neither the press on the disabled button nor the one under
        // the alert reached the handler.
        EXPECT_EQ(asked, 1);
        // The alert has to be gone before the next key's round, or it would hold that round's
        // screen as well.
        alert->dismissWithClickedButtonIndex(0, false);
        ui::test::finishAnimations();
    }
}

TEST_F(NavigationTest, TheSystemsOwnTextsSpeakTheAppsLanguage) {
    // The empty title leaves the back button nothing to borrow from the screen below, so it falls
    // back to the system's own word.
    auto a = controller("");
    auto nav = ui::make<ui::NavigationController>(a);
    show(nav);
    nav->pushViewController(controller("详情"), false);
    EXPECT_EQ(nav->navigationBar()->backButton()->currentTitle(), std::optional<std::string>("返回"));

    auto search = ui::make<ui::SearchBar>(ui::Rect{0, 0, 320, 44});
    search->setShowsCancelButton(true, false);
    ASSERT_NE(search->cancelButton(), nullptr);
    EXPECT_EQ(search->cancelButton()->currentTitle(), std::optional<std::string>("取消"));
}

TEST_F(NavigationTest, TheBackTitleAndSystemItemsStayReadableOnAColouredBar) {
    const ui::Color green = ui::Color::rgb255(56, 204, 158);
    const ui::Color red = ui::Color::rgb255(200, 30, 30);
    // The colour is chosen in this order: the bar's own tint, then the appearance's tint, then a
    // colour picked from the ground. On a light or white ground that is the system blue, even with
    // a white title. On a coloured ground it is the title's colour, or black when none is set.
    struct Case {
        const char* what;
        std::optional<ui::Color> barImage;
        std::optional<ui::Color> titleColor;
        std::optional<ui::Color> barTint;
        std::optional<ui::Color> appearanceTint;
        ui::Color expected;
    };
    const Case cases[] = {
        {"the default light bar", {}, {}, {}, {}, ui::Color::systemBlue()},
        {"a white ground", ui::Color::white(), ui::Color::white(), {}, {}, ui::Color::systemBlue()},
        {"green with a white title", green, ui::Color::white(), {}, {}, ui::Color::white()},
        {"green with the default title", green, {}, {}, {}, ui::Color::black()},
        {"green with the bar's own tint", green, ui::Color::white(), red, {}, red},
        {"green with the appearance's tint", green, ui::Color::white(), {}, red, red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Assigned in every round, also when empty, because the appearance is shared by the whole
        // process: a tint from one case would otherwise colour the next. It is set before show(),
        // as bars take it when they enter the window.
        ui::NavigationBar::appearance().tintColor = c.appearanceTint;
        auto nav = ui::make<ui::NavigationController>(controller("A"));
        show(nav);
        auto bar = nav->navigationBar();
        if (c.barImage) bar->setBackgroundImage(ui::Image::filled({1, 1}, *c.barImage), ui::BarMetrics::Default);
        if (c.titleColor) {
            ui::TextAttributes attributes;
            attributes.foregroundColor = c.titleColor;
            bar->setTitleTextAttributes(attributes);
        }
        if (c.barTint) bar->setTintColor(c.barTint);
        auto b = controller("B");
        auto own = ui::Button::withType(ui::ButtonType::System);
        own->setTitle(std::string("自己"), ui::ControlState::Normal);
        own->setTitleColor(ui::Color::rgb255(1, 2, 3), ui::ControlState::Normal);
        own->setFrame({0, 0, 40, 30});
        b->navigationItem()->setRightBarButtonItems(
            {ui::BarButtonItem::withTitle("编辑", ui::BarButtonItemStyle::Plain, {}),
             ui::BarButtonItem::withCustomView(own)});
        nav->pushViewController(b, false);
        ASSERT_TRUE(bar->showsBackButton());
        EXPECT_EQ(bar->backButton()->currentTitleColor(), c.expected);
        // Index 0 is the item made from a title, whose view the system builds; index 1 is the
        // custom view. The cast gives null if that view is not a button, and the assertion stops
        // there before it is used.
        auto system = std::dynamic_pointer_cast<ui::Button>(b->navigationItem()->rightBarButtonItems()[0]->itemView());
        ASSERT_TRUE(system);
        EXPECT_EQ(system->currentTitleColor(), c.expected);
        EXPECT_EQ(own->currentTitleColor(), ui::Color::rgb255(1, 2, 3)) << "a custom view keeps its colours";
    }
}

TEST_F(NavigationTest, TitleViewIsCentredInTheBarAndTakesTaps) {
    auto a = controller("A");
    auto nav = ui::make<ui::NavigationController>(a);
    show(nav);
    auto titleView = ui::make<ui::Control>(ui::Rect{0, 0, 150, 44});
    int taps = 0;
    titleView->addTarget(ui::ControlEvent::TouchUpInside, [&taps](ui::Control&) { ++taps; });
    // Set after the stack is on screen, so the bar has to react to a change of the item it already
    // shows. The x of 85 below is (320 - 150) / 2.
    a->navigationItem()->setTitleView(titleView);
    EXPECT_EQ(titleView->superview(), nav->navigationBar());
    EXPECT_EQ(titleView->frame(), (ui::Rect{85, 0, 150, 44}));
    EXPECT_TRUE(nav->navigationBar()->titleLabel()->isHidden());
    EXPECT_TRUE(ui::test::tapReaches(titleView));
    EXPECT_EQ(taps, 1);
}

TEST_F(NavigationTest, TopViewTakesTheSpaceTheBarLeaves) {
    auto a = controller("A");
    auto nav = ui::make<ui::NavigationController>(a);
    show(nav);
    // From 7.0 the translucent bar lies over a screen that extends under it.
    EXPECT_EQ(nav->navigationBar()->frame(), (ui::Rect{0, 20, 320, 44}));
    EXPECT_EQ(a->view()->frame(), (ui::Rect{0, 0, 320, 568}));
    auto b = controller("B");
    b->setEdgesForExtendedLayout(ui::RectEdge::None);
    nav->pushViewController(b, false);
    // The bar ends at 20 + 44 = 64, which leaves 568 - 64 = 504 points for a screen that does not
    // extend under it.
    EXPECT_EQ(b->view()->frame(), (ui::Rect{0, 64, 320, 504}));
    // Hiding the bar lays the top screen out again at once, with no new push or appearance needed.
    nav->setNavigationBarHidden(true);
    EXPECT_TRUE(nav->navigationBar()->isHidden());
    EXPECT_EQ(b->view()->frame(), (ui::Rect{0, 0, 320, 568}));
}

// A screen that hides the bar in its viewWillAppear, under one that shows it: after an
// animated push or pop each takes the frame the bar leaves it when the slide ends, not the
// one the bar left before the incoming screen said what it wants.
TEST_F(NavigationTest, AScreenThatChangesTheBarAsItAppearsGetsTheFrameThatBarLeaves) {
    auto below = controller("Below");
    below->setEdgesForExtendedLayout(ui::RectEdge::None);
    // The callback is stored in the controller it refers to, so it holds a weak pointer: a strong
    // one would keep the controller alive for good.
    std::weak_ptr<LoggingController> weakBelow = below;
    below->onWillAppear = [weakBelow] {
        if (auto self = weakBelow.lock()) self->navigationController()->setNavigationBarHidden(true, true);
    };
    auto nav = ui::make<ui::NavigationController>(below);
    show(nav);
    ASSERT_EQ(below->view()->frame(), (ui::Rect{0, 0, 320, 568}));

    auto page = controller("Page");
    page->setEdgesForExtendedLayout(ui::RectEdge::None);
    std::weak_ptr<LoggingController> weakPage = page;
    page->onWillAppear = [weakPage] {
        if (auto self = weakPage.lock()) self->navigationController()->setNavigationBarHidden(false, true);
    };
    // The push starts with the bar hidden, and Page asks for the bar during its willAppear. A
    // frame fixed before that call would be the full 568 points and leave the top of the page
    // under the bar.
    nav->pushViewController(page, true);
    ui::test::finishAnimations();
    EXPECT_FALSE(nav->navigationBar()->isHidden());
    EXPECT_EQ(page->view()->frame(), (ui::Rect{0, 64, 320, 504}));

    // The bar's own back button pops, animated.
    nav->popViewController(true);
    // Going back runs Below's willAppear again, which hides the bar once more, so its frame must
    // grow from 504 points back to 568.
    ui::test::finishAnimations();
    EXPECT_TRUE(nav->navigationBar()->isHidden());
    EXPECT_EQ(below->view()->frame(), (ui::Rect{0, 0, 320, 568}));
}

TEST_F(NavigationTest, TabSwitchMovesAppearanceAndAsksTheDelegateOnlyForTaps) {
    auto a = controller("A");
    auto b = controller("B");
    auto tabs = ui::make<ui::TabBarController>();
    auto delegate = std::make_shared<TabDelegate>();
    tabs->setDelegate(delegate);
    tabs->setViewControllers({a, b});
    EXPECT_EQ(tabs->selectedIndex(), std::optional<std::size_t>(0));
    show(tabs);

    // A selection made in code moves the appearance just as a tap does, but the delegate isn't
    // asked.
    tabs->setSelectedIndex(1);
    EXPECT_EQ(log->take(),
              (NavigationCalls{"B.didLoad", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"}));
    EXPECT_EQ(delegate->asked, 0);
    EXPECT_EQ(b->tabBarController(), tabs);

    delegate->allow = false;
    // True here means that the tap landed on the tab, not that the tab was selected: the delegate
    // refuses, B stays selected and no appearance call is made.
    EXPECT_TRUE(ui::test::tapTab(0));
    EXPECT_EQ(tabs->selectedViewController(), b);
    EXPECT_TRUE(log->calls.empty());
    delegate->allow = true;
    EXPECT_TRUE(ui::test::tapTab(0));
    EXPECT_EQ(tabs->selectedViewController(), a);
    EXPECT_EQ(delegate->asked, 2);
    // Holds a single entry, for the accepted tap: neither the selection made in code nor the
    // refused tap is reported. The value 0 shows that the index had changed before the delegate
    // was told.
    EXPECT_EQ(delegate->selectedAfter, (std::vector<std::size_t>{0}));
    EXPECT_EQ(log->take(), (NavigationCalls{"B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"}));
    // The content view and the tab bar are the controller's two subviews.
    ASSERT_EQ(tabs->view()->subviews().size(), 2u);
    EXPECT_EQ(tabs->view()->subviews()[1], tabs->tabBar());
    EXPECT_EQ(a->view()->frame(), (ui::Rect{0, 0, 320, 568 - 49}));
}

// A tab switch puts on the dress of the screen the tab shows: a stack's top (its bar and the
// status bar), or a plain screen's status bar; a tap on a tab as much as a switch in code.
TEST_F(NavigationTest, ATabSwitchPutsTheShownScreensDressOn) {
    auto feed = controller("feed");
    feed->setDress({false, ui::StatusBarStyle::LightContent, false});
    auto circles = controller("circles");
    circles->setDress({true, ui::StatusBarStyle::Default, false});
    auto photo = controller("photo");
    // Sets nothing but the hidden status bar, to show that the empty parts leave what the previous
    // tab had put on.
    photo->setDress({std::nullopt, std::nullopt, true});
    auto feedStack = ui::make<ui::NavigationController>(feed);
    auto circlesStack = ui::make<ui::NavigationController>(circles);
    auto tabs = ui::make<ui::TabBarController>();
    tabs->setViewControllers({feedStack, circlesStack, photo});
    show(tabs);
    auto& application = ui::Application::shared();
    // Something else changed the status bar meanwhile (a picker's end, the launch).
    application.setStatusBarStyle(ui::StatusBarStyle::BlackOpaque);

    ASSERT_TRUE(ui::test::tapTab(1));
    EXPECT_EQ(application.statusBarStyle(), ui::StatusBarStyle::Default);
    EXPECT_TRUE(circlesStack->isNavigationBarHidden());
    // Undoes by hand a part of the dress that circles asked for, so the later return to this tab
    // shows that the dress is put on at every switch and not just the first time.
    circlesStack->setNavigationBarHidden(false);
    tabs->setSelectedIndex(0);
    EXPECT_EQ(application.statusBarStyle(), ui::StatusBarStyle::LightContent);
    EXPECT_FALSE(application.isStatusBarHidden());
    ASSERT_TRUE(ui::test::tapTab(2));
    EXPECT_TRUE(application.isStatusBarHidden());
    EXPECT_EQ(application.statusBarStyle(), ui::StatusBarStyle::LightContent) << "a part left unset stays";
    ASSERT_TRUE(ui::test::tapTab(1));
    EXPECT_TRUE(circlesStack->isNavigationBarHidden());
    EXPECT_FALSE(application.isStatusBarHidden());
}

TEST_F(NavigationTest, ReplacingTheTabsKeepsOrMovesTheSelection) {
    auto a = controller("A");
    auto b = controller("B");
    auto c = controller("C");
    auto tabs = ui::make<ui::TabBarController>();
    tabs->setViewControllers({a, b});
    tabs->setSelectedIndex(1);
    show(tabs);
    // B is found again by identity and sits at index 1 in both lists. As the shown screen does not
    // change, no appearance calls may be made.
    tabs->setViewControllers({c, b});  // the selected one stays selected at its new place
    EXPECT_EQ(tabs->selectedIndex(), std::optional<std::size_t>(1));
    EXPECT_TRUE(log->calls.empty());
    EXPECT_EQ(a->parentViewController(), nullptr);

    // B was at index 1, where C now stands. C was already a tab before but had not been shown, so
    // its view loads here, as didLoad at the head of the list shows.
    tabs->setViewControllers({a, c});  // the selected one leaves: the tab at its index shows
    EXPECT_EQ(tabs->selectedViewController(), c);
    EXPECT_EQ(log->take(),
              (NavigationCalls{"C.didLoad", "B.willDisappear", "C.willAppear", "B.didDisappear", "C.didAppear"}));
    EXPECT_EQ(b->view()->superview(), nullptr);
    EXPECT_EQ(tabs->tabBar()->items().size(), 2u);
    // C was selected at index 1, which a list of one tab doesn't have, so the selection falls back
    // to index 0.
    tabs->setViewControllers({a});  // no tab at that index: the first one
    EXPECT_EQ(tabs->selectedViewController(), a);
}

TEST_F(NavigationTest, TappingTheSelectedNavigationTabPopsItToItsRoot) {
    auto root = controller("root");
    auto nav = ui::make<ui::NavigationController>(root);
    auto tabs = ui::make<ui::TabBarController>();
    tabs->setViewControllers({nav, controller("other")});
    show(tabs);
    nav->pushViewController(controller("pushed"), false);
    EXPECT_TRUE(ui::test::tapTab(0));
    ui::test::finishAnimations();
    EXPECT_EQ(nav->viewControllers(), (Stack{root}));
}

TEST_F(NavigationTest, ScreenThatHidesTheBottomBarHidesTheTabBarWhilePushed) {
    auto root = controller("root");
    auto nav = ui::make<ui::NavigationController>(root);
    auto tabs = ui::make<ui::TabBarController>();
    tabs->setViewControllers({nav});
    show(tabs);
    auto content = tabs->contentView();
    EXPECT_EQ(content->frame().height(), 568 - 49);

    auto web = controller("web");
    web->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(web, false);
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    EXPECT_EQ(content->frame().height(), 568);
    nav->pushViewController(controller("deeper"), false);
    // The deeper screen did not ask for the bar to be hidden; it stays hidden because web, which
    // did ask, is still in the stack beneath.
    EXPECT_TRUE(tabs->tabBar()->isHidden());  // stays hidden above it

    // Takes web out of the stack along with the screen above it, so the bar returns and the
    // content shrinks back to 568 - 49 = 519 points.
    nav->popToRootViewController(false);
    EXPECT_FALSE(tabs->tabBar()->isHidden());
    EXPECT_EQ(content->frame().height(), 568 - 49);
}

TEST_F(NavigationTest, TabItemsShowImagesTitlesAndBadges) {
    auto a = controller("A");
    auto b = controller("B");
    ui::Image normal = ui::Image::filled({30, 30}, ui::Color::gray());
    ui::Image selected = ui::Image::filled({30, 30}, ui::Color::green());
    b->setTabBarItem(std::make_shared<ui::TabBarItem>("我的", normal, selected));
    auto tabs = ui::make<ui::TabBarController>();
    tabs->setViewControllers({a, b});
    show(tabs);
    auto bar = tabs->tabBar();
    EXPECT_EQ(bar->imageViewForItem(1)->image(), normal);
    EXPECT_EQ(bar->titleLabelForItem(1)->text(), "我的");
    // The badge's view is there even without a value and is merely hidden, so it can be asked for
    // at any time.
    EXPECT_TRUE(bar->badgeForItem(1)->isHidden());

    b->tabBarItem()->setBadgeValue("3");
    EXPECT_FALSE(bar->badgeForItem(1)->isHidden());
    // The text is searched for in what is on screen, so this shows that the badge can really be
    // seen and not just that its hidden flag is off.
    EXPECT_EQ(ui::test::findByText("3"), bar->badgeForItem(1));
    b->tabBarItem()->setBadgeValue(std::nullopt);
    EXPECT_EQ(ui::test::findByText("3"), nullptr);

    tabs->setSelectedIndex(1);
    EXPECT_EQ(bar->imageViewForItem(1)->image(), selected);
    // A view added to the bar by the app stays in front of the items.
    auto extraBadge = ui::make<ui::View>(ui::Rect{275, 0, 40, 20});
    bar->addSubview(extraBadge);
    // Changing an item makes the bar update its item views after the app's view was added. Were
    // they put back on top, they would cover the app's view.
    b->tabBarItem()->setImage(selected);
    EXPECT_EQ(bar->subviews().back(), extraBadge);
}

TEST_F(NavigationTest, TabBarInsideANavigationStackForwardsAppearanceToTheSelectedTop) {
    auto intro = controller("intro");
    auto rootNav = ui::make<ui::NavigationController>(intro);
    rootNav->setNavigationBarHidden(true);
    auto feed = controller("feed");
    auto tabNav = ui::make<ui::NavigationController>(feed);
    auto tabs = ui::make<ui::TabBarController>();
    tabs->setViewControllers({tabNav});
    show(rootNav);

    rootNav->pushViewController(tabs, false);
    // The tab bar controller and the inner stack pass the appearance down to the feed. The order
    // is that of a plain push: load, both will calls, then both did calls.
    EXPECT_EQ(log->take(), (NavigationCalls{"feed.didLoad", "intro.willDisappear", "feed.willAppear",
                                            "intro.didDisappear", "feed.didAppear"}));
    // A stack asked for its navigation controller gives the one around it, found through the tabs,
    // and not itself.
    EXPECT_EQ(tabNav->navigationController(), rootNav);
    EXPECT_EQ(ui::test::visibleNavigationController(), tabNav);
    EXPECT_EQ(ui::test::visibleViewController(), feed);
    EXPECT_EQ(ui::test::navigationStack(), (Stack{feed}));
}

TEST_F(NavigationTest, BarsTakeTheProcessWideAppearanceWhenTheyEnterTheWindow) {
    auto nav = ui::make<ui::NavigationController>(controller("A"));
    auto tabs = ui::make<ui::TabBarController>();
    tabs->setViewControllers({nav});
    // Set after the bars were made, as the app shell does.
    ui::Image barImage = ui::Image::filled({1, 1}, ui::Color::rgb255(56, 204, 158));
    ui::Image tabImage = ui::Image::filled({320, 49}, ui::Color::white());
    // The bars already exist at this point, so values copied when they were made would miss these.
    // They must be looked up no earlier than when the bars enter the window in show().
    ui::NavigationBar::appearance().backgroundImages[ui::BarMetrics::Default] = barImage;
    ui::TabBar::appearance().backgroundImage = tabImage;
    ui::TabBarItem::appearance().titleTextAttributes[ui::ControlState::Selected].foregroundColor = ui::Color::red();
    show(tabs);
    EXPECT_EQ(nav->navigationBar()->backgroundImage(ui::BarMetrics::Default), barImage);
    EXPECT_EQ(tabs->tabBar()->backgroundImage(), tabImage);
    EXPECT_EQ(tabs->tabBar()->titleLabelForItem(0)->textColor(), ui::Color::red());
    // A bar's own value wins over the appearance.
    auto own = ui::Image::filled({1, 1}, ui::Color::black());
    // Set after the appearance has been taken, and it replaces the appearance's image for this
    // bar.
    nav->navigationBar()->setBackgroundImage(own, ui::BarMetrics::Default);
    EXPECT_EQ(nav->navigationBar()->backgroundImage(ui::BarMetrics::Default), own);
}

TEST_F(NavigationTest, SwipeBackRecognizerExistsFromSeven) {
    auto nav = ui::make<ui::NavigationController>(controller("A"));
    ASSERT_TRUE(nav->interactivePopGestureRecognizer());
    nav->interactivePopGestureRecognizer()->setEnabled(false);
    EXPECT_FALSE(nav->interactivePopGestureRecognizer()->isEnabled());
    // The release is read when a stack is made, so the change has to come before the second one is
    // built.
    ui::Device::current().setSystemVersion("6.1");
    auto old = ui::make<ui::NavigationController>(controller("B"));
    EXPECT_EQ(old->interactivePopGestureRecognizer(), nullptr);
}

}  // namespace
