#pragma once
// A virtual X display for the benchmarks that open the app's window.

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace bench {

// Starts Xvfb on a free display and points $DISPLAY at it; answers its process id.
inline std::optional<pid_t> startXvfb() {
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        ::close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x1280x24", "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) {
        ::kill(child, SIGTERM);
        ::waitpid(child, nullptr, 0);
        return std::nullopt;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return child;
}

// Starts Xvfb when there is no $DISPLAY. False, said on stderr, when there is none and Xvfb
// does not start; `xvfb` holds the server started, to stop at the end.
inline bool ensureDisplay(std::optional<pid_t>& xvfb) {
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0') return true;
    xvfb = startXvfb();
    if (xvfb) return true;
    std::fprintf(stderr, "no $DISPLAY and Xvfb did not start (scripts/install-deps installs it)\n");
    return false;
}

// Stops the Xvfb that `ensureDisplay` started, if it started one.
inline void stopDisplay(std::optional<pid_t>& xvfb) {
    if (!xvfb) return;
    ::kill(*xvfb, SIGTERM);
    ::waitpid(*xvfb, nullptr, 0);
    xvfb.reset();
}

}  // namespace bench
