// The chat as a user meets it: which history pages it asks for and how they stack up, the
// sending road that keeps the typed text until the server has it, the two sides of a
// message and the sender's badge, and replies of a former session dropped unread.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/GGGroupChatItem.h"
#include "contacts/GGGroupChatCell.h"
#include "contacts/GGGroupChatListItem.h"
#include "contacts/GGGroupChatViewController.h"
#include "core/GGUserItem.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Strings.h"
#include "kit/GGLoadingView.h"
#include "net/NetworkActivity.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/HostileReplies.h"
#include "tests/support/ReplyGate.h"
#include "tests/support/ShownAgain.h"
#include "tests/support/StubServer.h"
#include "tests/support/WrongKindValues.h"
#include "ui/Keyboard.h"
#include "ui/NavigationItem.h"
#include "ui/TextBoundaries.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::RecordedRequest;
using tolvane::test::StubReply;

constexpr const char* kGroupPath = "/message/groupChat/list.do";
constexpr const char* kPrivatePath = "/message/private/list.do";
constexpr const char* kPushPath = "/message/push.do";

// A history page as the server sends it: newest first, ids counting down from `newest`.
Value page(int newest, int count, const char* sender = "t9", const char* name = "王") {
    foundation::Array messages;
    for (int i = 0; i < count; ++i) {
        const int id = newest - i;
        messages.push_back(Value{{"id", std::to_string(id)},
                                 {"content", "消息" + std::to_string(id)},
                                 {"time", Value(static_cast<long long>(id) * 60000)},
                                 {"user", Value{{"uId", sender}, {"name", name}, {"role", 1}}}});
    }
    return Value{{"code", "00000"}, {"message", Value(std::move(messages))}};
}

struct LoadCounter : GGGroupChatViewControllerDelegate {
    void didSuccessfullLoadData() override { ++loads; }
    int loads = 0;
};

class GGGroupChatViewControllerTest : public tolvane::test::AppScreenTest {
  protected:
    GGGroupChatViewControllerTest() {
        tolvane::test::useServerBase(server.baseUrl());
        SessionStore::setStoredUser(Value{{"uId", "me"}, {"name", "李"}, {"role", 1}});
    }

    std::shared_ptr<GGGroupChatViewController> openGroup(const char* groupJson = R"({"id":"g1","name":"三班家委"})") {
        auto screen = ui::make<GGGroupChatViewController>();
        screen->setGroup(GGGroupChatItem::createByParamters(parseJson(groupJson)));
        nav = showInNavigation(screen);
        return screen;
    }
    // Waits for the requests, then until the screen has handled their replies.
    void waitFor(std::size_t requests) {
        ASSERT_TRUE(server.waitForRequests(requests));
        if (auto screen = std::dynamic_pointer_cast<GGGroupChatViewController>(nav->topViewController()))
            pump([&] { return !screen->isLoadingHistory() && !screen->isSending(); });
        drainReplies();
    }
    // Lets every reply that has come in reach the screen.
    void drainReplies() {
        ASSERT_TRUE(pump([] {
            settle();
            return net::NetworkActivity::shared().count() == 0;
        }));
        settle();
    }
    static std::vector<std::string> ids(const GGGroupChatViewController& screen) {
        std::vector<std::string> out;
        if (screen.messages())
            for (const auto& m : *screen.messages()) out.push_back(m->chatId.description());
        return out;
    }
    void reachTop(GGGroupChatViewController& screen) {
        ui::test::scrollTo(*screen.tableView(), {0, 0});
        screen.scrollViewDidScroll(*screen.tableView());
    }

    tolvane::test::StubServer server;
    std::shared_ptr<QVNavigationController> nav;
    std::shared_ptr<LoadCounter> counter = std::make_shared<LoadCounter>();
};

