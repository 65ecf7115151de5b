// The client starts the bundled sample server as its child: it must come up on a free
// port with the demo school, answer requests, and leave nothing running once stopped.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "SampleServer.h"
#include "foundation/Json.h"
#include "net/HttpClient.h"
#include "tests/e2e/EndToEndFixture.h"
#include "tests/support/TestFixture.h"

namespace {

namespace fs = std::filesystem;

class SampleServerTest : public tolvane::test::TolvaneTest {};

TEST_F(SampleServerTest, StartsWithTheDemoSchoolAndStopsCleanly) {
    // The build tree keeps the server beside the tests as it keeps it beside the client.
    const fs::path executable = app::SampleServer::findExecutable();
    ASSERT_FALSE(executable.empty());
    std::string error;
    auto server = app::SampleServer::start(executable, tempDir() / "server-data", error);
    ASSERT_TRUE(server) << error;
    EXPECT_TRUE(server->baseUrl().starts_with("http://127.0.0.1:")) << server->baseUrl();
    EXPECT_TRUE(server->baseUrl().ends_with("/"));
    ASSERT_FALSE(server->accounts().empty());
    EXPECT_EQ(server->accounts().front().phone, "13800000003");
    EXPECT_FALSE(server->accounts().front().password.empty());
    EXPECT_NE(server->accounts().front().who.find("teacher"), std::string::npos);

    // Its demo teacher can sign in.
    net::HttpRequest login;
    login.method = "POST";
    login.url = server->baseUrl() + "user/login.do";
    login.parameters = foundation::Value{{"phone", server->accounts().front().phone},
                                         {"password", server->accounts().front().password},
                                         {"imei", "e2e"},
                                         {"source", 1}};
    foundation::Value reply =
        tolvane::test::sendAndWait(std::move(login), [this](const std::function<bool()>& done) { return pump(done); });
    EXPECT_EQ(reply["code"], foundation::Value("00000")) << foundation::toJson(reply).value_or("?");
    EXPECT_TRUE(reply["accessToken"].isString());

    server->stop();
    server->stop();  // twice is harmless
    EXPECT_TRUE(fs::exists(tempDir() / "server-data"));
}

TEST_F(SampleServerTest, AnExecutableThatIsNotThereIsReported) {
    std::string error;
    auto server = app::SampleServer::start(tempDir() / "no-such-server", tempDir() / "data", error);
    EXPECT_FALSE(server);
    EXPECT_NE(error.find("ended before it listened"), std::string::npos) << error;
}

}  // namespace
