// The share roads every sharing screen inherits, run the same way on both screen bases
// that carry them: the sheet and its hooks, WeChat and QQ through the sharing kit, the
// microblogs through the editor, SMS through the composer, each ending in its notice.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ServerAddress.h"
#include "foundation/Strings.h"
#include "kit/QVAFViewController.h"
#include "services/MessageComposeViewController.h"
#include "sharing/AGViewDelegate.h"
#include "sharing/AWAction2Sheet.h"
#include "sharing/AWActionSheetCell.h"
#include "sharing/GGShareViewController.h"
#include "sharing/ShareEditViewController.h"
#include "sharing/ShareRoads.h"
#include "tests/sharing/ShareFixture.h"
#include "tests/support/StubServer.h"
#include "ui/Application.h"
#include "ui/Device.h"
#include "ui/test/Driver.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/test/StatusBarBannerAccess.h"

namespace {

using widgets::StatusBarBanner;
using widgets::StatusBarBannerStyle;

// Runs one set of tests on two screens, built on GGShareViewController and QVAFViewController, to
// hold both to the same behaviour. A recording template overrides the sheet's hooks, and a traits
// struct for either base hides where the two differ. The fixture shows the screen in a navigation
// controller; a test calls a share method on it, plays the answer of the kit, network or user by
// hand, and reads the kit's records, the presented controller and the last notice. Conditions such
// as reachability, installed apps or a shown sign-in have to be set before the share call they are
// meant for.
std::string shareRoadsRepeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// What a sharing screen does with the sheet: record the hooks it is sent.
template <class Base>
class ShareRoadsRecordingScreen : public Base {
  public:
    // Answered from plain fields, so a test can switch the two optional buttons on before it opens
    // the sheet.
    bool shareShowDelete() override { return withDelete; }
    bool shareShowUnSiginList() override { return withUnSigin; }
    // Records the number of the type, so the expected strings also pin the enum's values.
    void didSelectedShareType(ShareType type) override { calls.push_back("type " + std::to_string(type)); }
    void didSelectedDeleteButton() override { calls.push_back("delete"); }
    void didSelectedReportButton() override { calls.push_back("report"); }
    void didSelectedRepostButton() override { calls.push_back("repost"); }
    void didSelectedUnSiginListButton() override { calls.push_back("unSigin"); }

    bool withDelete = false;
    bool withUnSigin = false;
    // Kept in the order of the taps and not cleared between sheets, so one comparison at the end
    // covers a whole run.
    std::vector<std::string> calls;
};

// How the two bases differ: where the limit is kept, and how the editor joins text and link.
struct GGShareScreen {
    using Screen = ShareRoadsRecordingScreen<GGShareViewController>;
    // The same limit has a differently named setter on either base; this gives the tests one name
    // for both.
    static void setLimit(Screen& s, int limit) { s.setMaxShareContentLength(limit); }
    static std::string editorText(const std::string& text, const std::string& link) {
        // For "文字" this gives "文字 分享自【Tolvane】 " and then the link, where the other base puts just
        // a space between text and link.
        return text + " 分享自【Tolvane】 " + link;
    }
};

struct ShareRoadsRequestScreen {
    using Screen = ShareRoadsRecordingScreen<QVAFViewController>;
    // Despite its name, this setter takes the length limit.
    static void setLimit(Screen& s, int limit) { s.setMaxShareContentIndentifier(limit); }
    static std::string editorText(const std::string& text, const std::string& link) { return text + " " + link; }
};

// Typed fixture. Its base depends on the template parameter, so the test bodies must reach the
// members through this->, or the compiler does not find them.
template <class Traits>
class ShareRoadsTest : public sharingtest::ShareTest {
  protected:
    using Screen = typename Traits::Screen;

    ShareRoadsTest() { showInNavigation(screen); }

