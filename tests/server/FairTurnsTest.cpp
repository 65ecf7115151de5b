// The slow lanes take turns between senders: a stranger's numbers (his connections, his
// networks, his throwaway accounts) buy him no place before other people.
#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <optional>

#include "ServerFixture.h"

namespace tolvane_server::test {

namespace {

// What became of her request among his: her reply, how many of his the hashing lane took
// before hers, and the sender her turn was taken as.
struct Behind {
    json answer;
    int theirsBefore = 0;
    int theirsTaken = 0;  // of his that took a turn of the lane at all
    std::string turns;    // the networks of the turns taken, hers marked
    std::optional<Sender> hers;
};

// Of his taken before hers when she goes before his queue: the two held, and one taken at
// once beside hers (the two threads may note theirs in either order).
constexpr int kAheadOfHisQueue = 3;

// Her request (`hers`, from `herNetwork`), sent once `count` requests of his (`his(i)`) hold
// both threads of the hashing lane and queue behind them. On the test's lane clock the two held
// cost `heldFor` each and every other hash kLaneCost: the order of turns is the lanes' alone,
// whatever the machine's load. One of his refused at once by a lock ("10005") never reaches
// the lane. Every one of his must be answered too: as taken, or with a refusal when `refused`.
// Each step waits for the lane's own queue, not for time to pass: on a busy machine his
// requests may take seconds to reach it.
Behind herSignInBehind(ServerTest& test, const Server& server, int count, const std::function<json(int)>& his,
                       const std::function<json()>& hers, const std::string& herNetwork, bool refused = false,
                       std::chrono::milliseconds heldFor = std::chrono::seconds(1)) {
    std::atomic<int> theirsAnswered{0};
    std::vector<std::future<json>> theirs;
    std::future<json> herAnswer;
    const size_t earlier = test.turnsTaken(WorkLane::hashing).size();
    // Every one of his is held, queued or answered, and `more` besides are queued. Refused,
    // some may be kept from the lane on purpose (a slowed network's next try waits for its
    // last): once nothing has moved for a few seconds, the order they took decides as it is.
    // Taken, every one reaches the lane, however long a busy machine takes to bring it there.
    const auto patience = refused ? std::chrono::seconds(5) : std::chrono::seconds(60);
    auto lineUp = [&](int more) {
        const int held = Settings{}.slowWorkers;
        auto seen = [&] { return static_cast<int>(server.waitingToHash()) + theirsAnswered.load(); };
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        auto moved = std::chrono::steady_clock::now();
        int last = seen();
        for (; last < count - held + more && std::chrono::steady_clock::now() < deadline &&
               std::chrono::steady_clock::now() - moved < patience;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (int now = seen(); now != last) last = now, moved = std::chrono::steady_clock::now();
        }
        if (!refused) {
            EXPECT_GE(last, count - held + more) << "waiting for the lane, of " << count + more;
        }
    };
    {
        HashWatch held(true);
        for (int i = 0; i < count; ++i) {
            theirs.push_back(std::async(std::launch::async, [&, i] {
                json answer = his(i);
                ++theirsAnswered;
                return answer;
            }));
        }
        EXPECT_TRUE(held.waitHeld(Settings{}.slowWorkers));
        lineUp(0);
        herAnswer = std::async(std::launch::async, hers);
        lineUp(1);
        test.advanceLanes(heldFor);
    }
    Behind behind;
    behind.answer = herAnswer.get();
    for (auto& one : theirs) {
        std::string answered = code(one.get());
        if (refused) EXPECT_TRUE(answered == "10003" || answered == "10005") << answered;
        else EXPECT_EQ(answered, "00000");
    }
    auto taken = test.turnsTaken(WorkLane::hashing);
    for (size_t i = earlier; i < taken.size() && !behind.hers; ++i) {
        if (taken[i].network == herNetwork) behind.hers = taken[i];
        else ++behind.theirsBefore;
    }
    for (size_t i = earlier; i < taken.size(); ++i) {
        behind.theirsTaken += taken[i].network != herNetwork;
        behind.turns += (taken[i].network == herNetwork ? "HERS" : taken[i].network) + " ";
    }
    EXPECT_TRUE(behind.hers) << "her request took no turn of the hashing lane";
    return behind;
}

}  // namespace

// One account signs in with its own right password again and again: it pays one hash in that
// while, not one a request, and a wrong password is never answered from what was remembered.
// (The demo accounts share one stored hash: an account of its own shows what one costs.)
TEST_F(ServerTest, AnAccountSigningInAgainAndAgainPaysOneHash) {
    const char* phone = "13612349999";
    signUp(phone, 0);
    HashWatch hashes(false);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(login(phone, "abc123").empty());
    EXPECT_EQ(hashes.started(), 1);
    auto refused = [&](const char* password) {
        return code(post("user/login.do", {{"phone", phone}, {"password", password}, {"imei", "t"}}));
    };
    EXPECT_EQ(refused("abc1234"), "10003");
    EXPECT_EQ(hashes.started(), 2) << "a wrong password paid its hash";
    // A changed password has another stored hash: what was remembered of the old one opens
    // nothing.
    std::string session = login(phone, "abc123");
    EXPECT_EQ(code(post("user/password/update.do", {{"password", "abc123"}, {"newPassword", "fresh12"}}, session)),
              "00000");
    EXPECT_EQ(refused("abc123"), "10003");
    EXPECT_FALSE(login(phone, "fresh12").empty());
}

// A stranger signs in to his own account from many connections on four networks, more than
// the hashing lane has threads; another person's sign-in from elsewhere goes before his
// queue, not after it.
TEST_F(ServerTest, SignInsInNumberOfOneAccountHoldUpNoOneElse) {
    useLaneClock();
    login(kTeacher);  // sign-ins are known to hash from here on
    // His account is his own (the demo accounts share one stored hash: hers must not be his).
    const char* stranger = "13612349999";
    signUp(stranger, 0, "127.0.3.1");
    auto signIn = [this](const std::string& from, const char* phone, const char* password) {
        return postFrom(from, "user/login.do", {{"phone", phone}, {"password", password}, {"imei", "t"}});
    };
    // A password of her own, never checked right: her sign-in hashes, in the lane (the demo
    // accounts' one was just found right, and would be taken with no hash).
    json in = signIn("127.0.0.9", kMother, "demo1234");
    ASSERT_EQ(code(postFrom("127.0.0.9", "user/password/update.do",
                            {{"password", "demo1234"}, {"newPassword", "hers12"}}, in.value("accessToken", ""))),
              "00000");
    constexpr int kTheirs = 40;
    // His first two hold both threads of the lane while the rest queue behind them.
    Behind behind = herSignInBehind(
        *this, *server, kTheirs,
        [&](int i) { return signIn("127.0.0." + std::to_string(2 + i % 4), stranger, "abc123"); },
        [&] { return signIn("127.0.0.9", kMother, "hers12"); }, "127.0.0.9");
    EXPECT_EQ(code(behind.answer), "00000");
    EXPECT_LE(behind.theirsBefore, kAheadOfHisQueue) << "of his taken before hers";
}

// She signs up from her phone, and her first sign-in (which hashes) comes while other
// people's sign-ins, from a network each, hold both threads of the hashing lane and queue
// behind them. From the phone and network she signed up from, it owes nothing for her sign-up,
// nor for the accounts others signed up there just before her (a family's, a school's), and
// goes before their queue; her account named from a network it never signed in from owes the
// sign-up as a throwaway account's would, and waits behind their queue.
TEST_F(ServerTest, HerSignInWhereSheSignedUpOwesNothingForHerSignUp) {
    // An hour passes on the guards' clock after the others sign up, so that her address has
    // a sign-up of its hour left for her; the lanes' debts fade by their own clock alone.
    useLaneClock();
    useTestClock();
    struct Case {
        const char* what;
        std::vector<const char*> theirs;  // demo accounts: no sign-up of their own to owe for
        // The networks theirs come from, one an account: behind them she waits for their whole
        // queue only while one of them has nothing running, as four on two threads always do
        // (with two, she goes as soon as one runs out).
        const char* theirNetworks;
        const char* signsUpFrom;
        int othersBefore;  // accounts signed up from there just before hers
        const char* phone;
        const char* signsInFrom;
        // What the two held of theirs cost: where she goes first, well above what the sign-ups
        // there cost her network; where she waits, a few hashes' worth, so that theirs begin
        // about level and share their turns out evenly to the end.
        std::chrono::milliseconds heldFor;
        bool ownPlace;  // taken as her account's own place: it owes nothing, and goes before their queue
    } cases[] = {
        {"from where she signed up",
         {kFather, kChenMum},
         "127.0.0.",
         "127.0.7.1",
         0,
         "13612348801",
         "127.0.7.1",
         std::chrono::seconds(10),
         true},
        {"from a network her account never signed in from",
         {kHuangDad, kChildless, kNewcomer, kCounsellor},
         "127.0.12.",
         "127.0.7.1",
         0,
         "13612348802",
         "127.0.8.1",
         std::chrono::seconds(1),
         false},
        {"from where she signed up after 2 others did",
         {kMother, kTeacher},
         "127.0.0.",
         "127.0.9.1",
         2,
         "13612348803",
         "127.0.9.1",
         std::chrono::seconds(10),
         true},
        {"from where she signed up after 20 others did",
         {kPrincipal, kGradeHead},
         "127.0.0.",
         "127.0.10.1",
         20,
         "13612348804",
         "127.0.10.1",
         std::chrono::seconds(10),
         true},
    };
    int others = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Passwords of their own, never checked right: each of their sign-ins hashes.
        for (const char* phone : c.theirs) {
            ASSERT_EQ(code(post("user/password/update.do", {{"password", "demo1234"}, {"newPassword", "their12"}},
                                login(phone))),
                      "00000");
        }
        for (int i = 0; i < c.othersBefore; ++i) signUp("136123487" + std::to_string(10 + others++), 0, c.signsUpFrom);
        advance(kHour);
        json made = postFrom(
            c.signsUpFrom, "user/password/set.do",
            {{"phone", c.phone}, {"validCode", "1234"}, {"password", "abc123"}, {"role", 0}, {"imei", "hers"}});
        ASSERT_EQ(code(made), "00000") << made.dump();
        constexpr int kTheirs = 40;
        Behind behind = herSignInBehind(
            *this, *server, kTheirs,
            [&](int i) {
                const size_t their = static_cast<size_t>(i) % c.theirs.size();
                return postFrom(c.theirNetworks + std::to_string(2 + their), "user/login.do",
                                {{"phone", c.theirs[their]}, {"password", "their12"}, {"imei", "t"}});
            },
            [&] {
                return postFrom(c.signsInFrom, "user/login.do",
                                {{"phone", c.phone}, {"password", "abc123"}, {"imei", "hers"}});
            },
            c.signsInFrom, false, c.heldFor);
        EXPECT_EQ(code(behind.answer), "00000") << behind.answer.dump();
        if (behind.hers) {
            EXPECT_EQ(behind.hers->ownPlace, c.ownPlace);
        }
        // Their senders stand below what a sign-up owes and above what her own sign-up's hash
        // cost her.
        if (c.ownPlace) {
            EXPECT_LT(behind.theirsBefore, kTheirs / 4) << "of theirs taken before hers: " << behind.turns;
        } else {
            EXPECT_GT(behind.theirsBefore, kTheirs * 3 / 4)
                << "of theirs taken before hers, of " << behind.theirsTaken << " taken: " << behind.turns;
        }
    }
}

