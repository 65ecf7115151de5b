// The ready-made topics as staff meet them from the feed's post menu: the list, a preview,
// publishing it (the feed hears it without a topic and reloads), the custom-topic button
// and the refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "campus/GGPostViewController.h"
#include "campus/GGShareTopicsController.h"
#include "campus/GGShareTopicsDetailController.h"
#include "core/NotificationNames.h"
#include "kit/GGLoadingView.h"
#include "kit/QVNavigationController.h"
#include "net/NetworkActivity.h"
#include "tests/campus/FeedFixture.h"
#include "tests/support/HostileReplies.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using namespace campus_test;

// Each path is both a key for the stubbed reply and for the server's request record, so the waits
// and counts below are kept per path and a feed request never counts as a list request.
constexpr const char* kList = "/cms/topic/list.do";
constexpr const char* kShareTopicsGet = "/cms/topic/get.do";
constexpr const char* kShareTopicsPublish = "/cms/topic/publish.do";

class GGShareTopicsControllerTest : public FeedTest {
  protected:
    // The list presented from the feed's post menu.
    void openList() {
        openTab();
        settle();
        presentList();
    }
    // Can run more than once in a test, and each call points modal and list at the newly presented
    // pair. The ASSERT macros leave only this helper, not the test that called it, so a caller
    // that repeats it has to check HasFatalFailure() before it uses list.
    void presentList() {
        screen->didClickShareButton();
        settle();
        modal = std::dynamic_pointer_cast<ui::NavigationController>(screen->presentedViewController());
        ASSERT_TRUE(modal);
        list = std::dynamic_pointer_cast<GGShareTopicsController>(modal->topViewController());
        ASSERT_TRUE(list);
    }
    // Here n is the total number of requests to the path since the test began, not the number
    // still to come. The wait also needs the progress prompt on the top screen to be gone, because
    // a request is recorded before its reply has been shown.
    void waitForReply(const std::string& path, std::size_t n) {
        ASSERT_TRUE(pumpWithBackground([&] {
            // The top screen is looked up again on each pass, since a reply can change the stack
            // while the wait runs. The isViewLoaded() check comes first so that polling does not
            // itself ask for a view that is not loaded yet.
            auto top = modal ? modal->topViewController() : nullptr;
            auto prompt = top && top->isViewLoaded() ? widgets::ProgressPrompt::promptForView(*top->view()) : nullptr;
            return server.requestsTo(path).size() >= n && !(prompt && prompt->isVisible());
        }));
        // A second wait for the network to fall idle covers screens without a prompt; only then
        // does settle() let the interface catch up.
        ASSERT_TRUE(pumpWithBackground([] { return net::NetworkActivity::shared().count() == 0; }));
        settle();
    }
    // Gives an empty string when no prompt was recorded, so a missing prompt fails the text
    // comparison instead of dereferencing null.
    static std::string lastPrompt() {
        auto* record = widgets::ProgressPrompt::lastAppPrompt();
        return record ? record->text : std::string();
    }

    // Holding the stack here keeps it usable after it has been dismissed: waitForReply still asks
    // it for its top screen once publishing has closed it.
    std::shared_ptr<ui::NavigationController> modal;
    std::shared_ptr<GGShareTopicsController> list;
};

