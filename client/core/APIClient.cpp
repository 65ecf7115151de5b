#include "core/APIClient.h"

#include <mutex>
#include <utility>
#include <vector>

#include "core/SessionStore.h"
#include "foundation/AppHome.h"
#include "foundation/Config.h"
#include "foundation/RunLoop.h"

namespace {

std::mutex& clientMutex() {
    static std::mutex m;
    return m;
}

std::unique_ptr<APIClient>& instance() {
    static std::unique_ptr<APIClient> client;
    return client;
}

}  // namespace

APIClient& APIClient::sharedClient() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        foundation::registerTestReset([] {
            std::lock_guard lock(clientMutex());
            instance().reset();
        });
    });
    std::lock_guard lock(clientMutex());
    auto& client = instance();
    if (!client) {
        Settings settings;
        settings.baseUrl = foundation::Config::serverBase();
        settings.pinnedPublicKey = foundation::Config::publicKeyPin();
        // A reply's text read before its parse (the feed's cached page) waits in the app's
        // own caches, never in a shared folder.
        settings.spillFolder = foundation::AppHome::caches() / "tmp";
        client = std::make_unique<APIClient>(std::move(settings));
    }
    return *client;
}

std::shared_ptr<net::HttpTask> APIClient::send(net::HttpRequest request, net::HttpCallbacks callbacks) {
    auto task = net::HttpClient::send(std::move(request), std::move(callbacks));
    std::lock_guard lock(inFlightMutex_);
    // Ended ones are let go here, so the list stays as long as what is in flight.
    std::erase_if(tasks_, [](const std::weak_ptr<net::HttpTask>& t) {
        auto alive = t.lock();
        return !alive || alive->isFinished();
    });
    if (task && !task->isFinished()) tasks_.push_back(task);
    return task;
}

foundation::Result<std::shared_ptr<net::HttpOperation>> APIClient::prepare(net::HttpRequest request,
                                                                           net::HttpCallbacks callbacks) {
    auto operation = net::HttpClient::prepare(std::move(request), std::move(callbacks));
    std::lock_guard lock(inFlightMutex_);
    std::erase_if(operations_, [](const std::weak_ptr<net::HttpOperation>& o) {
        auto alive = o.lock();
        return !alive || alive->isFinished();
    });
    if (operation && *operation) operations_.push_back(*operation);
    return operation;
}

void APIClient::cancelSessionRequests() {
    APIClient* client = nullptr;
    {
        std::lock_guard lock(clientMutex());
        client = instance().get();
    }
    if (client) client->cancelInFlight();
}

void APIClient::cancelInFlight() {
    std::vector<std::weak_ptr<net::HttpTask>> tasks;
    std::vector<std::weak_ptr<net::HttpOperation>> operations;
    {
        std::lock_guard lock(inFlightMutex_);
        tasks.swap(tasks_);
        operations.swap(operations_);
    }
    // Outside the lock: a failure block that runs at once may send again.
    for (const auto& t : tasks)
        if (auto task = t.lock()) task->cancel();
    for (const auto& o : operations)
        if (auto operation = o.lock()) operation->cancel();
}

net::HeaderList APIClient::sessionHeaders(bool emptyTokenWhenSignedOut) {
    net::HeaderList headers;
    std::optional<std::string> token = SessionStore::accessToken();
    if (!token && emptyTokenWhenSignedOut) token = std::string();
    // An absent value also suppresses any header of that name the client might hold.
    headers.emplace_back("accessToken", std::move(token));
    headers.emplace_back("channel", foundation::Config::channel());
    return headers;
}
