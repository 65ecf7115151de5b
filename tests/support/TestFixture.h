#pragma once
// The base fixture of every test: each test gets a fresh temporary app home and keychain
// file, an empty main loop on the manual clock at a fixed wall time in Asia/Shanghai, the
// background queue stepped by hand, the network forced reachable, and fresh shared
// instances; every frame drawn over the last one is checked against the same frame drawn
// afresh, a difference failing the test (ui/FrameCheck.h). Everything is reset again when
// the test ends and the folder is removed.
//
// The set-up runs in the constructor and the clean-up in the destructor, so a derived
// fixture's members (clients, servers, screens) are made after the set-up and gone before
// the clean-up; derived fixtures may override SetUp/TearDown freely.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace tolvane::test {

// Points the configuration at another server: writes the app home's config.json with
// `baseUrl` as the server base and has the configuration read it again.
void useServerBase(const std::string& baseUrl);

// 2015-03-18 10:00:00 in Asia/Shanghai (02:00:00 UTC).
inline constexpr double kFixedWallTime = 1426644000.0;
inline constexpr const char* kTestTimeZone = "Asia/Shanghai";

class TolvaneTest : public ::testing::Test {
  protected:
    TolvaneTest();
    ~TolvaneTest() override;

    // Runs the main loop (taking work from other threads) until `done` holds or
    // `realSecondsCap` of real time have passed; the manual clock does not move.
    bool pump(const std::function<bool()>& done, double realSecondsCap = 10.0);
    // The same, also running the background queue's waiting jobs on this thread between
    // turns: for work that passes through it (downloaded pictures are decoded there).
    bool pumpWithBackground(const std::function<bool()>& done, double realSecondsCap = 10.0);

    // This test's own temporary folder (the app home is home() inside it).
    const std::filesystem::path& tempDir() const { return tempDir_; }
    std::filesystem::path home() const { return tempDir_ / "home"; }
    // Where pictures of rendered windows go: $TOLVANE_SNAPSHOT_DIR when set (kept), else a
    // folder in tempDir() (removed with it). Made if missing.
    std::filesystem::path snapshotDir() const;

    // Forces the network state the request roads see (reachable by default).
    void setNetworkReachable(bool reachable);

  private:
    static void resetEverything();
    std::filesystem::path tempDir_;
};

}  // namespace tolvane::test
