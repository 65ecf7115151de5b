#pragma once
// A test with a stub server that the client's request roads talk to: the configured server
// base points at it, so the shared client and relative image addresses reach it.

#include <string>

#include "tests/support/StubServer.h"
#include "tests/support/TestFixture.h"

namespace tolvane::test {

class ServerTest : public TolvaneTest {
  protected:
    ServerTest() { useServerBase(server.baseUrl()); }

    StubServer server;
};

}  // namespace tolvane::test
