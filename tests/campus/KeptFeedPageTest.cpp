// Offline, a class's feed shows the page kept from its last visit, and says that it is the
// kept page; back online, a page from the server takes the word down.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "campus/GGCircleViewController.h"
#include "tests/campus/FeedFixture.h"
#include "ui/Label.h"
#include "ui/test/Finders.h"

namespace {

using namespace campus_test;

class KeptFeedPageTest : public FeedTest {
  protected:
    KeptFeedPageTest() {
        signIn(R"({"uId":"u1","name":"刘妈妈","role":0,"isRegist":"1",
            "classObj":[{"id":"c1","name":"一班","isActive":1},{"id":"c2","name":"二班","isActive":1}]})");
        server.on("GET", "/pm/list.do", page("[]", "pm"));
        // Each class has its own rows: 话题1 and 话题2, or 话题11 and 话题12.
        server.on("GET", kFeed, [](const RecordedRequest& r) {
            return page(topicsJson(q(r, "classObjId") == std::optional<std::string>("c2") ? 11 : 1, 2));
        });
    }
    // The feed's word that its rows are the kept page, or "" when it says nothing of it.
    std::string keptPageWord() const {
        const auto& tips = screen->tipsView();
        if (!tips || tips->superview() == nullptr) return "";
        const auto label = ui::test::find<ui::Label>(tips);
        return label ? label->text() : "";
    }
    void choose(std::size_t entry, const std::string& firstRow) {
        screen->didSelectTopicType(screen->menuArray()[entry]);
        ASSERT_TRUE(pumpWithBackground([&] { return !rowTitles().empty() && rowTitles().front() == firstRow; }));
        settle();
        foundation::BackgroundQueue::runPending();
        settle();
    }
};

TEST_F(KeptFeedPageTest, OfflineTheKeptPageOfAClassSaysSo) {
    openTab();
    ASSERT_TRUE(pumpWithBackground([&] { return rowTitles() == std::vector<std::string>{"话题1", "话题2"}; }));
    waitFor(kFeed, 1);
    EXPECT_EQ(keptPageWord(), "");
    choose(1, "话题11");
    EXPECT_EQ(keptPageWord(), "") << "a page from the server";

    setNetworkReachable(false);
    choose(0, "话题1");
    EXPECT_EQ(keptPageWord(), GGCircleViewController::kKeptPageText);
    snapshot("campus_kept_page_offline");

    setNetworkReachable(true);
    choose(1, "话题11");
    EXPECT_EQ(keptPageWord(), "");
}

}  // namespace
