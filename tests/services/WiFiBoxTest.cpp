/*
 * Checks that the shared box keeps what it was started with and passes simulated events to its
 * delegate, in order and not before they are simulated.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "services/WiFiBox.h"
#include "tests/support/TestFixture.h"

namespace {

class CountingBoxDelegate : public services::WiFiBoxDelegate {
  public:
    // Packs both arguments into one number, so status 1 with time 30 becomes 1030. The other two
    // callbacks use negative numbers to stay apart from it.
    void boxConnected(int status, int wanTime) override { calls.push_back(status * 1000 + wanTime); }
    void boxDisconnected() override { calls.push_back(-1); }
    void wanTimeup() override { calls.push_back(-2); }
    std::vector<int> calls;
};

class WiFiBoxTest : public tolvane::test::TolvaneTest {};

TEST_F(WiFiBoxTest, StartIsRecordedAndCallbacksOnlyComeWhenSimulated) {
    auto& box = services::WiFiBox::shared();
    auto delegate = std::make_shared<CountingBoxDelegate>();
    box.start("group-1", "platform-2", "box", delegate);
    EXPECT_EQ(box.startCount(), 1);
    EXPECT_EQ(box.groupId(), "group-1");
    EXPECT_EQ(box.platformId(), "platform-2");
    EXPECT_EQ(box.source(), "box");
    EXPECT_EQ(box.delegate(), delegate);
    EXPECT_TRUE(delegate->calls.empty());

    box.simulateConnected(1, 30);
    box.simulateDisconnected();
    box.simulateWanTimeup();
    EXPECT_EQ(delegate->calls, (std::vector<int>{1030, -1, -2}));

    // The delegate is not kept alive by the SDK.
    delegate.reset();
    EXPECT_FALSE(box.delegate());
    // With the delegate gone the event has no receiver, and the call must simply return.
    box.simulateWanTimeup();
}

}  // namespace
