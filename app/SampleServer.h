#pragma once
// The bundled sample server, run as a child process for as long as the client runs: the
// client then works out of the box, with the demo school, and nothing is left running
// after it (the child is also told to stop when the client dies).

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace app {

struct DemoAccount {
    std::string phone;
    std::string password;
    std::string who;
};

class SampleServer {
  public:
    // Starts `executable` listening on a free loopback port, with the demo data in
    // `dataDir` (the server's own default folder when empty), and waits until it listens.
    // Null with the reason in `error` when it does not start.
    static std::unique_ptr<SampleServer> start(const std::filesystem::path& executable,
                                               const std::filesystem::path& dataDir, std::string& error);
    // The server executable shipped beside this program (the build tree's server/ folder
    // or the same folder); empty when there is none.
    static std::filesystem::path findExecutable();

    ~SampleServer();
    SampleServer(const SampleServer&) = delete;
    SampleServer& operator=(const SampleServer&) = delete;

    // "http://127.0.0.1:<port>/"
    const std::string& baseUrl() const { return baseUrl_; }
    // The demo accounts the server printed, in its order (the demo teacher first).
    const std::vector<DemoAccount>& accounts() const { return accounts_; }
    // Stops the server (SIGTERM, then SIGKILL after a grace period) and waits for it.
    void stop();

  private:
    SampleServer() = default;
    pid_t pid_ = -1;
    std::string baseUrl_;
    std::vector<DemoAccount> accounts_;
    std::thread drain_;
};

}  // namespace app
