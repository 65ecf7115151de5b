/*
 * Runs a real server on a local port for each test and talks to it over HTTP, turning every
 * outcome into JSON. SetUp copies a data directory that is seeded once per run, and a restart
 * reopens the test's copy, so stored data outlives the server object. Tests can also take over
 * time and work: one clock goes in through Settings, another drives the lanes, and hooks count or
 * hold hashes and picture checks on the server's threads. Those hooks and the lane clock are
 * global and not tied to a server, so they are put back when a watch or a test ends.
 */
#include "ServerFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>

#include "Crypto.h"
#include "Decode.h"
#include "Images.h"

namespace tolvane_server::test {

namespace {

// Returns a path that does not exist yet. The process id keeps parallel runs apart and the counter
// keeps calls apart, for example "tolvane-server-test-4242-0" and then "-1". The removal clears
// what an earlier process with the same id may have left.
std::filesystem::path freshDir() {
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("tolvane-server-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    return dir;
}

// Only a 200 with valid JSON gives the body itself. No connection gives status -1, another status
// gives that status and the raw body, and a 200 that does not parse gives both too. None of these
// three has a "code", so a test that compares codes fails on them.
json reply(const httplib::Result& result) {
    if (!result) return {{"status", -1}};
    if (result->status != 200) return {{"status", result->status}, {"body", result->body}};
    // With false as the third argument a parse error gives a discarded value instead of an
    // exception.
    json body = json::parse(result->body, nullptr, false);
    if (body.is_discarded()) return {{"status", 200}, {"body", result->body}};
    return body;
}

httplib::Headers headers(const std::string& token) { return {{"accessToken", token}, {"channel", "elseiOS"}}; }

// The lanes' clock while a test keeps one (see useLaneClock), in steady_clock's ticks.
std::atomic<bool> laneClockSet{false};
// Atomic, because hooks add to it on working threads while the lanes read it.
std::atomic<Turns::Clock::rep> laneTicks{0};

Turns::Clock::time_point laneNow() { return Turns::Clock::time_point(Turns::Clock::duration(laneTicks.load())); }

// Does nothing unless a test has set the lane clock, so the hooks can call it unconditionally.
void stepLanes(std::chrono::milliseconds by) {
    if (laneClockSet) laneTicks += std::chrono::duration_cast<Turns::Clock::duration>(by).count();
}

// The hook a hash or a picture's check meets while no watch holds it.
std::function<void()> restingHook() {
    if (!laneClockSet) return nullptr;
    return [] { stepLanes(kLaneCost); };
}

struct TurnLog {
    std::mutex mutex;
    std::vector<std::pair<WorkLane, Sender>> taken;
};
// Shared with the turn hook, which holds its own reference to the log.
const auto turnLog = std::make_shared<TurnLog>();

}  // namespace

// The hook owns a share of the state, so a thread still inside it can use the mutex after the
// watch is gone.
HashWatch::HashWatch(bool hold) {
    state_->hold = hold;
    setHashWatcher([state = state_] {
        // Charged before the hold, so once waitHeld() returns the lane clock already includes the
        // held hashes.
        stepLanes(kLaneCost);
        std::unique_lock lock(state->mutex);
        ++state->started;
        if (!state->hold) return;
        ++state->held;
        state->changed.notify_all();
        // released is never reset, so hashes that begin after release() pass without stopping.
        state->changed.wait(lock, [&] { return state->released; });
        --state->held;
    });
}

// Releases first, so that no thread stays blocked in a hook that has been replaced.
HashWatch::~HashWatch() {
    release();
    setHashWatcher(restingHook());
}

int HashWatch::started() {
    std::lock_guard lock(state_->mutex);
    return state_->started;
}

// Counts hashes held at the same moment, so call it before release(). False means that 30 seconds
// went by.
bool HashWatch::waitHeld(int n) {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, std::chrono::seconds(30), [&] { return state_->held >= n; });
}

void HashWatch::release() {
    std::lock_guard lock(state_->mutex);
    state_->released = true;
    state_->changed.notify_all();
}

// Lets picture checks through one by one in order of arrival. With three waiting, permit(2) lets
// tickets 0 and 1 pass; ticket 2 then has its turn but finds no permit left.
DecodeGate::DecodeGate() {
    setDecodeWatcher([state = state_] {
        stepLanes(kLaneCost);
        std::unique_lock lock(state->mutex);
        const int ticket = state->arrived++;
        state->changed.notify_all();
        state->changed.wait(lock, [&] { return state->permits > 0 && state->passed == ticket; });
        --state->permits;
        ++state->passed;
        // Wakes the next ticket. It may have woken for the permit before its turn came and gone
        // back to sleep.
        state->changed.notify_all();
    });
}

// Hands out 1,048,576 permits so that waiting threads can leave before the hook is replaced.
DecodeGate::~DecodeGate() {
    permit(1 << 20);
    setDecodeWatcher(restingHook());
}

bool DecodeGate::waitArrived(int n) {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, std::chrono::seconds(30), [&] { return state_->arrived >= n; });
}

