// The one way a screen sends a request: the spinner shows while it runs and goes however it
// ends, the envelope is checked once (a refusal's text is shown), and a reply that comes
// after the screen has closed reaches the caller only when the caller asked for it.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "foundation/RunLoop.h"
#include "kit/Paging.h"
#include "kit/QVAFViewController.h"
#include "kit/ScreenRequest.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/HostileReplies.h"
#include "tests/support/StubServer.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using foundation::Value;
using tolvane::test::StubReply;

// Sees the work other threads hand to the main loop: the transfer thread hands each
// request's end over that way, once (no progress is asked for here). Installed as the
// loop's waiter, which only run() sleeps on; the tests pump with runUntil instead.
class ScreenRequestHandOvers : public foundation::RunLoop::Waiter {
  public:
    ScreenRequestHandOvers() { foundation::RunLoop::main().setWaiter(this); }
    ~ScreenRequestHandOvers() override { foundation::RunLoop::main().setWaiter(nullptr); }
    ScreenRequestHandOvers(const ScreenRequestHandOvers&) = delete;
    ScreenRequestHandOvers& operator=(const ScreenRequestHandOvers&) = delete;

    void wait(std::optional<double> seconds) override {
        std::unique_lock lock(mutex_);
        const std::size_t seen = woken_;
        const auto woken = [&] { return woken_ != seen; };
        if (seconds) changed_.wait_for(lock, std::chrono::duration<double>(*seconds), woken);
        else changed_.wait(lock, woken);
    }
    void wake() override {
        {
            std::lock_guard lock(mutex_);
            ++woken_;
            if (std::this_thread::get_id() != loopThread_) ++fromOtherThreads_;
        }
        changed_.notify_all();
    }
    // Waits (real time, the main loop left alone) until other threads have handed over `n`
    // pieces of work since the test began; false on time-out.
    bool waitFor(std::size_t n, double realSecondsCap = 10) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(realSecondsCap),
                                 [&] { return fromOtherThreads_ >= n; });
    }

  private:
    const std::thread::id loopThread_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t woken_ = 0;
    std::size_t fromOtherThreads_ = 0;
};

class ScreenRequestTest : public tolvane::test::AppScreenTest {
  protected:
    ScreenRequestTest() { tolvane::test::useServerBase(server.baseUrl()); }

    void answer(const std::string& method, const std::string& path, const std::string& json) {
        server.on(method, path, StubReply::json(foundation::parseJson(json)));
    }
    // Waits until the `n`th request's end is waiting on the main loop, then lets it be
    // handled: a reply that is not heard is then known to have been dropped, not late.
    void awaitReply(std::size_t n) {
        ASSERT_TRUE(handOvers.waitFor(n));
        drain();
    }
    bool spinnerShows(const std::shared_ptr<ui::ViewController>& screen) {
        auto p = widgets::ProgressPrompt::promptForView(*screen->view());
        return p && p->isVisible();
    }

