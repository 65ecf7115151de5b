// The sample server under load, as a busy school would use it. In one run, as ratios:
//
//  - a topic reply and a class feed page with 100,000 replies stored / with 1,000
//    (targets <= 1.5): a request costs what it returns, not what the school has written;
//  - the same for the school page, the sign-up class lookup, a deep reply page, the meeting,
//    group and staff lists and a circle's counts, with 100,000 of every other kind stored
//    (topics of the school's other classes, parents, questions, classes of other schools,
//    meetings, discussion groups, old circle posts and replies, old messages) / with 1,000
//    (targets <= 1.5); the expert question pages, a circle's post list and reply pages, the chat
//    histories and the principal's topics page among them;
//  - the class feed's 99th percentile while 16 clients sign in, each sign-in hashing the
//    password at full strength / alone (target <= 2): the password hash holds up no one else;
//    and beside it, without a target, the same while they sign in again and again with a
//    password checked right of late (no hash: a storm of quick writes);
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
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "Crypto.h"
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
constexpr const char* kMother = "13900000001";
constexpr const char* kOtherTeacher = "13800000007";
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

std::string idWhere(Server& server, const char* kind, const char* key, const std::string& value) {
    for (auto& doc : server.store().all(kind)) {
        if (doc.value(key, "") == value) return doc["id"];
    }
    std::abort();
}

// `count` records of each other kind, as the server writes them, none of them the seeded
// people's: topics of the school's other classes (newer than the seed's), parents, expert
// questions, classes of other schools, meetings of the other classes, discussion groups of the
// new parents and replies of three days ago in a circle.
void fillKinds(Server& server, int count) {
    auto& store = server.store();
    std::string school = idWhere(server, "school", "name", "翎川实验学校");
    std::string circle = idWhere(server, "circle", "name", "家庭教育");
    std::string post = idWhere(server, "post", "title", "孩子玩游戏停不下来，大家怎么管？");
    std::string group = idWhere(server, "group", "name", "初一(3)班家委会");
    std::string teacher = idWhere(server, "user", "phone", kTeacher);
    std::string mother = idWhere(server, "user", "phone", kMother);
    int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    constexpr int64_t kDay = 24 * 3600 * 1000;
    tolvane_server::transaction(store, [&] {
        std::vector<std::string> classes;
        for (int i = 0; i < 20; ++i) {
            classes.push_back(store.nextId());
            store.put("class", {{"id", classes.back()},
                                {"name", "高三(" + std::to_string(10 + i) + ")班"},
                                {"grade", 12},
                                {"index", 10 + i},
                                {"schoolId", school},
                                {"teacherUId", ""},
                                {"teacherName", ""},
                                {"teacherPhone", "13811110000"},
                                {"isActive", true},
                                {"year", 2014},
                                {"dateCreate", now - kDay}});
        }
        for (int i = 0; i < count; ++i) {
            std::string uid = store.nextId(), n = std::to_string(i);
            const std::string& cls = classes[static_cast<size_t>(i) % classes.size()];
            store.put("user", {{"id", uid},
                               {"phone", std::to_string(15000000000 + i)},
                               {"pw", ""},
                               {"role", 0},
                               {"name", "家长" + n},
                               {"nickName", ""},
                               {"sex", 0},
                               {"imageUrl", ""},
                               {"isRegist", true},
                               {"isZEZ", false},
                               {"isActive", true},
                               {"schoolId", school},
                               {"classes", json::array()},
                               {"children", json::array()},
                               {"follows", json::array()}});
            store.put("topic", {{"id", store.nextId()},
                                {"title", ""},
                                {"content", "第" + n + "条班级动态"},
                                {"time", now - 3600000 + i},
                                {"updateTime", now - 3600000 + i},
                                {"source", 0},
                                {"articleId", ""},
                                {"authorId", uid},
                                {"classIds", json::array({cls})},
                                {"schoolId", school},
                                {"sId", ""},
                                {"images", json::array()},
                                {"praise", json::array()},
                                {"flag", false},
                                {"parentId", ""},
                                {"reporters", json::array()},
                                {"grades", json::array()}});
            store.put("question", {{"id", store.nextId()},
                                   {"askerId", uid},
                                   {"content", "第" + n + "个问题"},
                                   {"createTime", now - 2 * kDay + i},
                                   {"replies", json::array()}});
            store.put("class", {{"id", store.nextId()},
                                {"name", "初一(" + n + ")班"},
                                {"grade", 7},
                                {"index", 100 + i},
                                {"schoolId", "other-" + std::to_string(i % 1000)},
                                {"teacherUId", ""},
                                {"teacherName", ""},
                                {"teacherPhone", "13811110001"},
                                {"isActive", true},
                                {"year", 2014},
                                {"dateCreate", now - kDay}});
            store.put("meeting", {{"id", store.nextId()},
                                  {"title", "家长会" + n},
                                  {"content", ""},
                                  {"time", now - kDay + i},
                                  {"startTime", now - kDay},
                                  {"endTime", now + kDay},
                                  {"authorId", uid},
                                  {"classIds", json::array({cls})},
                                  {"invitees", json::array()},
                                  {"signIns", json::array()},
                                  {"readers", json::array()},
                                  {"themeIds", json::array()},
                                  {"source", 0},
                                  {"articleId", ""},
                                  {"schoolId", school},
                                  {"fromZez", false}});
            store.put("group", {{"id", store.nextId()},
                                {"name", "讨论组" + n},
                                {"creatorId", uid},
                                {"members", json::array({uid})},
                                {"students", json::array()},
                                {"left", json::array()},
                                {"read", json::object()}});
            store.put("creply", {{"id", store.nextId()},
                                 {"postId", post},
                                 {"circleId", circle},
                                 {"index", 100 + i},
                                 {"content", "第" + n + "楼"},
                                 {"images", json::array()},
                                 {"authorId", uid},
                                 {"type", 8},
                                 {"time", now - 3 * kDay + i},
                                 {"parentId", ""},
                                 {"reporters", json::array()}});
            store.put("post", {{"id", store.nextId()},
                               {"circleId", circle},
                               {"authorId", uid},
                               {"title", "第" + n + "个话题"},
                               {"content", ""},
                               {"type", i % 2 == 0 ? 8 : 64 | 8},
                               {"time", now - 3 * kDay + i},
                               {"updateTime", now - 3 * kDay + i},
                               {"images", json::array()},
                               {"praise", json::array()},
                               {"reporters", json::array()}});
            // Old messages: half in the class committee's group, half between the teacher and
            // the mother.
            bool inGroup = i % 2 == 0;
            store.put("chat", {{"id", store.nextId()},
                               {"gId", inGroup ? group : ""},
                               {"to", inGroup ? "" : (i % 4 == 1 ? mother : teacher)},
                               {"senderId", inGroup ? uid : (i % 4 == 1 ? teacher : mother)},
                               {"content", "第" + n + "条消息"},
                               {"time", now - 5 * kDay + i}});
        }
    });
}

