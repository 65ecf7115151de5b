// The view delegate the share roads hand to the sharing kit: the kit's authorisation
// screen gets the app's bar look, and the status bar stays light while it shows.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "sharing/AGViewDelegate.h"
#include "sharing/ShareRoads.h"
#include "tests/sharing/ShareFixture.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Device.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

namespace {

bool near(const ui::Color& a, const ui::Color& b) {
    return std::abs(a.r - b.r) < 0.01 && std::abs(a.g - b.g) < 0.01 && std::abs(a.b - b.b) < 0.01 &&
           std::abs(a.a - b.a) < 0.01;
}

class AGViewDelegateTest : public sharingtest::ShareTest {
  protected:
    // The kit's own screens are what is tried here: the microblogs' sign-in pages are put on.
    AGViewDelegateTest() {
        // GoogleTest builds a new fixture object for each test, so this runs before every body
        // here. The base class is already constructed at this point, which is what makes kit()
        // usable.
        for (const int network : {ShareTypeSinaWeibo, ShareTypeTencentWeibo}) kit().setSignInShown(network, true);
    }
    static ui::Application& app() { return ui::Application::shared(); }
};

TEST_F(AGViewDelegateTest, TheAppHasOneDelegateForTheKitsScreens) {
    auto delegate = GGAppDelegate::sharedDelegate()->agViewDelegte();
    ASSERT_NE(delegate, nullptr);
    // The comparison is between shared pointers, so a second delegate built with equal settings
    // would fail.
    EXPECT_EQ(GGAppDelegate::sharedDelegate()->agViewDelegte(), delegate);
    // The options refer to the delegate weakly, and lock() gives null once it has expired. The
    // local `delegate` keeps it alive here, so the line checks identity.
    EXPECT_EQ(ShareRoads::standardAuthOptions().viewDelegate.lock(), delegate);
}

TEST_F(AGViewDelegateTest, TheKitsAuthorisationScreenGetsTheAppsBarLook) {
    // Starting from Default means that the LightContent found at the end must come from showing
    // the screen.
    app().setStatusBarStyle(ui::StatusBarStyle::Default);
    ShareRoads::showAuthView(ShareTypeSinaWeibo, {});
    auto screen = kit().authorizationScreen();
    ASSERT_NE(screen, nullptr);
    auto root = screen->viewControllers().front();

    // The cast gives null both for a missing title view and for one that is not a label, so the
    // next assertion covers the two cases.
    auto title = std::dynamic_pointer_cast<ui::Label>(root->navigationItem()->titleView());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), root->title());
    // Without this, an empty label over an untitled screen would pass the comparison above.
    EXPECT_FALSE(title->text().empty());
    EXPECT_EQ(title->textColor(), ui::Color::white());
    EXPECT_EQ(title->font(), ui::Font::boldSystemFont(16));
    EXPECT_GT(title->frame().width(), 0);

    const ui::Image bar = screen->navigationBar()->backgroundImage(ui::BarMetrics::Default);
    // An assertion rather than an expectation: the next line reads a pixel, which needs a real
    // image.
    ASSERT_TRUE(bar);
    EXPECT_TRUE(near(bar.pixelAt(0, 0), AGViewDelegate::kBarColor));
    EXPECT_EQ(app().statusBarStyle(), ui::StatusBarStyle::LightContent);
}

TEST_F(AGViewDelegateTest, BarItemTitlesAndTheStatusBarChangeOnlyFromRelease7) {
    struct Case {
        const char* version;
        bool restyled;
    };
    // The two versions lie on either side of the change at 7, so a single pass checks the restyled
    // and the untouched outcome.
    for (const Case c : {Case{"7.0", true}, Case{"6.1", false}}) {
        SCOPED_TRACE(c.version);
        ui::Device::current().setSystemVersion(c.version);
        app().setStatusBarStyle(ui::StatusBarStyle::Default);
        auto screen = ui::make<ui::ViewController>();
        screen->setTitle("授权");
        auto nav = ui::make<ui::NavigationController>(screen);
        auto button = ui::Button::withType(ui::ButtonType::Custom);
        button->setTitle(std::string("取消"), ui::ControlState::Normal);
        // Black is neither outcome by accident: under 7.0 it must turn white, and under 6.1 it
        // must still be black.
        button->setTitleColor(ui::Color::black(), ui::ControlState::Normal);
        screen->navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(button));

        // The delegate is called directly, with no kit screen presented, so the checks below see
        // its own work on `screen` and on the bar of `nav`.
        GGAppDelegate::sharedDelegate()->agViewDelegte()->viewOnWillDisplay(*screen, ShareTypeQQ);

        EXPECT_EQ(button->titleColorForState(ui::ControlState::Normal),
                  c.restyled ? ui::Color::white() : ui::Color::black());
        // The status bar's style goes into the screen's dress, put on as the screen shows.
        EXPECT_EQ(screen->dress().statusBarStyle,
                  c.restyled ? std::optional(ui::StatusBarStyle::LightContent) : std::nullopt);
        // The bar and the title are styled on every release.
        EXPECT_TRUE(nav->navigationBar()->backgroundImage(ui::BarMetrics::Default));
        EXPECT_NE(screen->navigationItem()->titleView(), nullptr);
    }
}

TEST_F(AGViewDelegateTest, ClosingTheKitsScreenDropsItsNavigationDelegate) {
    auto delegate = GGAppDelegate::sharedDelegate()->agViewDelegte();
    ShareRoads::showAuthView(ShareTypeTencentWeibo, {});
    auto screen = kit().authorizationScreen();
    ASSERT_NE(screen, nullptr);
    // `delegate` stays owned by this test until the end, so a null delegate after the refusal
    // means it was taken off the screen, not that it was destroyed.
    screen->setDelegate(delegate);
    kit().answerAuthorization(false);
    EXPECT_EQ(screen->delegate(), nullptr);
}

TEST_F(AGViewDelegateTest, ANavigationControllerItLeadsKeepsTheStatusBarLight) {
    auto delegate = GGAppDelegate::sharedDelegate()->agViewDelegte();
    auto nav = showInNavigation(ui::make<ui::ViewController>());
    nav->setDelegate(delegate);
    // Reset after the delegate is set and just before the push, so that the push has to be what
    // makes the bar light.
    app().setStatusBarStyle(ui::StatusBarStyle::Default);
    nav->pushViewController(ui::make<ui::ViewController>(), false);
    EXPECT_EQ(app().statusBarStyle(), ui::StatusBarStyle::LightContent);
}

TEST_F(AGViewDelegateTest, TheAuthorisationStepReportsTheKitsAnswer) {
    std::vector<bool> answers;
    ShareRoads::showAuthView(ShareTypeSinaWeibo, [&](bool ok) { answers.push_back(ok); });
    // Two requests are waiting before the first answer comes. Each answer must run one callback,
    // so the refusal adds one false and the acceptance one true.
    ShareRoads::showAuthView(ShareTypeSinaWeibo, [&](bool ok) { answers.push_back(ok); });
    kit().answerAuthorization(false);
    kit().answerAuthorization(true);
    // An account authorised already is answered on the next turn of the main loop.
    ShareRoads::showAuthView(ShareTypeSinaWeibo, [&](bool ok) { answers.push_back(ok); });
    settle();
    // The third entry comes from the request made after the acceptance. A callback run twice or
    // lost would change the length as well as the order.
    EXPECT_EQ(answers, (std::vector<bool>{false, true, true}));
}

}  // namespace
