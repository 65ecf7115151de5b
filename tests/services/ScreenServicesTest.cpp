// The services that are screens or views: SMS composer, image picker, movie player and
// the feedback screen, presented from a controller in a key window as the app does.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "services/Camera.h"
#include "services/FeedbackViewController.h"
#include "services/ImagePickerController.h"
#include "services/MessageComposeViewController.h"
#include "services/MoviePlayer.h"
#include "tests/support/ScreenFixture.h"
#include "ui/Application.h"
#include "ui/View.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "ui/test/Driver.h"

namespace {

using namespace services;

// Puts an empty controller on screen before each test body, so that a composer, picker or feedback
// screen has something to be presented from; the player tests build on the same fixture.
class ScreenServicesTest : public tolvane::test::ScreenTest {
  protected:
    // Members are initialised before the constructor body runs, so root is already made here
    // although it is declared further down.
    ScreenServicesTest() { show(root); }

    std::shared_ptr<ui::ViewController> root = ui::make<ui::ViewController>();
};

// --- SMS composer ---

class ComposerOwner : public MessageComposeViewControllerDelegate {
  public:
    // Nothing but this callback closes the composer. The dismissal is not animated, so a test can
    // check that it is gone without another settle().
    void messageComposeViewControllerDidFinish(MessageComposeViewController& c, MessageComposeResult r) override {
        results.push_back(r);
        c.dismissViewController(false);
    }
    std::vector<MessageComposeResult> results;
};

// The composer stays up with no result until finish() is called, which stands for the user's
// choice. The first result is the one that counts, both for the delegate and for result().
TEST_F(ScreenServicesTest, ComposerKeepsTheBodyAndEndsOnlyWhenTheUserDoes) {
    EXPECT_FALSE(MessageComposeViewController::canSendText());
    MessageComposeViewController::setCanSendText(true);
    EXPECT_TRUE(MessageComposeViewController::canSendText());

    auto owner = std::make_shared<ComposerOwner>();
    auto composer = ui::make<MessageComposeViewController>();
    // No recipients is a state of its own: the composer must still report none once it is on
    // screen.
    composer->setRecipients(std::nullopt);
    composer->setBody("邀请您加入班级 http://share.tolvane.example/i/9");
    composer->setMessageComposeDelegate(owner);
    bool presented = false;
    // The completion block need only have run by the time settle() returns. It writes to a local
    // by reference, so that local has to live until then.
    root->presentViewController(composer, true, [&] { presented = true; });
    settle();
    EXPECT_TRUE(presented);
    EXPECT_EQ(root->presentedViewController(), composer);
    EXPECT_EQ(MessageComposeViewController::lastMade(), composer);
    EXPECT_FALSE(composer->recipients());
    EXPECT_EQ(composer->body(), "邀请您加入班级 http://share.tolvane.example/i/9");
    EXPECT_TRUE(owner->results.empty()) << "undecided until the user acts";

    composer->finish(MessageComposeResult::Sent);
    // A second finish must neither reach the delegate again nor replace the stored result, so
    // Cancelled shows up in neither check below.
    composer->finish(MessageComposeResult::Cancelled);  // already finished
    EXPECT_EQ(owner->results, std::vector{MessageComposeResult::Sent});
    EXPECT_EQ(composer->result(), MessageComposeResult::Sent);
    EXPECT_FALSE(root->presentedViewController()) << "the delegate dismissed it without animation";
}

TEST_F(ScreenServicesTest, ComposerResultsHaveThePlatformValues) {
    EXPECT_EQ(static_cast<int>(MessageComposeResult::Cancelled), 0);
    EXPECT_EQ(static_cast<int>(MessageComposeResult::Sent), 1);
    EXPECT_EQ(static_cast<int>(MessageComposeResult::Failed), 2);
}

// --- Image picker ---

class PickerOwner : public ImagePickerControllerDelegate {
  public:
    // The picker is dismissed with animation here, so a test has to settle() before it looks for
    // the presented controller to be gone.
    void didFinishPickingMediaWithInfo(ImagePickerController& picker, const ImagePickerMediaInfo& info) override {
        infos.push_back(info);
        picker.dismissViewController(true);
    }
    std::vector<ImagePickerMediaInfo> infos;
};

TEST_F(ScreenServicesTest, PickerSourcesFollowTheCamera) {
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::SavedPhotosAlbum));
    EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
    // The photo sources are available without a camera. Only the camera source changes its answer
    // with this flag, which is why it is asked once before and once after.
    Camera::shared().setAvailable(true);
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
}