TEST_F(GGShareTopicsControllerTest, APreviewedTopicIsPublishedAndTheFeedReloads) {
    signIn(
        R"({"uId":"a9","name":"王老师","role":1,"isRegist":"1","classObj":[{"id":"c1","name":"一班","isActive":0}]})");
    server.on("GET", kFeed, page(topicsJson(1, 2)));
    // Entry m3 also lacks articleId and time, but that is not what drops it: the other tests get a
    // row from an entry with just id and title. Its unknown key "extra" makes the difference,
    // which leaves two of the three.
    server.on("GET", kList, StubReply::json(parseJson(R"({"code":"00000","topics":[
        {"id":"m1","articleId":"a1","time":1400000000000,"title":"如何培养孩子的阅读习惯"},
        {"id":"m2","articleId":"a2","time":1400000000000,"title":"春季传染病预防"},
        {"id":"m3","title":"带着多余字段的话题","extra":1}]})")));
    server.on("GET", kShareTopicsGet,
              StubReply::json(parseJson(R"({"code":"00000","topic":{"id":"m2","title":"春季传染病预防",
        "content":"春季是传染病高发季节，请家长注意孩子的个人卫生。","image":[],"time":1400000000000}})")));
    server.on("GET", kShareTopicsPublish, StubReply::json(parseJson(R"({"code":"00000"})")));
    openList();
    waitFor(kList, 1);
    EXPECT_EQ(list->navigationItem()->title(), "选择话题");
    ASSERT_TRUE(list->topicItemsArray());
    EXPECT_EQ(list->topicItemsArray()->size(), 2u) << "an entry with keys of its own is left out";
    EXPECT_TRUE(ui::test::isTextShown("你可以选择以下推荐话题发表"));
    EXPECT_TRUE(ui::test::isTextShown("春季传染病预防"));
    // Index 5 is past the two entries that were kept, so the title falls back to a fixed text with
    // the index appended instead of reading outside the array.
    EXPECT_EQ(list->shareTopicsTitleAtIndex(5), "没有标题5");
    snapshot("GGShareTopicsController_list");

    // The pair is section and row, so {0, 1} is the second entry, m2. The preview then asks for
    // its content by that id, not by the articleId "a2".
    ASSERT_TRUE(ui::test::selectRow(*list->topicsView()->qvTable(), {0, 1}));
    settle();
    auto preview = std::dynamic_pointer_cast<GGShareTopicsDetailController>(modal->topViewController());
    ASSERT_TRUE(preview);
    waitForReply(kShareTopicsGet, 1);
    EXPECT_EQ(q(server.requestsTo(kShareTopicsGet)[0], "id"), "m2");
    EXPECT_EQ(preview->navigationItem()->title(), "预览");
    EXPECT_EQ(preview->detailView()->detailView()->contentLabel()->text(),
              "春季是传染病高发季节，请家长注意孩子的个人卫生。");
    EXPECT_TRUE(preview->detailView()->detailView()->imageViews().empty());
    snapshot("GGShareTopicsDetailController_preview");

    // The feed has already loaded by now, so its count is taken before publishing and the reload
    // is recognised as one request more than this.
    const std::size_t feedLoads = server.requestsTo(kFeed).size();
    int notes = 0;
    bool withTopic = false;
    // Registered before the tap so that the notification is not missed. The callback writes to the
    // two locals by reference, and it notes whether TOPIC was present because the feed treats the
    // two cases differently.
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        NOTI_SUCCEES_POST_TOPIC, [&](const foundation::Notification& n) {
            ++notes;
            withTopic = !n.userInfo["TOPIC"].isNil();
        });
    ui::test::tap(preview->detailView()->pushBtn());
    waitForReply(kShareTopicsPublish, 1);
    EXPECT_EQ(q(server.requestsTo(kShareTopicsPublish)[0], "id"), "m2");
    EXPECT_EQ(notes, 1);
    EXPECT_FALSE(withTopic) << "the feed reloads instead of inserting a topic";
    EXPECT_FALSE(screen->presentedViewController()) << "the whole stack closes";
    waitFor(kFeed, feedLoads + 1);
    // Opening the preview, publishing and closing the stack cost no further list request; the
    // single one comes from opening the list.
    EXPECT_EQ(server.requestsTo(kList).size(), 1u);
}

// Whatever comes instead of the ready-made topics, they could not be had: under the header the
// list says so (never a list of none), and its button brings them.
TEST_F(GGShareTopicsControllerTest, TopicsThatCouldNotBeHadSaySoAndATapAsksAgain) {
    signIn(
        R"({"uId":"a9","name":"王老师","role":1,"isRegist":"1","classObj":[{"id":"c1","name":"一班","isActive":0}]})");
    server.on("GET", kFeed, page("[]"));
    openTab();
    settle();
    // Running total of list requests. Each round adds two, one when the list is presented and one
    // when its button is tapped, so the first round waits for 1 and 2 and the second for 3 and 4.
    std::size_t asked = 0;
    for (const auto& hostile : tolvane::test::hostileLoadReplies()) {
        SCOPED_TRACE(hostile.name);
        // Prompts are recorded for the whole app, so they are cleared each round to let the check
        // at the end of the round speak for this reply alone.
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        server.on("GET", kList, hostile.reply);
        presentList();
        if (HasFatalFailure()) return;
        waitForReply(kList, ++asked);
        auto table = list->topicsView()->qvTable();
        auto placeholders = GGLoadingView::allLoadingViewForView(table);
        ASSERT_EQ(placeholders.size(), 1u);
        EXPECT_EQ(placeholders[0]->showTip()->text(), "服务器君开小差了，暂时没有数据！");
        EXPECT_EQ(table->numberOfRowsInSection(0), 0);
        if (std::string(hostile.name) == "a 500") snapshot("GGShareTopicsController_failed");

        // The good reply has to be in place before the button is tapped, because the tap sends the
        // next request at once. The same list then has to recover without being presented anew.
        server.on("GET", kList,
                  StubReply::json(parseJson(R"({"code":"00000","topics":[{"id":"m1","title":"话题"}]})")));
        ASSERT_TRUE(placeholders[0]->refreshButton() && !placeholders[0]->refreshButton()->isHidden());
        ui::test::tap(placeholders[0]->refreshButton());
        waitForReply(kList, ++asked);
        // The row and the removed placeholder are checked together: a reload that filled the table
        // but left the placeholder over it would still hide the topics.
        EXPECT_EQ(table->numberOfRowsInSection(0), 1);
        EXPECT_TRUE(GGLoadingView::allLoadingViewForView(table).empty());
        EXPECT_EQ(tolvane::test::wordlessOrTransportPrompts(), std::vector<std::string>{});

        // The list is closed before the next round, which presents it again from the same feed
        // screen.
        screen->dismissViewController(false);
        settle();
    }
}

