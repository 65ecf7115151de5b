// Idle, slow and numerous connections: each costs the server a socket, not a thread that
// others wait for, and is let go when it overstays.
#include <arpa/inet.h>
#include <dirent.h>
#include <linux/sockios.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <optional>
#include <thread>

#include "Http.h"
#include "ServerFixture.h"

// The sanitizers' count of the bytes allocated, where a sanitizer runs the tests.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace tolvane_server::test {

namespace {

// A raw loopback connection that sends what the test says, when it says it.
class RawConnection {
  public:
    // `from`: the loopback address to connect from (127.0.0.x), as a client behind it would.
    // `receiveBuffer`: what the client's system may take in for it unread (0: its default).
    explicit RawConnection(int port, const char* from = nullptr, int receiveBuffer = 0) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        // A send that the server no longer reads fails after a while instead of hanging the test.
        timeval limit{5, 0};
        setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        if (from) {
            sockaddr_in own{};
            own.sin_family = AF_INET;
            inet_pton(AF_INET, from, &own.sin_addr);
            if (bind(fd_, reinterpret_cast<sockaddr*>(&own), sizeof own) != 0) return;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() {
        if (fd_ >= 0) close(fd_);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }
    int port() const {
        sockaddr_in address{};
        socklen_t size = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        return ntohs(address.sin_port);
    }
    // Waits for the first bytes the server sends, for at most `limit`.
    std::string receive(std::chrono::milliseconds limit) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(limit.count())) <= 0) return "";
        char buffer[4096];
        ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
        return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : "";
    }
    void send(const std::string& bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // Whether the server has closed its end (or reset it), without waiting.
    bool closedByServer() {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) return false;
        char byte;
        ssize_t got = recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        return got <= 0;
    }
    // Waits for the server to close the connection, for at most `limit`, sending one byte of
    // `drip` at every step of `step` meanwhile. Answers whether it closed.
    bool closesWhileDripping(const std::string& drip, std::chrono::milliseconds step, std::chrono::milliseconds limit) {
        size_t next = 0;
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(step.count())) > 0) {
                char buffer[256];
                ssize_t got = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
                if (got <= 0) return true;
                continue;  // a refusal the server sent first; read on until it closes
            }
            if (next < drip.size()) send(drip.substr(next++, 1));
        }
        return false;
    }

    // Reads at most `perStep` bytes at every step of `step` until the server closes the
    // connection, for at most `limit`. Answers the bytes read, or nothing while it is open.
    std::optional<size_t> readsUntilClosed(size_t perStep, std::chrono::milliseconds step,
                                           std::chrono::milliseconds limit) {
        size_t read = 0;
        std::string buffer(perStep, '\0');
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            ssize_t got = recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return read;
            if (got > 0) read += static_cast<size_t>(got);
            std::this_thread::sleep_for(step);
        }
        return std::nullopt;
    }

  private:
    int fd_ = -1;
    bool connected_ = false;
};

