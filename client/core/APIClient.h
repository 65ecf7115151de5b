#pragma once
// The one HTTP client of the request roads, on the configured server base with the
// configured public-key pin (which applies over HTTPS). Paths are relative to the base
// ("user/myInfo.do"). The client itself carries no session header: every road puts the
// session headers on each request it sends (sessionHeaders), so nothing stale survives a
// logout or a road that ran before.

#include <memory>

#include "net/HttpClient.h"
#include "net/HttpRequest.h"

class APIClient : public net::HttpClient {
  public:
    explicit APIClient(Settings settings) : net::HttpClient(std::move(settings)) {}

    // Made on first use (thread-safe) from the configuration; tests get a new one after
    // the shared reset, which also picks up a changed server base.
    static APIClient& sharedClient();

    // The `accessToken` and `channel` headers from the stored session, as of now. Without
    // a stored token the engine road sends no `accessToken` at all; the screen road sends
    // it empty (emptyTokenWhenSignedOut).
    static net::HeaderList sessionHeaders(bool emptyTokenWhenSignedOut = false);
};
