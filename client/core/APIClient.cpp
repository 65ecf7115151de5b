#include "core/APIClient.h"

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ReplyEnvelope.h"
#include "core/SessionStore.h"
#include "foundation/AppHome.h"
#include "foundation/Config.h"
#include "foundation/RunLoop.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/EscapeKey.h"
#include "ui/Window.h"
#include "widgets/ProgressPrompt.h"

namespace {

std::mutex& clientMutex() {
    static std::mutex m;
    return m;
}

std::unique_ptr<APIClient>& instance() {
    static std::unique_ptr<APIClient> client;
    return client;
}

// The server's refusal of a token it no longer takes: it ended the session (a password reset
// or change elsewhere, a month unused, the oldest of too many devices).
constexpr const char* kSessionEndedCode = "10002";
constexpr const char* kSessionEndedText = "请重新登录";

// The token the request carries, when it carries one.
std::optional<std::string> sentToken(const net::HttpRequest& request) {
    std::optional<std::string> token;
    for (const auto& [name, value] : request.headers) {
        if (name == "accessToken") token = value;
    }
    if (token && token->empty()) token.reset();
    return token;
}

// The questions the ended session left over the window (a class to verify again, a draft to
// leave) lead into screens that need it: they go, as if cancelled, with the session. So do
// the other pieces it laid over the window with a way out (the campus post menu, a sheet, the
// meeting composer's date picker): left over the landing view, their choices opened the
// signed-in screens under it, and the tabs came back without their bar at the next sign-in.
void closeAlertsOfTheSession() {
    auto window = ui::Application::shared().keyWindow();
    if (!window) return;
    for (const auto& view : window->subviews()) {
        if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(view); alert && alert->isVisible())
            alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
    }
    // Front-most first, each offered its own way out once.
    const auto laid = window->subviews();
    for (auto it = laid.rbegin(); it != laid.rend(); ++it) {
        const auto& view = *it;
        if (view->superview() != window || view->isHidden() || view->alpha() <= 0) continue;
        if (auto* taker = dynamic_cast<ui::EscapeKeyTaker*>(view.get())) taker->escapeKeyPressed();
    }
}

// Ends the session when the server refuses the token the request carried. Only that token
// counts: a reply of a session that ended meanwhile, or of one signed in again since, leaves
// the present one alone.
void watchForEndedSession(const net::HttpRequest& request, net::HttpCallbacks& callbacks) {
    auto token = sentToken(request);
    if (!token) return;
    callbacks.success = [success = std::move(callbacks.success),
                         token = std::move(*token)](net::HttpResponse& response) {
        const foundation::Value& reply = response.json;
        const bool ended = reply["code"].isEqualToString(kSessionEndedCode);
        std::string message;
        if (ended) {
            message = ReplyEnvelope(reply).desc();
        }
        if (success) success(response);
        if (!ended) return;
        // After the screen heard its refusal, on a turn of its own: the logout cancels what is
        // still in flight, and this request has not finished until its block returned.
        foundation::dispatchAsyncMain([token, message] {
            if (SessionStore::accessToken() != token) return;
            closeAlertsOfTheSession();
            SessionStore::logout();
            // The screens the logout closes appear for a moment on their way out, and one may
            // ask again (the feed, about her classes that failed their check; the logout
            // leaves the former person's object as the current one).
            closeAlertsOfTheSession();
            widgets::ProgressPrompt::showWarning(message.empty() ? kSessionEndedText : message);
        });
    };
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
    watchForEndedSession(request, callbacks);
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
    watchForEndedSession(request, callbacks);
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