// Sign-ins the clients may make that each hash: more than two hashing workers answer in the
// measured rounds on a machine of any size.
constexpr int kHashingAccountsEach = 96;

// `count` parents' accounts made as the server makes them, each with the password hashed at
// full strength under a salt of its own; their phones.
std::vector<std::string> hashingAccounts(Server& server, int count) {
    auto& store = server.store();
    const json model = *store.get("user", idWhere(server, "user", "phone", kMother));
    std::vector<std::string> hashes(static_cast<size_t>(count));
    std::atomic<size_t> next{0};
    std::vector<std::thread> hashers;
    for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) {
        hashers.emplace_back([&] {
            for (size_t i = next++; i < hashes.size(); i = next++) {
                hashes[i] = tolvane_server::hashPassword("demo1234", Settings{}.hashIterations);
            }
        });
    }
    for (auto& t : hashers) t.join();
    std::vector<std::string> phones;
    tolvane_server::transaction(store, [&] {
        for (size_t i = 0; i < hashes.size(); ++i) {
            json user = model;
            user["id"] = store.nextId();
            user["phone"] = std::to_string(15200000000 + i);
            user["name"] = "家长" + std::to_string(i);
            user["pw"] = hashes[i];
            store.put("user", user);
            phones.push_back(user["phone"]);
        }
    });
    return phones;
}

struct SignInLoad {
    std::vector<double> alone, during, ratios;
    int signIns = 0;
    double seconds = 0;
    std::atomic<bool> ranOut{false};
};

struct Filled {
    std::unique_ptr<Server> server;
    std::string cls, topic, school, circle, post, group, teacherId;
    int64_t deepPage = 1;
    // The teacher's (a member of the class), a mother's in it and another school teacher's.
    std::unique_ptr<Client> client, mother, other;
};

