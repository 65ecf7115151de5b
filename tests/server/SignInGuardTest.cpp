#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <set>

#include "Crypto.h"
#include "Guards.h"
#include "Limits.h"
#include "Server.h"
#include "ServerFixture.h"
#include "Sessions.h"
#include "Store.h"

namespace tolvane_server::test {

TEST_F(ServerTest, TheDatabaseKeepsOnlyHashesOfTokens) {
    std::string token = login(kTeacher);
    auto sessions = server->store().all("token");
    ASSERT_FALSE(sessions.empty());
    for (auto& session : sessions) {
        EXPECT_NE(session.value("id", ""), token);
        // What a copy of the database holds signs nobody in.
        EXPECT_EQ(code(get("user/myInfo.do", {}, session.value("id", ""))), "10002");
    }
    EXPECT_TRUE(server->store().get("token", sha256Hex(token)).has_value());
    EXPECT_EQ(code(get("user/myInfo.do", {}, token)), "00000");
}

TEST_F(ServerTest, SessionsEndAfterAMonthUnusedAndWhenThePasswordChanges) {
    useTestClock();
    std::string used = login(kTeacher), idle = login(kTeacher);
    advance(20 * kDay);
    EXPECT_EQ(code(get("user/myInfo.do", {}, used)), "00000");
    advance(20 * kDay);
    EXPECT_EQ(code(get("user/myInfo.do", {}, used)), "00000") << "used 20 days ago";
    EXPECT_EQ(code(get("user/myInfo.do", {}, idle)), "10002") << "unused for 40 days";

    std::string other = login(kTeacher);
    ASSERT_EQ(code(post("user/password/update.do", {{"password", "demo1234"}, {"newPassword", "fresh123"}}, used)),
              "00000");
    EXPECT_EQ(code(get("user/myInfo.do", {}, used)), "00000") << "the device that changed it";
    EXPECT_EQ(code(get("user/myInfo.do", {}, other)), "10002");

    // A reset ends every session, the one that asked included.
    ASSERT_EQ(code(get("user/sendValidCode.do", {{"phone", kTeacher}})), "00000");
    ASSERT_EQ(
        code(post("user/password/reset.do", {{"phone", kTeacher}, {"validCode", "2468"}, {"password", "again12"}})),
        "00000");
    EXPECT_EQ(code(get("user/myInfo.do", {}, used)), "10002");
}

TEST_F(ServerTest, AnAccountKeepsAtMostTwentySessionsAndTheOldestGoes) {
    useTestClock();
    std::vector<std::string> tokens;
    for (int i = 0; i < 21; ++i) {
        tokens.push_back(login(kMother));
        advance(kSecond);
    }
    EXPECT_EQ(code(get("user/myInfo.do", {}, tokens[0])), "10002");
    for (size_t i = 1; i < tokens.size(); ++i) EXPECT_EQ(code(get("user/myInfo.do", {}, tokens[i])), "00000") << i;
}

// Each row: how long to wait first, the phone and password, and the answer.
struct LoginTry {
    int64_t waitFirst;
    const char* phone;
    const char* password;
    const char* code;
    const char* what;
};

TEST_F(ServerTest, FailedLoginsFromAnAddressSlowDownThenLockItOutOfTheAccount) {
    useTestClock();
    std::vector<LoginTry> tries = {
        {0, kTeacher, "wrong1", "10003", "1st failure"},
        {0, kTeacher, "wrong2", "10003", "2nd failure"},
        {0, kTeacher, "wrong3", "10003", "3rd failure"},
        {0, kTeacher, "demo1234", "10005", "slowed: even the right password waits"},
        {kSecond, kTeacher, "demo1234", "00000", "after the wait"},
        {0, kTeacher, "wrong1", "10003", "the count started again"},
        {0, kTeacher, "demo1234", "00000", "one failure does not slow"},
    };
    for (int i = 0; i < 10; ++i) tries.push_back({kMinute, kTeacher, "wrong", "10003", "failures up to ten"});
    tries.push_back({kMinute, kTeacher, "demo1234", "10005", "locked"});
    tries.push_back({13 * kMinute, kTeacher, "demo1234", "10005", "still locked"});
    tries.push_back({2 * kMinute, kTeacher, "demo1234", "00000", "the lock ran out"});
    tries.push_back({0, kMother, "demo1234", "00000", "other accounts were never locked"});
    for (auto& t : tries) {
        advance(t.waitFirst);
        json answer =
            post("user/login.do", {{"phone", t.phone}, {"password", t.password}, {"imei", "x"}, {"source", 1}});
        EXPECT_EQ(code(answer), t.code) << t.what << ": " << answer.dump();
        if (code(answer) == "10005") {
            EXPECT_NE(answer.value("desc", "").find("后再试"), std::string::npos) << t.what;
        }
    }
}

// One network that fails with many accounts is guessing across them: after 20 in an hour each
// further one slows its tries for accounts that never signed in there (a second, doubling, at
// most a minute), never shuts it. Numbers that are no account guess nothing and hold nothing.
TEST_F(ServerTest, ANetworkFailingWithManyAccountsIsSlowedNotShut) {
    useTestClock();
    login(kFather);
    auto attempt = [&](const std::string& phone, const char* password) {
        return post("user/login.do", {{"phone", phone}, {"password", password}});
    };
    for (int i = 0; i < 30; ++i) {
        std::string phone = "1370000" + std::to_string(1000 + i);
        EXPECT_EQ(code(attempt(phone, "guess12")), "10003") << phone;
    }
    EXPECT_EQ(code(attempt(kMother, "demo1234")), "00000") << "made-up numbers hold nobody";

    std::vector<std::string> accounts;
    for (int i = 0; i < 30; ++i) {
        std::string phone = "1361234" + std::to_string(5000 + i);
        json made = postFrom("127.0.0." + std::to_string(3 + i / 10), "user/password/set.do",
                             {{"phone", phone}, {"validCode", "1234"}, {"password", "abc123"}, {"role", 0}});
        ASSERT_EQ(code(made), "00000") << made.dump();
        accounts.push_back(phone);
    }
    for (int i = 0; i < 21; ++i) EXPECT_EQ(code(attempt(accounts[i], "guess12")), "10003") << i;
    json slowed = attempt(kChenMum, "demo1234");
    EXPECT_EQ(code(slowed), "10005") << slowed.dump();
    EXPECT_NE(slowed.value("desc", "").find("1秒后再试"), std::string::npos) << slowed.dump();
    EXPECT_EQ(code(post("user/login.do", {{"phone", kFather}, {"password", "demo1234"}, {"imei", "test"}})), "00000")
        << "his device, signed in here before";
    EXPECT_EQ(code(postFrom("127.0.0.2", "user/login.do", {{"phone", kChenMum}, {"password", "demo1234"}})), "00000")
        << "another network";
    advance(kSecond);
    EXPECT_EQ(code(attempt(kChenMum, "demo1234")), "00000") << "after the wait";

    // More accounts failed: the wait grows to a minute and no further.
    for (int i = 21; i < 30; ++i) {
        advance(kMinute);
        EXPECT_EQ(code(attempt(accounts[i], "guess12")), "10003") << i;
    }
    json longest = attempt(kHuangDad, "demo1234");
    EXPECT_NE(longest.value("desc", "").find("60秒后再试"), std::string::npos) << longest.dump();
    advance(kMinute);
    EXPECT_EQ(code(attempt(kHuangDad, "demo1234")), "00000") << "a minute at most";
}

// Ten patient wrong passwords from one address lock that address out of the account, and
// again at each wrong one after the lock: the owner's right password from another address
// gets in, so do other people behind the guessing address with their own accounts. Her reset
// ends the lock only where she made it: the guesser's address stays locked after a reset from
// elsewhere, and a reset made behind that address is hers there.
TEST_F(ServerTest, AWrongPasswordLockHoldsTheGuessingAddressNotTheOwner) {
    useTestClock();
    const char* pupil = "127.0.0.2";
    auto from = [&](const char* address, const char* phone, const char* password) {
        return code(postFrom(address, "user/login.do", {{"phone", phone}, {"password", password}}));
    };
    for (int i = 0; i < 10; ++i) {
        advance(kMinute + kSecond);
        EXPECT_EQ(from(pupil, kTeacher, "guess12"), "10003") << i;
    }
    EXPECT_EQ(from(pupil, kTeacher, "demo1234"), "10005") << "locked for the guessing address";
    EXPECT_EQ(from(pupil, kMother, "demo1234"), "00000") << "not for the others behind it";
    EXPECT_EQ(from("127.0.0.1", kTeacher, "demo1234"), "00000") << "the owner elsewhere";
    advance(15 * kMinute + kSecond);
    EXPECT_EQ(from(pupil, kTeacher, "guess12"), "10003");
    EXPECT_EQ(from(pupil, kTeacher, "demo1234"), "10005") << "locked again at once";

    ASSERT_EQ(code(get("user/sendValidCode.do", {{"phone", kTeacher}})), "00000");
    ASSERT_EQ(
        code(post("user/password/reset.do", {{"phone", kTeacher}, {"validCode", "2468"}, {"password", "fresh12"}})),
        "00000");
    EXPECT_EQ(from(pupil, kTeacher, "fresh12"), "10005") << "a reset elsewhere gives the guesser nothing back";
    EXPECT_EQ(from("127.0.0.1", kTeacher, "fresh12"), "00000");

    advance(kMinute);
    ASSERT_EQ(code(postFrom(pupil, "user/sendValidCode.do", {{"phone", kTeacher}})), "00000");
    ASSERT_EQ(code(postFrom(pupil, "user/password/reset.do",
                            {{"phone", kTeacher}, {"validCode", "2468"}, {"password", "again12"}})),
              "00000");
    EXPECT_EQ(from(pupil, kTeacher, "again12"), "00000") << "where she reset, the lock ends";
}

// Wrong passwords from many addresses: 50 a day for an account. Then the places it signed in
// from before (a device of hers on a network it signed in from, remembered across a restart)
// try as before, and every other network has one try that day, while 5 such late tries last
// in its region (an IPv4 /16): her right password from a new phone on a new network gets in
// however much strangers guessed from theirs. Her device id sent from elsewhere, or her
// network without her device, is any network's one try. Her reset gives the strangers'
// networks nothing back, and the network she reset from takes her new device.
TEST_F(ServerTest, WrongPasswordsFromManyAddressesLeaveTheOwnerHerPlacesANewPlaceAndAReset) {
    useTestClock();
    login(kTeacher);
    ASSERT_EQ(code(postFrom("127.0.0.40", "user/login.do",
                            {{"phone", kTeacher}, {"password", "demo1234"}, {"imei", "owners-tablet"}})),
              "00000");
    restartWith([clock = clock](Settings& s) { s.clock = [clock] { return clock->load(); }; });
    for (int i = 0; i < 50; ++i) {
        advance(10 * kSecond);
        std::string address = "127.0.0." + std::to_string(10 + i % 10);
        json answer = postFrom(address, "user/login.do", {{"phone", kTeacher}, {"password", "guess12"}});
        EXPECT_EQ(code(answer), "10003") << i << ": " << answer.dump();
    }
    auto from = [&](const std::string& address, const char* device, const char* password) {
        json body = {{"phone", kTeacher}, {"password", password}};
        if (*device) body["imei"] = device;
        return postFrom(address, "user/login.do", body);
    };
    json refused = from("127.0.0.10", "", "demo1234");
    EXPECT_EQ(code(refused), "10005") << "a guessing network has spent its tries: " << refused.dump();
    EXPECT_NE(refused.value("desc", "").find("忘记密码"), std::string::npos) << refused.dump();
    struct Try {
        const char* what;
        const char* address;
        const char* device;
        const char* password;
        const char* code;
    };
    const Try tries[] = {
        {"her device on the network it signed in from", "127.0.0.40", "owners-tablet", "demo1234", "00000"},
        {"her other device on its network", "127.0.0.1", "test", "demo1234", "00000"},
        {"and again: her places never run out", "127.0.0.40", "owners-tablet", "guess12", "10003"},
        {"her places after a wrong one of hers", "127.0.0.40", "owners-tablet", "demo1234", "00000"},
        {"her device's id sent from a new network: its one try", "127.0.0.41", "owners-tablet", "guess12", "10003"},
        {"that network has no second", "127.0.0.41", "owners-tablet", "demo1234", "10005"},
        {"her network naming no device: its one try", "127.0.0.1", "", "guess12", "10003"},
        {"her network without her device has no second", "127.0.0.1", "someone-else", "demo1234", "10005"},
        {"a new phone on a new network: its one try, the right password", "127.0.0.42", "new-phone", "demo1234",
         "00000"},
        {"which made it a place of hers", "127.0.0.42", "new-phone", "demo1234", "00000"},
        {"that network's other devices have no try left", "127.0.0.42", "someone-else", "demo1234", "10005"},
    };
    for (auto& one : tries) {
        advance(kSecond);
        EXPECT_EQ(code(from(one.address, one.device, one.password)), one.code) << one.what;
    }
    // Two of the region's 5 late tries are spent; 3 more networks there spend the rest, and
    // then no new place of that region may try that day, the right password too. A new place
    // elsewhere still may, and so may her places.
    for (int i = 0; i < 3; ++i) {
        advance(kSecond);
        EXPECT_EQ(code(from("127.0.2." + std::to_string(1 + i), "", "guess12")), "10003") << i;
    }
    advance(kSecond);
    EXPECT_EQ(code(from("127.0.2.9", "", "guess12")), "10005") << "the region's late tries are spent";
    EXPECT_EQ(code(from("127.0.0.43", "another-phone", "demo1234")), "10005") << "for her too, in that region";
    EXPECT_EQ(code(from("127.3.0.1", "another-phone", "demo1234")), "00000") << "a new place in another region";
    EXPECT_EQ(code(from("127.0.0.40", "owners-tablet", "demo1234")), "00000") << "her own place";

    ASSERT_EQ(code(get("user/sendValidCode.do", {{"phone", kTeacher}})), "00000");
    ASSERT_EQ(
        code(post("user/password/reset.do", {{"phone", kTeacher}, {"validCode", "2468"}, {"password", "fresh12"}})),
        "00000");
    EXPECT_EQ(code(from("127.0.0.41", "", "fresh12")), "10005") << "the reset gives strangers' networks nothing back";
    EXPECT_EQ(code(from("127.0.2.9", "", "fresh12")), "10005");
    EXPECT_EQ(code(from("127.0.0.1", "new-tablet", "typo123")), "10003") << "where she reset, a new device tries";
    EXPECT_EQ(code(from("127.0.0.1", "new-tablet", "fresh12")), "00000") << "and gets in";
    EXPECT_EQ(code(from("127.0.0.1", "new-tablet", "fresh12")), "00000") << "a place of hers from then on";
    EXPECT_GE(server->limits().spent("pwfail:" + std::string(kTeacher), kDay, clock->load()), 50)
        << "what strangers spent stays spent";
}

// The flood an outside tester sent: after the day's 50 wrong passwords, 55 more networks in 11
// regions each spend their one late try at her phone and try again. A new phone of hers on a
// network in a region of its own gets in with her right password. Only late tries from hundreds
// of networks end the day's for every new place: 512 of them, at most 5 a region.
TEST_F(ServerTest, StrangersOnManyNetworksLeaveHerANewPlace) {
    useTestClock();
    auto guess = [&](const std::string& address, const char* device = "", const char* password = "guess12") {
        json body = {{"phone", kTeacher}, {"password", password}};
        if (*device) body["imei"] = device;
        return code(postFrom(address, "user/login.do", body));
    };
    for (int i = 0; i < 50; ++i) {
        advance(10 * kSecond);
        EXPECT_EQ(guess("127.0.0." + std::to_string(10 + i % 10)), "10003") << i;
    }
    int late = 0;
    for (int region = 1; region <= 11; ++region) {
        for (int n = 1; n <= 5; ++n, ++late) {
            std::string address = "127." + std::to_string(region) + ".0." + std::to_string(n);
            EXPECT_EQ(guess(address), "10003") << address;
            EXPECT_EQ(guess(address), "10005") << address << ": its one late try is spent";
        }
    }
    EXPECT_EQ(guess("127.1.0.9", "new-phone", "demo1234"), "10005") << "a region the strangers spent";
    EXPECT_EQ(guess("127.20.0.1", "new-phone", "demo1234"), "00000") << "her new place elsewhere";

    for (int region = 30; late < 512; ++region) {
        for (int n = 1; n <= 5 && late < 512; ++n, ++late) {
            std::string address = "127." + std::to_string(region) + ".0." + std::to_string(n);
            ASSERT_EQ(guess(address), "10003") << address;
        }
    }
    EXPECT_EQ(guess("127.200.0.1", "another-phone", "demo1234"), "10005") << "512 late tries end the day's";
    EXPECT_EQ(guess("127.20.0.1", "new-phone", "demo1234"), "00000") << "not for a place of hers";
}

// Strangers on ten networks have each failed once with her phone; then they send 60 wrong
// passwords at once, every one past the guard before any hash ends. Each is counted among the
// day's 50 before its hash, so 40 are hashed and the rest refused (those networks spent their
// one late try with their first guess); her right password from a new place in between gives
// back what it held.
TEST_F(ServerTest, TheDaysWrongPasswordsAreCountedBeforeTheHashNotAfter) {
    useTestClock();
    auto user = server->store().first("user", "phone", kTeacher);
    ASSERT_TRUE(user.has_value());
    auto network = [](int i) { return "127.0.5." + std::to_string(1 + i % 10); };
    for (int i = 0; i < 10; ++i) {
        advance(kSecond);
        EXPECT_EQ(code(postFrom(network(i), "user/login.do", {{"phone", kTeacher}, {"password", "guess12"}})), "10003");
    }
    advance(kSecond);
    ASSERT_EQ(code(postFrom("127.0.6.1", "user/login.do", {{"phone", kTeacher}, {"password", "demo1234"}})), "00000");
    advance(kSecond);
    struct Try {
        std::set<std::string> counted;
        std::unique_ptr<Ctx> ctx;
        bool hashed = false;
    };
    std::vector<Try> flood(60);
    int hashed = 0;
    for (size_t i = 0; i < flood.size(); ++i) {
        auto& one = flood[i];
        one.ctx = std::make_unique<Ctx>(server->store(), server->settings());
        one.ctx->now = server->settings().clock();
        one.ctx->clientAddress = network(static_cast<int>(i));
        one.ctx->limits = &server->limits();
        one.ctx->counted = &one.counted;
        try {
            guardPassword(*one.ctx, kTeacher, &*user);
            one.hashed = true;
            ++hashed;
        } catch (const Refusal&) {
        }
    }
    EXPECT_EQ(hashed, 40);
    for (auto& one : flood) {
        if (one.hashed) wrongPassword(*one.ctx, kTeacher, &*user);
    }
    EXPECT_EQ(server->limits().spent("pwfail:" + std::string(kTeacher), kDay, server->settings().clock()), 50);
}

// A stranger on the owner's network (her home Wi-Fi) locks that network out of her account
// with 10 wrong passwords and keeps it locked with one every quarter hour; the device she
// signed in from is a place of its own and takes her right password all along. Her device's
// own wrong passwords lock that device alone.
TEST_F(ServerTest, AStrangerOnTheOwnersNetworkNeverLocksHerOwnDevice) {
    useTestClock();
    auto from = [&](const char* device, const char* password) {
        json body = {{"phone", kTeacher}, {"password", password}};
        if (*device) body["imei"] = device;
        return code(post("user/login.do", body));
    };
    ASSERT_EQ(from("owners-phone", "demo1234"), "00000");
    for (int i = 0; i < 10; ++i) {
        advance(kMinute + kSecond);
        EXPECT_EQ(from(i % 2 ? "strangers-phone" : "", "guess12"), "10003") << i;
    }
    advance(kSecond);
    EXPECT_EQ(from("strangers-phone", "demo1234"), "10005") << "the network is locked";
    EXPECT_EQ(from("", "demo1234"), "10005") << "for a try naming no device too";
    EXPECT_EQ(from("owners-phone", "demo1234"), "00000") << "not for her device";
    for (int i = 0; i < 4; ++i) {
        advance(15 * kMinute + kSecond);
        EXPECT_EQ(from("strangers-phone", "guess12"), "10003") << i;
        EXPECT_EQ(from("strangers-phone", "demo1234"), "10005") << "locked again at once " << i;
        EXPECT_EQ(from("owners-phone", "demo1234"), "00000") << i;
    }

    for (int i = 0; i < 10; ++i) {
        advance(kMinute + kSecond);
        EXPECT_EQ(from("owners-phone", "typo123"), "10003") << i;
    }
    EXPECT_EQ(from("owners-phone", "demo1234"), "10005") << "her device's own failures lock it";
    EXPECT_EQ(code(postFrom("127.0.0.2", "user/login.do", {{"phone", kTeacher}, {"password", "demo1234"}})), "00000")
        << "another network";
}

// Her device id goes in the clear: a stranger who sends it from his own network is counted
// there, and his wrong passwords lock his network, never her device on hers.
TEST_F(ServerTest, AStrangerSendingHerDeviceIdFromElsewhereIsAStranger) {
    useTestClock();
    auto from = [&](const char* address, const char* password) {
        return code(postFrom(address, "user/login.do",
                             {{"phone", kTeacher}, {"password", password}, {"imei", "owners-phone"}}));
    };
    ASSERT_EQ(from("127.0.0.1", "demo1234"), "00000");
    for (int i = 0; i < 10; ++i) {
        advance(kMinute + kSecond);
        EXPECT_EQ(from("127.0.0.3", "guess12"), "10003") << i;
    }
    advance(kSecond);
    EXPECT_EQ(from("127.0.0.3", "demo1234"), "10005") << "his network is locked";
    EXPECT_EQ(from("127.0.0.1", "demo1234"), "00000") << "her device on her network is not";
}

// The user record keeps no device id in the clear. A record written when registration kept
// one loses it when the server starts; a device id alone was never a place of the account's,
// so that device signs in as any new place does.
TEST_F(ServerTest, DeviceIdsAreKeptOnlyAsHashesOldRecordsIncluded) {
    useTestClock();
    json made = post("user/password/set.do", {{"phone", "13612346500"},
                                              {"validCode", "1234"},
                                              {"password", "abc123"},
                                              {"role", 0},
                                              {"imei", "device-id-7f3a"}});
    ASSERT_EQ(code(made), "00000") << made.dump();
    EXPECT_EQ(find("user", "phone", "13612346500").dump().find("device-id-7f3a"), std::string::npos);

    std::string id = idOf("user", "phone", kMother);
    json old = *server->store().get("user", id);
    old.erase("places");
    old["imei"] = "old-tablet-42";
    transaction(server->store(), [&] { server->store().put("user", old); });
    restartWith([clock = clock](Settings& s) { s.clock = [clock] { return clock->load(); }; });
    json migrated = *server->store().get("user", id);
    EXPECT_EQ(migrated.dump().find("old-tablet-42"), std::string::npos) << migrated.dump();
    EXPECT_FALSE(migrated.contains("imei")) << migrated.dump();

    for (int i = 0; i < 50; ++i) {
        advance(10 * kSecond);
        json answer = postFrom("127.0.0." + std::to_string(10 + i % 10), "user/login.do",
                               {{"phone", kMother}, {"password", "guess12"}});
        ASSERT_EQ(code(answer), "10003") << i << ": " << answer.dump();
    }
    // Past the day's wrong passwords a new place has one try: a wrong one spends it.
    auto fromTheOldTablet = [&](const char* password) {
        return code(postFrom("127.0.0.40", "user/login.do",
                             {{"phone", kMother}, {"password", password}, {"imei", "old-tablet-42"}}));
    };
    EXPECT_EQ(fromTheOldTablet("guess12"), "10003");
    EXPECT_EQ(fromTheOldTablet("demo1234"), "10005");
}

// A reset proves the phone is at hand where it is made: that place becomes the account's own,
// as a sign-in would make it, and strangers who then spend the account's wrong passwords of
// the day do not hold the owner there.
TEST_F(ServerTest, APlaceThatResetThePasswordIsTheAccountsOwn) {
    useTestClock();
    ASSERT_EQ(code(postFrom("127.0.0.40", "user/sendValidCode.do", {{"phone", kFather}})), "00000");
    ASSERT_EQ(
        code(postFrom("127.0.0.40", "user/password/reset.do",
                      {{"phone", kFather}, {"validCode", "2468"}, {"password", "taken12"}, {"imei", "new-phone"}})),
        "00000");
    for (int i = 0; i < 50; ++i) {
        advance(10 * kSecond);
        json answer = postFrom("127.0.0." + std::to_string(10 + i % 10), "user/login.do",
                               {{"phone", kFather}, {"password", "guess12"}});
        ASSERT_EQ(code(answer), "10003") << i << ": " << answer.dump();
    }
    auto signIn = [&](const char* address, const char* device) {
        return code(
            postFrom(address, "user/login.do", {{"phone", kFather}, {"password", "taken12"}, {"imei", device}}));
    };
    // Past the day's wrong passwords a place the account never used has one try, which a
    // wrong password spends; the account's own place goes on trying.
    auto afterAWrongOne = [&](const char* address, const char* device) {
        EXPECT_EQ(
            code(postFrom(address, "user/login.do", {{"phone", kFather}, {"password", "guess12"}, {"imei", device}})),
            "10003")
            << address << " " << device;
        return signIn(address, device);
    };
    EXPECT_EQ(afterAWrongOne("127.0.0.41", "another-phone"), "10005") << "a place it never used";
    EXPECT_EQ(afterAWrongOne("127.0.0.40", "new-phone"), "00000") << "the device and network it reset from";
    EXPECT_EQ(afterAWrongOne("127.0.0.40", "another-phone"), "10005") << "another device on that network";
    EXPECT_EQ(afterAWrongOne("127.0.0.42", "new-phone"), "10005") << "its device id sent from elsewhere";
}

// Changing the password checks the old one as a login does, under the same guard: a session
// cannot guess its own password faster, and the refused checks hash nothing.
TEST_F(ServerTest, ASessionGuessesItsOwnPasswordNoFasterThanALogin) {
    useTestClock();
    std::string session = login(kTeacher);
    auto change = [&](const char* old) {
        return code(post("user/password/update.do", {{"password", old}, {"newPassword", "fresh12"}}, session));
    };
    HashWatch hashes(false);
    std::vector<std::string> answers;
    for (int i = 0; i < 10; ++i) answers.push_back(change("guess12"));
    EXPECT_EQ(answers, (std::vector<std::string>{"10003", "10003", "10003", "10005", "10005", "10005", "10005", "10005",
                                                 "10005", "10005"}));
    EXPECT_EQ(hashes.started(), 3);
    EXPECT_EQ(change("demo1234"), "10005") << "slowed";
    EXPECT_EQ(code(post("user/login.do", {{"phone", kTeacher}, {"password", "demo1234"}})), "10005")
        << "counted with the logins";
    advance(kSecond);
    EXPECT_EQ(change("demo1234"), "00000");
}

// Each row: how long to wait first, the request, and the answer.
struct CodeStep {
    int64_t waitFirst;
    std::string path;
    json params;
    const char* code;
    const char* what;
};

TEST_F(ServerTest, ResetCodesAreSpentByWrongTriesExpireAndAreRationedPerPhone) {
    useTestClock();
    auto reset = [](const char* code) {
        return json{{"phone", kFather}, {"validCode", code}, {"password", "taken12"}};
    };
    json ask = {{"phone", kFather}};
    std::vector<CodeStep> steps = {
        {0, "user/sendValidCode.do", ask, "00000", "1st code"},
        {0, "user/password/reset.do", reset("0000"), "10001", "wrong try 1"},
        {0, "user/password/reset.do", reset("0001"), "10001", "wrong try 2"},
        {0, "user/password/reset.do", reset("0002"), "10001", "wrong try 3"},
        {0, "user/password/reset.do", reset("0003"), "10001", "wrong try 4"},
        {0, "user/password/reset.do", reset("0004"), "10001", "wrong try 5 spends the code"},
        {0, "user/password/reset.do", reset("2468"), "10001", "the right code, but spent"},
        {kMinute, "user/sendValidCode.do", ask, "00000", "2nd code"},
        {11 * kMinute, "user/password/reset.do", reset("2468"), "10001", "the right code, but expired"},
        {0, "user/sendValidCode.do", ask, "00000", "3rd code"},
        {kMinute, "user/sendValidCode.do", ask, "00000", "4th code"},
        {kMinute, "user/sendValidCode.do", ask, "00000", "5th code"},
        // The 1st came before he signed in here; since, this is a place of his, with 5 of its own.
        {kMinute, "user/sendValidCode.do", ask, "00000", "6th code, his place's 5th"},
        {kMinute, "user/sendValidCode.do", ask, "10005", "his place's 6th within the hour"},
        {kHour, "user/sendValidCode.do", ask, "00000", "an hour later"},
        {0, "user/password/reset.do", reset("2468"), "00000", "the right code in time"},
    };
    for (auto& step : steps) {
        advance(step.waitFirst);
        json answer =
            step.path == "user/sendValidCode.do" ? get(step.path, {{"phone", kFather}}) : post(step.path, step.params);
        EXPECT_EQ(code(answer), step.code) << step.what << ": " << answer.dump();
        EXPECT_FALSE(answer.value("desc", "").empty() && code(answer) != "00000") << step.what;
        if (std::string(step.what) == "wrong try 4") {
            EXPECT_FALSE(login(kFather).empty()) << "unchanged so far";
        }
    }
    EXPECT_EQ(code(post("user/login.do", {{"phone", kFather}, {"password", "taken12"}})), "00000");
}

// The code sent is always six digits, drawn afresh with every digit as likely (the app's form
// takes six), and only those six digits take it: a longer or shorter text holding them is a
// wrong try.
TEST_F(ServerTest, ResetCodesHaveSixEvenlyDrawnDigitsAndNoOtherLengthIsTaken) {
    // A million digits: a digit drawn from a byte's remainder (0-5 a sixtieth likelier than 6-9)
    // puts the low six's share near 0.609, about twenty standard deviations from 0.6.
    std::string digits = randomDigits(1000000);
    ASSERT_EQ(digits.size(), 1000000u);
    double low = static_cast<double>(std::count_if(digits.begin(), digits.end(), [](char ch) { return ch <= '5'; }));
    EXPECT_NEAR(low / digits.size(), 0.6, 0.003);
    for (char digit = '0'; digit <= '9'; ++digit) {
        EXPECT_NEAR(static_cast<double>(std::count(digits.begin(), digits.end(), digit)) / digits.size(), 0.1, 0.003)
            << digit;
    }

    *clock = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                 .count();
    restartWith([clock = clock](Settings& s) {
        s.clock = [clock] { return clock->load(); };
        s.smsCode.clear();  // random codes, as a real server sends
    });
    auto sent = [&] {
        auto sms = server->store().get("sms", std::string("reset:") + kFather);
        return sms ? sms->value("code", "") : "";
    };
    std::set<std::string> codes;
    for (int i = 0; i < 200; ++i) {
        advance(kHour);  // past every limit on asking
        ASSERT_EQ(code(get("user/sendValidCode.do", {{"phone", kFather}})), "00000") << i;
        std::string sms = sent();
        EXPECT_EQ(sms.size(), 6u) << sms;
        EXPECT_TRUE(std::all_of(sms.begin(), sms.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) << sms;
        codes.insert(sms);
    }
    EXPECT_GT(codes.size(), 190u) << "codes are drawn, not fixed";

    std::string sms = sent();
    auto reset = [&](const std::string& code) {
        return post("user/password/reset.do", {{"phone", kFather}, {"validCode", code}, {"password", "taken12"}});
    };
    for (const std::string& other : {sms.substr(0, 5), sms + "0", "0" + sms, sms.substr(0, 4)}) {
        json answer = reset(other);
        EXPECT_EQ(code(answer), "10001") << other << ": " << answer.dump();
    }
    EXPECT_FALSE(login(kFather).empty()) << "the password is unchanged";
    EXPECT_EQ(code(reset(sms)), "00000");
    EXPECT_EQ(code(post("user/login.do", {{"phone", kFather}, {"password", "taken12"}})), "00000");
}

// Wrong codes of one phone are a budget of 20 a day, over every code it was sent and every
// address they came from: a new code brings no new tries, and once it is spent even the right
// code is refused, no code is sent, and the password stays. A day later it is whole again.
TEST_F(ServerTest, WrongCodesOfAPhoneAreBudgetedADayAcrossCodesAndAddresses) {
    useTestClock();
    const char* addresses[] = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};
    auto reset = [&](int n, const char* code) {
        return postFrom(addresses[n % 3], "user/password/reset.do",
                        {{"phone", kFather}, {"validCode", code}, {"password", "taken12"}});
    };
    auto ask = [&] { return get("user/sendValidCode.do", {{"phone", kFather}}); };
    int tries = 0;
    for (int round = 0; round < 4; ++round) {
        advance(21 * kMinute);
        ASSERT_EQ(code(ask()), "00000") << round;
        int wrong = round < 3 ? 5 : 4;
        for (int i = 0; i < wrong; ++i, ++tries) EXPECT_EQ(code(reset(tries, "000000")), "10001") << tries;
    }
    advance(21 * kMinute);
    ASSERT_EQ(code(ask()), "00000") << "a fresh code";
    EXPECT_EQ(code(reset(tries++, "000000")), "10001") << "the 20th wrong try";
    json refused = reset(tries, "2468");
    EXPECT_EQ(code(refused), "10005") << refused.dump();
    EXPECT_FALSE(refused.value("desc", "").empty());
    advance(13 * kMinute);
    EXPECT_EQ(code(ask()), "10005") << "no code is sent that could not be used";
    EXPECT_EQ(code(post("user/login.do", {{"phone", kFather}, {"password", "demo1234"}})), "00000") << "unchanged";

    advance(kDay);
    ASSERT_EQ(code(ask()), "00000");
    EXPECT_EQ(code(reset(0, "2468")), "00000");
    EXPECT_EQ(code(post("user/login.do", {{"phone", kFather}, {"password", "taken12"}})), "00000");
}

// A code belongs to where it was asked for. A stranger's wrong tries from elsewhere do not
// spend it; and once strangers have spent the phone's wrong codes of the day, the owner still
// asks for a code and takes it where her account signed in before, while the strangers' places
// get nothing.
TEST_F(ServerTest, ACodeTheOwnerAskedForStillWorksWhereSheAskedForIt) {
    useTestClock();
    login(kFather);
    auto reset = [&](const char* address, const char* sms, const char* password = "taken12") {
        return code(postFrom(address, "user/password/reset.do",
                             {{"phone", kFather}, {"validCode", sms}, {"password", password}}));
    };
    auto ask = [&](const char* address) {
        return code(postFrom(address, "user/sendValidCode.do", {{"phone", kFather}}));
    };
    ASSERT_EQ(ask("127.0.0.1"), "00000");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(reset("127.0.0.2", "000000"), "10001") << i;
    EXPECT_EQ(reset("127.0.0.1", "2468"), "00000") << "the stranger's tries did not spend her code";

    // A stranger asks codes for her phone and guesses them, from where he asked and from
    // elsewhere: 20 wrong ones spend the day.
    for (const char* elsewhere : {"127.0.0.2", "127.0.0.3"}) {
        advance(13 * kMinute);
        ASSERT_EQ(ask("127.0.0.2"), "00000") << elsewhere;
        for (int i = 0; i < 5; ++i) EXPECT_EQ(reset(elsewhere, "000000"), "10001") << elsewhere << " " << i;
    }
    for (int i = 0; i < 5; ++i) EXPECT_EQ(reset("127.0.0.2", "000000"), "10001") << i;
    EXPECT_EQ(reset("127.0.0.2", "2468"), "10005") << "spent for the stranger";
    advance(13 * kMinute);
    EXPECT_EQ(ask("127.0.0.2"), "10005") << "no code for a place the account does not know";

    ASSERT_EQ(ask("127.0.0.1"), "00000") << "the owner asks where she signed in";
    EXPECT_EQ(reset("127.0.0.3", "2468"), "10005") << "not where it was not asked for";
    EXPECT_EQ(reset("127.0.0.1", "2468", "again12"), "00000");
    EXPECT_EQ(code(post("user/login.do", {{"phone", kFather}, {"password", "again12"}})), "00000");
}

// Registrations for one phone are limited like code requests, right or wrong, whatever the
// address; other phones are not held up by it.
TEST_F(ServerTest, RegistrationsAreRationedPerPhone) {
    useTestClock();
    const char* phone = "13612343000";
    auto signUp = [](const char* phone, const char* code) {
        return json{{"phone", phone}, {"validCode", code}, {"password", "abc123"}, {"role", 0}};
    };
    std::vector<CodeStep> steps;
    for (int i = 0; i < 5; ++i) steps.push_back({kMinute, "", signUp(phone, "0000"), "10001", "a wrong code"});
    steps.push_back({kMinute, "", signUp(phone, "1234"), "10005", "a 6th within the hour"});
    steps.push_back({0, "", signUp("13612343001", "1234"), "00000", "another phone"});
    steps.push_back({kHour, "", signUp(phone, "1234"), "00000", "an hour later"});
    for (auto& step : steps) {
        advance(step.waitFirst);
        json answer = post("user/password/set.do", step.params);
        EXPECT_EQ(code(answer), step.code) << step.what << ": " << answer.dump();
        EXPECT_FALSE(answer.value("desc", "").empty() && code(answer) != "00000") << step.what;
    }
}

TEST_F(ServerTest, CodesAndRegistrationsAreRationedPerAddress) {
    for (int i = 0; i < 20; ++i) {
        // Unknown phones count too: asking is what is limited.
        EXPECT_EQ(code(get("user/sendValidCode.do", {{"phone", "1360000" + std::to_string(1000 + i)}})), "10004") << i;
    }
    json refused = get("user/sendValidCode.do", {{"phone", kFather}});
    EXPECT_EQ(code(refused), "10005");
    EXPECT_FALSE(refused.value("desc", "").empty());

    for (int i = 0; i < 20; ++i) {
        json signUp = post("user/password/set.do", {{"phone", "1350000" + std::to_string(1000 + i)},
                                                    {"validCode", "1234"},
                                                    {"password", "abc123"},
                                                    {"role", 0}});
        EXPECT_EQ(code(signUp), "00000") << i;
    }
    EXPECT_EQ(code(post("user/password/set.do",
                        {{"phone", "13500009999"}, {"validCode", "1234"}, {"password", "abc123"}, {"role", 0}})),
              "10005");
}

TEST_F(ServerTest, InvitationCodesAreRationedAndSpentLikeResetCodes) {
    useTestClock();
    std::string mother = login(kMother);
    const char* invited = "13612340000";
    auto accept = [&](const char* code) {
        return post("user/invite/password/set.do", {{"phone", invited}, {"validCode", code}, {"password", "papa12"}},
                    mother);
    };
    ASSERT_EQ(code(get("user/regist/sendValidCode.do", {{"phone", invited}}, mother)), "00000");
    for (const char* wrong : {"0000", "0001", "0002", "0003", "0004"}) EXPECT_EQ(code(accept(wrong)), "10001");
    EXPECT_EQ(code(accept("2468")), "10001") << "spent";
    for (int i = 0; i < 4; ++i) {
        advance(kMinute);
        EXPECT_EQ(code(get("user/regist/sendValidCode.do", {{"phone", invited}}, mother)), "00000") << i;
    }
    advance(kMinute);
    EXPECT_EQ(code(get("user/regist/sendValidCode.do", {{"phone", invited}}, mother)), "10005");
    EXPECT_EQ(code(accept("2468")), "00000");
}

// Four free accounts, each with a child nobody verified, invite the same number and spend
// wrong codes on their own invitations: each invitation has its own 20 a day, and the real
// mother's invitation of that number takes her right code.
TEST_F(ServerTest, StrangersInvitingTheSameNumberSpendOnlyTheirOwnInvitations) {
    useTestClock();
    const char* invited = "13612346100";
    std::string school = find("class", "name", "初一(3)班")["schoolId"];
    std::vector<std::string> strangers;
    for (int i = 0; i < 4; ++i) {
        std::string address = "127.0.0." + std::to_string(20 + i);
        std::string token = signUp("1361234620" + std::to_string(i), 0, address);
        ASSERT_EQ(
            code(post("user/addChild.do",
                      {{"name", "钱小小"}, {"schoolId", school}, {"grade", 7}, {"index", 3}, {"teacherPhone", ""}},
                      token)),
            "00000");
        strangers.push_back(token);
    }
    auto ask = [&](const std::string& token) {
        return code(get("user/regist/sendValidCode.do", {{"phone", invited}}, token));
    };
    auto accept = [&](const std::string& token, const char* sms) {
        return code(post("user/invite/password/set.do",
                         {{"phone", invited}, {"validCode", sms}, {"password", "papa12"}}, token));
    };
    for (int round = 0; round < 4; ++round) {
        advance(kMinute);
        ASSERT_EQ(ask(strangers[0]), "00000") << round;
        for (int i = 0; i < 5; ++i) EXPECT_EQ(accept(strangers[0], "000000"), "10001") << round << " " << i;
    }
    advance(kMinute);
    EXPECT_EQ(ask(strangers[0]), "10005") << "his invitation's 21st code";
    advance(kHour);
    for (int n = 1; n < 4; ++n) {
        ASSERT_EQ(ask(strangers[n]), "00000") << n;
        for (int i = 0; i < 5; ++i) EXPECT_EQ(accept(strangers[n], "000000"), "10001") << n << " " << i;
    }

    advance(kHour);
    std::string mother = login(kMother);
    ASSERT_EQ(ask(mother), "00000");
    EXPECT_EQ(accept(mother, "2468"), "00000") << "after 35 wrong codes on other invitations";
    EXPECT_EQ(code(post("user/login.do", {{"phone", invited}, {"password", "papa12"}})), "00000");
}

// Only the inviting parent tries an invitation's code: another signed-in parent naming the same
// phone neither spends it nor counts against it.
TEST_F(ServerTest, AnInvitationIsSpoiledByNoOneButTheInviter) {
    std::string mother = login(kMother), stranger = login(kChenMum);
    const char* invited = "13612340002";
    auto accept = [&](const std::string& token, const char* code) {
        return post("user/invite/password/set.do", {{"phone", invited}, {"validCode", code}, {"password", "papa12"}},
                    token);
    };
    ASSERT_EQ(code(get("user/regist/sendValidCode.do", {{"phone", invited}}, mother)), "00000");
    for (const char* wrong : {"0000", "0001", "0002", "0003", "0004", "0005"}) {
        EXPECT_NE(code(accept(stranger, wrong)), "00000") << wrong;
    }
    EXPECT_NE(code(accept(stranger, "2468")), "00000") << "not the stranger's invitation";
    EXPECT_EQ(code(accept(mother, "2468")), "00000");
    EXPECT_EQ(code(post("user/login.do", {{"phone", invited}, {"password", "papa12"}})), "00000");
}

// Invitation codes are asked for from one address at most 20 times an hour (over all the
// phones invited), and live ten minutes.
TEST_F(ServerTest, InvitationCodesExpireAndAreRationedPerAddress) {
    useTestClock();
    std::string mother = login(kMother);
    auto ask = [&](const std::string& phone) {
        return get("user/regist/sendValidCode.do", {{"phone", phone}}, mother);
    };
    auto accept = [&](const std::string& phone) {
        return post("user/invite/password/set.do", {{"phone", phone}, {"validCode", "2468"}, {"password", "papa12"}},
                    mother);
    };
    for (int i = 0; i < 20; ++i) EXPECT_EQ(code(ask("1361235" + std::to_string(1000 + i))), "00000") << i;
    const std::string last = "13612359999";
    json refused = ask(last);
    EXPECT_EQ(code(refused), "10005") << refused.dump();
    EXPECT_FALSE(refused.value("desc", "").empty());
    advance(kHour);
    ASSERT_EQ(code(ask(last)), "00000") << "an hour later";

    advance(10 * kMinute + kSecond);
    json late = accept(last);
    EXPECT_EQ(code(late), "10001") << "expired: " << late.dump();
    EXPECT_NE(late.value("desc", "").find("过期"), std::string::npos) << late.dump();
    ASSERT_EQ(code(ask(last)), "00000");
    advance(9 * kMinute);
    EXPECT_EQ(code(accept(last)), "00000") << "in time";
}

// Only the demo seed issues the outside platform's hand-over: a server that was not seeded
// with the demo school holds no hand-over and refuses the demo's token.
TEST_F(ServerTest, OnlyTheDemoSeedHasAPlatformHandOver) {
    EXPECT_EQ(count("zez"), 1u) << "the demo seed's own";
    auto folder = dir.string() + "-unseeded";
    struct Start {
        const char* what;
        std::string seed;
        bool signUpFirst;
    };
    const Start starts[] = {
        {"a new folder without the seed", "none", true},
        {"the default on a folder that holds data", "", false},
        {"the demo seed asked for on a folder that holds data", "demo", false},
    };
    for (auto& start : starts) {
        Settings settings = testSettings(folder);
        settings.seed = start.seed;
        restart(settings);
        if (start.signUpFirst) {
            ASSERT_EQ(
                code(post("user/password/set.do",
                          {{"phone", "13612344000"}, {"validCode", "1234"}, {"password", "abc123"}, {"role", 1}})),
                "00000");
        }
        EXPECT_EQ(count("zez"), 0u) << start.what;
        EXPECT_EQ(code(get("xxtregister/checkOauth.do", {{"Token", kDemoHandOver}, {"imei", "x"}, {"source", "1"}})),
                  "10003")
            << start.what;
    }
    server.reset();
    std::filesystem::remove_all(folder);
}

TEST_F(ServerTest, ThePlatformHandOverSignsInOnceAndOnlyForMinutes) {
    EXPECT_FALSE(server->store().get("zez", kDemoHandOver).has_value()) << "kept as a hash";
    useTestClock();
    advance(kHandOverLife + kMinute);
    EXPECT_EQ(code(get("xxtregister/checkOauth.do", {{"Token", kDemoHandOver}})), "10003") << "expired";

    restartWith([](Settings&) {});
    json first = get("xxtregister/checkOauth.do", {{"Token", kDemoHandOver}, {"imei", "x"}, {"source", "1"}});
    EXPECT_EQ(code(first), "00000");
    EXPECT_EQ(code(get("xxtregister/checkOauth.do", {{"Token", kDemoHandOver}})), "10003") << "used once";
}

// Setting a password from a code hashes it before the code is spent, so the hash runs before
// the request becomes the writer: another write goes through while it is worked out.
TEST_F(ServerTest, APasswordSetFromACodeHoldsUpNoOtherWrite) {
    std::string mother = login(kMother), teacher = login(kTeacher);
    struct Case {
        const char* what;
        std::function<json()> askCode, setPassword;
        const char* phone;
    };
    const char* invited = "13612340001";
    std::vector<Case> cases = {
        {"password reset",
         [&] {
             return post("user/sendValidCode.do", {{"phone", kFather}});
         },
         [&] {
             return post("user/password/reset.do",
                         {{"phone", kFather}, {"validCode", "2468"}, {"password", "taken12"}});
         },
         kFather},
        {"accepted invitation",
         [&] {
             return get("user/regist/sendValidCode.do", {{"phone", invited}}, mother);
         },
         [&] {
             return post("user/invite/password/set.do",
                         {{"phone", invited}, {"validCode", "2468"}, {"password", "taken12"}}, mother);
         },
         invited},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(code(c.askCode()), "00000");
        // The requests wait for the hash: the watch goes (and lets it on) before them.
        std::future<json> setting, other;
        HashWatch held(true);
        setting = std::async(std::launch::async, c.setPassword);
        ASSERT_TRUE(held.waitHeld(1));
        // A write of someone else's while the new password's hash is held back.
        other = std::async(std::launch::async, [&] {
            return get("user/myInfo.do", {{"deviceToken", c.what}}, teacher);
        });
        bool through = other.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        held.release();
        EXPECT_TRUE(through) << "the write waited for the hash";
        EXPECT_EQ(code(other.get()), "00000");
        EXPECT_EQ(code(setting.get()), "00000");
        EXPECT_EQ(code(post("user/login.do", {{"phone", c.phone}, {"password", "taken12"}})), "00000");
    }
}

}  // namespace tolvane_server::test
