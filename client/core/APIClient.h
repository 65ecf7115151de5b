#pragma once
// The one HTTP client of the request roads, on the configured server base with the
// configured public-key pin (which applies over HTTPS). Paths are relative to the base
// ("user/myInfo.do"). The client itself carries no session header: every road puts the
// session headers on each request it sends (sessionHeaders), so nothing stale survives a
// logout or a road that ran before.

//
// Every request sent or prepared through it belongs to the session of the moment: logout
// ends those still in flight (cancelSessionRequests), and their failure blocks hear a
// cancelled failure (net::isCancelled).
//
// A reply that refuses the token a request carried as no longer taken (the server ended the
// session: a password reset, a month unused) signs the device out once the request's own
// block has run, while that token is still the stored one: the message shows over the app
// and the logout takes the person back to the landing view with its login, instead of
// leaving every screen refused and empty.

#include <memory>
#include <mutex>
#include <vector>

#include "net/HttpClient.h"
#include "net/HttpRequest.h"

class APIClient : public net::HttpClient {
  public:
    explicit APIClient(Settings settings) : net::HttpClient(std::move(settings)) {}

    // Made on first use (thread-safe) from the configuration; tests get a new one after
    // the shared reset, which also picks up a changed server base.
    static APIClient& sharedClient();

    // As the base client's, and remembered until they end so that logout can end them.
    // (They hide the base's on purpose: every road reaches them through APIClient.)
    std::shared_ptr<net::HttpTask> send(net::HttpRequest request, net::HttpCallbacks callbacks);
    foundation::Result<std::shared_ptr<net::HttpOperation>> prepare(net::HttpRequest request,
                                                                    net::HttpCallbacks callbacks);
    // Main loop. Cancels every request of the shared client that has not ended: a sent one
    // fails as cancelled unless its reply has already arrived, a prepared one that has not
    // started fails at once. Does nothing when there is no shared client.
    static void cancelSessionRequests();

    // The `accessToken` and `channel` headers from the stored session, as of now. Without
    // a stored token the engine road sends no `accessToken` at all; the screen road sends
    // it empty (emptyTokenWhenSignedOut).
    static net::HeaderList sessionHeaders(bool emptyTokenWhenSignedOut = false);

  private:
    void cancelInFlight();

    std::mutex inFlightMutex_;
    std::vector<std::weak_ptr<net::HttpTask>> tasks_;
    std::vector<std::weak_ptr<net::HttpOperation>> operations_;
};
