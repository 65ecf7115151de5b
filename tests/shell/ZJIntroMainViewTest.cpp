// The landing view as a signed-out user meets it: the button layout of each channel type
// on both screen heights, the intro pages turning by themselves and by hand, and the
// choices reported to the delegate, register through the teacher-or-parent overlay.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/AppHome.h"
#include "foundation/Json.h"
#include "foundation/test/ConfigAccess.h"
#include "shell/IntroMainViewDelegate.h"
#include "shell/ZJIntroMainView.h"
#include "shell/ZJIntroView.h"
#include "shell/ZJUserStatusView.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/Device.h"
#include "ui/ScrollView.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"
#include "widgets/ExtendedPageControl.h"

namespace {

// Builds the landing view in a 320-point-wide window and checks its button frames, pictures,
// current page and reported choices. makeLanding() replaces the view from the previous call, and
// page(), pageView() and overlayShown() read the state of the current one through its carousel and
// overlay. Taps end in the recording delegate, which turns the callbacks into short strings, so
// one comparison covers which choices came and in what order. The delegate lives as long as the
// fixture, so its calls pile up over several taps until a test clears them.
class IntroMainViewRecordingDelegate : public IntroMainViewDelegate {
  public:
    void introMainViewClickZEZLogin() override { calls.push_back("zez"); }
    void introMainViewClickZJLogin() override { calls.push_back("login"); }
    void introMainViewClickZJNewVersionTaste() override { calls.push_back("taste"); }
    // The flag becomes part of the text, so a mixed-up teacher and parent fails the comparison.
    void introMainViewDidClickRegisterIsTeacher(bool isTeacher) override {
        calls.push_back(isTeacher ? "register teacher" : "register parent");
    }
    std::vector<std::string> calls;
};

class ZJIntroMainViewTest : public tolvane::test::AppScreenTest {
  protected:
    // A landing view filling the window as the root screen shows it, on a screen of
    // `screenHeight` points.
    std::shared_ptr<ZJIntroMainView> makeLanding(double screenHeight = 568, bool withDelegate = true) {
        // Screen and window get their size before the view is made, because pictures and button
        // places depend on the height and a loop may have left the other one set.
        ui::Device::current().setScreenSize({320, screenHeight});
        window->setFrame({0, 0, 320, screenHeight});
        if (!host) host = addHostView();
        // The host is kept between calls, so the old view has to go first; otherwise two landing
        // views would lie on top of each other.
        if (landing) landing->removeFromSuperview();
        landing = QVBaseView::viewWithFrame<ZJIntroMainView>(ui::Rect{0, 0, 320, screenHeight});
        if (withDelegate) landing->setDelegate(delegate);
        // Called after the frame and the delegate are set and before the view enters the window;
        // the tests rely on this order for each view they build.
        landing->prepared();
        host->addSubview(landing);
        settle();
        return landing;
    }
    long page() const { return landing->carouselView()->swipe()->currentPage(); }
    // Null when there is no view at the index or it is of another type, so callers assert on the
    // result before using it.
    std::shared_ptr<ZJIntroView> pageView(long index) const {
        return std::dynamic_pointer_cast<ZJIntroView>(landing->carouselView()->swipe()->itemViewAtIndex(index));
    }
    // Looks at the superview, since the view keeps its overlay after closing it and a non-null
    // statusView() alone does not mean it is on show.
    bool overlayShown() const {
        const auto& overlay = landing->statusView();
        return overlay && overlay->superview().get() == landing.get();
    }
    // Has to run before makeLanding(), so that the new view is built under the new channel. The
    // reset comes after the write, so that settings read earlier do not hide the new file. Mode
    // 0600 lets only the owner read and write it.
    void useChannel(const std::string& channel) {
        const foundation::Value config{{"channel", channel}};
        foundation::writeFileAtomically(foundation::AppHome::root() / "config.json",
                                        foundation::toJson(config).value_or("{}"), 0600);
        foundation::test::ConfigAccess::reset();
    }

