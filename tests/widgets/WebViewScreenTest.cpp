#include <gtest/gtest.h>

#include "tests/widgets/WidgetsFixture.h"
#include "ui/ActionSheet.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Pasteboard.h"
#include "ui/test/Driver.h"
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
        EXPECT_TRUE(screen->setURL(url));
        screen->setApplicationActivities({WebViewScreen::openInBrowserActivity()});
        screen->setExcludedActivityTypes(
            {widgets::kActivityTypeMail, widgets::kActivityTypeMessage, widgets::kActivityTypePostToWeibo});
        nav->pushViewController(screen, true);
        ui::test::finishAnimations();
        return screen;
    }
    WebViewScreenTest() {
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
    EXPECT_EQ(screen->webView()->currentURL(), "https://example.com/next");
}

TEST_F(WebViewScreenTest, ExcludedActivitiesAreLeftOutAndOpenInBrowserOpensTheURL) {
    auto screen = pushed("http://example.com/terms.html");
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
    EXPECT_EQ(screen->performedActivities(), std::vector<std::string>{widgets::kActivityTypeOpenInBrowser});

    EXPECT_TRUE(screen->performActivity(widgets::kActivityTypeCopyToPasteboard));
    EXPECT_EQ(ui::Pasteboard::general().string(), "http://example.com/terms.html");
}

}  // namespace
}  // namespace widgetstest
