#include "foundation/RunLoop.h"
#include "foundation/test/SharedInstances.h"
#include "net/Reachability.h"
#include "net/test/ReachabilityAccess.h"
#include "tests/support/TestFixture.h"

namespace tolvane::test {
namespace {

using net::Reachability;

class ReachabilityTest : public TolvaneTest {};

TEST_F(ReachabilityTest, ForcedStateWinsUntilClearedOrReset) {
    // The fixture forces a reachable network.
    ASSERT_TRUE(Reachability::internet());
    EXPECT_TRUE(Reachability::internet()->reachable);

    Reachability::Flags onDemand{.reachable = true, .connectionRequired = true};
    net::test::ReachabilityAccess::force(onDemand);
    EXPECT_EQ(Reachability::internet(), onDemand);
    EXPECT_EQ(Reachability::host("www.example.com"), onDemand);
    net::test::ReachabilityAccess::force(std::nullopt);  // the state cannot be read
    EXPECT_EQ(Reachability::internet(), std::nullopt);

    foundation::test::SharedInstances::reset();
    EXPECT_EQ(Reachability::internet(), Reachability::readFromMachine());
    // The machine's own answer is well formed: cellular only when reachable.
    auto machine = Reachability::readFromMachine();
    ASSERT_TRUE(machine);
    EXPECT_FALSE(machine->connectionRequired);
    EXPECT_TRUE(!machine->viaCellular || machine->reachable);
}

}  // namespace
}  // namespace tolvane::test
