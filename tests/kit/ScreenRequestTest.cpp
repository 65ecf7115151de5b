// The one way a screen sends a request: the spinner shows while it runs and goes however it
// ends, the envelope is checked once (a refusal's text is shown), and a reply that comes
// after the screen has closed reaches the caller only when the caller asked for it.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "foundation/Json.h"
#include "kit/ScreenRequest.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/StubServer.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using foundation::Value;
using tolvane::test::StubReply;

class ScreenRequestTest : public tolvane::test::AppScreenTest {
  protected:
    ScreenRequestTest() { tolvane::test::useServerBase(server.baseUrl()); }

    void answer(const std::string& method, const std::string& path, const std::string& json) {
        server.on(method, path, StubReply::json(foundation::parseJson(json)));
    }
    // Waits for the `n`th request and then for its reply to be handled on the main loop.
    void awaitReply(std::size_t n) {
        ASSERT_TRUE(pump([&] { return server.requestCount() >= n; }));
        pump([] { return false; }, 0.3);
    }
    bool spinnerShows(const std::shared_ptr<ui::ViewController>& screen) {
        auto p = widgets::ProgressPrompt::promptForView(*screen->view());
        return p && p->isVisible();
    }

    tolvane::test::StubServer server;
};

TEST_F(ScreenRequestTest, TheSpinnerCoversTheScreenUntilTheReplyIsHandedOn) {
    answer("POST", "/probe.do", R"({"code":"00000","n":7})");
    auto screen = ui::make<ui::ViewController>();
    show(screen);
    std::optional<Value> heard;
    bool spinnerWhenHeard = true;
    ScreenRequest::post("probe.do", Value(foundation::Dictionary{{"a", Value("1")}}))
        .spinner()
        .send(*screen, [&](ReplyEnvelope& reply) {
            heard = reply.reply();
            spinnerWhenHeard = spinnerShows(screen);
        });
    ASSERT_TRUE(spinnerShows(screen));
    awaitReply(1);
    ASSERT_TRUE(heard);
    EXPECT_EQ((*heard)["n"].integerValue(), 7);
    EXPECT_FALSE(spinnerWhenHeard);
    EXPECT_EQ(server.requests()[0].method, "POST");
    EXPECT_EQ(server.requests()[0].json["a"].description(), "1");
}

TEST_F(ScreenRequestTest, EachEndReachesItsOwnBlockAndARefusalShowsItsText) {
    struct Case {
        const char* name;
        const char* reply;
        bool quiet;
        const char* outcome;  // the block that hears it
        const char* warning;  // the prompt's text, "" for none
    };
    const Case cases[] = {
        {"success", R"({"code":"00000","desc":"ok"})", false, "success", ""},
        {"refusal", R"({"code":"10002","desc":"没有权限"})", false, "refusal", "没有权限"},
        {"quiet refusal", R"({"code":"10002","desc":"没有权限"})", true, "refusal", ""},
        {"a number is no success code", R"({"code":0,"desc":"x"})", false, "refusal", "x"},
        {"no dictionary", "[1]", false, "failure", ""},
    };
    std::size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = "/probe" + std::to_string(sent) + ".do";
        answer("GET", path, c.reply);
        auto screen = ui::make<ui::ViewController>();
        show(screen);
        std::string outcome;
        int ends = 0;
        auto request = ScreenRequest::get(path.substr(1));
        request.onRefusal([&](const ReplyEnvelope&) { outcome += "refusal"; })
            .onFailure([&] { outcome += "failure"; })
            .onEnd([&] { ++ends; });
        if (c.quiet) request.quietRefusal();
        request.send(*screen, [&](ReplyEnvelope&) { outcome += "success"; });
        awaitReply(++sent);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(ends, 1);
        const auto* last = widgets::ProgressPrompt::lastAppPrompt();
        EXPECT_EQ(last ? last->text : std::string(), c.warning);
        widgets::test::ProgressPromptAccess::resetAppPrompts();
    }
}

TEST_F(ScreenRequestTest, AReplyAfterTheScreenClosedIsHeardOnlyWhenAskedFor) {
    struct Case {
        const char* name;
        bool afterClose;
        const char* reply;
        bool heard;
    };
    const Case cases[] = {
        {"while the screen lives", false, R"({"code":"00000"})", false},
        {"after close", true, R"({"code":"00000"})", true},
        {"after close, but no dictionary", true, "[1]", false},
    };
    std::size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = "/probe" + std::to_string(sent) + ".do";
        answer("GET", path, c.reply);
        auto screen = ui::make<ui::ViewController>();
        bool heard = false;
        auto request = ScreenRequest::get(path.substr(1));
        if (c.afterClose) request.heardAfterClose();
        request.spinner().send(*screen, [&](ReplyEnvelope&) { heard = true; });
        screen.reset();
        awaitReply(++sent);
        EXPECT_EQ(heard, c.heard);
    }
}

TEST(PageCursorTest, FullPagesMoveOnAndAShortPageEndsTheList) {
    PageCursor cursor(20);
    EXPECT_EQ(cursor.next(), 1);
    cursor.arrived(20);
    EXPECT_EQ(cursor.next(), 2);
    EXPECT_FALSE(cursor.noMore());
    cursor.arrived(3);
    EXPECT_EQ(cursor.next(), 2);
    EXPECT_TRUE(cursor.noMore());
    cursor.reset();
    EXPECT_EQ(cursor.next(), 1);
    EXPECT_FALSE(cursor.noMore());

    const struct {
        std::size_t held;
        int page;
    } continuing[] = {{0, 1}, {19, 1}, {20, 2}, {41, 3}};
    for (const auto& c : continuing) EXPECT_EQ(PageCursor::pageAfter(c.held, 20), c.page) << c.held;
}

}  // namespace
