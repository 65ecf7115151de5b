/*
 * Signs in to the seeded demo server over HTTP and checks the reply, the codes of refused requests
 * and, read straight from the store, the form passwords are kept in.
 */
#include "ServerFixture.h"

namespace tolvane_server::test {

TEST_F(ServerTest, LoginAnswersTheSelfRecordAndAnOpaqueToken) {
    json answer =
        post("user/login.do",
             {{"phone", kTeacher}, {"password", "demo1234"}, {"imei", "x"}, {"source", 1}, {"token", "abc&&1"}});
    // Stops here on a refused login, since turning a missing accessToken into a string below would
    // throw.
    ASSERT_EQ(answer["code"], "00000");
    EXPECT_TRUE(answer["desc"].is_string());
    std::string token = answer["accessToken"];
    EXPECT_GE(token.size(), 32u);  // at least 128 bits as hex
    json user = answer["user"];
    EXPECT_TRUE(user["uId"].is_string());
    EXPECT_EQ(user["role"], 1);
    // JSON comparison is strict about type: a number 1 would fail here, as a string "1" would for
    // role.
    EXPECT_EQ(user["isRegist"], "1");
    EXPECT_TRUE(user["classObj"].is_array());
    EXPECT_EQ(user["classObj"].size(), 2u);
    EXPECT_EQ(user["classNew"].size(), 1u);
    EXPECT_EQ(user["classFail"].size(), 1u);
    EXPECT_EQ(user["school"]["type"], "12");

    json again = get("user/myInfo.do", {}, token);
    ASSERT_EQ(again["code"], "00000");
    EXPECT_EQ(again["user"]["uId"], user["uId"]);
}

TEST_F(ServerTest, SignInFailuresAndMissingTokensAreRefusedInTheEnvelope) {
    struct Case {
        const char* what;
        json answer;
        const char* code;
    };
    // The requests run in order as the list is built. kTeacher fails only once, too few to be
    // slowed to 10005.
    std::vector<Case> cases = {
        {"wrong password", post("user/login.do", {{"phone", kTeacher}, {"password", "nope"}}), "10003"},
        {"unknown phone", post("user/login.do", {{"phone", "13000000000"}, {"password", "demo1234"}}), "10003"},
        {"no phone", post("user/login.do", {{"password", "demo1234"}}), "10001"},
        {"no token", get("user/myInfo.do"), "10002"},
        {"unknown token", get("user/myInfo.do", {}, "0123456789abcdef0123456789abcdef"), "10002"},
    };
    for (auto& c : cases) {
        // A non-200 reply has no code, so it compares as "" and the dump shows its status.
        EXPECT_EQ(c.answer.value("code", ""), c.code) << c.what << ": " << c.answer.dump();
        EXPECT_FALSE(c.answer.value("desc", "").empty()) << c.what;
    }
}

TEST_F(ServerTest, PasswordsAreStoredHashed) {
    auto users = server->store().all("user");
    ASSERT_FALSE(users.empty());
    for (auto& user : users) {
        std::string stored = user.value("pw", "");
        // rfind from position 0 matches only a prefix; a record without pw yields "" and fails.
        EXPECT_EQ(stored.rfind("pbkdf2-sha256$", 0), 0u);
        EXPECT_EQ(stored.find("demo1234"), std::string::npos);
    }
}

}  // namespace tolvane_server::test
