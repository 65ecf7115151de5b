// The photo screen on the navigation-bar screen base: the same photo road as the album
// base, with thumbnails, posting its form on the shared client itself (no network or
// envelope check, the session headers of the moment).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/NSString+MD5.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "net/HttpErrors.h"
#include "sharing/GGPhotoPoupView.h"
#include "sharing/GGPhotoViewController.h"
#include "shell/ZJLaunchProgress.h"
#include "tests/sharing/PhotoFixture.h"
#include "tests/support/StubServer.h"
#include "widgets/ModalPopup.h"

namespace {

using foundation::Value;
using tolvane::test::StubReply;

// Counts the calls of didReselectedImages, so a test can tell that the screen announced a new set
// of photos and how often it did.
class PhotoScreen : public GGPhotoViewController {
  public:
    void didReselectedImages() override { ++reselected; }
    int reselected = 0;
};

// Points the app at the stub server before the screen is made and pushed. The server is a member
// declared ahead of the screen, so it already has its address when the constructor body runs, and
// it is destroyed after the fixture's own hold on the screen has gone.
class GGPhotoViewControllerTest : public phototest::PhotoTest {
  protected:
    GGPhotoViewControllerTest() {
        tolvane::test::useServerBase(server.baseUrl());
        screen = QVViewController::controller<PhotoScreen>();
        nav->pushViewController(screen, false);
        settle();
    }

    // Collects what the two blocks of one post delivered. Counting rather than flagging lets a
    // test catch a block that runs twice, and done() turns true on either road, so pump() also
    // ends when the post fails. The error stays empty until a failure arrives, hence the tests
    // check failures before they dereference it.
    struct Outcome {
        int successes = 0;
        int failures = 0;
        Value reply;
        std::optional<foundation::Error> error;
        bool done() const { return successes + failures > 0; }
    };
    // Both blocks keep a reference to the outcome, so it must outlive the reply: the tests hold it
    // on their stack and wait until a block has run before they return.
    void post(Outcome& outcome, const Value& parameters = Value{{"title", "春游"}}) {
        screen->postToUrl(
            "pm/publish.do", parameters, "pm",
            [&outcome](const Value& reply) {
                ++outcome.successes;
                outcome.reply = reply;
            },
            [&outcome](const foundation::Error& e) {
                ++outcome.failures;
                outcome.error = e;
            });
    }
    // Gives the screen its photos the way a finished pick would: addresses, places, then
    // handleSelectedPhoto, which fills photoImags from them. The places simply count up from 0 in
    // the order of the ids, so {ids[2], ids[0]} gets items 0 and 1. They match the library's own
    // order only when the ids are passed from the first one added onwards.
    void hold(const std::vector<long long>& ids) {
        std::vector<std::string> urls;
        std::vector<ui::IndexPath> places;
        for (long long id : ids) {
            urls.push_back(url(id));
            places.push_back(ui::IndexPath::forItem(static_cast<int>(places.size()), 0));
        }
        screen->setPhotos(urls);
        screen->setSelecteIndexPathItem(places);
        screen->handleSelectedPhoto();
        settle();
    }

