// The microblog share editor as a user meets it: presented with a prepared text, it counts
// what is left of 140, keeps every edit within 140, and posts (after authorising when
// needed) before it closes, with the result on the status bar.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/GGUtil.h"
#include "foundation/Strings.h"
#include "services/ShareContent.h"
#include "sharing/AGViewDelegate.h"
#include "sharing/ShareEditViewController.h"
#include "sharing/ShareRoads.h"
#include "tests/sharing/ShareFixture.h"
#include "ui/BarButtonItem.h"
#include "ui/Image.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"

namespace {

using widgets::StatusBarBannerStyle;

// Drives the real editor with simulated typing, pasting, composing and tapping, then reads back
// the text view, the counter label, the sharing kit's records and the status-bar notices. The
// fixture puts a plain opener into the window, and a test presents the editor over it and works on
// the returned pointer. The kit is one shared object, so a test sets authorisation or reachability
// before it taps share, and loops that present again first need the earlier editor closed. Lengths
// are in UTF-16 units, so "字" takes one of the 140 and "😀" takes two.
std::string shareEditRepeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

class ShareEditViewControllerTest : public sharingtest::ShareTest {
  protected:
    // The opener must be the window's root before anything can be presented over it. It is built
    // by its member initialiser, which runs before this body.
    ShareEditViewControllerTest() {
        opener->view()->setBackgroundColor(ui::Color::white());
        window->setRootViewController(opener);
        settle();
    }

    // Presents the editor as the share roads do and lets the presentation finish.
    std::shared_ptr<ShareEditViewController> present(ShareType type, const std::string& text) {
        ShareRoads::presentEditor(*opener, type, text, "");
        settle();
        // The cast gives null when something other than the editor is on top. The check below is
        // non-fatal because GoogleTest's ASSERT macros need a function returning void, so a null
        // pointer still reaches the caller.
        auto editor = std::dynamic_pointer_cast<ShareEditViewController>(ui::test::visibleViewController());
        EXPECT_NE(editor, nullptr);
        return editor;
    }
    static std::string counter(const ShareEditViewController& editor) { return editor.inputCountLabel()->text(); }
    // Measures as the limit does: "x😀y" is 4 units, though it is 3 characters and 6 bytes of
    // UTF-8.
    static std::size_t length(const ShareEditViewController& editor) {
        return foundation::utf16Length(editor.textView()->text());
    }
    // Goes through the bar item instead of calling the action, so a disabled button is part of
    // what is tested.
    static void tapShare(ShareEditViewController& editor) {
        ui::test::tapBarButtonItem(editor.navigationItem()->rightBarButtonItem());
    }
    // Tells only whether the opener presents something, not what it is.
    bool editorShown() const { return opener->presentedViewController() != nullptr; }

    std::shared_ptr<ui::ViewController> opener = ui::make<ui::ViewController>();
};

TEST_F(ShareEditViewControllerTest, OpensWithTheTextTheCountAndTheKeyboard) {
    auto editor = present(ShareTypeSinaWeibo, "今天的班会很精彩 http://t.cn/x");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->textView()->text(), "今天的班会很精彩 http://t.cn/x");
    // Eight Chinese characters, a space and the 13 of the link make 22, and 140 - 22 = 118.
    EXPECT_EQ(counter(*editor), "118");
    EXPECT_TRUE(editor->rightButton()->isEnabled());
    EXPECT_EQ(editor->navigationItem()->title(), "新浪微博");
    EXPECT_EQ(ui::test::firstResponder(), editor->textView());
}

TEST_F(ShareEditViewControllerTest, TheTitleNamesTheMicroblog) {
    EXPECT_EQ(present(ShareTypeTencentWeibo, "x")->navigationItem()->title(), "腾讯微博");
}

TEST_F(ShareEditViewControllerTest, AtTheLimitTypingIsRefusedAndDeletingWorks) {
    // 140 units but 420 bytes of UTF-8, so a count by bytes would not come out at 0.
    auto editor = present(ShareTypeSinaWeibo, shareEditRepeat("字", 140));
    auto text = editor->textView();
    EXPECT_EQ(counter(*editor), "0");
    // With no room left nothing of the edit can go in, so the driver reports a refusal instead of
    // a shortened insertion.
    EXPECT_FALSE(ui::test::typeText(*text, "好"));
    EXPECT_FALSE(ui::test::paste(*text, "abc"));
    EXPECT_EQ(length(*editor), 140u);
    // Deleting shortens the text, so it must get through even at the limit; the freed unit can
    // then be typed into again.
    EXPECT_TRUE(ui::test::deleteBackward(*text));
    EXPECT_EQ(counter(*editor), "1");
    EXPECT_TRUE(ui::test::typeText(*text, "好"));
    EXPECT_EQ(counter(*editor), "0");
}

