// The sample server under load, as a busy school would use it. In one run, as ratios:
//
//  - a topic reply and a class feed page with 100,000 replies stored / with 1,000
//    (targets <= 1.5): a request costs what it returns, not what the school has written;
//  - the class feed's 99th percentile while 16 clients sign in / alone (target <= 2): the
//    password hash holds up no one else;
//  - an ordinary request with 200 idle connections open / with none (target <= 2): an idle
//    connection costs a socket, not a worker;
//  - the server's class feed / the same HTTP layer answering a fixed reply: what the
//    request's own work costs beside the transport's.
//
// The figures are medians over interleaved rounds (the machine may be shared, and one slow
// round should not decide). The two stores are filled straight through the Store, the way
// the server writes them, before the servers start.

#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "Http.h"
#include "Server.h"
#include "bench/BenchSupport.h"

namespace {

using json = nlohmann::json;
using tolvane_server::Server;
using tolvane_server::Settings;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;
constexpr double kMilli = 1e3;
constexpr const char* kTeacher = "13800000003";
constexpr const char* kClassName = "初一(3)班";

extern "C" size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// One client: one connection kept open, as the app's transfer engine does.
class Client {
  public:
    explicit Client(int port) : base_("http://127.0.0.1:" + std::to_string(port) + "/"), easy_(curl_easy_init()) {
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(easy_, CURLOPT_TIMEOUT, 60L);
    }
    ~Client() {
        curl_slist_free_all(headers_);
        curl_easy_cleanup(easy_);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    void setToken(const std::string& token) {
        curl_slist_free_all(headers_);
        headers_ = curl_slist_append(nullptr, ("accessToken: " + token).c_str());
        headers_ = curl_slist_append(headers_, "Content-Type: application/json; charset=utf-8");
    }
    json get(const std::string& pathAndQuery) { return send(pathAndQuery, nullptr); }
    json post(const std::string& path, const json& body) {
        std::string text = body.dump();
        return send(path, &text);
    }
    std::string login(const std::string& phone) {
        json answer =
            post("user/login.do", {{"phone", phone}, {"password", "demo1234"}, {"imei", "bench"}, {"source", 1}});
        return answer.value("accessToken", "");
    }

  private:
    json send(const std::string& path, const std::string* body) {
        std::string url = base_ + path, reply;
        curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &reply);
        if (body) {
            curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, body->c_str());
            curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
        } else {
            curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
        }
        if (curl_easy_perform(easy_) != CURLE_OK) return {{"code", "transport"}};
        json parsed = json::parse(reply, nullptr, false);
        return parsed.is_discarded() ? json{{"code", "not json"}} : parsed;
    }

    std::string base_;
    CURL* easy_;
    curl_slist* headers_ = nullptr;
};

// Seconds each call of `request` took; aborts on a refused request, which would measure
// nothing.
template <class F>
std::vector<double> timings(int count, F&& request) {
    std::vector<double> out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto start = Clock::now();
        json answer = request();
        out.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (answer.value("code", "") != "00000") {
            std::fprintf(stderr, "server_load: refused: %s\n", answer.dump().substr(0, 200).c_str());
            std::exit(1);
        }
    }
    return out;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

Settings settingsFor(const std::string& name) {
    Settings s;
    s.dataDir = bench::benchDir() / name;
    s.seed = "demo";
    s.quiet = true;
    // The idle-connection case holds 200 connections from this one address, long enough to
    // measure beside them.
    s.connectionsPerAddress = 1000;
    s.headerTimeoutMs = 600000;
    s.idleTimeoutSeconds = 600;
    return s;
}

std::string classId(Server& server) {
    for (auto& cls : server.store().all("class")) {
        if (cls.value("name", "") == kClassName) return cls["id"];
    }
    std::abort();
}

