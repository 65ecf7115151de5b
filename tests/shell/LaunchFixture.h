#pragma once
// The app as it starts: a stub server as the API server, the launch run through the
// platform application with the app delegate, and the launch's own window as the window
// the screen fixture settles and pictures. Routes answer what a quiet account would (no
// unread counts, no update) until a test says otherwise.

#include <string>
#include <vector>

#include "core/SessionStore.h"
#include "foundation/Config.h"
#include "foundation/UserDefaults.h"
#include "net/NetworkActivity.h"
#include "services/StoreVersionChecker.h"
#include "shell/GGAppDelegate.h"
#include "shell/ZJIntroViewController.h"
#include "shell/ZJLaunchProgress.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/StubServer.h"
#include "tests/support/TestFixture.h"
#include "ui/Application.h"

namespace tolvane::test {

class LaunchTest : public ScreenTest {
  protected:
    LaunchTest() : ScreenTest(WindowSetUp{.keyAndVisible = false}) {
        useServerBase(server.baseUrl());
        services::StoreVersionChecker::shared().setLookupUrl(server.url("lookup"));
        answerCounts(0, 0, 0);
        server.on("GET", "/user/myInfo.do", StubReply::json(userReply(registeredUser())));
        server.on("GET", "/upgrade/check.do", StubReply::json({{"code", "00000"}, {"desc", ""}, {"type", 0}}));
        // The circles tab, shown first, loads its circles.
        server.on("GET", "/circle/myCircleList.do",
                  StubReply::json({{"code", "00000"}, {"desc", ""}, {"myCircleList", foundation::Array{}}}));
    }

    static foundation::Value registeredUser(int role = 0) {
        return {{"uId", "u1"}, {"nickName", "林老师"}, {"role", role}, {"isRegist", "1"}};
    }
    static foundation::Value userReply(const foundation::Value& user) {
        return {{"code", "00000"}, {"desc", ""}, {"user", user}, {"accessToken", "token-2"}};
    }

    // A session left by an earlier run of this same version.
    static void storeSession(const foundation::Value& user) {
        SessionStore::setStoredUser(user);
        SessionStore::setAccessToken("token-1");
        foundation::UserDefaults::standard().setObject(SessionStore::kNewVersionTasteKey,
                                                       foundation::Config::version());
    }

    void answerCounts(int messageCount, int unreads, int unSignInPMCount) {
        server.on("GET", "/groupChat/count.do",
                  StubReply::json({{"code", "00000"}, {"desc", ""}, {"messageCount", messageCount}}));
        server.on("GET", "/message/unreads.do",
                  StubReply::json({{"code", "00000"}, {"desc", ""}, {"unreads", unreads}}));
        server.on("GET", "/contacts/user/get.do",
                  StubReply::json({{"code", "00000"}, {"desc", ""}, {"unSignInPMCount", unSignInPMCount}}));
    }

    // Launches and becomes active, then lets the screens settle.
    void launch(const foundation::Value& options = {}) {
        GGAppDelegate::sharedDelegate();  // installs itself as the application's delegate
        ui::Application::shared().launch(options);
        window = GGAppDelegate::sharedDelegate()->window();
        settle();
    }

    static std::shared_ptr<ZJLaunchProgress> launchObject() { return ZJLaunchProgress::sharedInstance(); }
    static std::shared_ptr<ZJIntroViewController> root() { return launchObject()->zjIntroViewController(); }
    static std::shared_ptr<QVNavigationController> rootNavigation() {
        return launchObject()->zjIntroNavigationController();
    }
    static bool tabsShown() {
        auto nav = rootNavigation();
        return nav && root()->tabbarController() && nav->topViewController() == root()->tabbarController();
    }

    // Pumps until `count` requests to `path` have been answered and handled.
    bool awaitRequests(const std::string& path, std::size_t count) {
        const bool arrived = pump([&] { return server.requestsTo(path).size() >= count; });
        awaitEngineReplies();
        pump([] { return false; }, 0.2);
        drain();
        return arrived;
    }
    // Pumps until every request sent so far has been handled.
    void awaitReplies() {
        awaitEngineReplies();
        pump([] { return false; }, 0.3);
        settle();
    }
    // The request engine's replies are handled once its activity count is back at zero,
    // however long a loaded machine takes, and the root screen's own road (a hand-over's
    // check) once that screen is no longer requesting: that road raises no count, and a
    // fixed pump read its reply only on a quiet machine. What comes on other roads
    // (pictures) gets the fixed pump after it.
    void awaitEngineReplies() {
        pump([] {
            auto intro = launchObject() ? root() : nullptr;
            return net::NetworkActivity::shared().count() == 0 && !(intro && intro->isRequesting());
        });
    }

    StubServer server;
};

}  // namespace tolvane::test
