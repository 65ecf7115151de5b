// Strangers who fill the guards' shared counters from a few networks.
#include "Limits.h"
#include "ServerFixture.h"

namespace tolvane_server::test {

// One network signs up throwaway accounts, signs each in from 20 made-up device ids (each its
// own place) and fails once with each: every wrong answer is from an account's own place, so
// each makes a counter that may fill the larger share. Its new tries stop at its own share,
// and the owners, where they signed in before or on a new network, sign in with their
// passwords.
TEST_F(ServerTest, ThrowawayAccountsOnOneNetworkFillOnlyThatNetworksShare) {
    constexpr size_t kCeiling = 400;
    *clock = 1'800'000'000'000;
    restartWith([clock = clock](Settings& s) {
        s.clock = [clock] { return clock->load(); };
        s.counterCeiling = kCeiling;
    });
    login(kFather);
    const char* attacker = "127.0.0.50";
    bool refused = false;
    for (int a = 0; a < 16 && !refused; ++a) {
        std::string phone = "136" + std::to_string(20000000 + a);
        json made = postFrom(attacker, "user/password/set.do",
                             {{"phone", phone}, {"validCode", "1234"}, {"password", "abc123"}, {"role", 0}, {"imei", "d0"}});
        ASSERT_EQ(code(made), "00000") << made.dump();
        for (int d = 1; d < 20 && !refused; ++d) {
            json in = postFrom(attacker, "user/login.do",
                               {{"phone", phone}, {"password", "abc123"}, {"imei", "d" + std::to_string(d)}});
            refused = code(in) == "10005";
            if (!refused) {
                ASSERT_EQ(code(in), "00000") << in.dump();
            }
        }
        for (int d = 0; d < 20 && !refused; ++d) {
            json wrong = postFrom(attacker, "user/login.do",
                                  {{"phone", phone}, {"password", "wrong12"}, {"imei", "d" + std::to_string(d)}});
            refused = code(wrong) == "10005";
            if (!refused) {
                ASSERT_EQ(code(wrong), "10003") << wrong.dump();
            }
        }
        advance(kSecond);
    }
    EXPECT_TRUE(refused) << "the network's own tries were refused";
    EXPECT_LE(server->limits().kept(), server->limits().payerShare() + 2);

    json father = post("user/login.do", {{"phone", kFather}, {"password", "demo1234"}});
    EXPECT_EQ(code(father), "00000") << "where he signed in before: " << father.dump();
    json mother = postFrom("127.0.0.60", "user/login.do", {{"phone", kMother}, {"password", "demo1234"}});
    EXPECT_EQ(code(mother), "00000") << "on a new network: " << mother.dump();
}

}  // namespace tolvane_server::test
