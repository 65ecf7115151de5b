// The operator's command line: the staff roles are given by whoever runs the server.
#include <unistd.h>

#include <sstream>
#include <thread>

#include "CommandLine.h"
#include "DataFolder.h"
#include "ServerFixture.h"

namespace tolvane_server::test {

TEST_F(ServerTest, TheOperatorGivesStaffRolesFromTheCommandLine) {
    const std::string phone = "13612345000";
    ASSERT_EQ(code(post("user/password/set.do",
                        {{"phone", phone}, {"validCode", "1234"}, {"password", "abc123"}, {"role", 1}})),
              "00000");
    auto run = [&](std::vector<std::string> args, int status, const std::string& says) {
        args.insert(args.begin(), {"--data", dir.string(), "--quiet"});
        CommandLine line;
        std::ostringstream out, err;
        auto exit = followCommandLine(args, line, out, err);
        std::string said = out.str() + err.str();
        EXPECT_EQ(exit.value_or(-1), status) << said;
        EXPECT_NE(said.find(says), std::string::npos) << said;
    };
    // While a server holds the folder, the command refuses and says why.
    run({"--grant-role", phone, "3"}, 1, "another tolvane-server");
    server.reset();
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    const Case refused[] = {
        {"no role", {"--grant-role", phone}, 2, "needs a value"},
        {"a role that is no number", {"--grant-role", phone, "3x"}, 2, "bad value"},
        {"a role beyond 5", {"--grant-role", phone, "9"}, 1, "0 to 5"},
        {"an unknown phone", {"--grant-role", "13000000000", "3"}, 1, "13000000000"},
    };
    for (auto& c : refused) {
        SCOPED_TRACE(c.what);
        run(c.args, c.status, c.says);
    }
    restart();
    EXPECT_EQ(get("user/myInfo.do", {}, login(phone, "abc123"))["user"]["role"], 1) << "nothing changed";
    server.reset();

    run({"--grant-role", phone, "3"}, 0, phone);
    restart();
    EXPECT_EQ(get("user/myInfo.do", {}, login(phone, "abc123"))["user"]["role"], 3);
}

// The operator refuses a class that waits for its school: it is gone for its maker too. A
// confirmed class, or an id that is no class, is not refused.
TEST_F(ServerTest, TheOperatorRefusesAWaitingClass) {
    std::string school = find("class", "name", "初一(3)班")["schoolId"];
    std::string maker = login(kOtherTeacher);
    json made = post("user/class/valid.do",
                     {{"schoolId", school}, {"grade", "9"}, {"index", "7"}, {"teacherPhone", "13612349000"}}, maker);
    ASSERT_EQ(made["flag"], 0) << made.dump();
    std::string waiting = made["classObjId"], confirmed = idOf("class", "name", "初一(3)班");
    server.reset();
    struct Case {
        const char* what;
        std::string id;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {"a confirmed class", confirmed, 1, "confirmed"},
        {"no class", "99999999", 1, "99999999"},
        {"the waiting class", waiting, 0, waiting},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        CommandLine line;
        std::ostringstream out, err;
        auto exit = followCommandLine({"--data", dir.string(), "--quiet", "--refuse-class", c.id}, line, out, err);
        EXPECT_EQ(exit.value_or(-1), c.status) << out.str() << err.str();
        EXPECT_NE((out.str() + err.str()).find(c.says), std::string::npos) << out.str() << err.str();
    }
    restart();
    EXPECT_FALSE(server->store().get("class", waiting).has_value());
    EXPECT_TRUE(server->store().get("class", confirmed).has_value());
    EXPECT_TRUE(get("user/myInfo.do", {}, maker)["user"]["classNew"].empty());
}

// The caps on connections and waiting bodies are the operator's to set.
TEST(ServerCommandLine, TheConnectionAndBodyCapsAreOptions) {
    CommandLine line;
    std::ostringstream out, err;
    EXPECT_FALSE(followCommandLine(
        {"--max-connections", "50", "--connections-per-address", "8", "--body-disk", "1000000"}, line, out, err));
    EXPECT_EQ(line.settings.maxConnections, 50);
    EXPECT_EQ(line.settings.connectionsPerAddress, 8);
    EXPECT_EQ(line.settings.bodyDiskPerAddress, 1000000u);
    for (const char* option : {"--max-connections", "--connections-per-address"}) {
        CommandLine bad;
        EXPECT_EQ(followCommandLine({option, "0"}, bad, out, err).value_or(-1), 2) << option;
    }
}

// A server started right after one was killed (kill -9) finds the folder locked until the
// kernel has torn the killed one down: it waits for that and then takes the folder, where it
// gave up at once and left the sign-ins sent to it unanswered.
TEST(DataFolderTest, AServerStartedRightAfterAKilledOneTakesTheFolderOnceItIsFree) {
    auto dir = std::filesystem::temp_directory_path() / ("tolvane-folder-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    int killed = lockDataFolder(dir);
    std::thread tornDown([killed] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        unlockDataFolder(killed);
    });
    int lock = -1;
    EXPECT_NO_THROW(lock = lockDataFolder(dir));
    tornDown.join();
    EXPECT_GE(lock, 0);
    unlockDataFolder(lock);
    std::filesystem::remove_all(dir);
}

}  // namespace tolvane_server::test
