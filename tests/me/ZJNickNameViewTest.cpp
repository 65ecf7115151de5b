// The nickname box: which texts it accepts, what it reports for a confirm and a cancel, its
// default texts, and that it hides and shows again in the same state each time.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "me/ZJNickNameView.h"
#include "tests/me/MeFixture.h"
#include "ui/Layer.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"
#include "ui/test/KeyDriver.h"

namespace {

using namespace me_test;

// Each text carries the tag, so the tests also see that the box reports the tag it was given. A
// confirm brings the typed nickname, a cancel the placeholder.
struct Listener : ZJNickNameViewDelegate {
    bool zjNickNameViewDidConfirmWithNickname(long tag, const std::string& nickname) override {
        heard.push_back("confirm " + std::to_string(tag) + " " + nickname);
        return true;
    }
    bool zjNickNameViewDidCancelWithNickname(long tag, const std::string& placeholder) override {
        heard.push_back("cancel " + std::to_string(tag) + " " + placeholder);
        return true;
    }
    bool zjNickNameViewDidHide(long tag) override {
        heard.push_back("hide " + std::to_string(tag));
        return true;
    }
    std::vector<std::string> heard;
};

class ZJNickNameViewTest : public MeScreenTest {
  protected:
    // The delegate, tag and top offset are set before prepared(), and the texts before show().
    // Each test therefore starts with a box that is fully set up and already showing.
    ZJNickNameViewTest() {
        host = addHostView();
        box = ZJNickNameView::zjNicknameViewWithBind(host);
        box->setDelegate(listener);
        box->setTag(2048);
        box->setTopOffset(40);
        box->prepared();
        box->setTitle("设置昵称", "小明", "小明", "仅用于圈子发表", "确定", "取消");
        box->show();
        settle();
    }

    // Held for the whole test, because a box whose host has gone does not show, as the last test
    // checks.
    std::shared_ptr<ui::View> host;
    // Made by its initializer, which runs before the constructor's body, so setDelegate() there
    // gets a real listener and not null.
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
    std::shared_ptr<ZJNickNameView> box;
};

TEST_F(ZJNickNameViewTest, ShowsItsPanelUnderTheTopOffsetWithTheKeyboardUp) {
    EXPECT_FALSE(box->isHidden());
    EXPECT_DOUBLE_EQ(box->contentView()->frame().minY(), 40);
    EXPECT_EQ(box->contentView()->frame().size, ZJNickNameView::kPanelSize);
    EXPECT_EQ(ui::test::firstResponder(), box->inputTextField());
    // The two buttons share their middle border line.
    EXPECT_DOUBLE_EQ(box->cancelBtn()->frame().minX(), box->confirmBtn()->frame().maxX() - 1);
    snapshot("me_nickname_box");
}

TEST_F(ZJNickNameViewTest, OnlyTwoCharactersBesidesSpacesAreAccepted) {
    struct Case {
        std::string text;
        bool accepted;
    };
    // Spaces do not count towards the two: "  a  " holds one character and is refused, while "a b"
    // holds two and passes. 小 counts as one although it takes three bytes in UTF-8.
    for (const Case& c : {Case{"", false}, Case{"a", false}, Case{"  a  ", false}, Case{"小", false}, Case{"a b", true},
                          Case{"小明", true}}) {
        SCOPED_TRACE(c.text);
        // An accepted text hides the box, so it is shown again for the next case. The list is
        // cleared after settling, so it holds only what this case's tap reports.
        if (box->isHidden()) box->show();
        settle();
        listener->heard.clear();
        box->setText(c.text);
        ui::test::tap(box->confirmBtn());
        // The shake is looked for straight after the tap, since settle() would let it run out and
        // a refusal could no longer be told by it.
        const bool shaking = box->inputTextField()->layer().animationForKey("transform") != nullptr;
        settle();
        EXPECT_EQ(shaking, !c.accepted);
        if (c.accepted) {
            // The nickname is reported as typed, with its inner space, and the confirm comes
            // before the hide.
            EXPECT_EQ(listener->heard, (std::vector<std::string>{"confirm 2048 " + c.text, "hide 2048"}));
            EXPECT_TRUE(box->isHidden());
        } else {
            EXPECT_TRUE(listener->heard.empty());
            EXPECT_FALSE(box->isHidden());
        }
    }
}

TEST_F(ZJNickNameViewTest, TheFieldRefusesASpaceAndKeepsEightCharacters) {
    auto& field = *box->inputTextField();
    // Cleared first so the limit is counted from an empty field: of the ten characters pasted,
    // eight stay.
    field.setText("");
    EXPECT_FALSE(ui::test::typeText(field, " "));
    ui::test::paste(field, "一二三四五六七八九十");
    EXPECT_EQ(field.text(), "一二三四五六七八");
    EXPECT_FALSE(ui::test::typeText(field, "x"));
}

TEST_F(ZJNickNameViewTest, CancelReportsThePlaceholderAndASecondHideEndsHiddenToo) {
    box->setText("新的");
    ui::test::tap(box->cancelBtn());
    box->hide();  // what the owner's cancel handler does as well
    settle();
    // Only the first report is compared, so the test leaves open how many times two calls of
    // hide() are reported.
    EXPECT_EQ(listener->heard.front(), "cancel 2048 小明");
    EXPECT_TRUE(box->isHidden());
    // Shown again, it lands in the same place and keeps the typed text.
    box->show();
    settle();
    EXPECT_DOUBLE_EQ(box->contentView()->frame().minY(), 40);
    EXPECT_EQ(box->text(), "新的");
}

// Escape, typed into the box's field, does what its cancel button does, and only while the
// box shows.
TEST_F(ZJNickNameViewTest, EscapeCancelsAsTheCancelButtonDoes) {
    box->setText("新的");
    EXPECT_TRUE(ui::test::pressEscape());
    settle();
    // The reports match those of a cancel: the placeholder 小明 and not the typed 新的, then the hide.
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"cancel 2048 小明", "hide 2048"}));
    EXPECT_TRUE(box->isHidden());
    // With the box hidden the key finds no taker, and the list stays at its two reports.
    EXPECT_FALSE(ui::test::pressEscape());
    EXPECT_EQ(listener->heard.size(), 2u);
}

TEST_F(ZJNickNameViewTest, MissingTextsTakeTheirDefaults) {
    // The fixture has already set every text, so the defaults must replace old values and not just
    // fill empty ones. The field goes from 小明 to empty, and the cancel button from 取消 to 忽略.
    box->setTitle(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(box->titleLabel()->text(), "设置");
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(box->confirmBtn()->currentTitle(), std::optional<std::string>("确定"));
    EXPECT_EQ(box->cancelBtn()->currentTitle(), std::optional<std::string>("忽略"));
}

TEST_F(ZJNickNameViewTest, ABoxWhoseHostHasGoneDoesNothingOnShow) {
    // The host is a temporary that nobody else holds, so it is gone once this statement ends
    // unless the box itself kept it alive.
    auto orphan = ZJNickNameView::zjNicknameViewWithBind(ui::make<ui::View>(ui::Rect{0, 0, 320, 480}));
    orphan->prepared();
    orphan->show();
    EXPECT_EQ(orphan->superview(), nullptr);
    // The fixture's own box is still showing and may hold the keyboard, so the check is that the
    // orphan's field did not take it, not that no field has it.
    EXPECT_NE(ui::test::firstResponder(), orphan->inputTextField());
}

}  // namespace