    // The sheet is looked for among the window's subviews, not in the screen's own view. The
    // search runs from the last subview back, so the sheet added latest is found first; null means
    // that none is up.
    std::shared_ptr<AWAction2Sheet> openSheet() {
        screen->shareAction();
        settle();
        for (auto it = window->subviews().rbegin(); it != window->subviews().rend(); ++it) {
            if (auto sheet = std::dynamic_pointer_cast<AWAction2Sheet>(*it)) return sheet;
        }
        return nullptr;
    }
    // The editor is presented inside a navigation controller, as its first screen. Null at any
    // step gives null, so the tests also use this to show that no editor is open.
    std::shared_ptr<ShareEditViewController> presentedEditor() const {
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(screen->presentedViewController());
        if (!nav || nav->viewControllers().empty()) return nullptr;
        return std::dynamic_pointer_cast<ShareEditViewController>(nav->viewControllers().front());
    }
    // The check on the count does not stop the test. The reference leads into the kit's own
    // records, so call this again after a reset() instead of keeping the old one.
    const services::SharingKit::ShareRecord& onlyShare() {
        EXPECT_EQ(kit().shares().size(), 1u);
        return kit().shares().back();
    }

    std::shared_ptr<Screen> screen = ui::make<Screen>();
};

using ScreenKinds = testing::Types<GGShareScreen, ShareRoadsRequestScreen>;
// Makes every test below run twice, once for either screen kind.
TYPED_TEST_SUITE(ShareRoadsTest, ScreenKinds);

TYPED_TEST(ShareRoadsTest, TheSheetTellsTheScreenWhichTargetOrButtonWasTapped) {
    auto& screen = *this->screen;
    screen.withDelete = true;
    screen.withUnSigin = true;
    // A tap on a target ends its sheet, so a fresh one is opened for each position.
    for (int position = 0; position < 5; ++position) {
        auto sheet = this->openSheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet->items().size(), 5u);
        auto cell = std::dynamic_pointer_cast<AWActionSheetCell>(sheet->items()[static_cast<std::size_t>(position)]);
        // The title is optional; it may be dereferenced here because positions 0 to 4 have one,
        // while position 5 is checked below to have none.
        EXPECT_EQ(cell->titleLabel()->text(), *screen.titleForActionSheetAtIndex(position));
        EXPECT_TRUE(cell->iconView()->image());
        ui::test::tap(cell);
        this->settle();
    }
    auto sheet = this->openSheet();
    EXPECT_EQ(sheet->contentView()->frame().height(), 200);
    ui::test::tap(sheet->deleteBtn());
    this->settle();
    // Opened again because the tap on the delete button used up the previous sheet.
    ui::test::tap(this->openSheet()->unSignBtn());
    this->settle();
    // Positions the sheet never shows pass through unchanged.
    screen.didTapOnItemAtIndex(7);
    screen.didClickReportButton();
    screen.didClickRepostButton();

    // The first five entries are positions 0 to 4 turned into share types, so position 0 arrives
    // as 22 and position 3 as 1. Position 7 has no target and arrives as 7.
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"type 22", "type 23", "type 24", "type 1", "type 19", "delete",
                                                      "unSigin", "type 7", "report", "repost"}));
    // One past the last position and one before the first: neither may be read from the sheet's
    // lists.
    EXPECT_EQ(screen.titleForActionSheetAtIndex(5), std::nullopt);
    EXPECT_FALSE(screen.imageForActionSheetAtIndex(-1));
}

// The three titled roads and what they hand to the kit.
template <class Screen>
struct TitledRoad {
    const char* name;
    ShareType network;
    // Takes the screen as an argument, so one table of roads serves whichever screen the fixture
    // holds.
    std::function<void(Screen&, const std::string& image, const std::string& text)> share;
    // The warning this road shows in place of the kit's error message; empty when the kit's own
    // message is shown.
    const char* errorText;
};

