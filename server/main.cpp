// tolvane-server: the sample server for development, demos and end-to-end tests.
#include <pthread.h>

#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

#include "Server.h"

namespace {

void usage() {
    std::cout << "usage: tolvane-server [--data DIR] [--seed demo|none] [--listen HOST:PORT]\n"
                 "                      [--cert FILE --key FILE] [--registration-code CODE] [--sms-code CODE]\n"
                 "                      [--body-cap BYTES] [--quiet] [--grant-role PHONE ROLE]\n"
                 "  --data DIR     data folder (default $XDG_DATA_HOME/tolvane-server)\n"
                 "  --seed demo    seed the demo school when the folder holds no data (the default for a new folder)\n"
                 "  --listen       address to listen on (default 127.0.0.1:0, 0 = any free port)\n"
                 "  --cert/--key   serve HTTPS with this certificate and key (PEM)\n"
                 "  --grant-role   give an account a role and exit: 0 parent, 1 teacher, 2 grade head,\n"
                 "                 3 principal, 4 counsellor, 5 head teacher (2-5 only this way)\n";
}

}  // namespace

int main(int argc, char** argv) {
    tolvane_server::Settings settings;
    std::string grantPhone;
    int grantRole = -1;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "tolvane-server: " << arg << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        try {
            if (arg == "--data") {
                settings.dataDir = value();
            } else if (arg == "--seed") {
                settings.seed = value();
                if (settings.seed != "demo" && settings.seed != "none") {
                    std::cerr << "tolvane-server: --seed takes demo or none\n";
                    return 2;
                }
            } else if (arg == "--listen") {
                std::string listen = value();
                auto colon = listen.rfind(':');
                if (colon == std::string::npos) {
                    std::cerr << "tolvane-server: --listen takes HOST:PORT\n";
                    return 2;
                }
                settings.host = listen.substr(0, colon);
                settings.port = std::stoi(listen.substr(colon + 1));
                if (settings.port < 0 || settings.port > 65535) throw std::out_of_range("port");
            } else if (arg == "--cert") {
                settings.certFile = value();
            } else if (arg == "--key") {
                settings.keyFile = value();
            } else if (arg == "--registration-code") {
                settings.registrationCode = value();
            } else if (arg == "--sms-code") {
                settings.smsCode = value();
            } else if (arg == "--body-cap") {
                settings.bodyCap = std::stoul(value());
            } else if (arg == "--grant-role") {
                grantPhone = value();
                grantRole = std::stoi(value());
            } else if (arg == "--quiet") {
                settings.quiet = true;
            } else if (arg == "--help" || arg == "-h") {
                usage();
                return 0;
            } else {
                std::cerr << "tolvane-server: unknown option " << arg << "\n";
                usage();
                return 2;
            }
        } catch (const std::exception&) {
            std::cerr << "tolvane-server: bad value for " << arg << "\n";
            return 2;
        }
    }
    if (settings.certFile.empty() != settings.keyFile.empty()) {
        std::cerr << "tolvane-server: --cert and --key go together\n";
        return 2;
    }
    // SIGINT and SIGTERM are taken by this thread alone (the server's threads inherit the
    // mask), so stopping runs outside any signal handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    try {
        tolvane_server::Server server(settings);
        if (grantRole >= 0 || !grantPhone.empty()) {
            std::cout << tolvane_server::grantRole(server.store(), grantPhone, grantRole) << "\n";
            return 0;
        }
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
