/*
 * Puts the process-wide state a test can touch (shared instances, main loop, notification centre,
 * user defaults) into a known condition before the test body runs and clears it again afterwards.
 * The constructor resets first, then points the app home and the keychain into one temporary
 * folder, and then switches the loop, the background queue and the network to their test modes.
 * The pump calls drive that same main loop until a condition holds. useServerBase writes into
 * whatever app home is set at that moment, so it belongs after the fixture's constructor.
 */
#include "tests/support/TestFixture.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "foundation/AppHome.h"
#include "foundation/Json.h"
#include "foundation/Keychain.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "foundation/test/AppHomeAccess.h"
#include "foundation/test/ConfigAccess.h"
#include "foundation/test/KeychainAccess.h"
#include "foundation/test/NotificationCenterAccess.h"
#include "foundation/test/RunLoopAccess.h"
#include "foundation/test/SharedInstances.h"
#include "foundation/test/UserDefaultsAccess.h"
#include "net/Reachability.h"
#include "net/test/ReachabilityAccess.h"
#if TOLVANE_TESTS_DRAW
#include "ui/FrameCheck.h"
#endif

namespace tolvane::test {

void useServerBase(const std::string& baseUrl) {
    const foundation::Value config{{"serverBase", baseUrl}};
    // Replaces the whole file, so serverBase is the one key left in it. The write has to come
    // before the reset below, or the configuration could be read again from the old file.
    foundation::writeFileAtomically(foundation::AppHome::root() / "config.json",
                                    foundation::toJson(config).value_or("{}"), 0600);
    foundation::test::ConfigAccess::reset();
}
namespace {

std::filesystem::path makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tolvane-test-XXXXXX").string();
    // mkdtemp fills in the six X's inside the string's own buffer, so afterwards `pattern` holds
    // the real folder name.
    if (!::mkdtemp(pattern.data())) {
        ADD_FAILURE() << "cannot make a temporary folder";
        return std::filesystem::temp_directory_path();
    }
    return pattern;
}

}  // namespace

void TolvaneTest::resetEverything() {
    // Also drops background jobs a test left waiting: they may hold what the test owned.
    foundation::test::SharedInstances::reset();
    foundation::test::RunLoopAccess::reset();
    foundation::test::NotificationCenterAccess::removeAll(foundation::NotificationCenter::defaultCenter());
    foundation::test::UserDefaultsAccess::resetStandard();
}

TolvaneTest::TolvaneTest() : tempDir_(makeTempDir()) {
    resetEverything();
    foundation::test::AppHomeAccess::setRoot(home());
    // The error_code overloads report through `ec` instead of throwing.
    std::error_code ec;
    std::filesystem::create_directories(tempDir_ / "keychain", ec);
    foundation::test::KeychainAccess::setFile(tempDir_ / "keychain" / "keychain.json");
    // resetEverything did this too, but before the app home moved; this repeats it with the new
    // home in place.
    foundation::test::UserDefaultsAccess::resetStandard();
    auto& loop = foundation::RunLoop::main();
    loop.useManualClock();
    loop.setWallTime(kFixedWallTime);
    loop.setTimeZone(kTestTimeZone);
    foundation::BackgroundQueue::setManual(true);
    setNetworkReachable(true);
#if TOLVANE_TESTS_DRAW
    // Every frame a test draws over the last one is drawn afresh too; a difference fails it.
    ui::setFrameCheck(true);
    ui::setFrameCheckFailureHandler([](const std::string& report) { ADD_FAILURE() << report; });
#endif
}

TolvaneTest::~TolvaneTest() {
    // Shared objects are dropped while their folder still exists; the folder goes last.
    resetEverything();
    std::error_code ec;
    std::filesystem::remove_all(tempDir_, ec);
}

bool TolvaneTest::pump(const std::function<bool()>& done, double realSecondsCap) {
    return foundation::RunLoop::main().runUntil(done, realSecondsCap);
}

bool TolvaneTest::pumpWithBackground(const std::function<bool()>& done, double realSecondsCap) {
    return foundation::RunLoop::main().runUntil(
        [&] {
            // Jobs run before the condition is tested, so `done` already sees what they produced
            // in the same turn.
            foundation::BackgroundQueue::runPending();
            return done();
        },
        realSecondsCap);
}

std::filesystem::path TolvaneTest::snapshotDir() const {
    std::filesystem::path dir;
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv("TOLVANE_SNAPSHOT_DIR"); env && *env) dir = env;
    else dir = tempDir_ / "snapshots";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

void TolvaneTest::setNetworkReachable(bool reachable) {
    net::Reachability::Flags flags;
    flags.reachable = reachable;
    net::test::ReachabilityAccess::force(flags);
}

}  // namespace tolvane::test