TEST_F(ShareEditViewControllerTest, AnEditThatDoesNotFitIsCutToWhatFitsNeverInsideAPair) {
    struct Case {
        const char* name;
        int before;  // characters (one unit each) already there
        std::string pasted;
        std::string added;  // what ends up appended
    };
    // Room is 140 minus the units already there. With 138 there are 2 left for "x😀y": "x" takes
    // one and the pair would end at 141, so the cut falls before it, and the "y" behind it is not
    // moved up to fill the gap. With 137 there are 3 left, which "x😀" fills exactly.
    const Case cases[] = {
        {"ten into 139", 139, "0123456789", "0"},
        {"fits exactly", 130, "0123456789", "0123456789"},
        {"a pair that would be split is left out", 138, "x😀y", "x"},
        {"a pair with room for it", 137, "x😀y", "x😀"},
        {"no room for a pair", 139, "😀", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string start = shareEditRepeat("a", c.before);
        auto editor = present(ShareTypeSinaWeibo, start);
        // The driver's result is left unchecked because the cases differ in it; the text
        // afterwards decides.
        ui::test::paste(*editor->textView(), c.pasted);
        EXPECT_EQ(editor->textView()->text(), start + c.added);
        EXPECT_LE(length(*editor), 140u);
        // Worked out from the real length, since a case that leaves out a pair ends at 139 and
        // must show 1, not 0.
        EXPECT_EQ(counter(*editor), std::to_string(140 - static_cast<int>(length(*editor))));
        // Closes this case's editor so that the next pass presents over a bare opener.
        editor->backBtnAction(nullptr);
        settle();
    }
}

TEST_F(ShareEditViewControllerTest, ACutPasteGoesWhereTheCaretIsAndTheCaretFollowsIt) {
    // 69 + 69 = 138 units leave room for two.
    auto editor = present(ShareTypeSinaWeibo, shareEditRepeat("a", 69) + shareEditRepeat("b", 69));
    auto text = editor->textView();
    text->setSelectedRange(ui::Range(69, 0));
    ui::test::paste(*text, "123456");
    // Only "12" fits and it goes in at the caret. The b's behind it are pushed along, not cut to
    // make room for more of the paste.
    EXPECT_EQ(text->text(), shareEditRepeat("a", 69) + "12" + shareEditRepeat("b", 69));
    // The caret ends behind what really went in, 69 + 2 = 71, not behind the six characters
    // pasted.
    EXPECT_EQ(text->selectedRange(), ui::Range(71, 0));
    EXPECT_EQ(counter(*editor), "0");
}

TEST_F(ShareEditViewControllerTest, AComposedCandidateIsCutWhenItEndsPastTheLimit) {
    auto editor = present(ShareTypeSinaWeibo, shareEditRepeat("a", 138));
    auto text = editor->textView();
    // The letters of the composition are provisional and may run past the limit.
    EXPECT_TRUE(ui::test::setMarkedText(*text, "zhongguo"));
    // 138 + 8 provisional letters = 146, six past the limit.
    EXPECT_EQ(counter(*editor), "-6");
    // Confirming replaces the eight letters with two characters, so the text lands on exactly 140
    // and nothing is cut.
    ASSERT_TRUE(ui::test::confirmMarkedText(*text, "中国"));
    EXPECT_EQ(text->text(), shareEditRepeat("a", 138) + "中国");
    EXPECT_EQ(counter(*editor), "0");

    // Back to 138 and then up to 139, so that the same candidate now ends one unit past the limit.
    ui::test::deleteBackward(*text, 2);
    ui::test::typeText(*text, "a");  // 139
    ui::test::setMarkedText(*text, "zg");
    ASSERT_TRUE(ui::test::confirmMarkedText(*text, "中国"));
    // 139 + 2 = 141, so "国" is dropped once the composition is confirmed.
    EXPECT_EQ(text->text(), shareEditRepeat("a", 139) + "中");
    // Cutting must not leave a composition open, and the caret must sit at the end of the
    // shortened text.
    EXPECT_FALSE(text->markedTextRange().has_value());
    EXPECT_EQ(text->selectedRange(), ui::Range(140, 0));
    EXPECT_EQ(counter(*editor), "0");
}

TEST_F(ShareEditViewControllerTest, AnOverlongTextFromTheOpenerMayOnlyGetShorter) {
    auto editor = present(ShareTypeSinaWeibo, shareEditRepeat("a", 150));
    auto text = editor->textView();
    // The prepared text is not cut on opening; the counter goes below zero instead.
    EXPECT_EQ(counter(*editor), "-10");
    // Refused because it would grow a text already past the limit, while the deletion below is
    // allowed although 149 is still too long.
    EXPECT_FALSE(ui::test::typeText(*text, "b"));
    EXPECT_TRUE(ui::test::deleteBackward(*text));
    EXPECT_EQ(counter(*editor), "-9");
    // Replacing 20 characters with 30 would grow it: only what brings it to 140 goes in.
    text->setSelectedRange(ui::Range(0, 20));
    // 149 - 20 = 129 units stay outside the selection, which leaves room for 11 of the 30.
    ui::test::paste(*text, shareEditRepeat("c", 30));
    EXPECT_EQ(text->text(), shareEditRepeat("c", 11) + shareEditRepeat("a", 129));
}

TEST_F(ShareEditViewControllerTest, AnEmptyTextDisablesTheButtonAndIsNotPosted) {
    // Authorised on purpose, so that the empty text is the only thing that can hold the post back.
    kit().setAuthorized(ShareTypeSinaWeibo, true);
    auto editor = present(ShareTypeSinaWeibo, "abc");
    ui::test::deleteBackward(*editor->textView(), 3);
    EXPECT_EQ(counter(*editor), "140");
    EXPECT_FALSE(editor->rightButton()->isEnabled());
    tapShare(*editor);
    settle();
    EXPECT_TRUE(kit().shares().empty());
    EXPECT_TRUE(kit().authorizations().empty());
    EXPECT_TRUE(editorShown());
}

TEST_F(ShareEditViewControllerTest, AnAuthorisedAccountGetsTheTextAndTheEditorClosesAtOnce) {
    for (ShareType type : {ShareTypeSinaWeibo, ShareTypeTencentWeibo}) {
        SCOPED_TRACE(type);
        // Drops the shares recorded in the previous pass, so that one record at index 0 means this
        // pass.
        kit().reset();
        kit().setAuthorized(type, true);
        auto editor = present(type, "班会 http://t.cn/x");
        // The extra character shows that the text posted is the one in the editor at the tap, not
        // the one it was opened with.
        ui::test::typeText(*editor->textView(), "!");
        tapShare(*editor);
        settle();
        ASSERT_EQ(kit().shares().size(), 1u);
        const auto& share = kit().shares()[0];
        EXPECT_EQ(share.network, type);
        EXPECT_EQ(share.content.content, "班会 http://t.cn/x!");
        EXPECT_EQ(share.content.defaultContent, "");
        EXPECT_FALSE(share.content.image.has_value());
        EXPECT_EQ(share.content.title, "");
        EXPECT_EQ(share.content.url, "");
        EXPECT_EQ(share.content.mediaType, services::ShareMediaType::Text);
        EXPECT_FALSE(share.statusBarTips);
        EXPECT_EQ(share.options.viewDelegate.lock(), GGAppDelegate::sharedDelegate()->agViewDelegte());
        EXPECT_EQ(share.options.viewStyle, 1);
        EXPECT_TRUE(share.options.autoAuth);
        EXPECT_TRUE(share.options.powerByHidden);
        EXPECT_FALSE(editorShown());
    }
}

TEST_F(ShareEditViewControllerTest, TheResultShowsOnTheStatusBarAfterTheEditorHasClosed) {
    struct Case {
        int state;
        const char* text;
        StatusBarBannerStyle style;
    };
    const Case cases[] = {
        {services::ShareState::Success, "分享成功!", StatusBarBannerStyle::Success},
        {services::ShareState::Fail, "分享失败!", StatusBarBannerStyle::Error},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        kit().setAuthorized(ShareTypeSinaWeibo, true);
        auto editor = present(ShareTypeSinaWeibo, "abc");
        tapShare(*editor);
        settle();
        // The kit's answer is given only after the editor has left the screen, so the notice
        // cannot depend on it being presented. The test still holds the editor object itself.
        ASSERT_FALSE(editorShown());
        ASSERT_TRUE(kit().finishShare(c.state));
        ASSERT_NE(lastNotice(), nullptr);
        EXPECT_EQ(lastNotice()->text, c.text);
        EXPECT_EQ(lastNotice()->style, c.style);
        EXPECT_EQ(lastNotice()->duration, 2);
        // Lets the notice's two seconds run out, after which the banner must be gone.
        advance(2);
        EXPECT_FALSE(widgets::StatusBarBanner::isVisible());
    }
}

TEST_F(ShareEditViewControllerTest, ThePictureGoesAlongAsAHalfQualityJpeg) {
    kit().setAuthorized(ShareTypeSinaWeibo, true);
    auto editor = present(ShareTypeSinaWeibo, "abc");
    const ui::Image picture = ui::Image::filled(ui::Size(40, 30), ui::Color::rgb255(200, 40, 40));
    // Put straight into the image view, since present() passes an empty last argument to the share
    // roads.
    editor->shareImage()->setImage(picture);
    ui::test::tapReaches(editor->rightButton());
    ASSERT_EQ(kit().shares().size(), 1u);
    const auto& attachment = kit().shares()[0].content.image;
    ASSERT_TRUE(attachment.has_value());
    // Compared with an attachment built here from the same picture, so both the JPEG form and the
    // 0.5 have to match.
    EXPECT_EQ(*attachment, services::ShareAttachment::jpegImage(picture, 0.5));
}

TEST_F(ShareEditViewControllerTest, AnAccountNotYetAuthorisedIsAuthorisedFirst) {
    // Keeps the authorisation request open until answerAuthorization() is called, which gives the
    // test time to look at the state in between.
    kit().setSignInShown(ShareTypeTencentWeibo, true);
    auto editor = present(ShareTypeTencentWeibo, "abc");
    tapShare(*editor);
    ASSERT_EQ(kit().authorizations().size(), 1u);
    EXPECT_EQ(kit().authorizations()[0].network, ShareTypeTencentWeibo);
    EXPECT_EQ(kit().authorizations()[0].options.viewDelegate.lock(), GGAppDelegate::sharedDelegate()->agViewDelegte());
    // While the request is open, nothing may have been posted yet.
    EXPECT_TRUE(kit().shares().empty());

    // Refused: nothing is posted and the editor stays with its text.
    kit().answerAuthorization(false, "用户取消");
    settle();
    EXPECT_TRUE(kit().shares().empty());
    EXPECT_TRUE(editorShown());
    EXPECT_EQ(editor->textView()->text(), "abc");

    // A refusal must leave the button usable: the same editor asks again, and this time the
    // granted answer posts once and closes it.
    tapShare(*editor);
    kit().answerAuthorization(true);
    settle();
    ASSERT_EQ(kit().shares().size(), 1u);
    EXPECT_EQ(kit().shares()[0].network, ShareTypeTencentWeibo);
    EXPECT_FALSE(editorShown());
}

TEST_F(ShareEditViewControllerTest, OfflineTheEditorStaysOpenWithItsText) {
    // Authorised beforehand, so that the missing network is the only obstacle.
    kit().setAuthorized(ShareTypeSinaWeibo, true);
    auto editor = present(ShareTypeSinaWeibo, "abc");
    setNetworkReachable(false);
    tapShare(*editor);
    settle();
    EXPECT_TRUE(kit().shares().empty());
    EXPECT_TRUE(editorShown());
    ASSERT_NE(lastNotice(), nullptr);
    EXPECT_EQ(lastNotice()->text, "网络已断开,分享失败");
    EXPECT_EQ(lastNotice()->style, StatusBarBannerStyle::Error);
    EXPECT_EQ(lastNotice()->duration, 2);

    setNetworkReachable(true);
    // The same editor is used again without being presented anew, which shows that the failed
    // attempt left it ready to post.
    tapShare(*editor);
    ASSERT_EQ(kit().shares().size(), 1u);
    EXPECT_EQ(kit().shares()[0].content.content, "abc");
}

TEST_F(ShareEditViewControllerTest, TheBackButtonClosesTheEditorWithoutPosting) {
    kit().setAuthorized(ShareTypeSinaWeibo, true);
    auto editor = present(ShareTypeSinaWeibo, "abc");
    ui::test::tapBarButtonItem(editor->navigationItem()->leftBarButtonItem());
    settle();
    EXPECT_FALSE(editorShown());
    EXPECT_TRUE(kit().shares().empty());
}

TEST_F(ShareEditViewControllerTest, OnlyTheMicroblogsArePosted) {
    kit().setAuthorized(ShareTypeWeChatSession, true);
    auto editor = present(ShareTypeWeChatSession, "abc");
    EXPECT_EQ(editor->navigationItem()->title(), "");
    // Called directly, without the button, so that it is the network type that stops the post. The
    // account is authorised for the same reason.
    editor->startToShare();
    settle();
    EXPECT_TRUE(kit().shares().empty());
    EXPECT_TRUE(editorShown());
}

TEST_F(ShareEditViewControllerTest, Snapshot) {
    // The bars' look the app sets for the whole process at launch.
    ui::NavigationBar::appearance().backgroundImages[ui::BarMetrics::Default] =
        GGUtil::imageWithColor(ui::Color::rgb255(56, 204, 158));
    auto editor = present(ShareTypeSinaWeibo,
                          "家长会的照片已经上传，欢迎各位家长查看并留言。 分享自【Tolvane】 http://t.cn/RAbc12");
    // Gives the snapshot a picture to show, as present() supplies none.
    editor->shareImage()->setImage(ui::Image::named("icon_new_share"));
    snapshot("share_editor");
}

}  // namespace
