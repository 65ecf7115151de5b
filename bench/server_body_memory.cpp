// What large bodies leave behind in the sample server: eight requests at once, each from an
// address of its own with a body just under the cap (one long text, as a post's body would
// bring it), sent to an ordinary route that reads and parses it. Printed: the resident size
// above the idle server's while they run (the high-water mark) and once they have all been
// answered, for each of five rounds. Target: what stays after a round is at most 16 MiB above
// the idle server's (the bodies' memory goes back to the system, not kept on the workers'
// heaps for the next stranger's turn).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Server.h"
#include "bench/BenchSupport.h"

namespace {

using tolvane_server::Server;
using tolvane_server::Settings;

constexpr int kSenders = 8;
constexpr int kRounds = 5;
constexpr double kMiB = 1024.0 * 1024.0;

// Sends one request from 127.0.0.`host` and reads until the server closes.
void post(int port, int host, const std::string& request) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in own{};
    own.sin_family = AF_INET;
    own.sin_addr.s_addr = htonl(INADDR_LOOPBACK + static_cast<uint32_t>(host - 1));
    bind(fd, reinterpret_cast<sockaddr*>(&own), sizeof own);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
    for (size_t sent = 0; sent < request.size();) {
        ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    char buffer[4096];
    while (recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    close(fd);
}

}  // namespace

int main() {
    Settings settings;
    settings.dataDir = bench::benchDir() / "server";
    settings.seed = "demo";
    settings.quiet = true;
    Server server(settings);
    int port = server.start();
    if (port == 0) std::abort();

    std::string body = R"({"topicId":"1","parentId":"","content":")";
    body += std::string(settings.bodyCap - body.size() - 2, 'x') + "\"}";
    std::string request =
        "POST /topic/reply.do HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        "Connection: close\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    post(port, 2, "GET /user/myInfo.do HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    double idle = bench::statusBytes("VmRSS");
    std::printf("idle server: %.1f MiB resident; %d bodies of %.1f MiB at once, from %d addresses\n", idle / kMiB,
                kSenders, static_cast<double>(body.size()) / kMiB, kSenders);

    std::vector<double> peaks, kept;
    for (int round = 0; round < kRounds; ++round) {
        bench::resetPeak();
        std::vector<std::thread> senders;
        for (int i = 0; i < kSenders; ++i) senders.emplace_back([&, i] { post(port, 10 + i, request); });
        for (auto& t : senders) t.join();
        // The memory goes back once the last request has ended; a moment for that.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        peaks.push_back((bench::statusBytes("VmHWM") - idle) / kMiB);
        kept.push_back((bench::statusBytes("VmRSS") - idle) / kMiB);
        std::printf("  round %d: peak %+.1f MiB, after %+.1f MiB\n", round + 1, peaks.back(), kept.back());
    }
    server.stop();
    std::filesystem::remove_all(bench::benchDir());
    double after = bench::median(kept);
    std::printf("resident above the idle server after a round (MiB): %.1f (rounds %.1f..%.1f) (target <= 16)\n", after,
                bench::minOf(kept), bench::maxOf(kept));
    std::printf("resident above the idle server at the peak (MiB): %.1f (rounds %.1f..%.1f)\n", bench::median(peaks),
                bench::minOf(peaks), bench::maxOf(peaks));
    std::printf("target met: %s\n", after <= 16 ? "yes" : "no");
    return 0;
}
