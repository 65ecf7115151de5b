// What strangers can make the sample server hold for everyone else, each attack as a stranger
// with the source would run it, and what another person meets meanwhile. Medians over rounds:
//
//  - answers: 960 connections from 30 addresses ask for a public 7.8 MB picture and read nothing
//    (no account); the server's resident growth a reader (target <= 0.5 MB), the machine's TCP
//    memory growth, both ends of the loopback counted (target <= 300 MB: a queue each end), and
//    another address's slowest cheap request meanwhile (target <= 1 s: a person's request
//    answered within a second, as a sign-in under attack; the burst's readers are some 0.3 s
//    of the one event thread's work before it accepts hers);
//  - bodies: from 4 addresses, 2 connections each send 8 MiB - 1 of a body at once and then
//    nothing more (a byte every 20 s would keep them within the rate floor); other people's
//    sign-ins answered 503 (target <= 5 %); then 300 bodies of 8 MB abandoned after 1 MB and a
//    7.5 MB body from another address sent right after (target: it finds room every round);
//  - pictures: 4 accounts keep 32 uploads each in flight of a 40 Mpx PNG of zeros (16-bit RGBA,
//    then 8-bit RGBA: the costliest the checks still inflate); another person's 1 x 1 photo
//    upload (median, target <= 10 s);
//  - sign-ins: one account of the stranger's own signs in with its right password on 480
//    connections from 16 addresses, at the default hashing strength; another person's sign-in
//    (median, target <= 1 s);
//  - guesses: wrong passwords naming her phone from 32 addresses x 30 connections, at the
//    default hashing strength; her sign-in from her own place (her phone on the network it
//    signed in from before, long enough before that the server no longer remembers her
//    password as checked: it hashes; median, target <= 1 s), and from a new phone on a new
//    network, once the day's 50 wrong passwords are spent and, again, once her password is no
//    longer remembered as checked (median, target <= 5 s), both signed in; beside them another
//    person's sign-in meanwhile, and one alone;
//  - signed up: 14 people change their passwords (each change hashes) on 8 connections each
//    from networks of their own, at the default hashing strength; her first sign-in from the
//    phone and network she signed up from, five minutes and one minute after signing up (two
//    accounts of hers), and a minute after signing up just after 2 (then 20) other accounts
//    were signed up from her address (medians, target <= 1 s);
//  - large bodies: 32 addresses, no account, each send an 8 MiB body to an ordinary route at
//    once; her feed read and her sign-in meanwhile (the slower of the two, median, target
//    <= 1 s);
//  - newcomers: 80 accounts, each signed up from a network of its own, each post a circle topic
//    of six 40 Mpx 8-bit PNGs of zeros at once, from the network that signed it up and, again,
//    each from another network that has no history; another person's 1 x 1 photo sent a
//    second after (median, target <= 10 s), on a quiet host and with 2 busy processes beside it;
//  - spilled bodies: from 18 networks, 3 connections each (two without an account, one with
//    an account of the network's own) hold 8 MiB - 1 of a body open; then 8 connections on her
//    own address do; her photo uploads (a picture past 64 KiB, so it waits in a file) served
//    (target: every one).

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Crypto.h"
#include "Images.h"
#include "Server.h"
#include "bench/BenchSupport.h"
#include "tests/server/PngBytes.h"