    std::shared_ptr<ui::View> host;
    std::shared_ptr<ZJIntroMainView> landing;
    // Held here for the whole test, so it stays alive whatever kind of reference the view keeps.
    std::shared_ptr<IntroMainViewRecordingDelegate> delegate = std::make_shared<IntroMainViewRecordingDelegate>();
};

// Where a button shows, or that it does not.
using Place = std::optional<ui::Rect>;

TEST_F(ZJIntroMainViewTest, EachChannelTypeShowsItsButtonsOnBothScreenHeights) {
    struct Case {
        double screenHeight;
        long channelType;
        Place registerBtn, loginBtn, zezBtn, tasteBtn;
    };
    // An empty place stands for a hidden button. The rows share one grid: register ends at 25 +
    // 130 = 155, login starts 10 further at 165 and ends at 295, which is also where the
    // 270-point-wide buttons end. With type 2 on 568 points, 450 + 45 + 10 gives 505 for the lower
    // button.
    const Place none;
    const Case cases[] = {
        // App store: register and login low on the screen.
        {568, 0, ui::Rect{25, 480, 130, 45}, ui::Rect{165, 480, 130, 45}, none, none},
        {480, 0, ui::Rect{25, 392, 130, 45}, ui::Rect{165, 392, 130, 45}, none, none},
        // The outside platform's builds: only its sign-in, where the try-out button sits.
        {568, 1, none, none, ui::Rect{25, 480, 270, 45}, none},
        {480, 1, none, none, ui::Rect{25, 392, 270, 45}, none},
        // Every other build: register and login, the platform's sign-in 10 points below.
        {568, 2, ui::Rect{25, 450, 130, 45}, ui::Rect{165, 450, 130, 45}, ui::Rect{25, 505, 270, 45}, none},
        {480, 2, ui::Rect{25, 360, 130, 45}, ui::Rect{165, 360, 130, 45}, ui::Rect{25, 415, 270, 45}, none},
        // After an update: only the try-out button.
        {568, 3, none, none, none, ui::Rect{25, 480, 270, 45}},
        {480, 3, none, none, none, ui::Rect{25, 392, 270, 45}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.channelType << " on " << c.screenHeight);
        makeLanding(c.screenHeight);
        // Set on a view that already has its starting layout, so each case also checks that
        // buttons of that layout which do not belong to the new type are hidden.
        landing->setChannelType(c.channelType);
        EXPECT_EQ(landing->channelType(), c.channelType);
        // Register last: its overlay covers the others.
        const std::pair<std::shared_ptr<ui::Button>, Place> buttons[] = {
            {landing->zjLoginButton(), c.loginBtn},
            {landing->zezLoginButton(), c.zezBtn},
            {landing->zjVersionTasteButton(), c.tasteBtn},
            {landing->zjRegisterButton(), c.registerBtn},
        };
        for (const auto& [button, place] : buttons) {
            EXPECT_EQ(!button->isHidden(), place.has_value());
            if (place) {
                EXPECT_EQ(button->frame(), *place);
                // A right frame does not prove that the button can be used; the tap also fails to
                // arrive if another view lies over it.
                EXPECT_TRUE(ui::test::tapReaches(button));
            }
        }
    }
}

TEST_F(ZJIntroMainViewTest, StartsInTheOtherLayoutAndKeepsItsLayoutForUnknownTypes) {
    makeLanding();
    EXPECT_EQ(landing->channelType(), 2);
    EXPECT_FALSE(landing->zjRegisterButton()->isHidden());
    EXPECT_FALSE(landing->zezLoginButton()->isHidden());

    landing->setChannelType(3);
    // The unknown number is stored and reported back, but the buttons stay as type 3 left them.
    landing->setChannelType(7);
    EXPECT_EQ(landing->channelType(), 7);
    EXPECT_FALSE(landing->zjVersionTasteButton()->isHidden()) << "still the try-out layout";
    EXPECT_TRUE(landing->zjRegisterButton()->isHidden());

    // The buttons stay pinned to the bottom when the view grows.
    landing->setChannelType(2);
    landing->setFrame({0, 0, 320, 600});
    // The distance to the bottom edge is what stays fixed: 568 - 450 = 118, so at a height of 600
    // the button starts at 482.
    EXPECT_DOUBLE_EQ(600 - landing->zjRegisterButton()->frame().minY(), 568 - 450.0);
}

TEST_F(ZJIntroMainViewTest, ButtonPicturesFollowTheBuildsChannel) {
    struct Case {
        const char* channel;
        const char* registerNormal;
        const char* registerHighlighted;  // nullptr: none
        const char* zezNormal;
        const char* zezHighlighted;
    };
    const Case cases[] = {
        {"elseiOS", "btn_register_normal_4s", "btn_register_HL_4s", "btn_zezLogin_normal_4s", "btn_zezLogin_HL_4s"},
        {"xxtnq", "btn_zez_zjRegister_nor", nullptr, "btn_zez_zezLogin_nor", "btn_zez_zezLogin_HL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        // Each channel needs a new landing view, made after the switch.
        useChannel(c.channel);
        makeLanding();
        const auto& reg = landing->zjRegisterButton();
        // Without this check a missing picture could pass, as a null image on both sides would
        // compare equal.
        ASSERT_TRUE(ui::Image::named(c.registerNormal));
        EXPECT_EQ(reg->backgroundImageForState(ui::ControlState::Normal), ui::Image::named(c.registerNormal));
        // When the channel has no highlighted picture, asking for that state is expected to give
        // the normal one.
        EXPECT_EQ(reg->backgroundImageForState(ui::ControlState::Highlighted),
                  c.registerHighlighted ? ui::Image::named(c.registerHighlighted)
                                        : reg->backgroundImageForState(ui::ControlState::Normal));
        const auto& zez = landing->zezLoginButton();
        EXPECT_EQ(zez->backgroundImageForState(ui::ControlState::Normal), ui::Image::named(c.zezNormal));
        EXPECT_EQ(zez->backgroundImageForState(ui::ControlState::Highlighted), ui::Image::named(c.zezHighlighted));
        // The try-out button is the same in every build.
        EXPECT_EQ(landing->zjVersionTasteButton()->backgroundImageForState(ui::ControlState::Normal),
                  ui::Image::named("btn_taste_narmal_4s"));
    }
}

TEST_F(ZJIntroMainViewTest, PagesAndDotsFollowTheScreenHeight) {
    for (const double height : {568.0, 480.0}) {
        SCOPED_TRACE(height);
        makeLanding(height);
        // Picture names count from 1 and end in the screen's suffix: page index 1 is "intro2_5" at
        // 568 points and "intro2_4s" at 480.
        const std::string suffix = height > 480 ? "_5" : "_4s";
        EXPECT_EQ(landing->carouselView()->frame(), (ui::Rect{0, 0, 320, height}));
        for (long i = 0; i < 3; ++i) {
            // A duration of 0 puts the page in place at once, without moving the clock.
            landing->carouselView()->swipe()->scrollToPage(i, 0);
            auto shown = pageView(i);
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->index(), i);
            const ui::Image expected = ui::Image::named("intro" + std::to_string(i + 1) + suffix);
            ASSERT_TRUE(expected);
            EXPECT_EQ(shown->backgroundImageView()->image(), expected);
            EXPECT_EQ(shown->frame().size, (ui::Size{320, height}));
        }
        const auto& dots = landing->carouselView()->page();
        EXPECT_EQ(dots->numberOfPages(), 3);
        // Both places lie above the register button of the starting layout: 425 against 450, and
        // 333 against 360.
        EXPECT_DOUBLE_EQ(dots->frame().minY(), height > 480 ? 425 : 333);
        EXPECT_EQ(dots->pageIndicatorImage(), ui::Image::named("page_point1"));
        EXPECT_EQ(dots->currentPageIndicatorImage(), ui::Image::named("page_point2"));
    }
}

// A page's picture is a screen of pixels: the landing view under the tabs (out of the window
// for as long as someone is signed in) holds none, and shows it again when it comes back.
TEST_F(ZJIntroMainViewTest, PagesHoldTheirPictureOnlyInAWindow) {
    makeLanding();
    landing->carouselView()->swipe()->scrollToPage(1, 0);
    auto shown = pageView(1);
    ASSERT_NE(shown, nullptr);
    const ui::Image expected = ui::Image::named("intro2_5");
    ASSERT_TRUE(expected);
    EXPECT_EQ(shown->backgroundImageView()->image(), expected);

    // The fixture and the local pointer still hold the views, so the page can be examined outside
    // the window and the same landing view put back later.
    landing->removeFromSuperview();
    EXPECT_TRUE(shown->backgroundImageView()->image().isNull());
    // A page given its index out of the window takes no picture either.
    shown->setIndex(2);
    EXPECT_TRUE(shown->backgroundImageView()->image().isNull());

    host->addSubview(landing);
    settle();
    // The index set while outside was kept, so the page comes back with the third picture and not
    // with the second one it had before.
    EXPECT_EQ(shown->backgroundImageView()->image(), ui::Image::named("intro3_5"));
}

TEST_F(ZJIntroMainViewTest, CarouselWaitsUntilResumedThenTurnsEveryFourSeconds) {
    makeLanding();
    // 20 seconds would be five turns, and five turns over three pages end on page 2, so a carousel
    // that was running could not pass by coming round to 0.
    advance(20);
    EXPECT_EQ(page(), 0) << "still until the root screen is on screen";

    landing->resumeTimer();
    // 3.9 and then 0.2 seconds close in on the turn at 4 from both sides. The later steps of 4
    // land at 8.1 and 12.1, again just after a turn.
    advance(3.9);
    EXPECT_EQ(page(), 0);
    advance(0.2);
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(landing->carouselView()->page()->displayedPage(), 1);
    advance(4);
    EXPECT_EQ(page(), 2);
    advance(4);
    EXPECT_EQ(page(), 0) << "after the last page the first";

    landing->pauseTimer();
    // Again long enough for five turns, which would end on page 2 if the pause had not held.
    advance(20);
    EXPECT_EQ(page(), 0);

    // A finger turns the pages too, and the dots follow.
    ASSERT_TRUE(ui::test::dragScroll(*landing->carouselView()->swipe()->scrollView(), {{100, 0}, {320, 0}}));
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(landing->carouselView()->page()->displayedPage(), 1);
}

TEST_F(ZJIntroMainViewTest, EachButtonReportsItsChoice) {
    makeLanding();
    ui::test::tap(landing->zjLoginButton());
    ui::test::tap(landing->zezLoginButton());
    // The try-out button is hidden in the starting layout, so the type has to change before it can
    // be tapped.
    landing->setChannelType(3);
    ui::test::tap(landing->zjVersionTasteButton());
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"login", "zez", "taste"}));
    EXPECT_FALSE(landing->statusView()) << "the overlay is made on the first register tap";
}

