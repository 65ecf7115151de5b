#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Settings.h"
#include "Store.h"

namespace tolvane_server {

class Limits;

struct DemoAccount {
    std::string phone, password, who;
};
// The outside platform's hand-over token the demo seed issues for the demo teacher, and how
// long a hand-over stays valid (milliseconds).
inline constexpr const char* kDemoHandOver = "demo-platform-token";
inline constexpr int64_t kHandOverLife = 15 * 60 * 1000;
// The demo accounts the seed creates, with their (demo) passwords.
const std::vector<DemoAccount>& demoAccounts();
// Fills an empty store with the demo school; pictures go under the data folder.
void seedDemo(Store& store, const Settings& settings, int64_t now);
// The operator's command: gives the account with this phone a role (0 parent ... 5 head
// teacher); the staff roles 2-5 are given only this way. Answers a line that says what was done.
std::string grantRole(Store& store, const std::string& phone, int role);
// Writes the fixed files every data folder serves (logo, anonymous avatar, terms page).
void writeStaticFiles(const Settings& settings);

// The sample server: opens (and if needed seeds) the data folder, then answers every request
// path of the app's wire format on its own threads.
class Server {
  public:
    explicit Server(Settings settings);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds and starts serving on a background thread; answers the bound port (0 on failure).
    int start();
    // Blocks until stop() is called (from another thread or a signal).
    void wait();
    void stop();
    int port() const;
    std::string baseUrl() const;
    Store& store();
    // The counters of the guards (for tests that look at their size).
    Limits& limits();
    const Settings& settings() const;
    // Bytes of request bodies waiting in files now (for tests that wait for them to go).
    size_t bodyBytesOnDisk() const;
    // Requests waiting for the hashing lane's threads now (for tests that line requests up).
    size_t waitingToHash() const;
    // Requests waiting for the pictures' lane's threads now.
    size_t waitingToDecode() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tolvane_server
