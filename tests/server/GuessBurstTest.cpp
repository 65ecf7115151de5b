// Guesses sent all at once: each guard counts a try before its answer is checked, so that a
// burst finds no more room than the same tries sent one by one.
#include <future>
#include <set>

#include "Guards.h"
#include "Limits.h"
#include "ServerFixture.h"

namespace tolvane_server::test {

namespace {

// Sends `count` requests at once while every password hash is held, waits until `hashed` of them
// are held in the hasher and every other one is answered, and only then lets the hashes go on.
// Answers the codes of all, and in "hashed" how many hashes started.
struct Burst {
    std::multiset<std::string> codes;
    int hashed = 0;
    bool othersAnsweredWhileHeld = false;
};
Burst sendAtOnce(int count, int hashed, const std::function<json(int)>& send) {
    Burst burst;
    std::vector<std::future<json>> answers;
    HashWatch held(true);
    for (int i = 0; i < count; ++i) answers.push_back(std::async(std::launch::async, [&send, i] { return send(i); }));
    EXPECT_TRUE(held.waitHeld(hashed));
    // The ones that got past the guard wait in the hasher; the others must be answered without it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int answered = 0;
    for (auto& answer : answers) {
        answered += answer.wait_until(deadline) == std::future_status::ready;
    }
    burst.othersAnsweredWhileHeld = answered == count - hashed;
    burst.hashed = held.started();
    held.release();
    for (auto& answer : answers) burst.codes.insert(code(answer.get()));
    return burst;
}

}  // namespace

// Wrong passwords sent at once from one network: for one account, three are checked (the
// slowing starts at the third failure) and the rest refused before any hash; for a network
// already slowed for failing with many accounts, one at a time. The tries that got through
// hold their places until they end, so nothing else is checked meanwhile.
TEST_F(ServerTest, WrongPasswordsSentAtOnceAreCheckedAsIfOneByOne) {
    useTestClock();
    // On a server whose sign-ins have not hashed yet they run on the ordinary workers, eight at
    // once: the widest burst the guard can see.
    Burst one = sendAtOnce(20, 3, [&](int) {
        return postFrom("127.0.0.2", "user/login.do", {{"phone", kTeacher}, {"password", "guess12"}});
    });
    EXPECT_TRUE(one.othersAnsweredWhileHeld);
    EXPECT_EQ(one.hashed, 3);
    EXPECT_EQ(one.codes.count("10003"), 3u);
    EXPECT_EQ(one.codes.count("10005"), 17u);

    // A network that failed with 21 accounts in the hour waits a second before its next try.
    std::vector<std::string> accounts;
    for (int i = 0; i < 21; ++i) {
        std::string phone = "1361234" + std::to_string(7000 + i);
        signUp(phone, 0, "127.0.0." + std::to_string(10 + i / 10));
        accounts.push_back(phone);
    }
    for (auto& phone : accounts) {
        ASSERT_EQ(code(postFrom("127.0.0.3", "user/login.do", {{"phone", phone}, {"password", "guess12"}})), "10003");
    }
    advance(2 * kSecond);
    Burst spread = sendAtOnce(20, 1, [&](int i) {
        return postFrom("127.0.0.3", "user/login.do", {{"phone", accounts[i]}, {"password", "guess12"}});
    });
    EXPECT_TRUE(spread.othersAnsweredWhileHeld);
    EXPECT_EQ(spread.hashed, 1);
    EXPECT_EQ(spread.codes.count("10003"), 1u);
    EXPECT_EQ(spread.codes.count("10005"), 19u);
    EXPECT_EQ(code(postFrom("127.0.0.3", "user/login.do", {{"phone", accounts[0]}, {"password", "guess12"}})), "10003")
        << "the next one, once the burst is answered";
    EXPECT_EQ(code(postFrom("127.0.0.4", "user/login.do", {{"phone", kMother}, {"password", "demo1234"}})), "00000")
        << "another network";
}

// Wrong reset codes whose guards all run before any of them is checked (as requests do on
// several workers at once): the phone's day holds 20, and the rest are refused before the code
// is looked at. Her right code later gives back what its try took.
TEST_F(ServerTest, WrongResetCodesCheckedAtOnceStopAtTheDaysTwenty) {
    useTestClock();
    ASSERT_EQ(code(postFrom("127.0.0.2", "user/sendValidCode.do", {{"phone", kFather}})), "00000");
    auto user = server->store().first("user", "phone", kFather);
    auto sms = server->store().get("sms", "reset:" + std::string(kFather));
    ASSERT_TRUE(user && sms);
    struct Try {
        std::set<std::string> counted;
        std::unique_ptr<Ctx> ctx;
    };
    std::vector<Try> tries(24);
    int passed = 0;
    for (size_t i = 0; i < tries.size(); ++i) {
        auto& one = tries[i];
        one.ctx = std::make_unique<Ctx>(server->store(), server->settings());
        one.ctx->now = server->settings().clock();
        one.ctx->clientAddress = "127.0.3." + std::to_string(1 + i);
        one.ctx->limits = &server->limits();
        one.ctx->counted = &one.counted;
        try {
            guardCode(*one.ctx, "reset:" + std::string(kFather), &*sms, &*user);
            ++passed;
        } catch (const Refusal& refusal) {
            EXPECT_EQ(refusal.code, codes::tooSoon);
        }
    }
    EXPECT_EQ(passed, 20);
    for (auto& one : tries) {
        if (!one.counted.empty()) wrongCode(*one.ctx, "reset:" + std::string(kFather), &*sms);
    }
    EXPECT_EQ(server->limits().spent("codefail:reset:" + std::string(kFather), kDay, server->settings().clock()), 20);

    // The same over HTTP, 24 wrong codes at once for a phone with 18 left: none past the day's.
    advance(kDay);
    login(kFather);
    ASSERT_EQ(code(get("user/sendValidCode.do", {{"phone", kFather}})), "00000");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(code(postFrom("127.0.0.2", "user/password/reset.do",
                                {{"phone", kFather}, {"validCode", "000000"}, {"password", "taken12"}})),
                  "10001");
    }
    std::vector<std::future<json>> burst;
    for (int i = 0; i < 24; ++i) {
        burst.push_back(std::async(std::launch::async, [this, i] {
            return postFrom("127.0.4." + std::to_string(1 + i), "user/password/reset.do",
                            {{"phone", kFather}, {"validCode", "000000"}, {"password", "taken12"}});
        }));
    }
    int wrong = 0;
    for (auto& answer : burst) wrong += code(answer.get()) == "10001";
    EXPECT_EQ(wrong, 18);
    EXPECT_EQ(server->limits().spent("codefail:reset:" + std::string(kFather), kDay, server->settings().clock()), 20);
    json right = post("user/password/reset.do", {{"phone", kFather}, {"validCode", "2468"}, {"password", "taken12"}});
    EXPECT_EQ(code(right), "00000") << "her code, where she signed in: " << right.dump();
    EXPECT_EQ(server->limits().spent("codefail:reset:" + std::string(kFather), kDay, server->settings().clock()), 20)
        << "the right one counted nothing";
}

}  // namespace tolvane_server::test
