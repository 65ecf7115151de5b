// The order of a lane's turns, without HTTP, threads or the clock: a table of senders and
// their jobs goes in (when each job comes and how long it takes), the order they are taken in
// comes out. Who pays for a request, and what a stranger's numbers buy him, are read here.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Guards.h"
#include "Lanes.h"

namespace tolvane_server::test {
namespace {

using Clock = Turns::Clock;

struct Job {
    std::string name;  // in the order given back; "" for a job whose place is not asked
    Sender sender;
    double at = 0;    // seconds from the start when it comes
    double cost = 1;  // seconds of the lane it takes
    int pieces = 1;   // between two, it may step aside (a request's pictures)
};

// `count` jobs of one sender, named name1, name2...
std::vector<Job> many(const std::string& name, const Sender& sender, int count, double at = 0, double cost = 1,
                      int pieces = 1) {
    std::vector<Job> jobs;
    for (int i = 1; i <= count; ++i) jobs.push_back({name + std::to_string(i), sender, at, cost, pieces});
    return jobs;
}

std::vector<Job> operator+(std::vector<Job> a, const std::vector<Job>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Runs the jobs on `workers` threads of the lane, from `start` seconds after its epoch; the
// named ones in the order they were taken, a job in pieces once more each time it goes on
// after stepping aside. With `spare` threads, as many jobs as those may wait halfway (a job
// steps aside only while a thread is free to take another).
std::vector<std::string> turns(Turns& lane, std::vector<Job> jobs, int workers = 1, double start = 0,
                               Clock::time_point epoch = {}, int spare = 0) {
    std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.at < b.at; });
    auto when = [&](double seconds) {
        return epoch + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    };
    std::map<uint64_t, const Job*> byTicket;
    std::map<uint64_t, int> piecesLeft;       // by ticket, once begun
    std::multimap<double, uint64_t> running;  // by the time its piece ends
    int halfway = 0;
    std::vector<std::string> order;
    double now = start;
    size_t next = 0;
    while (next < jobs.size() || lane.waiting() > 0 || !running.empty()) {
        while (next < jobs.size() && start + jobs[next].at <= now) {
            byTicket[lane.add(jobs[next].sender, when(now))] = &jobs[next];
            ++next;
        }
        while (static_cast<int>(running.size()) < workers) {
            auto ticket = lane.next(when(now));
            if (!ticket) break;
            const Job& job = *byTicket.at(*ticket);
            if (!job.name.empty()) order.push_back(job.name);
            if (piecesLeft.contains(*ticket)) --halfway;
            piecesLeft.try_emplace(*ticket, job.pieces);
            running.emplace(now + job.cost / job.pieces, *ticket);
        }
        double comes = next < jobs.size() ? start + jobs[next].at : 1e300;
        double ends = running.empty() ? 1e300 : running.begin()->first;
        now = std::min(comes, ends);
        if (ends <= comes) {
            auto ended = running.begin();
            uint64_t ticket = ended->second;
            const Job& job = *byTicket.at(ticket);
            running.erase(ended);
            if (--piecesLeft.at(ticket) == 0) {
                lane.done(ticket, job.cost, when(now));
            } else if (workers + spare - static_cast<int>(running.size()) - 1 - halfway > 0 &&
                       lane.aside(ticket, when(now))) {
                ++halfway;
            } else {
                running.emplace(now + job.cost / job.pieces, ticket);
            }
        }
    }
    return order;
}

// The first 100 names, as text.
std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size() && i < 100; ++i) out += (out.empty() ? "" : " ") + names[i];
    return names.size() > 100 ? out + " ..." : out;
}

// Where `name` was taken, from 0.
size_t placeOf(const std::vector<std::string>& order, const std::string& name) {
    return static_cast<size_t>(std::find(order.begin(), order.end(), name) - order.begin());
}

}  // namespace

