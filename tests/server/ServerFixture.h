#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Lanes.h"
#include "Server.h"

namespace tolvane_server::test {

using json = nlohmann::json;

// The reply's result code, "?" when it has none.
inline std::string code(const json& answer) { return answer.value("code", "?"); }

// A demo server on a free loopback port with a fresh data folder, and a small client that
// speaks the app's wire format to it.
class ServerTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

  public:
    static Settings testSettings(const std::filesystem::path& dir);
    // Restarts the server with its lanes on a clock of the test's own, which moves only by
    // kLaneCost as each hash or picture's check begins and by advanceLanes: what a job costs
    // its sender, and how far a debt has faded, are the test's to say, not the machine's load.
    // Every turn a lane takes is noted from then on (see turnsTaken). Before useTestClock:
    // this restart keeps no settings.
    void useLaneClock();
    void advanceLanes(std::chrono::milliseconds by);
    // The senders of the jobs `lane` has taken since the lane clock was set, in order.
    std::vector<Sender> turnsTaken(WorkLane lane);

  protected:
    void restart();
    // The same data folder served with other settings.
    void restart(const Settings& settings);
    // Restarts the server on the same data with changed settings.
    void restartWith(const std::function<void(Settings&)>& change);
    // Restarts the server on a clock that stands still until the test moves it.
    void useTestClock();
    void advance(int64_t milliseconds);
    // Restarts the server on a test clock standing at a fixed moment, its shared counters held
    // to `ceiling`.
    void useCounterCeiling(size_t ceiling);
    // Code requests for made-up numbers, 15 from each of 60 networks, each refused as unknown:
    // 960 new counters.
    void askCodesForMadeUpNumbers();

    httplib::Client client() const;
    // GET with query parameters; answers the envelope (or {"status": n} on a non-200 reply).
    json get(const std::string& path, const std::map<std::string, std::string>& params = {},
             const std::string& token = "");
    json post(const std::string& path, const json& body, const std::string& token = "");
    // POST from another loopback address (127.0.0.2 and so on), as a client elsewhere would.
    json postFrom(const std::string& address, const std::string& path, const json& body, const std::string& token = "");
    json postRaw(const std::string& path, const std::string& body, const std::string& contentType,
                 const std::string& token = "");
    json multipart(const std::string& path, const httplib::MultipartFormDataItems& items, const std::string& token);
    // A form sent from another loopback address.
    json multipartFrom(const std::string& address, const std::string& path,
                       const httplib::MultipartFormDataItems& items, const std::string& token);
    std::string login(const std::string& phone, const std::string& password = "demo1234");
    // Tokens of `count` different demo accounts (at most 14), each its own sender.
    std::vector<std::string> manySenders(size_t count);
    // Registers an account of `role` for `phone` with the test server's code, from `address` when
    // one is given; expects it to be made and answers its token.
    std::string signUp(const std::string& phone, int role, const std::string& address = "");
    // The id of the user with this phone, from a login.
    std::string uidOf(const std::string& phone);

    // A seeded record whose `key` holds `value` (read from the store while the server is idle).
    json find(const std::string& kind, const std::string& key, const json& value);
    std::string idOf(const std::string& kind, const std::string& key, const json& value);
    size_t count(const std::string& kind);

    std::filesystem::path dir;
    std::unique_ptr<Server> server;
    std::shared_ptr<std::atomic<int64_t>> clock = std::make_shared<std::atomic<int64_t>>(0);
};

inline constexpr const char* kTeacher = "13800000003";
inline constexpr const char* kHeadTeacher = "13800000002";
inline constexpr const char* kPrincipal = "13800000001";
inline constexpr const char* kGradeHead = "13800000004";
inline constexpr const char* kClass2Head = "13800000006";
inline constexpr const char* kOtherTeacher = "13800000007";
inline constexpr const char* kCounsellor = "13800000005";
inline constexpr const char* kMother = "13900000001";
inline constexpr const char* kFather = "13900000002";
inline constexpr const char* kChenMum = "13900000003";
inline constexpr const char* kHuangDad = "13900000004";
inline constexpr const char* kChildless = "13900000005";
inline constexpr const char* kNewcomer = "13900000006";
inline constexpr const char* kExpert = "13700000001";

// What each hash and each picture's check costs its lane on the test's lane clock.
inline constexpr std::chrono::milliseconds kLaneCost{100};

// Watches every password hash or check the server works out, through the hasher's hook: counts
// them and, while holding, keeps each one waiting inside the hasher until released. Released
// and unhooked however the test ends.
class HashWatch {
  public:
    explicit HashWatch(bool hold);
    ~HashWatch();
    HashWatch(const HashWatch&) = delete;
    HashWatch& operator=(const HashWatch&) = delete;
    int started();
    // Waits until `n` hashes are held at once; false when they are not within 30 s.
    bool waitHeld(int n);
    void release();

  private:
    // Shared with the hook, which a hashing thread may still run after the watch is gone.
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        int started = 0, held = 0;
        bool hold = false, released = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Holds every picture the server decodes at the decoder's hook, one permit a picture, in the
// order they came: a permit goes to the picture that has waited longest (woken as they
// happened to be, a later one could win permit after permit). Opened and unhooked however the
// test ends.
class DecodeGate {
  public:
    DecodeGate();
    ~DecodeGate();
    DecodeGate(const DecodeGate&) = delete;
    DecodeGate& operator=(const DecodeGate&) = delete;
    // Waits until `n` pictures have come to the gate; false when they have not within 30 s.
    bool waitArrived(int n);
    // Lets `n` more through.
    void permit(int n);
    // Waits until more than `n` have passed, for at most `limit`.
    bool waitPassedMoreThan(int n, std::chrono::milliseconds limit);

  private:
    // Shared with the hook, which a decoding thread may still run after the gate is gone.
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        int arrived = 0, passed = 0, permits = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A small JPEG picture, as the app uploads them.
std::string samplePicture();

// The files stored below `dir`, in every folder.
inline size_t filesUnder(const std::filesystem::path& dir) {
    size_t count = 0;
    std::error_code error;
    for (auto& entry : std::filesystem::recursive_directory_iterator(dir, error)) count += entry.is_regular_file();
    return count;
}

inline constexpr int64_t kSecond = 1000;
inline constexpr int64_t kMinute = 60 * kSecond;
inline constexpr int64_t kHour = 60 * kMinute;
inline constexpr int64_t kDay = 24 * kHour;

}  // namespace tolvane_server::test