// Permits add up, and unused ones remain for later arrivals.
void DecodeGate::permit(int n) {
    std::lock_guard lock(state_->mutex);
    state_->permits += n;
    state_->changed.notify_all();
}

// Strictly more than n: with n = 2 it needs a third pass. False after the limit lets a test show
// that nothing further got through.
bool DecodeGate::waitPassedMoreThan(int n, std::chrono::milliseconds limit) {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, limit, [&] { return state_->passed > n; });
}

std::string samplePicture() { return makeJpeg(64, 48, {200, 40, 40}, {40, 40, 200}); }

// Used for the seeding server and the tests' servers alike; only the directory differs.
Settings ServerTest::testSettings(const std::filesystem::path& dir) {
    Settings settings;
    settings.dataDir = dir;
    settings.hashIterations = 1000;
    settings.smsCode = "2468";
    settings.quiet = true;
    settings.bodyCap = 1024 * 1024;
    return settings;
}

// The demo seed is made once per run and copied for each test: every test starts from the
// same data without paying for the seed again.
const std::filesystem::path& seededTemplate() {
    static const std::filesystem::path dir = [] {
        auto made = freshDir();
        // Constructed but not started. It is destroyed before the lambda's result is used, so the
        // files are no longer in use when they are copied.
        Server seeding(ServerTest::testSettings(made));
        return made;
    }();
    return dir;
}

void ServerTest::SetUp() {
    // The server answers some requests before their body and closes: a client still writing
    // then meets a closed socket, which must fail the write, not end the tests.
    std::signal(SIGPIPE, SIG_IGN);
    dir = freshDir();
    std::filesystem::copy(seededTemplate(), dir, std::filesystem::copy_options::recursive);
    server = std::make_unique<Server>(testSettings(dir));
    ASSERT_GT(server->start(), 0);
}

class TemplateCleanup : public ::testing::Environment {
  public:
    void TearDown() override { std::filesystem::remove_all(seededTemplate()); }
};
// Registered during static initialization, before the tests run. GoogleTest owns the environment
// and deletes it.
const auto* const cleanup = ::testing::AddGlobalTestEnvironment(new TemplateCleanup);

void ServerTest::TearDown() {
    // The server goes first, as its threads may still use the hooks and the directory removed
    // below.
    server.reset();
    // Reads and clears the flag in one step, so the hooks are reset only after a test that set the
    // lane clock.
    if (laneClockSet.exchange(false)) {
        setLaneClock(nullptr);
        setTurnWatcher(nullptr);
        setHashWatcher(nullptr);
        setDecodeWatcher(nullptr);
    }
    std::filesystem::remove_all(dir);
}

void ServerTest::restart() { restart(testSettings(dir)); }

void ServerTest::restart(const Settings& settings) {
    // Destroyed explicitly before the new one is built; a plain assignment would have both servers
    // on the same directory for a moment.
    server.reset();
    server = std::make_unique<Server>(settings);
    ASSERT_GT(server->start(), 0);
}

// Starts from the default settings each time, so changes do not add up: calling this after
// useTestClock() drops the test clock.
void ServerTest::restartWith(const std::function<void(Settings&)>& change) {
    Settings settings = testSettings(dir);
    change(settings);
    restart(settings);
}

// The clock starts at the present time and then stands still until advance().
void ServerTest::useTestClock() {
    *clock = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                 .count();
    restartWith([clock = clock](Settings& s) { s.clock = [clock] { return clock->load(); }; });
}

void ServerTest::advance(int64_t milliseconds) { *clock += milliseconds; }

void ServerTest::useLaneClock() {
    // The lanes read the clock and the hook without a lock: both are set while none runs.
    server.reset();
    laneTicks = Turns::Clock::now().time_since_epoch().count();
    // Must come before the restingHook() calls below, which return an empty hook while the flag is
    // off.
    laneClockSet = true;
    setLaneClock(laneNow);
    setHashWatcher(restingHook());
    setDecodeWatcher(restingHook());
    {
        std::lock_guard lock(turnLog->mutex);
        // The log is shared by all tests, so turns from an earlier one are dropped.
        turnLog->taken.clear();
    }
    setTurnWatcher([log = turnLog](WorkLane lane, const Sender& sender) {
        std::lock_guard lock(log->mutex);
        log->taken.emplace_back(lane, sender);
    });
    restart();
}

void ServerTest::advanceLanes(std::chrono::milliseconds by) { stepLanes(by); }

// Senders in the order their turns were taken; one with several turns appears several times.
std::vector<Sender> ServerTest::turnsTaken(WorkLane lane) {
    std::lock_guard lock(turnLog->mutex);
    std::vector<Sender> senders;
    for (auto& [which, sender] : turnLog->taken) {
        if (which == lane) senders.push_back(sender);
    }
    return senders;
}

void ServerTest::useCounterCeiling(size_t ceiling) {
    *clock = 1'800'000'000'000;
    restartWith([clock = clock, ceiling](Settings& s) {
        s.clock = [clock] { return clock->load(); };
        s.counterCeiling = ceiling;
    });
}

