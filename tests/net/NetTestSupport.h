#pragma once
// Shared by the net tests: a stub server with a client on it, and a recorder of how a
// request ended.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "foundation/RunLoop.h"
#include "net/HttpClient.h"
#include "tests/support/StubServer.h"
#include "tests/support/TestFixture.h"

namespace tolvane::test {

struct Outcome {
    std::optional<net::HttpResponse> response;
    std::optional<foundation::Error> error;
    int calls = 0;
    std::thread::id thread;
    bool done() const { return calls > 0; }
};

inline net::HttpCallbacks record(const std::shared_ptr<Outcome>& outcome) {
    net::HttpCallbacks callbacks;
    callbacks.success = [outcome](const net::HttpResponse& r) {
        outcome->response = r;
        ++outcome->calls;
        outcome->thread = std::this_thread::get_id();
    };
    callbacks.failure = [outcome](const foundation::Error& e) {
        outcome->error = e;
        ++outcome->calls;
        outcome->thread = std::this_thread::get_id();
    };
    return callbacks;
}

inline std::string text(const foundation::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A loopback port that nothing listens on.
inline int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

class NetTest : public TolvaneTest {
  protected:
    // On a loaded machine a transfer, a spill file or a decode can take many times what it
    // takes on an idle one: a network test waits this long for what it asserts before it gives
    // up (a test that passes waits only as long as the event takes).
    static constexpr double kPatience = 120;
    bool pump(const std::function<bool()>& done, double realSecondsCap = kPatience) {
        return TolvaneTest::pump(done, realSecondsCap);
    }
    bool pumpWithBackground(const std::function<bool()>& done, double realSecondsCap = kPatience) {
        return TolvaneTest::pumpWithBackground(done, realSecondsCap);
    }

    std::shared_ptr<Outcome> send(net::HttpRequest request, net::HttpCallbacks extra = {}) {
        auto outcome = std::make_shared<Outcome>();
        auto callbacks = record(outcome);
        callbacks.uploadProgress = std::move(extra.uploadProgress);
        callbacks.downloadProgress = std::move(extra.downloadProgress);
        client->send(std::move(request), std::move(callbacks));
        EXPECT_TRUE(pump([&] { return outcome->done(); }));
        return outcome;
    }

    StubServer server;
    std::unique_ptr<net::HttpClient> client =
        std::make_unique<net::HttpClient>(net::HttpClient::Settings{.baseUrl = server.baseUrl()});
};

}  // namespace tolvane::test
