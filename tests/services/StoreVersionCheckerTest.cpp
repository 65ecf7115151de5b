/*
 * Checks the shared version checker against a stub server that plays the store's lookup service. A
 * test sets the reply, starts a check and pumps until the delegate has one more event, which says
 * whether a newer version was found, none was found or the check failed. Besides the events the
 * tests look at the alert that offers the update, the warning prompt shown for a failure and the
 * number of checks really made.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Bundle.h"
#include "services/StoreVersionChecker.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/StubServer.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Window.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using services::StoreVersionChecker;
using tolvane::test::StubReply;

class RecordingCheckerDelegate : public services::StoreVersionCheckerDelegate {
  public:
    void versionCheckerDidNotFindNewVersion() override { events.push_back("none"); }
    void versionCheckerDidFailCheckingVersion(const foundation::Error&) override { events.push_back("failed"); }
    void versionCheckerDidFindNewVersion(const std::string& version, const std::string& notes) override {
        events.push_back("new " + version + " " + notes);
    }
    std::vector<std::string> events;
};

class StoreVersionCheckerTest : public tolvane::test::ScreenTest {
  protected:
    tolvane::test::StubServer server;
    StoreVersionChecker& checker = StoreVersionChecker::shared();
    std::shared_ptr<RecordingCheckerDelegate> delegate = std::make_shared<RecordingCheckerDelegate>();

    // The address has to be set before any check starts, so that the request goes to the stub
    // server. The checker is shared, so each test points it at its own server and delegate.
    StoreVersionCheckerTest() {
        checker.setLookupUrl(server.url("lookup"));
        checker.setApplicationBundleId("cn.tolvane.client");
        checker.setDelegate(delegate);
    }

    // Can be called again within a test: the loops below count on the newest reply being the one
    // served.
    void answer(StubReply reply) { server.on("GET", "/lookup", std::move(reply)); }
    // Waits for one more event than before and not just for any event, because the list keeps
    // growing when a test checks several times.
    void checkAndWait() {
        const std::size_t before = delegate->events.size();
        checker.checkVersion();
        ASSERT_TRUE(pump([&] { return delegate->events.size() > before; }));
        EXPECT_FALSE(checker.isChecking());
    }
    // Imitates a lookup that found one app: the entry sits in an array, and its address is the one
    // the update button opens.
    static foundation::Value storeReply(const std::string& version, const std::string& notes = "") {
        return foundation::Value{
            {"resultCount", 1},
            {"results", foundation::Array{foundation::Value{{"version", version},
                                                            {"releaseNotes", notes},
                                                            {"trackViewUrl", "http://store.tolvane.example/app/1"}}}}};
    }
};

TEST_F(StoreVersionCheckerTest, AHigherStoreVersionIsNewAndPromptsToUpdate) {
    // The versions used in these tests are chosen around 1.0, so a different bundle version would
    // make the results meaningless.
    ASSERT_EQ(foundation::Bundle::shortVersion(), "1.0");
    answer(StubReply::json(storeReply("1.0.1", "修复问题")));
    checkAndWait();
    EXPECT_EQ(delegate->events, std::vector<std::string>{"new 1.0.1 修复问题"});
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].queryValue("bundleId"), "cn.tolvane.client");

    ASSERT_TRUE(checker.lastPrompt());
    auto alert = checker.promptAlert();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->title(), "发现新版本");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "立即更新");
    // Button 1 is the one that updates: it opens the address that came with the reply.
    alert->tapButton(1);
    EXPECT_EQ(ui::Application::shared().openedURLs(), std::vector<std::string>{"http://store.tolvane.example/app/1"});
}

TEST_F(StoreVersionCheckerTest, SameOrOlderVersionIsNotNew) {
    // Missing parts count as zero, so 1.0.0 equals 1.0. With 0.9.9 the first part decides, 0
    // against 1, whatever follows.
    for (const std::string version : {"1.0", "1.0.0", "0.9.9"}) {
        answer(StubReply::json(storeReply(version)));
        checkAndWait();
        EXPECT_EQ(delegate->events.back(), "none") << version;
    }
    EXPECT_FALSE(checker.lastPrompt());
    EXPECT_EQ(checker.checkCount(), 3);
}

TEST_F(StoreVersionCheckerTest, BadRepliesAndTransferFailuresFail) {
    // Four ways to fail: an error status, a body that is not JSON, a result list with no entry,
    // and a version that is a number where text is expected.
    const std::vector<StubReply> replies{
        StubReply::text("oops", 500),
        StubReply::text("<html>not json</html>"),
        StubReply::json(foundation::Value{{"resultCount", 0}, {"results", foundation::Array{}}}),
        StubReply::json(foundation::Value{{"results", foundation::Array{foundation::Value{{"version", 2}}}}}),
    };
    for (const auto& reply : replies) {
        answer(reply);
        checkAndWait();
        EXPECT_EQ(delegate->events.back(), "failed") << reply.body;
    }
    EXPECT_FALSE(checker.lastPrompt());
}

// A check a screen asked for that cannot be made (a desktop has no store) says so; the
// quiet check at launch says nothing, unless a screen asked while it was under way.
TEST_F(StoreVersionCheckerTest, AFailedCheckIsSaidWhenAScreenAskedForIt) {
    struct Case {
        const char* name;
        bool atLaunch;
        bool askedMeanwhile;
        bool said;
    };
    const Case cases[] = {
        {"asked by a screen", false, false, true},
        {"at launch", true, false, false},
        {"at launch, a screen asking meanwhile", true, true, true},
    };
    StubReply noStore = StubReply::text("no store here", 404);
    noStore.delaySeconds = 0.1;  // long enough for a screen to ask while it is under way
    answer(noStore);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the warning of the case before, which the silent launch case would otherwise
        // find.
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        const std::size_t before = delegate->events.size();
        if (c.atLaunch) {
            // Turned off first so that turning it on is a change in both launch cases; in the
            // second it would already be on.
            checker.setCheckAtLaunch(false);
            checker.setCheckAtLaunch(true);
        }
        // In the last case this comes while the delayed reply is still on its way. It joins the
        // check under way and only makes its failure be said aloud.
        if (!c.atLaunch || c.askedMeanwhile) checker.checkVersion();
        ASSERT_TRUE(pump([&] { return delegate->events.size() > before; }));
        EXPECT_EQ(delegate->events.back(), "failed");
        const auto* said = widgets::ProgressPrompt::lastAppPrompt();
        if (!c.said) {
            EXPECT_FALSE(said);
            continue;
        }
        ASSERT_TRUE(said);
        EXPECT_EQ(said->kind, widgets::AppPromptKind::Warning);
        EXPECT_EQ(said->text, "检查更新失败，请稍后再试");
    }
    EXPECT_EQ(checker.checkCount(), 3) << "a screen asking during a check adds none";
}

TEST_F(StoreVersionCheckerTest, CheckAtLaunchChecksOnceWhileOneIsUnderWay) {
    answer(StubReply::json(storeReply("1.0")));
    // Turning the setting on starts a check at once, which is why the explicit call after it adds
    // nothing to the count.
    checker.setCheckAtLaunch(true);
    checker.checkVersion();  // already checking: not repeated
    ASSERT_TRUE(pump([&] { return !delegate->events.empty(); }));
    EXPECT_EQ(checker.checkCount(), 1);
    EXPECT_TRUE(checker.checkAtLaunch());
}

}  // namespace
