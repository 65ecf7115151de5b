/*
 * Checks the kit's base screen through small recording subclasses: when its hooks run, when it
 * holds its background picture, how it follows the keyboard and what teardown lets go. Screens
 * come from the controller<> factory, are mostly shown through the fixture's showInNavigation, and
 * have their logs read afterwards. Keyboard and notification centre are shared, so a test can post
 * a notification itself and reach the screen under test. The last tests cover the rotation answers
 * of the two navigation controllers and the finish button above the keyboard.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/NotificationCenter.h"
#include "kit/QVNavigation2Controller.h"
#include "kit/QVNavigationController.h"
#include "kit/QVViewController.h"
#include "kit/UIViewController+Custom.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/Button.h"
#include "ui/GeometryValue.h"
#include "ui/Image.h"
#include "ui/Keyboard.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"

namespace {

// A log of hook calls that the recording subclasses append to.
using ViewCallLog = std::vector<std::string>;

// Records what each hook saw when it ran.
class RecordingScreen : public QVViewController {
  public:
    // The lifecycle overrides call their base before they append, so they record the state after
    // the kit's own part of the hook, and a subclass's entry follows its parent's.
    ViewCallLog log;
    // This flag and the ones below start at the value the test does not expect, so a hook that
    // never ran cannot pass unnoticed.
    bool viewLoadedAtInitParams = true;
    bool backgroundAtInitLoadedView = false;
    bool backgroundAtBackAtInitLoadedView = false;
    bool tapRecognizerAtInitLoadedView = false;
    // Gets one entry per appearance; an unset entry means that the screen had no navigation
    // controller at that moment.
    std::vector<std::optional<bool>> barHiddenAtWillAppear;
    std::vector<std::pair<ui::Size, double>> shows;
    std::vector<std::pair<ui::Size, double>> hides;
    std::shared_ptr<ui::TextField> field;

    void initParams() override {
        QVViewController::initParams();
        log.push_back("initParams");
        viewLoadedAtInitParams = isViewLoaded();
    }
    void initLoadedView() override {
        QVViewController::initLoadedView();
        log.push_back("initLoadedView");
        backgroundAtInitLoadedView = getBackgroundImageView() != nullptr;
        backgroundAtBackAtInitLoadedView =
            !view()->subviews().empty() && view()->subviews().front() == getBackgroundImageView();
        tapRecognizerAtInitLoadedView = singleTapGR() != nullptr;
        // Exists from the first load of the view on. Before that it is null, so a test has to show
        // the screen before it uses the field.
        field = ui::make<ui::TextField>(ui::Rect{10, 10, 200, 30});
        view()->addSubview(field);
    }
    void willAppear() override {
        QVViewController::willAppear();
        log.push_back("willAppear");
        auto nav = navigationController();
        barHiddenAtWillAppear.push_back(nav ? std::optional<bool>(nav->isNavigationBarHidden()) : std::nullopt);
    }
    void keyboardWillShowWithSize(ui::Size size, double duration) override { shows.emplace_back(size, duration); }
    void keyboardWillHideWithSize(ui::Size size, double duration) override { hides.emplace_back(size, duration); }
    void removeNotification() override { log.push_back("removeNotification"); }

    // Having a recogniser and having it on the view are two things: the screen already has it
    // after loading, but it is attached only while the keyboard is up. The null test makes a
    // screen without one answer false.
    bool tapRecognizerAttached() {
        const auto& all = view()->gestureRecognizers();
        return singleTapGR() && std::find(all.begin(), all.end(), singleTapGR()) != all.end();
    }
};

// A second level of overrides, which shows that hooks run down a chain of subclasses and that the
// factories build the class they were asked for.
class DerivedScreen : public RecordingScreen {
  public:
    void initParams() override {
        RecordingScreen::initParams();
        log.push_back("derived:initParams");
    }
    void initLoadedView() override {
        RecordingScreen::initLoadedView();
        log.push_back("derived:initLoadedView");
    }
    void willAppear() override {
        RecordingScreen::willAppear();
        log.push_back("derived:willAppear");
    }
};

class PictureScreen : public QVViewController {
  public:
    static ui::Image picture() {
        // Built once and kept, so the picture the tests compare with is the one the override gave
        // to the screen.
        static const ui::Image image = ui::Image::filled({4, 4}, ui::Color::blue());
        return image;
    }
    ui::Image backgroundImage() const override { return picture(); }
};

class NoKeyboardScreen : public RecordingScreen {
  public:
    // Turns off the kit's keyboard handling, the two hooks as well as the tap recogniser.
    bool isSetUpForDismissKeyboard() const override { return false; }
};

class QVViewControllerTest : public tolvane::test::AppScreenTest {};

TEST_F(QVViewControllerTest, HooksRunAtConstructionLoadAndEveryAppearance) {
    auto screen = QVViewController::controller<DerivedScreen>();
    // A virtual call made inside a base constructor does not reach the overrides of a subclass.
    // Both entries being here means that the hook runs once the object is complete, so an override
    // may use its own members.
    EXPECT_EQ(screen->log, (ViewCallLog{"initParams", "derived:initParams"}));
    EXPECT_FALSE(screen->viewLoadedAtInitParams);
    EXPECT_EQ(screen->getBackgroundImageView(), nullptr);
    // Before the view exists the picture has nowhere to go, and is not kept for later.
    screen->setBackgroundImage(ui::Image::filled({2, 2}, ui::Color::red()));

    auto nav = showInNavigation(screen);
    EXPECT_EQ(screen->log, (ViewCallLog{"initParams", "derived:initParams", "initLoadedView", "derived:initLoadedView",
                                        "willAppear", "derived:willAppear"}));
    EXPECT_TRUE(screen->backgroundAtInitLoadedView);
    EXPECT_TRUE(screen->backgroundAtBackAtInitLoadedView);
    EXPECT_TRUE(screen->tapRecognizerAtInitLoadedView);
    EXPECT_TRUE(screen->getBackgroundImageView()->image().isNull());
    EXPECT_EQ(screen->getBackgroundImageView()->contentMode(), ui::ContentMode::ScaleAspectFill);
    EXPECT_EQ(screen->getBackgroundImageView()->frame(), screen->view()->bounds());
    // The navigation bar was already hidden when willAppear ran.
    EXPECT_EQ(screen->barHiddenAtWillAppear, (std::vector<std::optional<bool>>{true}));

    // Every appearance: back from a pushed screen.
    push(nav, QVViewController::controller<RecordingScreen>());
    nav->popViewController(true);
    settle();
    // Whole entries are compared, so the "derived:" lines do not add to the count. Two appearances
    // with a single load show that the view is kept while another screen covers it.
    EXPECT_EQ(std::count(screen->log.begin(), screen->log.end(), "willAppear"), 2);
    EXPECT_EQ(std::count(screen->log.begin(), screen->log.end(), "initLoadedView"), 1);

    screen->setBackgroundImage(ui::Image::filled({2, 2}, ui::Color::red()));
    EXPECT_FALSE(screen->getBackgroundImageView()->image().isNull());
}

TEST_F(QVViewControllerTest, TheBackgroundPictureFillsTheViewBehindTheContent) {
    auto screen = QVViewController::controller<PictureScreen>();
    showInNavigation(screen);
    auto background = screen->getBackgroundImageView();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->image(), PictureScreen::picture());
    EXPECT_EQ(background->frame(), screen->view()->bounds());
    // It follows the view's size.
    screen->view()->setFrame({0, 0, 320, 300});
    screen->view()->layoutIfNeeded();
    EXPECT_EQ(background->frame(), (ui::Rect{0, 0, 320, 300}));
    EXPECT_FALSE(background->isUserInteractionEnabled());
}

// The background picture is a screen of pixels: a screen covered by another holds none, and
// has it again as soon as it is back in the window, before the way back is drawn. A picture
// handed over is the caller's and stays.
TEST_F(QVViewControllerTest, TheBackgroundPictureIsHeldOnlyWhileTheScreenIsInTheWindow) {
    auto screen = QVViewController::controller<PictureScreen>();
    auto nav = showInNavigation(screen);
    auto background = screen->getBackgroundImageView();
    ASSERT_NE(background, nullptr);

    push(nav, QVViewController::controller<RecordingScreen>());
    // Has to hold first: if the covered view were still in the window, the missing picture below
    // would prove nothing.
    ASSERT_EQ(screen->view()->window(), nullptr);
    EXPECT_TRUE(background->image().isNull());

    nav->popViewController(true);
    // Checked before settle, while the pop is still to be animated. The picture has to return when
    // the view enters the window; waiting for the end of the transition would show an empty
    // background on the way back.
    ASSERT_NE(screen->view()->window(), nullptr);
    EXPECT_EQ(background->image(), PictureScreen::picture()) << "back before the pop's first frame";
    settle();
    EXPECT_EQ(background->image(), PictureScreen::picture());

    const ui::Image handed = ui::Image::filled({2, 2}, ui::Color::red());
    screen->setBackgroundImage(handed);
    push(nav, QVViewController::controller<RecordingScreen>());
    // The kit can ask backgroundImage() for its own picture again, but it has no source for one
    // that was handed over, so letting go of this one would lose it.
    EXPECT_EQ(background->image(), handed);
}

TEST_F(QVViewControllerTest, WillAppearRunsOutsideANavigationController) {
    auto screen = QVViewController::controller<RecordingScreen>();
    // As the window's root the screen has no navigation bar to hide, and the hook has to run all
    // the same.
    window->setRootViewController(screen);
    settle();
    EXPECT_EQ(screen->log, (ViewCallLog{"initParams", "initLoadedView", "willAppear"}));
    EXPECT_EQ(screen->barHiddenAtWillAppear, (std::vector<std::optional<bool>>{std::nullopt}));
}

TEST_F(QVViewControllerTest, FactoriesRunOnTheReceivingClass) {
    auto nav = QVViewController::navigationController<DerivedScreen>();
    ASSERT_EQ(nav->viewControllers().size(), 1u);
    auto root = std::dynamic_pointer_cast<DerivedScreen>(nav->viewControllers().front());
    ASSERT_NE(root, nullptr);
    // There is no initLoadedView entry: wrapping a screen in a navigation controller does not load
    // its view.
    EXPECT_EQ(root->log, (ViewCallLog{"initParams", "derived:initParams"}));
    // The instance's own navigationController() still answers.
    EXPECT_EQ(root->navigationController(), nav);
}

TEST_F(QVViewControllerTest, KeyboardHooksAndTapAnywhereWhileTheKeyboardIsUp) {
    auto screen = QVViewController::controller<RecordingScreen>();
    showInNavigation(screen);
    EXPECT_FALSE(screen->tapRecognizerAttached());

    // The hook has already run when beginEditing returns, so the entry can be read without waiting
    // for an animation.
    ASSERT_TRUE(ui::test::beginEditing(*screen->field));
    ASSERT_EQ(screen->shows.size(), 1u);
    EXPECT_EQ(screen->shows[0].first, (ui::Size{320, ui::Keyboard::kDefaultHeight}));
    EXPECT_EQ(screen->shows[0].second, ui::Keyboard::kAnimationDuration);
    EXPECT_TRUE(screen->tapRecognizerAttached());

    // A tap on the background ends editing; the keyboard goes and the recogniser with it.
    ui::test::tapAt({160, 400});
    EXPECT_FALSE(screen->field->isFirstResponder());
    ASSERT_EQ(screen->hides.size(), 1u);
    EXPECT_EQ(screen->hides[0].second, ui::Keyboard::kAnimationDuration);
    EXPECT_FALSE(screen->tapRecognizerAttached());

    // A notification without a frame or a duration reads as zero.
    foundation::NotificationCenter::defaultCenter().post(ui::kKeyboardWillShowNotification);
    ASSERT_EQ(screen->shows.size(), 2u);
    EXPECT_EQ(screen->shows[1].first, (ui::Size{0, 0}));
    EXPECT_EQ(screen->shows[1].second, 0);
}

TEST_F(QVViewControllerTest, WhileTheKeyboardIsUpATapOnATextInputEditsItAndATapElsewhereEndsEditing) {
    auto screen = QVViewController::controller<RecordingScreen>();
    showInNavigation(screen);
    // A text view of several lines, with a view of its own inside (as a placeholder or a
    // picture would be).
    auto box = ui::make<ui::TextView>(ui::Rect{10, 100, 300, 120});
    // Covers y 60 to 100 of the text view, so its point (150, 20) is (150, 80) there, away from
    // the first line and from the point tested at 45.
    auto inner = ui::make<ui::View>(ui::Rect{0, 60, 300, 40});
    box->addSubview(inner);
    screen->view()->addSubview(box);
    // Converting to a null view gives window coordinates, which is what tapAt takes.
    auto inWindow = [&](const std::shared_ptr<ui::View>& v, double x, double y) {
        return v->convertPointToView(ui::Point{x, y}, nullptr);
    };
    struct Case {
        const char* where;
        ui::Point at;
        std::shared_ptr<ui::View> edits;  // nullptr: the tap ends editing
    };
    const Case cases[] = {
        {"first line of the text view", inWindow(box, 150, 8), box},
        {"below its first line", inWindow(box, 150, 45), box},
        {"on a view inside it", inWindow(inner, 150, 20), box},
        {"the field", inWindow(screen->field, 100, 15), screen->field},
        {"the background", ui::Point{160, 420}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Editing the other input first, so the keyboard (and the recogniser) is up.
        const auto& other = c.edits == screen->field ? std::static_pointer_cast<ui::View>(box) : screen->field;
        // The other input is never the one the case expects to edit, or that case would pass even
        // if the tap did nothing. The conditional above makes a temporary shared_ptr<ui::View>,
        // which the const reference keeps alive until the end of this pass.
        ASSERT_TRUE(ui::test::beginEditing(*other));
        ASSERT_TRUE(screen->tapRecognizerAttached());
        ui::test::tapAt(c.at);
        // A tap on an input has to move the focus and leave the keyboard up. The recogniser sits
        // on the view that holds these inputs, so without an exception for them it would end the
        // editing that the tap is meant to start.
        if (c.edits) {
            EXPECT_TRUE(c.edits->isFirstResponder());
            EXPECT_TRUE(ui::Keyboard::shared().isVisible());
        } else {
            EXPECT_EQ(ui::test::firstResponder(), nullptr);
            EXPECT_FALSE(ui::Keyboard::shared().isVisible());
        }
    }
}

TEST_F(QVViewControllerTest, WithoutTheKeyboardSetUpThereAreNoHooksAndTeardownRunsRemoveNotification) {
    auto screen = QVViewController::controller<NoKeyboardScreen>();
    showInNavigation(screen);
    EXPECT_EQ(screen->singleTapGR(), nullptr);
    ASSERT_TRUE(ui::test::beginEditing(*screen->field));
    EXPECT_TRUE(screen->shows.empty());
    ui::test::endEditing();
    EXPECT_TRUE(screen->hides.empty());

    screen->teardown();
    screen->teardown();
    // teardown is called twice to show that the second call does not repeat the hook. A screen
    // with the keyboard set up does not get this call at all, as the next test shows.
    EXPECT_EQ(std::count(screen->log.begin(), screen->log.end(), "removeNotification"), 1);
}

TEST_F(QVViewControllerTest, WithTheKeyboardSetUpTeardownDropsEveryObservation) {
    auto screen = QVViewController::controller<RecordingScreen>();
    showInNavigation(screen);
    int own = 0;
    // The counter is captured by reference and has to outlive the observation; teardown drops the
    // observation while the counter still exists.
    screen->addObserver<RecordingScreen>("KIT_TEST_NOTE",
                                         [&own](RecordingScreen&, const foundation::Notification&) { own++; });
    foundation::NotificationCenter::defaultCenter().post("KIT_TEST_NOTE");
    EXPECT_EQ(own, 1);
    // One observation comes from this test, the other two from the screen's own set-up.
    EXPECT_EQ(screen->observationCount(), 3u);

    screen->teardown();
    EXPECT_EQ(screen->observationCount(), 0u);
    EXPECT_EQ(std::count(screen->log.begin(), screen->log.end(), "removeNotification"), 0);
    foundation::NotificationCenter::defaultCenter().post("KIT_TEST_NOTE");
    EXPECT_EQ(own, 1);
    // Raising the keyboard after teardown shows that the screen's own observations are gone as
    // well, not just the one added here.
    ASSERT_TRUE(ui::test::beginEditing(*screen->field));
    EXPECT_TRUE(screen->shows.empty());
}

TEST_F(QVViewControllerTest, ObserversDoNotKeepTheScreenAlive) {
    std::weak_ptr<RecordingScreen> watch;
    {
        auto screen = QVViewController::controller<RecordingScreen>();
        // Asking for the view makes it load, so the set-up done at loading has run before the
        // screen is let go. The weak pointer does not own the screen, so the end of this block
        // drops the test's last strong reference.
        screen->view();
        watch = screen;
    }
    EXPECT_TRUE(watch.expired());
    // Its observations went with it.
    EXPECT_EQ(foundation::NotificationCenter::defaultCenter().observerCount(ui::kKeyboardWillShowNotification), 0u);
}

// A screen that turns, as the video player does.
class TurningScreen : public ui::ViewController {};

TEST_F(QVViewControllerTest, KitScreensStayPortraitAndNavigationControllersAnswerForTheirTop) {
    auto screen = QVViewController::controller<RecordingScreen>();
    EXPECT_FALSE(screen->shouldAutorotate());
    EXPECT_EQ(screen->supportedInterfaceOrientations(), 2u);
    EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
    EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));

    auto kitNav = ui::make<QVNavigationController>(screen);
    EXPECT_FALSE(kitNav->shouldAutorotate());
    EXPECT_EQ(kitNav->supportedInterfaceOrientations(), 2u);
    // Pushed without animation, so it is on top at once. The same controller now has to answer
    // differently, which shows that it asks its top screen each time and does not keep the answer
    // of its root.
    kitNav->pushViewController(ui::make<TurningScreen>(), false);
    EXPECT_TRUE(kitNav->shouldAutorotate());
    EXPECT_EQ(kitNav->supportedInterfaceOrientations(), ui::InterfaceOrientationMask::AllButUpsideDown);

    auto second = ui::make<QVNavigation2Controller>(ui::make<TurningScreen>());
    EXPECT_TRUE(second->shouldAutorotate());
    // With no screen on top there is nobody to ask, so the answers are no rotation and an empty
    // mask.
    auto empty = ui::make<QVNavigationController>();
    EXPECT_FALSE(empty->shouldAutorotate());
    EXPECT_EQ(empty->supportedInterfaceOrientations(), 0u);
    auto empty2 = ui::make<QVNavigation2Controller>();
    EXPECT_EQ(empty2->supportedInterfaceOrientations(), 0u);
}

TEST_F(QVViewControllerTest, FinishButtonSitsAboveTheKeyboardAndGoesWithIt) {
    // With the kit's own keyboard handling turned off, the tap recogniser cannot be what ends the
    // editing here, which leaves the finish button.
    auto screen = QVViewController::controller<NoKeyboardScreen>();
    showInNavigation(screen);
    UIViewControllerCustom::configKeyboard(*screen);
    UIViewControllerCustom::configKeyboard(*screen);  // registered again, not twice

    // Looks among the direct children of the window, so a button placed inside the screen's view
    // would not count. It looks for the current button alone, which is why a replaced one is
    // checked through its superview below.
    auto countButtons = [&] {
        return std::count_if(window->subviews().begin(), window->subviews().end(),
                             [](const auto& v) { return v == UIViewControllerCustom::currentFinishButton(); });
    };
    ASSERT_TRUE(ui::test::beginEditing(*screen->field));
    auto button = UIViewControllerCustom::currentFinishButton();
    ASSERT_NE(button, nullptr);
    const ui::Rect keyboard = ui::Keyboard::shared().shownFrame();
    // The button is 24 square and keeps 1 point of distance: its right edge is at width - 25 + 24
    // = width - 1, and its bottom edge is 1 above the top of the keyboard.
    EXPECT_EQ(button->frame(), (ui::Rect{keyboard.size.width - 25, keyboard.origin.y - 25, 24, 24}));
    EXPECT_EQ(countButtons(), 1);

    // A second did-show without a hide leaves one button.
    foundation::NotificationCenter::defaultCenter().post(
        ui::kKeyboardDidShowNotification, {},
        foundation::Value{{ui::kKeyboardFrameEndUserInfoKey, ui::GeometryValue::withRect(keyboard)}});
    // The new button takes the place of the old one, which has to leave the window; otherwise it
    // would stay on the screen after the keyboard has gone.
    EXPECT_NE(UIViewControllerCustom::currentFinishButton(), button);
    EXPECT_EQ(button->superview(), nullptr);
    EXPECT_EQ(countButtons(), 1);

    ui::test::tap(UIViewControllerCustom::currentFinishButton());
    EXPECT_FALSE(screen->field->isFirstResponder());
    // currentFinishButton() still returns the button after it has been taken away, so whether it
    // is on the screen has to be read from its superview and not from a null pointer.
    EXPECT_EQ(UIViewControllerCustom::currentFinishButton()->superview(), nullptr);
}

}  // namespace
