#pragma once
// The set-up of the circle composers' tests: the photo fixture with the stub server as the
// client's server, and what a composer tells the circle page and the circles tab, in order
// ("list", "main:YES" or "main:NO").

#include <string>
#include <vector>

#include "core/NotificationNames.h"
#include "foundation/NotificationCenter.h"
#include "tests/sharing/PhotoFixture.h"
#include "tests/support/StubServer.h"

namespace circletest {

class CircleComposerTest : public phototest::PhotoTest {
  protected:
    CircleComposerTest() {
        tolvane::test::useServerBase(server.baseUrl());
        auto& center = foundation::NotificationCenter::defaultCenter();
        tokens.push_back(center.addObserver(NOTI_CIRCLE_LISTVIEW_REFRESH,
                                            [this](const foundation::Notification&) { said.push_back("list"); }));
        tokens.push_back(center.addObserver(NOTI_CIRCLE_MAINVIEW_REFRESH, [this](const foundation::Notification& n) {
            said.push_back(n.object.boolValue() ? "main:YES" : "main:NO");
        }));
    }

    tolvane::test::StubServer server;
    std::vector<std::string> said;
    std::vector<foundation::ObserverToken> tokens;
};

}  // namespace circletest
