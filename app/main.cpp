// The app: hands control to the platform's application loop with the app delegate, which
// runs the launch. The loop runs until the process is asked to quit (SIGINT or SIGTERM);
// with --exit-after-launch it runs only what the launch set going that is ready at once,
// then ends, for scripted checks that the app starts.

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <string_view>
#include <thread>

#include "foundation/RunLoop.h"
#include "services/UrlPolicy.h"
#include "shell/GGAppDelegate.h"
#include "ui/Application.h"

int main(int argc, char** argv) {
    bool exitAfterLaunch = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--exit-after-launch") {
            exitAfterLaunch = true;
        } else {
            std::fprintf(stderr, "usage: tolvane [--exit-after-launch]\n");
            return 2;
        }
    }

    // The quit signals are taken by one waiting thread, which asks the loop to stop, so
    // the loop ends between two of its tasks and never inside one.
    sigset_t quitSignals;
    sigemptyset(&quitSignals);
    sigaddset(&quitSignals, SIGINT);
    sigaddset(&quitSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &quitSignals, nullptr);

    auto& application = ui::Application::shared();
    // Only the addresses the app means to hand to the system may leave it.
    application.setCanOpenURLPredicate(services::UrlPolicy::allows);
    application.setDelegate(GGAppDelegate::sharedDelegate());
    application.launch();

    auto& loop = foundation::RunLoop::main();
    if (exitAfterLaunch) {
        loop.runUntilIdle();
    } else {
        std::thread([quitSignals, &loop] {
            int signal = 0;
            sigwait(&quitSignals, &signal);
            loop.post([&loop] { loop.stop(); });
        }).detach();
        loop.run();
    }
    application.terminate();
    return 0;
}
