/*
 * Runs a request-sending screen against a local stub HTTP server, then its share functions against
 * a kit that records what was posted. A request test registers a reply, sends through the screen
 * and pumps the main loop until one of the caller's blocks has counted an answer. It then compares
 * three things that must agree: which block heard the reply, which prompt is up and whether the
 * screen still says it is requesting. Prompts move on a clock that the tests advance by hand, so
 * fades and expiries are stepped through rather than waited for. Several tests drop the screen
 * while work is under way and check that its blocks stay silent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/APIClient.h"
#include "core/APIEngine.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "foundation/RunLoop.h"
#include "kit/QVAFViewController.h"
#include "net/HttpClient.h"
#include "services/ShareContent.h"
#include "sharing/AGViewDelegate.h"
#include "sharing/ShareType.h"
#include "shell/ZJLaunchProgress.h"
#include "tests/sharing/ShareFixture.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/ReplyGate.h"
#include "tests/support/StubServer.h"
#include "ui/Image.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::Value;
using tolvane::test::RecordedRequest;
using tolvane::test::StubReply;
using widgets::ProgressPrompt;

// Advancing the clock by this much finishes the fade of a prompt that is already hiding, after
// which hud() is null.
constexpr double kFade = ProgressPrompt::kAnimationDuration;

// Turns the batch limit into a plain field, so one screen can run batches of different widths. The
// limit has to be set before queue is called.
class RequestScreen : public QVAFViewController {
  public:
    long maxConcurrent() const override { return limit; }
    long limit = 3;
};

// What the blocks of one request heard.
struct AFOutcome {
    // Counters rather than flags: a block that runs twice for one reply leaves 2 here and fails a
    // check for 1.
    int successes = 0;
    int failures = 0;
    Value reply;
    std::optional<foundation::Error> error;
    // True from the first answer on, whichever block gave it. A pump that ends on this has not
    // ruled out a second call, which is why some tests drain the loop before their last checks.
    bool done() const { return successes + failures > 0; }

    // The block keeps a plain pointer to this outcome, so the outcome must stay alive and in place
    // until the reply is in. The fixture's get() hands its outcome back by value once it has
    // pumped for the answer.
    QVAFViewController::SuccessBlock success() {
        return [this](const Value& r) {
            ++successes;
            reply = r;
        };
    }
    // Holds the same plain pointer as success(). The error is copied into the optional, so a test
    // can read its status and body after the request has ended.
    QVAFViewController::FailureBlock failure() {
        return [this](const foundation::Error& e) {
            ++failures;
            error = e;
        };
    }
};

class QVAFViewControllerTest : public tolvane::test::AppScreenTest {
  protected:
    // The client is pointed at the stub server before the screen exists, so whatever the screen
    // sends goes there. Showing the screen in a navigation stack gives it a loaded view, and with
    // it the prompt that the helpers below read.
    QVAFViewControllerTest() {
        tolvane::test::useServerBase(server.baseUrl());
        screen = QVViewController::controller<RequestScreen>();
        showInNavigation(screen);
    }

    // Null in two cases: the screen has no prompt object yet, or its last prompt has finished
    // fading. Tests use the second case to prove that a prompt is really gone.
    std::shared_ptr<ProgressPrompt> hud() const { return screen->promt() ? screen->promt()->hud() : nullptr; }
    // The title of the prompt on screen now, "" when none is up.
    std::string promptTitle() const {
        // A hud may exist without being visible; that counts as no title, so a check for the empty
        // title does not demand that the hud object is gone.
        auto h = hud();
        return h && h->isVisible() ? h->labelText() : std::string();
    }
    bool promptShowsErrorIcon() const {
        auto h = hud();
        // The three conditions belong together: the hud shows a custom view, that view is the
        // prompt's own image view, and the image in it is the error one. Without the last, another
        // picture in the same image view would pass for an error.
        return h && h->mode() == QVPromt::Mode::CustomView && h->customView() == screen->promt()->imageView() &&
               screen->promt()->imageView()->image() == screen->promt()->errorImage();
    }
    // Runs what is still queued on the main loop. Called after a pump has returned, it gives a
    // late hide, prompt or second block call the chance to happen before the test claims that it
    // did not.
    static void drain() { foundation::RunLoop::main().runUntilIdle(); }
    // Lets a 2-second prompt run out and fade.
    static void letPromptExpire() { advance(QVAFViewController::kPromtDuration + kFade); }

    // Sends and pumps until either block has answered, so it suits a reply the server can give
    // unaided. A request whose reply the test must first release has to go through screen->get
    // directly, or this would wait for a release that cannot come.
    AFOutcome get(const std::string& path, const Value& parameters = {}) {
        AFOutcome outcome;
        screen->get(path, parameters, outcome.success(), outcome.failure());
        EXPECT_TRUE(pump([&] { return outcome.done(); }));
        return outcome;
    }

    // Declared before screen, so it is running when the constructor asks for its address, and it
    // is destroyed after the fixture has let go of its reference to the screen.
    tolvane::test::StubServer server;
    std::shared_ptr<RequestScreen> screen;
};

// The dictionary is checked for its kind as well as its count, because a nil value is not yet a
// dictionary. The manager is compared by address: it must be the shared client itself and not a
// copy with the same settings.
TEST_F(QVAFViewControllerTest, StartsIdleWithAnEmptyDictionary) {
    EXPECT_FALSE(screen->isRequesting());
    EXPECT_TRUE(screen->kQVDictionary().isDictionary());
    EXPECT_EQ(screen->kQVDictionary().count(), 0u);
    EXPECT_EQ(&QVAFViewController::manager(), &APIClient::sharedClient());
}

// One outcome listens to all the single requests, so a call from whichever of them would show up
// in it. No reply is registered on the server because none of these may reach it.
TEST_F(QVAFViewControllerTest, OfflineEveryRoadShowsTheWarningAndSendsNothing) {
    setNetworkReachable(false);
    AFOutcome outcome;
    bool bodyAsked = false;
    bool batchHeard = false;
    screen->get("a.do", {}, outcome.success(), outcome.failure());
    screen->post("a.do", {}, outcome.success(), outcome.failure());
    screen->put("a.do", {}, outcome.success(), outcome.failure());
    screen->deleteRequest("a.do", {}, outcome.success(), outcome.failure());
    // The form block is where a caller builds its upload. That it is not asked shows the network
    // check coming before the body is put together.
    screen->post(
        "a.do", {}, [&](net::MultipartForm&) { bodyAsked = true; }, outcome.success(), outcome.failure(), nullptr,
        nullptr);
    screen->queue(
        {}, [&](std::size_t, std::size_t) { batchHeard = true; }, [&](const auto&) { batchHeard = true; });

    EXPECT_EQ(promptTitle(), "网络不给力");
    EXPECT_TRUE(promptShowsErrorIcon());
    EXPECT_FALSE(screen->isRequesting());
    EXPECT_FALSE(bodyAsked);
    // One second is half of the prompt's two, so the warning must still be up here and gone after
    // the full duration and fade that follow.
    advance(1);
    EXPECT_EQ(promptTitle(), "网络不给力");
    letPromptExpire();
    EXPECT_FALSE(hud());
    EXPECT_EQ(server.requestCount(), 0u);
    // Offline, the user gets the prompt and the caller gets nothing: not even the failure block
    // runs. A caller that has to undo something when a request cannot be sent cannot leave that to
    // its failure block.
    EXPECT_FALSE(outcome.done());
    EXPECT_FALSE(batchHeard);
}

// The spinner is put up first, as a screen would do before asking, so that the success has
// something to take away.
TEST_F(QVAFViewControllerTest, ASuccessEnvelopeReachesTheBlockAndHidesTheSpinner) {
    server.on("GET", "/user/myInfo.do",
              StubReply::json(Value{{"code", "00000"}, {"desc", ""}, {"user", Value{{"id", 7}}}}));
    screen->showPromtWithIndeterminateTitle("加载中", std::nullopt, false);

    AFOutcome outcome;
    screen->get("user/myInfo.do", Value{{"userId", 7}}, outcome.success(), outcome.failure());
    // The flag is up as soon as get returns, before the loop has run, so a screen can use it
    // straight away to hold back a second request.
    EXPECT_TRUE(screen->isRequesting());
    ASSERT_TRUE(pump([&] { return outcome.done(); }));

    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(outcome.reply["user"]["id"].integerValue(), 7);
    EXPECT_FALSE(screen->isRequesting());
    ASSERT_TRUE(hud());
    // The hide has begun but the fade needs the clock, which has not moved yet. The prompt is
    // therefore still there in its hiding state until the advance below.
    EXPECT_EQ(hud()->state(), ProgressPrompt::State::Hiding);
    advance(kFade);
    EXPECT_FALSE(hud());

    const RecordedRequest sent = server.lastRequest();
    EXPECT_EQ(sent.method, "GET");
    // The number 7 travels as text, since a GET carries its parameters in the query string.
    EXPECT_EQ(sent.queryValue("userId"), "7");
}

// `desc` is the words of a refusal: a success is one with an empty, a null or no `desc`, and
// its data is read (a circle's details came without one).
TEST_F(QVAFViewControllerTest, ASuccessWithoutDescIsASuccess) {
    struct Case {
        const char* name;
        const char* reply;
    };
    const Case cases[] = {
        {"no desc", R"({"code":"00000","circle":{"circleId":"c1","circleName":"家庭教育"}})"},
        {"null desc", R"({"code":"00000","desc":null,"circle":{"circleId":"c1","circleName":"家庭教育"}})"},
        {"empty desc", R"({"code":"00000","desc":"","circle":{"circleId":"c1","circleName":"家庭教育"}})"},
    };
    // Each round puts up a fresh spinner and lets it fade out, so the next case starts without a
    // prompt left from the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("GET", "/circle/circleDetail.do", StubReply::text(c.reply, 200, "application/json"));
        screen->showPromtWithIndeterminateTitle("加载中", std::nullopt, false);
        AFOutcome outcome;
        screen->get("circle/circleDetail.do", Value{{"circleId", "c1"}}, outcome.success(), outcome.failure());
        ASSERT_TRUE(pump([&] { return outcome.done(); }));
        EXPECT_EQ(outcome.successes, 1);
        // Together with the success count this pins the reply to one block. A missing desc is
        // accepted here because the code is a success; the same gap beside a refusing code goes to
        // the failure block, as a later test checks.
        EXPECT_EQ(outcome.failures, 0);
        EXPECT_EQ(outcome.reply["circle"]["circleName"].str(), "家庭教育");
        ASSERT_TRUE(hud());
        EXPECT_EQ(hud()->state(), ProgressPrompt::State::Hiding) << "the spinner goes, nothing is said";
        advance(kFade);
        EXPECT_FALSE(hud());
    }
}

// The spinner's removal and the block's own prompt come from the same reply. Whatever order they
// run in, the removal must not hit the new prompt, or the user would see no word of the saving.
TEST_F(QVAFViewControllerTest, APromptTheSuccessBlockShowsStaysUp) {
    server.on("GET", "/x.do", StubReply::json(Value{{"code", "00000"}, {"desc", ""}}));
    screen->showPromtWithIndeterminateTitle("加载中", std::nullopt, false);
    bool done = false;
    screen->get(
        "x.do", {},
        [&](const Value&) {
            screen->showPromtWithCompleteTitle("已保存", std::nullopt, ui::Image(), 2);
            done = true;
        },
        nullptr);
    ASSERT_TRUE(pump([&] { return done; }));
    drain();
    // The drain has run any hide still queued, and one second lies within the two the prompt was
    // given, so a missing title here means that something took it away early.
    advance(1);
    EXPECT_EQ(promptTitle(), "已保存");
}

// A success may hide the spinner that was showing when its request went out and no later prompt.
// The two halves check both ways this can go wrong: a failure message put up meanwhile, and a new
// spinner put up meanwhile.
TEST_F(QVAFViewControllerTest, ASuccessTakesAwayOnlyTheSpinnerThatWasUpWhenItWasSent) {
    std::atomic<bool> release{false};
    // The handler waits for the test's word while the main thread goes on, so the flag is read on
    // one thread and written on another and has to be atomic.
    server.on("GET", "/slow.do", [&](const RecordedRequest&) {
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return StubReply::json(Value{{"code", "00000"}, {"desc", ""}});
    });
    server.on("GET", "/refused.do", StubReply::json(Value{{"code", "10001"}, {"desc", "用户不存在"}}));

    // Two requests under one spinner: the refusal lands first, then the other succeeds.
    screen->showPromtWithIndeterminateTitle("加载中", std::nullopt, false);
    AFOutcome slow;
    screen->get("slow.do", {}, slow.success(), slow.failure());
    // Pumps until the refusal is in while the slow reply is still held back, which fixes the order
    // in which the two answers land.
    const AFOutcome refused = get("refused.do");
    EXPECT_EQ(promptTitle(), "用户不存在");
    release = true;
    ASSERT_TRUE(pump([&] { return slow.done(); }));
    EXPECT_EQ(promptTitle(), "用户不存在") << "the success must not take the other request's failure away";
    EXPECT_TRUE(promptShowsErrorIcon());
    letPromptExpire();
    EXPECT_FALSE(hud());

    // A spinner put up after the request went out belongs to a later request.
    release = false;
    AFOutcome early;
    // The order of this line and the next is the point of the case. With the spinner up first, it
    // would be the one this request was sent under, and the success would rightly hide it.
    screen->get("slow.do", {}, early.success(), early.failure());
    screen->showPromtWithIndeterminateTitle("正在发布..", std::nullopt, false);
    release = true;
    ASSERT_TRUE(pump([&] { return early.done(); }));
    drain();
    EXPECT_EQ(promptTitle(), "正在发布..");
}

// A refusal in a well-formed envelope still counts as an answer: the user sees the prompt and the
// success block gets the reply as it came. A success block therefore has to look at the code
// itself before it trusts the data.
TEST_F(QVAFViewControllerTest, RefusedEnvelopesShowTheirTextAndStillReachTheSuccessBlock) {
    struct Case {
        const char* name;
        Value reply;
        std::string prompt;
    };
    // With desc text the prompt is that text; without it the prompt is built from the code, so
    // 20150 with a null desc gives "服务器错误代码:20150". The numeric 0 is not the success code, which
    // is the text "00000", and so it prompts as a refusal with "0" at the end.
    const std::vector<Case> cases = {
        {"desc", Value{{"code", "10001"}, {"desc", "用户不存在"}}, "用户不存在"},
        {"empty desc", Value{{"code", "10001"}, {"desc", ""}}, "服务器错误代码:10001"},
        {"null desc", Value{{"code", "20150"}, {"desc", Value::null()}}, "服务器错误代码:20150"},
        {"numeric code", Value{{"code", 0}, {"desc", ""}}, "服务器错误代码:0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Registering the same path again replaces the reply, so each round gets the envelope of
        // its own case.
        server.on("GET", "/refused.do", StubReply::json(c.reply));
        const AFOutcome outcome = get("refused.do");
        EXPECT_EQ(outcome.successes, 1);
        EXPECT_EQ(outcome.failures, 0);
        EXPECT_EQ(outcome.reply, c.reply);
        EXPECT_EQ(promptTitle(), c.prompt);
        EXPECT_TRUE(promptShowsErrorIcon());
        EXPECT_FALSE(screen->isRequesting());
        // Lets this case's prompt run out, so that the next title read cannot be a leftover.
        letPromptExpire();
        EXPECT_FALSE(hud());
    }
}

// These replies come with status 200 and still fail, because the screen cannot read them as an
// envelope. The block that hears them is the failure block, unlike a readable refusal.
TEST_F(QVAFViewControllerTest, ARepliesThatIsNoEnvelopePromptsAndGoesToTheFailureBlock) {
    struct Case {
        const char* name;
        StubReply reply;
    };
    // A refusal needs a desc key, even a null one, to count as an envelope: code 10001 with desc
    // null passes in the test above, while code 10001 with no desc at all fails here. The code
    // must hold something visible, so line breaks, blanks and a zero-width space are treated like
    // a missing code.
    const std::vector<Case> cases = {
        {"a refusal without desc", StubReply::json(Value{{"code", "10001"}, {"user", Value{{"id", 1}}}})},
        {"no code", StubReply::json(Value{{"desc", "x"}})},
        // A code that names nothing has nothing to tell after "服务器错误代码:".
        {"null code", StubReply::json(Value{{"code", Value::null()}, {"desc", ""}})},
        {"a code of blanks", StubReply::json(Value{{"code", " \n"}, {"desc", ""}})},
        {"a code of a zero-width space", StubReply::json(Value{{"code", "\u200b"}, {"desc", "x"}})},
        {"array", StubReply::text("[1,2]", 200, "application/json")},
        {"bare string", StubReply::text("\"ok\"", 200, "application/json")},
        {"empty body", StubReply::text("", 200, "application/json")},
        {"html", StubReply::text("<html>busy</html>", 200, "text/html")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("GET", "/odd.do", c.reply);
        // Starts each case from an idle screen, whatever state the previous one left behind.
        screen->setIsRequesting(false);
        const AFOutcome outcome = get("odd.do");
        EXPECT_EQ(outcome.successes, 0);
        ASSERT_EQ(outcome.failures, 1);
        // The error carries the screen's own domain, which lets a failure block tell an unreadable
        // reply from an HTTP or network error.
        EXPECT_EQ(outcome.error->domain, QVAFViewController::kEnvelopeErrorDomain);
        EXPECT_EQ(promptTitle(), "不可用的返回数据格式，请联系开发人员!");
        EXPECT_TRUE(promptShowsErrorIcon());
        EXPECT_FALSE(screen->isRequesting());
        letPromptExpire();
    }
}

// The body is a perfect success envelope, but the 500 decides first: the envelope is not consulted
// and the prompt is the general one for failed requests.
TEST_F(QVAFViewControllerTest, AServerErrorGoesToTheFailureRoadEvenWithAnEnvelopeBody) {
    server.on("POST", "/save.do", StubReply::json(Value{{"code", "00000"}, {"desc", ""}}, 500));
    AFOutcome outcome;
    screen->post("save.do", Value{{"name", "王"}}, outcome.success(), outcome.failure());
    ASSERT_TRUE(pump([&] { return outcome.done(); }));
    EXPECT_EQ(outcome.successes, 0);
    ASSERT_EQ(outcome.failures, 1);
    EXPECT_EQ(net::httpStatus(*outcome.error), 500);
    // The bytes are a reference into the error kept in the outcome, so the outcome must outlive
    // their use. They are parsed again here to show that the whole body came through.
    const foundation::Bytes& body = net::replyBody(*outcome.error);
    EXPECT_EQ(foundation::parseJson(std::string(body.begin(), body.end()))["code"], "00000")
        << "the reply body reaches the failure block";
    EXPECT_EQ(promptTitle(), "请求出错，请重试!");
    EXPECT_TRUE(promptShowsErrorIcon());
    EXPECT_FALSE(screen->isRequesting());
    EXPECT_EQ(server.lastRequest().json, (Value{{"name", "王"}})) << "POST parameters go as JSON";
    letPromptExpire();
    EXPECT_FALSE(hud());
}

// One path refuses in its envelope and the other fails with a 500, so either would put up a prompt
// if blocks were given. With none there is no envelope check, and the flag is the one sign that
// the reply has arrived.
TEST_F(QVAFViewControllerTest, WithoutBlocksTheReplyOnlyEndsTheRequest) {
    server.on("GET", "/ok.do", StubReply::json(Value{{"code", "10001"}, {"desc", "拒绝"}}));
    server.on("GET", "/bad.do", StubReply::json(Value{{"code", "00000"}, {"desc", ""}}, 500));
    for (const char* path : {"ok.do", "bad.do"}) {
        SCOPED_TRACE(path);
        screen->get(path, {}, nullptr, nullptr);
        EXPECT_TRUE(screen->isRequesting());
        EXPECT_TRUE(pump([&] { return !screen->isRequesting(); }));
        // The flag may drop before other work of the same reply has run, so the loop is emptied
        // before the absence of a prompt is checked.
        drain();
        EXPECT_EQ(promptTitle(), "") << "no envelope check and no failure prompt without blocks";
    }
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(QVAFViewControllerTest, EveryRequestCarriesTheSessionHeadersAndLeavesNoneOnTheClient) {
    server.on("GET", "/h.do", StubReply::json(Value{{"code", "00000"}, {"desc", ""}}));
    get("h.do");
    RecordedRequest sent = server.lastRequest();
    // header() gives an optional, so this comparison tells a header that was sent from one that
    // was left out. The engine request further down checks the opposite, that the header is
    // absent.
    EXPECT_EQ(sent.header("accessToken"), "") << "signed out: the token is sent empty";
    EXPECT_EQ(sent.header("channel"), ZJLaunchProgress::currentChannel());
    // The token goes on the single request and not on the shared client. Left there, it would also
    // travel with the requests that other callers send through that client.
    EXPECT_FALSE(QVAFViewController::manager().header("accessToken"));

    // The engine road that follows sends no token at all.
    bool engineDone = false;
    APIEngine::GET(
        "h.do", {}, nullptr, [&](const Value&) { engineDone = true; }, nullptr);
    ASSERT_TRUE(pump([&] { return engineDone; }));
    EXPECT_FALSE(server.lastRequest().header("accessToken"));

    // The same screen is used before sign-in, after it and after the token is removed, and the
    // header follows each time. The token must therefore be read when a request is sent, not kept
    // from when the screen was made.
    ASSERT_TRUE(SessionStore::storeSignIn(
        foundation::Value{{"user", foundation::Value{{"uId", 7}}}, {"accessToken", "tok-123"}}));
    get("h.do");
    EXPECT_EQ(server.lastRequest().header("accessToken"), "tok-123");
    SessionStore::removeAccessToken();
    get("h.do");
    EXPECT_EQ(server.lastRequest().header("accessToken"), "");
}

// The same kind of parameters takes two routes: PUT sends {"id": 3} as a JSON body, where the 3
// stays a number, and DELETE puts id=4 in the query, where it becomes text.
TEST_F(QVAFViewControllerTest, PutAndDeleteCarryTheirParametersWhereTheirMethodDoes) {
    server.on("PUT", "/r.do", StubReply::json(Value{{"code", "00000"}, {"desc", ""}}));
    server.on("DELETE", "/r.do", StubReply::json(Value{{"code", "00000"}, {"desc", ""}}));
    AFOutcome put;
    screen->put("r.do", Value{{"id", 3}}, put.success(), put.failure());
    ASSERT_TRUE(pump([&] { return put.done(); }));
    EXPECT_EQ(server.lastRequest().method, "PUT");
    EXPECT_EQ(server.lastRequest().json, (Value{{"id", 3}}));

    AFOutcome del;
    screen->deleteRequest("r.do", Value{{"id", 4}}, del.success(), del.failure());
    ASSERT_TRUE(pump([&] { return del.done(); }));
    EXPECT_EQ(server.lastRequest().method, "DELETE");
    EXPECT_EQ(server.lastRequest().queryValue("id"), "4");
    EXPECT_EQ(put.successes + del.successes, 2);
}

TEST_F(QVAFViewControllerTest, MultipartPostSendsFieldsThenPartsAndReportsUploadProgressOnMain) {
    server.on("POST", "/topic/add.do", StubReply::json(Value{{"code", "00000"}, {"desc", ""}}));
    const std::string photo(256 * 1024, 'j');
    std::vector<float> fractions;
    bool offMain = false;
    const auto mainThread = std::this_thread::get_id();
    AFOutcome outcome;
    screen->post(
        "topic/add.do", Value{{"classId", "c1"}},
        [&](net::MultipartForm& form) {
            form.appendText("topic", R"({"content":"你好"})");
            form.appendFile("images", "a.jpg", "image/jpeg", photo);
        },
        outcome.success(), outcome.failure(),
        [&](float f) {
            // Progress blocks may touch the view, so each report must arrive on the main thread.
            // The check stands inside the block because that is where the thread can be seen.
            if (std::this_thread::get_id() != mainThread) offMain = true;
            fractions.push_back(f);
        },
        nullptr);
    ASSERT_TRUE(pump([&] { return outcome.done(); }));
    // A last progress report may still be queued when the success block runs; emptying the loop
    // makes sure the final fraction is in the list.
    drain();

    EXPECT_EQ(outcome.successes, 1);
    const RecordedRequest sent = server.lastRequest();
    // One parameter and two appended parts make three. Parameters come first and the block's parts
    // follow in the order it appended them, which the indexes below rely on.
    ASSERT_EQ(sent.parts.size(), 3u);
    EXPECT_EQ(sent.parts[0].name, "classId");
    EXPECT_EQ(sent.parts[0].bytes, "c1");
    EXPECT_EQ(sent.parts[1].name, "topic");
    EXPECT_EQ(sent.parts[2].name, "images");
    EXPECT_EQ(sent.parts[2].fileName, "a.jpg");
    EXPECT_EQ(sent.parts[2].contentType, "image/jpeg");
    EXPECT_EQ(sent.parts[2].bytes.size(), photo.size());
    EXPECT_EQ(sent.header("accessToken"), "");

    EXPECT_FALSE(offMain);
    ASSERT_FALSE(fractions.empty());
    for (std::size_t i = 0; i < fractions.size(); ++i) {
        EXPECT_GE(fractions[i], 0.0f);
        EXPECT_LE(fractions[i], 1.0f);
        if (i > 0) {
            // Equal neighbours are allowed, a step back is not: a progress bar driven by these
            // values must not move backwards.
            EXPECT_GE(fractions[i], fractions[i - 1]);
        }
    }
    EXPECT_FLOAT_EQ(fractions.back(), 1.0f);
}

TEST_F(QVAFViewControllerTest, ABatchRunsAtMostItsLimitAtOnceThroughTheEnvelopeCheck) {
    struct Case {
        long limit;
        std::size_t operations;
        int expectedPeak;
    };
    // The expected peak is the smaller of limit and batch size, with a limit below one taken as
    // one. So 5 operations at limit 3 peak at 3, 2 operations at limit 3 peak at 2, and 3
    // operations at limit 0 run one after another instead of not at all.
    for (const Case c : {Case{3, 5, 3}, Case{3, 2, 2}, Case{0, 3, 1}}) {
        SCOPED_TRACE(c.operations);
        // The counts and the peak are checked per round. A peak of 3 kept from the first case
        // would fail the second, which expects 2.
        server.clearRequests();
        // The replies are held until as many requests as may run at once are under way.
        auto gate = std::make_shared<tolvane::test::ReplyGate>();
        tolvane::test::ReplyGate::Opener opener{gate};
        // The handler shares ownership of the gate because the server keeps it after this round's
        // local pointer is gone.
        server.on("GET", "/group/detail.do", [gate](const RecordedRequest&) {
            gate->wait();
            return StubReply::json(Value{{"code", "00000"}, {"desc", ""}});
        });
        screen->limit = c.limit;
        int successes = 0;
        std::vector<std::shared_ptr<net::HttpOperation>> operations;
        for (std::size_t i = 0; i < c.operations; ++i) {
            // Building an operation sets up its envelope check and blocks but sends nothing; queue
            // is what starts it.
            auto op = screen->operationWithUrl(
                "group/detail.do", "GET", Value{{"i", static_cast<int>(i)}}, [&](const Value&) { ++successes; },
                nullptr, nullptr, nullptr);
            ASSERT_TRUE(op);
            operations.push_back(op);
        }
        EXPECT_EQ(server.requestCount(), 0u) << "prepared operations are not sent";

        std::vector<std::size_t> progress;
        std::size_t completed = 0;
        screen->queue(
            operations, [&](std::size_t finished, std::size_t) { progress.push_back(finished); },
            [&](const std::vector<std::shared_ptr<net::HttpOperation>>& ops) { completed = ops.size(); });
        EXPECT_TRUE(screen->isRequesting());
        ASSERT_TRUE(pump([&] {
            // For 5 operations at limit 3 the replies are held until three requests have arrived,
            // so three are surely under way together; then the gate opens and the other two
            // follow. If the batch ran fewer at once, the gate would stay shut and the completion
            // would not come.
            if (server.requestCount() >= static_cast<std::size_t>(c.expectedPeak)) gate->release();
            return completed > 0;
        }));

        EXPECT_EQ(completed, c.operations);
        EXPECT_EQ(successes, static_cast<int>(c.operations));
        // One report per finished operation. The values are not compared, just how many there are.
        EXPECT_EQ(progress.size(), c.operations);
        EXPECT_EQ(server.requestCount(), c.operations);
        EXPECT_EQ(server.peakInFlight(), c.expectedPeak);
        EXPECT_EQ(server.lastRequest().header("accessToken"), "");
        EXPECT_FALSE(screen->isRequesting());
    }
}

// With nothing to run, not even the completion block is called, and the screen is not left
// requesting. A caller that continues its work from the completion has to handle an empty list
// itself.
TEST_F(QVAFViewControllerTest, AnEmptyBatchSendsNothingAndEndsTheRequest) {
    bool heard = false;
    screen->queue(
        {}, [&](std::size_t, std::size_t) { heard = true; }, [&](const auto&) { heard = true; });
    drain();
    EXPECT_FALSE(heard);
    EXPECT_FALSE(screen->isRequesting());
    EXPECT_EQ(server.requestCount(), 0u);
}

// A line break in the method would start a header line of its own, and a javascript address is not
// something HTTP can fetch. Both give null without a prompt, so callers have to check the pointer
// before queueing it.
TEST_F(QVAFViewControllerTest, AnOperationThatCannotBeBuiltIsNull) {
    EXPECT_FALSE(screen->operationWithUrl("x.do", "GET\r\nX: y", {}, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(screen->operationWithUrl("javascript:alert(1)", "GET", {}, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(promptTitle(), "");
}

TEST_F(QVAFViewControllerTest, AReleasedScreenHearsNothingOfItsReply) {
    server.on("GET", "/late.do", StubReply::json(Value{{"code", "10001"}, {"desc", "迟到"}}));
    // This screen is not put in the navigation stack, so the local pointer is its one owner and
    // resetting it destroys the screen.
    auto gone = QVViewController::controller<RequestScreen>();
    gone->view();  // loads the view, so the screen has its prompt
    AFOutcome outcome;
    auto op = gone->operationWithUrl("late.do", "GET", {}, outcome.success(), outcome.failure(), nullptr, nullptr);
    ASSERT_TRUE(op);
    std::weak_ptr<RequestScreen> weak = gone;
    gone.reset();
    // Proves that the prepared operation does not keep the screen alive. If its handlers owned the
    // screen, the rest of the test would check nothing.
    ASSERT_FALSE(weak.lock());

    bool completed = false;
    // The operation is run straight through the client, since there is no screen left to queue it.
    // The request still goes out; what must stop is the reply's way to the blocks, even though the
    // outcome they write to is still alive.
    net::HttpClient::runBatch({op}, nullptr, [&](const auto&) { completed = true; });
    ASSERT_TRUE(pump([&] { return completed; }));
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_FALSE(outcome.done());
}

// The blocks of a released screen, as a screen's own blocks are written: they reach back
// into the screen through a plain pointer, so a block that runs after the release reads
// freed memory (AddressSanitizer reports it) besides being counted.
struct GoneScreenBlocks {
    // Has to stay a plain pointer: an owning one would keep the screen alive and the release would
    // not happen.
    const RequestScreen* raw = nullptr;
    int heard = 0;
    void hear() {
        ++heard;
        // Reading the flag is what touches the screen's memory. The call is already counted by
        // then, so the test fails on the count even in a build that does not notice the bad read.
        if (raw && raw->isRequesting()) ++heard;
    }
};

TEST_F(QVAFViewControllerTest, AReleasedScreenHearsNoProgressOfItsUpload) {
    server.on("POST", "/upload.do", StubReply::json(Value{{"code", "00000"}, {"desc", ""}}));
    server.on("GET", "/after.do", StubReply::json(Value{{"code", "00000"}, {"desc", ""}}));
    auto gone = QVViewController::controller<RequestScreen>();
    gone->view();
    GoneScreenBlocks blocks{gone.get()};
    const std::string photo(512 * 1024, 'j');
    // post sends at once, and the release comes before the loop has run again. Progress reports
    // and the reply are therefore delivered with the screen already gone.
    gone->post(
        "upload.do", Value{{"classId", "c1"}},
        [&](net::MultipartForm& form) { form.appendFile("images", "a.jpg", "image/jpeg", photo); },
        [&](const Value&) { blocks.hear(); }, [&](const foundation::Error&) { blocks.hear(); },
        [&](float) { blocks.hear(); }, [&](float) { blocks.hear(); });
    gone.reset();

    // Waits on the server's count, because the blocks of the released screen are expected to stay
    // silent and cannot signal anything.
    ASSERT_TRUE(pump([&] { return server.requestCount() == 1; }));
    // Reports of the upload were handed to the main loop before the server had the whole
    // body; a later request of a live screen lets them all run.
    AFOutcome after;
    screen->get("after.do", {}, after.success(), after.failure());
    ASSERT_TRUE(pump([&] { return after.done(); }));
    drain();
    EXPECT_EQ(blocks.heard, 0);
}

TEST_F(QVAFViewControllerTest, AReleasedScreenHearsNothingOfItsBatch) {
    const std::string padding(256 * 1024, 'p');
    StubReply big = StubReply::json(Value{{"code", "00000"}, {"desc", ""}, {"padding", padding}});
    // The delay keeps the replies back long enough for the release below to come first.
    big.delaySeconds = 0.05;
    server.on("GET", "/group/detail.do", big);
    auto gone = QVViewController::controller<RequestScreen>();
    gone->view();
    GoneScreenBlocks blocks{gone.get()};
    std::vector<std::shared_ptr<net::HttpOperation>> operations;
    // Four operations against the limit of 3 leave one waiting for a place when the screen goes,
    // so the test covers operations in flight as well as one not yet started.
    for (int i = 0; i < 4; ++i) {
        auto op = gone->operationWithUrl(
            "group/detail.do", "GET", Value{{"i", i}}, [&](const Value&) { blocks.hear(); },
            [&](const foundation::Error&) { blocks.hear(); }, [&](float) { blocks.hear(); },
            [&](float) { blocks.hear(); });
        ASSERT_TRUE(op);
        operations.push_back(op);
    }
    gone->queue(
        operations, [&](std::size_t, std::size_t) { blocks.hear(); },
        [&](const std::vector<std::shared_ptr<net::HttpOperation>>&) { blocks.hear(); });
    gone.reset();

    // The batch's own handlers run as each operation finishes, so once all have finished
    // every block would have run.
    ASSERT_TRUE(pump([&] {
        return std::all_of(operations.begin(), operations.end(), [](const auto& op) { return op->isFinished(); });
    }));
    drain();
    // The one that was waiting was sent as well: releasing the screen silences its blocks but does
    // not cut the batch short.
    EXPECT_EQ(server.requestCount(), operations.size());
    EXPECT_EQ(blocks.heard, 0);
}

// Calls the envelope check directly, without a server. It answers before it returns, so the
// outcomes are read without pumping. Raw bytes are parsed first and then judged like any other
// reply; bytes that do not parse end in the same prompt and failure block as a broken envelope.
TEST_F(QVAFViewControllerTest, RawReplyBytesAreReadAsJson) {
    const std::string text = R"({"code":"00000","desc":"","n":1})";
    AFOutcome outcome;
    screen->analysisResponseObject(Value(foundation::Bytes(text.begin(), text.end())), outcome.success(),
                                   outcome.failure());
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(outcome.reply["n"].integerValue(), 1);

    const std::string junk = "not json";
    AFOutcome bad;
    screen->analysisResponseObject(Value(foundation::Bytes(junk.begin(), junk.end())), bad.success(), bad.failure());
    EXPECT_EQ(bad.failures, 1);
    EXPECT_EQ(promptTitle(), "不可用的返回数据格式，请联系开发人员!");
}

// --- The share half ---
// What only the request controller's share half has: its share-text limit kept in the
// controller's dictionary, the authorisation check for composers and the direct post to a
// microblog. The roads it shares with the share screen are run in
// tests/sharing/ShareRoadsTest.cpp.

class QVAFViewControllerShareTest : public sharingtest::ShareTest {
  protected:
    // The screen member is already built when this body runs. The framework makes a new fixture
    // for each test, so no limit set in one test reaches another.
    QVAFViewControllerShareTest() { showInNavigation(screen); }

    // Sends through one network as a probe: the text the kit recorded shows where the limit cut
    // it.
    void shareToWeChat(const std::string& text) {
        screen->shareToWeixinSessionWithTitle("t", "", text, "http://s.example/1");
    }
    // Gives an empty string when nothing was shared yet, so a comparison with expected text fails
    // plainly instead of reading from an empty list.
    std::string lastSharedText() const {
        return kit().shares().empty() ? std::string() : kit().shares().back().content.content;
    }

    std::shared_ptr<QVAFViewController> screen = ui::make<QVAFViewController>();
};

TEST_F(QVAFViewControllerShareTest, TheLimitIsOneHundredUntilSetAndLivesInTheScreensDictionary) {
    // Must come before the first maxShareContent call, because that read writes the default into
    // the dictionary.
    EXPECT_TRUE(screen->kQVDictionary()[QVAFViewController::MAXSHARECONTENTIDENTIFIER].isNil());
    EXPECT_EQ(screen->maxShareContent(), 100);
    // The first read stores the default.
    EXPECT_EQ(screen->kQVDictionary()[QVAFViewController::MAXSHARECONTENTIDENTIFIER].intValue(), 100);
    // The text is 150 characters long and reaches the kit cut to its first 100.
    shareToWeChat(std::string(150, 'a'));
    EXPECT_EQ(lastSharedText(), std::string(100, 'a'));

    // Set after a read, or on a fresh screen before any read: the new limit holds either way.
    screen->setMaxShareContentIndentifier(60);
    shareToWeChat(std::string(150, 'a'));
    EXPECT_EQ(lastSharedText(), std::string(60, 'a'));
    auto fresh = ui::make<QVAFViewController>();
    fresh->setMaxShareContentIndentifier(60);
    // This screen was not read before its limit was set, so the default must not be written over
    // the 60. It posts to the same kit, which is why the same helper sees its share.
    fresh->shareToQQWithTitle("t", "", std::string(150, 'b'), "http://s.example/1");
    EXPECT_EQ(lastSharedText(), std::string(60, 'b'));

    // Opening the sheet keeps the limit as it is.
    screen->shareAction();
    settle();
    EXPECT_EQ(screen->maxShareContent(), 60);
}

// The block is answered along three routes: at once with no, at once with yes, and later with
// whatever the user decided. Code after the call must not assume that the answer is already there.
TEST_F(QVAFViewControllerShareTest, TheAuthorisationCheckAnswersAtOnceOrAfterAuthorising) {
    std::vector<bool> answers;
    auto record = [&](bool ok) { answers.push_back(ok); };

    // Not a microblog: no at once, nothing shown.
    screen->checkAuthorizeWithType(ShareTypeWeChatSession, record);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_TRUE(kit().authorizations().empty());

    kit().setAuthorized(ShareTypeSinaWeibo, true);
    screen->checkAuthorizeWithType(ShareTypeSinaWeibo, record);
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    EXPECT_TRUE(kit().authorizations().empty());

    kit().setSignInShown(ShareTypeTencentWeibo, true);
    screen->checkAuthorizeWithType(ShareTypeTencentWeibo, record);
    ASSERT_EQ(kit().authorizations().size(), 1u);
    // Still two answers: the third waits until the authorisation itself is answered in the next
    // line.
    EXPECT_EQ(answers.size(), 2u);
    kit().answerAuthorization(false);
    EXPECT_EQ(answers, (std::vector<bool>{false, true, false}));

    // An empty block is never called, whatever the answer.
    screen->checkAuthorizeWithType(ShareTypeQQ, {});
    screen->checkAuthorizeWithType(ShareTypeSinaWeibo, {});
    screen->checkAuthorizeWithType(ShareTypeTencentWeibo, {});
    // The return value shows that an authorisation was really pending. The refusal above left
    // Tencent unauthorised, so the check with an empty block started a new one, and answering it
    // must not call that block.
    EXPECT_TRUE(kit().answerAuthorization(true));
}

TEST_F(QVAFViewControllerShareTest, TheDirectPostSendsTextAndPictureWithoutLinkOrEditor) {
    const ui::Image photo = ui::Image::filled(ui::Size(20, 10), ui::Color::green());
    screen->synShareToSinaWeiBoWithContent("新帖 http://s.example/p/1", photo, "http://s.example/p/1");
    screen->synShareToTencentWeiBoWithContent("新帖", ui::Image(), "http://s.example/p/2");
    // Both posts are recorded although neither has been finished, so the second did not wait for
    // the first.
    ASSERT_EQ(kit().shares().size(), 2u);

    const auto& sina = kit().shares()[0];
    EXPECT_EQ(sina.network, ShareTypeSinaWeibo);
    // The address inside the text is kept as written; the separate link argument is what the post
    // leaves out.
    EXPECT_EQ(sina.content.content, "新帖 http://s.example/p/1");
    EXPECT_EQ(sina.content.url, "");
    EXPECT_EQ(sina.content.title, "");
    EXPECT_EQ(sina.content.mediaType, services::ShareMediaType::News);
    // A picture given by the caller goes out as JPEG at quality 0.5, while the fallback below uses
    // 1.0.
    EXPECT_EQ(sina.content.image, services::ShareAttachment::jpegImage(photo, 0.5));
    EXPECT_FALSE(sina.statusBarTips);
    // The options hold the delegate weakly, so it is locked for the comparison and must be owned
    // elsewhere for as long as the share needs it.
    EXPECT_EQ(sina.options.viewDelegate.lock(), GGAppDelegate::sharedDelegate()->agViewDelegte());

    // Without a picture it carries the app's own share picture at full quality.
    const auto& tencent = kit().shares()[1];
    EXPECT_EQ(tencent.network, ShareTypeTencentWeibo);
    const ui::Image fallback = ui::Image::named("icon_new_share");
    // Makes sure the named picture was found. With it missing, the comparison below could match
    // two empty images and prove nothing.
    ASSERT_TRUE(fallback);
    EXPECT_EQ(tencent.content.image, services::ShareAttachment::jpegImage(fallback, 1.0));

    // No authorisation step and no editor.
    EXPECT_TRUE(kit().authorizations().empty());
    EXPECT_EQ(screen->presentedViewController(), nullptr);

    // True means that a share was waiting for its result; the success notice comes from that
    // result and not from the sending.
    ASSERT_TRUE(kit().finishShare(services::ShareState::Success));
    EXPECT_EQ(lastNotice()->text, "分享成功!");
}

TEST_F(QVAFViewControllerShareTest, OfflineTheDirectPostOnlySaysSo) {
    setNetworkReachable(false);
    screen->synShareToSinaWeiBoWithContent("新帖", ui::Image(), "");
    EXPECT_TRUE(kit().shares().empty());
    // Stops the test here if no notice came, because the lines below read through the pointer.
    ASSERT_NE(lastNotice(), nullptr);
    EXPECT_EQ(lastNotice()->text, "网络已断开,分享失败");
    // A plain message and not a waiting sign, since nothing was sent that could end it.
    EXPECT_FALSE(lastNotice()->spinner);
}

}  // namespace
