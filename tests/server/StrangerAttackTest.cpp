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
    // Its own share, and the few an account pays for the devices it signed in from.
    EXPECT_LE(server->limits().kept(), server->limits().payerShare() + 3);

    json father = post("user/login.do", {{"phone", kFather}, {"password", "demo1234"}, {"imei", "test"}});
    EXPECT_EQ(code(father), "00000") << "where he signed in before: " << father.dump();
    json mother = postFrom("127.0.0.60", "user/login.do", {{"phone", kMother}, {"password", "demo1234"}});
    EXPECT_EQ(code(mother), "00000") << "on a new network: " << mother.dump();
}

// What a person does with the right answer from a network new to her account, each answered
// without "10005" while strangers fill the counters (the codes are the test server's).
class StrangerShareTest : public ServerTest {
  protected:
    static constexpr size_t kCeiling = 400;
    // On a table of kCeiling counters, strangers on many networks fail with every demo account
    // until the places' share refuses them.
    void guessUntilTheShareRefuses() {
        useCounterCeiling(kCeiling);
        const char* phones[] = {kTeacher, kHeadTeacher, kPrincipal, kGradeHead, kClass2Head, kOtherTeacher, kCounsellor,
                                kMother,  kFather,      kChenMum,   kHuangDad,  kChildless,  kNewcomer,     kExpert};
        int refused = 0;
        for (int n = 0; n < 20 && refused == 0; ++n) {
            for (const char* phone : phones) {
                json wrong = postFrom("127.0.2." + std::to_string(n), "user/login.do",
                                      {{"phone", phone}, {"password", "guess12"}});
                if (code(wrong) == "10005") ++refused;
                else ASSERT_EQ(code(wrong), "10003") << wrong.dump();
            }
        }
        ASSERT_GT(refused, 0) << "the share is full";
    }

    // ...and then to its last counter.
    void fillThePlacesShare() {
        ASSERT_NO_FATAL_FAILURE(guessUntilTheShareRefuses());
        // Networks that hold nothing there yet take its last places.
        for (int n = 0; n < 20 && server->limits().kept() < kCeiling / 2; ++n) {
            postFrom("127.0.3." + std::to_string(n), "user/login.do", {{"phone", kExpert}, {"password", "guess12"}});
        }
        ASSERT_EQ(server->limits().kept(), kCeiling / 2);
    }

    struct RightAnswer {
        const char* what;
        std::function<json()> run;
    };
    std::vector<RightAnswer> rightAnswersFromNewNetworks() {
        std::string school = find("class", "name", "初一(3)班")["schoolId"];
        return {
            {"a sign-in",
             [this] {
                 return postFrom("127.0.0.60", "user/login.do", {{"phone", kMother}, {"password", "demo1234"}});
             }},
            {"a reset",
             [this] {
                 json asked = postFrom("127.0.0.61", "user/sendValidCode.do", {{"phone", kFather}});
                 if (code(asked) != "00000") return asked;
                 return postFrom("127.0.0.61", "user/password/reset.do",
                                 {{"phone", kFather}, {"validCode", "2468"}, {"password", "fresh12"}});
             }},
            {"an invitation",
             [this] {
                 std::string mother = login(kChenMum);
                 json asked =
                     postFrom("127.0.0.62", "user/regist/sendValidCode.do", {{"phone", "13612347700"}}, mother);
                 if (code(asked) != "00000") return asked;
                 return postFrom("127.0.0.62", "user/invite/password/set.do",
                                 {{"phone", "13612347700"}, {"validCode", "2468"}, {"password", "papa12"}}, mother);
             }},
            {"a class join",
             [this, school] {
                 std::string teacher = signUp("13612347701", 1, "127.0.0.63");
                 json joined = postFrom(
                     "127.0.0.63", "user/class/valid.do",
                     {{"schoolId", school}, {"grade", "7"}, {"index", "3"}, {"teacherPhone", kHeadTeacher}}, teacher);
                 if (joined.value("flag", 0) != 1) joined["code"] = "flag " + joined.value("flag", json()).dump();
                 return joined;
             }},
        };
    }
};