// The headers of a reply to a topic, signed in with `token`, announcing a JSON body of `length`
// bytes.
std::string replyHeaders(const std::string& token, size_t length) {
    return "POST /topic/reply.do HTTP/1.1\r\nHost: 127.0.0.1\r\naccessToken: " + token +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

// Room for four bodies of 256 KiB at once from each address.
Settings fourBodyShare(const std::filesystem::path& dir) {
    Settings settings = ServerTest::testSettings(dir);
    settings.bodyCap = 256 * 1024;
    settings.bodyDiskPerAddress = 4 * settings.bodyCap;
    return settings;
}

// The server sees closes on its own time: sends `request` on fresh connections until one is
// served, for `patience` at most (a busy machine stretches how often that is tried, never how
// long the server is given). Answers the last reply.
std::string sendUntilServed(int port, const std::string& request,
                            std::chrono::seconds patience = std::chrono::seconds(60)) {
    std::string reply;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (reply.rfind("HTTP/1.1 200", 0) != 0 && std::chrono::steady_clock::now() < deadline) {
        RawConnection next(port);
        next.send(request);
        reply = next.receive(std::chrono::seconds(10));
        if (reply.rfind("HTTP/1.1 200", 0) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return reply;
}

}  // namespace

// Connections that hold a request half-sent (or none) outnumber any pool of threads; an
// ordinary request is answered while every one of them is still open, so none of them had
// to be dropped to make room for it.
TEST_F(ServerTest, IdleAndHalfSentConnectionsDoNotHoldUpOthers) {
    Settings settings = testSettings(dir);
    settings.headerTimeoutMs = 120000;
    settings.bodyTimeoutMs = 120000;
    settings.silentTimeoutMs = 120000;
    settings.idleTimeoutSeconds = 120;
    settings.connectionsPerAddress = 100;
    restart(settings);
    std::string teacher = login(kTeacher);
    struct Case {
        const char* what;
        std::string sent;
    };
    const Case cases[] = {
        {"connections that send nothing", ""},
        {"requests stopped inside their headers", "GET /user/myInfo.do HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "},
        {"requests stopped inside their bodies",
         "POST /topic/reply.do HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
         "Content-Length: 400\r\n\r\n{\"content\":\""},
    };
    for (auto& c : cases) {
        std::vector<std::unique_ptr<RawConnection>> stalled;
        for (int i = 0; i < 40; ++i) {
            stalled.push_back(std::make_unique<RawConnection>(server->port()));
            ASSERT_TRUE(stalled.back()->connected()) << c.what;
            if (!c.sent.empty()) stalled.back()->send(c.sent);
        }
        EXPECT_EQ(get("user/myInfo.do", {}, teacher)["code"], "00000") << c.what;
        int closed = 0;
        for (auto& connection : stalled) closed += connection->closedByServer() ? 1 : 0;
        EXPECT_EQ(closed, 0) << c.what;
    }
}

// A client that sends its request a byte at a time is let go when its headers (or its body)
// take longer than the server allows, however steadily the bytes come.
TEST_F(ServerTest, DrippingClientsAreCutOffAtTheHeaderAndBodyDeadlines) {
    Settings settings = testSettings(dir);
    settings.headerTimeoutMs = 500;
    settings.bodyTimeoutMs = 500;
    settings.idleTimeoutSeconds = 120;
    restart(settings);
    const std::string headers =
        "POST /topic/reply.do HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        "Content-Length: 4000\r\n";
    struct Case {
        const char* what;
        std::string sentAtOnce, dripped;
    };
    const Case cases[] = {
        {"headers", "", headers + std::string(4000, 'x')},
        {"body", headers + "\r\n", std::string(4000, ' ')},
    };
    for (auto& c : cases) {
        RawConnection slow(server->port());
        ASSERT_TRUE(slow.connected());
        slow.send(c.sentAtOnce);
        EXPECT_TRUE(slow.closesWhileDripping(c.dripped, std::chrono::milliseconds(50), std::chrono::seconds(30)))
            << c.what;
    }
    // And the server still answers.
    EXPECT_FALSE(login(kTeacher).empty());
}

// One address holds at most its share of connections; the next few are let in to be told to
// come back (503 with Retry-After) instead of being reset, and when one of the share closes a
// request is served again.
TEST_F(ServerTest, ConnectionsPerAddressAreCapped) {
    Settings settings = testSettings(dir);
    settings.connectionsPerAddress = 4;
    settings.headerTimeoutMs = 120000;
    settings.silentTimeoutMs = 120000;
    settings.idleTimeoutSeconds = 120;
    restart(settings);
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 4; ++i) held.push_back(std::make_unique<RawConnection>(server->port()));
    RawConnection extra(server->port());
    extra.send("GET /user/myInfo.do HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    std::string refusal = extra.receive(std::chrono::seconds(10));
    EXPECT_EQ(refusal.rfind("HTTP/1.1 503", 0), 0u) << refusal;
    EXPECT_NE(refusal.find("Retry-After: "), std::string::npos) << refusal;
    for (auto& connection : held) EXPECT_FALSE(connection->closedByServer());
    held.pop_back();
    // The server sees the close on its own time: ask until it lets a request in.
    json answer;
    for (int i = 0; i < 200 && !answer.contains("code"); ++i) answer = get("user/myInfo.do", {}, "");
    EXPECT_EQ(answer.value("code", ""), "10002") << answer.dump();
}

// A parents' evening behind one school's Wi-Fi: fifty people at once from one address. Each
// request is answered, served or asked to come back, none is dropped without a word.
TEST_F(ServerTest, EveryoneBehindOneAddressGetsAnAnswer) {
    std::vector<std::unique_ptr<RawConnection>> people;
    for (int i = 0; i < 50; ++i) {
        people.push_back(std::make_unique<RawConnection>(server->port()));
        ASSERT_TRUE(people.back()->connected());
    }
    for (auto& person : people) person->send("GET /user/myInfo.do HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    int served = 0, toldToWait = 0;
    for (auto& person : people) {
        std::string reply = person->receive(std::chrono::seconds(20));
        if (reply.rfind("HTTP/1.1 200", 0) == 0) ++served;
        if (reply.rfind("HTTP/1.1 503", 0) == 0 && reply.find("Retry-After: ") != std::string::npos) ++toldToWait;
    }
    EXPECT_EQ(served, Settings{}.connectionsPerAddress);
    EXPECT_EQ(served + toldToWait, 50);
}

// Over a thousand connections from 32 addresses that never say a word cannot keep the
// server from answering someone else: while they crowd it, silence is cut off sooner.
TEST_F(ServerTest, SilentConnectionsCannotFillTheServer) {
    // Headers may take long here: only silence is cut early.
    Settings settings = testSettings(dir);
    settings.headerTimeoutMs = 120000;
    settings.idleTimeoutSeconds = 120;
    restart(settings);
    std::vector<std::unique_ptr<RawConnection>> silent;
    for (int i = 0; i < 1100; ++i) {
        std::string from = "127.0.0." + std::to_string(2 + i % 32);
        silent.push_back(std::make_unique<RawConnection>(server->port(), from.c_str()));
    }
    auto cli = client();
    cli.set_connection_timeout(2, 0);
    cli.set_read_timeout(2, 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < deadline) {
        auto reply = cli.Get("/user/myInfo.do");
        answered = reply && reply->status == 200;
        if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(answered) << "no answer while 1100 silent connections were open";
}

// A header that drips in is cut a few seconds after its request line, and sooner while the
// server is filling, however steadily its bytes come.
TEST_F(ServerTest, DrippingHeadersAreCutWithinSecondsAndSoonerWhenCrowded) {
    struct Case {
        const char* what;
        int others;  // connections that crowd the server beside the dripping one
        std::chrono::seconds within;
    };
    const Case cases[] = {
        {"alone", 0, std::chrono::seconds(10)},
        {"while the server is over half full", 12, std::chrono::seconds(3)},
    };
    for (auto& c : cases) {
        Settings settings = testSettings(dir);
        settings.maxConnections = 20;
        settings.silentTimeoutMs = 120000;
        settings.idleTimeoutSeconds = 120;
        std::vector<std::unique_ptr<RawConnection>> crowd;
        // Requests whose bodies may take two minutes here.
        settings.bodyTimeoutMs = 120000;
        settings.minBodyBytesPerSecond = 0;
        restart(settings);
        for (int i = 0; i < c.others; ++i) {
            crowd.push_back(std::make_unique<RawConnection>(server->port()));
            crowd.back()->send("POST /topic/reply.do HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\n{");
        }
        RawConnection dripping(server->port());
        dripping.send("GET /user/myInfo.do HTTP/1.1\r\n");
        EXPECT_TRUE(dripping.closesWhileDripping(std::string(1000, 'x'), std::chrono::milliseconds(100), c.within))
            << c.what;
    }
}

// Connections let in only to be refused do not count toward "full": when a served one closes,
// the next is served though the refused ones are still open.
TEST_F(ServerTest, RefusedConnectionsDoNotKeepTheServerFull) {
    Settings settings = testSettings(dir);
    settings.maxConnections = 10;
    settings.headerTimeoutMs = 120000;
    settings.silentTimeoutMs = 120000;
    settings.idleTimeoutSeconds = 120;
    restart(settings);
    std::vector<std::unique_ptr<RawConnection>> served, refused;
    for (int i = 0; i < 10; ++i) served.push_back(std::make_unique<RawConnection>(server->port()));
    for (int i = 0; i < 2; ++i) refused.push_back(std::make_unique<RawConnection>(server->port()));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    served.pop_back();
    std::string reply = sendUntilServed(server->port(), "GET /user/myInfo.do HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply.substr(0, 80);
    for (auto& connection : served) EXPECT_FALSE(connection->closedByServer());
}

// A flood past the hard total, from many addresses, each sending half a request line: those
// past it are cut, and once the flood is gone an honest request is answered again (the server
// once wedged for good on such a flood, resetting everyone until killed).
TEST_F(ServerTest, AFloodPastTheHardTotalLeavesTheServerServing) {
    Settings settings = testSettings(dir);
    settings.maxConnections = 10;
    // What the flood held is let go by its header deadline at the latest: the honest request
    // is tried until well past it.
    settings.headerTimeoutMs = 20000;
    settings.silentTimeoutMs = 20000;
    restart(settings);
    {
        std::vector<std::unique_ptr<RawConnection>> flood;
        for (int address = 0; address < 8; ++address) {
            const std::string from = "127.0.7." + std::to_string(address + 1);
            for (int i = 0; i < 12; ++i) {
                flood.push_back(std::make_unique<RawConnection>(server->port(), from.c_str()));
                flood.back()->send("GET /user/my");
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    std::string reply = sendUntilServed(server->port(), "GET /user/myInfo.do HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
                                        std::chrono::seconds(120));
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply.substr(0, 80);
}

// An idle server sleeps: the thread that cuts overdue connections wakes only when there is
// one to watch.
TEST(HttpServerLimits, AnIdleServerDoesNotWake) {
    HttpServer http(
        HttpOptions{}, [](const HttpRequest&, HttpResponse&, int) {}, nullptr);
    ASSERT_GT(http.start(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int settled = http.sweeperWakes();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(http.sweeperWakes(), settled);
    http.stop();
}

// However many connections are asked for, the server keeps to what the process can open.
TEST(HttpServerLimits, ConnectionsStayWithinTheOpenFileLimit) {
    HttpOptions options;
    options.maxConnections = 100'000'000;
    HttpServer http(
        options, [](const HttpRequest&, HttpResponse&, int) {}, nullptr);
    ASSERT_GT(http.start(), 0);
    rlimit files{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
    EXPECT_GT(http.connectionLimit(), 0);
    if (files.rlim_cur != RLIM_INFINITY) {
        // Each served connection with its socket and a file, and the eighth more let in.
        EXPECT_LT(static_cast<rlim_t>(http.connectionLimit()) * 17 / 8 + 1, files.rlim_cur);
    }
    http.stop();
}

// A body announced larger than the cap is refused on its headers, before a byte of it comes;
// one sent in chunks without a length is refused once it passes the cap.
TEST_F(ServerTest, AnOversizedBodyIsRefusedOnItsHeaders) {
    RawConnection announced(server->port());
    announced.send(
        "POST /topic/reply.do HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        "Content-Length: 999999999999\r\n\r\n");
    std::string refusal = announced.receive(std::chrono::seconds(10));
    EXPECT_EQ(refusal.rfind("HTTP/1.1 413", 0), 0u) << refusal;

    RawConnection chunked(server->port());
    std::string chunk(64 * 1024, 'a');
    std::string body;
    for (size_t sent = 0; sent <= testSettings(dir).bodyCap; sent += chunk.size()) {
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
        body += size + chunk + "\r\n";
    }
    chunked.send(
        "POST /topic/reply.do HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        "Transfer-Encoding: chunked\r\n\r\n" +
        body + "0\r\n\r\n");
    refusal = chunked.receive(std::chrono::seconds(10));
    EXPECT_EQ(refusal.rfind("HTTP/1.1 413", 0), 0u) << refusal;
    EXPECT_EQ(code(get("user/myInfo.do", {}, login(kTeacher))), "00000");
}

// A body in a transfer coding other than chunks has no end the server can find: it is refused
// on its headers (501, 10001) and its connection closed, instead of held unanswered until the
// connection's deadline. So is a body framed both by chunks and by a length, or by chunks in
// HTTP/1.0 (400): a proxy in front could end it elsewhere, and what follows its end must not be
// read as a request of its own. Chunks alone, named once, in any case, are read as before.
TEST_F(ServerTest, ABodyInATransferCodingOtherThanChunksIsRefusedOnItsHeaders) {
    const std::string body = R"({"phone":"13900000001","password":"demo1234","imei":"t"})";
    char chunkSize[16];
    std::snprintf(chunkSize, sizeof chunkSize, "%zx\r\n", body.size());
    const std::string smuggled = "GET /user/myInfo.do HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    struct Case {
        std::string framing;
        const char* answer;
        const char* version = "HTTP/1.1";
    };
    const Case cases[] = {
        {"Transfer-Encoding: gzip, chunked", "HTTP/1.1 501"},
        {"Transfer-Encoding: gzip", "HTTP/1.1 501"},
        {"Transfer-Encoding: chunked, gzip", "HTTP/1.1 501"},
        {"Transfer-Encoding: identity", "HTTP/1.1 501"},
        {"Transfer-Encoding: deflate,chunked", "HTTP/1.1 501"},
        {"Transfer-Encoding: chunked\r\nTransfer-Encoding: gzip", "HTTP/1.1 501"},
        {"Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked", "HTTP/1.1 501"},
        {"Content-Length: " + std::to_string(5 + smuggled.size()) + "\r\nTransfer-Encoding: chunked", "HTTP/1.1 400"},
        {"Transfer-Encoding: chunked", "HTTP/1.1 400", "HTTP/1.0"},
        {"Transfer-Encoding: chunked", "HTTP/1.1 200"},
        {"Transfer-Encoding: Chunked", "HTTP/1.1 200"},
        {"Transfer-Encoding: CHUNKED", "HTTP/1.1 200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.framing + " " + c.version);
        RawConnection connection(server->port());
        const bool both = c.framing.find("Content-Length") != std::string::npos;
        connection.send(std::string("POST /user/login.do ") + c.version + "\r\nHost: 127.0.0.1\r\n" +
                        "Content-Type: application/json\r\n" + c.framing + "\r\n\r\n" +
                        (both ? "0\r\n\r\n" + smuggled : chunkSize + body + "\r\n0\r\n\r\n"));
        std::string answer = connection.receive(std::chrono::seconds(10));
        EXPECT_EQ(answer.rfind(c.answer, 0), 0u) << answer;
        if (std::string(c.answer) == "HTTP/1.1 200") continue;
        EXPECT_NE(answer.find(R"("code":"10001")"), std::string::npos) << answer;
        EXPECT_TRUE(connection.closesWhileDripping("", std::chrono::milliseconds(50), std::chrono::seconds(5)));
        EXPECT_EQ(answer.find("HTTP/1.1", 1), std::string::npos) << "a second answer: " << answer;
    }
}

// Where a password is set (a sign-in, a sign-up, a reset, an invitation, a change) the app
// sends a few hundred bytes: a body past 64 KiB is refused there as one past the cap is, 413
// with 10001, on its headers or, sent in chunks, once it passes; one at the bound is read.
TEST_F(ServerTest, ABodyPastWhatAPasswordTakesIsRefusedWherePasswordsAreSet) {
    constexpr size_t kBound = 64 * 1024;
    auto answerOf = [](RawConnection& connection) {
        std::string all;
        while (all.find('}') == std::string::npos) {
            std::string more = connection.receive(std::chrono::seconds(10));
            if (more.empty()) break;
            all += more;
        }
        return all;
    };
    auto start = [](const std::string& path, const std::string& length) {
        return "POST /" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" + length +
               "\r\n\r\n";
    };
    char chunkSize[16];
    std::snprintf(chunkSize, sizeof chunkSize, "%zx\r\n", kBound + 1);
    for (const char* path : {"user/login.do", "user/password/set.do", "user/password/reset.do",
                             "user/invite/password/set.do", "user/password/update.do"}) {
        SCOPED_TRACE(path);
        RawConnection announced(server->port());
        announced.send(start(path, "Content-Length: " + std::to_string(kBound + 1)));
        std::string refusal = answerOf(announced);
        EXPECT_EQ(refusal.rfind("HTTP/1.1 413", 0), 0u) << refusal;
        EXPECT_NE(refusal.find(R"("code":"10001")"), std::string::npos) << refusal;

        RawConnection chunked(server->port());
        chunked.send(start(path, "Transfer-Encoding: chunked") + chunkSize + std::string(kBound + 1, ' ') +
                     "\r\n0\r\n\r\n");
        refusal = answerOf(chunked);
        EXPECT_EQ(refusal.rfind("HTTP/1.1 413", 0), 0u) << refusal;
        EXPECT_NE(refusal.find(R"("code":"10001")"), std::string::npos) << refusal;
    }
    // At the bound the handler reads it, and refuses the field no sign-in has.
    const std::string head = R"({"phone":"13900000001","password":"demo1234","imei":"t","pad":")";
    json atBound =
        postRaw("user/login.do", head + std::string(kBound - head.size() - 2, 'x') + "\"}", "application/json");
    EXPECT_EQ(code(atBound), "10001") << atBound.dump().substr(0, 200);
    EXPECT_NE(atBound.value("desc", "").find("pad"), std::string::npos) << atBound.dump().substr(0, 200);
    EXPECT_FALSE(login(kMother).empty());
}

// An address's unfinished bodies hold at most its part of the disk, counted by the bytes that
// have come and not by the lengths announced: its request whose body would not fit beside
// them is asked to come back before it is read, and its others go on. (Ten people behind the
// address: one person's bodies leave room for the others.)
TEST_F(ServerTest, UnfinishedBodiesOfOneAddressHoldItsBoundedShare) {
    Settings settings = fourBodyShare(dir);
    restart(settings);
    const std::vector<std::string> people = manySenders(10);
    std::vector<std::unique_ptr<RawConnection>> senders;
    int waiting = 0, toldToWait = 0;
    for (int i = 0; i < 10; ++i) {
        senders.push_back(std::make_unique<RawConnection>(server->port()));
        senders.back()->send(replyHeaders(people[static_cast<size_t>(i)], settings.bodyCap) +
                             std::string(settings.bodyCap / 2, ' '));
        std::string reply = senders.back()->receive(std::chrono::milliseconds(1000));
        if (reply.empty()) ++waiting;
        if (reply.rfind("HTTP/1.1 503", 0) == 0 && reply.find("Retry-After: ") != std::string::npos) ++toldToWait;
    }
    // Seven halves leave less room than the eighth announces.
    EXPECT_EQ(waiting, 7);
    EXPECT_EQ(toldToWait, 3);
    // A body that was let in finishes and is answered.
    senders.front()->send(std::string(settings.bodyCap / 2, ' '));
    EXPECT_EQ(senders.front()->receive(std::chrono::seconds(10)).rfind("HTTP/1.1 200", 0), 0u);
}

// One address holds at most its share (here one whole body): its next body is asked to come
// back while another address's body of the full size still fits. A body that outgrows the
// room left is read, dropped and answered 503.
TEST_F(ServerTest, OneAddressHoldsAtMostItsShareOfTheBodyBudget) {
    Settings settings = fourBodyShare(dir);
    settings.bodyDiskPerAddress = settings.bodyCap;
    restart(settings);
    std::string teacher = login(kTeacher);
    const std::string headers = replyHeaders(teacher, settings.bodyCap);
    RawConnection holder(server->port(), "127.0.0.2");
    holder.send(headers + std::string(settings.bodyCap / 2, ' '));
    EXPECT_EQ(holder.receive(std::chrono::milliseconds(500)), "");

    RawConnection sameAddress(server->port(), "127.0.0.2");
    sameAddress.send(headers);
    std::string refusal = sameAddress.receive(std::chrono::seconds(10));
    EXPECT_EQ(refusal.rfind("HTTP/1.1 503", 0), 0u) << refusal;
    EXPECT_NE(refusal.find("Retry-After: "), std::string::npos) << refusal;

    // Sent in chunks, with no length to refuse it by.
    RawConnection outgrowing(server->port(), "127.0.0.2");
    std::string chunk(settings.bodyCap / 2 + 1, ' ');
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    outgrowing.send(
        "POST /topic/reply.do HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        "Transfer-Encoding: chunked\r\n\r\n" +
        (size + chunk) + "\r\n0\r\n\r\n");
    refusal = outgrowing.receive(std::chrono::seconds(10));
    EXPECT_EQ(refusal.rfind("HTTP/1.1 503", 0), 0u) << refusal;

    RawConnection elsewhere(server->port(), "127.0.0.3");
    elsewhere.send(headers + std::string(settings.bodyCap, ' '));
    std::string served = elsewhere.receive(std::chrono::seconds(10));
    EXPECT_EQ(served.rfind("HTTP/1.1 200", 0), 0u) << served;
    // The first body finishes and is answered.
    holder.send(std::string(settings.bodyCap / 2, ' '));
    EXPECT_EQ(holder.receive(std::chrono::seconds(10)).rfind("HTTP/1.1 200", 0), 0u);
}

// Bodies that trickle in slower than the floor are cut once their grace is over, long before
// their deadline.
TEST_F(ServerTest, BodiesSlowerThanTheFloorAreCut) {
    Settings settings = testSettings(dir);
    settings.bodyTimeoutMs = 600000;
    settings.bodyGraceMs = 300;
    settings.minBodyBytesPerSecond = 1000;
    restart(settings);
    std::string teacher = login(kTeacher);
    const std::string headers = replyHeaders(teacher, 100000);
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 3; ++i) {
        slow.push_back(std::make_unique<RawConnection>(server->port()));
        slow.back()->send(headers + "{\"content\": \"");
    }
    for (auto& connection : slow) {
        EXPECT_TRUE(connection->closesWhileDripping(std::string(1000, 'x'), std::chrono::milliseconds(100),
                                                    std::chrono::seconds(60)));
    }
    // A body that keeps to the floor is served.
    json answer = post(
        "topic/reply.do",
        {{"topicId", idOf("topic", "content", "本周数学作业：课本第45页第1至8题，周五前交。有疑问可以在这里留言。")},
         {"content", "好"}},
        teacher);
    EXPECT_EQ(code(answer), "00000");
}

// Connections that announce a body, send most of it and close give their part of the budget
// back as they close: the next body fits at once, round after round.
TEST_F(ServerTest, AClosedConnectionGivesItsBodyBudgetBackAtOnce) {
    Settings settings = fourBodyShare(dir);
    restart(settings);
    const std::vector<std::string> people = manySenders(4);
    const std::string headers = replyHeaders(people[0], settings.bodyCap);
    for (int round = 0; round < 3; ++round) {
        {
            std::vector<std::unique_ptr<RawConnection>> leaving;
            for (auto& person : people) {
                leaving.push_back(std::make_unique<RawConnection>(server->port()));
                leaving.back()->send(replyHeaders(person, settings.bodyCap) + std::string(settings.bodyCap - 1, ' '));
            }
            for (auto& connection : leaving) EXPECT_EQ(connection->receive(std::chrono::milliseconds(300)), "");
        }
        std::string reply = sendUntilServed(server->port(), headers + std::string(settings.bodyCap, ' '));
        EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << "round " << round << ": " << reply.substr(0, 80);
    }
}

// Strangers holding bodies open, each all but a byte of a whole body in chunks that never end,
// from four addresses at once, as much as the memory bodies once shared: each holds only its
// own network's part of the disk, so other people's sign-ins (small bodies, in memory) and
// another address's large body are served meanwhile, every one of them.
TEST_F(ServerTest, StrangersHoldingBodiesOpenTurnNoOneElseAway) {
    Settings settings = testSettings(dir);
    settings.bodyGraceMs = 120000;
    settings.idleTimeoutSeconds = 120;
    restart(settings);
    std::string teacher = login(kTeacher);
    const std::string headers = replyHeaders(teacher, settings.bodyCap);
    char chunkSize[16];
    std::snprintf(chunkSize, sizeof chunkSize, "%zx\r\n", settings.bodyCap - 1);
    const std::string unending = "POST /topic/reply.do HTTP/1.1\r\nHost: 127.0.0.1\r\naccessToken: " + teacher +
                                 "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                 chunkSize + std::string(settings.bodyCap - 1, ' ') + "\r\n";
    std::vector<std::unique_ptr<RawConnection>> held;
    for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
        for (int i = 0; i < 16; ++i) {
            held.push_back(std::make_unique<RawConnection>(server->port(), from));
            held.back()->send(unending);
        }
    }
    for (auto& connection : held) ASSERT_EQ(connection->receive(std::chrono::milliseconds(50)), "");
    int refused = 0;
    for (int i = 0; i < 20; ++i) {
        json answer = postFrom("127.0.0.6", "user/login.do",
                               {{"phone", kMother}, {"password", "demo1234"}, {"imei", "t"}, {"source", 1}});
        if (code(answer) != "00000") ++refused;
    }
    EXPECT_EQ(refused, 0) << "sign-ins refused of 20";
    RawConnection large(server->port(), "127.0.0.7");
    large.send(headers + std::string(settings.bodyCap, ' '));
    std::string served = large.receive(std::chrono::seconds(10));
    EXPECT_EQ(served.rfind("HTTP/1.1 200", 0), 0u) << served.substr(0, 80);
}

// Strangers hold bodies open, each all but a byte of a whole body in chunks that never end,
// more than the room there is: on her own address (without an account, and with one of their
// own besides), and from networks in number against a pool that holds eight bodies. Each
// holder keeps to its part, and the last room of the pool and of her network's part goes to
// whoever holds none; where every body's worth is held, the pool takes room back from the
// network holding the most: her photo finds room.
TEST_F(ServerTest, BodiesHeldOpenLeaveTheLastRoomToThoseHoldingNone) {
    Settings settings = testSettings(dir);
    settings.bodyCap = 256 * 1024;
    settings.bodyDiskTotal = 8 * settings.bodyCap;
    settings.bodyDiskPerAddress = 4 * settings.bodyCap;
    settings.bodyDiskPerSender = 2 * settings.bodyCap;
    settings.bodyGraceMs = 120000;
    settings.idleTimeoutSeconds = 120;
    char chunkSize[16];
    std::snprintf(chunkSize, sizeof chunkSize, "%zx\r\n", settings.bodyCap - 1);
    auto unending = [&](const std::string& token) {
        return "POST /topic/reply.do HTTP/1.1\r\nHost: 127.0.0.1\r\naccessToken: " + token +
               "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n" + chunkSize +
               std::string(settings.bodyCap - 1, ' ') + "\r\n";
    };
    struct Case {
        const char* what;
        // Where each holder sends from, and whether with the stranger's own account.
        std::vector<std::pair<const char*, bool>> holders;
        const char* hers;
    };
    std::vector<Case> cases = {
        {"on her address", std::vector<std::pair<const char*, bool>>(8, {"127.0.0.2", false}), "127.0.0.2"},
        {"on her address, with an account", {}, "127.0.0.2"},
        {"networks in number", {}, "127.0.0.9"},
        {"more networks than the pool holds bodies", {}, "127.0.0.9"},
    };
    for (int i = 0; i < 8; ++i) cases[1].holders.emplace_back("127.0.0.2", i % 2 == 0);
    for (const char* from : {"127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"}) {
        for (int i = 0; i < 3; ++i) cases[2].holders.emplace_back(from, false);
    }
    static const std::vector<std::string> many = [] {
        std::vector<std::string> addresses;
        for (int i = 0; i < 10; ++i) addresses.push_back("127.0.5." + std::to_string(1 + i));
        return addresses;
    }();
    for (auto& from : many) {
        for (int i = 0; i < 2; ++i) cases[3].holders.emplace_back(from.c_str(), false);
    }
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart(settings);
        const std::string stranger = login(kFather), victim = login(kMother);
        std::vector<std::unique_ptr<RawConnection>> held;
        for (auto& [from, account] : c.holders) {
            held.push_back(std::make_unique<RawConnection>(server->port(), from));
            held.back()->send(unending(account ? stranger : ""));
        }
        // Their last bytes arrive, or are refused.
        for (auto& connection : held) connection->receive(std::chrono::milliseconds(200));
        RawConnection hers(server->port(), c.hers);
        hers.send(replyHeaders(victim, settings.bodyCap / 2) + std::string(settings.bodyCap / 2, ' '));
        std::string reply = hers.receive(std::chrono::seconds(10));
        EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply.substr(0, 80);
    }
}

// Whole bodies waiting their turn in a lane that is held up (forms padded with blanks, one
// network each, from more networks than the pool holds bodies) still count against the pool
// until they are answered: once it is full, the pool takes its last room back from one of
// them (answered 503 when its turn comes), and her body from a network holding none is served.
TEST_F(ServerTest, WholeBodiesWaitingTheirTurnGiveTheLastRoomBack) {
    Settings settings = testSettings(dir);
    settings.bodyCap = 256 * 1024;
    settings.bodyDiskTotal = 8 * settings.bodyCap;
    settings.bodyDiskPerAddress = 4 * settings.bodyCap;
    settings.bodyDiskPerSender = 2 * settings.bodyCap;
    restart(settings);
    const std::string victim = login(kMother);
    const std::string form = "--b\r\nContent-Disposition: form-data; name=\"pad\"\r\n\r\n" +
                             std::string(settings.bodyCap - 100, ' ') + "\r\n--b--\r\n";
    const std::string padded =
        "POST /image/upload.do HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
        "multipart/form-data; boundary=b\r\nContent-Length: " +
        std::to_string(form.size()) + "\r\n\r\n" + form;
    auto upload = [this](const char* from, const std::string& token) {
        return multipartFrom(from, "image/upload.do",
                             {{"type", "1", "", ""}, {"image", samplePicture(), "picture.jpg", "image/jpeg"}}, token);
    };
    std::vector<std::unique_ptr<RawConnection>> waiting;
    std::vector<std::string> answers;
    std::vector<std::future<json>> jam;
    std::string reply;
    {
        // Two pictures hold both threads of the pictures' lane.
        DecodeGate gate;
        jam.push_back(std::async(std::launch::async, upload, "127.0.0.3", login(kFather)));
        jam.push_back(std::async(std::launch::async, upload, "127.0.0.4", login(kChenMum)));
        ASSERT_TRUE(gate.waitArrived(2));
        for (int i = 0; i < 12; ++i) {
            std::string from = "127.0.6." + std::to_string(1 + i);
            waiting.push_back(std::make_unique<RawConnection>(server->port(), from.c_str()));
            waiting.back()->send(padded);
            // Whole before the next begins, or refused: none is taken back while it arrives.
            answers.push_back(waiting.back()->receive(std::chrono::milliseconds(100)));
        }
        RawConnection hers(server->port(), "127.0.0.9");
        hers.send(replyHeaders(victim, settings.bodyCap / 2) + std::string(settings.bodyCap / 2, ' '));
        reply = hers.receive(std::chrono::seconds(10));
        gate.permit(100);
    }
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply.substr(0, 80);
    for (auto& one : jam) EXPECT_EQ(code(one.get()), "00000");
    // Every waiting body is answered: served in its turn, or refused for room.
    int refused = 0;
    for (size_t i = 0; i < waiting.size(); ++i) {
        std::string& answer = answers[i];
        if (answer.empty()) answer = waiting[i]->receive(std::chrono::seconds(10));
        EXPECT_TRUE(answer.rfind("HTTP/1.1 200", 0) == 0 || answer.rfind("HTTP/1.1 503", 0) == 0)
            << answer.substr(0, 80);
        refused += answer.rfind("HTTP/1.1 503", 0) == 0;
    }
    EXPECT_GE(refused, 4) << "of 12 bodies refused for room, where 8 fit";
}

// Bodies abandoned a byte short of their end give their part of the disk back as their
// connections close: a whole body sent right after, from another address or from one of
// theirs, finds room on its first try.
TEST_F(ServerTest, AbandonedBodiesLeaveRoomAtOnce) {
    Settings settings = fourBodyShare(dir);
    restart(settings);
    const std::vector<std::string> people = manySenders(4);
    const std::string headers = replyHeaders(people[0], settings.bodyCap);
    for (int round = 0; round < 3; ++round) {
        {
            std::vector<std::unique_ptr<RawConnection>> leaving;
            for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
                for (auto& person : people) {
                    leaving.push_back(std::make_unique<RawConnection>(server->port(), from));
                    leaving.back()->send(replyHeaders(person, settings.bodyCap) +
                                         std::string(settings.bodyCap - 1, ' '));
                }
            }
            for (auto& connection : leaving) EXPECT_EQ(connection->receive(std::chrono::milliseconds(50)), "");
        }
        // The closes are the server's to see, on its own time: on a busy machine its event
        // thread may not have reached them yet. Their bodies' files go once it has.
        auto seen = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (server->bodyBytesOnDisk() > 0 && std::chrono::steady_clock::now() < seen)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(server->bodyBytesOnDisk(), 0u);
        const std::string probe = headers + std::string(settings.bodyCap, ' ');
        for (const char* from : {"127.0.0.9", "127.0.0.2"}) {
            RawConnection next(server->port(), from);
            next.send(probe);
            std::string reply = next.receive(std::chrono::seconds(10));
            EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u)
                << "round " << round << " from " << from << ": " << reply.substr(0, 80);
        }
    }
}

namespace {

int serverSocketOf(int serverPort, const RawConnection& connection);

// Bytes the server's socket of this connection still holds for its client, sent or not.
size_t queuedFor(int serverPort, const RawConnection& connection) {
    int fd = serverSocketOf(serverPort, connection);
    int queued = 0;
    return fd >= 0 && ioctl(fd, SIOCOUTQ, &queued) == 0 ? static_cast<size_t>(queued) : 0;
}

// Whether the kernel still keeps the server's end of this connection, closed by the server
// or not (a socket closed with bytes its client never took stays to send them).
bool kernelKeepsServerEnd(int serverPort, const RawConnection& connection) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        unsigned localPort = 0, remotePort = 0;
        if (std::sscanf(line.c_str(), " %*d: %*8[0-9A-Fa-f]:%x %*8[0-9A-Fa-f]:%x", &localPort, &remotePort) == 2 &&
            static_cast<int>(localPort) == serverPort && static_cast<int>(remotePort) == connection.port()) {
            return true;
        }
    }
    return false;
}

// Bytes the process has allocated and not freed.
size_t heapInUse() {
    if (__sanitizer_get_current_allocated_bytes) return __sanitizer_get_current_allocated_bytes();
    return mallinfo2().uordblks;
}

// A public file of `size` bytes in the served folder; answers its path.
std::string servedFile(const std::filesystem::path& dataDir, const std::string& name, size_t size) {
    std::filesystem::create_directories(dataDir / "files");
    std::ofstream out(dataDir / "files" / name, std::ios::binary);
    std::string block(64 * 1024, '\0');
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7919 % 251);
    for (size_t written = 0; written < size; written += block.size()) {
        out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), size - written)));
    }
    return "/" + name;
}

}  // namespace