TEST_F(GGGroupChatViewControllerTest, PagesGoBackFromTheOldestMessageHeldAndStackOldestFirst) {
    server.on("GET", kGroupPath, [](const RecordedRequest& r) {
        const auto lastId = r.queryValue("lastId");
        if (!lastId) return StubReply::json(page(30, 10));
        if (*lastId == "21") return StubReply::json(page(20, 10));
        return StubReply::json(page(10, 3));
    });
    auto screen = openGroup();
    waitFor(1);
    auto first = server.requests()[0];
    EXPECT_EQ(first.path, kGroupPath);
    EXPECT_EQ(first.queryValue("gId"), "g1");
    EXPECT_EQ(first.queryValue("page"), "1");
    EXPECT_EQ(first.queryValue("size"), "10");
    EXPECT_FALSE(first.queryValue("lastId"));
    EXPECT_EQ(screen->navigationItem()->title(), "三班家委");
    ASSERT_EQ(ids(*screen).size(), 10u);
    EXPECT_EQ(ids(*screen).front(), "21");
    EXPECT_EQ(ids(*screen).back(), "30");

    reachTop(*screen);
    waitFor(2);
    EXPECT_EQ(server.lastRequest().queryValue("lastId"), "21");
    EXPECT_EQ(server.lastRequest().queryValue("page"), "2");
    ASSERT_EQ(ids(*screen).size(), 20u);
    EXPECT_EQ(ids(*screen).front(), "11") << "the oldest message at the very top";
    EXPECT_EQ(ids(*screen)[10], "21") << "the former first message follows the new page";
    // The former first row sits just below the visible top.
    auto table = screen->tableView();
    EXPECT_DOUBLE_EQ(table->contentOffset().y, table->rectForRowAtIndexPath({0, 9}).y());

    // A short page is the last one: reaching the top again asks for nothing more.
    table->setContentOffset({0, 0});
    reachTop(*screen);
    waitFor(3);
    EXPECT_EQ(ids(*screen).size(), 23u);
    EXPECT_TRUE(screen->hasReachedHistoryEnd());
    reachTop(*screen);
    drainReplies();
    EXPECT_EQ(server.requestCount(), 3u);
}

// Each message shows its sender as it came with the message: a sender renamed since an older
// page shows the new name on the newer messages and the old one on the older.
TEST_F(GGGroupChatViewControllerTest, EachMessageShowsItsSenderAsItCameWithIt) {
    server.on("GET", kGroupPath, [](const RecordedRequest& r) {
        if (!r.queryValue("lastId")) return StubReply::json(page(30, 10, "t9", "大王"));
        return StubReply::json(page(20, 10, "t9", "小王"));
    });
    auto screen = openGroup();
    waitFor(1);
    reachTop(*screen);
    waitFor(2);
    ASSERT_EQ(ids(*screen).size(), 20u);
    for (const auto& message : *screen->messages()) {
        SCOPED_TRACE(message->chatId.description());
        ASSERT_TRUE(message->user);
        // The name as shown, with the role's word after it.
        EXPECT_EQ(message->user->userName().str().rfind(message->chatId.integerValue() > 20 ? "大王" : "小王", 0), 0u);
        EXPECT_EQ(message->content.str(), "消息" + message->chatId.description());
    }
    auto top = std::dynamic_pointer_cast<GGGroupChatCell>(screen->tableView()->cellForRowAtIndexPath({0, 9}));
    ASSERT_TRUE(top);
    EXPECT_EQ(top->nameLabel.lock()->text().rfind("小王", 0), 0u);
    auto below = std::dynamic_pointer_cast<GGGroupChatCell>(screen->tableView()->cellForRowAtIndexPath({0, 10}));
    ASSERT_TRUE(below);
    EXPECT_EQ(below->nameLabel.lock()->text().rfind("大王", 0), 0u);
}

TEST_F(GGGroupChatViewControllerTest, MessagesAreKeptOnceAndOneHistoryRequestRunsAtATime) {
    // A server that ignores the anchor and sends the same page again.
    server.on("GET", kGroupPath, StubReply::json(page(30, 10)));
    auto screen = openGroup();
    screen->getGroupChatMessage(false, true);  // while the first page is on its way
    waitFor(1);
    std::size_t firstPages = 0;
    for (const auto& r : server.requests()) firstPages += !r.queryValue("lastId");
    EXPECT_EQ(firstPages, 1u) << "the early top-reach sent nothing";
    ASSERT_EQ(ids(*screen).size(), 10u);
    reachTop(*screen);
    ASSERT_TRUE(server.waitForRequests(2));
    pump([&] { return !screen->isLoadingHistory(); });
    drainReplies();
    EXPECT_EQ(ids(*screen).size(), 10u) << "a page already held adds nothing";
}

