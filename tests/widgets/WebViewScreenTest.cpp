/*
 * Checks a screen that shows a web page: which addresses it takes, which activities it offers and
 * what comes of opening the page in a browser. The pushed helper sets the address and the activity
 * lists before the push and then runs the animations out, so tests start with the screen at rest
 * on top of the navigation controller. Activities are performed either directly or, as a user
 * would, through the bar button and its sheet. Their results are read from state shared by the
 * whole application: the list of opened URLs, the pasteboard and the log of prompts.
 */
#include <gtest/gtest.h>

#include "tests/widgets/WidgetsFixture.h"
#include "ui/ActionSheet.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/DesktopOpener.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Pasteboard.h"
#include "ui/test/Driver.h"
#include "widgets/AppPromptRecord.h"
#include "widgets/DesktopOpenerPrompt.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/WebViewScreen.h"

namespace widgetstest {
namespace {

using widgets::WebViewScreen;

class WebViewScreenTest : public WidgetsTest {
  protected:
    // What the kit's web push sets up.
    std::shared_ptr<WebViewScreen> pushed(const std::string& url) {
        auto screen = ui::make<WebViewScreen>();
        screen->setHidesBottomBarWhenPushed(true);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns the screen.
        EXPECT_TRUE(screen->setURL(url));
        screen->setApplicationActivities({WebViewScreen::openInBrowserActivity()});
        screen->setExcludedActivityTypes(
            {widgets::kActivityTypeMail, widgets::kActivityTypeMessage, widgets::kActivityTypePostToWeibo});
        nav->pushViewController(screen, true);
        ui::test::finishAnimations();
        return screen;
    }
    WebViewScreenTest() {
        // The plain root controller gives a pushed screen something to lie on, and to be popped
        // back to.
        nav = ui::make<ui::NavigationController>(ui::make<ui::ViewController>());
        window->setRootViewController(nav);
    }
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(WebViewScreenTest, OnlyWebAddressesAreTaken) {
    const struct {
        const char* url;
        bool ok;
    } cases[] = {
        {"http://example.com/terms.html", true},
        {"HTTPS://example.com", true},
        {"https://example.com:8080/a?b=1#c", true},
        {"ftp://example.com/file", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"tel://10086", false},
        {"http://", false},
        {"http://exa mple.com", false},
        {"example.com", false},
        {"", false},
    };
    // Each address goes through the static check and through the setter of a fresh screen, and the
    // two must agree. The fresh screen makes url() empty after a refusal, with no earlier address
    // to show.
    for (const auto& c : cases) {
        EXPECT_EQ(WebViewScreen::isAcceptableURL(c.url), c.ok) << c.url;
        auto screen = ui::make<WebViewScreen>();
        EXPECT_EQ(screen->setURL(c.url), c.ok) << c.url;
        EXPECT_EQ(screen->url(), c.ok ? c.url : "");
    }
}

TEST_F(WebViewScreenTest, PushedScreenLoadsItsPageAndHidesTheBottomBar) {
    auto screen = pushed("http://example.com/terms.html");
    EXPECT_TRUE(screen->hidesBottomBarWhenPushed());
    EXPECT_EQ(ui::test::visibleViewController(), screen);
    ASSERT_TRUE(screen->webView());
    EXPECT_EQ(screen->webView()->currentURL(), "http://example.com/terms.html");

    // Links keep to web pages.
    net::HttpRequest link;
    link.url = "https://example.com/next";
    EXPECT_TRUE(screen->webView()->navigate(link));
    net::HttpRequest call;
    call.url = "tel://10086";
    EXPECT_FALSE(screen->webView()->navigate(call));
    // The refused call address left the page where the accepted link had taken it.
    EXPECT_EQ(screen->webView()->currentURL(), "https://example.com/next");
}

TEST_F(WebViewScreenTest, ExcludedActivitiesAreLeftOutAndOpenInBrowserOpensTheURL) {
    auto screen = pushed("http://example.com/terms.html");
    // The three excluded types are missing, and the order counts: the built-in copy comes before
    // the added browser activity.
    EXPECT_EQ(screen->availableActivityTypes(),
              (std::vector<std::string>{widgets::kActivityTypeCopyToPasteboard, widgets::kActivityTypeOpenInBrowser}));
    EXPECT_FALSE(screen->performActivity(widgets::kActivityTypeMail));

    // Through the action button and the sheet, as a user.
    auto action = screen->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(action);
    EXPECT_EQ(action->systemItem(), ui::BarButtonSystemItem::Action);
    action->performAction();
    auto sheet = ui::test::topActionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), WebViewScreen::kCancelTitle);
    EXPECT_TRUE(ui::test::pressAlertButton(WebViewScreen::kOpenInBrowserTitle));
    EXPECT_EQ(ui::Application::shared().openedURLs(), std::vector<std::string>{"http://example.com/terms.html"});
    // The refused mail activity left no entry; only what was really performed is recorded.
    EXPECT_EQ(screen->performedActivities(), std::vector<std::string>{widgets::kActivityTypeOpenInBrowser});