    ScreenRequestHandOvers handOvers;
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
        {"refusal", R"({"code":"10003","desc":"没有权限"})", false, "refusal", "没有权限"},
        {"quiet refusal", R"({"code":"10003","desc":"没有权限"})", true, "refusal", ""},
        {"a number is no success code", R"({"code":0,"desc":"x"})", false, "refusal", "x"},
        {"no dictionary", "[1]", false, "failure", "不可用的返回数据格式，请联系开发人员!"},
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

// A reply that is not what was asked ends in the failure block on either road, with the app's
// words for it: a refusal nobody takes, a reply that is no envelope (and, on the engine's road,
// one that is a dictionary without a code), a success without what the load wants, a failed
// transfer. Whatever was shown has words, and never the transport's.
TEST_F(ScreenRequestTest, AReplyThatIsNotWhatWasAskedFailsInTheAppsWordsOnEitherRoad) {
    using Kind = ScreenRequest::Failure::Kind;
    const std::string malformed = QVAFViewController::kMalformedReplyTitle;
    const std::string failed = QVAFViewController::kFailureTitle;
    struct Expected {
        Kind kind;
        std::string words;
        bool told;
    };
    // The kit's road takes only a dictionary with `code` and `desc` as an envelope.
    const auto expected = [&](const std::string& name, bool kitRoad) -> Expected {
        if (name == "a 500") return {Kind::Transfer, failed, kitRoad};
        if (name == "refused with a numeric code and no desc" && !kitRoad)
            return {Kind::Refused, "服务器错误代码:10001", true};
        return {Kind::NoEnvelope, malformed, true};
    };
    auto replies = tolvane::test::hostileReplies();
    replies.push_back({"a success without the list", StubReply::text(R"({"code":"00000","desc":"","list":{}})")});
    std::size_t sent = 0;
    for (const bool kitRoad : {false, true}) {
        for (const auto& hostile : replies) {
            SCOPED_TRACE(std::string(kitRoad ? "kit road, " : "engine road, ") + hostile.name);
            widgets::test::ProgressPromptAccess::resetAppPrompts();
            const std::string path = "/load" + std::to_string(sent) + ".do";
            server.on("GET", path, hostile.reply);
            std::shared_ptr<ui::ViewController> screen;
            if (kitRoad) screen = QVViewController::controller<QVAFViewController>();
            else screen = ui::make<ui::ViewController>();
            show(screen);
            bool succeeded = false;
            std::optional<ScreenRequest::Failure> failure;
            ScreenRequest::get(path.substr(1))
                .wantsList("list")
                .onFailure([&](const ScreenRequest::Failure& f) { failure = f; })
                .send(*screen, [&](ReplyEnvelope&) { succeeded = true; });
            awaitReply(++sent);
            EXPECT_FALSE(succeeded);
            ASSERT_TRUE(failure);
            const Expected want = expected(hostile.name, kitRoad);
            EXPECT_EQ(failure->kind, want.kind);
            EXPECT_EQ(failure->words, want.words);
            EXPECT_EQ(failure->told, want.told);
            EXPECT_FALSE(failure->saysNothing());
            failure->tellUntold();
            if (!kitRoad) {
                const auto* last = widgets::ProgressPrompt::lastAppPrompt();
                EXPECT_EQ(last ? last->text : std::string(), want.words) << "the engine's road says it once";
            }
            EXPECT_EQ(tolvane::test::wordlessOrTransportPrompts(), std::vector<std::string>{});
        }
    }
}

// A request no screen waits on (a badge's count) says nothing of a reply that is no envelope on
// the engine's road, which does not look into replies; its failure block still hears it. The
// same reply to a screen's own load is told.
TEST_F(ScreenRequestTest, ARequestNoScreenWaitsOnSaysNothingOfAMalformedReply) {
    auto screen = ui::make<ui::ViewController>();
    show(screen);
    std::size_t sent = 0;
    for (const auto& hostile : tolvane::test::hostileReplies()) {
        const std::string name = hostile.name;
        if (name == "a 500" || name.starts_with("refused")) continue;
        for (const bool unwaited : {true, false}) {
            SCOPED_TRACE(name + (unwaited ? ", unwaited" : ", the screen's own"));
            widgets::test::ProgressPromptAccess::resetAppPrompts();
            const std::string path = "/count" + std::to_string(sent) + ".do";
            server.on("GET", path, hostile.reply);
            std::optional<ScreenRequest::Failure> failure;
            auto request = ScreenRequest::get(path.substr(1));
            if (unwaited) request.unwaited();
            request.onFailure([&](const ScreenRequest::Failure& f) { failure = f; }).send(*screen, [](ReplyEnvelope&) {
            });
            awaitReply(++sent);
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->kind, ScreenRequest::Failure::Kind::NoEnvelope);
            const auto& prompts = widgets::ProgressPrompt::appPromptLog();
            if (unwaited) {
                EXPECT_TRUE(prompts.empty());
            } else {
                ASSERT_EQ(prompts.size(), 1u);
                EXPECT_EQ(prompts[0].text, QVAFViewController::kMalformedReplyTitle);
            }
        }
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

// A logout cancels what is on its way; a reply that was already in, waiting for the main
// loop, must still not reach the ended session's screen: it ends as a failure of its own kind.
TEST_F(ScreenRequestTest, AReplyAlreadyInWhenTheSessionEndsIsNeverHeard) {
    answer("GET", "/probe.do", R"({"code":"00000"})");
    auto screen = ui::make<ui::ViewController>();
    show(screen);
    std::optional<ScreenRequest::Failure::Kind> failed;
    bool heard = false;
    ScreenRequest::get("probe.do")
        .onFailure([&](const ScreenRequest::Failure& failure) { failed = failure.kind; })
        .send(*screen, [&](ReplyEnvelope&) { heard = true; });
    // Nothing pumps the main loop meanwhile, so once handed over the reply waits there.
    ASSERT_TRUE(handOvers.waitFor(1));
    SessionStore::logout();
    ASSERT_TRUE(pump([&] { return heard || failed.has_value(); }));
    EXPECT_FALSE(heard);
    EXPECT_EQ(failed, ScreenRequest::Failure::Kind::SessionEnded);
}

// A screen that works on a list off the main loop is handed only a success's list: its text as
// it stands in the reply, and its tree, whose rows the worker may take. A refusal, a success
// without the list, or a reply broken anywhere (even after the list) hands neither over.
TEST_F(ScreenRequestTest, AListIsHandedOffTheMainLoopOnlyFromASuccess) {
    struct Case {
        const char* name;
        std::string body;
        std::optional<std::string> listText;  // what the text reader is lent, if anything
        const char* outcome;
    };
    const std::string rows = R"([{"id":1}, {"id":2}])";
    const Case cases[] = {
        {"success", R"({"code":"00000","status":)" + rows + "}", rows, "success"},
        {"refusal", R"({"code":"10003","desc":"不行","status":)" + rows + "}", std::nullopt, "refusal"},
        {"success without the list", R"({"code":"00000","status":{"id":1}})", std::nullopt, "failure"},
        {"success with no payload", R"({"code":"00000"})", std::nullopt, "failure"},
        {"broken after the list", R"({"code":"00000","status":)" + rows + R"(,"desc":tru})", std::nullopt, "failure"},
        // The code and the list as the envelope reads them, however spelled.
        {"success code spelled with escapes", R"({"code":"0000\u0030","st\u0061tus":)" + rows + "}", rows, "success"},
        {"success code overridden later", R"({"code":"00000","status":)" + rows + R"(,"c\u006fde":"10003"})",
         std::nullopt, "refusal"},
        // Broken where only a full reading sees it.
        {"lone surrogate after the list", R"({"code":"00000","status":)" + rows + R"(,"desc":"\ud83d"})", std::nullopt,
         "failure"},
        {"UTF-8 cut by an escape after the list",
         R"({"code":"00000","status":)" + rows + ",\"desc\":\"\xe4\xb8\\n\xad\"}", std::nullopt, "failure"},
        {"nesting too deep after the list",
         R"({"code":"00000","status":)" + rows + R"(,"x":)" + std::string(64, '[') + std::string(64, ']') + "}",
         std::nullopt, "failure"},
        {"an ideographic space after the reply", R"({"code":"00000","status":)" + rows + "}\xe3\x80\x80", std::nullopt,
         "failure"},
        {"a NUL after the reply", R"({"code":"00000","status":)" + rows + std::string("}\0", 2), std::nullopt,
         "failure"},
    };
    std::size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = "/list" + std::to_string(sent) + ".do";
        server.on("GET", path, StubReply::text(c.body, 200, "application/json"));
        auto screen = ui::make<ui::ViewController>();
        show(screen);
        std::optional<std::string> lent;
        std::optional<std::size_t> worked;
        std::string outcome;
        Value leftInTheReply;
        ScreenRequest::get(path.substr(1))
            .quietRefusal()
            .onRefusal([&](const ReplyEnvelope&) { outcome += "refusal"; })
            .onFailure([&] { outcome += "failure"; })
            .sendForList(
                *screen, "status", [&](std::string_view list) { lent = std::string(list); },
                [&](Value& list) { worked = std::exchange(list, Value()).count(); },
                [&](ReplyEnvelope& reply) {
                    outcome += "success";
                    leftInTheReply = reply.payload("status");
                });
        awaitReply(++sent);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(lent, c.listText);
        EXPECT_EQ(worked, c.listText ? std::optional<std::size_t>(2) : std::nullopt);
        if (c.listText) {
            EXPECT_TRUE(leftInTheReply.isNil()) << "the rows taken are the worker's";
        }
    }
}

// A list's text is read while the session it was sent in holds: a logout that comes while a
// screen's reader is storing it waits until the reader is done, so nothing of the ended
// session is stored after the logout.
TEST_F(ScreenRequestTest, ALogoutWaitsForAListTextBeingReadForItsSession) {
    server.on("GET", "/list.do", StubReply::text(R"({"code":"00000","status":[{"id":1}]})", 200, "application/json"));
    auto screen = ui::make<ui::ViewController>();
    show(screen);
    std::mutex mutex;
    std::condition_variable changed;
    bool reading = false;
    bool read = false;
    bool loggedOut = false;
    bool logoutSeenWhileReading = false;
    std::optional<ScreenRequest::Failure::Kind> failed;
    ScreenRequest::get("list.do")
        .onFailure([&](const ScreenRequest::Failure& failure) { failed = failure.kind; })
        .sendForList(
            *screen, "status",
            [&](std::string_view) {
                std::unique_lock lock(mutex);
                reading = true;
                changed.notify_all();
                // Long enough for a logout that does not wait to have come back meanwhile.
                logoutSeenWhileReading =
                    changed.wait_for(lock, std::chrono::milliseconds(500), [&] { return loggedOut; });
                read = true;
            },
            nullptr, [](ReplyEnvelope&) {});
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return reading; }));
    }
    SessionStore::logout();
    bool readBeforeTheLogoutEnded = false;
    {
        std::lock_guard lock(mutex);
        readBeforeTheLogoutEnded = read;
        loggedOut = true;
    }
    changed.notify_all();
    awaitReply(1);
    EXPECT_TRUE(readBeforeTheLogoutEnded) << "the logout waited for the reader";
    EXPECT_FALSE(logoutSeenWhileReading);
    EXPECT_EQ(failed, ScreenRequest::Failure::Kind::SessionEnded) << "the ended session hears no success";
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
}