TEST_F(GGGroupChatViewControllerTest, PageNumbersCountHistoryNotSentMessages) {
    struct Case {
        const char* name;
        int received;
        bool sendOne;
        const char* nextPage;  // nullptr: the history has ended, nothing more is asked for
    };
    const Case cases[] = {
        {"empty", 0, false, nullptr},
        {"one full page", 10, false, "2"},
        {"ten received, one sent", 10, true, "2"},
        {"a short page", 4, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("GET", kGroupPath,
                  StubReply::json(c.received ? page(50, c.received) : parseJson(R"({"code":"00000","message":[]})")));
        server.on("POST", kPushPath,
                  StubReply::json(
                      Value{{"code", "00000"}, {"message", Value{{"id", "99"}, {"content", "hi"}, {"uId", "me"}}}}));
        server.clearRequests();
        auto screen = openGroup();
        waitFor(1);
        if (c.sendOne) {
            screen->textView()->setText("hi");
            screen->sendButtonAction();
            waitFor(2);
        }
        EXPECT_EQ(screen->hasReachedHistoryEnd(), c.nextPage == nullptr);
        if (c.nextPage) {
            EXPECT_EQ(std::to_string(screen->nextPageNumber()), c.nextPage);
        }
    }
}

TEST_F(GGGroupChatViewControllerTest, AOneToOneChatAsksByTheOtherUserAndHasNoSettings) {
    struct Case {
        Value userId;
        const char* sent;
    };
    const Case cases[] = {{Value("u7"), "u7"}, {Value(), ""}, {Value(42), "42"}};
    server.on("GET", kPrivatePath, StubReply::json(page(5, 2)));
    for (const Case& c : cases) {
        server.clearRequests();
        auto screen = ui::make<GGGroupChatViewController>();
        screen->setUserId(c.userId);
        screen->setUserName(Value("张老师"));
        nav = showInNavigation(screen);
        waitFor(1);
        EXPECT_EQ(server.lastRequest().path, kPrivatePath);
        EXPECT_EQ(server.lastRequest().queryValue("uId"), c.sent);
        EXPECT_FALSE(server.lastRequest().queryValue("gId"));
        EXPECT_EQ(screen->navigationItem()->title(), "张老师");
        EXPECT_FALSE(screen->navigationItem()->rightBarButtonItem());
    }
}

TEST_F(GGGroupChatViewControllerTest, TheTypedTextStaysUntilTheServerTakesIt) {
    server.on("GET", kGroupPath, StubReply::json(page(3, 3)));
    auto screen = openGroup();
    waitFor(1);

    // Empty input: a warning, nothing sent.
    screen->sendButtonAction();
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "请输入内容");
    EXPECT_EQ(server.requestCount(), 1u);

    // A refusal keeps the text and shows the server's reason.
    server.on("POST", kPushPath, StubReply::json(Value{{"code", "30001"}, {"desc", "发送太频繁"}}));
    ASSERT_TRUE(ui::test::typeText(*screen->textView()->internalTextView(), "  明天见 "));
    screen->sendButtonAction();
    waitFor(2);
    EXPECT_EQ(server.lastRequest().json["content"].str(), "  明天见 ") << "sent as typed, untrimmed";
    EXPECT_EQ(server.lastRequest().json["gId"].str(), "g1");
    EXPECT_EQ(screen->textView()->text(), "  明天见 ");
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "发送太频繁");
    EXPECT_EQ(ids(*screen).size(), 3u);

    // Taken: the input empties and the message is added at the bottom.
    server.on("POST", kPushPath,
              StubReply::json(Value{{"code", "00000"},
                                    {"message", Value{{"id", "77"}, {"content", "  明天见 "}, {"senderId", "me"}}}}));
    screen->sendButtonAction();
    waitFor(3);
    EXPECT_EQ(screen->textView()->text(), "");
    EXPECT_EQ(ids(*screen).back(), "77");
    EXPECT_FALSE(screen->sendButton()->isUserInteractionEnabled());

    // Words typed while a message is on its way stay when its reply lands.
    server.on("POST", kPushPath,
              StubReply::json(
                  Value{{"code", "00000"}, {"message", Value{{"id", "78"}, {"content", "好的"}, {"senderId", "me"}}}}));
    ASSERT_TRUE(ui::test::typeText(*screen->textView()->internalTextView(), "好的"));
    screen->sendButtonAction();
    ASSERT_TRUE(ui::test::typeText(*screen->textView()->internalTextView(), "，几点？"));
    waitFor(4);
    EXPECT_EQ(screen->textView()->text(), "，几点？");
    EXPECT_EQ(ids(*screen).back(), "78");
    EXPECT_TRUE(screen->sendButton()->isUserInteractionEnabled());
}

