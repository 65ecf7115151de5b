// The circle post composer: its two modes, the checks before sending, the title limit, the
// photo rows, what it sends and what it does after a reply.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "circles/ZJCirclePostController.h"
#include "core/NotificationNames.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "services/SharingKit.h"
#include "sharing/ShareType.h"
#include "tests/circles/CircleComposerFixture.h"
#include "ui/Keyboard.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::StubReply;

constexpr const char* kCirclePostPath = "/circle/publishPost.do";

class ZJCirclePostControllerTest : public circletest::CircleComposerTest {
  protected:
    void open(bool seekHelp) {
        screen = QVViewController::controller<ZJCirclePostController>();
        screen->setPostTitle("家庭教育");
        screen->setPostId("c1");
        screen->setIsSeekHelp(seekHelp);
        push(nav, screen);
    }
    std::string promptText() {
        const auto& promt = screen->promt();
        return promt && promt->hud() ? promt->hud()->detailsLabelText() : "";
    }

    std::shared_ptr<ZJCirclePostController> screen;
};

TEST_F(ZJCirclePostControllerTest, TheTitleIsCheckedFirstAndSpacesCountAsEmpty) {
    open(false);
    EXPECT_EQ(screen->upLabel()->text(), "发话题");
    EXPECT_EQ(screen->downLabel()->text(), "家庭教育");
    struct Case {
        const char* title;
        const char* content;
        const char* warning;
    };
    for (const Case& c : {Case{"", "", "标题不能为空哦"}, Case{"   ", "正文", "标题不能为空哦"},
                          Case{" 题 ", "  ", "内容不能为空哦"}}) {
        screen->postView()->titleField()->setText(c.title);
        screen->postView()->contentTextView()->setText(c.content);
        screen->postAction();
        settle();
        EXPECT_EQ(promptText(), c.warning) << c.title;
    }
    EXPECT_EQ(server.requestCount(kCirclePostPath), 0u);
    const auto& field = screen->postView()->titleField();
    field->setText("");
    ASSERT_TRUE(ui::test::beginEditing(*field));
    // The filter sets the cut text itself and refuses the paste as typed.
    ui::test::paste(*field, std::string(30, 'x'));
    EXPECT_EQ(field->text(), std::string(20, 'x'));
    EXPECT_FALSE(ui::test::typeText(*field, "y"));
    EXPECT_EQ(field->text(), std::string(20, 'x'));
}

TEST_F(ZJCirclePostControllerTest, ATapAnywhereInTheContentBoxMovesEditingThere) {
    open(false);
    const auto& form = screen->postView();
    ASSERT_TRUE(ui::test::tapReaches(form->titleField()));
    ASSERT_TRUE(form->titleField()->isFirstResponder());
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    settle();
    const auto& box = form->contentTextView();
    const auto inner = box->internalTextView();
    // The first line, then well below it (the box is five lines high when empty).
    for (double y : {12.0, box->bounds().height() - 12}) {
        SCOPED_TRACE(y);
        ASSERT_TRUE(ui::test::beginEditing(*form->titleField()));
        ui::test::tapAt(box->convertPointToView(ui::Point{box->bounds().width() / 2, y}, nullptr));
        EXPECT_TRUE(inner->isFirstResponder());
        EXPECT_TRUE(ui::Keyboard::shared().isVisible());
    }
}

// The white under the five lines of the empty content box looks like more of the box: a tap
// there, with no keyboard yet or while the title is edited, edits the content, and what is
// typed next lands in it. A tap on the title still edits the title.
TEST_F(ZJCirclePostControllerTest, ATapOnTheWhiteUnderTheContentBoxEditsTheContent) {
    open(false);
    const auto& form = screen->postView();
    const auto& box = form->contentTextView();
    const auto inner = box->internalTextView();
    const ui::Rect shown = box->convertRectToView(box->bounds(), nullptr);
    ASSERT_GT(form->toolView()->convertRectToView(form->toolView()->bounds(), nullptr).y(), shown.maxY() + 150);
    // Even above the keyboard there is room for the taps under the box.
    struct Case {
        const char* where;
        bool titleFirst;
        double belowTheBox;
    };
    const Case cases[] = {{"no keyboard yet", false, 60}, {"the title edited", true, 90}};
    std::string typed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        if (c.titleFirst) {
            ASSERT_TRUE(ui::test::tapReaches(form->titleField()));
            ASSERT_TRUE(form->titleField()->isFirstResponder());
        } else {
            ASSERT_FALSE(ui::Keyboard::shared().isVisible());
        }
        settle();
        ui::test::tapAt(ui::Point{shown.midX(), shown.maxY() + c.belowTheBox});
        settle();
        EXPECT_TRUE(inner->isFirstResponder());
        EXPECT_TRUE(ui::Keyboard::shared().isVisible());
        ASSERT_TRUE(inner->insertText("好"));
        typed += "好";
        EXPECT_EQ(box->text(), typed);
        ui::test::endEditing();
        settle();
    }
}

