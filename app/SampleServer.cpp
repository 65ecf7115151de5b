/*
 * Finds the sample server's executable, runs it as a child process and learns from its standard
 * output where it listens and which accounts it offers. Starting forks the child with a pipe as
 * its stdout, then parses that pipe line by line until the address appears or the time runs out.
 * From then on a thread owns the read end and forwards later output. Stopping signals the child,
 * reaps it and joins that thread, in this order, because the thread ends only when the pipe
 * reaches its end.
 */
#include "SampleServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace app {

namespace {

namespace fs = std::filesystem;

// Generous: a first start seeds the demo school, and a sanitizer build under load is slow.
constexpr auto kStartTimeout = std::chrono::seconds(60);
constexpr auto kStopGrace = std::chrono::seconds(5);

// "  13800000003 / secret  who" -> the account; false for any other line.
bool parseAccount(const std::string& line, DemoAccount& account) {
    const auto start = line.find_first_not_of(' ');
    // An account line must be indented; one starting in column 0 is some other output.
    if (start == std::string::npos || start == 0) return false;
    const auto slash = line.find(" / ", start);
    if (slash == std::string::npos) return false;
    // Two spaces end the password, so it may hold single ones. In the example above, start is 2,
    // slash 13 and end 22: the password is the 22 - 13 - 3 = 6 characters from 16, and who begins
    // at 24.
    const auto end = line.find("  ", slash + 3);
    account.phone = line.substr(start, slash - start);
    account.password = line.substr(slash + 3, end == std::string::npos ? std::string::npos : end - slash - 3);
    account.who = end == std::string::npos ? std::string() : line.substr(line.find_first_not_of(' ', end));
    return !account.phone.empty() && !account.password.empty();
}

}  // namespace

fs::path SampleServer::findExecutable() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    for (const fs::path& candidate :
         {self.parent_path() / "tolvane-server", self.parent_path().parent_path() / "server" / "tolvane-server"}) {
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

std::unique_ptr<SampleServer> SampleServer::start(const fs::path& executable, const fs::path& dataDir,
                                                  std::string& error) {
    int out[2];
    // Close-on-exec drops both pipe ends in the server; the copy dup2 puts on stdout lacks the
    // flag and survives.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return nullptr;
    }
    // Port 0 lets the kernel pick a free port, so the real one is known only from the server's
    // output.
    std::vector<std::string> args{executable.string(), "--listen", "127.0.0.1:0", "--seed", "demo"};
    if (!dataDir.empty()) {
        args.push_back("--data");
        args.push_back(dataDir.string());
    }
    std::vector<char*> argv;
    // These pointers reach into the strings of args, which must not change before execv. Building
    // them allocates, so it happens before the fork.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t parent = ::getpid();
    // Linux ties the parent-death signal to the thread that forks: the server gets SIGTERM when
    // that thread ends, even if the process lives on.
    const pid_t pid = ::fork();
    if (pid < 0) {
        error = std::string("cannot start the sample server: ") + std::strerror(errno);
        ::close(out[0]);
        ::close(out[1]);
        return nullptr;
    }
    if (pid == 0) {
        // Only async-signal-safe calls from here on. The server goes when the client does,
        // also when the client is killed.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would ever come; a changed parent
        // pid reveals that.
        if (::getppid() != parent) ::_exit(1);
        ::dup2(out[1], STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);

    std::unique_ptr<SampleServer> server(new SampleServer());
    server->pid_ = pid;
    // Read its output up to the line that names the address it listens on.
    std::string pending;
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    bool listening = false;
    while (!listening) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            error = "the sample server did not start listening in time";
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        char buf[4096];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // Zero means every write end is closed, as when execv failed and the child exited with
        // 127. This works only because the parent closed its own copy.
        if (n <= 0) {
            error = "the sample server ended before it listened (" + executable.string() + ")";
            break;
        }
        pending.append(buf, static_cast<size_t>(n));
        // A read may end mid-line, so the unfinished tail waits in pending. Accounts count only if
        // they arrive before the listening line or in the same read.
        for (auto nl = pending.find('\n'); nl != std::string::npos; nl = pending.find('\n')) {
            const std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            DemoAccount account;
            if (line.rfind("listening on ", 0) == 0) {
                server->baseUrl_ = line.substr(std::strlen("listening on "));
                listening = true;
            } else if (parseAccount(line, account)) {
                server->accounts_.push_back(std::move(account));
            }
        }
    }
    if (!listening) {
        ::close(out[0]);
        return nullptr;  // the destructor stops the child
    }
    // What it prints later (the SMS codes of sign-ups) goes on to this program's error
    // stream; a pipe nobody reads would stall the server once full.
    server->drain_ = std::thread([fd = out[0], rest = std::move(pending)] {
        if (!rest.empty()) (void)!::write(STDERR_FILENO, rest.data(), rest.size());
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            (void)!::write(STDERR_FILENO, buf, static_cast<size_t>(n));
        }
        ::close(fd);
    });
    return server;
}

void SampleServer::stop() {
    // Makes a second call harmless, such as the destructor's after an explicit stop, and keeps -1
    // from kill, where it would address every process it may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    if (drain_.joinable()) drain_.join();
}

SampleServer::~SampleServer() { stop(); }

}  // namespace app