// The keyboard up over the input, a tap on the input itself (to place the caret, or out of
// habit) keeps it editing: the keyboard stays and what is typed next lands in the input. A
// tap on the messages still puts the keyboard away.
TEST_F(GGGroupChatViewControllerTest, ATapOnTheInputKeepsTheKeyboardAndTheTypedText) {
    server.on("GET", kGroupPath, StubReply::json(page(3, 3)));
    auto screen = openGroup();
    waitFor(1);
    auto input = screen->textView()->internalTextView();
    ASSERT_TRUE(input->isFirstResponder());
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    int hides = 0;
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        ui::kKeyboardWillHideNotification, [&](const foundation::Notification&) { ++hides; });

    for (const char* word : {"明天", "见"}) {
        ASSERT_TRUE(ui::test::tapReaches(input));
        ui::test::tap(input);
        settle();
        EXPECT_EQ(ui::test::firstResponder(), input);
        EXPECT_TRUE(ui::Keyboard::shared().isVisible());
        ASSERT_TRUE(ui::test::typeText(*input, word));
    }
    EXPECT_EQ(hides, 0);
    EXPECT_EQ(screen->textView()->text(), "明天见");

    ui::test::tap(screen->tableView());
    settle();
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_EQ(hides, 1);
}

// The keyboard going down takes the room it gave the list back: a list scrolled to its last
// message under the keyboard comes to rest at its end, not past it over empty grey.
TEST_F(GGGroupChatViewControllerTest, WhenTheKeyboardGoesTheListStaysWithinItsContent) {
    server.on("GET", kGroupPath, StubReply::json(page(10, 10)));
    auto screen = openGroup();
    waitFor(1);
    auto table = screen->tableView();
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    ASSERT_GT(table->contentSize().height, table->bounds().height()) << "a list that scrolls";
    ASSERT_GT(table->contentOffset().y, 0);

    ui::test::tap(table);
    settle();
    ASSERT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_DOUBLE_EQ(table->contentOffset().y, table->maximumContentOffset().y) << "at the list's end";
}

// The server down (its front answers 503): the send shows its spinner, then says it failed;
// the text and the button stay, and the same tap sends it once the server is back.
TEST_F(GGGroupChatViewControllerTest, ASendThatFailsSaysSoAndCanBeSentAgain) {
    server.on("GET", kGroupPath, StubReply::json(page(3, 3)));
    auto screen = openGroup();
    waitFor(1);

    StubReply down = StubReply::text("Service Unavailable", 503);
    down.delaySeconds = 0.2;
    server.on("POST", kPushPath, down);
    ASSERT_TRUE(ui::test::typeText(*screen->textView()->internalTextView(), "明天见"));
    ASSERT_TRUE(ui::test::tapReaches(screen->sendButton()));
    ui::test::tap(screen->sendButton());
    auto spinner = widgets::ProgressPrompt::promptForView(*screen->view());
    EXPECT_TRUE(spinner && spinner->isVisible()) << "the send shows it is on its way";
    waitFor(2);
    EXPECT_FALSE(spinner && spinner->isVisible());
    ASSERT_TRUE(widgets::ProgressPrompt::lastAppPrompt());
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "发送失败，请重试");
    EXPECT_EQ(screen->textView()->text(), "明天见");
    EXPECT_EQ(ids(*screen).size(), 3u);

    server.on("POST", kPushPath,
              StubReply::json(Value{{"code", "00000"},
                                    {"message", Value{{"id", "9"}, {"content", "明天见"}, {"senderId", "me"}}}}));
    ASSERT_TRUE(ui::test::tapReaches(screen->sendButton())) << "the button takes another tap";
    ui::test::tap(screen->sendButton());
    waitFor(3);
    EXPECT_EQ(server.lastRequest().json["content"].str(), "明天见");
    EXPECT_EQ(screen->textView()->text(), "");
    EXPECT_EQ(ids(*screen).back(), "9");
}

TEST_F(GGGroupChatViewControllerTest, AReplyOfAFormerSessionIsDropped) {
    // Held until the logout, so that showing the screen cannot take the reply in before it.
    auto gate = std::make_shared<tolvane::test::ReplyGate>();
    tolvane::test::ReplyGate::Opener opener{gate};
    server.on("GET", kGroupPath, [gate](const RecordedRequest&) {
        gate->wait();
        return StubReply::json(page(30, 10));
    });
    auto screen = ui::make<GGGroupChatViewController>();
    screen->setGroup(GGGroupChatItem::createByParamters(parseJson(R"({"id":"g1","name":"x"})")));
    screen->setDelegate(counter);
    nav = showInNavigation(screen);
    ASSERT_TRUE(server.waitForRequests(1));
    SessionStore::logout();
    gate->release();
    ASSERT_TRUE(pump([&] { return !screen->isLoadingHistory(); }));
    drainReplies();
    EXPECT_TRUE(ids(*screen).empty());
    EXPECT_EQ(counter->loads, 0);
}

