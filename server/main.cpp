// tolvane-server: the sample server for development, demos and end-to-end tests.
#include <pthread.h>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Server.h"

int main(int argc, char** argv) {
    tolvane_server::CommandLine line;
    if (auto status = tolvane_server::followCommandLine({argv + 1, argv + argc}, line, std::cout, std::cerr)) {
        return *status;
    }
    const tolvane_server::Settings& settings = line.settings;
    // SIGINT and SIGTERM are taken by this thread alone (the server's threads inherit the
    // mask), so stopping runs outside any signal handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    try {
        tolvane_server::Server server(settings);
        if (server.start() == 0) {
            std::cerr << "tolvane-server: cannot listen on " << settings.host << ":" << settings.port << "\n";
            return 1;
        }
        std::cout << "data in " << server.settings().dataDir.string() << "\n";
        std::cout << "demo accounts (phone / password):\n";
        for (auto& account : tolvane_server::demoAccounts()) {
            std::cout << "  " << account.phone << " / " << account.password << "  " << account.who << "\n";
        }
        // The last line a script waits for: the address to point the client at.
        std::cout << "listening on " << server.baseUrl() << std::endl;
        int received = 0;
        sigwait(&stopSignals, &received);
        server.stop();
    } catch (const std::exception& error) {
        std::cerr << "tolvane-server: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
