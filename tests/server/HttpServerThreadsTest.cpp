// The transport's own threads at work together: bodies that outgrow memory wait in files and
// come back whole to the worker that answers them, large answers that pass their address's
// part of memory are sent from files, and the lanes take turns between senders,
// with many clients at once.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Http.h"

namespace tolvane_server::test {

namespace {

// `size` bytes that differ from one request to the next.
std::string patterned(size_t size, unsigned seed) {
    std::string out(size, '\0');
    std::minstd_rand random(seed);
    for (auto& byte : out) byte = static_cast<char>(random() & 0xff);
    return out;
}

// A connection from `address` that has sent `request` and reads nothing; -1 on failure.
int pileReaderConnect(int port, const std::string& address, const std::string& request) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0 ||
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// Readers on four networks queue many times more file requests than there are workers, and
// read nothing. A cheap request from a network that holds none is taken up next, not after
// their pile: freed one at a time, the workers start at most one job of each of their
// networks that stands as light as it.
TEST(HttpServerThreads, ACheapRequestIsNotQueuedBehindOtherNetworksPiles) {
    HttpOptions options;
    options.workers = 2;
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0, permits = 0, startedBeforeCheap = -1;
    bool cheapQueued = false;
    auto waitFor = [&](const std::function<bool()>& done) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), done);
    };
    HttpServer server(
        options,
        [&](const HttpRequest& request, HttpResponse& response, int) {
            std::unique_lock lock(mutex);
            if (request.path == "/cheap") {
                startedBeforeCheap = started;
                response.body = "ok";
            } else {
                ++started;
                changed.notify_all();
                changed.wait_for(lock, std::chrono::seconds(20), [&] { return permits > 0; });
                if (permits > 0) --permits;
                response.body.assign(4096, 'x');
            }
            changed.notify_all();
        },
        // Asked on the event thread just before a request is queued.
        [&](const HttpRequest& request) {
            if (request.path == "/cheap") {
                std::lock_guard lock(mutex);
                cheapQueued = true;
                changed.notify_all();
            }
            return LaneChoice{};
        });
    int port = server.start();
    ASSERT_GT(port, 0);
    auto permit = [&](int more) {
        std::lock_guard lock(mutex);
        permits += more;
        changed.notify_all();
    };

    constexpr int kReaders = 40, kNetworks = 4;
    std::vector<int> readers;
    for (int i = 0; i < kReaders; ++i) {
        int fd = pileReaderConnect(port, "127.0.1." + std::to_string(1 + i % kNetworks),
                                   "GET /picture.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        ASSERT_GE(fd, 0);
        readers.push_back(fd);
    }
    ASSERT_TRUE(waitFor([&] { return started == 2; }));
    // A few of theirs pass, so that each network has used the workers a while.
    for (int i = 0; i < 6; ++i) {
        permit(1);
        ASSERT_TRUE(waitFor([&] { return started == 3 + i; }));
    }
    std::thread cheap([port, &changed, &mutex] {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(30, 0);
        client.set_socket_options([](socket_t sock) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            inet_pton(AF_INET, "127.0.9.2", &local.sin_addr);
            bind(sock, reinterpret_cast<sockaddr*>(&local), sizeof local);
        });
        auto reply = client.Get("/cheap");
        EXPECT_TRUE(reply && reply->status == 200 && reply->body == "ok");
        std::lock_guard lock(mutex);
        changed.notify_all();
    });
    // Both workers are held: it waits in the queue with the rest of theirs. The first worker
    // is freed only once it is queued (the lane's choice is asked the moment before; the pause
    // lets the queueing end): freed before, a worker would take one of theirs as though it had
    // not come yet, and one more could follow level with it.
    ASSERT_TRUE(waitFor([&] { return cheapQueued; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(startedBeforeCheap, -1);
    }
    int before = -1;
    for (int i = 0; i < kReaders && before < 0; ++i) {
        permit(1);
        waitFor([&] { return startedBeforeCheap >= 0 || started == 9 + i; });
        std::lock_guard lock(mutex);
        before = startedBeforeCheap;
    }
    // Its network comes in at the standing of the lightest network waiting (the ordinary
    // lane's newcomer floor), behind the older jobs level with it. Each network of the pile
    // with no job running when it came may stand at that level (a network whose few jobs took
    // under a millisecond is forgotten when idle, and comes back at the floor as well), and
    // goes first with one job: started, that job puts its network behind every one with none
    // running. The two workers hold jobs of two networks (one with a job running goes behind
    // the others), so at most the other two networks' one job each, never the pile of 32.
    EXPECT_GE(before, 8);
    EXPECT_LE(before, 8 + kNetworks - options.workers)
        << "of the readers' requests queued before it were started first";
    permit(1000);
    cheap.join();
    for (int fd : readers) close(fd);
    server.stop();
}

TEST(HttpServerThreads, LargeBodiesAndAnswersPassThroughFilesWhole) {
    auto folder = std::filesystem::temp_directory_path() / ("tolvane-spill-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    HttpOptions options;
    options.bodyInMemory = 4 * 1024;
    options.answerMemoryPerAddress = 64 * 1024;
    options.spillFolder = folder.string();
    options.diskReserve = 0;
    options.workers = 3;
    std::atomic<int> pictures{0};
    // Each answer is its body backwards, so a body put together out of order shows.
    HttpServer server(
        options,
        [&](const HttpRequest& request, HttpResponse& response, int) {
            if (request.path == "/pictures") ++pictures;
            response.body.assign(request.body.rbegin(), request.body.rend());
            response.contentType = "application/octet-stream";
        },
        [](const HttpRequest& request) {
            if (request.path != "/pictures") return LaneChoice{};
            return LaneChoice{WorkLane::pictures, request.header("X-Account")};
        });
    int port = server.start();
    ASSERT_GT(port, 0);

    constexpr int kClients = 12, kRequests = 6;
    std::atomic<int> whole{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(60, 0);
            std::string address = "127.0.0." + std::to_string(2 + c % 3);
            client.set_socket_options([address](socket_t sock) {
                sockaddr_in local{};
                local.sin_family = AF_INET;
                inet_pton(AF_INET, address.c_str(), &local.sin_addr);
                bind(sock, reinterpret_cast<sockaddr*>(&local), sizeof local);
            });
            for (int r = 0; r < kRequests; ++r) {
                size_t size = r % 3 == 0 ? 1000 : r % 3 == 1 ? 40 * 1024 : 300 * 1024;
                std::string body = patterned(size, static_cast<unsigned>(c * 100 + r));
                httplib::Headers headers = {{"X-Account", "account " + std::to_string(c % 4)}};
                auto reply = client.Post(r % 2 ? "/pictures" : "/echo", headers, body, "application/octet-stream");
                if (reply && reply->status == 200 && reply->body == std::string(body.rbegin(), body.rend())) ++whole;
            }
        });
    }
    for (auto& client : clients) client.join();
    server.stop();
    EXPECT_EQ(whole.load(), kClients * kRequests);
    EXPECT_EQ(pictures.load(), kClients * kRequests / 2);
    // The files had no names: nothing is left behind.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    std::filesystem::remove_all(folder);
}

}  // namespace tolvane_server::test
