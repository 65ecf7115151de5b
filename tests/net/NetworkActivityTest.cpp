/*
 * Drives the shared network activity counter up and down and logs what its listener is told,
 * covering the floor at zero, the enabled switch and the reset.
 */
#include <vector>

#include "foundation/RunLoop.h"
#include "foundation/test/SharedInstances.h"
#include "net/NetworkActivity.h"
#include "tests/support/TestFixture.h"

namespace tolvane::test {
namespace {

using net::NetworkActivity;

class NetworkActivityTest : public TolvaneTest {};

TEST_F(NetworkActivityTest, ActivityCountNeverGoesBelowZeroAndShowsWhilePositive) {
    auto& activity = NetworkActivity::shared();
    std::vector<bool> heard;
    activity.setListener([&](bool visible) { heard.push_back(visible); });

    activity.decrement();  // a completion without a matching raise
    EXPECT_EQ(activity.count(), 0);
    activity.increment();
    activity.increment();
    EXPECT_TRUE(activity.isVisible());
    EXPECT_TRUE(heard.empty());  // not enabled yet

    // Enabling reports the present state at once, since the count is already 2.
    activity.setEnabled(true);
    EXPECT_EQ(heard, (std::vector<bool>{true}));
    activity.decrement();
    activity.decrement();
    // One lowering too many: the count stays at 0, so the next raise makes it 1 and shows again.
    // At -1 it would only get back to 0.
    activity.decrement();
    EXPECT_EQ(activity.count(), 0);
    EXPECT_FALSE(activity.isVisible());
    activity.increment();
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true}));

    foundation::test::SharedInstances::reset();
    EXPECT_EQ(activity.count(), 0);
    EXPECT_FALSE(activity.isEnabled());
}

}  // namespace
}  // namespace tolvane::test