// Senders in number, each new to the pictures' lane, take no place before a person already
// waiting there: neither fresh networks that come after her (they start behind the ones
// waiting), nor accounts just signed up on their own networks that came before her (a network
// that signs an account up owes the lane a while). Two pictures hold both threads; when one
// is let through, the next picture checked is hers, and none of theirs was answered first.
TEST_F(ServerTest, NewSendersInNumberQueueBehindAPersonWaiting) {
    useLaneClock();
    auto upload = [this](const std::string& from, const std::string& token, bool picture) {
        httplib::MultipartFormDataItems items = {{"type", "1", "", ""}};
        if (picture) items.push_back({"image", samplePicture(), "picture.jpg", "image/jpeg"});
        return multipartFrom(from, "image/upload.do", items, token);
    };
    // Senders: where each sends from, and its token (empty: none).
    using Senders = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        // Their uploads (without a picture) queued before hers and after it.
        std::function<Senders()> before, after;
    };
    int signedUp = 0;
    const auto newcomers = [&] {
        Senders made;
        for (int i = 0; i < 6; ++i, ++signedUp) {
            std::string from = "127.0.2." + std::to_string(1 + signedUp);
            made.emplace_back(from, signUp("1361234" + std::to_string(1000 + signedUp), 0, from));
        }
        return made;
    };
    const auto strangers = [] {
        Senders fresh;
        for (int i = 0; i < 12; ++i) fresh.emplace_back("127.0.1." + std::to_string(1 + i), "");
        return fresh;
    };
    const auto none = [] { return Senders{}; };
    const Case cases[] = {
        {"fresh networks after her", none, strangers},
        {"accounts just signed up before her", newcomers, none},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();  // no turns remembered from the case before
        const std::string victim = login(kTeacher);
        // She has used the lane a little before.
        ASSERT_EQ(code(upload("127.0.0.9", victim, true)), "00000");
        const Senders early = c.before();
        // Declared before the gate: it opens before they are waited for.
        std::atomic<int> theirsDone{0};
        std::vector<std::future<json>> holders, theirs;
        std::future<json> hers;
        DecodeGate gate;
        holders.push_back(std::async(std::launch::async, upload, "127.0.0.2", login(kFather), true));
        holders.push_back(std::async(std::launch::async, upload, "127.0.0.3", login(kChenMum), true));
        ASSERT_TRUE(gate.waitArrived(2));
        auto queue = [&](const Senders& senders) {
            for (auto& [from, token] : senders) {
                theirs.push_back(std::async(std::launch::async, [&, from, token] {
                    json answer = upload(from, token, false);
                    ++theirsDone;
                    return answer;
                }));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        };
        queue(early);
        hers = std::async(std::launch::async, upload, "127.0.0.9", victim, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        queue(c.after());
        gate.permit(1);
        EXPECT_TRUE(gate.waitArrived(3)) << "her picture was not checked next";
        EXPECT_EQ(theirsDone.load(), 0) << "of theirs answered before her picture was checked";
        gate.permit(100);
        EXPECT_EQ(code(hers.get()), "00000");
        for (auto& holder : holders) EXPECT_EQ(code(holder.get()), "00000");
        for (auto& one : theirs) one.get();
    }
}

// A stranger's requests that hash take their turns as his own account's, whatever they name:
// a signed-in password change (old == new) naming her phone or made-up ones, or a sign-in with
// his phone written as a number. From many networks, more than the lane has threads, with two
// of them held in the hasher: her sign-in goes before his queue, not after it, though she has
// used the lane a little before and his networks have not.
TEST_F(ServerTest, WhatARequestNamesBuysItNoOtherAccountsTurn) {
    useLaneClock();
    const char* stranger = "13612349999";
    struct LaneCase {
        const char* what;
        const char* path;
        std::function<json(int)> body;
        bool signedIn;
    };
    const LaneCase cases[] = {
        // First: his right password was not checked within the half minute it is remembered,
        // so each of his sign-ins hashes.
        {"a sign-in with his phone as a number", "user/login.do",
         [&](int) {
             return json{{"phone", std::stoll(stranger)}, {"password", "abc123"}, {"imei", "t"}};
         },
         false},
        {"a password change naming her phone", "user/password/update.do",
         [](int) {
             return json{{"password", "abc123"}, {"newPassword", "abc123"}, {"phone", kMother}};
         },
         true},
        {"a password change naming made-up phones", "user/password/update.do",
         [](int i) {
             return json{
                 {"password", "abc123"}, {"newPassword", "abc123"}, {"phone", "1371234" + std::to_string(1000 + i)}};
         },
         true},
    };
    bool signedUp = false;
    std::string password = "demo1234";
    int changed = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();  // no turns remembered from the case before
        if (!signedUp) signUp(stranger, 0, "127.0.3.1");
        signedUp = true;
        // The paths are known to hash from here on.
        login(kTeacher);
        std::string session;
        if (c.signedIn) {
            session = login(stranger, "abc123");
            ASSERT_EQ(code(postFrom("127.0.3.1", c.path, {{"password", "abc123"}, {"newPassword", "abc123"}}, session)),
                      "00000");
        }
        // She has used the lane a little before, for a password of her own, never checked right:
        // her sign-in with it hashes, in the lane.
        json in = postFrom("127.0.0.9", "user/login.do", {{"phone", kMother}, {"password", password}, {"imei", "t"}});
        ASSERT_EQ(code(in), "00000") << in.dump();
        const std::string fresh = "fresh" + std::to_string(10 + changed++);
        ASSERT_EQ(code(postFrom("127.0.0.9", "user/password/update.do",
                                {{"password", password}, {"newPassword", fresh}}, in.value("accessToken", ""))),
                  "00000");
        password = fresh;
        constexpr int kTheirs = 40;
        Behind behind = herSignInBehind(
            *this, *server, kTheirs,
            [&](int i) {
                return postFrom("127.0.4." + std::to_string(1 + i % 20), c.path, c.body(i), c.signedIn ? session : "");
            },
            [&] {
                return postFrom("127.0.0.9", "user/login.do",
                                {{"phone", kMother}, {"password", password}, {"imei", "t"}});
            },
            "127.0.0.9");
        EXPECT_EQ(code(behind.answer), "00000");
        EXPECT_LE(behind.theirsBefore, kAheadOfHisQueue) << "of his taken before hers";
    }
}

