/*
 * Drives the app's real client against a server running in the same process, pumping until each
 * awaited condition holds. The fixture's constructor starts the server and points the app at it,
 * so launch() already finds the address set. The screen steps follow launch() in order: logIn()
 * needs the landing view, and confirmWaitingClass() needs an open profile editor. Requests sent
 * past the app's screens go through sendAndWait(), to which call() adds the token held in
 * SessionStore. A failed ASSERT leaves just the helper it stands in, so a test that must stop
 * there wraps the call in ASSERT_NO_FATAL_FAILURE.
 */
#include "tests/e2e/EndToEndFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "core/SessionStore.h"
#include "me/GGModifyClassViewController.h"
#include "me/GGModifyProfileViewController.h"
#include "me/GGTeacherClassTableViewCell.h"
#include "net/HttpClient.h"
#include "services/StoreVersionChecker.h"
#include "shell/GGAppDelegate.h"
#include "shell/ZJIntroMainView.h"
#include "shell/ZJIntroViewController.h"
#include "shell/ZJLaunchProgress.h"
#include "tests/support/TestFixture.h"
#include "ui/Application.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"

namespace tolvane::test {

std::unique_ptr<tolvane_server::Server> startDemoServer(const std::filesystem::path& dataDir,
                                                        const std::function<void(tolvane_server::Settings&)>& tune) {
    tolvane_server::Settings settings;
    settings.dataDir = dataDir;
    settings.seed = "demo";
    settings.quiet = true;
    settings.hashIterations = 1000;  // the sanitizer build hashes slowly
    // Runs after the defaults above, so a test can override each of them, and before the server is
    // built from the settings.
    if (tune) tune(settings);
    auto server = std::make_unique<tolvane_server::Server>(settings);
    // EXPECT, as ASSERT cannot stand in a function that returns a value.
    EXPECT_NE(server->start(), 0);
    useServerBase(server->baseUrl());
    // No store lookup leaves the machine.
    services::StoreVersionChecker::shared().setLookupUrl("http://127.0.0.1:9/lookup");
    return server;
}

foundation::Value sendAndWait(net::HttpRequest request, const std::function<bool(const std::function<bool()>&)>& pump) {
    // A flag beside a plain value rather than an optional one: GCC's optimiser misreads the
    // latter's copies as uninitialised.
    bool answered = false;
    foundation::Value reply;
    net::HttpCallbacks blocks;
    blocks.success = [&](const net::HttpResponse& response) {
        reply = response.json;
        answered = true;
    };
    // A failure counts as an answer too, so the wait ends at once; the error is dropped and
    // `reply` stays as it was built.
    blocks.failure = [&](const foundation::Error&) { answered = true; };
    net::HttpClient client;
    client.send(std::move(request), std::move(blocks));
    EXPECT_TRUE(pump([&] { return answered; }));
    return reply;
}

foundation::Value EndToEndTest::call(const std::string& method, const std::string& path,
                                     const foundation::Value& parameters) {
    net::HttpRequest request;
    request.method = method;
    // The path is joined as it stands; the login tests, which build their URLs the same way, write
    // "user/login.do" without a leading slash.
    request.url = server->baseUrl() + path;
    request.parameters = parameters;
    // Before a sign-in there is no token, and the request goes out without the header.
    if (auto token = SessionStore::accessToken()) request.headers.push_back({"accessToken", *token});
    return sendAndWait(std::move(request), [this](const std::function<bool()>& done) { return pump(done); });
}

EndToEndTest::EndToEndTest(const std::function<void(tolvane_server::Settings&)>& tune)
    : ScreenTest(WindowSetUp{.keyAndVisible = false}) {
    server = startDemoServer(tempDir() / "server", tune);
}

void EndToEndTest::launch() {
    GGAppDelegate::sharedDelegate();  // installs itself as the application's delegate
    ui::Application::shared().launch();
    // From here the base fixture's window is the app's own, not the one it was set up with.
    window = GGAppDelegate::sharedDelegate()->window();
    settle();
}

bool EndToEndTest::tabsShown() {
    auto launch = ZJLaunchProgress::sharedInstance();
    auto tabs = launch->zjIntroViewController()->tabbarController();
    // Without the null check, a missing tab controller would equal a missing top controller and
    // count as shown.
    return tabs && launch->zjIntroNavigationController()->topViewController() == tabs;
}

bool EndToEndTest::idle() {
    auto screen = ui::test::visibleViewController();
    // No screen or no view yet counts as busy, so a wait on idle() goes on.
    if (!screen || !screen->view()) return false;
    auto prompt = widgets::ProgressPrompt::promptForView(*screen->view());
    return !(prompt && prompt->isVisible());
}

bool EndToEndTest::waitFor(const std::function<bool()>& done) {
    return pump([&] {
        ui::test::finishAnimations();
        return done();
    });
}

// Returns right after the last tap without waiting for the server, so the same steps serve a login
// that is refused; the caller waits for the outcome.
void EndToEndTest::logIn(const std::string& phone, const std::string& password) {
    auto landing = ui::test::find<ZJIntroMainView>();
    ASSERT_TRUE(landing);
    ui::test::tap(landing->zjLoginButton());
    ASSERT_TRUE(waitFor([] { return ui::test::findByText("登 录") != nullptr; }))
        << ::testing::PrintToString(ui::test::shownTexts());
    // Each field is found by its placeholder; if something other than a text field turns up, the
    // cast gives null and the assertion names the placeholder.
    for (auto [placeholder, text] : {std::pair{"手机号码/登录账号", phone}, std::pair{"密码", password}}) {
        auto field = std::dynamic_pointer_cast<ui::TextField>(ui::test::findByText(placeholder));
        ASSERT_TRUE(field) << placeholder;
        ASSERT_TRUE(ui::test::typeText(*field, text));
    }
    ui::test::tap(ui::test::findByText("登 录"));
}

void EndToEndTest::confirmWaitingClass(const std::shared_ptr<GGModifyProfileViewController>& editor) {
    ASSERT_TRUE(editor);
    ui::test::tap(editor->outlets().addClassButton.lock());
    std::shared_ptr<GGModifyClassViewController> form;
    ASSERT_TRUE(waitFor([&] {
        form = std::dynamic_pointer_cast<GGModifyClassViewController>(ui::test::visibleViewController());
        return form != nullptr;
    }));
    form->didSelectedClassName("初一(5)班", "7", "5", std::nullopt);
    ASSERT_TRUE(ui::test::typeText(*form->headerTeacherTextField(), kWaitingClassPhone));
    form->view()->endEditing(true);
    form->onClickRight();
    // Searches the whole log rather than the last prompt, so a prompt that follows the
    // confirmation cannot hide it.
    ASSERT_TRUE(waitFor([] {
        const auto& log = widgets::ProgressPrompt::appPromptLog();
        return std::any_of(log.begin(), log.end(), [](const auto& p) { return p.text == "初一(5)班验证成功"; });
    })) << ::testing::PrintToString(ui::test::shownTexts());
    // The cell is asked for once the editor is back and has exactly one row, so row 0 exists; a
    // cell of another type or with another name keeps the wait going.
    ASSERT_TRUE(waitFor([&] {
        if (ui::test::visibleViewController() != editor || editor->tableView()->numberOfRowsInSection(0) != 1)
            return false;
        auto row = std::dynamic_pointer_cast<GGTeacherClassTableViewCell>(
            editor->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
        return row && row->classTextField()->text() == "初一(5)班";
    })) << ::testing::PrintToString(ui::test::shownTexts());
}

}  // namespace tolvane::test