Filled filledServer(int rows) {
    Filled f;
    f.server = std::make_unique<Server>(settingsFor("rows-" + std::to_string(rows)));
    f.cls = classId(*f.server);
    fill(*f.server, f.cls, rows);
    fillKinds(*f.server, rows);
    f.topic = f.server->store().find("topic", "classIds", f.cls).front()["id"];
    f.school = idWhere(*f.server, "school", "name", "翎川实验学校");
    f.circle = idWhere(*f.server, "circle", "name", "家庭教育");
    f.post = idWhere(*f.server, "post", "title", "孩子玩游戏停不下来，大家怎么管？");
    f.group = idWhere(*f.server, "group", "name", "初一(3)班家委会");
    f.teacherId = idWhere(*f.server, "user", "phone", kTeacher);
    // The topic's last full page of 15.
    f.deepPage = std::max<int64_t>(1, f.server->store().count("reply", "topicId", f.topic) / 15);
    if (f.server->start() == 0) std::abort();
    auto signedIn = [&](const char* phone) {
        auto client = std::make_unique<Client>(f.server->port());
        client->setToken(client->login(phone));
        return client;
    };
    f.client = signedIn(kTeacher);
    f.mother = signedIn(kMother);
    f.other = signedIn(kOtherTeacher);
    return f;
}

// A request that should cost the same however much of the school's other records is stored.
struct Case {
    const char* label;
    std::function<json(Filled&)> request;
};

