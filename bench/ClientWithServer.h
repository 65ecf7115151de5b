#pragma once
// The surroundings of a benchmark that runs the whole client in its own process, as a person
// starts it: a temporary folder holding the app's home and a sample server of its own, the
// client's configuration pointed at that server, and the application launched with the app's
// delegate. Going out of scope ends the application, stops the server and removes the folder.

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "SampleServer.h"
#include "foundation/Config.h"
#include "services/UrlPolicy.h"
#include "shell/GGAppDelegate.h"
#include "ui/Application.h"

namespace bench {

class ClientWithServer {
  public:
    // Null, with the reason on standard error, when the folder or the server cannot be made.
    // `folderPrefix` names the temporary folder ("/tmp/<prefix>-XXXXXX").
    static std::unique_ptr<ClientWithServer> start(const std::string& folderPrefix) {
        std::string pattern = "/tmp/" + folderPrefix + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            return nullptr;
        }
        std::unique_ptr<ClientWithServer> run(new ClientWithServer(pattern));
        setenv("TOLVANE_HOME", (run->folder_ / "home").c_str(), 1);
        std::string error;
        run->server_ = app::SampleServer::start(app::SampleServer::findExecutable(), run->folder_ / "server", error);
        if (!run->server_) {
            std::fprintf(stderr, "the sample server did not start: %s\n", error.c_str());
            return nullptr;
        }
        setenv("TOLVANE_SERVER_BASE", run->server_->baseUrl().c_str(), 1);
        foundation::Config::reload();
        return run;
    }

    ~ClientWithServer() {
        if (launched_) ui::Application::shared().terminate();
        if (server_) server_->stop();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    ClientWithServer(const ClientWithServer&) = delete;
    ClientWithServer& operator=(const ClientWithServer&) = delete;

    // The demo teacher, who signs in.
    const app::DemoAccount& account() const { return server_->accounts().front(); }

    // Launches the application as the app's main() does (once a window is open, when it shows
    // in one).
    void launch() {
        auto& application = ui::Application::shared();
        application.setCanOpenURLPredicate(services::UrlPolicy::allows);
        application.setDelegate(GGAppDelegate::sharedDelegate());
        application.launch();
        launched_ = true;
    }

  private:
    explicit ClientWithServer(std::filesystem::path folder) : folder_(std::move(folder)) {}

    std::filesystem::path folder_;
    std::unique_ptr<app::SampleServer> server_;
    bool launched_ = false;
};

}  // namespace bench