// Free sign-ups from a few networks each give a class a wrong head teacher's phone: what they
// spend is counted against the accounts and the class, which exist, and fills no share of the
// strangers' table; everyone else, from networks new to their accounts, still gets in with the
// right answer.
TEST_F(StrangerShareTest, SignUpsGuessingClassPhonesShutNobodyOut) {
    constexpr size_t kCeiling = 400;
    useCounterCeiling(kCeiling);
    std::string school = find("class", "name", "初一(3)班")["schoolId"];
    for (int n = 0; n < 6; ++n) {
        std::string network = "127.0.1." + std::to_string(n);
        for (int a = 0; a < 20; ++a) {
            std::string throwaway = signUp("136" + std::to_string(40000000 + 100 * n + a), 1, network);
            json guessed = postFrom(network, "user/class/valid.do",
                                    {{"schoolId", school},
                                     {"grade", "7"},
                                     {"index", "3"},
                                     {"teacherPhone", "135" + std::to_string(10000000 + 100 * n + a)}},
                                    throwaway);
            ASSERT_TRUE(guessed.value("flag", 0) == 2 || code(guessed) == "10005") << guessed.dump();
        }
    }
    EXPECT_GE(server->limits().owned(), 240u) << "each account's and the class's own";
    for (auto& answer : rightAnswersFromNewNetworks()) {
        json got = answer.run();
        EXPECT_EQ(code(got), "00000") << answer.what << ": " << got.dump();
    }
}

// Strangers on many networks fail with every demo account until the table's share for places
// is full: the networks that filled it are refused their next guesses; a network that holds no
// counter there is not, and the owners with the right answer come in from new networks.
TEST_F(StrangerShareTest, AFullShareHoldsOnlyTheNetworksThatFilledIt) {
    ASSERT_NO_FATAL_FAILURE(guessUntilTheShareRefuses());
    const char* fresh = "13612347702";
    signUp(fresh, 0, "127.0.3.2");
    EXPECT_EQ(code(postFrom("127.0.2.0", "user/login.do", {{"phone", fresh}, {"password", "guess12"}})), "10005")
        << "a network that filled it, guessing an account new to it";
    EXPECT_EQ(code(postFrom("127.0.2.0", "user/login.do", {{"phone", kExpert}, {"password", "guess13"}})), "10003")
        << "and one it holds a counter for";
    json other = postFrom("127.0.3.1", "user/login.do", {{"phone", fresh}, {"password", "guess12"}});
    EXPECT_EQ(code(other), "10003") << "a network that holds nothing there: " << other.dump();
    for (auto& answer : rightAnswersFromNewNetworks()) {
        json got = answer.run();
        EXPECT_EQ(code(got), "00000") << answer.what << ": " << got.dump();
    }
}

// With the places' share full, a fresh network still has its guesses counted and is slowed
// past 20 wrong ones in the hour, as any network failing with many accounts: the table has no
// room for its own counters, so they are kept beside it by its /24, which its neighbours there
// share. A full table is no free pass, and what it holds back is a wait, not a shut door.
TEST_F(StrangerShareTest, AFullShareIsNoFreePassForAFreshNetwork) {
    ASSERT_NO_FATAL_FAILURE(fillThePlacesShare());
    const size_t kept = server->limits().kept();
    const char* phones[] = {kTeacher, kHeadTeacher, kPrincipal, kGradeHead, kClass2Head, kOtherTeacher, kCounsellor,
                            kMother,  kFather,      kChenMum,   kHuangDad,  kChildless,  kNewcomer,     kExpert};
    auto guess = [&](const char* address, int i) {
        return postFrom(address, "user/login.do",
                        {{"phone", phones[i % 14]}, {"password", "guess" + std::to_string(i)}});
    };
    int wrong = 0;
    json answer;
    for (int i = 0; i < 42; ++i) {
        answer = guess("127.0.4.1", i);
        if (code(answer) != "10003") break;
        ++wrong;
    }
    EXPECT_EQ(wrong, 21) << "counted although the table had no room";
    EXPECT_EQ(code(answer), "10005") << answer.dump();
    EXPECT_NE(answer.value("desc", "").find("秒后再试"), std::string::npos) << answer.dump();
    EXPECT_EQ(server->limits().kept(), kept) << "nothing of it in the table";
    EXPECT_EQ(code(guess("127.0.4.2", 50)), "10005") << "a neighbour in its /24 waits with it";
    EXPECT_EQ(code(guess("127.0.5.1", 51)), "10003") << "another /24 does not";
    advance(kSecond);
    EXPECT_EQ(code(guess("127.0.4.1", 52)), "10003") << "after the wait";
    EXPECT_EQ(code(guess("127.0.4.1", 53)), "10005") << "and a longer one after it";
    json mother = postFrom("127.0.4.3", "user/login.do", {{"phone", kMother}, {"password", "demo1234"}});
    EXPECT_EQ(code(mother), "10005") << "her right password there waits too, a minute at most: " << mother.dump();
}