// The order matters, because some tests pick a road by index: 0 is the WeChat friend, 1 the
// moments, 2 the QQ friend. The three pass the same title and link, so the same checks fit them.
template <class Screen>
std::vector<TitledRoad<Screen>> titledRoads() {
    return {
        {"WeChat friend", ShareTypeWeChatSession,
         [](Screen& s, const std::string& image, const std::string& text) {
             s.shareToWeixinSessionWithTitle("班会", image, text, "http://s.example/t/1");
         },
         ""},
        {"WeChat moments", ShareTypeWeChatTimeline,
         [](Screen& s, const std::string& image, const std::string& text) {
             s.shareToWeixinTimelineTitle("班会", image, text, "http://s.example/t/1");
         },
         ""},
        {"QQ friend", ShareTypeQQ,
         [](Screen& s, const std::string& image, const std::string& text) {
             s.shareToQQWithTitle("班会", image, text, "http://s.example/t/1");
         },
         "需要安装和登入QQ"},
    };
}

TYPED_TEST(ShareRoadsTest, WeChatAndQQGetATitledLinkWithTheTextCutToTheLimit) {
    using Screen = typename TypeParam::Screen;
    for (const auto& road : titledRoads<Screen>()) {
        SCOPED_TRACE(road.name);
        // onlyShare() expects a single record, so the kit is emptied before each share that is
        // checked.
        this->kit().reset();
        // 150 characters against a limit of 100 that the test has not touched, and an empty
        // picture address to bring out the logo.
        road.share(*this->screen, "", shareRoadsRepeat("字", 150));
        const auto& share = this->onlyShare();
        EXPECT_EQ(share.network, road.network);
        EXPECT_EQ(share.content.content, shareRoadsRepeat("字", 100));
        EXPECT_EQ(share.content.defaultContent, "");
        EXPECT_EQ(share.content.title, "班会");
        EXPECT_EQ(share.content.url, "http://s.example/t/1");
        EXPECT_EQ(share.content.description, "");
        EXPECT_EQ(share.content.mediaType, services::ShareMediaType::News);
        // Without a picture of its own the share carries the app's logo from the server.
        EXPECT_EQ(share.content.image,
                  services::ShareAttachment::fromUrl(ServerAddress::base() + "image/icon/icon_logo.png"));
        EXPECT_TRUE(share.statusBarTips);
        EXPECT_EQ(share.options.viewDelegate.lock(), GGAppDelegate::sharedDelegate()->agViewDelegte());
        EXPECT_EQ(share.options.viewStyle, 1);

        this->kit().reset();
        // The opposite case: a text below the limit and a picture address of its own must both
        // arrive unchanged.
        road.share(*this->screen, "http://img.example/a.jpg", "短文");
        EXPECT_EQ(this->onlyShare().content.image, services::ShareAttachment::fromUrl("http://img.example/a.jpg"));
        EXPECT_EQ(this->onlyShare().content.content, "短文");
    }
}

TYPED_TEST(ShareRoadsTest, ALowerLimitCutsShorterAndNeverInsideAPair) {
    const auto roads = titledRoads<typename TypeParam::Screen>();
    TypeParam::setLimit(*this->screen, 30);
    // 40 units against a limit of 30, with no pairs in the way, are cut to exactly 30.
    roads[0].share(*this->screen, "", shareRoadsRepeat("a", 40));
    EXPECT_EQ(this->onlyShare().content.content, shareRoadsRepeat("a", 30));

    this->kit().reset();
    // An odd limit falls in the middle of a pair: 49 emoji take 98 units and the 50th would end at
    // 100, so the cut stops at 98 instead of splitting it at 99.
    TypeParam::setLimit(*this->screen, 99);
    roads[2].share(*this->screen, "", shareRoadsRepeat("😀", 60));
    EXPECT_EQ(this->onlyShare().content.content, shareRoadsRepeat("😀", 49));
}