// The 新浪微博 toggle on a desktop, which cannot show the microblog's sign-in page: a tap says
// so and the toggle stays off; with the account authorised already it turns on and off.
TEST_F(ZJCirclePostControllerTest, TheMicroblogToggleSaysWhenItCannotSignIn) {
    open(false);
    const auto toggle = screen->postView()->toolView()->sinaBtn();
    ASSERT_TRUE(ui::test::tapReaches(toggle));
    settle();
    const auto* said = widgets::ProgressPrompt::lastAppPrompt();
    ASSERT_TRUE(said);
    EXPECT_EQ(said->text, "设备无法登录新浪微博");
    EXPECT_FALSE(toggle->isSelected());
    EXPECT_FALSE(screen->postView()->isNeedShareToSinaWeibo());
    EXPECT_EQ(services::SharingKit::shared().pendingAuthorizationCount(), 0u);
    snapshot("ZJCirclePostController_no_microblog_sign_in");

    advance(3);
    services::SharingKit::shared().setAuthorized(ShareTypeSinaWeibo, true);
    for (const bool on : {true, false}) {
        ASSERT_TRUE(ui::test::tapReaches(toggle));
        settle();
        EXPECT_EQ(toggle->isSelected(), on);
    }
}

TEST_F(ZJCirclePostControllerTest, SixPhotosFillARowOfFourAndOneOfTwo) {
    open(false);
    const auto ids = addPhotos(6);
    std::vector<std::string> urls;
    std::vector<ui::IndexPath> places;
    for (int i = 0; i < 6; ++i) {
        urls.push_back(url(ids[i]));
        places.push_back(ui::IndexPath::forItem(i, 0));
    }
    screen->setPhotos(urls);
    screen->setSelecteIndexPathItem(places);
    screen->handleSelectedPhoto();
    settle();
    const auto& holder = screen->postView()->photosView();
    ASSERT_EQ(holder->subviews().size(), 6u);
    EXPECT_EQ(holder->subviews()[5]->frame(), (ui::Rect{80, 80, 70, 70}));
    EXPECT_DOUBLE_EQ(holder->frame().height(), 150);
    snapshot("ZJCirclePostController_photos");
}

TEST_F(ZJCirclePostControllerTest, AQuestionToTheExpertsSendsItsTypeAsTextAndCloses) {
    server.on("POST", kCirclePostPath, StubReply::json(parseJson(R"({"code":"00000","desc":"","circlePost":{}})")));
    open(true);
    EXPECT_EQ(screen->upLabel()->text(), "问专家");
    screen->postView()->titleField()->setText("孩子不爱写作业");
    screen->postView()->contentTextView()->setText("怎么办");
    screen->postAction();
    ASSERT_TRUE(pump([&] {
        settle();
        return said.size() == 2;
    }));
    const auto request = server.requests().back();
    ASSERT_EQ(request.parts.size(), 1u);
    EXPECT_EQ(request.parts[0].name, "publishCirclePost");
    const Value json = parseJson(request.parts[0].bytes);
    EXPECT_EQ(json["type"].str(), "64");
    EXPECT_EQ(json["circleId"].str(), "c1");
    EXPECT_EQ(json["title"].str(), "孩子不爱写作业");
    EXPECT_EQ(said, (std::vector<std::string>{"list", "main:YES"}));
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "发表成功，大批专家正在赶来现场");
    advance(1);
    settle();
    EXPECT_EQ(nav->topViewController(), host);
}

TEST_F(ZJCirclePostControllerTest, ARefusedPostStaysOpenWithItsText) {
    server.on("POST", kCirclePostPath, StubReply::json(parseJson(R"({"code":"40001","desc":"圈子已关闭"})")));
    open(false);
    screen->postView()->titleField()->setText("标题");
    screen->postView()->contentTextView()->setText("内容");
    screen->postAction();
    ASSERT_TRUE(pump([&] { return server.requestCount(kCirclePostPath) == 1; }));
    ASSERT_TRUE(pump([&] { return !screen->isRequesting(); })) << "the refusal was read";
    advance(3);
    settle();
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_TRUE(screen->hasUnsentDraft());
}

// 取消 leaves at once whatever was typed: unlike the meeting composer's close, it asks nothing,
// and the draft goes with the screen.
TEST_F(ZJCirclePostControllerTest, CancelLeavesAtOnceWithoutAskingWhateverWasTyped) {
    open(false);
    const auto& form = screen->postView();
    ASSERT_TRUE(ui::test::tapReaches(form->titleField()));
    ASSERT_TRUE(ui::test::typeText(*form->titleField(), "周末活动"));
    ASSERT_TRUE(ui::test::tapReaches(form->contentTextView()));
    ASSERT_TRUE(ui::test::typeText(*form->contentTextView()->internalTextView(), "大家一起去公园"));
    ASSERT_TRUE(screen->hasUnsentDraft());

    auto cancel = ui::test::findByText("取消");
    ASSERT_TRUE(cancel);
    ui::test::tap(cancel);
    settle();
    EXPECT_EQ(ui::test::topAlert(), nullptr);
    EXPECT_EQ(nav->topViewController(), host);
    EXPECT_EQ(server.requestCount(kCirclePostPath), 0u);
}

}  // namespace