// With the places' share full, strangers spend the day's wrong passwords of her account from
// networks that hold nothing there: her new phone on a new network still has its one late try
// (marked by its /24 beside the table, which had no room for the network's own mark).
TEST_F(StrangerShareTest, AFullShareLeavesHerNewPlaceItsLateTry) {
    ASSERT_NO_FATAL_FAILURE(fillThePlacesShare());
    for (int i = 0; i < 50; ++i) {
        std::string address = "127.0." + std::to_string(10 + i / 10) + "." + std::to_string(1 + i % 10);
        json wrong = postFrom(address, "user/login.do", {{"phone", kTeacher}, {"password", "guess12"}});
        ASSERT_TRUE(code(wrong) == "10003" || code(wrong) == "10005") << wrong.dump();
    }
    ASSERT_GE(server->limits().spent("pwfail:" + std::string(kTeacher), kDay, clock->load()), 50);
    auto signIn = [&](const char* address, const char* device) {
        return postFrom(address, "user/login.do", {{"phone", kTeacher}, {"password", "demo1234"}, {"imei", device}});
    };
    EXPECT_EQ(code(postFrom("127.1.1.1", "user/login.do", {{"phone", kTeacher}, {"password", "guess12"}})), "10003")
        << "a late try";
    json hers = signIn("127.5.0.1", "new-phone");
    EXPECT_EQ(code(hers), "00000") << hers.dump();
    EXPECT_EQ(code(signIn("127.1.1.2", "another-phone")), "10005") << "the /24 whose late try was spent";
}