// Many connections asking for a large public picture and reading nothing of it: the server
// holds no copy of the picture for any of them (its memory grows by less than half a MB a
// reader), and another address's request is answered meanwhile.
TEST_F(ServerTest, ReadersOfAPictureThatTakeNothingHoldNoCopyOfIt) {
    constexpr size_t kPicture = 4 * 1024 * 1024;
    constexpr int kReaders = 48;
    const std::string path = servedFile(dir, "large.jpg", kPicture);
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    {
        RawConnection warm(server->port());
        warm.send(request);
        EXPECT_EQ(warm.receive(std::chrono::seconds(10)).rfind("HTTP/1.1 200", 0), 0u);
    }
    size_t before = heapInUse();
    std::vector<std::unique_ptr<RawConnection>> readers;
    for (int i = 0; i < kReaders; ++i) {
        readers.push_back(std::make_unique<RawConnection>(server->port(), i % 2 ? "127.0.0.2" : "127.0.0.3"));
        readers.back()->send(request);
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(code(postFrom("127.0.0.4", "user/login.do",
                            {{"phone", kMother}, {"password", "demo1234"}, {"imei", "t"}, {"source", 1}})),
              "00000");
    size_t grown = heapInUse() - std::min(heapInUse(), before);
    EXPECT_LT(grown, kReaders * size_t{512} * 1024) << grown / kReaders << " bytes a reader";
    // Nor does the kernel queue the picture for them: what is not sent waits in the file.
    size_t queued = 0;
    for (auto& reader : readers) queued = std::max(queued, queuedFor(server->port(), *reader));
    EXPECT_LE(queued, size_t{256} * 1024) << "the most queued for one reader";
    for (auto& reader : readers) EXPECT_FALSE(reader->closedByServer());
}

// An answer must be taken as a body must come: a reader that takes nothing is cut once its
// grace is over, however long the connection's idle time, and so is one that takes it at half
// the floor, its own system's buffer for it notwithstanding (what the server's socket may queue
// is small, so what the client acknowledged is close to what it took); one that reads gets the
// whole of it.
TEST_F(ServerTest, AReaderThatTakesNothingIsCut) {
    Settings settings = testSettings(dir);
    settings.idleTimeoutSeconds = 600;
    settings.bodyGraceMs = 1000;
    settings.minBodyBytesPerSecond = 64 * 1024;
    restart(settings);
    const std::string path = servedFile(dir, "large.jpg", 16 * 1024 * 1024);
    RawConnection silent(server->port(), nullptr, 16 * 1024);
    silent.send("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    int held = -1;
    for (int i = 0; i < 100 && held < 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        held = serverSocketOf(server->port(), silent);
    }
    ASSERT_GE(held, 0) << "the server took the connection";
    bool cut = false;
    for (int i = 0; i < 300 && !cut; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cut = serverSocketOf(server->port(), silent) < 0;
    }
    EXPECT_TRUE(cut) << "a reader that took nothing for 30 s still holds its connection";
    // Reset, not closed: what its socket queued is freed at once, not kept to be sent again.
    EXPECT_FALSE(kernelKeepsServerEnd(server->port(), silent));
    EXPECT_EQ(code(get("user/myInfo.do", {}, login(kTeacher))), "00000");

    RawConnection slow(server->port());
    slow.send("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    auto read = slow.readsUntilClosed(16 * 1024, std::chrono::milliseconds(500), std::chrono::seconds(60));
    ASSERT_TRUE(read.has_value()) << "a reader at half the floor still holds its connection after a minute";
    EXPECT_LT(*read, size_t{16} * 1024 * 1024);

    auto cli = client();
    auto whole = cli.Get(path);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body.size(), size_t{16} * 1024 * 1024);
}

// A reader that stops taking its answer is let go when its connection has moved no byte for the
// idle time (here with no floor to cut it first), and with a reset too: the answer its socket
// still queued is not kept in the kernel, sent again for minutes to a client that takes nothing.
TEST_F(ServerTest, AReaderCutForIdlenessIsReset) {
    Settings settings = testSettings(dir);
    settings.idleTimeoutSeconds = 2;
    settings.minBodyBytesPerSecond = 0;
    restart(settings);
    const std::string path = servedFile(dir, "large.jpg", 16 * 1024 * 1024);
    RawConnection stalled(server->port(), nullptr, 16 * 1024);
    stalled.send("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    int held = -1;
    for (int i = 0; i < 100 && held < 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        held = serverSocketOf(server->port(), stalled);
    }
    ASSERT_GE(held, 0) << "the server took the connection";
    bool cut = false;
    for (int i = 0; i < 100 && !cut; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cut = serverSocketOf(server->port(), stalled) < 0;
    }
    ASSERT_TRUE(cut) << "a reader idle for 10 s still holds its connection";
    EXPECT_FALSE(kernelKeepsServerEnd(server->port(), stalled));
}

// A client resuming a picture asks for a range of it: one range is answered 206 with that part,
// one past the end 416, and anything else (several ranges, malformed, hostile) with the whole
// file, as if no range had been asked.
TEST_F(ServerTest, OneRangeOfAFileIsAnsweredWithThatPartAndAnyOtherWithTheWhole) {
    constexpr size_t kSize = 100000;
    const std::string path = servedFile(dir, "part.jpg", kSize);
    auto cli = client();
    auto whole = cli.Get(path);
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->body.size(), kSize);
    EXPECT_EQ(whole->get_header_value("Accept-Ranges"), "bytes");
    struct Case {
        const char* range;
        int status;
        size_t from, length;  // of the whole file, for 200 and 206
        const char* contentRange;
    };
    const Case cases[] = {
        {"bytes=0-9", 206, 0, 10, "bytes 0-9/100000"},
        {"bytes=99990-", 206, 99990, 10, "bytes 99990-99999/100000"},
        {"bytes=-10", 206, 99990, 10, "bytes 99990-99999/100000"},
        {"bytes=-200000", 206, 0, kSize, "bytes 0-99999/100000"},
        {"bytes=50000-99999999999", 206, 50000, 50000, "bytes 50000-99999/100000"},
        {"bytes=99999-99999", 206, 99999, 1, "bytes 99999-99999/100000"},
        {"bytes=100000-", 416, 0, 0, "bytes */100000"},
        {"bytes=18446744073709551615-", 416, 0, 0, "bytes */100000"},
        {"bytes=-0", 416, 0, 0, "bytes */100000"},
        {"bytes=0-1,5-6", 200, 0, kSize, ""},
        {"bytes=10-5", 200, 0, kSize, ""},
        {"bytes=-", 200, 0, kSize, ""},
        {"bytes=a-b", 200, 0, kSize, ""},
        {"bytes= 0-9", 200, 0, kSize, ""},
        {"bytes=+1-9", 200, 0, kSize, ""},
        {"bytes=-1-2", 200, 0, kSize, ""},
        // Digits past 64 bits are as large as can be, at either end.
        {"bytes=99999999999999999999999-", 416, 0, 0, "bytes */100000"},
        {"bytes=0-99999999999999999999999", 206, 0, kSize, "bytes 0-99999/100000"},
        {"bytes=-99999999999999999999999", 206, 0, kSize, "bytes 0-99999/100000"},
        {"bytes=-18446744073709551615", 206, 0, kSize, "bytes 0-99999/100000"},
        {"items=0-9", 200, 0, kSize, ""},
        {"", 200, 0, kSize, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        auto got = cli.Get(path, {{"Range", c.range}});
        ASSERT_TRUE(got);
        EXPECT_EQ(got->status, c.status);
        EXPECT_EQ(got->get_header_value("Content-Range"), c.contentRange);
        if (c.status == 416) continue;
        EXPECT_TRUE(got->body == whole->body.substr(c.from, c.length)) << got->body.size() << " bytes";
    }
    auto unchanged = cli.Get(path, {{"Range", "bytes=0-9"}, {"If-Range", "\"a\""}});
    ASSERT_TRUE(unchanged);
    EXPECT_EQ(unchanged->status, 200) << "the server gives no validator to match";
    EXPECT_EQ(unchanged->body.size(), kSize);
}

// A fresh demo server at the default strength signs the demo accounts in with the password
// the README gives, though it spent no hash on them at start.
TEST_F(ServerTest, TheDemoSeedSignsInWithTheDocumentedPassword) {
    Settings settings = testSettings(dir.string() + "-default");
    settings.hashIterations = Settings{}.hashIterations;
    server.reset();
    {
        HashWatch hashes(false);
        server = std::make_unique<Server>(settings);
        ASSERT_GT(server->start(), 0);
        EXPECT_EQ(hashes.started(), 0) << "the seed hashed at start";
        EXPECT_GT(count("user"), 10u) << "the demo school was seeded";
    }
    EXPECT_FALSE(login(kTeacher, "demo1234").empty());
    json wrong = post("user/login.do", {{"phone", kTeacher}, {"password", "demo12345"}, {"imei", "t"}, {"source", 1}});
    EXPECT_NE(wrong.value("code", "00000"), "00000");
    server.reset();
    std::filesystem::remove_all(settings.dataDir);
}

namespace {

// The socket of the server's end of this connection: the one in this process whose own port is
// the server's and whose peer is the connection's end.
int serverSocketOf(int serverPort, const RawConnection& connection) {
    DIR* fds = opendir("/proc/self/fd");
    if (!fds) return -1;
    int found = -1;
    while (dirent* entry = readdir(fds)) {
        int fd = atoi(entry->d_name);
        if (entry->d_name[0] == '.' || fd == dirfd(fds)) continue;
        sockaddr_in own{}, peer{};
        socklen_t ownSize = sizeof own, peerSize = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&own), &ownSize) != 0 || own.sin_family != AF_INET) continue;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) continue;
        if (ntohs(own.sin_port) == serverPort && ntohs(peer.sin_port) == connection.port()) found = fd;
    }
    closedir(fds);
    return found;
}

}  // namespace