TEST_F(GGGroupChatViewControllerTest, TheListerHearsOfEachGoodPageAndARefusalShowsItsReason) {
    server.on("GET", kGroupPath, StubReply::json(page(30, 10)));
    auto screen = ui::make<GGGroupChatViewController>();
    screen->setGroup(GGGroupChatItem::createByParamters(parseJson(R"({"id":"g1","name":"x"})")));
    screen->setDelegate(counter);
    nav = showInNavigation(screen);
    waitFor(1);
    EXPECT_EQ(counter->loads, 1);

    server.on("GET", kGroupPath, StubReply::json(Value{{"code", "10008"}, {"desc", "您不是该讨论组的成员"}}));
    screen->tableView()->setContentOffset({0, 0});
    reachTop(*screen);
    drainReplies();
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "您不是该讨论组的成员");
    EXPECT_EQ(counter->loads, 1);
    EXPECT_EQ(ids(*screen).size(), 10u);
}

// A history that could not be had is no empty conversation: the list says so, and reaching
// its top asks again. Whatever came instead of a message's success says so in the app's words
// and keeps the text.
TEST_F(GGGroupChatViewControllerTest, AHistoryOrASendAnsweredWithAnythingElseSaysSo) {
    std::size_t asked = 0;
    for (const auto& hostile : tolvane::test::hostileReplies()) {
        SCOPED_TRACE(hostile.name);
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        server.on("GET", kGroupPath, hostile.reply);
        auto screen = openGroup();
        waitFor(++asked);
        EXPECT_TRUE(ids(*screen).empty());
        auto placeholders = GGLoadingView::allLoadingViewForView(screen->tableView());
        ASSERT_EQ(placeholders.size(), 1u);
        EXPECT_EQ(placeholders[0]->showTip()->text(), "服务器君开小差了，暂时没有数据！");
        // The words are in sight: above the input bar (and the keyboard the chat opens with).
        auto tip = placeholders[0]->showTip();
        const ui::Rect tipOnScreen = screen->view()->convertRectFromView(tip->bounds(), tip.get());
        const ui::Rect barOnScreen =
            screen->view()->convertRectFromView(screen->containerView()->bounds(), screen->containerView().get());
        EXPECT_LE(tipOnScreen.maxY(), barOnScreen.y());
        EXPECT_GE(tipOnScreen.y(), 0.0);

        server.on("POST", kPushPath, hostile.reply);
        ASSERT_TRUE(ui::test::typeText(*screen->textView()->internalTextView(), "明天见"));
        ui::test::tap(screen->sendButton());
        waitFor(++asked);
        ASSERT_TRUE(widgets::ProgressPrompt::lastAppPrompt());
        EXPECT_EQ(screen->textView()->text(), "明天见");
        EXPECT_EQ(tolvane::test::wordlessOrTransportPrompts(), std::vector<std::string>{});

        server.on("GET", kGroupPath, StubReply::json(page(3, 3)));
        reachTop(*screen);
        waitFor(++asked);
        EXPECT_EQ(ids(*screen).size(), 3u);
        EXPECT_TRUE(GGLoadingView::allLoadingViewForView(screen->tableView()).empty());
    }
}

class GroupChatRowTimesTest : public tolvane::test::ShownAgain<GGGroupChatViewControllerTest> {};

TEST_F(GroupChatRowTimesTest, RowTimesAreNewWhenTheChatShowsAgain) {
    const Value message{{"id", "1"},
                        {"content", "消息1"},
                        {"time", Value(twoMinutesAgoMillis())},
                        {"user", Value{{"uId", "t9"}, {"name", "王"}, {"role", 1}}}};
    server.on("GET", kGroupPath,
              StubReply::json(Value{{"code", "00000"}, {"message", Value(foundation::Array{message})}}));
    openGroup();
    waitFor(1);
    expectRowTimeRenewedOnReturn(nav);
}