TEST_F(GGShareTopicsControllerTest, RefusalsShowTheServersWordsAndTheCustomButtonOpensTheComposer) {
    signIn(
        R"({"uId":"a9","name":"王老师","role":1,"isRegist":"1","classObj":[{"id":"c1","name":"一班","isActive":0}]})");
    server.on("GET", kFeed, page("[]"));
    server.on("GET", kList, StubReply::json(parseJson(R"({"code":"00000","topics":[{"id":"m1","title":"话题"}]})")));
    server.on("GET", kShareTopicsGet,
              StubReply::json(parseJson(R"({"code":"00000","topic":{"id":"m1","title":"话题"}})")));
    // Any code other than "00000" is a refusal here, and desc carries the words that the prompt
    // must show unchanged.
    server.on("GET", kShareTopicsPublish, StubReply::json(parseJson(R"({"code":"10004","desc":"该话题已下线"})")));
    openList();
    waitFor(kList, 1);
    ASSERT_TRUE(ui::test::selectRow(*list->topicsView()->qvTable(), {0, 0}));
    settle();
    auto preview = std::dynamic_pointer_cast<GGShareTopicsDetailController>(modal->topViewController());
    ASSERT_TRUE(preview);
    waitForReply(kShareTopicsGet, 1);
    ui::test::tap(preview->detailView()->pushBtn());
    waitForReply(kShareTopicsPublish, 1);
    EXPECT_EQ(lastPrompt(), "该话题已下线");
    EXPECT_EQ(modal->topViewController(), preview) << "the preview stays";

    // Back to the unchanged list, without a new request.
    preview->backBtnAction(nullptr);
    settle();
    // The condition is never true, so this runs for the full half second. It gives an unwanted
    // list request time to appear; without it the count below could pass too early.
    pump([] { return false; }, 0.5);
    settle();
    EXPECT_EQ(modal->topViewController(), list);
    EXPECT_EQ(server.requestsTo(kList).size(), 1u);

    ui::test::tap(list->topicsView()->userDefineBtn());
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<GGPostViewController>(modal->topViewController()));
    // The tap must also be reported to analytics. The id is searched for among all the recorded
    // events, since other actions may have added their own.
    const auto events = services::AnalyticsReporter::shared().eventIds();
    EXPECT_NE(std::find(events.begin(), events.end(), "publish_topiccustom"), events.end());
    screen->dismissViewController(false);
    settle();

    // A refused list shows the server's words.
    server.on("GET", kList, StubReply::json(parseJson(R"({"code":"10001","desc":"暂无推荐话题"})")));
    // This list is presented directly rather than through presentList(), so modal still holds the
    // dismissed stack. That is why waitFor is used next: waitForReply would watch the prompt of
    // the old top screen.
    auto again = ui::make<GGShareTopicsController>();
    present(ui::make<QVNavigationController>(again), screen);
    waitFor(kList, 2);
    EXPECT_EQ(lastPrompt(), "暂无推荐话题");
    // After a refusal the array is missing, not empty, which keeps "could not be had" apart from
    // "there are none".
    EXPECT_FALSE(again->topicItemsArray());
}

}  // namespace