// With editing allowed the crop is the largest centred square. For a 300 by 200 shot the side is
// the shorter edge, 200, and the left edge is (300 - 200) / 2 = 50, with 0 at the top. The
// original is handed over uncropped beside it.
TEST_F(ScreenServicesTest, CameraShotWithEditingGivesTheMiddleSquare) {
    Camera::shared().setAvailable(true);
    // At scale 1.0 the size given is also the size in pixels, which the pixelWidth checks below
    // rely on.
    Camera::shared().setImage(ui::Image::filled({300, 200}, ui::Color(0, 0, 1, 1), 1.0));
    auto owner = std::make_shared<PickerOwner>();
    auto picker = ui::make<ImagePickerController>();
    picker->setSourceType(ImagePickerSourceType::Camera);
    picker->setAllowsEditing(true);
    picker->setPickerDelegate(owner);
    root->presentViewController(picker, true);
    settle();

    ASSERT_TRUE(picker->takePicture());
    settle();
    // This has to be an ASSERT, because the next line takes the first element.
    ASSERT_EQ(owner->infos.size(), 1u);
    const auto& info = owner->infos[0];
    EXPECT_EQ(info.mediaType, "public.image");
    EXPECT_EQ(info.originalImage.pixelWidth(), 300);
    EXPECT_EQ(info.editedImage.pixelWidth(), 200);
    EXPECT_EQ(info.editedImage.pixelHeight(), 200);
    EXPECT_EQ(info.cropRect, (ui::Rect{50, 0, 200, 200}));
    EXPECT_FALSE(root->presentedViewController());

    // The library source has no camera shot to take.
    auto library = ui::make<ImagePickerController>();
    EXPECT_FALSE(library->takePicture());
}

TEST_F(ScreenServicesTest, PickerWithoutACancelAnswerDismissesItself) {
    auto owner = std::make_shared<PickerOwner>();  // does not override the cancel callback
    auto picker = ui::make<ImagePickerController>();
    picker->setPickerDelegate(owner);
    root->presentViewController(picker, false);
    settle();
    EXPECT_EQ(root->presentedViewController(), picker);
    // The owner has no cancel callback that could dismiss the picker, so the picker's own handling
    // has to take it off the screen. No media may be reported on this path.
    picker->cancel();
    settle();
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_TRUE(owner->infos.empty());
}

// --- Movie player ---

class PlayerOwner : public MoviePlayerDelegate {
  public:
    void moviePlayerDidTimeOut(MoviePlayer&) override { ++timeouts; }
    void moviePlayerDidExitFullscreen(MoviePlayer&) override { ++exits; }
    int timeouts = 0;
    int exits = 0;
};

// Gives each test a fresh player that already reports to owner, and helpers to start a video and
// to step the main run loop, on which the load time-out depends.
class MoviePlayerTest : public ScreenServicesTest {
  protected:
    std::shared_ptr<PlayerOwner> owner = std::make_shared<PlayerOwner>();
    std::shared_ptr<MoviePlayer> player = MoviePlayer::create();
    MoviePlayerTest() { player->setDelegate(owner); }
    void advance(double seconds) { foundation::RunLoop::main().advance(seconds); }
    // Takes the player through a whole request. It stops first, so that whatever played before is
    // ended when the new address is set. The order matters to the tests too, since calls() is
    // compared with exactly this sequence.
    void start(const std::string& url) {
        player->stop();
        player->setContentURL(url);
        player->prepareToPlay();
        player->play();
    }
};

TEST_F(MoviePlayerTest, NetworkVideoTimesOutAfterTwentySecondsWithoutLoading) {
    start("http://media.tolvane.example/v/1.mp4");
    EXPECT_TRUE(player->isWaitingForLoad());
    // The two steps close in on the limit: 19.9 seconds is just short of it and 19.9 + 0.2 = 20.1
    // is just past. The further 60 seconds would show a time-out that repeats.
    advance(19.9);
    EXPECT_EQ(owner->timeouts, 0);
    advance(0.2);
    EXPECT_EQ(owner->timeouts, 1);
    advance(60);
    EXPECT_EQ(owner->timeouts, 1) << "one time-out per request";
    EXPECT_EQ(player->calls(), (std::vector<std::string>{"stop", "contentURL http://media.tolvane.example/v/1.mp4",
                                                         "prepareToPlay", "play"}));
}