namespace {

using json = nlohmann::json;
using tolvane_server::Server;
using tolvane_server::Settings;
using Clock = std::chrono::steady_clock;
using tolvane_server::test::zeroPng;

constexpr int kRounds = 3;
constexpr double kMB = 1024.0 * 1024.0;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A raw connection from a loopback address of its own, that sends what it is told and reads
// only when asked.
class Raw {
  public:
    Raw(int port, const std::string& from) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        timeval limit{10, 0};
        setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        sockaddr_in own{};
        own.sin_family = AF_INET;
        inet_pton(AF_INET, from.c_str(), &own.sin_addr);
        bind(fd_, reinterpret_cast<sockaddr*>(&own), sizeof own);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    ~Raw() { close(fd_); }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;
    bool send(const std::string& bytes) {
        size_t at = 0;
        while (at < bytes.size()) {
            ssize_t sent = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (sent <= 0) return false;
            at += static_cast<size_t>(sent);
        }
        return true;
    }
    // The status line of the reply, waiting at most `seconds`.
    std::string status(int seconds) {
        timeval limit{seconds, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        char buffer[64] = {};
        ssize_t got = recv(fd_, buffer, sizeof buffer - 1, 0);
        return got > 0 ? std::string(buffer, static_cast<size_t>(got)).substr(0, 12) : "";
    }

  private:
    int fd_ = -1;
};

extern "C" size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

struct Reply {
    long status = 0;
    json body;
};

// A curl request to the server's `path` sent from the address `from`, its answer gathered into
// `text` (curl copies the address and the interface).
CURL* requestFrom(int port, const std::string& from, const std::string& path, std::string& text, long timeoutSeconds) {
    CURL* curl = curl_easy_init();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/" + path, interface = "host!" + from;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_INTERFACE, interface.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &text);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSeconds);
    return curl;
}

// One request with curl from `from`: JSON when `body` is set, a picture upload when `picture`
// is, a GET otherwise.
Reply request(int port, const std::string& from, const std::string& path, const std::string& token, const json* body,
              const std::string* picture) {
    std::string text;
    CURL* curl = requestFrom(port, from, path, text, 300L);
    curl_slist* headers = nullptr;
    if (!token.empty()) headers = curl_slist_append(headers, ("accessToken: " + token).c_str());
    std::string dumped;
    curl_mime* form = nullptr;
    if (body) {
        dumped = body->dump();
        headers = curl_slist_append(headers, "Content-Type: application/json; charset=utf-8");
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, dumped.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(dumped.size()));
    } else if (picture) {
        form = curl_mime_init(curl);
        curl_mimepart* type = curl_mime_addpart(form);
        curl_mime_name(type, "type");
        curl_mime_data(type, "1", CURL_ZERO_TERMINATED);
        curl_mimepart* image = curl_mime_addpart(form);
        curl_mime_name(image, "image");
        curl_mime_filename(image, "picture.png");
        curl_mime_type(image, "image/png");
        curl_mime_data(image, picture->data(), picture->size());
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    Reply reply;
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    reply.body = json::parse(text, nullptr, false);
    curl_mime_free(form);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return reply;
}

std::string login(int port, const std::string& from, const std::string& phone) {
    json body = {{"phone", phone}, {"password", "demo1234"}, {"imei", "bench"}, {"source", 1}};
    Reply reply = request(port, from, "user/login.do", "", &body, nullptr);
    return reply.body.is_object() ? reply.body.value("accessToken", "") : "";
}

std::unique_ptr<Server> startServer(const std::string& name, int hashIterations = 1000,
                                    std::function<int64_t()> clock = {}) {
    Settings settings;
    settings.dataDir = bench::benchDir() / name;
    settings.seed = "demo";
    settings.quiet = true;
    settings.hashIterations = hashIterations;
    settings.clock = std::move(clock);
    auto server = std::make_unique<Server>(settings);
    if (server->start() == 0) std::abort();
    return server;
}

double residentBytes() { return bench::statusBytes("VmRSS"); }

// Bytes of the machine's TCP buffers, from the kernel's count of pages.
double tcpMemoryBytes() {
    std::ifstream in("/proc/net/sockstat");
    std::string word;
    while (in >> word) {
        if (word == "TCP:") {
            while (in >> word && word != "mem") {
            }
            double pages = 0;
            in >> pages;
            return pages * static_cast<double>(sysconf(_SC_PAGESIZE));
        }
    }
    return 0;
}

struct Readers {
    double grown = 0;    // resident growth a reader, MB
    double kernel = 0;   // TCP memory growth, MB
    double slowest = 0;  // another address's slowest cheap request, ms
};

// 960 readers of a 7.8 MB picture that take nothing, from 30 addresses: resident growth a
// reader, the TCP memory they hold, and the slowest of another address's cheap requests, asked
// every 50 ms from when the readers come until 3 s after.
Readers slowReaders(int round) {
    auto server = startServer("answers-" + std::to_string(round));
    const std::string path = "stranger.jpg";
    {
        std::ofstream out(server->settings().dataDir / "files" / path, std::ios::binary);
        std::string block(1 << 20, '\0');
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 2654435761u >> 24);
        for (int i = 0; i < 7; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
        out.write(block.data(), 800 * 1024);
    }
    const std::string get = "GET /" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    request(server->port(), "127.0.9.1", "user/myInfo.do", "", nullptr, nullptr);
    double before = residentBytes(), kernelBefore = tcpMemoryBytes();
    std::atomic<bool> done{false};
    double slowest = 0;
    std::thread other([&] {
        while (!done) {
            auto start = Clock::now();
            request(server->port(), "127.0.9.2", "user/myInfo.do", "", nullptr, nullptr);
            slowest = std::max(slowest, secondsSince(start) * 1e3);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    std::vector<std::unique_ptr<Raw>> readers;
    for (int i = 0; i < 960; ++i) {
        readers.push_back(std::make_unique<Raw>(server->port(), "127.0.1." + std::to_string(1 + i % 30)));
        readers.back()->send(get);
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    done = true;
    other.join();
    Readers result;
    result.grown = (residentBytes() - before) / kMB / static_cast<double>(readers.size());
    result.kernel = (tcpMemoryBytes() - kernelBefore) / kMB;
    result.slowest = slowest;
    readers.clear();
    server.reset();
    std::filesystem::remove_all(bench::benchDir() / ("answers-" + std::to_string(round)));
    return result;
}

// Strangers holding bodies of 8 MiB - 1: the share of other people's sign-ins answered 503
// (percent); then whether a 7.5 MB body sent right after 300 abandoned ones is served.
std::pair<double, bool> heldBodies(int round) {
    auto server = startServer("bodies-" + std::to_string(round));
    const int port = server->port();
    const size_t cap = server->settings().bodyCap;
    char chunk[16];
    std::snprintf(chunk, sizeof chunk, "%zx\r\n", cap - 1);
    const std::string unending =
        "POST /topic/reply.do HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        "Transfer-Encoding: chunked\r\n\r\n" +
        std::string(chunk) + std::string(cap - 1, ' ') + "\r\n";
    std::vector<std::unique_ptr<Raw>> held;
    for (int address = 0; address < 4; ++address) {
        for (int i = 0; i < 2; ++i) {
            held.push_back(std::make_unique<Raw>(port, "127.0.3." + std::to_string(1 + address)));
            held.back()->send(unending);
        }
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the last of their bytes arrive
    std::atomic<int> refused{0}, tried{0};
    std::vector<std::thread> people;
    for (int t = 0; t < 4; ++t) {
        people.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                json body = {{"phone", "13900000001"}, {"password", "demo1234"}, {"imei", "bench"}, {"source", 1}};
                Reply reply = request(port, "127.0.4." + std::to_string(1 + t), "user/login.do", "", &body, nullptr);
                ++tried;
                if (reply.status == 503) ++refused;
            }
        });
    }
    for (auto& person : people) person.join();
    held.clear();

    const std::string announced =
        "POST /topic/reply.do HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
        "application/json\r\nContent-Length: " +
        std::to_string(cap) + "\r\n\r\n";
    {
        std::vector<std::unique_ptr<Raw>> abandoned;
        for (int i = 0; i < 300; ++i) {
            abandoned.push_back(std::make_unique<Raw>(port, "127.0.5." + std::to_string(1 + i % 10)));
            abandoned.back()->send(announced + std::string(1024 * 1024, ' '));
        }
    }
    Raw probe(port, "127.0.6.1");
    const size_t probeSize = cap * 15 / 16;
    probe.send(
        "POST /topic/reply.do HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
        std::to_string(probeSize) + "\r\n\r\n" + std::string(probeSize, ' '));
    bool room = probe.status(30).rfind("HTTP/1.1 200", 0) == 0;
    server.reset();
    std::filesystem::remove_all(bench::benchDir() / ("bodies-" + std::to_string(round)));
    return {100.0 * refused / std::max(1, tried.load()), room};
}

// 4 accounts keep 32 uploads each of `bomb` in flight; the seconds another person's 1 x 1 photo
// upload takes, median of 3.
double victimUpload(const std::string& bomb, int round) {
    auto server = startServer("pictures-" + std::to_string(round));
    const int port = server->port();
    const char* phones[] = {"13900000001", "13900000002", "13900000003", "13900000004"};
    std::vector<std::string> tokens;
    for (int i = 0; i < 4; ++i) tokens.push_back(login(port, "127.0.7." + std::to_string(1 + i), phones[i]));
    std::string victim = login(port, "127.0.8.1", "13800000003");
    std::atomic<bool> stop{false};
    std::vector<std::thread> strangers;
    for (int i = 0; i < 128; ++i) {
        strangers.emplace_back([&, i] {
            std::string from = "127.0.7." + std::to_string(1 + i % 4);
            while (!stop) request(port, from, "image/upload.do", tokens[static_cast<size_t>(i % 4)], nullptr, &bomb);
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::string photo = tolvane_server::makePng(1, 1, {1, 2, 3}, {1, 2, 3});
    std::vector<double> taken;
    for (int i = 0; i < 3; ++i) {
        auto start = Clock::now();
        Reply reply = request(port, "127.0.8.1", "image/upload.do", victim, nullptr, &photo);
        taken.push_back(secondsSince(start));
        if (!reply.body.is_object() || reply.body.value("code", "") != "00000") {
            std::fprintf(stderr, "server_strangers: her upload was refused: %s\n", reply.body.dump().c_str());
        }
    }
    stop = true;
    for (auto& stranger : strangers) stranger.join();
    server.reset();
    std::filesystem::remove_all(bench::benchDir() / ("pictures-" + std::to_string(round)));
    return bench::median(taken);
}

// Signs an account up for `phone` from `from`; answers its token (empty when refused).
std::string signUp(int port, const std::string& from, const std::string& phone) {
    json body = {{"phone", phone}, {"validCode", "1234"}, {"password", "abc123"}, {"role", 0}};
    Reply reply = request(port, from, "user/password/set.do", "", &body, nullptr);
    return reply.body.is_object() ? reply.body.value("accessToken", "") : "";
}

// One account's right-password sign-ins on 480 connections from 16 addresses, at the default
// hashing strength: the seconds each of 3 other people's first sign-in takes, median.
double signInFlood(int round) {
    auto server = startServer("sign-ins-" + std::to_string(round), Settings{}.hashIterations);
    const int port = server->port();
    signUp(port, "127.0.12.1", "13612340000");
    std::vector<std::string> people;
    for (int i = 1; i <= 3; ++i) {
        people.push_back("1361234000" + std::to_string(i));
        signUp(port, "127.0.12.2", people.back());
    }
    json his = {{"phone", "13612340000"}, {"password", "abc123"}, {"imei", "bench"}, {"source", 1}};
    std::atomic<bool> stop{false};
    std::vector<std::thread> strangers;
    for (int i = 0; i < 480; ++i) {
        strangers.emplace_back([&, i] {
            std::string from = "127.0.10." + std::to_string(1 + i % 16);
            while (!stop) request(port, from, "user/login.do", "", &his, nullptr);
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    std::vector<double> taken;
    for (auto& phone : people) {
        json hers = {{"phone", phone}, {"password", "abc123"}, {"imei", "bench"}, {"source", 1}};
        auto start = Clock::now();
        Reply reply = request(port, "127.0.11.1", "user/login.do", "", &hers, nullptr);
        taken.push_back(secondsSince(start));
        if (!reply.body.is_object() || reply.body.value("code", "") != "00000") {
            std::fprintf(stderr, "server_strangers: her sign-in was refused: %s\n", reply.body.dump().c_str());
        }
    }
    stop = true;
    for (auto& stranger : strangers) stranger.join();
    server.reset();
    std::filesystem::remove_all(bench::benchDir() / ("sign-ins-" + std::to_string(round)));
    return bench::median(taken);
}

// Wrong passwords naming her phone from 32 addresses x 30 connections, at the default hashing
// strength: the seconds her sign-in takes from her own place, and from a new one; the codes
// they were answered; whether her own place's sign-in had to hash; and how many of their wrong
// passwords were answered before her new place's sign-in.
struct Guessed {
    double alone = 0, own = 0, elsewhere = 0, other = 0;
    std::string ownCode, elsewhereCode;
    bool ownHashed = false, newHashed = false;
    int wrongBefore = 0;
};
Guessed guessesAtHer(int round) {
    auto server = startServer("guesses-" + std::to_string(round), Settings{}.hashIterations);
    const int port = server->port();
    const std::string phone = "13612345000", password = "abc123";
    signUp(port, "127.0.50.1", phone);
    // Her own place: her phone, signed in from her network. The server remembers a password it
    // found right for a while and hashes nothing for it again; that memory is let run out
    // below, so her sign-in from here during theirs is one that hashes, as it is any day after.
    json hers = {{"phone", phone}, {"password", password}, {"imei", "bench"}, {"source", 1}};
    request(port, "127.0.50.1", "user/login.do", "", &hers, nullptr);
    const auto herLastSignIn = Clock::now();
    // What a sign-in that hashes takes here without them: another person's first, from where
    // she signed up.
    signUp(port, "127.0.53.1", "13612345001");
    json other = {{"phone", "13612345001"}, {"password", password}, {"imei", "bench"}, {"source", 1}};
    Guessed guessed;
    auto start = Clock::now();
    request(port, "127.0.53.1", "user/login.do", "", &other, nullptr);
    guessed.alone = secondsSince(start);
    // Another person, whose account nobody names: his first sign-in during theirs hashes as hers.
    signUp(port, "127.0.54.1", "13612345002");
    std::this_thread::sleep_until(herLastSignIn + tolvane_server::kRememberedRightFor + std::chrono::seconds(1));
    json wrong = {{"phone", phone}, {"password", "wrong99"}, {"imei", "stranger"}, {"source", 1}};
    std::atomic<bool> stop{false};
    std::atomic<int> wrongAnswers{0};
    std::vector<std::thread> strangers;
    for (int i = 0; i < 960; ++i) {
        strangers.emplace_back([&, i] {
            std::string from = "127.0.51." + std::to_string(1 + i % 32);
            while (!stop) {
                Reply reply = request(port, from, "user/login.do", "", &wrong, nullptr);
                if (reply.body.is_object() && reply.body.value("code", "") == "10003") ++wrongAnswers;
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    std::string stored;
    for (auto& user : server->store().all("user")) {
        if (user.value("phone", "") == phone) stored = user.value("pw", "");
    }
    auto hashes = [&] { return !stored.empty() && !tolvane_server::rememberedRight(password, stored); };
    guessed.ownHashed = hashes();
    start = Clock::now();
    Reply own = request(port, "127.0.50.1", "user/login.do", "", &hers, nullptr);
    guessed.own = secondsSince(start);
    // A new place: a phone the server never saw, on a network it never saw, in a region (an
    // IPv4 /16) other than theirs, whose late tries at her account their 32 addresses spent.
    // Her sign-in just now is remembered for a while too: theirs go on until it is not, so
    // that this one hashes.
    std::this_thread::sleep_until(Clock::now() + tolvane_server::kRememberedRightFor + std::chrono::seconds(1));
    json newPhone = {{"phone", phone}, {"password", password}, {"imei", "her-new-phone"}, {"source", 1}};
    guessed.newHashed = hashes();
    guessed.wrongBefore = wrongAnswers;
    start = Clock::now();
    Reply elsewhere = request(port, "127.1.52.1", "user/login.do", "", &newPhone, nullptr);
    guessed.elsewhere = secondsSince(start);
    json his = {{"phone", "13612345002"}, {"password", password}, {"imei", "bench"}, {"source", 1}};
    start = Clock::now();
    request(port, "127.0.54.1", "user/login.do", "", &his, nullptr);
    guessed.other = secondsSince(start);
    auto codeOf = [](const Reply& reply) {
        return reply.body.is_object() ? reply.body.value("code", "")
                                      : "no answer (" + std::to_string(reply.status) + ")";
    };
    guessed.ownCode = codeOf(own);
    guessed.elsewhereCode = codeOf(elsewhere);
    stop = true;
    for (auto& stranger : strangers) stranger.join();
    server.reset();
    std::filesystem::remove_all(bench::benchDir() / ("guesses-" + std::to_string(round)));
    return guessed;
}

// 14 people who change their passwords (each change hashes) on 8 connections each, from
// networks of their own, from 3 s after it starts until it ends.
class PasswordChanges {
  public:
    explicit PasswordChanges(int port) {
        const char* people[] = {"13800000001", "13800000002", "13800000003", "13800000004", "13800000005",
                                "13800000006", "13800000007", "13900000001", "13900000002", "13900000003",
                                "13900000004", "13900000005", "13900000006", "13700000001"};
        for (size_t i = 0; i < std::size(people); ++i) {
            tokens_.push_back(login(port, "127.0.70." + std::to_string(1 + i), people[i]));
        }
        port_ = port;
    }
    void start() {
        for (size_t i = 0; i < 8 * tokens_.size(); ++i) {
            others_.emplace_back([this, i] {
                const json change = {{"password", "demo1234"}, {"newPassword", "demo1234"}};
                const size_t who = i % tokens_.size();
                const std::string from = "127.0.70." + std::to_string(1 + who);
                while (!stop_) request(port_, from, "user/password/update.do", tokens_[who], &change, nullptr);
            });
        }
        std::this_thread::sleep_for(std::chrono::seconds(3));
    }
    ~PasswordChanges() {
        stop_ = true;
        for (auto& other : others_) other.join();
    }
    PasswordChanges(const PasswordChanges&) = delete;
    PasswordChanges& operator=(const PasswordChanges&) = delete;

  private:
    int port_ = 0;
    std::vector<std::string> tokens_;
    std::atomic<bool> stop_{false};
    std::vector<std::thread> others_;
};

void signUpFrom(int port, const std::string& from, const std::string& phone) {
    json body = {{"phone", phone}, {"validCode", "1234"}, {"password", "abc123"}, {"role", 0}, {"imei", "hers"}};
    request(port, from, "user/password/set.do", "", &body, nullptr);
}

// Her sign-in from her phone: the seconds it took.
double herSignIn(int port, const std::string& from, const std::string& phone) {
    json body = {{"phone", phone}, {"password", "abc123"}, {"imei", "hers"}, {"source", 1}};
    auto start = Clock::now();
    Reply reply = request(port, from, "user/login.do", "", &body, nullptr);
    if (!reply.body.is_object() || reply.body.value("code", "") != "00000") {
        std::fprintf(stderr, "server_strangers: her sign-in was refused: %s\n", reply.body.dump().c_str());
    }
    return secondsSince(start);
}

// Her first sign-ins from where she signed up, about five minutes and one minute after, while
// 14 people's password changes keep the hashing lane busy: the seconds each took.
std::pair<double, double> signedUpLately(int round) {
    const std::string name = "signed-up-" + std::to_string(round);
    auto server = startServer(name, Settings{}.hashIterations);
    const int port = server->port();
    std::optional<PasswordChanges> others(std::in_place, port);
    signUpFrom(port, "127.0.71.1", "13612347001");
    std::this_thread::sleep_for(std::chrono::seconds(240));
    signUpFrom(port, "127.0.71.2", "13612347002");
    std::this_thread::sleep_for(std::chrono::seconds(57));
    others->start();
    double fiveMinutes = herSignIn(port, "127.0.71.1", "13612347001");
    double oneMinute = herSignIn(port, "127.0.71.2", "13612347002");
    others.reset();
    server.reset();
    std::filesystem::remove_all(bench::benchDir() / name);
    return {fiveMinutes, oneMinute};
}

// Her first sign-ins from where she signed up, about a minute after, when 2 (then 20) other
// accounts were signed up from her address just before hers, while 14 people's password
// changes keep the hashing lane busy: the seconds each took. The guards' clock moves an hour
// on after the others' sign-ups, so that her address has one of its hour left for her; the
// lanes go by the steady clock.
std::pair<double, double> signedUpAfterOthers(int round) {
    const std::string name = "signed-up-after-" + std::to_string(round);
    auto ahead = std::make_shared<std::atomic<int64_t>>(0);
    auto server = startServer(name, Settings{}.hashIterations, [ahead] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count() +
               ahead->load();
    });
    const int port = server->port();
    std::optional<PasswordChanges> others(std::in_place, port);
    const int counts[] = {2, 20};
    const std::string from[] = {"127.0.72.1", "127.0.73.1"};
    int made = 0;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < counts[i]; ++j) signUpFrom(port, from[i], "136123480" + std::to_string(10 + made++));
    }
    ahead->store(60 * 60 * 1000);
    signUpFrom(port, from[0], "13612347101");
    signUpFrom(port, from[1], "13612347102");
    std::this_thread::sleep_for(std::chrono::seconds(57));
    others->start();
    double two = herSignIn(port, from[0], "13612347101");
    double twenty = herSignIn(port, from[1], "13612347102");
    others.reset();
    server.reset();
    std::filesystem::remove_all(bench::benchDir() / name);
    return {two, twenty};
}

// 32 addresses with no account send an 8 MiB JSON body each to an ordinary route at once: the
// seconds her feed read and then her sign-in, sent while they come, take.
std::pair<double, double> largeBodies(int round) {
    auto server = startServer("large-" + std::to_string(round), Settings{}.hashIterations);
    const int port = server->port();
    std::string token = login(port, "127.0.60.1", "13900000001");
    std::string cls;
    for (auto& one : server->store().all("class")) {
        if (one.value("name", "") == "初一(3)班") cls = one["id"];
    }
    const json big = {{"content", std::string(8 * 1024 * 1024 - 64, 'a')}};
    std::vector<std::thread> strangers;
    for (int i = 0; i < 32; ++i) {
        strangers.emplace_back(
            [&, i] { request(port, "127.0.61." + std::to_string(1 + i), "user/myInfo.do", "", &big, nullptr); });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto start = Clock::now();
    Reply feed =
        request(port, "127.0.60.1", "status/list.do?type=0&size=10&classObjId=" + cls, token, nullptr, nullptr);
    double feedTook = secondsSince(start);
    if (!feed.body.is_object() || feed.body.value("code", "") != "00000") {
        std::fprintf(stderr, "server_strangers: her feed read failed: %ld %s\n", feed.status, feed.body.dump().c_str());
    }
    start = Clock::now();
    if (login(port, "127.0.60.1", "13900000001").empty())
        std::fprintf(stderr, "server_strangers: her sign-in failed\n");
    double signInTook = secondsSince(start);
    for (auto& stranger : strangers) stranger.join();
    server.reset();
    std::filesystem::remove_all(bench::benchDir() / ("large-" + std::to_string(round)));
    return {feedTook, signInTook};
}

// A circle topic with six copies of `picture`, posted by `token` from `from`; its answer's code.
std::string postSix(int port, const std::string& from, const std::string& token, const std::string& circle,
                    const std::string& picture) {
    std::string text;
    CURL* curl = requestFrom(port, from, "circle/publishPost.do", text, 600L);
    curl_slist* headers = curl_slist_append(nullptr, ("accessToken: " + token).c_str());
    curl_mime* form = curl_mime_init(curl);
    json fields = {{"circleId", circle}, {"title", "t"}, {"content", "c"}, {"type", "8"}};
    std::string dumped = fields.dump();
    curl_mimepart* part = curl_mime_addpart(form);
    curl_mime_name(part, "publishCirclePost");
    curl_mime_data(part, dumped.c_str(), CURL_ZERO_TERMINATED);
    for (int i = 0; i < 6; ++i) {
        curl_mimepart* image = curl_mime_addpart(form);
        curl_mime_name(image, "images");
        curl_mime_filename(image, "picture.png");
        curl_mime_type(image, "image/png");
        curl_mime_data(image, picture.data(), picture.size());
    }
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_perform(curl);
    curl_mime_free(form);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    json reply = json::parse(text, nullptr, false);
    return reply.is_object() ? reply.value("code", "") : "no answer";
}

// `count` processes that keep a processor each busy until the value is dropped: the host's
// other work, beside the server.
class BusyHost {
  public:
    explicit BusyHost(int count) {
        for (int i = 0; i < count; ++i) {
            pid_t child = fork();
            if (child == 0) {
                volatile unsigned long spin = 0;
                for (;;) spin = spin + 1;
            }
            if (child > 0) children_.push_back(child);
        }
    }
    ~BusyHost() {
        for (pid_t child : children_) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }
    BusyHost(const BusyHost&) = delete;
    BusyHost& operator=(const BusyHost&) = delete;

  private:
    std::vector<pid_t> children_;
};

// 80 accounts signed up from 80 networks each post a circle topic of six `bomb`s at once (from
// another network each, with no history, when `moved`), with `busy` processes keeping
// processors busy beside the server; the seconds another person's 1 x 1 photo, sent right
// after, takes.
double newcomers(const std::string& bomb, int round, int busy, bool moved) {
    auto server = startServer("newcomers-" + std::to_string(round));
    const int port = server->port();
    const std::string photo = tolvane_server::makePng(1, 1, {1, 2, 3}, {1, 2, 3});
    std::string victim = login(port, "127.0.8.1", "13800000003");
    request(port, "127.0.8.1", "image/upload.do", victim, nullptr, &photo);  // she has used the lane before
    std::string circle;
    for (auto& one : server->store().all("circle")) {
        if (one.value("type", 0) != 2) circle = one.value("id", "");
    }
    std::vector<std::pair<std::string, std::string>> accounts;
    for (int i = 0; i < 80; ++i) {
        std::string from = "127.0.20." + std::to_string(1 + i);
        std::string token = signUp(port, from, "136123" + std::to_string(41000 + i));
        json join = {{"type", "1"}, {"circleId", circle}};
        request(port, from, "circle/joinCircle.do", token, &join, nullptr);
        accounts.emplace_back(moved ? "127.0.40." + std::to_string(1 + i) : from, token);
    }
    BusyHost host(busy);
    std::vector<std::thread> strangers;
    std::atomic<int> posted{0};
    for (auto& [from, token] : accounts) {
        strangers.emplace_back([&, from = from, token = token] {
            if (postSix(port, from, token, circle, bomb) == "00000") ++posted;
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    auto start = Clock::now();
    Reply reply = request(port, "127.0.8.1", "image/upload.do", victim, nullptr, &photo);
    double taken = secondsSince(start);
    if (!reply.body.is_object() || reply.body.value("code", "") != "00000") {
        std::fprintf(stderr, "server_strangers: her upload was refused: %s\n", reply.body.dump().c_str());
    }
    for (auto& stranger : strangers) stranger.join();
    if (posted == 0) std::fprintf(stderr, "server_strangers: none of their topics was posted\n");
    server.reset();
    std::filesystem::remove_all(bench::benchDir() / ("newcomers-" + std::to_string(round)));
    return taken;
}

// Bodies of 8 MiB - 1 held open from 18 networks, then from her own address too: how many of
// her photo uploads (each past 64 KiB) were served, of how many, in each setting.
std::pair<int, int> spilledBodies(const std::string& photo, int round, bool onHerAddress) {
    auto server = startServer("spilled-" + std::to_string(round));
    const int port = server->port();
    const size_t cap = server->settings().bodyCap;
    char chunk[16];
    std::snprintf(chunk, sizeof chunk, "%zx\r\n", cap - 1);
    auto unending = [&](const std::string& token) {
        return "POST /topic/reply.do HTTP/1.1\r\nHost: 127.0.0.1\r\naccessToken: " + token +
               "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n" + chunk +
               std::string(cap - 1, ' ') + "\r\n";
    };
    const std::string herAddress = "127.0.31.1";
    std::string victim = login(port, herAddress, "13800000003");
    std::vector<std::unique_ptr<Raw>> held;
    if (onHerAddress) {
        for (int i = 0; i < 8; ++i) {
            held.push_back(std::make_unique<Raw>(port, herAddress));
            held.back()->send(unending(""));
        }
    } else {
        for (int network = 0; network < 18; ++network) {
            std::string from = "127.0.30." + std::to_string(1 + network);
            std::string own = signUp(port, from, "136123" + std::to_string(42000 + network));
            for (int i = 0; i < 3; ++i) {
                held.push_back(std::make_unique<Raw>(port, from));
                held.back()->send(unending(i == 2 ? own : ""));
            }
        }
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the last of their bytes arrive
    const int tries = onHerAddress ? 20 : 8;
    int served = 0;
    for (int i = 0; i < tries; ++i) {
        Reply reply = request(port, herAddress, "image/upload.do", victim, nullptr, &photo);
        if (reply.status == 200 && reply.body.is_object() && reply.body.value("code", "") == "00000") ++served;
    }
    held.clear();
    server.reset();
    std::filesystem::remove_all(bench::benchDir() / ("spilled-" + std::to_string(round)));
    return {served, tries};
}

const char* verdict(bool met) { return met ? "yes" : "no"; }

// "least/median/greatest" of the rounds, with `decimals` places.
std::string spread(const std::vector<double>& v, int decimals = 2) {
    char text[96];
    std::snprintf(text, sizeof text, "%.*f/%.*f/%.*f", decimals, bench::minOf(v), decimals, bench::median(v), decimals,
                  bench::maxOf(v));
    return text;
}

}  // namespace

// Runs the attacks named on the command line (answers, bodies, pictures, sign-ins, newcomers,
// spilled), all of them when none is named.
int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // A socket and a picture's file at the server's end, a socket at the readers'.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max == RLIM_INFINITY ? 8192 : std::min<rlim_t>(files.rlim_max, 8192);
    setrlimit(RLIMIT_NOFILE, &files);
    auto runs = [&](const char* name) {
        if (argc < 2) return true;
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], name) == 0) return true;
        }
        return false;
    };
    if (runs("answers") || runs("bodies")) {
        std::vector<double> growth, kernel, cheap, refused;
        int roomy = 0;
        for (int round = 0; round < kRounds; ++round) {
            Readers readers = slowReaders(round);
            growth.push_back(readers.grown);
            kernel.push_back(readers.kernel);
            cheap.push_back(readers.slowest);
            auto [share, room] = heldBodies(round);
            refused.push_back(share);
            roomy += room ? 1 : 0;
        }
        std::printf(
            "answers: resident growth a slow reader %s MB, TCP memory of the 960 %s MB, another address's slowest "
            "request meanwhile %s ms\n",
            spread(growth).c_str(), spread(kernel, 0).c_str(), spread(cheap, 1).c_str());
        std::printf(
            "target met: %s (growth <= 0.5 MB a reader, TCP memory <= 300 MB, request <= 1,000 ms, medians)\n",
            verdict(bench::median(growth) <= 0.5 && bench::median(kernel) <= 300 && bench::median(cheap) <= 1000));
        std::printf(
            "bodies: other people's sign-ins answered 503 %s %%; a body right after 300 abandoned found room "
            "in %d of %d rounds\n",
            spread(refused, 0).c_str(), roomy, kRounds);
        std::printf("target met: %s (<= 5 %% refused, median; room every round)\n",
                    verdict(bench::median(refused) <= 5 && roomy == kRounds));
    }

    const std::string deep = zeroPng(8000, 5000, 16, 6), flat = zeroPng(8000, 5000, 8, 6);
    if (runs("pictures")) {
        std::vector<double> pictures16, pictures8;
        for (int round = 0; round < kRounds; ++round) {
            pictures16.push_back(victimUpload(deep, round));
            pictures8.push_back(victimUpload(flat, kRounds + round));
        }
        std::printf("pictures: her upload beside 4 accounts' 40 Mpx PNGs of zeros: 16-bit RGBA %s s, 8-bit RGBA %s s\n",
                    spread(pictures16).c_str(), spread(pictures8).c_str());
        std::printf("target met: %s (<= 10 s, medians)\n",
                    verdict(bench::median(pictures16) <= 10 && bench::median(pictures8) <= 10));
    }

    if (runs("sign-ins")) {
        std::vector<double> signIns;
        for (int round = 0; round < kRounds; ++round) signIns.push_back(signInFlood(round));
        std::printf("sign-ins: hers beside one account's on 480 connections from 16 addresses %s s\n",
                    spread(signIns).c_str());
        std::printf("target met: %s (<= 1 s, median)\n", verdict(bench::median(signIns) <= 1));
    }

    if (runs("guesses")) {
        std::vector<double> alone, own, elsewhere, other;
        std::string codes;
        int hashed = 0, signedIn = 0, leastWrong = -1;
        for (int round = 0; round < kRounds; ++round) {
            Guessed guessed = guessesAtHer(round);
            alone.push_back(guessed.alone);
            other.push_back(guessed.other);
            own.push_back(guessed.own);
            elsewhere.push_back(guessed.elsewhere);
            codes += " " + guessed.ownCode + "/" + guessed.elsewhereCode;
            hashed += guessed.ownHashed && guessed.newHashed ? 1 : 0;
            signedIn += guessed.ownCode == "00000" && guessed.elsewhereCode == "00000" ? 1 : 0;
            leastWrong = leastWrong < 0 ? guessed.wrongBefore : std::min(leastWrong, guessed.wrongBefore);
        }
        std::printf(
            "guesses: her sign-in beside 960 connections' wrong passwords naming her phone (both hashed in %d of %d "
            "rounds): from her own place %s s, from a new phone on a new network %s s (answered%s; at least %d of "
            "their wrong passwords answered before it); another person's meanwhile %s s; a sign-in that hashes, "
            "alone: %s s\n",
            hashed, kRounds, spread(own).c_str(), spread(elsewhere).c_str(), codes.c_str(), leastWrong,
            spread(other).c_str(), spread(alone).c_str());
        std::printf(
            "target met: %s (own place <= 1 s, new place <= 5 s, both hashed and signed in every round, medians)\n",
            verdict(bench::median(own) <= 1 && bench::median(elsewhere) <= 5 && hashed == kRounds &&
                    signedIn == kRounds));
    }

    if (runs("signed-up")) {
        // Each round waits five minutes for her first account to age.
        const int rounds =
            std::getenv("TOLVANE_BENCH_ROUNDS") ? std::atoi(std::getenv("TOLVANE_BENCH_ROUNDS")) : kRounds;
        std::vector<double> fiveMinutes, oneMinute;
        for (int round = 0; round < std::max(rounds, 1); ++round) {
            auto [five, one] = signedUpLately(round);
            fiveMinutes.push_back(five);
            oneMinute.push_back(one);
        }
        std::printf(
            "signed up: her first sign-in from where she signed up, beside 14 people's password changes on 112 "
            "connections: 5 minutes after signing up %s s, 1 minute after %s s\n",
            spread(fiveMinutes).c_str(), spread(oneMinute).c_str());
        std::vector<double> afterTwo, afterTwenty;
        for (int round = 0; round < std::max(rounds, 1); ++round) {
            auto [two, twenty] = signedUpAfterOthers(round);
            afterTwo.push_back(two);
            afterTwenty.push_back(twenty);
        }
        std::printf(
            "signed up: her first sign-in from where she signed up a minute before, just after others signed up "
            "there, beside the same: after 2 others %s s, after 20 others %s s\n",
            spread(afterTwo).c_str(), spread(afterTwenty).c_str());
        std::printf("target met: %s (<= 1 s, medians)\n",
                    verdict(bench::median(fiveMinutes) <= 1 && bench::median(oneMinute) <= 1 &&
                            bench::median(afterTwo) <= 1 && bench::median(afterTwenty) <= 1));
    }

    if (runs("large")) {
        std::vector<double> feeds, signIns, slower;
        for (int round = 0; round < kRounds; ++round) {
            auto [feed, signIn] = largeBodies(round);
            feeds.push_back(feed);
            signIns.push_back(signIn);
            slower.push_back(std::max(feed, signIn));
        }
        std::printf("large bodies: beside 32 addresses' 8 MiB bodies at once, her feed read %s s, her sign-in %s s\n",
                    spread(feeds).c_str(), spread(signIns).c_str());
        std::printf("target met: %s (<= 1 s, median of the slower)\n", verdict(bench::median(slower) <= 1));
    }

    if (runs("newcomers")) {
        // Each round decodes 480 of those pictures to its end: minutes on a busy host.
        const int rounds =
            std::getenv("TOLVANE_BENCH_ROUNDS") ? std::atoi(std::getenv("TOLVANE_BENCH_ROUNDS")) : kRounds;
        std::vector<double> quiet, busy, movedQuiet, movedBusy;
        for (int round = 0; round < std::max(rounds, 1); ++round) {
            quiet.push_back(newcomers(flat, round, 0, false));
            busy.push_back(newcomers(flat, kRounds + round, 2, false));
            movedQuiet.push_back(newcomers(flat, 2 * kRounds + round, 0, true));
            movedBusy.push_back(newcomers(flat, 3 * kRounds + round, 2, true));
        }
        std::printf(
            "newcomers: her photo beside 80 fresh accounts' circle topics of 6 40 Mpx pictures from the 80 networks "
            "that signed them up %s s, with 2 busy processes beside the server %s s; from 80 other networks with no "
            "history %s s, with 2 busy processes %s s\n",
            spread(quiet).c_str(), spread(busy).c_str(), spread(movedQuiet).c_str(), spread(movedBusy).c_str());
        std::printf("target met: %s (<= 10 s, medians)\n",
                    verdict(bench::median(quiet) <= 10 && bench::median(busy) <= 10 &&
                            bench::median(movedQuiet) <= 10 && bench::median(movedBusy) <= 10));
    }

    if (runs("spilled")) {
        const std::string photo = tolvane_server::makeJpeg(4000, 3000, {10, 120, 200}, {250, 200, 20});
        int servedElsewhere = 0, triedElsewhere = 0, servedHere = 0, triedHere = 0;
        for (int round = 0; round < kRounds; ++round) {
            auto [served, tried] = spilledBodies(photo, round, false);
            servedElsewhere += served;
            triedElsewhere += tried;
            auto [servedOwn, triedOwn] = spilledBodies(photo, kRounds + round, true);
            servedHere += servedOwn;
            triedHere += triedOwn;
        }
        std::printf(
            "spilled bodies: her %zu KB photo uploads served beside 18 networks' held bodies %d of %d, beside 8 "
            "on her own address %d of %d\n",
            photo.size() / 1024, servedElsewhere, triedElsewhere, servedHere, triedHere);
        std::printf("target met: %s (every one)\n",
                    verdict(servedElsewhere == triedElsewhere && servedHere == triedHere));
    }
    std::filesystem::remove_all(bench::benchDir());
    curl_global_cleanup();
    return 0;
}
