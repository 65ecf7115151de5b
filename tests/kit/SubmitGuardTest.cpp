// One submission at a time: on each screen that sends with its submit item, two taps while
// the request runs send it once, and the item answers again once the reply came.

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "campus/GGTiWenViewController.h"
#include "circles/GGGroupReplyViewController.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "foundation/UserDefaults.h"
#include "foundation/Value.h"
#include "kit/QVNavigationController.h"
#include "kit/QVViewController.h"
#include "me/GGChangePassWordViewController.h"
#include "meetings/GGAnswerViewController.h"
#include "meetings/GGRepostViewController.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/StubServer.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"

namespace {

using foundation::Value;
using tolvane::test::RecordedRequest;
using tolvane::test::StubReply;

// Holds every reply until the test lets them go.
class Gate {
  public:
    // Runs in the stub server's reply handler, so the request has arrived but stays unanswered
    // while this blocks. The predicate is checked before sleeping and after each wake-up: an open
    // gate lets the caller straight through, and a spurious wake-up goes back to waiting.
    void wait() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }
    // The flag changes under the mutex so that a waiter between its check and its sleep cannot
    // miss it. The gate then stays open until close(), so a request that comes later passes
    // without waiting.
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    // Needs no notification, because waiters only wait for the gate to open. A handler that
    // already left wait() is not affected.
    void close() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }

  private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

class SubmitGuardTest : public tolvane::test::AppScreenTest {
  public:
    // The server address, the current user and the token are all in place before any screen is
    // made, so each case opens its screen with them set. The plain controller shown last is what
    // the cases present their screens over.
    SubmitGuardTest() {
        tolvane::test::useServerBase(server.baseUrl());
        foundation::Dictionary user{{"uId", Value("u9")}, {"role", Value(2)}, {"name", Value("李妈妈")}};
        foundation::UserDefaults::standard().setObject(SessionStore::kCurrentUserKey, Value(user));
        SessionStore::setAccessToken("token-1");
        showInNavigation(ui::make<ui::ViewController>());
    }
    // A failed ASSERT leaves the test early, perhaps with a handler still held in wait(). This
    // body runs before the members are destroyed, so that handler can return while the gate still
    // exists.
    ~SubmitGuardTest() override { gate.open(); }

    // A screen shown, its text filled in; `item` is what a person taps to send.
    struct Opened {
        std::shared_ptr<ui::ViewController> screen;
        // Looks the view up at each call instead of keeping one. The callables built below capture
        // the screen by shared_ptr and so keep it alive.
        std::function<std::shared_ptr<ui::View>()> item;
    };
    // The screen must already have a right bar item; nothing here checks for null.
    std::shared_ptr<ui::View> barItem(const std::shared_ptr<ui::ViewController>& screen) {
        return screen->navigationItem()->rightBarButtonItem()->itemView();
    }
    // The navigation controller gives the screen its bar, and it is what the loop later dismisses.
    // Settling here lets the cases fill in text straight after the call.
    void presentInNavigation(const std::shared_ptr<ui::ViewController>& screen) {
        present(ui::make<QVNavigationController>(screen));
        settle();
    }

    // Declared before the server, so it is destroyed after it: the reply handlers reach the gate
    // through the fixture.
    Gate gate;
    tolvane::test::StubServer server;
};