// A history whose senders' names and messages' times came of the wrong kind shows its
// messages with no name and no time for them: never "[]", "{}" or 1970-01-01.
TEST_F(GGGroupChatViewControllerTest, NamesAndTimesOfTheWrongKindShowAsMissing) {
    foundation::Array messages;
    const auto add = [&](const Value& name, const Value& time) {
        const std::string id = std::to_string(messages.size() + 1);
        messages.push_back(Value{{"id", id},
                                 {"content", "消息" + id},
                                 {"time", time},
                                 {"user", Value{{"uId", "t9"}, {"name", name}, {"role", int(messages.size() % 2)}}}});
    };
    for (const auto& [kind, name] : tolvane::test::wrongKindTexts()) add(name, Value(1426644000000LL));
    for (const auto& [kind, time] : tolvane::test::wrongKindTimes()) add(Value("王"), time);
    const int count = static_cast<int>(messages.size());
    server.on("GET", kGroupPath, StubReply::json(Value{{"code", "00000"}, {"message", Value(std::move(messages))}}));
    auto screen = openGroup();
    waitFor(1);
    ASSERT_EQ(ids(*screen).size(), static_cast<std::size_t>(count));
    const std::vector<std::string> texts = tolvane::test::textsOfEveryRow(*screen->tableView());
    for (int shown = 1; shown <= count; ++shown)
        EXPECT_NE(std::find(texts.begin(), texts.end(), "消息" + std::to_string(shown)), texts.end()) << shown;
    tolvane::test::expectNoWrongKindShown(texts);
}

// Messages that held the main loop for seconds when the chat opened: a bubble shows a
// message up to its cap whole, and of a longer one its first characters up to the cap, then
// the words that say it was cut. A sender's name of 100 KB shows its start in the name's
// width.
TEST_F(GGGroupChatViewControllerTest, AMessagePastTheBubblesCapShowsItsStartAndSaysItWasCut) {
    const auto repeated = [](const std::string& unit, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += unit;
        return out;
    };
    const std::string family = "👨‍👩‍👧‍👦";  // 11 UTF-16 units
    std::string emoji;
    for (int i = 0; i < 10000; ++i) emoji += i % 3 ? "😀" : (i % 2 ? "👍🏽" : "❤️");
    const std::size_t cap = GGGroupChatCell::kMaxShownText;
    struct Case {
        const char* name;
        std::string content;
        std::string start;  // what shows of it before the note; the whole: no note
        bool cut;
    };
    const Case cases[] = {
        {"2,000 families", repeated(family, 2000), repeated(family, int(cap / 11)), true},
        {"10,000 emoji", emoji, ui::characterPrefix(emoji, cap), true},
        {"as long as the cap", repeated("字", int(cap)), repeated("字", int(cap)), false},
        {"one past the cap", repeated("字", int(cap) + 1), repeated("字", int(cap)), true},
    };
    const std::string longName = repeated("王", 34134);
    foundation::Array messages;
    for (const Case& c : cases)
        messages.push_back(Value{{"id", std::to_string(messages.size() + 1)},
                                 {"content", c.content},
                                 {"time", Value(1426644000000LL)},
                                 {"user", Value{{"uId", "t9"}, {"name", longName}, {"role", 1}}}});
    std::reverse(messages.begin(), messages.end());  // newest first
    server.on("GET", kGroupPath, StubReply::json(Value{{"code", "00000"}, {"message", Value(std::move(messages))}}));
    auto screen = openGroup();
    waitFor(1);
    ASSERT_EQ(ids(*screen).size(), std::size(cases));
    auto table = screen->tableView();
    for (int row = 0; row < int(std::size(cases)); ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(c.name);
        table->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Top, false);
        table->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<GGGroupChatCell>(table->cellForRowAtIndexPath({0, row}));
        ASSERT_TRUE(cell);
        cell->layoutIfNeeded();
        const std::string shown = cell->leftContentLabel.lock()->text();
        EXPECT_EQ(shown, c.cut ? c.start + "…\n" + GGGroupChatCell::kCutNote : c.start);
        EXPECT_LE(foundation::utf16Length(c.start), cap);
        // The bubble holds the text it shows, the note's line too.
        EXPECT_GE(cell->leftContentLabel.lock()->frame().height(), c.cut ? 40 : 20);
        auto name = cell->nameLabel.lock();
        EXPECT_EQ(name->text().rfind(longName, 0), 0u);
        EXPECT_LE(name->frame().width(), GGGroupChatCell::kMaxNameWidth);
    }
}

}  // namespace