TEST_F(ZJIntroMainViewTest, RegisterAsksTeacherOrParentFirst) {
    makeLanding();
    ui::test::tap(landing->zjRegisterButton());
    ASSERT_TRUE(overlayShown());
    // Kept to check further down that later taps bring back this same object.
    const auto overlay = landing->statusView();
    EXPECT_EQ(overlay->frame(), landing->bounds());
    EXPECT_TRUE(delegate->calls.empty());

    // The dark ground outside the panel closes it without an answer.
    ui::test::tapAt({10, 10});
    // The overlay leaves the view only when its fade is over, so the clock has to move before it
    // counts as closed.
    advance(ZJUserStatusView::kFadeDuration);
    EXPECT_FALSE(overlayShown());
    EXPECT_TRUE(delegate->calls.empty());

    // Pairs a button getter with the text expected from the delegate. A pointer to member lets one
    // loop body serve both buttons.
    struct Case {
        std::shared_ptr<ui::Button> (ZJUserStatusView::*button)() const;
        const char* reported;
    };
    for (const Case c : {Case{&ZJUserStatusView::teacherBtn, "register teacher"},
                         Case{&ZJUserStatusView::parentsBtn, "register parent"}}) {
        SCOPED_TRACE(c.reported);
        // Drops the answer of the previous round, so the comparison below sees this round's alone.
        delegate->calls.clear();
        ui::test::tap(landing->zjRegisterButton());
        ASSERT_TRUE(overlayShown());
        EXPECT_EQ(landing->statusView(), overlay) << "one overlay, made once";
        // The outer parentheses are needed: a call binds tighter than .*, so without them the
        // compiler would try to call c.button itself.
        ASSERT_TRUE(ui::test::tapReaches((*overlay.*c.button)()));
        // Checked before the clock moves: the answer is reported at the tap and does not wait for
        // the fade.
        EXPECT_EQ(delegate->calls, (std::vector<std::string>{c.reported}));
        advance(ZJUserStatusView::kFadeDuration);
        EXPECT_FALSE(overlayShown());
    }
}