TEST_F(MoviePlayerTest, BecomingPlayableOrStoppingCancelsTheWait) {
    start("http://media.tolvane.example/v/1.mp4");
    advance(5);
    player->setLoadState(MovieLoadState::Playable);
    // 5 + 30 = 35 seconds have now passed since play, well beyond the 20 second limit, so only the
    // load state can have kept the time-out away.
    advance(30);
    EXPECT_EQ(owner->timeouts, 0);

    // The first video ended as playable. That state must not carry over to the new address, or the
    // second video would never be waited for.
    start("http://media.tolvane.example/v/2.mp4");
    EXPECT_TRUE(player->isWaitingForLoad()) << "a new address loads afresh";
    player->pause();
    player->setInitialPlaybackTime(-1);
    // The stop ends the second wait, so the 30 seconds that follow bring no time-out. The initial
    // playback time set just before has to survive it.
    player->stop();
    advance(30);
    EXPECT_EQ(owner->timeouts, 0);
    EXPECT_EQ(player->initialPlaybackTime(), -1);
}

TEST_F(MoviePlayerTest, LocalFilesAndLoadedVideosDoNotWait) {
    // A path counts as local with or without the file scheme.
    for (const std::string url : {"file:///tmp/v.mp4", "/tmp/v.mp4"}) {
        start(url);
        EXPECT_FALSE(player->isWaitingForLoad()) << url;
    }
    player->stop();
    player->setContentURL("http://media.tolvane.example/v/3.mp4");
    // The states are flags and can be combined. This test does not use start(), because the video
    // has to be loaded before play() is called, and start() would play first.
    player->setLoadState(MovieLoadState::Playable | MovieLoadState::PlaythroughOK);
    player->play();
    EXPECT_FALSE(player->isWaitingForLoad());
    advance(30);
    EXPECT_EQ(owner->timeouts, 0);
}

TEST_F(MoviePlayerTest, LeavingFullScreenHandsTheViewBack) {
    auto host = root->view();
    player->setFrame({0, 64, 320, 504});
    host->addSubview(player->view());
    // The fourth value is the bar height, which is read back below.
    player->setControls({2, ui::Color::withWhite(1, 0.5), 2, 66, 10, 0.3, 0.3});
    ASSERT_TRUE(player->controls());
    EXPECT_EQ(player->controls()->barHeight, 66);

    // Full screen moves the player's own view from host into the window and fills it. Leaving
    // restores the earlier frame but no superview, so whoever gets the exit callback has to add
    // the view again.
    player->setFullscreen(true);
    EXPECT_TRUE(player->isFullscreen());
    EXPECT_EQ(player->view()->superview(), window);
    EXPECT_EQ(player->view()->frame(), window->bounds());

    player->setFullscreen(false);
    EXPECT_FALSE(player->isFullscreen());
    EXPECT_EQ(owner->exits, 1);
    EXPECT_FALSE(player->view()->superview()) << "the delegate puts it back";
    EXPECT_EQ(player->view()->frame(), (ui::Rect{0, 64, 320, 504}));
}

// --- Feedback screen ---

TEST_F(ScreenServicesTest, FeedbackScreenRecordsItsPresentationWithTheKey) {
    // The count belongs to the class and not to one screen, so the check after presenting only
    // means something if it starts from zero.
    EXPECT_EQ(FeedbackViewController::presentationCount(), 0);
    auto feedback = ui::make<FeedbackViewController>("0aa89f74724a993c3833d63d");
    root->presentViewController(feedback, true);
    settle();
    EXPECT_EQ(FeedbackViewController::presentationCount(), 1);
    // The key is checked by comparison, once for the last presentation the class recorded and once
    // for this screen.
    EXPECT_TRUE(FeedbackViewController::lastPresentedWithKey("0aa89f74724a993c3833d63d"));
    EXPECT_FALSE(FeedbackViewController::lastPresentedWithKey("other"));
    EXPECT_TRUE(feedback->hasAppKey("0aa89f74724a993c3833d63d"));
    EXPECT_EQ(feedback->title(), "意见反馈");
}

}  // namespace