// An entry of a paged list: what tells it apart, and which entry it is.
struct ListedEntry {
    Value id;
    std::string name;
};

// A page that repeats what is shown shows it once: the entry shown first stays, in its place
// and as it came, and an entry without an id to tell it apart by is shown whatever came before.
TEST(ShownIdsTest, AnAppendedEntryWhoseIdIsShownAlreadyIsNotShownAgain) {
    struct Case {
        const char* name;
        std::vector<std::pair<Value, std::string>> shown, page;
        std::vector<std::string> after;  // the names shown after the page
    };
    const Value none;
    const Case cases[] = {
        {"a page that begins with the last three of the one before",
         {{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}},
         {{"2", "b2"}, {"3", "c2"}, {"4", "d2"}, {"5", "e"}, {"6", "f"}},
         {"a", "b", "c", "d", "e", "f"}},
        {"a page of nothing but repeats", {{"1", "a"}, {"2", "b"}}, {{"2", "b2"}, {"1", "a2"}}, {"a", "b"}},
        {"one id twice inside a page", {{"1", "a"}}, {{"2", "b"}, {"3", "c"}, {"2", "b2"}}, {"a", "b", "c"}},
        {"a number and its text are one id",
         {{Value(7), "a"}},
         {{"7", "a2"}, {Value(8), "b"}, {"8", "b2"}},
         {"a", "b"}},
        {"an id padded with white space or characters drawn as nothing",
         {{"20", "a"}, {"19", "b"}},
         {{" 20", "a2"}, {"19\u200b", "b2"}, {"18 ", "c"}, {"18", "c2"}},
         {"a", "b", "c"}},
        {"entries without an id",
         {{none, "a"}, {Value(""), "b"}},
         {{none, "c"},
          {Value(""), "d"},
          {Value(" \u200b"), "e"},
          {Value(foundation::Dictionary{}), "f"},
          {Value(true), "g"},
          {Value::null(), "h"}},
         {"a", "b", "c", "d", "e", "f", "g", "h"}},
        {"a first page", {}, {{"1", "a"}, {"1", "a2"}, {"2", "b"}}, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<ListedEntry>> shown, page;
        for (const auto& [id, name] : c.shown) shown.push_back(std::make_shared<ListedEntry>(ListedEntry{id, name}));
        for (const auto& [id, name] : c.page) page.push_back(std::make_shared<ListedEntry>(ListedEntry{id, name}));
        const auto before = shown;
        const std::size_t added = appendUnshown(shown, page, &ListedEntry::id);
        std::vector<std::string> names;
        for (const auto& entry : shown) names.push_back(entry->name);
        EXPECT_EQ(names, c.after);
        EXPECT_EQ(added, shown.size() - before.size());
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(shown[i], before[i]) << "a shown entry stays as it was";
    }
}

// A list that keeps its ids beside its entries (the chat, which grows long) asks the same rule.
TEST(ShownIdsTest, HeldIdsAdmitEachIdOnceUntilCleared) {
    ShownIds ids;
    EXPECT_TRUE(ids.admit(Value("m1")));
    EXPECT_FALSE(ids.admit(Value("m1")));
    EXPECT_TRUE(ids.admit(Value()));
    EXPECT_TRUE(ids.admit(Value()));
    ids.clear();
    EXPECT_TRUE(ids.admit(Value("m1")));
}

}  // namespace