// Spreads `count` replies over the class's topics, numbered on from each topic's last.
void fill(Server& server, const std::string& cls, int count) {
    auto& store = server.store();
    std::string author;
    for (auto& user : store.all("user")) {
        if (user.value("phone", "") == kTeacher) author = user["id"];
    }
    auto topics = store.find("topic", "classIds", cls);
    std::vector<int> next;
    for (auto& t : topics) {
        auto last = store.first("reply", "topicId", t["id"].get<std::string>());
        next.push_back(last ? last->value("index", 0) + 1 : 1);
    }
    tolvane_server::transaction(store, [&] {
        int64_t time = 1'700'000'000'000;
        for (int i = 0; i < count; ++i) {
            size_t t = static_cast<size_t>(i) % topics.size();
            store.put("reply", {{"id", store.nextId()},
                                {"topicId", topics[t]["id"]},
                                {"content", "第" + std::to_string(i) + "条回复：谢谢老师！"},
                                {"time", time + i},
                                {"authorId", author},
                                {"index", next[t]++},
                                {"parentId", ""},
                                {"flag", false},
                                {"reporters", json::array()}});
        }
    });
}

struct Filled {
    std::unique_ptr<Server> server;
    std::string cls, topic;
    std::unique_ptr<Client> client;
};

Filled filledServer(int replies) {
    Filled f;
    f.server = std::make_unique<Server>(settingsFor("replies-" + std::to_string(replies)));
    f.cls = classId(*f.server);
    fill(*f.server, f.cls, replies);
    f.topic = f.server->store().find("topic", "classIds", f.cls).front()["id"];
    if (f.server->start() == 0) std::abort();
    f.client = std::make_unique<Client>(f.server->port());
    f.client->setToken(f.client->login(kTeacher));
    return f;
}

std::string feedPath(const std::string& cls) { return "status/list.do?type=0&size=10&classObjId=" + cls; }

// A loopback connection that sends nothing.
int idleConnection(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
    return fd;
}

void printSummary(const char* label, const std::vector<double>& v, const char* unit, double scale) {
    std::printf("  %-58s median %8.3f %s (min %.3f, max %.3f)\n", label, bench::median(v) * scale, unit,
                bench::minOf(v) * scale, bench::maxOf(v) * scale);
}

void printRatio(const char* label, const std::vector<double>& ratios, double target) {
    if (target > 0) {
        std::printf("%s: %.2f (rounds %.2f..%.2f) (target <= %.2f)\n", label, bench::median(ratios),
                    bench::minOf(ratios), bench::maxOf(ratios), target);
    } else {
        std::printf("%s: %.2f (rounds %.2f..%.2f)\n", label, bench::median(ratios), bench::minOf(ratios),
                    bench::maxOf(ratios));
    }
}

}  // namespace

