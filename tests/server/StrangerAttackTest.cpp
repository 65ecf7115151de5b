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
    useCounterCeiling(kCeiling);
    login(kFather);
    const char* attacker = "127.0.0.50";
    bool refused = false;
    for (int a = 0; a < 16 && !refused; ++a) {
        std::string phone = "136" + std::to_string(20000000 + a);
        json made =
            postFrom(attacker, "user/password/set.do",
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

// A throwaway parent invites a number he does not hold and guesses its code from networks
// other than the one that asked for it: nobody but him may try his invitation, so each wrong
// try spends it wherever it comes from, and the right code after five is refused.
TEST_F(ServerTest, AnInvitationsCodeIsSpentByItsInvitersTriesFromAnyNetwork) {
    useTestClock();
    const char* invited = "13612346300";
    std::string school = find("class", "name", "初一(3)班")["schoolId"];
    std::string token = signUp("13612346301", 0, "127.0.0.20");
    ASSERT_EQ(code(postFrom(
                  "127.0.0.20", "user/addChild.do",
                  {{"name", "钱小小"}, {"schoolId", school}, {"grade", 7}, {"index", 3}, {"teacherPhone", ""}}, token)),
              "00000");
    ASSERT_EQ(code(postFrom("127.0.0.20", "user/regist/sendValidCode.do", {{"phone", invited}}, token)), "00000");
    auto accept = [&](const std::string& address, const char* sms) {
        return code(postFrom(address, "user/invite/password/set.do",
                             {{"phone", invited}, {"validCode", sms}, {"password", "papa12"}}, token));
    };
    for (int i = 0; i < 5; ++i) EXPECT_EQ(accept("127.0.0." + std::to_string(21 + i), "000000"), "10001") << i;
    EXPECT_EQ(accept("127.0.0.30", "2468"), "10001") << "the right code as the sixth try";
    EXPECT_EQ(code(post("user/login.do", {{"phone", invited}, {"password", "papa12"}})), "10003") << "no account";
}

// A stranger asks for the father's reset codes every minute from anywhere: he may spend only
// the hour's codes a stranger may ask for, the father still gets his where he signed in, and
// while the father's code lives no stranger's request replaces it.
TEST_F(ServerTest, AStrangerAskingForAPhonesCodesLeavesTheOwnerHis) {
    useTestClock();
    login(kFather);
    auto ask = [&](const char* address) {
        return code(postFrom(address, "user/sendValidCode.do", {{"phone", kFather}}));
    };
    for (int i = 0; i < 3; ++i) {
        advance(kMinute);
        ASSERT_EQ(ask("127.0.0.9"), "00000") << i;
    }
    advance(kMinute);
    EXPECT_EQ(ask("127.0.0.10"), "10005") << "the strangers' codes of the hour are spent";
    advance(kMinute);
    EXPECT_EQ(ask("127.0.0.1"), "00000") << "the father's, where he signed in";
    advance(kMinute);
    EXPECT_EQ(ask("127.0.0.1"), "00000") << "and his second";
    advance(kHour);
    EXPECT_EQ(ask("127.0.0.1"), "00000") << "the next hour";
    for (int i = 0; i < 3; ++i) {
        advance(2 * kMinute);
        EXPECT_EQ(ask(i == 0 ? "127.0.0.9" : "127.0.0.11"), "10005") << "his code lives: " << i;
    }
    EXPECT_EQ(
        code(post("user/password/reset.do", {{"phone", kFather}, {"validCode", "2468"}, {"password", "taken12"}})),
        "00000");
}

// A stranger behind the father's address spends its part of the table with throwaway
// accounts: the father's phone, which he signed in from, still takes his password there; the
// same address naming no device, or a device his account never knew, waits.
TEST_F(ServerTest, AStrangerSpendingTheOwnersNetworksShareLeavesHerDeviceIn) {
    constexpr size_t kCeiling = 400;
    useCounterCeiling(kCeiling);
    auto father = [&](const std::string& device, const char* password) {
        json body = {{"phone", kFather}, {"password", password}};
        if (!device.empty()) body["imei"] = device;
        return postFrom("127.0.0.1", "user/login.do", body);
    };
    ASSERT_EQ(code(father("fathers-phone", "demo1234")), "00000");
    bool refused = false;
    for (int a = 0; a < 16 && !refused; ++a) {
        std::string phone = "136" + std::to_string(30000000 + a);
        json made =
            postFrom("127.0.0.1", "user/password/set.do",
                     {{"phone", phone}, {"validCode", "1234"}, {"password", "abc123"}, {"role", 0}, {"imei", "d0"}});
        ASSERT_EQ(code(made), "00000") << made.dump();
        for (int d = 0; d < 20 && !refused; ++d) {
            std::string device = "d" + std::to_string(d);
            if (d > 0) {
                json in = postFrom("127.0.0.1", "user/login.do",
                                   {{"phone", phone}, {"password", "abc123"}, {"imei", device}});
                refused = code(in) == "10005";
            }
            if (!refused) {
                json wrong = postFrom("127.0.0.1", "user/login.do",
                                      {{"phone", phone}, {"password", "wrong12"}, {"imei", device}});
                refused = code(wrong) == "10005";
            }
        }
        advance(kSecond);
    }
    ASSERT_TRUE(refused) << "the address's part is spent";

    json device = father("fathers-phone", "demo1234");
    EXPECT_EQ(code(device), "00000") << "his own phone: " << device.dump();
    EXPECT_EQ(code(father("fathers-phone", "wrong12")), "10003") << "and its wrong password is counted";
    EXPECT_EQ(code(father("", "demo1234")), "10005") << "no device named";
    EXPECT_EQ(code(father("strangers-phone", "demo1234")), "10005") << "a device his account never knew";
}

}  // namespace tolvane_server::test
