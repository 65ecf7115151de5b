// The guards' counters: a fixed ceiling whatever keys strangers name.
#include "Guards.h"
#include "Limits.h"
#include "ServerFixture.h"

namespace tolvane_server::test {

// What was asked for makes room, the one written longest ago first; what wrong answers spent
// stays through any flood of it for as long as it may count (a day after its last write).
TEST(Limits, HoldAtMostTheirCeilingAndOnlyWhatWasAskedForIsPushedOut) {
    Limits limits(100);
    for (int i = 0; i < 50; ++i) limits.spend("pwfail:owner", i);
    limits.failed("pw:owner@net", {3, 10, kMinute, kDay}, 0);
    ASSERT_TRUE(limits.allow({{"early", 5}}, kHour, 0));
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(limits.allow({{"asked" + std::to_string(i), 5}}, kHour, i));
        if (i % 50 == 0) {
            ASSERT_TRUE(limits.allow({{"early", 1000}}, kHour, i));  // written again: young again
        }
        EXPECT_LE(limits.size(), 100u) << i;
    }
    EXPECT_EQ(limits.spent("asked999", kHour, 1000), 1);
    EXPECT_EQ(limits.spent("asked0", kHour, 1000), 0) << "pushed out";
    EXPECT_GT(limits.spent("early", kHour, 1000), 0) << "kept while it is written";
    EXPECT_EQ(limits.spent("pwfail:owner", kDay, 1000), 50) << "a spent budget stays spent";
    EXPECT_GT(limits.wait("pw:owner@net", {0, 1, kMinute, kDay}, 1000), 0) << "and so does a failure";
    EXPECT_EQ(limits.kept(), 2u);

    // A day after its last write a wrong answer's counter counts nothing and makes room.
    int64_t later = kDay + 50;
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(limits.allow({{"later" + std::to_string(i), 5}}, kHour, later));
    EXPECT_EQ(limits.kept(), 0u);
    EXPECT_EQ(limits.size(), 100u);

    // One counter keeps no more times than a budget can use.
    for (int i = 0; i < 1000; ++i) limits.spend("busy", later + i);
    EXPECT_EQ(limits.spent("busy", kDay, later + 1000), static_cast<int>(Limits::kMostTimes));
}

// The coarse counts kept beside the table, for networks it has no room for, are as many as
// kOverflowKeys at most: past those the one written longest ago makes room, each new block
// starts on its own (nothing shared with another), and none takes the table's room.
TEST(Limits, CountsBesideTheTableMakeRoomColdestFirst) {
    Limits limits(10);
    for (size_t i = 0; i < Limits::kOverflowKeys; ++i) {
        limits.keepBeside("block " + std::to_string(i), 0);
        limits.spendOwned("block " + std::to_string(i), 0);
    }
    limits.spendOwned("block 0", 1);  // written again: no longer the coldest
    for (const char* fresh : {"fresh 1", "fresh 2"}) {
        limits.keepBeside(fresh, 2);
        EXPECT_EQ(limits.spent(fresh, kDay, 2), 0) << fresh << " starts with nothing";
        limits.spendOwned(fresh, 2);
    }
    EXPECT_EQ(limits.spent("block 0", kDay, 2), 2) << "written lately: kept";
    EXPECT_FALSE(limits.has("block 1")) << "the coldest made room";
    EXPECT_FALSE(limits.has("block 2"));
    EXPECT_EQ(limits.spent("block 3", kDay, 2), 1);
    EXPECT_EQ(limits.spent("fresh 1", kDay, 2), 1);
    EXPECT_EQ(limits.size(), 0u);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(limits.allow({{"asked" + std::to_string(i), 5}}, kHour, 3));
    EXPECT_TRUE(limits.has("block 3")) << "what is asked for pushes none of them out";
}

// New wrong answers' counters take at most half the table from places an account never signed
// in from and three quarters from its own: what is asked for keeps the rest. A counter that
// exists can always count more.
TEST(Limits, WrongAnswersCountOnlyWithinTheirShare) {
    Limits limits(8);
    for (const char* key : {"a", "b", "c", "d"}) {
        ASSERT_TRUE(limits.canCount({key}, false, 0)) << key;
        limits.spend(key, 0);
    }
    EXPECT_FALSE(limits.canCount({"e"}, false, 1)) << "a stranger's new counter";
    EXPECT_TRUE(limits.canCount({"a", "d"}, false, 1)) << "counters that exist";
    EXPECT_TRUE(limits.canCount({"e", "f"}, true, 1)) << "an account's own place";
    EXPECT_FALSE(limits.canCount({"e", "f", "g"}, true, 1));
    limits.spend("e", 1);
    limits.spend("f", 1);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(limits.allow({{"asked" + std::to_string(i), 5}}, kHour, 2)) << i;
    EXPECT_EQ(limits.size(), 8u);
    EXPECT_EQ(limits.kept(), 6u);
    EXPECT_TRUE(limits.canCount({"g"}, false, kDay + 1)) << "a day later";

    // A table full of wrong answers' counters that may still count takes nothing new.
    Limits full(2);
    full.spend("a", 0);
    full.spend("b", 0);
    EXPECT_FALSE(full.allow({{"asked", 5}}, kHour, 1));
    EXPECT_EQ(full.size(), 2u);
    EXPECT_EQ(full.spent("a", kDay, 1), 1);
}

