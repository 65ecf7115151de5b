// The name editor: what the field lets through, the blank check, and how each kind of reply
// ends the screen (a stored user, a refusal that still closes, a failure that keeps it).

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "core/GGUserItem.h"
#include "core/SessionStore.h"
#include "kit/QVPromt.h"
#include "me/ZJModifyNameViewController.h"
#include "tests/me/MeFixture.h"
#include "tests/support/ReplyGate.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"

namespace {

using namespace me_test;

constexpr const char* kModifyNamePath = "/user/baseInfo/update.do";

class ZJModifyNameViewControllerTest : public MeScreenTest {
  protected:
    ZJModifyNameViewControllerTest() {
        signIn(R"({"uId":"7","name":"王芳","role":1,"isRegist":1})");
        showInNavigation(ui::make<ui::ViewController>());
        open();
    }
    // Makes a new controller each time and puts it in `screen`, so a test can go on after a reply
    // has closed the last one. The texts are set before the screen is presented, as its opener
    // sets them.
    void open() {
        screen = QVViewController::controller<ZJModifyNameViewController>();
        screen->setSignString("姓名");
        screen->setPlaceHolder("请输入姓名");
        present(screen);
    }
    // Sets the text directly, past the filter that typing goes through. That is how blank names,
    // and 李 明 with its space, reach editAction() although the field refuses a typed space.
    void submit(const std::string& name) {
        screen->nameField()->setText(name);
        screen->editAction();
        settle();
    }
    bool isOpen() const { return ui::test::topPresentedController() == screen; }
    // Reads the screen's own prompt, not the app-wide one. It is empty when there is no prompt or
    // when the prompt no longer shows, so it has to be read while the prompt is still up.
    std::string kitPrompt() const {
        auto hud = screen->promt() ? screen->promt()->hud() : nullptr;
        return hud && hud->isVisible() ? hud->labelText() : std::string();
    }

    std::shared_ptr<ZJModifyNameViewController> screen;
};

TEST_F(ZJModifyNameViewControllerTest, OpensEmptyWithTheOpenersTextsAndTheKeyboardUp) {
    EXPECT_EQ(screen->signLabel()->text(), "姓名");
    EXPECT_EQ(screen->nameField()->text(), "");
    EXPECT_EQ(screen->nameField()->placeholder(), std::optional<std::string>("请输入姓名"));
    EXPECT_EQ(ui::test::firstResponder(), screen->nameField());
    EXPECT_TRUE(ui::test::isTextShown("修改姓名"));
    snapshot("me_modify_name");
}

TEST_F(ZJModifyNameViewControllerTest, TheFieldRefusesASpaceAndKeepsEightCharacters) {
    auto& field = *screen->nameField();
    EXPECT_FALSE(ui::test::typeText(field, " "));
    EXPECT_EQ(field.text(), "");
    // Eleven characters are pasted and the first eight stay. With the field full, one more typed
    // character is refused.
    ui::test::paste(field, "张三丰李四王五赵六钱七");
    EXPECT_EQ(field.text(), "张三丰李四王五赵");
    EXPECT_FALSE(ui::test::typeText(field, "孙"));
    EXPECT_EQ(field.text(), "张三丰李四王五赵");
}

TEST_F(ZJModifyNameViewControllerTest, ABlankNameIsNotSent) {
    // Spaces and line breaks count as blank, alone or mixed.
    for (const char* blank : {"", "   ", " \n "}) {
        submit(blank);
        EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "请输入姓名");
    }
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(isOpen());
}

// The user went back before the reply: the server renamed them, so the app does too.
TEST_F(ZJModifyNameViewControllerTest, ARenameConfirmedAfterTheScreenClosedIsStored) {
    auto gate = std::make_shared<tolvane::test::ReplyGate>();
    tolvane::test::ReplyGate::Opener opener{gate};
    // The handler holds the reply back until the gate is released, which gives the test time to
    // close the screen first. It captures the shared pointer by value, so the gate lives as long
    // as the handler does.
    server.on("GET", kModifyNamePath, [gate](const tolvane::test::RecordedRequest&) {
        gate->wait();
        return StubReply::json(
            parseJson(R"({"code":"00000","user":{"uId":"7","name":"王小芳","role":1,"isRegist":1}})"));
    });
    screen->nameField()->setText("王小芳");
    screen->editAction();
    // The request must have reached the server before the screen closes, or the test would not
    // show what happens to a rename already under way.
    ASSERT_TRUE(server.waitForRequests(1));
    std::weak_ptr<ZJModifyNameViewController> closed = screen;
    screen->didBackAction();
    screen.reset();
    settle();
    // Proves that the controller is really destroyed while its request is still open. Whatever
    // stores the new name afterwards cannot depend on the screen being alive.
    ASSERT_TRUE(closed.expired());
    gate->release();
    // The reply is handled on the main loop some time after the release, so the stored name is
    // polled for and not read once.
    EXPECT_TRUE(pump([] { return SessionStore::storedUser()["name"].description() == "王小芳"; }));
    // A teacher's shown name carries the title.
    EXPECT_EQ(SessionStore::currentUser()->userName().description(), "王小芳老师");
}

TEST_F(ZJModifyNameViewControllerTest, EachReplyEndsTheScreenItsOwnWay) {
    struct Case {
        const char* name;
        std::string reply;  // empty: the request fails
        bool closes;
        std::string storedName;
        std::string prompt;
    };
    // The cases build on each other. The first stores 李 明 and the other two must leave it stored,
    // so all three expect the same name. A refusal closes the screen just as a success does, and
    // only the failed request keeps it open.
    const Case cases[] = {
        {"accepted", R"({"code":"00000","desc":"","user":{"uId":"7","name":"李 明","role":1,"isRegist":1}})", true,
         "李 明老师", ""},
        {"refused", R"({"code":"20001","desc":"姓名含有敏感词"})", true, "李 明老师", "姓名含有敏感词"},
        {"failed", "", false, "李 明老师", "请求出错，请重试!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reply.empty()) {
            server.on("GET", kModifyNamePath, tolvane::test::StubReply::text("down", 500));
        } else {
            answer("GET", kModifyNamePath, c.reply);
        }
        // A case that closed the screen leaves none to type into, so the next one opens its own.
        if (!isOpen()) open();
        submit("李 明");
        ASSERT_TRUE(pump([&] { return !screen->isRequesting(); }));
        // The prompt is read as soon as the request has ended, before settle() lets the closing
        // run its course.
        if (!c.prompt.empty()) {
            EXPECT_EQ(kitPrompt(), c.prompt);
        }
        settle();
        EXPECT_EQ(isOpen(), !c.closes);
        EXPECT_EQ(SessionStore::currentUser()->userName().description(), c.storedName);
        // The name must reach the server with its inner space intact, even in the case where the
        // request fails.
        EXPECT_EQ(server.requestsTo(kModifyNamePath).back().queryValue("name"), std::optional<std::string>("李 明"));
        advance(2.1);
    }
}

TEST_F(ZJModifyNameViewControllerTest, BackClosesWithoutARequest) {
    // Takes the first button found in the header as the back button, so a button placed ahead of
    // it there would break this test.
    ui::test::tap(ui::test::findAll<ui::Button>(screen->getQVHeaderView()).front());
    settle();
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(server.requestCount(), 0u);
}

}  // namespace