int main() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    std::printf("filling the stores...\n");
    Filled small = filledServer(1000), large = filledServer(100000);

    // 1. Cost against what is stored.
    std::vector<double> replySmall, replyLarge, feedSmall, feedLarge, replyRatios, feedRatios;
    for (int round = 0; round < kRounds; ++round) {
        for (Filled* f : {&small, &large}) {
            int n = 0;
            auto reply = bench::median(timings(40, [&] {
                return f->client->post(
                    "topic/reply.do",
                    {{"topicId", f->topic}, {"content", "回复" + std::to_string(n++)}, {"parentId", ""}});
            }));
            auto feed = bench::median(timings(60, [&] { return f->client->get(feedPath(f->cls)); }));
            (f == &small ? replySmall : replyLarge).push_back(reply);
            (f == &small ? feedSmall : feedLarge).push_back(feed);
        }
        replyRatios.push_back(replyLarge.back() / replySmall.back());
        feedRatios.push_back(feedLarge.back() / feedSmall.back());
    }
    std::printf("\nwith 1,000 and 100,000 replies stored (medians of %d rounds):\n", kRounds);
    printSummary("topic reply, 1,000 replies", replySmall, "ms", kMilli);
    printSummary("topic reply, 100,000 replies", replyLarge, "ms", kMilli);
    printSummary("class feed page, 1,000 replies", feedSmall, "ms", kMilli);
    printSummary("class feed page, 100,000 replies", feedLarge, "ms", kMilli);
    large.client.reset();
    large.server.reset();

    Server& server = *small.server;
    Client& feedClient = *small.client;
    const std::string feed = feedPath(small.cls);

    // 2. The feed while 16 clients sign in (each login hashes the password at full strength).
    std::vector<double> aloneP99, loginP99, loginRatios;
    // Not the feed's own account: an account keeps only its newest sessions, and the logins
    // would end the feed client's one.
    const std::vector<std::string> phones = {"13800000001", "13800000002", "13800000004", "13800000005",
                                             "13800000006", "13800000007", "13900000001", "13900000002",
                                             "13900000003", "13900000004", "13900000005"};
    int logins = 0;
    double loginSeconds = 0;
    for (int round = 0; round < kRounds; ++round) {
        aloneP99.push_back(percentile(timings(500, [&] { return feedClient.get(feed); }), 0.99));
        std::atomic<bool> stop{false};
        std::atomic<int> signedIn{0};
        std::vector<std::thread> clients;
        auto start = Clock::now();
        for (int i = 0; i < 16; ++i) {
            clients.emplace_back([&, i] {
                Client client(server.port());
                while (!stop) {
                    if (!client.login(phones[static_cast<size_t>(i) % phones.size()]).empty()) ++signedIn;
                }
            });
        }
        // Every login client has asked once before the feed is measured.
        while (signedIn < 4) std::this_thread::yield();
        loginP99.push_back(percentile(timings(500, [&] { return feedClient.get(feed); }), 0.99));
        stop = true;
        for (auto& t : clients) t.join();
        logins += signedIn;
        loginSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        loginRatios.push_back(loginP99.back() / aloneP99.back());
    }
    std::printf("\nthe class feed's 99th percentile, alone and while 16 clients sign in:\n");
    printSummary("feed p99 alone", aloneP99, "ms", kMilli);
    printSummary("feed p99 during logins", loginP99, "ms", kMilli);
    std::printf("  (%d logins answered meanwhile, %.1f per second)\n", logins, logins / loginSeconds);

    // 3. An ordinary request beside 200 idle connections.
    std::vector<double> plain, crowded, idleRatios;
    for (int round = 0; round < kRounds; ++round) {
        plain.push_back(bench::median(timings(100, [&] { return feedClient.get("user/myInfo.do"); })));
        std::vector<int> idle;
        for (int i = 0; i < 200; ++i) idle.push_back(idleConnection(server.port()));
        crowded.push_back(bench::median(timings(100, [&] { return feedClient.get("user/myInfo.do"); })));
        for (int fd : idle) close(fd);
        idleRatios.push_back(crowded.back() / plain.back());
    }
    std::printf("\nan ordinary request (user/myInfo.do), with no idle connection and with 200:\n");
    printSummary("no idle connection", plain, "ms", kMilli);
    printSummary("200 idle connections", crowded, "ms", kMilli);

    // 4. The feed against the transport alone.
    tolvane_server::HttpOptions options;
    tolvane_server::HttpServer fixed(
        options,
        [](const tolvane_server::HttpRequest&, tolvane_server::HttpResponse& res, int) {
            res.body = R"({"code":"00000","desc":""})";
        },
        nullptr);
    int fixedPort = fixed.start();
    if (fixedPort == 0) std::abort();
    Client fixedClient(fixedPort);
    std::vector<double> feedTimes, fixedTimes, transportRatios;
    for (int round = 0; round < kRounds; ++round) {
        feedTimes.push_back(bench::median(timings(100, [&] { return feedClient.get(feed); })));
        fixedTimes.push_back(bench::median(timings(100, [&] { return fixedClient.get("ping.do"); })));
        transportRatios.push_back(feedTimes.back() / fixedTimes.back());
    }
    std::printf("\nthe class feed against the same HTTP layer answering a fixed reply:\n");
    printSummary("class feed page", feedTimes, "ms", kMilli);
    printSummary("fixed reply", fixedTimes, "ms", kMilli);
    fixed.stop();

    std::printf("\n");
    printRatio("topic reply, 100,000 replies / 1,000", replyRatios, 1.5);
    printRatio("class feed, 100,000 replies / 1,000", feedRatios, 1.5);
    printRatio("feed p99 during 16 logins / alone", loginRatios, 2);
    printRatio("request with 200 idle connections / none", idleRatios, 2);
    printRatio("class feed / fixed reply on the same HTTP layer", transportRatios, 0);
    small.client.reset();
    small.server.reset();
    std::filesystem::remove_all(bench::benchDir());
    curl_global_cleanup();
    return 0;
}
