// The avatar file of the signed-in user (download, resize, round crop, MD5 file name,
// load) and image loading into image views, through the launch object's named operations
// and through core, where the work lives.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/NSString+MD5.h"
#include "core/QVOperation.h"
#include "core/ServerAddress.h"
#include "core/SessionStore.h"
#include "core/UserAvatar.h"
#include "core/ViewImageLoader.h"
#include "core/ZJUserManager.h"
#include "foundation/AppHome.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "services/PushService.h"
#include "shell/GGAppDelegate.h"
#include "shell/ZJLaunchProgress.h"
#include "tests/core/ServerTest.h"
#include "tests/support/ReferencePicture.h"
#include "tests/support/ReplyGate.h"
#include "ui/Application.h"
#include "ui/Device.h"
#include "ui/RemoteImage.h"
#include "ui/Screen.h"
#include "ui/TabBarItem.h"

namespace {

using foundation::Value;
using tolvane::test::StubReply;

StubReply png(const ui::Image& image) {
    const auto bytes = image.pngData();
    return StubReply::text(std::string(bytes.begin(), bytes.end()), 200, "image/png");
}

class ZJLaunchProgressTest : public tolvane::test::ServerTest {
  protected:
    ZJLaunchProgressTest() { std::filesystem::create_directories(foundation::AppHome::documents()); }

