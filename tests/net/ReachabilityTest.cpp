/*
 * Checks how reachability is answered: a forced state comes before the machine's own, and without
 * one, loopback hosts count as reachable by themselves. Also covers taking the host out of a URL
 * and telling loopback names from lookalikes.
 */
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
    // The forced "cannot be read" is passed on as an empty answer, not replaced by the machine's
    // state.
    EXPECT_EQ(Reachability::internet(), std::nullopt);

    foundation::test::SharedInstances::reset();
    EXPECT_EQ(Reachability::internet(), Reachability::readFromMachine());
    // The machine's own answer is well formed: cellular only when reachable.
    auto machine = Reachability::readFromMachine();
    ASSERT_TRUE(machine);
    EXPECT_FALSE(machine->connectionRequired);
    EXPECT_TRUE(!machine->viaCellular || machine->reachable);
}

TEST_F(ReachabilityTest, LoopbackHostsAreReachableWithoutANetwork) {
    struct Case {
        const char* url;
        const char* host;
        bool loopback;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/api/", "127.0.0.1", true},
        {"http://localhost/", "localhost", true},
        {"http://LOCALHOST", "LOCALHOST", true},
        {"http://[::1]:9000/x", "::1", true},
        {"http://user:pw@127.1.2.3/path", "127.1.2.3", true},
        {"https://www.example.com:443/a?b#c", "www.example.com", false},
        {"http://127.0.0.1.example.com/", "127.0.0.1.example.com", false},
        {"http://1270.0.0.1/", "1270.0.0.1", false},
        {"http://127.0.0/", "127.0.0", false},
        {"not a url", "", false},
    };
    net::test::ReachabilityAccess::force(Reachability::Flags{});  // no network
    for (const Case& c : cases) {
        EXPECT_EQ(Reachability::hostOfUrl(c.url), c.host) << c.url;
        EXPECT_EQ(Reachability::isLoopbackHost(c.host), c.loopback) << c.url;
    }
    EXPECT_FALSE(Reachability::host("127.0.0.1")->reachable);  // a forced answer holds for every host
    // Lifts the forcing altogether, unlike forcing an empty value, so the loopback rule applies
    // from here on.
    net::test::ReachabilityAccess::clearForced();
    EXPECT_TRUE(Reachability::host("127.0.0.1")->reachable);
    // The brackets of an IPv6 literal are accepted here too, although hostOfUrl returns it without
    // them.
    EXPECT_TRUE(Reachability::host("[::1]")->reachable);
    // A host that is not loopback gets the machine's general state.
    EXPECT_EQ(Reachability::host("www.example.com"), Reachability::readFromMachine());
}

}  // namespace
}  // namespace tolvane::test
