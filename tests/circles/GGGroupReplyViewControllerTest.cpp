// The reply composer: what it sends for a reply to a post or to a reply (with a photo),
// which texts it refuses, and how it reports the new floor and closes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "circles/GGGroupReplyViewController.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "kit/QVHeaderView.h"
#include "kit/QVNavigationController.h"
#include "services/AnalyticsReporter.h"
#include "tests/sharing/PhotoFixture.h"
#include "tests/support/StubServer.h"
#include "ui/test/InputDriver.h"

namespace {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::StubReply;

// The stub's answers and the request counts below are keyed by this one path, so a count of zero
// speaks of the same route that the sending tests use.
constexpr const char* kGroupReplyPath = "/circle/postReply.do";

// Each test opens the composer in a navigation controller presented over the host, drives it
// through its input view, and then reads the outcome from the requests the stub recorded, the
// notices gathered in floors and the prompt.
class GGGroupReplyViewControllerTest : public phototest::PhotoTest {
  protected:
    // The stub's address goes in before a screen exists. The observer writes to floors through
    // this, so the callback depends on the fixture being alive.
    GGGroupReplyViewControllerTest() {
        tolvane::test::useServerBase(server.baseUrl());
        token = foundation::NotificationCenter::defaultCenter().addObserver(
            GGGroupReplyViewController::kJumpNotification,
            [this](const foundation::Notification& n) { floors.push_back(n.object); });
    }
    // The item is handed over before the presentation, so the screen already has it when it
    // appears.
    void open(std::shared_ptr<GGGroupReplyItem> item) {
        screen = QVViewController::controller<GGGroupReplyViewController>();
        screen->setReplyItem(std::move(item));
        present(ui::make<QVNavigationController>(screen), host);
        settle();
    }
    // Text is set directly and the delegate method is called by hand, so neither typing nor a tap
    // takes part. A server's answer may still be on its way on return; tests that expect one pump
    // for it.
    void send(const std::string& text) {
        screen->replayView()->setText(text);
        screen->gGGReplyViewDidClickReplyButton();
        advance(0.3);
        settle();
    }
    tolvane::test::StubServer server;
    std::shared_ptr<GGGroupReplyViewController> screen;
    // One entry per jump notice, holding the notice's object. A notice without a floor still adds
    // a nil entry, so the size counts notices and the entry gives the floor.
    std::vector<Value> floors;
    // Declared last and therefore destroyed first, ahead of the vector its callback fills.
    foundation::ObserverToken token;
};

TEST_F(GGGroupReplyViewControllerTest, AReplyToAReplySendsItsPhotoThenTheJsonAndClosesOnTheNewFloor) {
    // The index in this answer is the floor that has to come back through the notice: 12 here, 12
    // in floors[0].
    server.on("POST", kGroupReplyPath,
              StubReply::json(parseJson(R"({"code":"00000","desc":"","postReply":{"index":12}})")));
    auto item = std::make_shared<GGGroupReplyItem>();
    item->circlePostId = "p1";
    item->parentId = "r7";
    item->defaultReplyText = "回复张爸爸:";
    open(item);
    EXPECT_EQ(screen->replayView()->placeholder(), "回复张爸爸:");
    const auto ids = addPhotos(1);
    // handleSelectedPhoto takes no arguments, so the addresses and their places in the picker must
    // both be set before it is called.
    screen->setPhotos(std::vector<std::string>{url(ids[0])});
    screen->setSelecteIndexPathItem(std::vector<ui::IndexPath>{ui::IndexPath::forItem(0, 0)});
    screen->handleSelectedPhoto();
    settle();
    EXPECT_TRUE(screen->replayView()->toolView()->imageSelectBtn()->isSelected());
    snapshot("GGGroupReplyViewController_photo");

    // The events are compared as a whole list at the end, so anything recorded while opening and
    // choosing the photo is cleared here.
    services::AnalyticsReporter::shared().reset();
    send("说得对");
    ASSERT_TRUE(pump([&] { return floors.size() == 1; }));
    // The parts are checked by position: the photo comes first and the JSON second.
    const auto request = server.requests().back();
    ASSERT_EQ(request.parts.size(), 2u);
    EXPECT_EQ(request.parts[0].name, "images");
    EXPECT_EQ(request.parts[0].contentType, "image/jpeg");
    EXPECT_EQ(request.parts[1].name, "postReply");
    const Value json = parseJson(request.parts[1].bytes);
    EXPECT_EQ(json["circlePostId"].str(), "p1");
    EXPECT_EQ(json["parentId"].str(), "r7");
    EXPECT_EQ(json["content"].str(), "说得对");
    // The type has to travel as a JSON number; the string "8" would fail here even though it reads
    // the same.
    EXPECT_TRUE(json["type"].isInteger());
    EXPECT_EQ(json["type"].integerValue(), 8);
    EXPECT_EQ(floors[0].integerValue(), 12);
    // The success prompt says only that: the spinner's "正在发布.." went with the spinner.
    ASSERT_TRUE(screen->promt()->hud());
    EXPECT_EQ(screen->promt()->hud()->labelText(), "");
    EXPECT_EQ(screen->promt()->hud()->detailsLabelText(), "发布成功");
    // Time moves in two steps, each settled before the next. The screen has to be gone 0.8 s after
    // the success was noticed.
    advance(0.3);
    settle();
    advance(0.5);
    settle();
    EXPECT_FALSE(host->presentedViewController());
    // The exact order matters. The close that follows a success records reply_cancle as well,
    // although the test pressed no back button.
    EXPECT_EQ(services::AnalyticsReporter::shared().eventIds(),
              (std::vector<std::string>{"reply_issue", "reply_cancle"}));
}

// The caret shows in the box, below the header bar, from the moment the screen opens, and
// stays there as the first letter comes.
TEST_F(GGGroupReplyViewControllerTest, TheCaretShowsInTheBoxBeforeAnythingIsTyped) {
    auto item = std::make_shared<GGGroupReplyItem>();
    item->circlePostId = "p1";
    open(item);
    auto box = screen->replayView()->textView();
    ASSERT_TRUE(box->isFirstResponder());
    const auto& header = screen->getQVHeaderView();
    // The header, the caret and the box are converted to the same target, nullptr, so their y
    // values can be compared directly.
    const double headerBottom = header->convertRectToView(header->bounds(), nullptr).maxY();
    // The empty first round types nothing and so checks the state right after opening; the second
    // checks it again with one letter in the box.
    for (const char* typed : {"", "好"}) {
        SCOPED_TRACE(typed);
        if (*typed != '\0') {
            ASSERT_TRUE(ui::test::typeText(*box, typed));
        }
        settle();
        const ui::Rect caret = box->textPositions().caretRect(box->selectedRange().location, false);
        const ui::Rect shown = box->convertRectToView(caret, nullptr);
        EXPECT_GE(shown.y(), headerBottom);
        EXPECT_LE(shown.maxY(), box->convertRectToView(box->bounds(), nullptr).maxY());
        // Text resting at its top has an offset of minus the top inset: an inset of 8 would give
        // -8. Any other value means the box has scrolled.
        EXPECT_DOUBLE_EQ(box->contentOffset().y, -box->contentInset().top);
    }
}

TEST_F(GGGroupReplyViewControllerTest, EmptyTextsAndThePlaceholderAreNotSent) {
    // This answer reports success but has no index in postReply, which is what makes the floor nil
    // at the end.
    server.on("POST", kGroupReplyPath, StubReply::json(parseJson(R"({"code":"00000","desc":"","postReply":{}})")));
    auto item = std::make_shared<GGGroupReplyItem>();
    item->circlePostId = "p1";
    item->defaultReplyText = "回复张爸爸:";
    open(item);
    // Three ways of having nothing to say: no text, spaces only, and the prefilled prompt sent
    // back unchanged.
    for (const std::string text : {"", "   ", "回复张爸爸:"}) {
        send(text);
        EXPECT_EQ(warnings().back(), "亲，回复内容不能为空") << text;
        // A refused text must leave the way out open, with no request under way.
        EXPECT_TRUE(screen->backBtn()->isEnabled());
    }
    EXPECT_EQ(server.requestCount(kGroupReplyPath), 0u);

    // A reply to the post has no parentId; a reply without a numeric floor posts none.
    item->defaultReplyText.reset();
    send("好");
    ASSERT_TRUE(pump([&] { return floors.size() == 1; }));
    // Asking the dictionary whether it holds the key tells a missing parentId from one sent as
    // null.
    EXPECT_FALSE(parseJson(server.requests().back().parts.back().bytes).asDictionary()->contains("parentId"));
    EXPECT_TRUE(floors[0].isNil());
}

// The server's refusal must not close the screen, lose the typed text or post a floor.
TEST_F(GGGroupReplyViewControllerTest, ARefusalKeepsTheScreenAndItsText) {
    server.on("POST", kGroupReplyPath, StubReply::json(parseJson(R"({"code":"30001","desc":"回复太频繁"})")));
    auto item = std::make_shared<GGGroupReplyItem>();
    item->circlePostId = "p1";
    open(item);
    send("再说一句");
    // The count alone becomes true while the answer is still travelling. The back button being
    // enabled again shows that the composer has dealt with it.
    ASSERT_TRUE(pump([&] { return server.requestCount(kGroupReplyPath) == 1 && screen->backBtn()->isEnabled(); }));
    // A success closes within 0.8 s, so a full second is enough to expose a wrong close.
    advance(1);
    settle();
    EXPECT_TRUE(host->presentedViewController());
    EXPECT_EQ(screen->replayView()->text(), "再说一句");
    EXPECT_TRUE(floors.empty());
}

}  // namespace