    tolvane::test::StubServer server;
    std::shared_ptr<PhotoScreen> screen;
};

TEST_F(GGPhotoViewControllerTest, PostsThumbnailsOnTheSharedClientWithTheSessionHeaders) {
    server.on("POST", "/pm/publish.do", StubReply::json(Value{{"code", "00000"}, {"desc", ""}}));
    const auto ids = addPhotos(3);
    // The later photo goes first, so the checks on the parts below can tell the order of choice
    // from the order in the library.
    hold({ids[2], ids[0]});
    ASSERT_EQ(screen->photoImags().size(), 2u);
    EXPECT_EQ(screen->photoImags()[0].pixelWidth(), services::Asset::kThumbnailPixels);
    EXPECT_EQ(screen->reselected, 1);

    // A spinner a caller put up goes when the reply is in.
    auto spinner = widgets::ProgressPrompt::showAddedTo(screen->view(), false);
    Outcome outcome;
    post(outcome);
    ASSERT_TRUE(pump([&] { return outcome.done(); }));
    settle();
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(outcome.reply, (Value{{"code", "00000"}, {"desc", ""}}));
    EXPECT_FALSE(spinner->isVisible());

    ASSERT_EQ(server.requestCount(), 1u);
    const auto request = server.requests().front();
    EXPECT_FALSE(request.header("accessToken")) << "signed out: no token header at all";
    EXPECT_EQ(request.header("channel"), ZJLaunchProgress::currentChannel());
    // Four parts: one for the only parameter, one for each of the two photos, and a last one named
    // by the third argument of postToUrl that holds all the parameters again as JSON.
    ASSERT_EQ(request.parts.size(), 4u);
    EXPECT_EQ(request.parts[0].name, "title");
    const std::vector<long long> order{ids[2], ids[0]};
    for (std::size_t i = 0; i < 2; ++i) {
        // Part 0 is the title, so photo i sits at 1 + i.
        const auto& part = request.parts[1 + i];
        EXPECT_EQ(part.name, "images");
        EXPECT_EQ(part.fileName, MD5Hash(url(order[i])) + ".jpg");
        EXPECT_EQ(part.contentType, "image/jpeg");
        const ui::Image sent = ui::Image::fromData(foundation::Bytes(part.bytes.begin(), part.bytes.end()));
        EXPECT_EQ(sent.pixelWidth(), services::Asset::kThumbnailPixels);
        // Encoding the held thumbnail again at quality 0.5 must give the very bytes that were
        // sent, which pins both the picture and its compression.
        EXPECT_EQ(part.bytes, std::string(reinterpret_cast<const char*>(screen->photoImags()[i].jpegData(0.5).data()),
                                          screen->photoImags()[i].jpegData(0.5).size()));
    }
    EXPECT_EQ(request.parts[3].name, "pm");
    EXPECT_EQ(foundation::parseJson(request.parts[3].bytes), (Value{{"title", "春游"}}));
}

TEST_F(GGPhotoViewControllerTest, ASignedInPostCarriesTheToken) {
    server.on("POST", "/pm/publish.do", StubReply::json(Value{{"code", "00000"}, {"desc", ""}}));
    // The sign-in is stored after the fixture has made the screen, so the token can only reach the
    // request if the headers are read when the post is made.
    ASSERT_TRUE(SessionStore::storeSignIn(
        foundation::Value{{"user", foundation::Value{{"uId", 7}}}, {"accessToken", "tok-42"}}));
    Outcome outcome;
    post(outcome);
    ASSERT_TRUE(pump([&] { return outcome.done(); }));
    EXPECT_EQ(server.requests().front().header("accessToken"), "tok-42");
}

TEST_F(GGPhotoViewControllerTest, NoEnvelopeOrNetworkCheck) {
    // Offline the request goes all the same; a refused envelope reaches the success block.
    setNetworkReachable(false);
    // The stub still answers while the app believes it is offline, so a reply can arrive only if
    // the post skips the reachability check. The code differs from the 00000 of the other tests to
    // show that it is passed on unjudged.
    server.on("POST", "/pm/publish.do", StubReply::json(Value{{"code", "20300"}, {"desc", "无权限"}}));
    Outcome outcome;
    post(outcome);
    ASSERT_TRUE(pump([&] { return outcome.done(); }));
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(outcome.reply, (Value{{"code", "20300"}, {"desc", "无权限"}}));
    EXPECT_TRUE(warnings().empty());
}

TEST_F(GGPhotoViewControllerTest, AFailedPostWarnsWithTheErrorThenTellsTheCaller) {
    server.on("POST", "/pm/publish.do", StubReply::text("oops", 500));
    auto spinner = widgets::ProgressPrompt::showAddedTo(screen->view(), false);
    Outcome outcome;
    post(outcome);
    ASSERT_TRUE(pump([&] { return outcome.done(); }));
    settle();
    // Asserted rather than expected, because the next lines dereference the error and index the
    // warnings.
    ASSERT_EQ(outcome.failures, 1);
    EXPECT_EQ(net::httpStatus(*outcome.error), 500);
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_EQ(warnings()[0], outcome.error->message);
    EXPECT_FALSE(spinner->isVisible());
}

TEST_F(GGPhotoViewControllerTest, APhotoThatCannotBeLoadedStopsThePost) {
    const auto ids = addPhotos(2);
    // The photo goes before hold() tries to load it, while its address stays in the list. The
    // second photo can still be loaded, so this shows that a single missing one is enough to stop
    // the post.
    library().removeAsset(ids[0]);
    hold({ids[0], ids[1]});
    Outcome outcome;
    post(outcome);
    // No reply is awaited here: the post fails before it reaches the server, so settling is enough
    // and pump() is not needed.
    settle();
    ASSERT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.error->domain, net::kDomainRequest);
    EXPECT_EQ(warnings(), std::vector<std::string>{"获取照片信息失败"});
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(GGPhotoViewControllerTest, TheChooserRoadIsTheAlbumBases) {
    const auto ids = addPhotos(7);
    hold({ids[0], ids[1], ids[2], ids[3], ids[4], ids[5]});
    screen->photoButtonAction();
    settle();
    auto chooser = GGPhotoPoupView::sharedInstance();
    ui::test::tap(chooser->takePhotoButton());
    // Six photos are held already, so the camera button answers with a warning instead of opening
    // anything.
    EXPECT_EQ(warnings(), std::vector<std::string>{"已选择6张照片"});
    ui::test::tap(chooser->photoAlbumButton());
    settle();
    auto picker = std::dynamic_pointer_cast<CTAssetsPickerController>(screen->presentedViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->maximumNumberOfSelections(), 6);
    EXPECT_EQ(picker->assetsFilter(), services::AssetsFilter::AllPhotos);

    // Unticking one and ticking the seventh replaces the photos and their places (the
    // grid shows the newest first: the seventh photo is its first item).
    tapItem(picker, 6);
    // With seven photos item i shows ids[6 - i], so item 6 was ids[0] and item 0 is ids[6]. The
    // untick has to come first, since six ticks are already the maximum.
    tapItem(picker, 0);
    ui::test::tap(grid(picker)->finishButton());
    settle();
    EXPECT_FALSE(screen->presentedViewController());
    ASSERT_EQ(screen->photos()->size(), 6u);
    EXPECT_EQ(screen->photos()->back(), url(ids[6]));
    // The place handed back counts from the oldest photo: ids[6] is item 6 here although it was
    // tapped as item 0 of the grid.
    EXPECT_EQ(screen->selecteIndexPathItem()->back(), ui::IndexPath::forItem(6, 0));
    EXPECT_EQ(screen->photoImags().size(), 6u);
}

}  // namespace
