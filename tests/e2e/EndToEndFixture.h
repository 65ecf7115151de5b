#pragma once
// The real client against the real sample server: each test starts a fresh demo server in
// this process and points the app at it. EndToEndTest adds the steps most roads start
// with: launching the app, the login from the landing view, waiting for the tabs.

#include <functional>
#include <memory>
#include <string>

#include "Server.h"
#include "foundation/ValueDecl.h"
#include "net/HttpClient.h"
#include "tests/support/ScreenFixture.h"

class GGModifyProfileViewController;

namespace tolvane::test {

// The seeded demo teacher and the password of every demo account.
inline constexpr const char* kDemoTeacherPhone = "13800000003";
inline constexpr const char* kDemoPassword = "demo1234";
// The head teacher's phone the demo teacher gave for her waiting 初一(5)班; staff who give it
// confirm the class.
inline constexpr const char* kWaitingClassPhone = "13800000099";

// A demo server in `dataDir`, started, with the app's server address set to it; `tune`
// changes its settings before it starts.
std::unique_ptr<tolvane_server::Server> startDemoServer(
    const std::filesystem::path& dataDir, const std::function<void(tolvane_server::Settings&)>& tune = nullptr);

// Sends `request` and pumps with `pump` until it is answered; the reply's JSON, nil when it
// failed or no answer came.
foundation::Value sendAndWait(net::HttpRequest request, const std::function<bool(const std::function<bool()>&)>& pump);

class EndToEndTest : public ScreenTest {
  protected:
    explicit EndToEndTest(const std::function<void(tolvane_server::Settings&)>& tune = nullptr);

    // Launches the app as a person does; the landing view (or, signed in, the tabs) shows.
    void launch();
    // Whether the tabs are the root screen's top screen.
    static bool tabsShown();
    // No spinner over the visible screen's view.
    static bool idle();
    // Pumps until `done`, finishing animations on the way.
    bool waitFor(const std::function<bool()>& done);
    // From the landing view: opens the login, types the phone and password, taps "登 录".
    void logIn(const std::string& phone, const std::string& password);
    // Sends one request to the server (with the stored session's token) and waits for the
    // reply; nil when it failed.
    foundation::Value call(const std::string& method, const std::string& path, const foundation::Value& parameters);
    // On a staff member's profile editor: adds 初一(5)班 with its head teacher's phone, which
    // confirms the demo teacher's waiting class; back on the editor, the class is its one row.
    void confirmWaitingClass(const std::shared_ptr<GGModifyProfileViewController>& editor);

    std::unique_ptr<tolvane_server::Server> server;
};

}  // namespace tolvane::test
