#include "core/APIClient.h"

#include <mutex>

#include "core/SessionStore.h"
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
        client = std::make_unique<APIClient>(std::move(settings));
    }
    return *client;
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
