#pragma once
// A test with a stub server that the client's request roads talk to: the configured server
// base points at it, so the shared client and relative image addresses reach it.

#include <string>

#include "foundation/AppHome.h"
#include "foundation/Config.h"
#include "foundation/Json.h"
#include "foundation/test/ConfigAccess.h"
#include "tests/support/StubServer.h"
#include "tests/support/TestFixture.h"

namespace tolvane::test {

class ServerTest : public TolvaneTest {
  protected:
    ServerTest() {
        const foundation::Value config{{"serverBase", server.baseUrl()}};
        foundation::writeFileAtomically(foundation::AppHome::root() / "config.json",
                                        foundation::toJson(config).value_or("{}"), 0600);
        foundation::test::ConfigAccess::reset();
    }

    RecordedRequest last() const {
        auto all = server.requests();
        return all.empty() ? RecordedRequest{} : all.back();
    }

    StubServer server;
};

}  // namespace tolvane::test
