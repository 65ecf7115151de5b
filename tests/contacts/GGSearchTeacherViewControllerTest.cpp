// The teacher search: an empty text sends nothing, only the latest search fills the list,
// and a row opens the user's page by the kind of user.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "contacts/GGSearchTeacherViewController.h"
#include "core/GGUserItem.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "kit/ShownText.h"
#include "me/GGMyViewController.h"
#include "net/NetworkActivity.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/ReplyGate.h"
#include "tests/support/StubServer.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"

namespace {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::RecordedRequest;
using tolvane::test::StubReply;

constexpr const char* kSearchTeacherPath = "/teacher/me.do";

// Both ids carry the searched name, so a test can tell which search filled the list: "李" gives row
// 0 as teacher t-李 (role 1) and row 1 as parent p-李 (role 0).
StubReply teachersNamed(const std::string& name) {
    auto reply = StubReply::json(Value{
        {"code", "00000"},
        {"teachers", Value(foundation::Array{
                         Value{{"uId", "t-" + name}, {"name", name + "老师"}, {"role", 1}, {"compName", "实验小学"}},
                         Value{{"uId", "p-" + name}, {"name", name + "家长"}, {"role", 0}, {"compName", "实验小学"}},
                     })}});
    return reply;
}

// The order of the members matters, because they are destroyed from the last to the first: the
// opener goes before the server, so a handler still blocked on the gate is released first. The
// constructor body may use all of them, since they are initialised before it runs.
class GGSearchTeacherViewControllerTest : public tolvane::test::AppScreenTest {
  protected:
    GGSearchTeacherViewControllerTest() {
        tolvane::test::useServerBase(server.baseUrl());
        SessionStore::setStoredUser(Value{{"uId", "me"}, {"role", 1}});
        // The handler holds its own shared reference to the gate, and the reply depends on the
        // name in the request, not on the order in which requests arrive.
        server.on("POST", kSearchTeacherPath, [gate = olderSearch](const RecordedRequest& r) {
            const std::string name = r.json["name"].str();
            // The first search answers late, after the second.
            if (name == "王") gate->wait();
            return teachersNamed(name);
        });
        screen = ui::make<GGSearchTeacherViewController>();
        nav = showInNavigation(screen);
    }
    // Waits for the requests to reach the server before looking at isLoading(), so that a screen
    // that has not begun to load is not taken for one that has finished. A failed ASSERT here
    // leaves only this helper; the test itself goes on.
    void waitIdle(std::size_t requests) {
        ASSERT_TRUE(server.waitForRequests(requests));
        pump([&] { return !screen->isLoading(); });
        settle();
    }

    tolvane::test::StubServer server;
    // Let go before the server stops.
    std::shared_ptr<tolvane::test::ReplyGate> olderSearch = std::make_shared<tolvane::test::ReplyGate>();
    tolvane::test::ReplyGate::Opener opener{olderSearch};
    std::shared_ptr<GGSearchTeacherViewController> screen;
    std::shared_ptr<QVNavigationController> nav;
};

TEST_F(GGSearchTeacherViewControllerTest, OnlyTheLatestSearchFillsTheListAndAnEmptyTextSendsNothing) {
    EXPECT_EQ(screen->navigationItem()->title(), "查找老师");
    ui::test::typeText(*screen->searchTextField(), "王");
    ui::test::tap(screen->searchButton());
    // Called directly while the request for "王" is held at the gate, so two searches are open at
    // the same time.
    screen->searchTeacher("李");
    ASSERT_TRUE(server.waitForRequests(2));
    ASSERT_TRUE(pump([&] { return screen->recommends().size() == 2; }));
    EXPECT_EQ(screen->recommends()[0]->userId.str(), "t-李");
    olderSearch->release();
    // The late reply must have been taken in before the list is checked again. Without this wait
    // the check could pass only because the reply had not come yet.
    ASSERT_TRUE(pump([] { return net::NetworkActivity::shared().count() == 0; }));
    settle();
    ASSERT_EQ(screen->recommends().size(), 2u);
    EXPECT_EQ(screen->recommends()[0]->userId.str(), "t-李") << "the late reply of the older search is dropped";
    const auto sent = server.requests();
    // Shows that the older search really was sent, so its absence from the list comes from
    // dropping its reply. The arrival order of the two requests is not assumed.
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const auto& r) { return r.json["name"].str() == "王"; }));
    snapshot("contacts_search_teacher");

    screen->searchTeacher("");
    settle();
    EXPECT_TRUE(screen->recommends().empty()) << "a new search empties the list at once";
    EXPECT_EQ(server.requestCount(), 2u) << "an empty name sends nothing";
}

TEST_F(GGSearchTeacherViewControllerTest, ATeacherOpensByUserIdAndAParentByParentId) {
    screen->searchTeacher("李");
    waitIdle(1);
    struct Case {
        int row;
        const char* uid;
        const char* parentId;
    };
    // Row 0 has role 1, so its id goes into uid and parentId stays empty; row 1 has role 0 and
    // fills them the other way round.
    for (const Case& c : {Case{0, "t-李", ""}, Case{1, "", "p-李"}}) {
        SCOPED_TRACE(c.row);
        ui::test::selectRow(*screen->tableView(), {0, c.row});
        settle();
        advance(1);
        auto page = std::dynamic_pointer_cast<GGMyViewController>(nav->topViewController());
        ASSERT_TRUE(page);
        EXPECT_EQ(shownText(page->uid()), c.uid);
        EXPECT_EQ(shownText(page->parentId()), c.parentId);
        EXPECT_FALSE(page->delegate()) << "the search is not the page's delegate";
        // Back to the search before the next row, so that the page found on top in the next round
        // is the one that row opened.
        nav->popViewController(false);
        settle();
    }
}

}  // namespace