// Each case goes through the same steps: hold the reply, tap twice, check that the item is
// disabled, release the reply, check that the item is enabled again, and count the requests.
TEST_F(SubmitGuardTest, ASecondTapWhileTheRequestRunsSendsNothing) {
    struct Case {
        const char* name;
        std::string path;
        // Called inside the loop, not while the table is built, so a screen comes up only after
        // its route is registered and the previous case's screen is dismissed.
        std::function<Opened(SubmitGuardTest&)> open;
    };
    const Case cases[] = {
        {"expert question", std::string("/") + GGTiWenViewController::kAskPath,
         [](SubmitGuardTest& t) {
             auto ask = ui::make<GGTiWenViewController>();
             t.presentInNavigation(ask);
             ask->contentTextView()->setText("孩子不爱读书怎么办");
             return Opened{ask, [&t, ask] { return t.barItem(ask); }};
         }},
        {"meeting question", std::string("/") + GGRepostViewController::kAskPath,
         [](SubmitGuardTest& t) {
             auto repost = ui::make<GGRepostViewController>();
             t.presentInNavigation(repost);
             repost->contentTextView()->setText("作业太多了吗");
             return Opened{repost, [&t, repost] { return t.barItem(repost); }};
         }},
        {"answer", std::string("/") + GGAnswerViewController::kAnswerPath,
         [](SubmitGuardTest& t) {
             auto answer = ui::make<GGAnswerViewController>();
             answer->setQuestionId(Value("q1"));
             t.presentInNavigation(answer);
             // The outlet has to be locked before use and is not checked, so the text is set only
             // after the screen has been presented.
             answer->outlets().contentTextView.lock()->setText("每天读半小时");
             return Opened{answer, [&t, answer] { return t.barItem(answer); }};
         }},
        {"password change", std::string("/") + GGChangePassWordViewController::kPath,
         [](SubmitGuardTest& t) {
             auto change = ui::make<GGChangePassWordViewController>();
             t.presentInNavigation(change);
             change->oldPassWordTextField()->setText("old-secret");
             change->nPassWordTextField()->setText("new-secret");
             return Opened{change, [&t, change] { return t.barItem(change); }};
         }},
        {"circle reply", std::string("/") + GGGroupReplyViewController::kPath,
         [](SubmitGuardTest& t) {
             auto reply = QVViewController::controller<GGGroupReplyViewController>();
             auto item = std::make_shared<GGGroupReplyItem>();
             item->circlePostId = "p1";
             reply->setReplyItem(item);
             t.presentInNavigation(reply);
             reply->replayView()->setText("说得对");
             return Opened{reply, [reply] {
                               // This screen sends from a button in its text view's tool view, so
                               // barItem() does not serve here.
                               return std::static_pointer_cast<ui::View>(reply->replayView()->toolView()->replyBtn());
                           }};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reply's text asks the person to try again later, so the item has to work again after
        // it.
        server.on("POST", c.path, [this](const RecordedRequest&) {
            gate.wait();
            return StubReply::json(foundation::parseJson(R"({"code":"10001","desc":"稍后再试"})"));
        });
        const Opened opened = c.open(*this);
        // Only the first tap must land. The second goes unchecked, since an item that is already
        // disabled may rightly ignore it.
        ASSERT_TRUE(ui::test::tapReaches(opened.item()));
        ui::test::tap(opened.item());
        // The circle reply goes out after its short delay, both taps within it.
        advance(GGGroupReplyViewController::kSendDelay);
        // Waits for at least one request, not exactly one, so a double send gets past this point
        // and fails at the exact count below.
        ASSERT_TRUE(pumpWithBackground([&] { return server.requestCount(c.path) >= 1; }));
        auto control = std::dynamic_pointer_cast<ui::Control>(opened.item());
        ASSERT_TRUE(control);
        EXPECT_FALSE(control->isEnabled());

        gate.open();
        EXPECT_TRUE(pumpWithBackground([&] { return control->isEnabled(); }));
        // The condition is never true, so this pumps for the full 0.3 and gives a late second
        // request time to arrive before the count.
        pump([] { return false; }, 0.3);
        // Nothing in the loop resets the counts, so each case needs a path of its own: two cases
        // sharing one would read 2 here.
        EXPECT_EQ(server.requestCount(c.path), 1u);

        // The screen may no longer be in a navigation controller by now, hence the check.
        if (auto nav = opened.screen->navigationController()) nav->dismissViewController(false);
        settle();
        // Closed again for the next case; left open, its reply would come at once and the disabled
        // state could be missed.
        gate.close();
    }
}

}  // namespace