// A stranger with no account sends wrong passwords naming her phone from many networks, more
// than the lane has threads: they take their turns apart from her account's own, so her sign-in
// from the place she signed in from before (her phone on her network) goes before his queue,
// not after it. Her device id, which goes in the clear, buys him no place in her turn when he
// sends it from his own networks.
TEST_F(ServerTest, WrongSignInsNamingHerPhoneHoldNotHerOwnSignIn) {
    useLaneClock();
    auto signIn = [this](const std::string& from, const std::string& password, const char* device) {
        return postFrom(from, "user/login.do", {{"phone", kMother}, {"password", password}, {"imei", device}});
    };
    struct Case {
        const char* what;
        const char* device;  // the one his guesses name
        const char* networks;
    } cases[] = {
        {"his guesses name a device of his", "his", "127.0.5."},
        {"his guesses name her device", "hers", "127.0.6."},
    };
    std::string password = "demo1234";
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Her own place; sign-ins are known to hash from here on.
        json in = signIn("127.0.0.9", password, "hers");
        ASSERT_EQ(code(in), "00000") << in.dump();
        // A new password, never checked right: her sign-in with it hashes, in the lane.
        std::string fresh = std::string("fresh") + c.networks[6];
        ASSERT_EQ(code(postFrom("127.0.0.9", "user/password/update.do",
                                {{"password", password}, {"newPassword", fresh}}, in.value("accessToken", ""))),
                  "00000");
        password = fresh;
        constexpr int kTheirs = 40;
        const size_t earlier = turnsTaken(WorkLane::hashing).size();
        Behind behind = herSignInBehind(
            *this, *server, kTheirs,
            [&](int i) { return signIn(c.networks + std::to_string(1 + i % 20), "wrong12", c.device); },
            [&] { return signIn("127.0.0.9", password, "hers"); }, "127.0.0.9", true);
        EXPECT_EQ(code(behind.answer), "00000") << behind.answer.dump();
        // Behind his queue she would come after nearly all of his.
        EXPECT_LE(behind.theirsBefore, kAheadOfHisQueue) << "of his taken before hers";
        if (behind.hers) {
            EXPECT_TRUE(behind.hers->ownPlace);
        }
        auto taken = turnsTaken(WorkLane::hashing);
        EXPECT_EQ(std::count_if(taken.begin() + static_cast<std::ptrdiff_t>(earlier), taken.end(),
                                [](const Sender& one) { return one.network != "127.0.0.9" && one.ownPlace; }),
                  0)
            << "of his guesses taken as her own place";
    }
}