const std::vector<Case>& keyedCases() {
    static const std::vector<Case> cases = {
        {"school page", [](Filled& f) { return f.mother->get("school/me.do"); }},
        {"sign-up class lookup",
         [](Filled& f) {
             return f.other->post(
                 "user/class/valid.do",
                 {{"id", ""}, {"schoolId", f.school}, {"grade", 7}, {"index", 3}, {"teacherPhone", "13800000002"}});
         }},
        {"school's classes",
         [](Filled& f) { return f.mother->get("basic/class/query.do?grade=&schoolId=" + f.school); }},
        {"deep reply page",
         [](Filled& f) {
             return f.client->get("topic/replyMsg/list.do?size=15&topicId=" + f.topic +
                                  "&page=" + std::to_string(f.deepPage));
         }},
        {"meeting list", [](Filled& f) { return f.mother->get("pm/list.do"); }},
        {"a parent's meetings", [](Filled& f) { return f.mother->get("pm/p/list.do?size=10&timestamp="); }},
        {"person page (meeting counts)", [](Filled& f) { return f.mother->get("contacts/user/get.do?uId="); }},
        {"group list", [](Filled& f) { return f.client->get("groupChat/list.do"); }},
        {"group badge", [](Filled& f) { return f.client->get("groupChat/count.do"); }},
        {"recommended staff", [](Filled& f) { return f.mother->get("recommend/paging.do?page=1&size=10&id="); }},
        {"teacher list", [](Filled& f) { return f.mother->get("teacher/me.do?name="); }},
        {"circle's daily counts",
         [](Filled& f) { return f.mother->get("circle/circleDetail.do?circleId=" + f.circle); }},
        {"expert questions, all",
         [](Filled& f) { return f.mother->get("question/paging.do?groupType=2&page=2&size=10"); }},
        {"expert questions, own",
         [](Filled& f) { return f.mother->get("question/paging.do?groupType=3&page=1&size=10"); }},
        {"circle's post list",
         [](Filled& f) { return f.mother->get("circle/postList.do?pageNo=2&pageSize=25&circleId=" + f.circle); }},
        {"circle's help posts",
         [](Filled& f) {
             return f.mother->get("circle/postList.do?pageNo=1&pageSize=25&category=64&circleId=" + f.circle);
         }},
        {"circle reply page",
         [](Filled& f) { return f.mother->get("circle/replyList.do?pageNo=2&flag=0&postId=" + f.post); }},
        {"circle author's replies",
         [](Filled& f) { return f.mother->get("circle/replyList.do?pageNo=1&flag=1&postId=" + f.post); }},
        {"group chat history",
         [](Filled& f) { return f.client->get("message/groupChat/list.do?page=1&size=20&gId=" + f.group); }},
        {"private chat history",
         [](Filled& f) { return f.mother->get("message/private/list.do?page=1&size=20&uId=" + f.teacherId); }},
        {"principal's topics", [](Filled& f) { return f.mother->get("status/master/topics.do?page=1&size=10"); }},
    };
    return cases;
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

    // The requests that read other kinds, with 1,000 and 100,000 of each stored.
    const auto& cases = keyedCases();
    std::vector<std::vector<double>> keyedSmall(cases.size()), keyedLarge(cases.size()), keyedRatios(cases.size());
    for (int round = 0; round < kRounds; ++round) {
        for (size_t i = 0; i < cases.size(); ++i) {
            for (Filled* f : {&small, &large}) {
                (f == &small ? keyedSmall : keyedLarge)[i].push_back(
                    bench::median(timings(30, [&] { return cases[i].request(*f); })));
            }
            keyedRatios[i].push_back(keyedLarge[i].back() / keyedSmall[i].back());
        }
    }
    std::printf("\nwith 1,000 and 100,000 of every other kind stored (medians of %d rounds):\n", kRounds);
    for (size_t i = 0; i < cases.size(); ++i) {
        printSummary((std::string(cases[i].label) + ", 1,000").c_str(), keyedSmall[i], "ms", kMilli);
        printSummary((std::string(cases[i].label) + ", 100,000").c_str(), keyedLarge[i], "ms", kMilli);
    }
    large.client.reset();
    large.server.reset();

    Server& server = *small.server;
    Client& feedClient = *small.client;
    const std::string feed = feedPath(small.cls);

    // 2. The feed while 16 clients sign in. A password checked right is not hashed again for a
    // while, so the clients sign in to accounts of their own, one after another, each with its
    // own salt: every sign-in hashes at full strength. Then the same clients sign in again and
    // again to the seeded accounts (not the feed's own: an account keeps only its newest
    // sessions, and the sign-ins would end the feed client's one), which hashes nothing: a
    // storm of quick writes rather than of hashes, shown beside it.
    const std::vector<std::string> hashing = hashingAccounts(server, 16 * kHashingAccountsEach);
    const std::vector<std::string> seeded = {"13800000001", "13800000002", "13800000004", "13800000005",
                                             "13800000006", "13800000007", "13900000001", "13900000002",
                                             "13900000003", "13900000004", "13900000005"};
    std::atomic<size_t> nextHashing{0};
    auto duringSignIns = [&](bool hashes, SignInLoad& load) {
        for (int round = 0; round < kRounds; ++round) {
            load.alone.push_back(percentile(timings(500, [&] { return feedClient.get(feed); }), 0.99));
            std::atomic<bool> stop{false};
            std::atomic<int> signedIn{0};
            std::vector<std::thread> clients;
            auto start = Clock::now();
            for (int i = 0; i < 16; ++i) {
                clients.emplace_back([&, i] {
                    Client client(server.port());
                    while (!stop) {
                        std::string phone;
                        if (hashes) {
                            size_t next = nextHashing++;
                            if (next >= hashing.size()) {
                                load.ranOut = true;
                                return;
                            }
                            phone = hashing[next];
                        } else {
                            phone = seeded[static_cast<size_t>(i) % seeded.size()];
                        }
                        if (!client.login(phone).empty()) ++signedIn;
                    }
                });
            }
            // Every sign-in client is at work before the feed is measured.
            while (signedIn < 4) std::this_thread::yield();
            load.during.push_back(percentile(timings(500, [&] { return feedClient.get(feed); }), 0.99));
            stop = true;
            for (auto& t : clients) t.join();
            load.signIns += signedIn;
            load.seconds += std::chrono::duration<double>(Clock::now() - start).count();
            load.ratios.push_back(load.during.back() / load.alone.back());
        }
    };
    SignInLoad hashed, quick;
    duringSignIns(true, hashed);
    duringSignIns(false, quick);
    std::printf("\nthe class feed's 99th percentile, alone and while 16 clients sign in:\n");
    for (auto* load : {&hashed, &quick}) {
        const char* kind = load == &hashed ? "each hashing" : "hashing nothing";
        printSummary((std::string("feed p99 alone, before sign-ins ") + kind).c_str(), load->alone, "ms", kMilli);
        printSummary((std::string("feed p99 during sign-ins ") + kind).c_str(), load->during, "ms", kMilli);
        std::printf("  (%d sign-ins %s answered meanwhile, %.1f per second)\n", load->signIns, kind,
                    load->signIns / load->seconds);
    }
    if (hashed.ranOut) std::printf("  (the accounts for sign-ins that hash ran out: the load was lighter)\n");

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
    for (size_t i = 0; i < cases.size(); ++i) {
        printRatio((std::string(cases[i].label) + ", 100,000 rows / 1,000").c_str(), keyedRatios[i], 1.5);
    }
    printRatio("feed p99 during 16 sign-ins, each hashing at full strength / alone", hashed.ratios, 2);
    printRatio("feed p99 during 16 sign-ins hashing nothing (checked right of late) / alone", quick.ratios, 0);
    printRatio("request with 200 idle connections / none", idleRatios, 2);
    printRatio("class feed / fixed reply on the same HTTP layer", transportRatios, 0);
    small.client.reset();
    small.server.reset();
    std::filesystem::remove_all(bench::benchDir());
    curl_global_cleanup();
    return 0;
}
