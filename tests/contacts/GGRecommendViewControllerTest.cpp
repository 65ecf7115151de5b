// The follows, fans and recommended-teacher lists: the page each pull asks for, what a
// reply with no rows keeps, the empty texts, who opens a page, the batches of mode 2 and
// following the whole batch.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "contacts/GGRecommendCell.h"
#include "contacts/GGRecommendViewController.h"
#include "core/GGUserItem.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "kit/GGLoadingView.h"
#include "kit/ShownText.h"
#include "me/GGMyViewController.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/HostileReplies.h"
#include "tests/support/ReferencePicture.h"
#include "tests/support/StubServer.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::StubReply;

// `count` users with ids from `first` on; odd ids are teachers, even ids parents.
Value users(const char* key, int first, int count) {
    foundation::Array rows;
    for (int i = first; i < first + count; ++i)
        rows.push_back(Value{{"uId", std::to_string(i)},
                             {"name", "用户" + std::to_string(i)},
                             {"role", i % 2},
                             {"compName", "第一小学"},
                             {"signature", "签名"},
                             {"isFollowed", "0"}});
    return Value{{"code", "00000"}, {key, Value(std::move(rows))}};
}

std::string recommendLastPrompt() {
    const auto* record = widgets::ProgressPrompt::lastAppPrompt();
    return record ? record->text : "";
}

class GGRecommendViewControllerTest : public tolvane::test::AppScreenTest {
  protected:
    GGRecommendViewControllerTest() {
        tolvane::test::useServerBase(server.baseUrl());
        SessionStore::setStoredUser(Value{{"uId", "me"}, {"role", 1}});
    }
    std::shared_ptr<GGRecommendViewController> open(int type) {
        auto screen = ui::make<GGRecommendViewController>();
        screen->setUid("u7");
        screen->setListCellType(type);
        nav = showInNavigation(screen);
        return screen;
    }
    void waitIdle(GGRecommendViewController& screen, std::size_t requests) {
        ASSERT_TRUE(server.waitForRequests(requests));
        pump([&] { return !screen.isLoading(); });
        settle();
    }
    std::string lastQuery(const char* name) {
        return server.requestCount() == 0 ? "" : server.lastRequest().queryValue(name).value_or("(none)");
    }
    Value lastBody() { return server.lastRequest().json; }
    // Whether a placeholder lies over the screen or in its table.
    static bool placeholdersOn(GGRecommendViewController& screen) {
        return !GGLoadingView::allLoadingViewForView(screen.view()).empty() ||
               !GGLoadingView::allLoadingViewForView(screen.tableView()).empty();
    }
    // The words the app's prompts said since they were last reset.
    static std::vector<std::string> saidWords() {
        std::vector<std::string> said;
        for (const auto& shown : widgets::ProgressPrompt::appPromptLog())
            if (shown.kind != widgets::AppPromptKind::Spinner && !shown.text.empty()) said.push_back(shown.text);
        return said;
    }

    tolvane::test::StubServer server;
    std::shared_ptr<QVNavigationController> nav;
};

TEST_F(GGRecommendViewControllerTest, APullDownAsksForTheFirstPageAndAPullUpForTheNext) {
    server.on("GET", "/friendship/list.do", StubReply::json(users("user", 1, 10)));
    auto screen = open(GGRecommendViewController::kFollows);
    waitIdle(*screen, 1);
    EXPECT_EQ(screen->navigationItem()->title(), "关注");
    EXPECT_EQ(lastQuery("uId"), "u7");
    EXPECT_EQ(lastQuery("page"), "1");
    EXPECT_EQ(lastQuery("size"), "10");
    ASSERT_EQ(screen->users().size(), 10u);
    snapshot("contacts_follows_list");

    server.on("GET", "/friendship/list.do", StubReply::json(users("user", 11, 5)));
    screen->pullingTableViewDidStartLoading(*screen->tableView());
    waitIdle(*screen, 2);
    EXPECT_EQ(lastQuery("page"), "2");
    EXPECT_EQ(screen->users().size(), 15u) << "a next page appends";

    server.on("GET", "/friendship/list.do", StubReply::json(users("user", 0, 0)));
    screen->pullingTableViewDidStartLoading(*screen->tableView());
    waitIdle(*screen, 3);
    EXPECT_EQ(lastQuery("page"), "3");
    screen->pullingTableViewDidStartRefreshing(*screen->tableView());
    waitIdle(*screen, 4);
    EXPECT_EQ(lastQuery("page"), "1");
    EXPECT_EQ(screen->users().size(), 15u) << "a refresh without users keeps the rows shown";
    screen->pullingTableViewDidStartLoading(*screen->tableView());
    waitIdle(*screen, 5);
    EXPECT_EQ(lastQuery("page"), "3") << "the rows kept are still two pages";
}

