/*
 * Drives the full-screen picture viewer through its life against a local stub server: loading,
 * arrival or failure, saving to the photo library, closing and reappearing. A gate in the server's
 * handler decides when the picture may leave, so a test can look at the loading state and then
 * call arrive() to move on. Later steps run when the test pumps the run loop or advances the
 * clock, which makes the order matter: act, check what holds at once, settle, check again. The
 * image cache, photo library and run loop are shared objects, so loops close each viewer before
 * the next case.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Error.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "kit/QVViewController.h"
#include "net/ImageCache.h"
#include "services/PhotoLibrary.h"
#include "sharing/ZJImageScanViewController.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/StubServer.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "widgets/ProgressPrompt.h"

namespace {

using tolvane::test::StubReply;
using widgets::ProgressPrompt;

// Served in the PNG and compared again pixel by pixel. PNG is lossless, so exact equality can be
// expected after download and after saving.
const ui::Color kPictureColor = ui::Color::rgb255(230, 120, 40);

// Built from an iterator range because PNG data contains zero bytes, at which a C-string
// constructor would stop.
std::string pngBody(ui::Size size, ui::Color color) {
    const auto bytes = ui::Image::filled(size, color).pngData();
    return std::string(bytes.begin(), bytes.end());
}

// Holds the server's handler back until open() (or a cap of real time, so a failing test
// cannot hang): "before the picture arrives" does not depend on timing.
class ImageScanGate {
  public:
    void open() {
        {
            // The flag changes under the mutex, so a waiter cannot test it, miss the change and
            // then sleep through the notification. The inner scope releases the lock before
            // notify_all(), so a woken waiter can take it straight away.
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        cv_.notify_all();
    }
    // Returns at once if the gate is already open. The predicate makes spurious wake-ups harmless,
    // and the result of wait_for is ignored: after ten seconds the handler goes on and answers as
    // if the gate had been opened.
    void wait() {
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    // Goes from false to true and is not set back, so a single open() lets every later request of
    // the same test through as well.
    bool open_ = false;
};

// Puts an empty root screen on display and scripts three addresses: a gated picture, a 404 and a
// text body. The photo library is cleared here because it is shared, and photos left by an earlier
// test would upset the counts.
class ZJImageScanViewControllerTest : public tolvane::test::AppScreenTest {
  protected:
    ZJImageScanViewControllerTest() {
        show(root);
        server.on("GET", "/pics/a.png", [this](const tolvane::test::RecordedRequest&) {
            // Blocks the handler before any reply exists, so the viewer sees a request that is
            // under way and unanswered.
            gate.wait();
            return StubReply::text(pngBody({300, 200}, kPictureColor), 200, "image/png");
        });
        server.on("GET", "/pics/missing.png", StubReply::text("not found", 404));
        server.on("GET", "/pics/notes.txt", StubReply::text("just some text"));
        services::PhotoLibrary::shared().clear();
    }
    // Runs before the members are destroyed, so a handler still held, as when a test fails before
    // opening the gate, can finish without using up the ten-second cap.
    ~ZJImageScanViewControllerTest() override { gate.open(); }

    // A viewer for `url`, presented as the circle post detail does.
    std::shared_ptr<ZJImageScanViewController> openViewer(const std::string& url) {
        auto viewer = QVViewController::controller<ZJImageScanViewController>();
        // The address has to be set before presenting, because the viewer starts loading when it
        // appears.
        viewer->setImageUrl(url);
        present(viewer);
        return viewer;
    }
    // Lets the picture through and waits until the viewer has either shown it or failed.
    bool arrive(const std::shared_ptr<ZJImageScanViewController>& viewer) {
        gate.open();
        // Either outcome ends the wait, so true means "finished", not "succeeded". Callers go on
        // to check which of the two happened. Without the prompt in the condition, a failed
        // download would wait for a picture that does not come.
        return pumpWithBackground([&] { return !viewer->imageView()->image().isNull() || promptOf(*viewer); });
    }
    static std::shared_ptr<ProgressPrompt> promptOf(const ZJImageScanViewController& viewer) {
        // Null both when the viewer has no prompt object and when that object has no hud yet. A
        // non-null result says a notice was created, not that it is still visible; that takes
        // isVisible().
        return viewer.promt() ? viewer.promt()->hud() : nullptr;
    }
    static std::size_t savedPhotoCount() {
        auto& library = services::PhotoLibrary::shared();
        // The camera roll may not exist in the library, which counts as no saved photos.
        auto roll = library.album(library.cameraRollId());
        return roll ? roll->assetIds.size() : 0;
    }
    bool isPresented(const std::shared_ptr<ZJImageScanViewController>& viewer) const {
        return root->presentedViewController() == viewer;
    }

    std::shared_ptr<ui::ViewController> root = ui::make<ui::ViewController>();
    // Declared before the server, so it is destroyed after it: the handler uses the gate through
    // the captured fixture, and the gate must outlive the server.
    ImageScanGate gate;
    tolvane::test::StubServer server;
};

TEST_F(ZJImageScanViewControllerTest, ShowsTheSpinnerThenThePictureAndOnlyThenAllowsSaving) {
    auto viewer = openViewer(server.url("pics/a.png"));
    auto view = viewer->view();
    EXPECT_FALSE(viewer->getQVHeaderView()) << "the viewer has no header bar";
    EXPECT_EQ(viewer->imageView()->frame(), view->frame());
    // On the 320 by 568 screen this puts the button at (277, 528). Its right edge is at 310, 10
    // points from the side, and its bottom edge at 561, 7 points from the bottom.
    EXPECT_EQ(viewer->downloadButton()->frame(), ui::Rect(320 - 43, 568 - 40, 33, 33));
    EXPECT_EQ(viewer->animationView()->frame().size, ui::Size(35, 35));
    EXPECT_EQ(viewer->animationView()->center(), view->center());

    // While loading: the spinner turns over an empty picture, and saving is off.
    EXPECT_TRUE(viewer->animationView()->isAnimating());
    EXPECT_FALSE(viewer->animationView()->isHidden());
    EXPECT_TRUE(viewer->imageView()->image().isNull());
    EXPECT_FALSE(viewer->downloadButton()->isEnabled());
    snapshot("image-scan-loading");

    ASSERT_TRUE(arrive(viewer));
    EXPECT_EQ(viewer->imageView()->image().size(), ui::Size(300, 200));
    // The middle of the 300 by 200 picture, which shows that the served pixels arrived and not
    // just an image of the right size.
    EXPECT_EQ(viewer->imageView()->image().pixelAt(150, 100), kPictureColor);
    EXPECT_FALSE(viewer->animationView()->isAnimating());
    EXPECT_TRUE(viewer->animationView()->isHidden());
    EXPECT_TRUE(viewer->downloadButton()->isEnabled());
    EXPECT_FALSE(promptOf(*viewer));
    // Fatal, because the next line indexes the first request and would read past the end of an
    // empty list.
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/pics/a.png") << "the address is taken as it is";
}

TEST_F(ZJImageScanViewControllerTest, AFailedDownloadKeepsTheEmptyPictureAndShowsTheErrorForOneSecond) {
    struct Case {
        const char* path;
        const char* message;
    };
    // Two ways to fail: the first reply is an HTTP error, the second delivers a body that does not
    // decode as an image. Both must leave the viewer in the same state and differ in the message
    // alone.
    for (const Case& c : {Case{"pics/missing.png", "HTTP status 404"},
                          Case{"pics/notes.txt", ZJImageScanViewController::kNotAPictureDescription}}) {
        SCOPED_TRACE(c.path);
        auto viewer = openViewer(server.url(c.path));
        ASSERT_TRUE(arrive(viewer));
        auto hud = promptOf(*viewer);
        ASSERT_TRUE(hud);
        EXPECT_TRUE(hud->isVisible());
        // The message goes into the details label, so the main label has to stay empty.
        EXPECT_EQ(hud->labelText(), "");
        EXPECT_EQ(hud->detailsLabelText(), c.message);
        EXPECT_EQ(hud->customView(), viewer->promt()->imageView());
        EXPECT_EQ(viewer->promt()->imageView()->image(), viewer->promt()->errorImage());
        EXPECT_TRUE(viewer->imageView()->image().isNull());
        EXPECT_TRUE(viewer->animationView()->isHidden());
        EXPECT_FALSE(viewer->animationView()->isAnimating());
        EXPECT_FALSE(viewer->downloadButton()->isEnabled());

        // Checks both sides of the limit: still visible at 0.99 seconds, gone at 1.00. The clock
        // is advanced by the test, so no real second passes.
        advance(0.99);
        EXPECT_TRUE(hud->isVisible());
        advance(0.01);
        EXPECT_FALSE(hud->isVisible());
        EXPECT_TRUE(isPresented(viewer)) << "the viewer stays open until tapped";

        // Closes this viewer and lets the dismissal finish, so that root has nothing presented
        // when the next case opens its own.
        viewer->backAction();
        settle();
    }
}

TEST_F(ZJImageScanViewControllerTest, RefusesEveryAddressButHttpAndHttps) {
    // A real picture on disk: a file address must not reach it.
    const auto file = tempDir() / "local.png";
    ASSERT_TRUE(ui::Image::filled({10, 10}, kPictureColor).writePng(file.string()));
    // One entry for each way to be unsuitable: a file URL, a bare path without a scheme, two other
    // schemes, an http address without a host, and an empty string. The ftp entry names the stub
    // server's real port, so a request sent there by mistake would find a listener.
    const std::vector<std::string> refused = {
        "file://" + file.string(),
        file.string(),
        "ftp://127.0.0.1:" + std::to_string(server.port()) + "/pics/a.png",
        "javascript:alert(1)",
        "http:///pics/a.png",
        "",
    };
    // Opened first so that a request sent by mistake would be answered and show up in the checks,
    // not hang in the handler.
    gate.open();
    for (const auto& url : refused) {
        SCOPED_TRACE(url);
        auto viewer = openViewer(url);
        // Running the main loop is enough here, without waiting for background work, since a
        // refusal needs no download.
        foundation::RunLoop::main().runUntilIdle();
        auto hud = promptOf(*viewer);
        ASSERT_TRUE(hud);
        EXPECT_EQ(hud->detailsLabelText(), ZJImageScanViewController::kUnsupportedURLDescription);
        EXPECT_TRUE(viewer->imageView()->image().isNull());
        EXPECT_TRUE(viewer->animationView()->isHidden());
        EXPECT_FALSE(viewer->downloadButton()->isEnabled());
        EXPECT_FALSE(net::ImageCache::shared().cached(url));
        viewer->backAction();
        settle();
    }
    // Covers all six refused addresses together, and must come before the upper-case address
    // below, which does reach the server.
    EXPECT_EQ(server.requestCount(), 0u);

    // The scheme is read without regard to case.
    auto viewer = openViewer("HTTP://127.0.0.1:" + std::to_string(server.port()) + "/pics/a.png");
    ASSERT_TRUE(arrive(viewer));
    EXPECT_FALSE(viewer->imageView()->image().isNull());
}

TEST_F(ZJImageScanViewControllerTest, SaveIsRefusedBeforeThePictureAndATapThereDoesNotClose) {
    auto viewer = openViewer(server.url("pics/a.png"));
    // The gate is still closed, so this tap meets a disabled button. It must neither save nor fall
    // through to the picture beneath, where a tap closes the viewer.
    ui::test::tap(viewer->downloadButton());
    settle();
    EXPECT_TRUE(isPresented(viewer)) << "a tap on the save button never closes the viewer";
    EXPECT_EQ(savedPhotoCount(), 0u);
    EXPECT_FALSE(promptOf(*viewer));

    ASSERT_TRUE(arrive(viewer));
    ui::test::tap(viewer->downloadButton());
    // Checked both before and after settling: before, a dismissal would only just have begun;
    // after, the save has had time to finish.
    EXPECT_TRUE(isPresented(viewer));
    settle();
    EXPECT_EQ(savedPhotoCount(), 1u);
}

TEST_F(ZJImageScanViewControllerTest, TheSavedNoticeFollowsOnlyTheAlbumsSuccess) {
    struct Case {
        const char* name;
        bool accessGranted;
        std::optional<foundation::Error> writeFailure;
        bool saved;
    };
    // Access and write failure are set separately because they stop a save at different points. In
    // the second case the library may be used but the write reports an error; in the third no
    // write error is scripted, so the refusal alone must prevent the save.
    const std::vector<Case> cases = {
        {"success", true, std::nullopt, true},
        {"write fails", true, foundation::Error{"ALAssetsLibraryErrorDomain", -3301, "Write busy"}, false},
        {"access refused", false, std::nullopt, false},
    };
    gate.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& library = services::PhotoLibrary::shared();
        // The library is shared by the cases, so without this the photo from the first would still
        // be counted in the two that expect none.
        library.clear();
        library.setAccessGranted(c.accessGranted);
        library.setWriteFailure(c.writeFailure);
        auto viewer = openViewer(server.url("pics/a.png"));
        ASSERT_TRUE(arrive(viewer));

        ui::test::tap(viewer->downloadButton());
        // Must be checked before the run loop turns, because the library's answer is delivered
        // there. A notice already present would claim a success that is not yet known.
        EXPECT_FALSE(promptOf(*viewer)) << "nothing shows before the album has answered";
        foundation::RunLoop::main().runUntilIdle();

        auto hud = promptOf(*viewer);
        if (!c.saved) {
            EXPECT_FALSE(hud);
            EXPECT_EQ(savedPhotoCount(), 0u);
        } else {
            EXPECT_EQ(savedPhotoCount(), 1u);
            ASSERT_TRUE(hud);
            EXPECT_EQ(hud->labelText(), "");
            EXPECT_EQ(hud->detailsLabelText(), "图片已保存");
            EXPECT_EQ(viewer->promt()->imageView()->image(), viewer->promt()->completeImage());
            const auto roll = *library.album(library.cameraRollId());
            // The last id is the newest photo. Loading it back shows that the picture itself was
            // stored at full size, not just that an entry was added.
            auto saved = library.asset(roll.assetIds.back())->loadImage();
            EXPECT_EQ(saved.size(), ui::Size(300, 200));
            EXPECT_EQ(saved.pixelAt(10, 10), kPictureColor);
            snapshot("image-scan-saved");
            // The saved notice lasts half a second, against one second for an error: visible at
            // 0.49, gone at 0.50.
            advance(0.49);
            EXPECT_TRUE(hud->isVisible());
            advance(0.01);
            EXPECT_FALSE(hud->isVisible());
        }
        viewer->backAction();
        settle();
    }
}

TEST_F(ZJImageScanViewControllerTest, ATapOnThePictureClosesTheViewerAndANewAppearanceLoadsAgain) {
    gate.open();
    auto viewer = openViewer(server.url("pics/a.png"));
    ASSERT_TRUE(arrive(viewer));
    ui::test::tap(viewer->downloadButton());
    settle();
    EXPECT_TRUE(isPresented(viewer));
    advance(1);  // the saved notice has gone

    EXPECT_TRUE(ui::test::tapReaches(viewer->imageView()));
    // Has to be read before settle(), while the animation is still running. An unanimated
    // dismissal would already be over.
    EXPECT_TRUE(viewer->isBeingDismissed()) << "dismissed, animated";
    settle();
    EXPECT_FALSE(root->presentedViewController());

    // Shown again: the spinner turns and the picture is fetched again (from the cache now);
    // the picture already there can still be saved meanwhile.
    root->presentViewController(viewer, true);
    EXPECT_TRUE(viewer->animationView()->isAnimating());
    EXPECT_FALSE(viewer->animationView()->isHidden());
    EXPECT_TRUE(viewer->downloadButton()->isEnabled());
    settle();
    ASSERT_TRUE(pumpWithBackground([&] { return viewer->animationView()->isHidden(); }));
    // Still the single request of the first appearance, which shows that the second load was
    // served by the cache.
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(ZJImageScanViewControllerTest, ALateResultAfterTheViewerHasGoneChangesNothing) {
    const std::string url = server.url("pics/a.png");
    auto viewer = openViewer(url);
    std::weak_ptr<ZJImageScanViewController> weak = viewer;
    // The two views are held on their own so that they can still be examined once the viewer that
    // owned them is gone.
    auto imageView = viewer->imageView();
    auto spinner = viewer->animationView();
    ui::test::tap(viewer->imageView());
    settle();
    viewer.reset();
    // The request is still held at the gate, so this also shows that a pending download does not
    // keep the viewer alive. If it did, the rest would not test a late result.
    ASSERT_TRUE(weak.expired());

    gate.open();
    // Waits just until the bytes are cached. The decode and its delivery to the main loop are then
    // run by hand, in that order, so the whole late path has completed before the checks.
    ASSERT_TRUE(pump([&] { return net::ImageCache::shared().cached(url) != nullptr; }));
    foundation::BackgroundQueue::runPending();  // the decode
    foundation::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(imageView->image().isNull());
    // An arriving result stops the spinner, so one that still turns shows that the late result did
    // not touch the views.
    EXPECT_TRUE(spinner->isAnimating());
}

}  // namespace
