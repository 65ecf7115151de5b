// The transport's own threads at work together: bodies that outgrow memory wait in files and
// come back whole to the worker that answers them, large answers that pass their address's
// part of memory are sent from files, and the pictures' lane takes turns between senders,
// with many clients at once.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>

#include <atomic>
#include <filesystem>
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

}  // namespace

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