TYPED_TEST(ShareRoadsTest, TheResultShowsOnTheStatusBarForTwoSeconds) {
    // The networks' apps are on this device: each share waits for the answer given here.
    this->kit().setAppInstalled(ShareTypeWeChatSession, true);
    this->kit().setAppInstalled(ShareTypeQQ, true);
    struct Case {
        int state;
        const char* text;  // nullptr: the banner goes
        StatusBarBannerStyle style;
    };
    const Case cases[] = {
        {services::ShareState::Success, "分享成功!", StatusBarBannerStyle::Success},
        {services::ShareState::Fail, "分享失败!", StatusBarBannerStyle::Error},
        {services::ShareState::Cancel, nullptr, StatusBarBannerStyle::Default},
    };
    // Only the moments road, index 1, is run here, once for each way a share can end.
    const auto roads = titledRoads<typename TypeParam::Screen>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // Puts a banner up before the share, so that the cancelled case has something to take
        // away.
        StatusBarBanner::show("分享中", 0, StatusBarBannerStyle::Default);
        roads[1].share(*this->screen, "", "text");
        // Must be true: the share was still waiting and this call is what ended it.
        ASSERT_TRUE(this->kit().finishShare(c.state));
        // A cancelled share brings no notice of its own; it only clears the banner, so there is no
        // text, style or duration to compare.
        if (!c.text) {
            EXPECT_FALSE(StatusBarBanner::isVisible());
            continue;
        }
        ASSERT_NE(this->lastNotice(), nullptr);
        EXPECT_EQ(this->lastNotice()->text, c.text);
        EXPECT_EQ(this->lastNotice()->style, c.style);
        EXPECT_EQ(this->lastNotice()->duration, 2);
        this->advance(2);
        EXPECT_FALSE(StatusBarBanner::isVisible());
    }
}

TYPED_TEST(ShareRoadsTest, AKitErrorShowsAWarningAndTakesTheSpinnerAway) {
    // The networks' apps are on this device: each share waits for the answer given here.
    this->kit().setAppInstalled(ShareTypeWeChatSession, true);
    this->kit().setAppInstalled(ShareTypeQQ, true);
    for (const auto& road : titledRoads<typename TypeParam::Screen>()) {
        SCOPED_TRACE(road.name);
        // A notice still up when the share starts takes the road's spinner.
        StatusBarBanner::show("分享成功!", 2, StatusBarBannerStyle::Success);
        road.share(*this->screen, "", "text");
        // Makes sure that the spinner is up before the error arrives; without this, the check that
        // the banner has gone would prove nothing.
        ASSERT_TRUE(StatusBarBanner::last()->spinner);
        // The state is the same Fail as in the test above, but here a message comes with it, and
        // that turns the status-bar notice into a warning prompt.
        ASSERT_TRUE(this->kit().finishShare(services::ShareState::Fail, "未安装客户端"));
        const auto* prompt = widgets::ProgressPrompt::lastAppPrompt();
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->kind, widgets::AppPromptKind::Warning);
        // Tests the first character of the road's text. QQ shows its own sentence and ignores
        // "未安装客户端", while both WeChat roads have an empty one and show the kit's.
        EXPECT_EQ(prompt->text, *road.errorText ? road.errorText : "未安装客户端");
        EXPECT_FALSE(StatusBarBanner::isVisible());
        // The prompt stands in for the usual failure notice, so the user is not told twice.
        EXPECT_NE(this->lastNotice()->text, "分享失败!");
    }
}

TYPED_TEST(ShareRoadsTest, OfflineWeChatAndQQShareNothing) {
    this->setNetworkReachable(false);
    for (const auto& road : titledRoads<typename TypeParam::Screen>()) {
        SCOPED_TRACE(road.name);
        road.share(*this->screen, "", "text");
        ASSERT_NE(this->lastNotice(), nullptr);
        EXPECT_EQ(this->lastNotice()->text, "网络已断开,分享失败");
        EXPECT_EQ(this->lastNotice()->style, StatusBarBannerStyle::Error);
        EXPECT_EQ(this->lastNotice()->duration, 2);
    }
    // Checked after the loop, so it covers the three roads together.
    EXPECT_TRUE(this->kit().shares().empty());
}