    // Runs the background work (decode, crop and write) and the main-loop hand-backs
    // between, until neither has anything left.
    static void finishSaving() {
        while (foundation::BackgroundQueue::runPending() + foundation::RunLoop::main().runUntilIdle() > 0) {
        }
    }
    static bool fileFor(const Value& key) {
        return QVOperation::isFileExistsInDocuments(MD5Hash(key.description()) + "@2x");
    }
};

TEST_F(ZJLaunchProgressTest, SavedAvatarsLoadBackRoundAndNamedByTheMD5OfTheKey) {
    const ui::Image red = ui::Image::filled({60, 60}, ui::Color::red(), 1);
    ZJLaunchProgress::saveUserImage(red, Value("u1"));
    EXPECT_FALSE(fileFor(Value("u1")));  // written on the background queue
    finishSaving();
    ASSERT_TRUE(QVOperation::isFileExistsInDocuments(MD5Hash("u1") + "@2x"));

    const ui::Image loaded = ZJLaunchProgress::userImageWithKey(Value("u1"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded.scale(), 2);  // the "@2x" file: 60 pixels, 30 points
    EXPECT_EQ(loaded.size(), (ui::Size{30, 30}));
    EXPECT_TRUE(loaded.pixelAt(30, 30).nearlyEquals(ui::Color::red(), 0.05));
    // JPEG has no alpha: outside the circle the avatar is white, as the tab bar behind it,
    // not red nor black.
    EXPECT_TRUE(loaded.pixelAt(1, 1).nearlyEquals(ui::Color::white(), 0.05));

    // A numeric id names the same file as its text; another user gets a file of its own.
    // Core's avatar files are the ones the launch object saves.
    EXPECT_TRUE(ZJLaunchProgress::userImageWithKey(Value(42)).isNull());
    UserAvatar::saveUserImage(red, Value(42));
    finishSaving();
    EXPECT_TRUE(ZJLaunchProgress::userImageWithKey(Value("42")));
    EXPECT_EQ(UserAvatar::userImageFileName(Value(42)), ZJLaunchProgress::userImageFileName(Value("42")));
    EXPECT_TRUE(QVOperation::isFileExistsInDocuments("a1d0c6e83f027327d8461063f4ac58a6@2x"));
    EXPECT_TRUE(fileFor(Value("u1")));

    // Nothing for a nil image or key.
    ZJLaunchProgress::saveUserImage(ui::Image(), Value("u9"));
    ZJLaunchProgress::saveUserImage(red, Value());
    EXPECT_EQ(foundation::BackgroundQueue::pendingCount(), 0u);
    EXPECT_TRUE(ZJLaunchProgress::userImageWithKey(Value()).isNull());
}

TEST_F(ZJLaunchProgressTest, CircleAndResize) {
    const ui::Image square = ui::Image::filled({40, 20}, ui::Color::blue(), 2);
    const ui::Image round = ZJLaunchProgress::circleImage(square, {});
    EXPECT_EQ(round.scale(), 1);
    EXPECT_EQ(round.size(), (ui::Size{40, 20}));
    EXPECT_TRUE(round.pixelAt(20, 10).nearlyEquals(ui::Color::blue(), 0.02));
    EXPECT_EQ(round.pixelAt(0, 0).a, 0);
    // Insets move the ellipse inside.
    const ui::Image inset = ZJLaunchProgress::circleImage(square, {0, 20, 0, 0});
    EXPECT_EQ(inset.pixelAt(10, 10).a, 0);
    EXPECT_TRUE(inset.pixelAt(30, 10).nearlyEquals(ui::Color::blue(), 0.02));
    EXPECT_TRUE(ZJLaunchProgress::circleImage(ui::Image(), {}).isNull());

    const ui::Image resized = ZJLaunchProgress::reSizeImage(square, {60, 60});
    EXPECT_EQ(resized.size(), (ui::Size{60, 60}));
    EXPECT_EQ(resized.scale(), 1);
    EXPECT_TRUE(resized.pixelAt(59, 59).nearlyEquals(ui::Color::blue(), 0.02));  // filled, aspect not kept
}

TEST_F(ZJLaunchProgressTest, ASignInWithAnAvatarDownloadsItAndPutsItOnTheMeTab) {
    server.on("GET", "/avatar/u7.png", png(ui::Image::filled({200, 100}, ui::Color::green(), 1)));
    auto item = std::make_shared<ui::TabBarItem>("我的", ui::Image());
    ZJLaunchProgress::sharedInstance()->setMeTabBarItem(item);

    ASSERT_TRUE(SessionStore::storeSignIn(
        Value{{"code", "00000"}, {"user", Value{{"uId", "u7"}, {"imageUrl", "avatar/u7.png"}}}, {"accessToken", "t"}}));
    ASSERT_TRUE(pump([] { return foundation::BackgroundQueue::pendingCount() > 0; }));
    finishSaving();

    const ui::Image avatar = ZJLaunchProgress::userImage();
    ASSERT_TRUE(avatar);
    EXPECT_EQ(avatar.pixelWidth(), 60);
    EXPECT_EQ(avatar.pixelHeight(), 60);
    EXPECT_EQ(ZJUserManager::userImageWithKey(Value("u7")).pixelWidth(), 60);
    EXPECT_EQ(UserAvatar::userImageWithKey(Value("u7")).pixelWidth(), 60);
    EXPECT_TRUE(item->image());
    EXPECT_EQ(item->image().renderingMode(), ui::ImageRenderingMode::AlwaysOriginal);
    EXPECT_TRUE(item->selectedImage());
    // The avatar was fetched without the session's token.
    EXPECT_EQ(server.requests().back().header("accessToken"), std::nullopt);
}

TEST_F(ZJLaunchProgressTest, AFailedDownloadWritesNothing) {
    ZJLaunchProgress::saveUserImageByUrlStirng(Value(server.url("missing.png")), Value("u8"));
    server.on("GET", "/broken.png", StubReply::text("not an image", 200, "image/png"));
    ZJLaunchProgress::saveUserImageByUrlStirng(Value(server.url("broken.png")), Value("u8"));
    ZJLaunchProgress::saveUserImageByUrlStirng(Value(), Value("u8"));
    ASSERT_TRUE(server.waitForRequests(2));
    foundation::RunLoop::main().runUntil([] { return false; }, 0.3);
    finishSaving();
    EXPECT_FALSE(fileFor(Value("u8")));
}

TEST_F(ZJLaunchProgressTest, ImageViewsShowThePlaceholderThenTheLatestPicture) {
    server.on("GET", "/img/slow.png", [](const tolvane::test::RecordedRequest&) {
        StubReply reply = png(ui::Image::filled({4, 4}, ui::Color::red(), 1));
        reply.delaySeconds = 0.3;
        return reply;
    });
    server.on("GET", "/img/fast.png", png(ui::Image::filled({6, 6}, ui::Color::blue(), 1)));
    auto view = std::make_shared<ui::ImageView>();

    // A relative address goes to the server base; a later ask wins over an earlier load,
    // whether it comes through the launch object or through core.
    ZJLaunchProgress::setImageForView(view, Value("img/slow.png"), Value());
    ViewImageLoader::setImageForView(view, Value(server.url("img/fast.png")), Value());
    ASSERT_TRUE(server.waitForRequests(2));
    ASSERT_TRUE(pumpWithBackground([] { return !ViewImageLoader::hasLoadsUnderWay(); }));
    // The earlier picture's reply is held 0.3 s: once it has come and been decoded it must
    // have changed nothing.
    ASSERT_TRUE(
        pumpWithBackground([] { return !ui::rememberedRemoteImage(ServerAddress::resolve("img/slow.png")).isNull(); }));
    foundation::RunLoop::main().runUntilIdle();  // its completion, queued by the decode
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image().pixelWidth(), 6);

    // No address: only the placeholder (here none), and a load under way is dropped.
    ZJLaunchProgress::setImageForView(view, Value(""), Value());
    EXPECT_TRUE(view->image().isNull());
    ZJLaunchProgress::setImageForView(nullptr, Value("img/fast.png"), Value());  // nothing happens
}

TEST_F(ZJLaunchProgressTest, APictureDecodedBeforeShowsAtOnceInAnotherView) {
    server.on("GET", "/img/author.png", png(ui::Image::filled({7, 7}, ui::Color::green(), 1)));
    auto first = std::make_shared<ui::ImageView>();
    ViewImageLoader::setImageForView(first, Value("img/author.png"), Value());
    ASSERT_TRUE(pumpWithBackground([] { return !ViewImageLoader::hasLoadsUnderWay(); }));
    ASSERT_TRUE(first->image());

    // Another row by the same author: its picture, not the placeholder, with nothing asked
    // of the server or the background queue; a load still under way for the view is dropped.
    server.on("GET", "/img/slow.png", [](const tolvane::test::RecordedRequest&) {
        StubReply reply = png(ui::Image::filled({4, 4}, ui::Color::red(), 1));
        reply.delaySeconds = 0.2;
        return reply;
    });
    auto second = std::make_shared<ui::ImageView>();
    ViewImageLoader::setImageForView(second, Value("img/slow.png"), Value());
    ViewImageLoader::setImageForView(second, Value("img/author.png"), Value("placeholder_header_teacher"));
    EXPECT_EQ(second->image(), first->image());
    EXPECT_EQ(foundation::BackgroundQueue::pendingCount(), 0u);
    EXPECT_FALSE(ViewImageLoader::hasLoadsUnderWay());
    pumpWithBackground([] { return false; }, 0.4);
    EXPECT_EQ(second->image(), first->image());
    EXPECT_EQ(server.requestCount(), 2u);
}

// PNGs of a few KB declaring pictures of 137 MiB (the image fuzz corpus holds them): an
// avatar of 40 x 40 points gets a bitmap of about its own pixels, and the picture whose
// passes need the whole of it in memory is refused, its view keeping the placeholder.
TEST_F(ZJLaunchProgressTest, AnAvatarDeclaringAHugePictureGetsItReducedOrKeepsThePlaceholder) {
    const auto corpus = [](const char* name) {
        std::ifstream in(tolvane::test::sourceRoot() / "tests/fuzz/corpus/image" / name, std::ios::binary);
        return StubReply::text(std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, 200,
                               "image/png");
    };
    server.on("GET", "/img/square.png", corpus("remote-avatar-6000x6000.png"));
    server.on("GET", "/img/interlaced.png", corpus("remote-avatar-interlaced-6000x6000.png"));
    auto reduced = ui::make<ui::ImageView>(ui::Rect{0, 0, 40, 40});
    auto refused = ui::make<ui::ImageView>(ui::Rect{0, 0, 40, 40});
    ViewImageLoader::setImageForView(reduced, Value("img/square.png"), Value("placeholder_header_teacher"));
    ViewImageLoader::setImageForView(refused, Value("img/interlaced.png"), Value("placeholder_header_teacher"));
    ASSERT_TRUE(pumpWithBackground([] { return !ViewImageLoader::hasLoadsUnderWay(); }, 20));
    const double scale = ui::Screen::main().scale();
    EXPECT_EQ(reduced->image().pixelWidth(), static_cast<int>(40 * scale));
    EXPECT_EQ(reduced->image().pixelHeight(), static_cast<int>(40 * scale));
    EXPECT_EQ(refused->image(), ui::Image::named("placeholder_header_teacher"));
}

TEST_F(ZJLaunchProgressTest, PicturesCountAsUnderWayUntilTheyLandOrFail) {
    auto gate = std::make_shared<tolvane::test::ReplyGate>();
    tolvane::test::ReplyGate::Opener opener{gate};
    server.on("GET", "/img/held.png", [gate](const tolvane::test::RecordedRequest&) {
        gate->wait();
        return png(ui::Image::filled({5, 5}, ui::Color::green(), 1));
    });
    auto photo = std::make_shared<ui::ImageView>();
    auto broken = std::make_shared<ui::ImageView>();
    EXPECT_FALSE(ViewImageLoader::hasLoadsUnderWay());

    ViewImageLoader::setImageForView(photo, Value("img/held.png"), Value());
    ViewImageLoader::setImageForView(broken, Value("img/missing.png"), Value());
    ASSERT_TRUE(server.waitForRequests(2));
    // The missing picture has failed; the held one still keeps its view waiting.
    pumpWithBackground([] { return false; }, 0.3);
    EXPECT_TRUE(ViewImageLoader::hasLoadsUnderWay());
    EXPECT_TRUE(photo->image().isNull());

    gate->release();
    EXPECT_TRUE(pumpWithBackground([] { return !ViewImageLoader::hasLoadsUnderWay(); }));
    ASSERT_TRUE(photo->image());
    EXPECT_EQ(photo->image().pixelWidth(), 5);
}

TEST_F(ZJLaunchProgressTest, PushRegistrationFollowsTheSystemVersion) {
    using services::PushService;
    using Call = PushService::Call;
    constexpr unsigned kAll = 7;  // badge, sound, alert
    struct Case {
        const char* systemVersion;
        std::vector<Call> calls;
        ui::StatusBarStyle style;
    };
    const Case cases[] = {
        {"6.1", {{Call::Kind::RegisterTypes, kAll}}, ui::StatusBarStyle::Default},
        {"7.0", {{Call::Kind::RegisterTypes, kAll}}, ui::StatusBarStyle::LightContent},
        {"8.0",
         {{Call::Kind::RegisterSettings, kAll}, {Call::Kind::RegisterForRemote, 0}},
         ui::StatusBarStyle::LightContent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.systemVersion);
        PushService::shared().reset();
        ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::Default);
        ui::Device::current().setSystemVersion(c.systemVersion);
        ZJLaunchProgress::registPushNotificationServer();
        ZJLaunchProgress::setShowStatusBar();
        EXPECT_EQ(PushService::shared().calls(), c.calls);
        EXPECT_EQ(ui::Application::shared().statusBarStyle(), c.style);
    }

    // With a token stored nothing is asked; unregistering forgets the token.
    PushService::shared().reset();
    foundation::UserDefaults::standard().setObject(SessionStore::kDeviceTokenKey, "ab");
    ZJLaunchProgress::registPushNotificationServer();
    EXPECT_TRUE(PushService::shared().calls().empty());
    ZJLaunchProgress::unRegistPushNotificationServer();
    EXPECT_FALSE(ZJLaunchProgress::isDeviceTokenAvaliable());
    EXPECT_EQ(PushService::shared().calls(), (std::vector<Call>{{Call::Kind::Unregister, 0}}));
}

}  // namespace