// With the places' share full, strangers spend the day's wrong passwords of her account from
// a few fresh /24s, and then as many blocks are counted beside the table as it keeps. A
// stranger on another fresh /24 fails with every other account until he is slowed, and spends
// his block's late try at hers: what he did holds his block alone. Other fresh /24s are counted
// apart from his: a guess from there is answered, and her right password from a new phone there
// gets in with its late try, and from the next fresh one after too.
TEST_F(StrangerShareTest, BlocksPastTheBoundShareNoStrangersFate) {
    ASSERT_NO_FATAL_FAILURE(fillThePlacesShare());
    for (int i = 0; i < 50; ++i) {
        std::string address = "127.0." + std::to_string(10 + i / 10) + "." + std::to_string(1 + i % 10);
        json tried = postFrom(address, "user/login.do", {{"phone", kTeacher}, {"password", "guess12"}});
        ASSERT_TRUE(code(tried) == "10003" || code(tried) == "10005") << tried.dump();
    }
    ASSERT_GE(server->limits().spent("pwfail:" + std::string(kTeacher), kDay, clock->load()), 50);
    for (size_t i = 0; i < Limits::kOverflowKeys; ++i) {
        server->limits().keepBeside("held block " + std::to_string(i), clock->load());
    }
    const char* phones[] = {kHeadTeacher, kPrincipal, kGradeHead, kClass2Head, kOtherTeacher, kCounsellor, kMother,
                            kFather,      kChenMum,   kHuangDad,  kChildless,  kNewcomer,     kExpert};
    json answer = json::object();
    int wrong = 0;
    for (int i = 0; i < 42 && code(answer) != "10005"; ++i) {
        answer = postFrom("127.0.4.1", "user/login.do",
                          {{"phone", phones[i % 13]}, {"password", "guess" + std::to_string(i)}});
        if (code(answer) == "10003") ++wrong;
    }
    EXPECT_EQ(wrong, 21) << "his block counted";
    EXPECT_NE(answer.value("desc", "").find("秒后再试"), std::string::npos) << answer.dump();
    advance(kMinute);
    EXPECT_EQ(code(postFrom("127.0.4.1", "user/login.do", {{"phone", kTeacher}, {"password", "guess13"}})), "10003")
        << "his block's late try";
    EXPECT_EQ(code(postFrom("127.0.4.2", "user/login.do", {{"phone", kTeacher}, {"password", "guess14"}})), "10005")
        << "and no second from his block";
    json other = postFrom("127.0.5.1", "user/login.do", {{"phone", kMother}, {"password", "guess15"}});
    EXPECT_EQ(code(other), "10003") << "a guess from another fresh block: " << other.dump();
    for (const char* address : {"127.0.6.1", "127.0.7.1"}) {
        json hers =
            postFrom(address, "user/login.do", {{"phone", kTeacher}, {"password", "demo1234"}, {"imei", "new"}});
        EXPECT_EQ(code(hers), "00000") << address << ": " << hers.dump();
    }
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

// Strangers ask for the father's reset codes from their own networks. Their asks neither void
// the code he was sent, whether he asked where he signed in or from a new phone, nor keep him
// from asking: where he signed in, he has a code a minute and 5 an hour of his own, and the
// strangers spend theirs. Each code is the server's own draw, read from its record.
TEST_F(ServerTest, StrangersAskingForHisCodesNeitherVoidNorHoldHis) {
    useTestClock();
    restartWith([clock = clock](Settings& s) {
        s.clock = [clock] { return clock->load(); };
        s.smsCode.clear();
    });
    login(kFather);  // from 127.0.0.1: his own place
    auto ask = [&](const std::string& address) {
        return code(postFrom(address, "user/sendValidCode.do", {{"phone", kFather}}));
    };
    auto sent = [&] {
        auto sms = server->store().get("sms", std::string("reset:") + kFather);
        return sms ? sms->value("code", "") : "";
    };
    auto reset = [&](const std::string& address, const std::string& sms, const char* password) {
        return code(postFrom(address, "user/password/reset.do",
                             {{"phone", kFather}, {"validCode", sms}, {"password", password}}));
    };

    struct Case {
        const char* what;
        const char* asksFrom;
        const char* password;
    } cases[] = {
        {"he asked where he signed in", "127.0.0.1", "taken12"},
        {"he asked from a new phone on a new network", "127.0.0.30", "again12"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        advance(kHour);  // every budget of asking whole again
        ASSERT_EQ(ask(c.asksFrom), "00000");
        std::string his = sent();
        ASSERT_EQ(his.size(), 6u);
        // A stranger asks 61 s after him, and again each minute while his code lives.
        advance(61 * kSecond);
        for (int i = 0; i < 4; ++i, advance(kMinute)) {
            EXPECT_EQ(ask("127.0.0." + std::to_string(9 + i)), "00000") << i;
        }
        EXPECT_EQ(sent(), his) << "the same code was sent again";
        EXPECT_EQ(reset(c.asksFrom, his, c.password), "00000") << "his code still takes";
    }

    // A stranger asks first; the father asks where he signed in a second later, and then each
    // minute: his five of the hour, while strangers ask theirs beside him from other networks.
    advance(kHour);
    ASSERT_EQ(ask("127.0.0.9"), "00000");
    for (int i = 0; i < 5; ++i) {
        advance(i == 0 ? kSecond : kMinute);
        EXPECT_EQ(ask("127.0.0.1"), "00000") << "his code " << i;
        if (i > 0) {
            EXPECT_EQ(ask("127.0.0." + std::to_string(10 + i)), "00000") << "a stranger's " << i;
        }
    }
    advance(kMinute);
    EXPECT_EQ(ask("127.0.0.1"), "10005") << "his 6th within the hour";
    EXPECT_EQ(ask("127.0.0.20"), "10005") << "the strangers' 6th within the hour";
    advance(kHour);
    EXPECT_EQ(ask("127.0.0.1"), "00000") << "the next hour";
    EXPECT_EQ(reset("127.0.0.1", sent(), "third12"), "00000");
    EXPECT_EQ(code(post("user/login.do", {{"phone", kFather}, {"password", "third12"}})), "00000");
}

// A stranger asks her code first; she asks it from a network her account never used, waits out
// the minute and is sent the same code. His wrong tries spend his share of it, never hers.
TEST_F(ServerTest, AStrangersWrongTriesSpendNoCodeSheAskedFromANewPlace) {
    useTestClock();
    restartWith([clock = clock](Settings& s) {
        s.clock = [clock] { return clock->load(); };
        s.smsCode.clear();
    });
    login(kFather);  // from 127.0.0.1: the only place the account knows
    const std::string stranger = "127.50.0.1", newPlace = "127.60.0.1";
    auto ask = [&](const std::string& address) {
        return postFrom(address, "user/sendValidCode.do", {{"phone", kFather}});
    };
    auto sent = [&] {
        auto sms = server->store().get("sms", std::string("reset:") + kFather);
        return sms ? sms->value("code", "") : "";
    };
    auto reset = [&](const std::string& address, const std::string& sms, const char* password) {
        return postFrom(address, "user/password/reset.do",
                        {{"phone", kFather}, {"validCode", sms}, {"password", password}});
    };

    ASSERT_EQ(code(ask(stranger)), "00000");
    std::string first = sent();
    ASSERT_EQ(first.size(), 6u);
    auto early = ask(newPlace);
    EXPECT_EQ(code(early), "10005");
    EXPECT_NE(early.value("desc", "").find("验证码已发送"), std::string::npos) << early.dump();
    advance(62 * kSecond);
    ASSERT_EQ(code(ask(newPlace)), "00000");
    std::string hers = sent();
    ASSERT_EQ(hers, first) << "the same code was sent again";

    std::string wrong = hers;
    wrong[0] = wrong[0] == '9' ? '0' : static_cast<char>(wrong[0] + 1);
    for (int i = 0; i < 5; ++i) {
        auto answer = reset(stranger, wrong, "stolen12");
        EXPECT_EQ(code(answer), "10001") << i;
        if (i == 4) {
            EXPECT_EQ(answer.value("desc", ""), "验证码错误次数过多，请重新获取验证码") << "his share is spent";
        }
    }
    auto taken = reset(newPlace, hers, "mine1234");
    EXPECT_EQ(code(taken), "00000") << "her code still takes where she asked it: " << taken.dump();
    auto signedIn = postFrom(newPlace, "user/login.do", {{"phone", kFather}, {"password", "mine1234"}});
    EXPECT_EQ(code(signedIn), "00000") << signedIn.dump();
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
