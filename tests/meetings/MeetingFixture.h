#pragma once
// What the meeting screens' tests share: the stub server the app talks to, a navigation
// stack to push the screens on, a signed-in user, and waiting for a path's requests and
// their replies.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/SessionStore.h"
#include "foundation/UserDefaults.h"
#include "foundation/Value.h"
#include "net/NetworkActivity.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/StubServer.h"

namespace meeting_test {

class MeetingScreenTest : public tolvane::test::AppScreenTest {
  protected:
    MeetingScreenTest() {
        tolvane::test::useServerBase(server.baseUrl());
        root = ui::make<ui::ViewController>();
        nav = showInNavigation(root);
    }

    // Stores the signed-in user as a sign-in stores it.
    static void signIn(const std::string& id, int role, const std::string& name) {
        foundation::Dictionary user{
            {"uId", foundation::Value(id)}, {"role", foundation::Value(role)}, {"name", foundation::Value(name)}};
        foundation::UserDefaults::standard().setObject(SessionStore::kCurrentUserKey, foundation::Value(user));
    }
    // Waits until `n` requests went to `path`, then until the reply was handled.
    void waitFor(const std::string& path, std::size_t n) {
        // The reply is read on the transfer thread and handled on the main loop, which on a
        // loaded machine may be long after the server has the request.
        ASSERT_TRUE(pump([&] {
            return server.requestsTo(path).size() >= n && net::NetworkActivity::shared().count() == 0;
        })) << path;
        settle();
    }

    tolvane::test::StubServer server;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<QVNavigationController> nav;
};

}  // namespace meeting_test