// Her reset names no device (the app sends none): made from a network she signed in from, it
// takes her account's own turn, before the wrong sign-ins naming her phone from elsewhere.
TEST_F(ServerTest, HerResetFromHerNetworkGoesBeforeWrongSignInsNamingHerPhone) {
    useLaneClock();
    useTestClock();
    auto reset = [this](const char* password) {
        return postFrom("127.0.0.9", "user/password/reset.do",
                        {{"phone", kMother}, {"validCode", "2468"}, {"password", password}});
    };
    ASSERT_EQ(
        code(postFrom("127.0.0.9", "user/login.do", {{"phone", kMother}, {"password", "demo1234"}, {"imei", "t"}})),
        "00000");
    // Resets are known to hash from here on.
    ASSERT_EQ(code(postFrom("127.0.0.9", "user/sendValidCode.do", {{"phone", kMother}})), "00000");
    ASSERT_EQ(code(reset("fresh12")), "00000");
    advance(kMinute);
    ASSERT_EQ(code(postFrom("127.0.0.9", "user/sendValidCode.do", {{"phone", kMother}})), "00000");
    constexpr int kTheirs = 40;
    Behind behind = herSignInBehind(
        *this, *server, kTheirs,
        [&](int i) {
            return postFrom("127.0.5." + std::to_string(1 + i % 20), "user/login.do",
                            {{"phone", kMother}, {"password", "wrong12"}, {"imei", "his"}});
        },
        [&] { return reset("again12"); }, "127.0.0.9", true);
    EXPECT_EQ(code(behind.answer), "00000") << behind.answer.dump();
    if (behind.hers) {
        EXPECT_TRUE(behind.hers->ownPlace);
    }
    EXPECT_LE(behind.theirsBefore, kAheadOfHisQueue) << "of his taken before hers";
}

