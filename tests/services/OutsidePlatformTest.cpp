/*
 * Checks the addresses the app hands to an outside platform's app, what happens when that app or a
 * browser is absent, and which addresses UrlPolicy lets through. Most tests first set the shared
 * application's can-open predicate, then call OutsidePlatform and compare the addresses that
 * openedURLs() recorded. That record grows through a test and also holds addresses that failed to
 * open, so counts and indexes depend on the order of calls. The desktop tests add an opener behind
 * the predicate, which shows what really leaves the app.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Config.h"
#include "foundation/Crypto.h"
#include "foundation/Strings.h"
#include "services/OutsidePlatform.h"
#include "services/UrlPolicy.h"
#include "tests/support/TestFixture.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/DesktopOpener.h"
#include "ui/Window.h"
#include "widgets/AppPromptRecord.h"
#include "widgets/DesktopOpenerPrompt.h"
#include "widgets/ProgressPrompt.h"

namespace {

using services::OutsidePlatform;
using services::UrlPolicy;

class OutsidePlatformTest : public tolvane::test::TolvaneTest {
  protected:
    ui::Application& app = ui::Application::shared();
    const std::string base = OutsidePlatform::scheme() + "://" + OutsidePlatform::bundleId();

    // The platform's app is installed when its scheme can be opened.
    void platformInstalled(bool installed) {
        // Captured by value, because the application keeps the predicate after this call has
        // returned.
        app.setCanOpenURLPredicate([installed](const std::string& url) {
            // Both sides go through the same parser, which lower-cases, so the match ignores case.
            // The added colon makes the bare scheme name parse as an address.
            if (UrlPolicy::scheme(url) == UrlPolicy::scheme(OutsidePlatform::scheme() + ":")) return installed;
            // Other addresses get the real policy's answer, so the install page can still open
            // when the platform counts as not installed.
            return UrlPolicy::allows(url);
        });
    }
};

TEST_F(OutsidePlatformTest, HandOverUrlsHaveTheirShapes) {
    const std::string partner = foundation::Config::partnerId();
    ASSERT_EQ(partner.size(), 36u);
    EXPECT_EQ(OutsidePlatform::baseUrl(), base);
    // The field after the base tells the requests apart: 0 here for sign-in, 1 in the share
    // addresses below.
    EXPECT_EQ(OutsidePlatform::signInUrl(), base + "&0&" + partner);

    // Pairs are joined in the order given, not sorted, and values are not escaped: {"b", "x|y"}
    // stays b=x|y although | also separates pairs. An empty list gives an empty text.
    const std::vector<std::pair<OutsidePlatform::Pairs, std::string>> cases{
        {{{"title", "T"}, {"url", "U"}}, "title=T|url=U"}, {{{"url", "U"}, {"title", "T"}}, "url=U|title=T"},
        {{{"title", "家长会"}}, "title=家长会"},           {{}, ""},
        {{{"a", ""}, {"b", "x|y"}}, "a=|b=x|y"},
    };
    for (const auto& [pairs, text] : cases) {
        EXPECT_EQ(OutsidePlatform::shareText(pairs), text);
        const std::string url = OutsidePlatform::shareUrl(pairs);
        const std::string prefix = base + "&1&" + partner + "&";
        // Must stop the test on failure, since substr below throws when the address is shorter
        // than the prefix. With no pairs nothing follows the prefix, and substr at the very end
        // gives an empty string.
        ASSERT_TRUE(foundation::startsWith(url, prefix) || url == prefix) << url;
        EXPECT_EQ(foundation::base64Decode(url.substr(prefix.size())), text);
    }
    // Standard alphabet with padding: "title=T" is 7 bytes -> one "=".
    EXPECT_TRUE(foundation::endsWith(OutsidePlatform::shareUrl({{"title", "T"}}), "dGl0bGU9VA=="));
}

TEST_F(OutsidePlatformTest, LoginPageCarriesAppCodeAndMobileDisplay) {
    const std::string url = OutsidePlatform::loginPageUrl();
    EXPECT_EQ(url,
              OutsidePlatform::openBase() + "oauth/login.do?appCode=" + OutsidePlatform::appCode() + "&display=mobile");
    EXPECT_TRUE(UrlPolicy::allows(url));
}

TEST_F(OutsidePlatformTest, SignInAndShareOpenThePlatformOrItsInstallPage) {
    platformInstalled(true);
    OutsidePlatform::requestSignIn();
    OutsidePlatform::share({{"title", "T"}});
    ASSERT_EQ(app.openedURLs().size(), 2u);
    EXPECT_EQ(app.openedURLs()[0], OutsidePlatform::signInUrl());
    EXPECT_EQ(app.openedURLs()[1], OutsidePlatform::shareUrl({{"title", "T"}}));

    platformInstalled(false);
    OutsidePlatform::requestSignIn();
    OutsidePlatform::share({{"title", "T"}});
    // Changing the predicate does not clear the record, so the two fallbacks follow the first two
    // addresses, at indexes 2 and 3.
    ASSERT_EQ(app.openedURLs().size(), 4u);
    EXPECT_EQ(app.openedURLs()[2], OutsidePlatform::installPageUrl());
    EXPECT_EQ(app.openedURLs()[3], OutsidePlatform::installPageUrl());
}

TEST_F(OutsidePlatformTest, OnADesktopOnlyWebAddressesLeaveAndSignInFallsBackToTheInstallPage) {
    // As the app runs in a window: the policy it installs, and the desktop's browser.
    app.setCanOpenURLPredicate(UrlPolicy::allows);
    std::vector<std::string> browsed;
    // The opener holds a reference to browsed, so it must be removed before that vector goes out
    // of scope; setting nullptr further down does this.
    ui::setDesktopURLOpener([&browsed](const std::string& url) {
        browsed.push_back(url);
        return true;
    });
    // Two layers refuse here. The tel: and itms-services: forms pass UrlPolicy, as UrlPolicyTest
    // shows, and are turned down because a desktop opener is set; sms:, javascript: and the host
    // with a space already fail the policy.
    const struct {
        const char* url;
        bool opens;
    } cases[] = {
        {"http://example.org/page", true},
        {"HTTPS://example.org/page", true},
        {"tel:10086", false},
        {"itms-services://?action=download-manifest&url=https://x/y.plist", false},
        {"sms:10086", false},
        {"javascript:alert(1)", false},
        {"http://exa mple.org", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app.canOpenURL(c.url), c.opens) << c.url;
        EXPECT_EQ(app.openURL(c.url), c.opens) << c.url;
    }
    EXPECT_EQ(app.openedURLs().size(), std::size(cases)) << "every address is recorded";
    EXPECT_EQ(browsed, (std::vector<std::string>{"http://example.org/page", "HTTPS://example.org/page"}));

    // No app takes the platform's scheme on a desktop: sign-in opens the install page.
    browsed.clear();
    OutsidePlatform::requestSignIn();
    EXPECT_EQ(browsed, (std::vector<std::string>{OutsidePlatform::installPageUrl()}));

    // Under test and headless nothing leaves.
    ui::setDesktopURLOpener(nullptr);
    browsed.clear();
    // The same address was refused while an opener was set. Without one openURL answers true, and
    // the empty list below shows that no browser was reached.
    EXPECT_TRUE(app.openURL("tel:10086"));
    EXPECT_TRUE(app.openURL("http://example.org/page"));
    EXPECT_TRUE(browsed.empty());
}

// "校讯通账号登录" on a desktop without a browser opener: the install page cannot open, and
// the person is told so.
TEST_F(OutsidePlatformTest, OnADesktopWithoutABrowserSignInSaysItCannotOpenThePage) {
    app.setCanOpenURLPredicate(UrlPolicy::allows);
    // Not the same as setting nullptr itself: an opener is present here, but the browser it wraps
    // is missing, so the attempt fails and leaves a prompt.
    ui::setDesktopURLOpener(widgets::desktopOpenerWithPrompt(nullptr));
    OutsidePlatform::requestSignIn();
    EXPECT_EQ(app.openedURLs(), std::vector<std::string>{OutsidePlatform::installPageUrl()});
    // back() needs a non-empty log, so an empty one has to end the test here.
    ASSERT_FALSE(widgets::ProgressPrompt::appPromptLog().empty());
    const auto& shown = widgets::ProgressPrompt::appPromptLog().back();
    EXPECT_EQ(shown.kind, widgets::AppPromptKind::Warning);
    EXPECT_EQ(shown.text, widgets::kNoDesktopBrowserText);
}

TEST_F(OutsidePlatformTest, ReturnOpensTheBaseOrShowsTheErrorAlert) {
    platformInstalled(true);
    EXPECT_TRUE(OutsidePlatform::returnToPlatform());
    EXPECT_EQ(app.openedURLs(), std::vector<std::string>{base});

    auto window = ui::make<ui::Window>(ui::Rect{0, 0, 320, 568});
    // The alert is looked for among this window's subviews, so the window has to be on show before
    // the call that raises it.
    window->makeKeyAndVisible();
    platformInstalled(false);
    // Unlike sign-in and share, a failed return does not fall back to the install page; it answers
    // false and the record stays at one address.
    EXPECT_FALSE(OutsidePlatform::returnToPlatform());
    EXPECT_EQ(app.openedURLs().size(), 1u) << "nothing more is opened";
    std::shared_ptr<ui::AlertView> alert;
    for (const auto& v : window->subviews())
        if (auto a = std::dynamic_pointer_cast<ui::AlertView>(v)) alert = a;
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "错误");
    EXPECT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
}

TEST_F(OutsidePlatformTest, SourceApplicationIsComparedExactly) {
    EXPECT_TRUE(OutsidePlatform::isPlatformApplication(OutsidePlatform::bundleId()));
    EXPECT_FALSE(OutsidePlatform::isPlatformApplication(""));
    // The bundle id with a suffix rules out a mere prefix match.
    EXPECT_FALSE(OutsidePlatform::isPlatformApplication(OutsidePlatform::bundleId() + ".x"));
    EXPECT_FALSE(OutsidePlatform::isPlatformApplication("com.tencent.xin"));
}

TEST(UrlPolicyTest, OnlyWebPhoneInstallAndPlatformSchemesPass) {
    const std::string platform = OutsidePlatform::scheme() + "://" + OutsidePlatform::bundleId();
    // The refused rows each break one rule: a scheme outside the list, http without a host, a
    // space or newline in the address, no scheme at all, or a scheme that starts with a digit. The
    // upper-case HTTPS row shows that case does not matter.
    const std::vector<std::pair<std::string, bool>> cases{
        {"http://www.tolvane.example/terms.html", true},
        {"HTTPS://www.tolvane.example/", true},
        {"tel://13800138000", true},
        {"tel:13800138000", true},
        {"itms-services://?action=download-manifest&url=https://x.example/app.plist", true},
        {platform, true},
        {platform + "&0&6F9619FF-8B86-4011-B42D-00C04FC964FF", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"sms:10086", false},
        {"mailto:a@b.example", false},
        {"weixin://", false},
        {"http:///no-host", false},
        {"http:", false},
        {"http://host/with space", false},
        {"http://host/\nnewline", false},
        {"www.tolvane.example", false},
        {"", false},
        {"1http://x", false},
    };
    for (const auto& [url, expected] : cases) EXPECT_EQ(UrlPolicy::allows(url), expected) << url;
    EXPECT_EQ(UrlPolicy::scheme("HtTp://x"), "http");
    // Text without a scheme gives an empty string rather than an error.
    EXPECT_EQ(UrlPolicy::scheme("no scheme"), "");
}

}  // namespace
