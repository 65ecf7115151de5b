#pragma once
// What the me tab's tests share: a stub server the app talks to, a signed-in user stored as
// a sign-in stores it, waiting for the page's requests and their replies, and listening
// for notifications.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "net/NetworkActivity.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/StubServer.h"
#include "ui/View.h"
#include "widgets/ProgressPrompt.h"

namespace me_test {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::StubReply;

struct Heard {
    explicit Heard(const char* name)
        : token(foundation::NotificationCenter::defaultCenter().addObserver(
              name, [this](const foundation::Notification& note) { objects.push_back(note.object); })) {}
    std::vector<Value> objects;
    foundation::ObserverToken token;
};

class MeScreenTest : public tolvane::test::AppScreenTest {
  protected:
    MeScreenTest() { tolvane::test::useServerBase(server.baseUrl()); }

    // Stores `userJson` as the signed-in user (the raw dictionary and a token).
    static void signIn(const std::string& userJson) {
        foundation::UserDefaults::standard().setObject(SessionStore::kCurrentUserKey, parseJson(userJson));
        SessionStore::setAccessToken("token-1");
    }
    void answer(const std::string& method, const std::string& path, const std::string& json) {
        server.on(method, path, StubReply::json(parseJson(json)));
    }
    // Waits until `n` requests reached the server, then until no spinner shows over `host`
    // and the loop is idle.
    void awaitRequests(std::size_t n, const std::shared_ptr<ui::View>& host) {
        // Some requests go out only once an earlier reply was handled on the main loop.
        ASSERT_TRUE(pump([&] { return server.requestCount() >= n; }));
        pump([&] {
            auto prompt = host ? widgets::ProgressPrompt::promptForView(*host) : nullptr;
            return !(prompt && prompt->isVisible()) && server.requestCount() >= n;
        });
        // Replies without a spinner of their own (the status list) are handled when no request
        // is left under way.
        ASSERT_TRUE(pump([] { return net::NetworkActivity::shared().count() == 0; }));
        settle();
    }

    tolvane::test::StubServer server;
};

}  // namespace me_test