// Sign-ins naming her phone with a wrong password, padded past what a sign-in ever sends
// (fields the handler does not read, each within what a field may hold), from many networks
// while both threads of the hashing lane are held: each is refused at once, none waits for the
// lane or is charged to her account, and her own sign-in is served in its turn.
TEST_F(ServerTest, PaddedSignInsNamingHerPhoneAreRefusedBeforeTheHashingLane) {
    login(kTeacher);  // sign-ins are known to hash from here on
    json padded = {{"phone", kMother}, {"password", "wrong12"}, {"imei", "t"}};
    for (int k = 0; k < 70; ++k) padded["pad" + std::to_string(k)] = std::string(1000, 'x');
    std::vector<std::future<json>> jam, theirs;
    std::future<json> hers;
    {
        HashWatch held(true);
        for (const char* from : {"127.0.0.3", "127.0.0.4"}) {
            jam.push_back(std::async(std::launch::async, [this, from] {
                return postFrom(from, "user/login.do", {{"phone", kFather}, {"password", "wrong12"}, {"imei", "t"}});
            }));
        }
        ASSERT_TRUE(held.waitHeld(Settings{}.slowWorkers));
        for (int i = 0; i < 32; ++i) {
            std::string from = "127.0.4." + std::to_string(1 + i % 16);
            theirs.push_back(
                std::async(std::launch::async, [&, from] { return postFrom(from, "user/login.do", padded); }));
        }
        for (auto& one : theirs) {
            ASSERT_EQ(one.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "waited for the lane";
            json answer = one.get();
            // Refused as any body past its bound is: 413 on its headers. The client may find the
            // connection closed under the rest of its body before it reads that.
            EXPECT_TRUE(answer.value("status", 0) == 413 || answer.value("status", 0) == -1) << answer.dump();
        }
        EXPECT_EQ(held.started(), Settings{}.slowWorkers) << "hashes begun";
        hers = std::async(std::launch::async, [this] {
            return postFrom("127.0.0.9", "user/login.do",
                            {{"phone", kMother}, {"password", "demo1234"}, {"imei", "t"}});
        });
    }
    EXPECT_EQ(code(hers.get()), "00000");
    for (auto& one : jam) EXPECT_EQ(code(one.get()), "10003");
}

}  // namespace tolvane_server::test