// Each row: the senders' jobs, and the order the lane takes them in on one thread.
TEST(LanesTest, TurnsGoBySenderAndWhatEachHasUsed) {
    const Sender net1{"10.0.0.1", ""}, net2{"10.0.0.2", ""};
    const Sender annOn1{"10.0.0.1", "ann"}, annOn2{"10.0.0.2", "ann"}, annOn3{"10.0.0.3", "ann"};
    const Sender bob{"10.0.0.4", "bob"}, cyOn1{"10.0.0.1", "cy"};
    struct Case {
        const char* what;
        Turns::Newcomers newcomers;
        std::vector<Job> jobs;
        const char* order;
    } cases[] = {
        {"a network with a pile waits its turn beside one that sent a single request", Turns::Newcomers::atLightest,
         many("a", net1, 3) + many("b", net2, 1, 0.5), "a1 b1 a2 a3"},
        {"an account on many networks is one sender: another person goes before its second", Turns::Newcomers::atMedian,
         std::vector<Job>{{"ann1", annOn1}, {"ann2", annOn2}, {"ann3", annOn3}, {"bob", bob, 0.1}},
         "ann1 bob ann2 ann3"},
        {"many accounts on one network share its turns", Turns::Newcomers::atMedian,
         std::vector<Job>{{"ann", annOn1}, {"cy", cyOn1}, {"bob", bob, 0.1}}, "ann bob cy"},
        {"the sender who used the lane least goes first, however late", Turns::Newcomers::atMedian,
         many("a", annOn1, 2, 0, 3) + many("b", bob, 2, 0.5, 1), "a1 b1 b2 a2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Turns lane(c.newcomers, Clock::time_point{});
        EXPECT_EQ(joined(turns(lane, c.jobs)), c.order);
    }
}

// A crowd of fresh accounts, each on a network of its own, comes after three people: each
// starts at the median use of those waiting, so the crowd queues behind them, not before them;
// one heavy sender among those waiting is one voice in that median and lifts no newcomer to
// his level.
TEST(LanesTest, NewcomersQueueBehindThePeopleWaiting) {
    Turns lane(Turns::Newcomers::atMedian, Clock::time_point{});
    const Sender her{"10.0.1.1", "her"}, him{"10.0.1.2", "him"}, p1{"10.0.1.3", "p1"}, p2{"10.0.1.4", "p2"};
    // They have all used the lane before, at once; he for a minute.
    turns(lane, {{"", her, 0, 1}, {"", p1, 0, 1}, {"", p2, 0, 1}, {"", him, 0, 60}}, 4);
    std::vector<Job> jobs = many("her", her, 2) + std::vector<Job>{{"p1", p1}, {"p2", p2}} + many("him", him, 3, 0.05);
    for (int i = 0; i < 20; ++i) {
        jobs.push_back({"new" + std::to_string(i), {"10.0.2." + std::to_string(i), "new" + std::to_string(i)}, 0.2});
    }
    auto order = turns(lane, jobs, 1, 70);
    EXPECT_EQ(placeOf(order, "her1"), 0u) << joined(order);
    EXPECT_LT(placeOf(order, "p2"), placeOf(order, "new0")) << joined(order);
    EXPECT_LT(placeOf(order, "new19"), placeOf(order, "him1")) << joined(order);
}

// Four senders keep three jobs each queued, more than the lane has threads; a person who
// comes after them waits behind their first turns only, not behind all they queued. Each row:
// who the four are, and how many of their jobs go before hers.
TEST(LanesTest, APersonWaitsBehindTheFirstTurnsOfSendersInNumber) {
    struct Case {
        const char* what;
        std::function<Sender(int)> sender;
        size_t before;
    } cases[] = {
        {"four accounts, four networks",
         [](int i) {
             return Sender{"10.3.0." + std::to_string(i), "a" + std::to_string(i)};
         },
         4},
        {"four accounts, one network",
         [](int i) {
             return Sender{"10.3.0.1", "a" + std::to_string(i)};
         },
         2},
        {"one account, four networks",
         [](int i) {
             return Sender{"10.3.0." + std::to_string(i), "a"};
         },
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Turns lane(Turns::Newcomers::atMedian, Clock::time_point{});
        std::vector<Job> jobs;
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 4; ++i) jobs.push_back({"theirs", c.sender(i)});
        }
        jobs.push_back({"hers", {"10.9.0.1", "her"}, 0.5});
        auto order = turns(lane, jobs, 2);
        EXPECT_EQ(placeOf(order, "hers"), c.before) << joined(order);
    }
}

