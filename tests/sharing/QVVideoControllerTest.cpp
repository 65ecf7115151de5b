/*
 * Drives the video screen the way a user does, presented in its own navigation controller over a
 * plain root, with the clock moved by hand. Each test opens it through openPlayer, then advances
 * time, turns the device or presses the back button, and reads the result from the player's log of
 * calls, its view's frame and the header. Time matters throughout: the player's view appears only
 * after 0.3 seconds, so tests about its frame advance that far first, and the wait for a network
 * video ends at twenty seconds. Tests that open several players close each one and settle before
 * the next, because all are presented from the same root.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kit/QVNavigationController.h"
#include "kit/QVViewController.h"
#include "services/MoviePlayer.h"
#include "sharing/QVVideoController.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/AnimationLog.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Device.h"
#include "widgets/ProgressPrompt.h"

namespace {

namespace MovieLoadState = services::MovieLoadState;
using services::MoviePlayer;
using ui::InterfaceOrientation;

// A network address on purpose: the twenty-second wait applies to it, while a file address is
// exempt.
constexpr const char* kVideoUrl = "http://video.example.com/v/1.mp4";

// The root is built by its member initialiser, which runs before the constructor body, so show()
// receives a finished controller. The navigation controller is kept here as a strong reference; a
// test that wants the screen destroyed must reset it as well as its own pointer.
class QVVideoControllerTest : public tolvane::test::AppScreenTest {
  protected:
    QVVideoControllerTest() { show(root); }

    // Made, given its title and address, wrapped and presented as the circle post detail
    // does. The clock is not moved.
    std::shared_ptr<QVVideoController> openPlayer(const std::string& url = kVideoUrl) {
        auto video = QVViewController::controller<QVVideoController>();
        video->setNavTitle("春游视频");
        // Set before presenting, because the appearance is what hands the address to the player.
        video->setVideoUrl(url);
        nav = ui::make<QVNavigationController>(video);
        present(nav);
        return video;
    }
    // Null when the header has no left item or its first one is not a button, so callers can
    // assert on the result.
    static std::shared_ptr<ui::Button> backButton(const QVVideoController& video) {
        const auto& items = video.getQVHeaderView()->leftItems();
        return items.empty() ? nullptr : std::dynamic_pointer_cast<ui::Button>(items.front());
    }
    // Null as long as the screen has made no prompt, which is how the tests check that no time-out
    // was shown.
    static std::shared_ptr<widgets::ProgressPrompt> promptOf(const QVVideoController& video) {
        return video.promt() ? video.promt()->hud() : nullptr;
    }
    // The calls logged after the first `from` ones. A start beyond the end is clamped to the size
    // and gives an empty list, so with four calls logged, 4 and 9 both return nothing.
    static std::vector<std::string> callsSince(const MoviePlayer& player, std::size_t from) {
        const auto& calls = player.calls();
        return {calls.begin() + static_cast<long>(std::min(from, calls.size())), calls.end()};
    }

    std::shared_ptr<ui::ViewController> root = ui::make<ui::ViewController>();
    std::shared_ptr<QVNavigationController> nav;
};

TEST_F(QVVideoControllerTest, BuildsThePlayerWithItsOverlayAndStartsItOnAppearance) {
    auto video = openPlayer();
    auto player = video->moviePlayer();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->view()->superview(), video->view());
    EXPECT_EQ(player->delegate().get(), static_cast<services::MoviePlayerDelegate*>(video.get()));
    EXPECT_EQ(video->view()->backgroundColor(), ui::Color::black());

    ASSERT_TRUE(player->controls());
    const services::MovieControls& c = *player->controls();
    EXPECT_EQ(c.style, 2);
    EXPECT_EQ(c.barColor, ui::Color::withWhite(1, 0.5));
    EXPECT_EQ(c.fadeDelay, 2);
    EXPECT_EQ(c.barHeight, 66);
    EXPECT_EQ(c.seekRate, 10);

    // The log is compared whole, so order counts: the player is stopped before it gets the
    // address, and prepared before it plays.
    EXPECT_EQ(player->calls(),
              (std::vector<std::string>{"stop", std::string("contentURL ") + kVideoUrl, "prepareToPlay", "play"}));
    EXPECT_EQ(player->playbackState(), services::MoviePlaybackState::Playing);
    EXPECT_EQ(video->navTitleLabel()->text(), "春游视频");
    EXPECT_EQ(video->navTitleLabel()->font().pointSize(), 17);

    auto back = backButton(*video);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->bounds().width(), 50) << "the bar sets the height of its items";
    EXPECT_EQ(back->buttonType(), ui::ButtonType::Custom);
    EXPECT_TRUE(back->hasActions(ui::ControlEvent::TouchDown));
    EXPECT_FALSE(back->hasActions(ui::ControlEvent::TouchUpInside));

    // Every appearance starts the player again from the address.
    video->setVideoUrl("http://video.example.com/v/2.mp4");
    // Covering the screen and uncovering it again produces a second appearance. The count is taken
    // while it is covered, so calls made on the way out are left out of the comparison.
    nav->presentViewController(ui::make<ui::ViewController>(), true);
    settle();
    const std::size_t before = player->calls().size();
    nav->dismissViewController(true);
    settle();
    EXPECT_EQ(
        callsSince(*player, before),
        (std::vector<std::string>{"stop", "contentURL http://video.example.com/v/2.mp4", "prepareToPlay", "play"}));
}

TEST_F(QVVideoControllerTest, ThePlayerStaysInvisibleForAMomentThenFadesInBelowTheHeader) {
    auto video = openPlayer();
    auto playerView = video->moviePlayer()->view();
    EXPECT_EQ(playerView->alpha(), 0);
    EXPECT_EQ(video->defaultFrame(), ui::Rect(0, 64, 320, 568 - 64));
    // Drops the animations of the presentation, so that the single fade expected below is the
    // player's own.
    ui::AnimationLog::shared().clear();

    advance(0.29);
    EXPECT_EQ(playerView->alpha(), 0);
    // 0.29 + 0.01 reaches the 0.3 second wait exactly. The alpha reads 1 at once, although the
    // fade that starts here lasts another 0.3 seconds: it is the final value, not the one on
    // screen.
    advance(0.01);
    EXPECT_EQ(playerView->alpha(), 1);
    EXPECT_EQ(playerView->frame(), ui::Rect(0, 64, 320, 568 - 64));
    auto fades = ui::AnimationLog::shared().forView(playerView.get());
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_TRUE(fades[0].touched(playerView.get(), "alpha"));
    EXPECT_EQ(fades[0].duration, 0.3);
    EXPECT_EQ(fades[0].delay, 0);
}

TEST_F(QVVideoControllerTest, TheHeaderHeightFollowsTheSystemRelease) {
    struct Case {
        const char* version;
        double header;
    };
    // The header takes 64 points on 7.0 and 8.0 but 44 on 6.1, which leaves the player 568 - 64 =
    // 504 or 568 - 44 = 524 points of height.
    for (const Case& c : {Case{"7.0", 64}, Case{"8.0", 64}, Case{"6.1", 44}}) {
        SCOPED_TRACE(c.version);
        // Set before the screen is made, so whatever it derives from the release sees this case's
        // version.
        ui::Device::current().setSystemVersion(c.version);
        auto video = openPlayer();
        advance(0.3);
        EXPECT_EQ(video->moviePlayer()->view()->frame(), ui::Rect(0, c.header, 320, 568 - c.header));
        video->didBackAction();
        settle();
    }
}

TEST_F(QVVideoControllerTest, TheBackButtonStopsThePlayerAndClosesOnTouchDown) {
    auto video = openPlayer();
    advance(0.3);
    auto player = video->moviePlayer();
    const std::size_t before = player->calls().size();

    ui::test::touchDown(backButton(*video));
    EXPECT_EQ(callsSince(*player, before),
              (std::vector<std::string>{"pause", "initialPlaybackTime -1", "stop", "initialPlaybackTime -1"}))
        << "the finger landing is enough";
    EXPECT_EQ(player->playbackState(), services::MoviePlaybackState::Stopped);
    // Checked before settle() runs the closing animation to its end, while the dismissal is still
    // under way.
    EXPECT_TRUE(nav->isBeingDismissed());
    ui::test::touchUp();
    settle();
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(callsSince(*player, before).size(), 4u) << "lifting the finger does nothing more";
}

TEST_F(QVVideoControllerTest, ANetworkVideoThatDoesNotLoadInTwentySecondsShowsTheTimeOut) {
    auto video = openPlayer();
    auto player = video->moviePlayer();
    // A copy, not a reference, so the later comparison can notice a call added in the meantime.
    const auto calls = player->calls();

    advance(19.9);
    EXPECT_FALSE(promptOf(*video));
    // 19.9 + 0.1 makes the twenty seconds; the prompt must be missing just before and present
    // right at the limit.
    advance(0.1);
    auto hud = promptOf(*video);
    ASSERT_TRUE(hud);
    EXPECT_TRUE(hud->isVisible());
    EXPECT_EQ(hud->labelText(), "视频无法播放");
    EXPECT_EQ(hud->detailsLabelText(), "视频请求超时，请重新尝试");
    EXPECT_EQ(video->promt()->imageView()->image(), video->promt()->errorImage());
    EXPECT_EQ(player->calls(), calls) << "the player is left as it is";
    EXPECT_EQ(player->playbackState(), services::MoviePlaybackState::Playing);

    // The prompt stays for three seconds, tested on both sides of the limit with 2.99 + 0.01. Its
    // end closes nothing but itself.
    advance(2.99);
    EXPECT_TRUE(hud->isVisible());
    advance(0.01);
    EXPECT_FALSE(hud->isVisible());
    EXPECT_EQ(root->presentedViewController(), nav) << "the user leaves with the back button";
}

TEST_F(QVVideoControllerTest, NoTimeOutForAVideoThatLoadsOrALocalFile) {
    {
        auto video = openPlayer();
        advance(10);
        video->moviePlayer()->setLoadState(MovieLoadState::Playable);
        // Forty seconds in all, twice the limit, so a time-out that ignored the load state would
        // have shown by now.
        advance(30);
        EXPECT_FALSE(promptOf(*video)) << "playable within the time";
        video->didBackAction();
        settle();
    }
    {
        auto video = openPlayer("file:///var/mobile/v.mp4");
        advance(30);
        EXPECT_FALSE(promptOf(*video)) << "a local file does not wait";
        video->didBackAction();
        settle();
    }
}

TEST_F(QVVideoControllerTest, TurningToLandscapeHidesTheHeaderAndGivesThePlayerTheWholeScreen) {
    for (auto landscape : {InterfaceOrientation::LandscapeLeft, InterfaceOrientation::LandscapeRight}) {
        SCOPED_TRACE(static_cast<int>(landscape));
        auto video = openPlayer();
        advance(0.3);
        auto playerView = video->moviePlayer()->view();

        // The frames are read straight after the turn, without settling, so the new layout has to
        // be in place when rotate() returns.
        ASSERT_TRUE(ui::test::rotate(landscape));
        EXPECT_TRUE(video->getQVHeaderView()->isHidden());
        EXPECT_EQ(video->defaultFrame(), ui::Rect(0, 0, 568, 320));
        EXPECT_EQ(playerView->frame(), ui::Rect(0, 0, 568, 320));

        ASSERT_TRUE(ui::test::rotate(InterfaceOrientation::Portrait));
        EXPECT_FALSE(video->getQVHeaderView()->isHidden());
        EXPECT_EQ(playerView->frame(), ui::Rect(0, 64, 320, 568 - 64));
        // Lets the turn back finish before the screen is closed; the next round then starts
        // upright, from a root that presents nothing.
        settle();
        video->didBackAction();
        settle();
    }
}

TEST_F(QVVideoControllerTest, TurnsEveryWayButUpsideDown) {
    auto video = openPlayer();
    // 26 is 2 + 8 + 16, three bits for the three ways that are allowed.
    EXPECT_EQ(video->supportedInterfaceOrientations(), 26u);
    EXPECT_TRUE(video->shouldAutorotate());
    // rotate() reports whether the turn was taken, so the refusal shows in its result and in the
    // header staying visible.
    EXPECT_FALSE(ui::test::rotate(InterfaceOrientation::PortraitUpsideDown));
    EXPECT_FALSE(video->getQVHeaderView()->isHidden());
}

TEST_F(QVVideoControllerTest, WhileFullScreenRotationOnlyMovesTheFrameThePlayerTakesBackOnLeaving) {
    auto video = openPlayer();
    advance(0.3);
    auto player = video->moviePlayer();
    auto playerView = player->view();

    player->setFullscreen(true);
    EXPECT_EQ(playerView->superview(), window);
    // A copy of the frame in the window, to compare with after the turn.
    const ui::Rect fullFrame = playerView->frame();
    ASSERT_TRUE(ui::test::rotate(InterfaceOrientation::LandscapeLeft));
    EXPECT_EQ(video->defaultFrame(), ui::Rect(0, 0, 568, 320));
    EXPECT_EQ(playerView->frame(), fullFrame) << "the screen leaves a full-screen player alone";
    // Turned back while still full screen, so the frame the player gets on leaving must be the
    // portrait one, not the landscape one worked out in between.
    ASSERT_TRUE(ui::test::rotate(InterfaceOrientation::Portrait));
    settle();

    player->setFullscreen(false);
    EXPECT_EQ(playerView->superview(), video->view());
    EXPECT_EQ(playerView->frame(), ui::Rect(0, 64, 320, 568 - 64));
}

TEST_F(QVVideoControllerTest, ClosingTheScreenTakesAFullScreenPlayerOffTheWindow) {
    auto video = openPlayer();
    advance(0.3);
    auto player = video->moviePlayer();
    player->setFullscreen(true);
    ASSERT_EQ(player->view()->superview(), window);

    // The weak pointer shows when the screen is really gone. The test keeps its own strong pointer
    // to the player, so the player's view can still be examined after that.
    std::weak_ptr<QVVideoController> weak = video;
    video->didBackAction();
    settle();
    video.reset();
    // The navigation controller holds the screen too, so both references must go before it can be
    // destroyed.
    nav.reset();
    ASSERT_TRUE(weak.expired());
    EXPECT_FALSE(player->view()->superview());
}

}  // namespace
