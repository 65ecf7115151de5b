/*
 * Covers two pieces of process-wide network state: the activity counter with its listener, and the
 * reachability answer that a test can force. Both are changed through shared access points and put
 * back by resetting the shared instances, after which reachability comes from the machine again.
 */
#include "foundation/RunLoop.h"
#include "foundation/test/SharedInstances.h"
#include "net/NetworkActivity.h"
#include "net/Reachability.h"
#include "net/test/ReachabilityAccess.h"
#include "tests/support/TestFixture.h"

namespace tolvane::test {
namespace {

using net::NetworkActivity;
using net::Reachability;

class NetworkStateTest : public TolvaneTest {};

TEST_F(NetworkStateTest, ActivityCountNeverGoesBelowZeroAndShowsWhilePositive) {
    auto& activity = NetworkActivity::shared();
    std::vector<bool> heard;
    activity.setListener([&](bool visible) { heard.push_back(visible); });

    activity.decrement();  // a completion without a matching raise
    EXPECT_EQ(activity.count(), 0);
    activity.increment();
    activity.increment();
    EXPECT_TRUE(activity.isVisible());
    EXPECT_TRUE(heard.empty());  // not enabled yet

    activity.setEnabled(true);
    EXPECT_EQ(heard, (std::vector<bool>{true}));
    activity.decrement();
    activity.decrement();
    // The count was 2, so the second lowering hides the indicator and this third one changes
    // nothing and tells the listener nothing.
    activity.decrement();
    EXPECT_EQ(activity.count(), 0);
    EXPECT_FALSE(activity.isVisible());
    activity.increment();
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true}));

    foundation::test::SharedInstances::reset();
    // Read through the reference taken before the reset, so the reset has to clear this same
    // object.
    EXPECT_EQ(activity.count(), 0);
    EXPECT_FALSE(activity.isEnabled());
}

TEST_F(NetworkStateTest, ForcedStateWinsUntilClearedOrReset) {
    // The fixture forces a reachable network.
    ASSERT_TRUE(Reachability::internet());
    EXPECT_TRUE(Reachability::internet()->reachable);

    // Reachable, but only after a connection is made; both flags must come back unchanged, for the
    // internet and for a named host.
    Reachability::Flags onDemand{.reachable = true, .connectionRequired = true};
    net::test::ReachabilityAccess::force(onDemand);
    EXPECT_EQ(Reachability::internet(), onDemand);
    EXPECT_EQ(Reachability::host("www.example.com"), onDemand);
    // An empty value is itself a forced answer and does not lift the forcing; the reset below does
    // that.
    net::test::ReachabilityAccess::force(std::nullopt);  // the state cannot be read
    EXPECT_EQ(Reachability::internet(), std::nullopt);

    foundation::test::SharedInstances::reset();
    EXPECT_EQ(Reachability::internet(), Reachability::readFromMachine());
    // The machine's own answer is well formed: cellular only when reachable.
    auto machine = Reachability::readFromMachine();
    ASSERT_TRUE(machine);
    EXPECT_FALSE(machine->connectionRequired);
    // Reads as "cellular implies reachable": it fails only for a cellular state that is not
    // reachable.
    EXPECT_TRUE(!machine->viaCellular || machine->reachable);
}

}  // namespace
}  // namespace tolvane::test