// The taps must simply do no harm. The overlay belongs to the view itself, so it still opens and
// closes with nobody to report to. The recording delegate exists but was not handed over, so its
// list has to stay empty.
TEST_F(ZJIntroMainViewTest, WithoutADelegateTheButtonsDoNothing) {
    makeLanding(568, false);
    ui::test::tap(landing->zjLoginButton());
    ui::test::tap(landing->zezLoginButton());
    ui::test::tap(landing->zjRegisterButton());
    ASSERT_TRUE(overlayShown());
    ui::test::tap(landing->statusView()->teacherBtn());
    advance(ZJUserStatusView::kFadeDuration);
    EXPECT_FALSE(overlayShown());
    landing->setChannelType(3);
    ui::test::tap(landing->zjVersionTasteButton());
    EXPECT_TRUE(delegate->calls.empty());
}

// The carousel timer is not resumed here, so pages change only where the test moves them and the
// pictures do not depend on timing.
TEST_F(ZJIntroMainViewTest, Pictures) {
    makeLanding();
    for (long i = 0; i < 3; ++i) {
        landing->carouselView()->swipe()->scrollToPage(i, 0);
        settle();
        snapshot("ZJIntroMainView_page" + std::to_string(i + 1));
    }
    // Back to the first page, so the pictures by type differ in their buttons and not in the page
    // behind them. Type 2 is left out of the loop because the page pictures above already show
    // that layout.
    landing->carouselView()->swipe()->scrollToPage(0, 0);
    for (const long type : {0L, 1L, 3L}) {
        landing->setChannelType(type);
        settle();
        snapshot("ZJIntroMainView_type" + std::to_string(type));
    }
    // The loop ends on type 3, which hides the register button, so the layout must change back
    // before the tap that opens the overlay.
    landing->setChannelType(2);
    ui::test::tap(landing->zjRegisterButton());
    settle();
    snapshot("ZJIntroMainView_register");
}

}  // namespace