void ServerTest::askCodesForMadeUpNumbers() {
    for (int network = 0; network < 60; ++network) {
        std::string address = "127.0.1." + std::to_string(network + 1);
        for (int i = 0; i < 15; ++i) {
            std::string phone = "135" + std::to_string(10000000 + network * 100 + i);
            ASSERT_EQ(code(postFrom(address, "user/sendValidCode.do", {{"phone", phone}})), "10004") << address;
        }
    }
}

// Asks for the port every time, since a restart may change it.
httplib::Client ServerTest::client() const {
    httplib::Client cli("127.0.0.1", server->port());
    // Long enough for a reply that waits its turn behind dozens of others on a machine busy
    // with other work (a test asserts the reply, not how soon it comes); ctest's own limit
    // still ends a test that hangs.
    cli.set_read_timeout(120, 0);
    return cli;
}

json ServerTest::get(const std::string& path, const std::map<std::string, std::string>& params,
                     const std::string& token) {
    httplib::Params query(params.begin(), params.end());
    auto cli = client();
    return reply(cli.Get("/" + path, query, headers(token)));
}

json ServerTest::post(const std::string& path, const json& body, const std::string& token) {
    return postRaw(path, body.dump(), "application/json; charset=utf-8", token);
}

namespace {

// Binds the socket to the address before it connects, so the server sees that address as the
// sender. The port stays 0, which lets the system choose one.
void sendFrom(httplib::Client& cli, const std::string& address) {
    cli.set_socket_options([address](socket_t sock) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, address.c_str(), &local.sin_addr);
        bind(sock, reinterpret_cast<sockaddr*>(&local), sizeof local);
    });
}

}  // namespace

json ServerTest::postFrom(const std::string& address, const std::string& path, const json& body,
                          const std::string& token) {
    auto cli = client();
    sendFrom(cli, address);
    return reply(cli.Post("/" + path, headers(token), body.dump(), "application/json; charset=utf-8"));
}

json ServerTest::multipartFrom(const std::string& address, const std::string& path,
                               const httplib::MultipartFormDataItems& items, const std::string& token) {
    auto cli = client();
    sendFrom(cli, address);
    return reply(cli.Post("/" + path, headers(token), items));
}

// Takes the body and content type as given, so a test can also send text that is not JSON.
json ServerTest::postRaw(const std::string& path, const std::string& body, const std::string& contentType,
                         const std::string& token) {
    auto cli = client();
    return reply(cli.Post("/" + path, headers(token), body, contentType.c_str()));
}

json ServerTest::multipart(const std::string& path, const httplib::MultipartFormDataItems& items,
                           const std::string& token) {
    auto cli = client();
    return reply(cli.Post("/" + path, headers(token), items));
}

// A refused login records a failure and returns an empty token without ending the test.
std::string ServerTest::login(const std::string& phone, const std::string& password) {
    json answer = post("user/login.do", {{"phone", phone}, {"password", password}, {"imei", "test"}, {"source", 1}});
    EXPECT_EQ(answer.value("code", ""), "00000") << phone << ": " << answer.dump();
    return answer.value("accessToken", "");
}

// Gives at most one token per listed phone: asking for 20 yields 14.
std::vector<std::string> ServerTest::manySenders(size_t count) {
    const char* phones[] = {kTeacher, kHeadTeacher, kPrincipal, kGradeHead, kClass2Head, kOtherTeacher, kCounsellor,
                            kMother,  kFather,      kChenMum,   kHuangDad,  kChildless,  kNewcomer,     kExpert};
    std::vector<std::string> tokens;
    for (size_t i = 0; i < count && i < std::size(phones); ++i) tokens.push_back(login(phones[i]));
    return tokens;
}

std::string ServerTest::signUp(const std::string& phone, int role, const std::string& address) {
    json body = {{"phone", phone}, {"validCode", "1234"}, {"password", "abc123"}, {"role", role}};
    json answer =
        address.empty() ? post("user/password/set.do", body) : postFrom(address, "user/password/set.do", body);
    EXPECT_EQ(code(answer), "00000") << phone << ": " << answer.dump();
    return answer.value("accessToken", "");
}

std::string ServerTest::uidOf(const std::string& phone) {
    json answer = post("user/login.do", {{"phone", phone}, {"password", "demo1234"}, {"imei", "t"}, {"source", 1}});
    return answer["user"].value("uId", "");
}

// Returns a copy of the first match. Without one it records a failure and returns an empty object,
// which idOf() turns into an empty id.
json ServerTest::find(const std::string& kind, const std::string& key, const json& value) {
    for (auto& doc : server->store().all(kind)) {
        if (doc.contains(key) && doc[key] == value) return doc;
    }
    ADD_FAILURE() << "no " << kind << " with " << key << " = " << value.dump();
    return json::object();
}

std::string ServerTest::idOf(const std::string& kind, const std::string& key, const json& value) {
    return find(kind, key, value).value("id", "");
}

size_t ServerTest::count(const std::string& kind) { return server->store().all(kind).size(); }

}  // namespace tolvane_server::test
