// The app. With a display it opens the window; without one (or with --tour DIR) it tours
// the screens and writes a picture of each. Unless told of a server (--server URL, the
// TOLVANE_SERVER_BASE variable or the config file) it starts the bundled sample server as
// its child, with the demo school, and stops it on exit.

#include <pthread.h>
#include <signal.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "SampleServer.h"
#include "Tour.h"
#include "TourSteps.h"
#include "core/GGUserItem.h"
#include "foundation/Config.h"
#include "foundation/RunLoop.h"
#include "services/DesktopPictures.h"
#include "services/PhotoLibrary.h"
#include "services/UrlPolicy.h"
#include "shell/GGAppDelegate.h"
#include "ui/Application.h"
#include "widgets/DesktopOpenerPrompt.h"
#include "window/DesktopBrowser.h"
#include "window/Run.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: tolvane [--server URL] [--tour DIR] [--exit-after-launch]\n"
    "  --server URL         talk to this server instead of starting the sample server\n"
    "  --tour DIR           tour the screens without a window, one picture each into DIR\n"
    "  --exit-after-launch  run the launch, then end (a check that the app starts)\n";

// Demo teacher of the sample server, for a tour against a server that did not say.
constexpr const char* kDemoPhone = "13800000003";
constexpr const char* kDemoPassword = "demo1234";

struct Options {
    std::string server;
    std::string tourDir;
    bool tour = false;
    bool exitAfterLaunch = false;
};

bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// A folder of its own under the system's temporary folder, removed when it goes.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "tolvane-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

void startApplication() {
    auto& application = ui::Application::shared();
    // Only the addresses the app means to hand to the system may leave it.
    application.setCanOpenURLPredicate(services::UrlPolicy::allows);
    application.setDelegate(GGAppDelegate::sharedDelegate());
}

// SIGINT and SIGTERM stop the main loop: they are taken by one waiting thread, which asks
// the loop to stop, so the loop ends between two of its tasks and never inside one. Call
// before any other thread starts, so that all of them leave the signals to it.
void stopLoopOnQuitSignals() {
    sigset_t quitSignals;
    sigemptyset(&quitSignals);
    sigaddset(&quitSignals, SIGINT);
    sigaddset(&quitSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &quitSignals, nullptr);
    std::thread([quitSignals] {
        int signal = 0;
        sigwait(&quitSignals, &signal);
        auto& loop = foundation::RunLoop::main();
        loop.post([&loop] { loop.stop(); });
    }).detach();
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if ((arg == "--server" || arg == "--tour") && i + 1 < argc) {
            (arg == "--server" ? options.server : options.tourDir) = argv[++i];
            options.tour = options.tour || arg == "--tour";
        } else if (arg == "--exit-after-launch") {
            options.exitAfterLaunch = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (!options.tour && !options.exitAfterLaunch && !hasDisplay()) {
        options.tour = true;
        std::puts("tolvane: no display; touring the screens instead");
    }
    if (options.tour && options.tourDir.empty()) {
        const char* snapshots = std::getenv("TOLVANE_SNAPSHOT_DIR");
        options.tourDir = snapshots && *snapshots ? (fs::path(snapshots) / "tour").string() : "tolvane-tour";
    }

    // The window runs until it is closed or the process is asked to quit; a tour or a
    // launch check ends by itself, and a quit signal simply ends it (the sample server
    // follows its parent).
    if (!options.tour && !options.exitAfterLaunch) stopLoopOnQuitSignals();

    // A tour always shows a first launch: its own app home and its own fresh demo data.
    std::unique_ptr<TempDir> scratch;
    if (options.tour) {
        scratch = std::make_unique<TempDir>();
        if (scratch->path.empty()) {
            std::fputs("tolvane: cannot make a temporary folder\n", stderr);
            return 1;
        }
        setenv("TOLVANE_HOME", (scratch->path / "home").c_str(), 1);
        // The keychain lies outside the app home and is shared by every copy of the app the
        // user runs: a tour's sign-in there would replace their token (and a copy running
        // beside the tour would replace the tour's, which then reads "not signed in").
        setenv("TOLVANE_KEYCHAIN", (scratch->path / "keychain" / "keychain.json").c_str(), 1);
    }

    std::unique_ptr<app::SampleServer> server;
    std::string phone = kDemoPhone, password = kDemoPassword;
    if (!options.server.empty()) {
        setenv("TOLVANE_SERVER_BASE", options.server.c_str(), 1);
    } else if (!foundation::Config::isSet("serverBase")) {
        const fs::path executable = app::SampleServer::findExecutable();
        if (executable.empty()) {
            std::fputs(
                "tolvane: the sample server (tolvane-server) is not beside this program; "
                "give a server with --server URL\n",
                stderr);
            return 1;
        }
        std::string error;
        server = app::SampleServer::start(executable, scratch ? scratch->path / "server" : fs::path(), error);
        if (!server) {
            std::fprintf(stderr, "tolvane: %s\n", error.c_str());
            return 1;
        }
        setenv("TOLVANE_SERVER_BASE", server->baseUrl().c_str(), 1);
        foundation::Config::reload();  // it was read above to see whether a server was set
        std::printf("tolvane: sample server at %s\n", server->baseUrl().c_str());
        if (!server->accounts().empty()) {
            phone = server->accounts().front().phone;
            password = server->accounts().front().password;
            if (!options.tour) std::printf("tolvane: demo teacher %s / %s\n", phone.c_str(), password.c_str());
        }
    }

    startApplication();
    int status = 0;
    if (options.exitAfterLaunch) {
        ui::Application::shared().launch();
        foundation::RunLoop::main().runUntilIdle();
        ui::Application::shared().terminate();
    } else if (options.tour) {
        ui::Application::shared().launch();
        const bool toured = app::runTour(options.tourDir, app::clientTour(phone, password));
        ui::Application::shared().terminate();
        if (toured) std::printf("tolvane: the tour's pictures are in %s\n", options.tourDir.c_str());
        status = toured ? 0 : 1;
    } else {
        // In a window on a display, web addresses the app opens go to the desktop's browser.
        // Without a browser opener the person is told so where a page would have opened.
        ui::setDesktopURLOpener(widgets::desktopOpenerWithPrompt(window::desktopBrowser()));
        // The photo album is the person's own pictures, as their desktop keeps them, read when
        // the albums are first listed.
        services::PhotoLibrary::shared().useFolder(services::desktopPicturesFolder());
        status = window::run();
    }
    if (server) server->stop();
    return status;
}