// Strangers on 32 networks send wrong passwords naming her phone, 30 each; her sign-in from a
// place that signed in to her account before is not one of their turns: she goes as soon as a
// thread is free. Her sign-in from a new phone takes its turn among theirs (one voice beside
// the others that name her from elsewhere), still before most of their pile; another person's
// goes as early as hers.
TEST(LanesTest, StrangersNamingHerAccountPayFromTheirOwnShare) {
    for (bool ownPlace : {true, false}) {
        SCOPED_TRACE(ownPlace ? "from her own place" : "from a new place");
        Turns lane(Turns::Newcomers::atMedian, Clock::time_point{});
        turns(lane, {{"", {"10.9.0.1", "her"}, 0, 0.05}});  // she signed in from there before
        std::vector<Job> jobs;
        for (int network = 0; network < 32; ++network) {
            jobs = jobs + many("guess", {"10.8.0." + std::to_string(network), "her", false}, 30, 0, 0.05);
        }
        jobs.push_back({"hers", {ownPlace ? "10.9.0.1" : "10.9.0.2", "her", ownPlace}, 1, 0.05});
        jobs.push_back({"his", {"10.7.0.1", "him"}, 1, 0.05});
        auto order = turns(lane, jobs, 2, 1);
        size_t taken = 0;  // guesses before hers
        for (size_t i = 0; i < placeOf(order, "hers"); ++i) taken += order[i].starts_with("guess") ? 1 : 0;
        // Those taken in the second before she came, and the two running when she came; from a
        // new place, besides, the oldest of each network's pile.
        EXPECT_LE(taken, ownPlace ? 42u : 42u + 32) << joined(order);
        EXPECT_LE(placeOf(order, "his"), 44u) << joined(order);
    }
}

