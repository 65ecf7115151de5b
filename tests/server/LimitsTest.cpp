// The guards' counters: a fixed ceiling whatever keys strangers name.
#include "Guards.h"
#include "Limits.h"
#include "ServerFixture.h"

namespace tolvane_server::test {

TEST(Limits, HoldAtMostTheirCeilingAndTheCounterWrittenLongestAgoGoesFirst) {
    Limits limits(100);
    limits.spend("early", 0);
    for (int i = 0; i < 1000; ++i) {
        limits.spend("phone" + std::to_string(i), i);
        if (i % 50 == 0) limits.spend("early", i);  // written again: young again
        EXPECT_LE(limits.size(), 100u) << i;
    }
    EXPECT_EQ(limits.spent("phone999", kDay, 1000), 1);
    EXPECT_EQ(limits.spent("phone0", kDay, 1000), 0) << "pushed out";
    EXPECT_GT(limits.spent("early", kDay, 1000), 0) << "kept while it is written";

    // One counter keeps no more times than a budget can use.
    for (int i = 0; i < 1000; ++i) limits.spend("busy", 2000 + i);
    EXPECT_EQ(limits.spent("busy", kDay, 3000), static_cast<int>(Limits::kMostTimes));
}

TEST(Limits, ABudgetThatRefusesRecordsNothing) {
    Limits limits;
    EXPECT_TRUE(limits.allow({{"net", 1}, {"phone:1", 5}}, kHour, 0));
    for (int i = 2; i < 50; ++i) {
        EXPECT_FALSE(limits.allow({{"net", 1}, {"phone:" + std::to_string(i), 5}}, kHour, i)) << i;
    }
    EXPECT_EQ(limits.size(), 2u);
    EXPECT_EQ(limits.spent("phone:1", kHour, 100), 1);
    EXPECT_TRUE(limits.allow({{"net", 1}, {"phone:2", 5}}, kHour, kHour + 1)) << "an hour later";
}

TEST(Limits, AnAddressCountsWithItsNetwork) {
    struct Case {
        const char* address;
        const char* network;
    };
    const Case cases[] = {
        {"203.0.113.7", "203.0.113.7"},
        {"::ffff:203.0.113.7", "203.0.113.7"},
        {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
        {"::1", "::/64"},
        {"not an address", "not an address"},
    };
    for (auto& c : cases) EXPECT_EQ(networkOf(c.address), c.network) << c.address;
}

// A network past its budget for codes names new numbers: all refused, none of them counted
// anywhere, and the phones it names keep their own budget for their owners.
TEST_F(ServerTest, ARefusedNetworkGrowsNoCounterAndSpendsNoPhonesBudget) {
    useTestClock();
    auto signUp = [&](const std::string& phone) {
        return code(post("user/password/set.do",
                         {{"phone", phone}, {"validCode", "1234"}, {"password", "abc123"}, {"role", 0}}));
    };
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(code(get("user/sendValidCode.do", {{"phone", "1360000" + std::to_string(1000 + i)}})), "10004");
        EXPECT_EQ(signUp("1360001" + std::to_string(1000 + i)), "00000");
    }
    size_t held = server->limits().size();
    for (int i = 0; i < 300; ++i) {
        std::string phone = "1350001" + std::to_string(1000 + i);
        EXPECT_EQ(code(get("user/sendValidCode.do", {{"phone", phone}})), "10005") << phone;
        EXPECT_EQ(signUp(phone), "10005") << phone;
    }
    for (int i = 0; i < 10; ++i) EXPECT_EQ(code(get("user/sendValidCode.do", {{"phone", kFather}})), "10005");
    EXPECT_EQ(server->limits().size(), held);

    for (int i = 0; i < 5; ++i) {
        advance(kMinute);
        json asked = postFrom("127.0.0.2", "user/sendValidCode.do", {{"phone", kFather}});
        EXPECT_EQ(code(asked), "00000") << "the owner's code " << i << ": " << asked.dump();
    }
}

}  // namespace tolvane_server::test