TYPED_TEST(ShareRoadsTest, AnAuthorisedMicroblogOpensTheEditorWithTextLinkAndPicture) {
    tolvane::test::StubServer server;
    // Eight by six at scale 1, so a pixel width of 8 further down shows that the picture in the
    // editor is the one served here.
    const auto png = ui::Image::filled(ui::Size(8, 6), ui::Color::blue(), 1).pngData();
    // The reply body is a string, so the PNG bytes are copied into one by range, which keeps zero
    // bytes that a C string would end at.
    server.on("GET", "/pic.png", tolvane::test::StubReply::text(std::string(png.begin(), png.end()), 200, "image/png"));
    this->kit().setAuthorized(ShareTypeSinaWeibo, true);
    this->screen->shareToSinaWeiBoWithContent(shareRoadsRepeat("字", 120), server.url("pic.png"),
                                              "http://s.example/t/9");
    this->settle();
    auto editor = this->presentedEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->shareType(), ShareTypeSinaWeibo);
    // The limit cuts the text alone, 120 down to 100, and the link is joined on whole afterwards.
    // With the 20-character link this makes 134 units on the first base and 121 on the second,
    // both within the editor's 140.
    EXPECT_EQ(editor->textView()->text(), TypeParam::editorText(shareRoadsRepeat("字", 100), "http://s.example/t/9"));
    // The picture is fetched in the background and may arrive after the editor has opened, so the
    // test keeps pumping until the image view has one.
    ASSERT_TRUE(this->pumpWithBackground([&] { return static_cast<bool>(editor->shareImage()->image()); }));
    EXPECT_EQ(editor->shareImage()->image().pixelWidth(), 8);
    // Nothing is posted until the user sends from the editor.
    EXPECT_TRUE(this->kit().shares().empty());
}

TYPED_TEST(ShareRoadsTest, AMicroblogNotYetAuthorisedIsAuthorisedFirst) {
    // Leaves the request open until answerAuthorization(), so the state before the answer can be
    // checked.
    this->kit().setSignInShown(ShareTypeTencentWeibo, true);
    this->screen->shareToTencentWeiboWithContent("文字", "", "http://s.example/t/2");
    ASSERT_EQ(this->kit().authorizations().size(), 1u);
    EXPECT_EQ(this->kit().authorizations()[0].network, ShareTypeTencentWeibo);
    // The editor must wait for the answer; opening it together with the request would be too
    // early.
    EXPECT_EQ(this->presentedEditor(), nullptr);

    // A refusal opens nothing, and settle() gives a late presentation the time to show itself
    // before the check.
    this->kit().answerAuthorization(false);
    this->settle();
    EXPECT_EQ(this->presentedEditor(), nullptr);

    // The refused attempt is over, so the user has to start the share again; only the granted
    // answer then leads to the editor.
    this->screen->shareToTencentWeiboWithContent("文字", "", "http://s.example/t/2");
    this->kit().answerAuthorization(true);
    this->settle();
    auto editor = this->presentedEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->shareType(), ShareTypeTencentWeibo);
    EXPECT_EQ(editor->textView()->text(), TypeParam::editorText("文字", "http://s.example/t/2"));
    // Without an image address the picture stays empty.
    EXPECT_FALSE(editor->shareImage()->image());
}

TYPED_TEST(ShareRoadsTest, AScreenGoneBeforeTheAuthorisationAnswersOpensNothing) {
    this->kit().setSignInShown(ShareTypeSinaWeibo, true);
    this->screen->shareToSinaWeiBoWithContent("文字", "", "http://s.example/t/2");
    // A weak pointer watches the screen without keeping it alive.
    std::weak_ptr<typename TypeParam::Screen> weak = this->screen;
    // The window and the fixture both own the screen, so both have to let go, and settle() lets
    // any remaining work finish. From here on the fixture's screen pointer is null, so only the
    // kit can be asked.
    this->window->setRootViewController(nullptr);
    this->screen.reset();
    this->settle();
    // Shows that the open request does not keep the screen alive. It is fatal because the rest of
    // the test means nothing while the screen still exists.
    ASSERT_TRUE(weak.expired());
    // The kit still has the request and delivers the answer, so the callback runs with its screen
    // already destroyed.
    EXPECT_TRUE(this->kit().answerAuthorization(true));
    this->settle();
    EXPECT_TRUE(this->kit().shares().empty());
}