// Whether a request naming an account takes the account's own turn (a place that signed in to
// it) or the turn of the others naming it from elsewhere: her own only for a device of hers on
// a network it signed in from. Her device id goes in the clear and her network is shared with
// strangers, so neither alone is her place.
TEST(LanesTest, HerOwnPlaceIsADeviceOfHersOnANetworkItSignedInFrom) {
    constexpr int64_t kDay = 24 * 3600 * 1000;
    const int64_t then = 100 * kDay;
    json her = json::object();
    signedInFrom(her, "198.51.100.7", "her-phone", then);
    signedInFrom(her, "2001:db8:1:2::10", "her-tablet", then);
    struct Case {
        const char* what;
        const char* address;
        const char* device;
        int64_t at;
        bool own;
    } cases[] = {
        {"her phone at home", "198.51.100.7", "her-phone", then + kDay, true},
        {"her tablet on another address of its /64", "2001:db8:1:2::99", "her-tablet", then, true},
        {"her phone's id sent from another network", "203.0.113.5", "her-phone", then, false},
        {"her phone's id sent from her tablet's network", "2001:db8:1:2::10", "her-phone", then, false},
        {"her home network naming no device", "198.51.100.7", "", then, false},
        {"another device on her home network", "198.51.100.7", "his-phone", then, false},
        {"her phone at home, a month and a day after", "198.51.100.7", "her-phone", then + 31 * kDay, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(knownPlace(her, c.address, c.device, c.at), c.own) << c.what;
    }
}

// Eighty throwaway accounts, signed up a moment ago on 80 networks, each send a topic of 6
// costly pictures, from the network that made them or from a fresh one with no history; a
// person who has used the lane before sends one small photo a second later. The accounts owe
// the newcomer's debt wherever they post, and each picture is a turn: her photo is taken as
// soon as a picture being decoded ends, between two pictures of a throwaway topic, which then
// goes on. The throwaway topics, all of one standing, do not step aside for each other.
TEST(LanesTest, ThePicturesLaneHoldsHerPhotoAheadOfThrowawayAccounts) {
    struct Case {
        const char* what;
        const char* postedFrom;  // the networks' prefix the topics come from
    } cases[] = {
        {"posting from the networks that signed them up", "10.6.0."},
        {"posting from fresh networks", "10.16.0."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Turns lane(Turns::Newcomers::atMedian, Clock::time_point{});
        turns(lane, {{"", {"10.9.0.1", "her"}, 0, 0.2}});
        const double start = 30;
        std::vector<Job> jobs;
        for (int i = 0; i < 80; ++i) {
            std::string account = "new" + std::to_string(i);
            lane.owe({"10.6.0." + std::to_string(i), account},
                     std::chrono::duration<double>(Lanes::kNewcomerDebt).count(),
                     Clock::time_point{} + std::chrono::seconds(30));
            jobs.push_back({"topic" + std::to_string(i), {c.postedFrom + std::to_string(i), account}, 0, 12, 6});
        }
        jobs.push_back({"hers", {"10.9.0.1", "her"}, 1, 0.2});
        auto order = turns(lane, jobs, 2, start, {}, 2);
        EXPECT_EQ(joined({order.begin(), order.begin() + 6}), "topic0 topic1 hers topic0 topic2 topic3")
            << joined(order);
        EXPECT_EQ(order.size(), 82u) << joined(order);
    }
}

// What an account owes follows it to any network, and a sender is held back by whichever of
// its network and its account has used more: each row, one sender's job beside hers (she has
// used the lane lightly), and whether hers goes first.
TEST(LanesTest, ANewAccountOwesItsDebtOnEveryNetwork) {
    const Sender her{"10.9.0.1", "her"};
    struct Case {
        const char* what;
        Sender owing;  // what signed up a moment ago
        Sender sends;
        bool hersFirst;
    } cases[] = {
        {"the account from the network that made it", {"10.6.0.1", "new"}, {"10.6.0.1", "new"}, true},
        {"the account from a fresh network", {"10.6.0.1", "new"}, {"10.16.0.1", "new"}, true},
        {"the account from a place that never signed in to it", {"10.6.0.1", "new"}, {"10.16.0.1", "new", false}, true},
        {"another account from the network that made one", {"10.6.0.1", "new"}, {"10.6.0.1", "old"}, true},
        {"an older account on a fresh network: a newcomer like any", {"10.6.0.1", "new"}, {"10.16.0.1", "old"}, false},
    };
    for (const auto& c : cases) {
        Turns lane(Turns::Newcomers::atMedian, Clock::time_point{});
        turns(lane, {{"", her, 0, 0.2}});
        lane.owe(c.owing, std::chrono::duration<double>(Lanes::kNewcomerDebt).count(),
                 Clock::time_point{} + std::chrono::seconds(10));
        auto order = turns(lane, {{"them", c.sends, 0, 1}, {"hers", her, 0, 0.2}}, 1, 20);
        EXPECT_EQ(order.front() == "hers", c.hersFirst) << c.what << ": " << joined(order);
    }
}

// On the hashing lane a sign-up spares its own place: her sign-in from the device and network
// that signed her up owes nothing for it, and the first owes nothing for the network's other
// sign-ups either, while what the debt is for still pays. Each row: the sign-ups made at 10 s
// (their network, whether the lane spares the place), the jobs taken alone at 20 s, and the
// job sent at 70 s beside a person's who used the lane before (less than a
// sign-up owes, more than a job costs): whether it goes before hers.
TEST(LanesTest, HerSignInWhereSheSignedUpOwesNothingForIt) {
    const Sender person{"10.9.0.1", "person"};
    const Sender hers{"10.6.0.1", "new"};
    std::vector<std::string> twenty;
    for (int i = 0; i < 19; ++i) twenty.push_back("other" + std::to_string(i));
    twenty.push_back("new");
    struct Case {
        const char* what;
        std::vector<std::string> signedUp;  // accounts signed up on 10.6.0.1, in order
        bool spares;
        std::vector<Sender> earlier;
        Sender sends;
        bool first;
    } cases[] = {
        {"her own sign-in where she signed up", {"new"}, true, {}, hers, true},
        {"the same, on a lane that spares no place", {"new"}, false, {}, hers, false},
        {"her first there after two others signed up there", {"other1", "other2", "new"}, true, {}, hers, true},
        {"her first there, one of twenty accounts the network signed up", twenty, true, {}, hers, true},
        {"her second there, one of twenty accounts the network signed up", twenty, true, {hers}, hers, false},
        {"her second there, the network's only sign-up", {"new"}, true, {hers}, hers, true},
        {"her first there after one from a fresh network, one of twenty",
         twenty,
         true,
         {{"10.16.0.1", "new"}},
         hers,
         true},
        {"her account from a fresh network", {"new"}, true, {}, {"10.16.0.1", "new"}, false},
        {"a stranger on her network naming her account", {"new"}, true, {}, {"10.6.0.1", "new", false}, false},
        {"another account from the network that signed her up", {"new"}, true, {}, {"10.6.0.1", "old"}, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Turns lane(Turns::Newcomers::atMedian, Clock::time_point{});
        turns(lane, {{"", person, 0, 2}});
        for (auto& account : c.signedUp) {
            lane.owe({"10.6.0.1", account}, std::chrono::duration<double>(Lanes::kNewcomerDebt).count(),
                     Clock::time_point{} + std::chrono::seconds(10), c.spares);
        }
        for (auto& sender : c.earlier) turns(lane, {{"", sender, 0, 0.1}}, 1, 20);
        auto order = turns(lane, {{"sent", c.sends, 0, 0.1}, {"person", person, 0, 0.1}}, 1, 70);
        EXPECT_EQ(order.front() == "sent", c.first) << joined(order);
    }
}

// Strangers on 32 networks each keep a pile of sign-ins naming accounts of their own; she
// signed up a minute (then five) before and signs in from where she did: she goes as soon as a
// thread is free and each of their networks has had its turn, not once their piles have paid
// what her sign-up owed.
TEST(LanesTest, HerFirstSignInAfterSigningUpWaitsForNoPileOfStrangers) {
    for (int age : {60, 300}) {
        SCOPED_TRACE(std::to_string(age) + " s after she signed up");
        Turns lane(Turns::Newcomers::atMedian, Clock::time_point{});
        const double start = 100;
        lane.owe({"10.6.0.1", "new"}, std::chrono::duration<double>(Lanes::kNewcomerDebt).count(),
                 Clock::time_point{} + std::chrono::seconds(static_cast<int>(start) - age), true);
        std::vector<Job> jobs;
        for (int network = 0; network < 32; ++network) {
            std::string from = "10.8.0." + std::to_string(network);
            jobs = jobs + many("theirs", {from, "his" + std::to_string(network)}, 30, 0, 0.1);
        }
        jobs.push_back({"hers", {"10.6.0.1", "new"}, 1, 0.1});
        auto order = turns(lane, jobs, 2, start);
        size_t before = placeOf(order, "hers");
        // Those taken in the second before she came, the two running when she came, and at
        // most one turn of each network.
        EXPECT_LE(before, 20u + 2 + 32) << joined(order);
    }
}

// Each row: jobs in pieces (a request's pictures) on one thread, with the spare threads a job
// may step aside on, and what each network owes beforehand; the turns in order, a job named
// again each time it goes on after stepping aside.
TEST(LanesTest, AJobInPiecesStepsAsideOnlyForOneThatGoesBeforeIt) {
    const Sender heavy{"10.7.0.1", "heavy"}, middling{"10.7.0.2", "middling"}, her{"10.7.0.3", "her"};
    const Sender fresh1{"10.7.0.4", "fresh1"}, fresh2{"10.7.0.5", "fresh2"};
    const std::map<std::string, double> owed = {{"10.7.0.1", 30}, {"10.7.0.2", 10}};
    struct Case {
        const char* what;
        int spare;
        std::vector<Job> jobs;
        const char* order;
    } cases[] = {
        {"her photo goes between two pictures of a heavier sender's topic",
         1,
         {{"topic", heavy, 0, 12, 6}, {"photo", her, 1, 0.2}},
         "topic photo topic"},
        {"with no spare thread she waits for the whole topic",
         0,
         {{"topic", heavy, 0, 12, 6}, {"photo", her, 1, 0.2}},
         "topic photo"},
        {"a heavier sender's job waits for her topic to end",
         1,
         {{"topic", her, 0, 12, 6}, {"photo", heavy, 1, 0.2}},
         "topic photo"},
        {"senders of one standing take whole turns",
         1,
         {{"first", fresh1, 0, 12, 6}, {"second", fresh2, 1, 12, 6}},
         "first second"},
        {"a job that steps aside goes on before the heavier ones that came meanwhile",
         1,
         {{"topic", middling, 0, 12, 6}, {"photo", her, 1, 0.2}, {"other", heavy, 1.5, 12, 6}},
         "topic photo topic other"},
        {"at most the spare threads wait halfway: a third sender waits for a whole job",
         1,
         {{"topic", heavy, 0, 12, 6}, {"middle", middling, 1, 12, 6}, {"photo", her, 3, 0.2}},
         "topic middle photo topic"},
    };
    for (const auto& c : cases) {
        Turns lane(Turns::Newcomers::atMedian, Clock::time_point{});
        for (const auto& [network, seconds] : owed) lane.owe({network, ""}, seconds, Clock::time_point{});
        EXPECT_EQ(joined(turns(lane, c.jobs, 1, 0, {}, c.spare)), c.order) << c.what;
    }
}

// A sender's use fades by half every half-life; once it has faded away the sender is
// forgotten, and past the table's bound a newcomer takes the place of the lightest idle one,
// so the table holds no more than its bound however many senders come.
TEST(LanesTest, IdleSendersAreForgottenAsTheirUseFades) {
    Turns lane(Turns::Newcomers::atMedian, Clock::time_point{});
    std::vector<Job> jobs;
    for (int i = 0; i < 100; ++i) jobs.push_back({"", {"10.5.0." + std::to_string(i), ""}, 0, 1});
    turns(lane, jobs);
    EXPECT_EQ(lane.remembered(), 100u);
    // Eight half-lives on, a second of use is still a few milliseconds; eleven on, it is gone.
    turns(lane, {{"", {"10.4.0.1", ""}, 0, 1}}, 1, 100 + 8 * 60);
    EXPECT_EQ(lane.remembered(), 101u);
    turns(lane, {{"", {"10.4.0.2", ""}, 0, 1}}, 1, 100 + 11 * 60);
    EXPECT_EQ(lane.remembered(), 2u);

    Turns full(Turns::Newcomers::atLightest, Clock::time_point{});
    std::vector<Job> crowd = {{"", {"heavy", ""}, 0, 5}};
    for (size_t i = 0; i < Turns::kMaxShares + 500; ++i) {
        crowd.push_back({"", {"s" + std::to_string(i), ""}, 6 + static_cast<double>(i) * 1e-4, 2e-3});
    }
    turns(full, crowd, 64);
    EXPECT_EQ(full.remembered(), Turns::kMaxShares);
    // The heaviest was kept: it comes back at its own level, behind fresh senders that came
    // after it.
    auto order = turns(
        full,
        {{"block", {"u1", ""}, 0, 1}, {"x", {"u2", ""}, 0.1}, {"heavy", {"heavy", ""}, 0.2}, {"y", {"u3", ""}, 0.3}}, 1,
        20);
    EXPECT_EQ(joined(order), "block x y heavy");
}

// On the lane's own threads: a heavier sender's job, between two of its pieces, waits on the
// spare thread while her photo, sent during its first piece, runs; then it goes on.
TEST(FairLaneThreads, AJobStepsAsideBetweenItsPiecesForALighterSender) {
    FairLane lane;
    lane.owe({"10.8.0.1", ""}, 30);
    lane.start(1, 0, 0, {}, 1);
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> order;
    bool photoSent = false;
    auto note = [&](const std::string& what) {
        std::lock_guard lock(mutex);
        order.push_back(what);
        changed.notify_all();
    };
    ASSERT_TRUE(lane.submit({"10.8.0.1", "heavy"}, [&](int) {
        note("first piece");
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return photoSent; });
        }
        FairLane::betweenPieces();
        note("second piece");
    }));
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return !order.empty(); });
    }
    ASSERT_TRUE(lane.submit({"10.8.0.2", "her"}, [&](int) { note("photo"); }));
    // Her photo waits with the spare thread idle.
    while (!lane.stalled()) std::this_thread::yield();
    {
        std::lock_guard lock(mutex);
        photoSent = true;
        changed.notify_all();
    }
    lane.stop();
    std::string joinedOrder;
    for (auto& what : order) joinedOrder += what + ";";
    EXPECT_EQ(joinedOrder, "first piece;photo;second piece;");
}

}  // namespace tolvane_server::test