// A pull up asks for the page after the last one that listed anything, a short one too: how
// many entries a page brought (more than were asked for) never moves it, and a page that
// listed none, or could not be had, is asked for again.
TEST_F(GGRecommendViewControllerTest, APullUpAsksForThePageAfterTheLastOneThatListedAnything) {
    struct Case {
        const char* name;
        std::vector<int> listed;         // what each reply lists: the first page, then a pull up each
        std::vector<std::string> asked;  // the pages asked, the last by one more pull up
    };
    const Case cases[] = {
        {"a full page", {10}, {"1", "2"}},
        {"a short page", {7}, {"1", "2"}},
        {"fifteen on a page of ten", {15}, {"1", "2"}},
        {"fifteen twice", {15, 15}, {"1", "2", "3"}},
        {"a full page and a short one", {10, 5}, {"1", "2", "3"}},
        {"two full pages", {10, 10}, {"1", "2", "3"}},
        {"a page that listed none", {10, 0}, {"1", "2", "2"}},
        {"a failed page", {10, -1}, {"1", "2", "2"}},
        {"an empty first page", {0}, {"1", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        int first = 1;
        for (std::size_t i = 0; i <= c.listed.size(); ++i) {
            const int count = i < c.listed.size() ? c.listed[i] : 0;
            server.on("GET", "/friendship/fans/list.do",
                      count < 0 ? StubReply::text("down", 500) : StubReply::json(users("user", first, count)));
            first += std::max(count, 0);
            if (i == 0) {
                auto screen = open(GGRecommendViewController::kFans);
                waitIdle(*screen, 1);
                continue;
            }
            auto screen = std::dynamic_pointer_cast<GGRecommendViewController>(nav->topViewController());
            ASSERT_TRUE(screen);
            screen->pullingTableViewDidStartLoading(*screen->tableView());
            waitIdle(*screen, i + 1);
        }
        std::vector<std::string> asked;
        for (const auto& request : server.requests()) asked.push_back(request.queryValue("page").value_or(""));
        EXPECT_EQ(asked, c.asked);
    }
}

TEST_F(GGRecommendViewControllerTest, EmptyListsAndFailuresShowTheirPlaceholders) {
    struct Case {
        int type;
        const char* path;
        const char* title;
        const char* empty;
    };
    for (const Case& c : {Case{0, "/friendship/list.do", "关注", "暂无关注列表，您可以去学校 > 推荐关注看看!"},
                          Case{1, "/friendship/fans/list.do", "粉丝", "暂无粉丝列表，您可以去学校 > 推荐关注看看!"}}) {
        SCOPED_TRACE(c.title);
        // The words of the last case's failure go with its screen.
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        server.clearRequests();
        server.on("GET", c.path, StubReply::json(users("user", 0, 0)));
        auto screen = open(c.type);
        waitIdle(*screen, 1);
        EXPECT_EQ(screen->navigationItem()->title(), c.title);
        EXPECT_TRUE(ui::test::isTextShown(c.empty));
        if (c.type == 1) snapshot("contacts_fans_empty");

        server.on("GET", c.path, StubReply::text("down", 500));
        screen->refreshData();
        waitIdle(*screen, 2);
        EXPECT_FALSE(ui::test::isTextShown(c.empty)) << "the network-error placeholder replaces it";
        EXPECT_EQ(recommendLastPrompt(), "请求出错，请重试!");
    }
}

// Whatever comes instead of the follows or fans, they could not be had, and it is said. Over no
// rows the table offers to ask again (never the empty list's words), in the table, where a pull
// reaches it too; over rows, a failed pull down or pull up leaves them uncovered, and a pull
// brings the list.
TEST_F(GGRecommendViewControllerTest, AReplyThatIsNotTheListIsSaidAndTheRowsShownStay) {
    for (const auto& [type, path, empty] :
         {std::tuple{0, "/friendship/list.do", "暂无关注列表，您可以去学校 > 推荐关注看看!"},
          std::tuple{1, "/friendship/fans/list.do", "暂无粉丝列表，您可以去学校 > 推荐关注看看!"}}) {
        for (const auto& hostile : tolvane::test::hostileLoadReplies()) {
            SCOPED_TRACE(std::string(path) + " " + hostile.name);
            widgets::test::ProgressPromptAccess::resetAppPrompts();
            server.clearRequests();
            server.on("GET", path, hostile.reply);
            auto screen = open(type);
            waitIdle(*screen, 1);
            EXPECT_FALSE(saidWords().empty()) << "the failure is said";
            EXPECT_TRUE(GGLoadingView::allLoadingViewForView(screen->view()).empty());
            auto placeholders = GGLoadingView::allLoadingViewForView(screen->tableView());
            ASSERT_EQ(placeholders.size(), 1u);
            EXPECT_EQ(placeholders[0]->showTip()->text(), "网络异常，刷新一下吧!");
            EXPECT_FALSE(ui::test::isTextShown(empty));

            server.on("GET", path, StubReply::json(users("user", 1, 10)));
            ui::test::tap(placeholders[0]->refreshButton());
            waitIdle(*screen, 2);
            EXPECT_EQ(screen->users().size(), 10u);
            EXPECT_FALSE(placeholdersOn(*screen));

            server.on("GET", path, hostile.reply);
            for (const bool nextPage : {false, true}) {
                SCOPED_TRACE(nextPage ? "pull up" : "pull down");
                widgets::test::ProgressPromptAccess::resetAppPrompts();
                const std::size_t sent = server.requestCount();
                if (nextPage) screen->pullingTableViewDidStartLoading(*screen->tableView());
                else screen->pullingTableViewDidStartRefreshing(*screen->tableView());
                waitIdle(*screen, sent + 1);
                EXPECT_EQ(lastQuery("page"), nextPage ? "2" : "1");
                EXPECT_EQ(screen->users().size(), 10u) << "the rows shown stay";
                EXPECT_FALSE(placeholdersOn(*screen)) << "nothing covers them";
                EXPECT_TRUE(ui::test::isTextShown("用户2"));
                EXPECT_FALSE(saidWords().empty()) << "the failure is said";
                EXPECT_FALSE(screen->tableView()->headerView()->isLoading());
                if (type == 1 && !nextPage && std::string(hostile.name) == "a 500")
                    snapshot("contacts_fans_failed_refresh");
            }

            server.on("GET", path, StubReply::json(users("user", 21, 3)));
            screen->pullingTableViewDidStartRefreshing(*screen->tableView());
            waitIdle(*screen, server.requestCount());
            EXPECT_EQ(screen->users().size(), 3u) << "a pull brings the list";
            EXPECT_EQ(tolvane::test::wordlessOrTransportPrompts(), std::vector<std::string>{});
        }
    }
}

// The fans list moves while she reads it: new fans come in above, so the next page begins with
// fans already shown, or a page lists one fan twice. Each fan shows once, as the page that
// listed them first showed them, and a page of nothing but repeats still counts as listed, so
// the next pull asks for the page after it.
TEST_F(GGRecommendViewControllerTest, AFanListedAgainOnALaterPageShowsOnce) {
    const auto corpus = [](const char* name) {
        std::ifstream in(tolvane::test::sourceRoot() / "tests/fuzz/corpus/reply" / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const auto range = [](int first, int last) {
        std::vector<std::string> ids;
        for (int i = first; i <= last; ++i) ids.push_back(std::to_string(i));
        return ids;
    };
    Value twice = users("user", 11, 3);
    foundation::Array twiceRows = *twice["user"].asArray();
    twiceRows.insert(twiceRows.begin() + 2, twiceRows[0]);
    twice.set("user", Value(std::move(twiceRows)));
    struct Case {
        const char* name;
        StubReply secondPage;
        std::vector<std::string> shown;  // the ids shown after the second page
    };
    const Case cases[] = {
        {"a second page that begins with the last three of the first",
         StubReply::text(corpus("fans-page-repeating-fans-shown.json"), 200, "application/json"), range(1, 17)},
        {"a page of nothing but fans shown", StubReply::json(users("user", 4, 7)), range(1, 10)},
        {"one fan twice inside a page", StubReply::json(twice), range(1, 13)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        server.on("GET", "/friendship/fans/list.do", StubReply::json(users("user", 1, 10)));
        auto screen = open(GGRecommendViewController::kFans);
        waitIdle(*screen, 1);
        server.on("GET", "/friendship/fans/list.do", c.secondPage);
        screen->pullingTableViewDidStartLoading(*screen->tableView());
        waitIdle(*screen, 2);

        std::vector<std::string> ids;
        for (const auto& u : screen->users()) ids.push_back(shownText(u->userId));
        EXPECT_EQ(ids, c.shown);
        ASSERT_EQ(screen->tableView()->numberOfRowsInSection(0), static_cast<int>(c.shown.size()));
        for (int row = 7; row < 10; ++row) {
            auto cell = std::dynamic_pointer_cast<GGRecommendCell>(
                screen->cellForRowAtIndexPath(*screen->tableView(), {0, row}));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->nameLabel.lock()->text(), fmt::format("用户{}{}", row + 1, row % 2 == 0 ? "老师" : ""))
                << "the row shown first stays as it was";
        }
        if (c.shown.size() == 17) {
            screen->tableView()->scrollToRowAtIndexPath({0, 5}, ui::TableViewScrollPosition::Top, false);
            snapshot("contacts_fans_page_repeating_fans_shown");
        }

        screen->pullingTableViewDidStartLoading(*screen->tableView());
        waitIdle(*screen, 3);
        EXPECT_EQ(lastQuery("page"), "3") << "the second page listed fans, repeats or not";
        server.on("GET", "/friendship/fans/list.do", StubReply::json(users("user", 1, 10)));
        screen->pullingTableViewDidStartRefreshing(*screen->tableView());
        waitIdle(*screen, 4);
        EXPECT_EQ(lastQuery("page"), "1");
        ids.clear();
        for (const auto& u : screen->users()) ids.push_back(shownText(u->userId));
        EXPECT_EQ(ids, range(1, 10)) << "a refresh replaces the list with its first page";
    }
}

// Entries that name no one (no dictionary, no id that shows) or give no name to show are no
// rows: a blank row offering "+关注" tells no one who that is. A value of the wrong kind in a row
// is missing, never "[]" or "{}". The pages are counted in what the server listed, so a page of
// nothing but such entries is a page all the same.
TEST_F(GGRecommendViewControllerTest, EntriesThatNameNoOneAreNoRows) {
    const char* kNoOne = R"({"code":"00000","user":["junk",7,[],{},{"name":"没有号","role":1},
        {"uId":[],"name":"列表号"},{"uId":"  \u200b","name":"空白号"},
        {"uId":"90","role":1},{"uId":"91","name":"","role":1},{"uId":"92","name":" \u3000\u200b","role":0},
        {"uId":"93","name":[],"role":1},{"uId":"94","name":{},"nickName":{},"role":0},
        {"uId":"95","name":7,"role":1},{"uId":"96","name":null,"nickName":"  ","role":1}]})";
    // The entries that name no one, then three that do: a teacher whose other values are of the
    // wrong kind, a parent known only by her nickname, and a plain teacher.
    Value reply = parseJson(kNoOne);
    foundation::Array rows = *reply["user"].asArray();
    rows.push_back(parseJson(R"({"uId":"21","name":"李明","nickName":{},"imageUrl":[],"compName":{},
        "signature":[],"role":1})"));
    rows.push_back(parseJson(R"({"uId":22,"nickName":"小明妈妈","imageUrl":{},"cityName":[],"grades":{},"role":0})"));
    rows.push_back(Value{{"uId", "23"}, {"name", "王芳"}, {"role", 1}, {"isFollowed", "0"}});
    reply.set("user", Value(std::move(rows)));

    server.on("GET", "/friendship/fans/list.do", StubReply::json(reply));
    auto screen = open(GGRecommendViewController::kFans);
    waitIdle(*screen, 1);
    server.on("GET", "/friendship/fans/list.do", StubReply::text(kNoOne, 200, "application/json"));
    screen->pullingTableViewDidStartLoading(*screen->tableView());
    waitIdle(*screen, 2);
    std::vector<std::string> ids;
    for (const auto& u : screen->users()) ids.push_back(shownText(u->userId));
    EXPECT_EQ(ids, (std::vector<std::string>{"21", "22", "23"}));
    ASSERT_EQ(screen->tableView()->numberOfRowsInSection(0), 3);
    const std::vector<std::string> names = {"李明老师", "小明妈妈", "王芳老师"};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        auto cell = std::dynamic_pointer_cast<GGRecommendCell>(screen->tableView()->cellForRowAtIndexPath({0, row}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->nameLabel.lock()->text(), names[static_cast<std::size_t>(row)]);
        for (const auto& label : {cell->subLabel.lock(), cell->detailLabel.lock()}) {
            EXPECT_EQ(label->text().find_first_of("[]{}"), std::string::npos) << label->text();
        }
        EXPECT_EQ(cell->headerImageView.lock()->image(),
                  ui::Image::named(row == 1 ? "placeholder_header_student" : "placeholder_header_teacher"));
    }
    snapshot("contacts_fans_junk_rows");

    screen->pullingTableViewDidStartLoading(*screen->tableView());
    waitIdle(*screen, 3);
    EXPECT_EQ(lastQuery("page"), "3") << "two pages were listed";
}

// A row shows the name that let it in: a name that does not show gives way to the nickname,
// whatever blank, number or bare role word it would have made.
TEST_F(GGRecommendViewControllerTest, ARowShowsTheNameThatLetItIn) {
    struct Case {
        const char* entry;
        const char* shown;
    };
    const Case cases[] = {
        {R"({"uId":"45","name":" ","nickName":"小八","role":0})", "小八"},
        {R"({"uId":"31","name":"","nickName":"小王","role":1})", "小王"},
        {R"({"uId":"32","name":"  ","nickName":"小李","role":1})", "小李"},
        {R"({"uId":"44","name":7,"nickName":"小七","role":0})", "小七"},
        {R"({"uId":"46","name":{},"nickName":"小九","role":2})", "小九"},
        {R"({"uId":"47","name":"\u200b","nickName":"小十","role":0})", "小十"},
        {R"({"uId":"48","name":true,"nickName":"小六","role":1})", "小六"},
        {R"({"uId":"49","name":"王芳","nickName":"小芳","role":1})", "王芳老师"},
        {R"({"uId":"50","name":"刘","nickName":"  ","role":0})", "刘"},
    };
    std::string reply = R"({"code":"00000","user":[)";
    for (const Case& k : cases) reply += std::string(k.entry) + (&k == std::end(cases) - 1 ? "" : ",");
    reply += "]}";
    server.on("GET", "/friendship/fans/list.do", StubReply::text(reply, 200, "application/json"));
    auto screen = open(GGRecommendViewController::kFans);
    waitIdle(*screen, 1);
    ASSERT_EQ(screen->tableView()->numberOfRowsInSection(0), static_cast<int>(std::size(cases)));
    for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
        const Case& k = cases[row];
        SCOPED_TRACE(k.entry);
        auto cell = std::dynamic_pointer_cast<GGRecommendCell>(screen->tableView()->cellForRowAtIndexPath({0, row}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->nameLabel.lock()->text(), k.shown);
    }
    snapshot("contacts_fans_nicknamed_rows");
}

// The signed-in person among the fans, her id padded in the reply, is still herself: her row
// offers no follow, the others' do.
TEST_F(GGRecommendViewControllerTest, NoOneAmongTheFansIsOfferedToFollowHerself) {
    SessionStore::setStoredUser(Value{{"uId", 1009}, {"role", 1}});
    server.on("GET", "/friendship/fans/list.do",
              StubReply::text(R"({"code":"00000","user":[{"uId":" 1009\t","name":"我","role":1},)"
                              R"({"uId":"1010","name":"别人","role":1}]})",
                              200, "application/json"));
    auto screen = open(GGRecommendViewController::kFans);
    waitIdle(*screen, 1);
    auto table = screen->tableView();
    auto own = std::dynamic_pointer_cast<GGRecommendCell>(table->cellForRowAtIndexPath({0, 0}));
    auto other = std::dynamic_pointer_cast<GGRecommendCell>(table->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(own && other);
    EXPECT_TRUE(own->followStateButton.lock()->isHidden());
    EXPECT_FALSE(other->followStateButton.lock()->isHidden());
}

TEST_F(GGRecommendViewControllerTest, OnlyAStaffRowOpensItsPageAndAParentFanHasNoToggle) {
    server.on("GET", "/friendship/fans/list.do", StubReply::json(users("user", 1, 2)));
    auto screen = open(GGRecommendViewController::kFans);
    waitIdle(*screen, 1);
    auto table = screen->tableView();
    auto teacher = std::dynamic_pointer_cast<GGRecommendCell>(table->cellForRowAtIndexPath({0, 0}));
    auto parent = std::dynamic_pointer_cast<GGRecommendCell>(table->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(teacher && parent);
    EXPECT_FALSE(teacher->followStateButton.lock()->isHidden());
    EXPECT_TRUE(parent->followStateButton.lock()->isHidden()) << "a parent fan gets no toggle";

    ui::test::selectRow(*table, {0, 1});
    settle();
    EXPECT_EQ(nav->topViewController(), screen) << "a parent's row opens nothing";
    ui::test::selectRow(*table, {0, 0});
    settle();
    advance(1);
    auto page = std::dynamic_pointer_cast<GGMyViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(shownText(page->uid()), "1");
    EXPECT_EQ(page->delegate().get(), static_cast<GGMyViewControllerDelegate*>(screen.get()));
}

TEST_F(GGRecommendViewControllerTest, RecommendedBatchesReplaceEachOtherAndFollowAllTakesTheBatch) {
    server.on("POST", "/recommend/paging.do", StubReply::json(users("recommends", 1, 10)));
    auto screen = open(GGRecommendViewController::kRecommended);
    waitIdle(*screen, 1);
    EXPECT_EQ(screen->navigationItem()->title(), "关注名师");
    EXPECT_TRUE(screen->navigationItem()->hidesBackButton());
    EXPECT_EQ(lastBody()["page"].integerValue(), 1);
    EXPECT_EQ(screen->users().size(), 10u);

    server.on("POST", "/recommend/paging.do", StubReply::json(users("recommends", 11, 3)));
    ui::test::tap(screen->nextPageButton());
    waitIdle(*screen, 2);
    EXPECT_EQ(lastBody()["page"].integerValue(), 2);
    ASSERT_EQ(screen->users().size(), 3u) << "a batch replaces the one before";
    snapshot("contacts_recommended_batch");

    server.on("POST", "/recommend/paging.do", StubReply::json(users("recommends", 0, 0)));
    ui::test::tap(screen->nextPageButton());
    waitIdle(*screen, 3);
    EXPECT_EQ(lastBody()["page"].integerValue(), 1) << "after a short batch it starts over";
    EXPECT_EQ(screen->users().size(), 3u) << "an empty batch keeps the shown one";
    EXPECT_EQ(recommendLastPrompt(), "没有更多推荐了");

    server.on("GET", "/friendship/create.do", StubReply::json(Value{{"code", "00000"}}));
    ui::test::tap(screen->followAllButton());
    waitIdle(*screen, 4);
    EXPECT_EQ(lastQuery("uId"), "11,12,13");
    for (const auto& u : screen->users()) EXPECT_EQ(u->isFollowed1.str(), "1");
    auto row = std::dynamic_pointer_cast<GGRecommendCell>(screen->tableView1()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->isFollowShown());

    screen->didChangeFollowState(false, "12");
    EXPECT_EQ(screen->users()[1]->isFollowed1.str(), "0");
}

// The next-batch button asks for the page after a full batch, one that listed more than it was
// asked for too, and for the first again after a short one; an empty batch keeps the one shown
// and moves on from it.
TEST_F(GGRecommendViewControllerTest, TheNextBatchFollowsAFullBatchAndStartsOverAfterAShortOne) {
    struct Case {
        const char* name;
        std::vector<int> listed;  // what each batch lists: the first, then a tap each
        std::vector<int> asked;   // the pages asked, the last by one more tap
    };
    const Case cases[] = {
        {"a full batch", {10}, {1, 2}},
        {"fifteen in a batch of ten", {15}, {1, 2}},
        {"a short batch", {7}, {1, 1}},
        {"a full batch, then an empty one", {10, 0}, {1, 2, 3}},
        {"a full batch, then a short one", {10, 3}, {1, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        std::shared_ptr<GGRecommendViewController> screen;
        for (std::size_t i = 0; i <= c.listed.size(); ++i) {
            const int count = i < c.listed.size() ? c.listed[i] : 0;
            server.on("POST", "/recommend/paging.do", StubReply::json(users("recommends", 1, count)));
            if (i == 0) {
                screen = open(GGRecommendViewController::kRecommended);
            } else {
                ui::test::tap(screen->nextPageButton());
            }
            waitIdle(*screen, i + 1);
        }
        std::vector<int> asked;
        for (const auto& request : server.requests())
            asked.push_back(static_cast<int>(request.json["page"].integerValue()));
        EXPECT_EQ(asked, c.asked);
    }
}

// A batch that could not be had keeps the batch shown; with none shown the screen says so
// (never that there is no teacher to recommend), its button asks again, and the bar stays on top.
TEST_F(GGRecommendViewControllerTest, ARecommendedBatchThatCouldNotBeHadSaysSoOverNoBatch) {
    for (const auto& hostile : tolvane::test::hostileLoadReplies()) {
        SCOPED_TRACE(hostile.name);
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        server.clearRequests();
        server.on("POST", "/recommend/paging.do", hostile.reply);
        auto screen = open(GGRecommendViewController::kRecommended);
        waitIdle(*screen, 1);
        auto placeholders = GGLoadingView::allLoadingViewForView(screen->view());
        ASSERT_EQ(placeholders.size(), 1u);
        EXPECT_EQ(placeholders[0]->showTip()->text(), "服务器君开小差了，暂时没有数据！");
        EXPECT_FALSE(ui::test::isTextShown("没有推荐名师"));
        const auto& layers = screen->view()->subviews();
        EXPECT_GT(std::find(layers.begin(), layers.end(), screen->bottomView()) - layers.begin(),
                  std::find(layers.begin(), layers.end(), placeholders[0]) - layers.begin())
            << "the bar's buttons stay over the words";

        server.on("POST", "/recommend/paging.do", StubReply::json(users("recommends", 1, 10)));
        const std::size_t sent = server.requestCount();
        ui::test::tap(placeholders[0]->refreshButton());
        waitIdle(*screen, sent + 1);
        EXPECT_EQ(screen->users().size(), 10u);
        EXPECT_TRUE(GGLoadingView::allLoadingViewForView(screen->view()).empty());

        server.on("POST", "/recommend/paging.do", hostile.reply);
        ui::test::tap(screen->nextPageButton());
        waitIdle(*screen, sent + 2);
        EXPECT_EQ(screen->users().size(), 10u) << "the batch shown stays";
        EXPECT_TRUE(GGLoadingView::allLoadingViewForView(screen->view()).empty());
        EXPECT_EQ(tolvane::test::wordlessOrTransportPrompts(), std::vector<std::string>{});
    }
}

}  // namespace
