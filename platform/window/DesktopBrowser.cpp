#include "window/DesktopBrowser.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

extern char** environ;

namespace window {

namespace {

std::string findOnPath(std::string_view program) {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        const auto colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        if (dir.empty()) continue;  // never the working folder
        const std::string candidate = (std::filesystem::path(dir) / program).string();
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

}  // namespace

ui::URLOpener desktopBrowser() {
    const std::string program = findOnPath("xdg-open");
    if (program.empty()) return nullptr;
    return [program](const std::string& url) {
        // The application only hands over http and https addresses; one that could pass
        // for an option never reaches the program.
        if (url.empty() || url.front() == '-') return false;
        std::string arg0 = "xdg-open";
        std::string arg1 = url;
        char* argv[] = {arg0.data(), arg1.data(), nullptr};
        pid_t pid = 0;
        if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
        // Reaped off the main loop: xdg-open may wait for the browser to start.
        std::thread([pid] {
            int status = 0;
            ::waitpid(pid, &status, 0);
        }).detach();
        return true;
    };
}

}  // namespace window