// A reply is sent as soon as it is written, not held back for the client's acknowledgement of
// the segment before it.
TEST_F(ServerTest, RepliesLeaveWithoutWaitingForTheClientsAcknowledgement) {
    RawConnection connection(server->port());
    ASSERT_TRUE(connection.connected());
    connection.send("GET /user/myInfo.do HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_EQ(connection.receive(std::chrono::seconds(30)).rfind("HTTP/1.1 200", 0), 0u);
    // The connection stays open (HTTP/1.1 keeps it), so the server's socket is still there.
    int accepted = serverSocketOf(server->port(), connection);
    ASSERT_GE(accepted, 0);
    int noDelay = 0;
    socklen_t size = sizeof noDelay;
    ASSERT_EQ(getsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &noDelay, &size), 0);
    EXPECT_NE(noDelay, 0);
}

// Readers do not wait for one another nor for the writer: the database is in write-ahead
// mode and each worker reads through its own connection. Two sign-ins are held inside their
// password checks, each in its read transaction on its own worker, while a read and a write
// of other people complete.
TEST_F(ServerTest, ReadersRunSideBySideEachOnItsOwnConnection) {
    // The database file's header says write-ahead logging (format versions 2).
    std::ifstream file(dir / "tolvane.sqlite", std::ios::binary);
    char header[20] = {};
    ASSERT_TRUE(file.read(header, sizeof header).good());
    EXPECT_EQ(header[18], 2);
    EXPECT_EQ(header[19], 2);

    std::string teacher = login(kTeacher);
    std::string t1 =
        idOf("topic", "content", "今天的春游活动圆满结束，孩子们在植物园认识了二十多种植物，感谢各位家长的支持！");
    // Accounts of their own: the demo accounts share one stored hash, which the teacher's
    // sign-in has just been found right for, and a pair found right is not hashed again soon.
    const char* first = "13612340001";
    const char* second = "13612340002";
    signUp(first, 0);
    signUp(second, 0);
    // The sign-ins wait for the hash: the watch goes (and lets them on) before them.
    std::future<json> mother, father;
    HashWatch held(true);
    mother = std::async(std::launch::async, [&] {
        return post("user/login.do", {{"phone", first}, {"password", "abc123"}});
    });
    father = std::async(std::launch::async, [&] {
        return post("user/login.do", {{"phone", second}, {"password", "abc123"}});
    });
    ASSERT_TRUE(held.waitHeld(2)) << "two readers at once";

    json read = get("topic/get.do", {{"id", t1}}, teacher);
    EXPECT_EQ(code(read), "00000") << read.dump().substr(0, 200);
    json write = get("user/myInfo.do", {{"deviceToken", "beside the readers"}}, teacher);
    EXPECT_EQ(code(write), "00000") << write.dump().substr(0, 200);

    held.release();
    EXPECT_EQ(code(mother.get()), "00000");
    EXPECT_EQ(code(father.get()), "00000");
    EXPECT_EQ(find("user", "phone", kTeacher).value("deviceToken", ""), "beside the readers");
}

}  // namespace tolvane_server::test