    EXPECT_TRUE(screen->performActivity(widgets::kActivityTypeCopyToPasteboard));
    EXPECT_EQ(ui::Pasteboard::general().string(), "http://example.com/terms.html");
}

// The action button is on the bar where a person sees it, and a tap on it offers the page
// to the browser.
TEST_F(WebViewScreenTest, TheActionButtonIsDrawnOnTheBarAndATapOnItOffersTheBrowser) {
    auto screen = pushed("http://example.com/terms.html");
    auto button = screen->navigationItem()->rightBarButtonItem()->itemView();
    ASSERT_TRUE(button);
    // A view has a window only once it is in that window's view tree, so this shows that the bar
    // really took the button in.
    ASSERT_TRUE(button->window());
    EXPECT_GE(button->frame().width(), 30);

    // Drawn in the bar's tint on the bar: the picture holds it, and so do its pixels.
    const ui::Image bar = render(*nav->navigationBar(), "web-view-screen-bar");
    // The picture has one pixel per point, so the button's frame is used directly as pixel
    // coordinates. This needs the frame to be measured from the bar's own origin.
    const ui::Rect frame = button->frame();
    int inked = 0;
    // The bar's bare colour, taken 4 pixels left of the button at mid-height. Nothing else may be
    // drawn at that spot, or the count below compares with the wrong colour.
    const ui::Color ground = bar.pixelAt(static_cast<int>(frame.x()) - 4, static_cast<int>(frame.midY()));
    // Counts the pixels that differ from the bare bar by more than 0.2 in some channel. The wide
    // tolerance keeps slight shading of the bar from counting as the button's drawing.
    for (int y = static_cast<int>(frame.y()); y < static_cast<int>(frame.maxY()); ++y)
        for (int x = static_cast<int>(frame.x()); x < static_cast<int>(frame.maxX()); ++x)
            if (!near(bar.pixelAt(x, y), ground, 0.2)) ++inked;
    EXPECT_GT(inked, 20) << "the action button draws nothing";

    // A tap on the view and not performAction, so the button must also be reachable by touch.
    ui::test::tap(button);
    auto sheet = ui::test::topActionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(ui::test::pressAlertButton(WebViewScreen::kOpenInBrowserTitle));
    EXPECT_EQ(ui::Application::shared().openedURLs(), std::vector<std::string>{"http://example.com/terms.html"});
}

// In a window, a page is handed to the desktop's browser; where there is none to hand it
// to, the person is told so rather than seeing nothing happen.
TEST_F(WebViewScreenTest, OpeningInABrowserTheDesktopCannotOfferIsSaidInAPrompt) {
    struct Case {
        const char* what;
        ui::URLOpener browser;
        bool prompted;
    };
    // Declared before the cases because the last opener captures it by reference.
    std::vector<std::string> handed;
    const std::vector<Case> cases{
        {"no browser opener installed", nullptr, true},
        {"the opener could not start", [](const std::string&) { return false; }, true},
        {"the browser took it",
         [&handed](const std::string& url) {
             handed.push_back(url);
             return true;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is shared and keeps growing over the cases, so only entries from this mark on
        // belong to the current one.
        const std::size_t before = widgets::ProgressPrompt::appPromptLog().size();
        // Wraps this case's opener and replaces the one installed by the case before.
        ui::setDesktopURLOpener(widgets::desktopOpenerWithPrompt(c.browser));
        auto screen = pushed("http://example.com/terms.html");
        // True in all three cases: a browser that could not be opened shows in the prompt, not in
        // the result.
        EXPECT_TRUE(screen->performActivity(widgets::kActivityTypeOpenInBrowser));
        std::vector<std::string> warnings;
        const auto& log = widgets::ProgressPrompt::appPromptLog();
        for (std::size_t i = before; i < log.size(); ++i)
            if (log[i].kind == widgets::AppPromptKind::Warning) warnings.push_back(log[i].text);
        // The whole list is compared, so a second warning for one failure would fail as well as a
        // missing one.
        EXPECT_EQ(warnings,
                  c.prompted ? std::vector<std::string>{widgets::kNoDesktopBrowserText} : std::vector<std::string>{});
        // Takes the screen off without an animation, so the next case pushes onto the root alone.
        nav->popToRootViewController(false);
    }
    // Only the third opener records, so one address is expected after three rounds.
    EXPECT_EQ(handed, std::vector<std::string>{"http://example.com/terms.html"});
}

}  // namespace
}  // namespace widgetstest
