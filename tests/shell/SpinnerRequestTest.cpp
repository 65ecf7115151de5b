// Requests sent under a screen's spinner: the spinner shows while the request runs and goes
// with the reply, and a reply that comes after the screen has closed reaches the caller
// only when the caller asked for it.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "shell/SpinnerRequest.h"
#include "tests/me/MeFixture.h"

namespace {

using namespace me_test;

class SpinnerRequestTest : public MeScreenTest {
  protected:
    // Waits for the `n`th request and then for its reply to be handled on the main loop.
    void awaitReply(std::size_t n) {
        ASSERT_TRUE(pump([&] { return server.requestCount() >= n; }));
        pump([] { return false; }, 0.3);
    }
};

TEST_F(SpinnerRequestTest, TheSpinnerCoversTheScreenUntilTheReplyIsHandedOn) {
    answer("POST", "/probe.do", R"({"code":"00000","n":7})");
    auto screen = ui::make<ui::ViewController>();
    show(screen);
    std::optional<Value> heard;
    bool spinnerWhenHeard = true;
    sendUnderSpinner(*screen, SpinnerMethod::Post, "probe.do", Value(foundation::Dictionary{{"a", Value("1")}}),
                     [&](const Value& reply) {
                         heard = reply;
                         auto p = widgets::ProgressPrompt::promptForView(*screen->view());
                         spinnerWhenHeard = p && p->isVisible();
                     });
    auto prompt = widgets::ProgressPrompt::promptForView(*screen->view());
    ASSERT_TRUE(prompt && prompt->isVisible());
    awaitReply(1);
    ASSERT_TRUE(heard);
    EXPECT_EQ((*heard)["n"].integerValue(), 7);
    EXPECT_FALSE(spinnerWhenHeard);
    EXPECT_EQ(server.requests()[0].method, "POST");
    EXPECT_EQ(server.requests()[0].json["a"].description(), "1");
}

TEST_F(SpinnerRequestTest, AReplyAfterTheScreenClosedIsHeardOnlyWhenAskedFor) {
    struct Case {
        const char* name;
        SpinnerReply mode;
        const char* reply;
        bool heard;
    };
    const Case cases[] = {
        {"while the screen lives", SpinnerReply::WhileScreenLives, R"({"code":"00000"})", false},
        {"always", SpinnerReply::Always, R"({"code":"00000"})", true},
        {"always, but no dictionary", SpinnerReply::Always, "[1]", false},
    };
    std::size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = "/probe" + std::to_string(sent) + ".do";
        answer("GET", path, c.reply);
        auto screen = ui::make<ui::ViewController>();
        bool heard = false;
        sendUnderSpinner(
            *screen, SpinnerMethod::Get, path.substr(1), Value(), [&](const Value&) { heard = true; }, c.mode);
        screen.reset();
        awaitReply(++sent);
        EXPECT_EQ(heard, c.heard);
    }
}

}  // namespace