TYPED_TEST(ShareRoadsTest, SMSGoesThroughTheComposerAndEndsInItsNotice) {
    struct Case {
        services::MessageComposeResult result;
        const char* text;  // nullptr: no notice
        StatusBarBannerStyle style;
    };
    const Case cases[] = {
        {services::MessageComposeResult::Sent, "发送成功", StatusBarBannerStyle::Success},
        {services::MessageComposeResult::Failed, "发送失败", StatusBarBannerStyle::Error},
        {services::MessageComposeResult::Cancelled, nullptr, StatusBarBannerStyle::Default},
    };
    // Set for the whole loop; without it the road ends in the notice about missing text messages
    // and there is no composer to finish.
    services::MessageComposeViewController::setCanSendText(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.result));
        // Empties the notice records, since the cancelled case expects none and would otherwise
        // find those of the passes before it.
        widgets::test::StatusBarBannerAccess::reset();
        // Put back on each pass, so that the light style checked below can only come from this
        // pass's composer.
        ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::Default);
        this->screen->shareToSendMessageWithContent("班会通知 http://s.example/t/3");
        this->settle();
        auto composer =
            std::dynamic_pointer_cast<services::MessageComposeViewController>(this->screen->presentedViewController());
        ASSERT_NE(composer, nullptr);
        EXPECT_EQ(composer->body(), "班会通知 http://s.example/t/3");
        // No value, rather than an empty list: the user picks the recipients in the composer.
        EXPECT_FALSE(composer->recipients().has_value());
        EXPECT_EQ(ui::Application::shared().statusBarStyle(), ui::StatusBarStyle::LightContent);

        // Plays the user's part; the composer must be gone as soon as this returns, with no
        // settle() in between.
        composer->finish(c.result);
        EXPECT_EQ(this->screen->presentedViewController(), nullptr);
        // Cancelling is the user's own choice and gets no notice.
        if (!c.text) {
            EXPECT_TRUE(StatusBarBanner::records().empty());
            continue;
        }
        ASSERT_NE(this->lastNotice(), nullptr);
        EXPECT_EQ(this->lastNotice()->text, c.text);
        EXPECT_EQ(this->lastNotice()->style, c.style);
        EXPECT_EQ(this->lastNotice()->duration, 2);
    }
}

TYPED_TEST(ShareRoadsTest, ADeviceWithoutTextMessagesOnlySaysSo) {
    // Has to be set before the share call, which must then present nothing and leave only the
    // error notice.
    services::MessageComposeViewController::setCanSendText(false);
    this->screen->shareToSendMessageWithContent("班会通知");
    this->settle();
    EXPECT_EQ(this->screen->presentedViewController(), nullptr);
    ASSERT_NE(this->lastNotice(), nullptr);
    EXPECT_EQ(this->lastNotice()->text, "设备没有短信功能");
    EXPECT_EQ(this->lastNotice()->style, StatusBarBannerStyle::Error);
    EXPECT_EQ(this->lastNotice()->duration, 2);
}

TYPED_TEST(ShareRoadsTest, BeforeRelease7TheComposerLeavesABlackOpaqueStatusBar) {
    // Set before the share, so that the composer is opened under the old release. The same road
    // leaves the light style in the SMS test above, where no version is set.
    ui::Device::current().setSystemVersion("6.1");
    services::MessageComposeViewController::setCanSendText(true);
    this->screen->shareToSendMessageWithContent("x");
    this->settle();
    EXPECT_EQ(ui::Application::shared().statusBarStyle(), ui::StatusBarStyle::BlackOpaque);
}

}  // namespace