// What was asked for and now refuses is no room for a flood: it stays until the first of its
// times lets a request through again, while such counters take at most a quarter of the table;
// beside wrong answers' counters they may leave no room, and then a request needing a new
// counter is refused, and so is a wrong answer that could not be counted.
TEST(Limits, ABudgetThatIsRefusingIsNeverPushedOut) {
    Limits limits(8);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(limits.allow({{"phone:" + std::to_string(i), 1}}, kHour, i));
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(limits.allow({{"asked" + std::to_string(i), 5}}, kHour, 10));
    EXPECT_FALSE(limits.allow({{"phone:0", 1}}, kHour, 10));
    EXPECT_FALSE(limits.allow({{"phone:1", 1}}, kHour, 10));
    EXPECT_TRUE(limits.allow({{"phone:2", 1}}, kHour, 10)) << "past the quarter: pushed out";

    for (int i = 0; i < 6; ++i) limits.spend("pwfail:" + std::to_string(i), 10);
    EXPECT_FALSE(limits.allow({{"phone:new", 5}}, kHour, 20)) << "no room beside what may not go";
    EXPECT_FALSE(limits.canCount({"pwfail:new"}, true, 20));
    EXPECT_TRUE(limits.allow({{"phone:new", 5}}, kHour, kHour)) << "the first lets one through again";
    EXPECT_FALSE(limits.allow({{"phone:1", 1}}, kHour, kHour)) << "the other still refuses";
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

// A network pays for the wrong answers' counters its tries make: past its share its own new
// ones are refused, others' are not, and a day after their last write it may make more.
TEST(Limits, ANetworkPaysForTheWrongAnswersItsTriesCount) {
    Limits limits(100000);
    size_t share = limits.payerShare();
    ASSERT_EQ(share, 250u);
    for (size_t i = 0; i < share; ++i) {
        std::string key = "pw:" + std::to_string(i) + "@net";
        ASSERT_TRUE(limits.canCount({key}, true, 0, "net")) << i;
        limits.failed(key, {3, 10, kMinute, kDay}, 0, "net");
    }
    EXPECT_FALSE(limits.canCount({"pw:another@net"}, true, 1, "net")) << "from its own place too";
    EXPECT_TRUE(limits.canCount({"pw:0@net"}, true, 1, "net")) << "a counter it already has";
    EXPECT_TRUE(limits.canCount({"pw:another@elsewhere"}, false, 1, "elsewhere"));
    limits.forget("pw:249@");
    EXPECT_TRUE(limits.canCount({"pw:another@net"}, true, 1, "net")) << "what goes is given back";
    limits.failed("pw:another@net", {3, 10, kMinute, kDay}, 1, "net");
    EXPECT_FALSE(limits.canCount({"pw:more@net"}, true, 2, "net"));
    EXPECT_TRUE(limits.canCount({"pw:more@net"}, true, kDay + 1, "net")) << "a day later";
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

    // What a network's wrong answers may hold is paid by the IPv6 /48 around it.
    const Case payers[] = {
        {"203.0.113.7", "203.0.113.7"},
        {"::ffff:203.0.113.7", "203.0.113.7"},
        {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1::/48"},
        {"2001:db8:1:ffff::1", "2001:db8:1::/48"},
        {"2001:db8:2::1", "2001:db8:2::/48"},
        {"not an address", "not an address"},
    };
    for (auto& c : payers) EXPECT_EQ(payerOf(c.address), c.network) << c.address;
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

    // The owner, where she signed in, has every code of the hour.
    ASSERT_EQ(code(postFrom("127.0.0.2", "user/login.do", {{"phone", kFather}, {"password", "demo1234"}})), "00000");
    for (int i = 0; i < 5; ++i) {
        advance(kMinute);
        json asked = postFrom("127.0.0.2", "user/sendValidCode.do", {{"phone", kFather}});
        EXPECT_EQ(code(asked), "00000") << "the owner's code " << i << ": " << asked.dump();
    }
}

// A stranger spends an account's wrong passwords, a phone's wrong codes and an account's
// wrong class phones, then floods the counters with cheap requests, each inside its network's
// budget, until the table is full many times over: every spent budget still refuses him, the
// right code among them, and the owner is let in as before.
TEST_F(ServerTest, AFloodOfCheapRequestsGivesNoSpentBudgetBack) {
    constexpr size_t kCeiling = 400;
    useCounterCeiling(kCeiling);
    login(kFather);
    login(kTeacher);
    auto reset = [&](const char* address, const char* sms) {
        return code(postFrom(address, "user/password/reset.do",
                             {{"phone", kFather}, {"validCode", sms}, {"password", "taken12"}}));
    };
    auto askCode = [&](const char* address) {
        return code(postFrom(address, "user/sendValidCode.do", {{"phone", kFather}}));
    };
    for (int round = 0; round < 4; ++round) {
        advance(21 * kMinute);
        ASSERT_EQ(askCode("127.0.0.2"), "00000") << round;
        for (int i = 0; i < 5; ++i) ASSERT_EQ(reset("127.0.0.2", "000000"), "10001") << round << " " << i;
    }
    for (int i = 0; i < 50; ++i) {
        advance(10 * kSecond);
        json answer = postFrom("127.0.0." + std::to_string(10 + i % 10), "user/login.do",
                               {{"phone", kTeacher}, {"password", "guess12"}});
        ASSERT_EQ(code(answer), "10003") << i << ": " << answer.dump();
    }
    std::string school = find("class", "name", "初一(3)班")["schoolId"];
    auto addChild = [&](const std::string& token, const std::string& phone) {
        return code(postFrom(
            "127.0.0.5", "user/addChild.do",
            {{"name", "钱小小"}, {"schoolId", school}, {"grade", 7}, {"index", 3}, {"teacherPhone", phone}}, token));
    };
    std::string throwaway = signUp("13612348000", 0, "127.0.0.5");
    for (int i = 0; i < 10; ++i) ASSERT_EQ(addChild(throwaway, "1350000" + std::to_string(1000 + i)), "10003") << i;

    ASSERT_NO_FATAL_FAILURE(askCodesForMadeUpNumbers());
    EXPECT_EQ(server->limits().size(), kCeiling) << "the table was full";

    advance(13 * kMinute);
    EXPECT_EQ(askCode("127.0.0.2"), "10005") << "the 21st code";
    for (int i = 21; i < 40; ++i) EXPECT_EQ(reset("127.0.0.2", "000000"), "10005") << i;
    EXPECT_EQ(reset("127.0.0.2", "2468"), "10005") << "the right code as the 40th try";
    // Past the account's 50, a network that guessed at it has no try left that day.
    json password = postFrom("127.0.0.10", "user/login.do", {{"phone", kTeacher}, {"password", "demo1234"}});
    EXPECT_EQ(code(password), "10005") << "the 51st password, from a network that guessed: " << password.dump();
    EXPECT_EQ(addChild(throwaway, kHeadTeacher), "10005") << "the 11th class phone";

    EXPECT_EQ(code(post("user/login.do", {{"phone", kFather}, {"password", "demo1234"}})), "00000") << "unchanged";
    ASSERT_EQ(askCode("127.0.0.1"), "00000") << "the owner asks where she signed in";
    EXPECT_EQ(reset("127.0.0.1", "2468"), "00000");
    EXPECT_EQ(code(post("user/login.do", {{"phone", kTeacher}, {"password", "demo1234"}, {"imei", "test"}})), "00000")
        << "the teacher on the device he signed in from before";
}

// The messages a phone may be sent are a spent budget too: once strangers were sent its codes
// of the hour, a flood of code requests for made-up numbers from many networks pushes out the
// counters around it, not its own, and the next is still refused within the hour.
TEST_F(ServerTest, AFloodOfCheapRequestsSendsAPhoneNoMoreCodes) {
    constexpr size_t kCeiling = 400;
    useCounterCeiling(kCeiling);
    auto askCode = [&](const std::string& address) {
        return code(postFrom(address, "user/sendValidCode.do", {{"phone", kFather}}));
    };
    for (int i = 0; i < 5; ++i) {
        advance(kMinute);
        ASSERT_EQ(askCode("127.0.0." + std::to_string(2 + i)), "00000") << i;
    }
    advance(kMinute);
    ASSERT_EQ(askCode("127.0.0.9"), "10005") << "the strangers' codes of the hour are spent";

    ASSERT_NO_FATAL_FAILURE(askCodesForMadeUpNumbers());
    EXPECT_EQ(server->limits().size(), kCeiling) << "the table was full";
    advance(kMinute);
    EXPECT_EQ(askCode("127.0.0.10"), "10005") << "still spent within the hour";
    advance(kHour);
    EXPECT_EQ(askCode("127.0.0.10"), "00000") << "an hour later";
}

}  // namespace tolvane_server::test
