// The view-facing helpers of GGUtil: alerts, the progress prompt operations over a screen,
// bar dressing by system version, and interface files by class name.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/GGUtil.h"
#include "foundation/Bundle.h"
#include "foundation/RunLoop.h"
#include "services/MessageComposeViewController.h"
#include "tests/support/TestFixture.h"
#include "ui/AlertView.h"
#include "ui/Device.h"
#include "ui/ImageView.h"
#include "ui/Layer.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::Value;
using widgets::ProgressPrompt;

// Drives GGUtil's view helpers against a live window and checks what they leave in the view tree.
// The fixture puts one plain screen inside a navigation controller, makes the window key and
// drains the main run loop, so each test starts from a settled hierarchy. Tests then read the view
// a helper returned, or search for it from the window down. System version, screen size and SMS
// ability are shared state, switched before the call that is to see them. The prompt test moves
// time by advancing the main run loop, so its steps depend on their order.
class GGUtilViewsTest : public tolvane::test::TolvaneTest {
  protected:
    GGUtilViewsTest() {
        window = ui::make<ui::Window>(ui::Rect{0, 0, 320, 568});
        screen = ui::make<ui::ViewController>();
        nav = ui::make<ui::NavigationController>(screen);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        foundation::RunLoop::main().runUntilIdle();
    }

    // Depth-first search that tries the root itself before its subviews and returns the first view
    // that casts to T, or null when the subtree has none. With several matches, the one in the
    // earlier branch wins.
    template <class T>
    static std::shared_ptr<T> find(const std::shared_ptr<ui::View>& root) {
        if (auto hit = std::dynamic_pointer_cast<T>(root)) return hit;
        for (const auto& sub : root->subviews()) {
            if (auto hit = find<T>(sub)) return hit;
        }
        return nullptr;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> screen;
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(GGUtilViewsTest, AnAlertHasOneOkButtonAndNoDelegate) {
    // The message is the first argument and the title the second; the title and message checks
    // below fail if the two are swapped.
    GGUtil::showAlert("班级已满", "提示");
    auto alert = find<ui::AlertView>(window);
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "班级已满");
    EXPECT_EQ(alert->numberOfButtons(), 1);
    // Index 0 with a single button means that the OK button is itself the cancel button.
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->delegate(), nullptr);
}

TEST_F(GGUtilViewsTest, WithoutSMSTheUserIsTold) {
    // The able case has to run first: an alert raised by the unable case would still be found
    // under the window and break the check that there is none.
    services::MessageComposeViewController::setCanSendText(true);
    EXPECT_TRUE(GGUtil::canSendSMS());
    EXPECT_FALSE(find<ui::AlertView>(window));
    services::MessageComposeViewController::setCanSendText(false);
    EXPECT_FALSE(GGUtil::canSendSMS());
    auto alert = find<ui::AlertView>(window);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), foundation::Bundle::localizedString("Device can not use SMS."));
}

TEST_F(GGUtilViewsTest, PromptOperationsOverAScreen) {
    // Switched off beforehand, so that the later check proves progressHUD turns touches on the bar
    // back on.
    nav->navigationBar()->setUserInteractionEnabled(false);
    auto hub = GGUtil::progressHUD(nullptr, *screen);
    ASSERT_TRUE(hub);
    EXPECT_EQ(hub->superview(), screen->view());
    // The last subview is drawn on top, so the new prompt covers the screen's own content.
    EXPECT_EQ(screen->view()->subviews().back(), hub);
    EXPECT_EQ(hub->minSize(), (ui::Size{100, 100}));
    EXPECT_EQ(hub->minShowTime(), 1);
    EXPECT_TRUE(nav->navigationBar()->isUserInteractionEnabled());
    EXPECT_EQ(GGUtil::progressHUD(hub, *screen), hub);  // a given prompt is used as it is

    GGUtil::showProgressHUDWithMessage(Value("加载中"), hub, *screen);
    EXPECT_TRUE(hub->isVisible());
    EXPECT_EQ(hub->mode(), ProgressPrompt::Mode::Indeterminate);
    EXPECT_EQ(hub->labelText(), "加载中");

    // A warning replaces the spinner with its custom view and goes after a second.
    auto& loop = foundation::RunLoop::main();
    loop.advance(1.0);  // past the minimum show time
    GGUtil::showProgressHUDWarningMessage(Value("请输入内容"), hub, *screen);
    EXPECT_EQ(hub->mode(), ProgressPrompt::Mode::CustomView);
    EXPECT_EQ(hub->labelText(), "请输入内容");
    ASSERT_TRUE(hub->customView());
    EXPECT_EQ(hub->customView()->frame().size, (ui::Size{98, 98}));
    loop.advance(0.9);
    EXPECT_TRUE(hub->isVisible());
    // This makes 1.4 seconds since the warning, 0.4 past its one-second stay.
    loop.advance(0.5);
    EXPECT_FALSE(hub->isVisible());

    // Without a message the prompt just hides.
    GGUtil::showProgressHUDWithMessage(Value("再次"), hub, *screen);
    // Lets the one-second minimum show time run out, so that the half second after the next call
    // is enough for the prompt to go.
    loop.advance(1.0);
    GGUtil::showProgressHUDSuccessMessage(Value(), hub, *screen);
    loop.advance(0.5);
    EXPECT_FALSE(hub->isVisible());
    EXPECT_EQ(hub->labelText(), "再次");

    // Nil prompts are accepted.
    GGUtil::showProgressHUDErrorMessage(Value("x"), nullptr, *screen);
    GGUtil::hideProgressHUD(true, nullptr, *screen);
}

TEST_F(GGUtilViewsTest, BarDressingFollowsTheSystemVersion) {
    auto bar = ui::make<ui::NavigationBar>(ui::Rect{0, 0, 320, 44});
    ui::Device::current().setSystemVersion("4.3");
    GGUtil::setNavBarBackGround(*bar, "nav_bg");
    GGUtil::setNavBarBackGround(*bar, "nav_bg");
    int tagged = 0;
    // Each true comparison adds 1, so the sum counts the subviews tagged 999.
    for (const auto& sub : bar->subviews()) tagged += sub->tag() == 999;
    EXPECT_EQ(tagged, 1);  // the old background is replaced, not stacked
    EXPECT_EQ(bar->subviews().front()->tag(), 999);
    EXPECT_EQ(bar->tintColor(), ui::Color::rgb255(10, 124, 203));

    ui::Device::current().setSystemVersion("7.0");
    auto modern = ui::make<ui::NavigationBar>(ui::Rect{0, 0, 320, 44});
    GGUtil::configNavigationBar(*modern);
    EXPECT_FALSE(modern->shadowImage().isNull());
    EXPECT_EQ(modern->layer().shadowOpacity(), 0.5);
    EXPECT_EQ(modern->layer().shadowOffset(), (ui::Size{1, 1}));
    // A layer that masks to its bounds would clip the shadow, which falls outside the bar.
    EXPECT_FALSE(modern->layer().masksToBounds());

    auto table = ui::make<ui::TableView>(ui::Rect{0, 0, 320, 400});
    GGUtil::cleanCellFooter(*table);
    ASSERT_TRUE(table->tableFooterView());
    // As in UIKit, a footer of no size keeps the table from drawing separators for empty rows
    // below its content, so it must exist yet take no room.
    EXPECT_EQ(table->tableFooterView()->frame().size, (ui::Size{0, 0}));
    auto cell = GGUtil::emptyCellForTable(*table);
    EXPECT_EQ(cell->reuseIdentifier(), "EmptyCell");
    EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::None);
}

TEST_F(GGUtilViewsTest, InterfaceFilesByClassNameFollowTheScreen) {
    ui::NibRegistry::registerNib("GGUtilTestScreen-568h", [](ui::NibContext& nib) {
        auto controller = ui::make<ui::ViewController>();
        controller->setTitle("tall");
        nib.addTopLevel(controller);
    });
    ui::NibRegistry::registerNib("GGUtilTestScreen", [](ui::NibContext& nib) {
        auto controller = ui::make<ui::ViewController>();
        controller->setTitle("short");
        nib.addTopLevel(controller);
    });
    auto tall = GGUtil::loadNibWithClassStr("GGUtilTestScreen");
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->title(), "tall");
    // The same name now loads the plain file instead of the "-568h" one, so the screen size is
    // read at each load and not remembered.
    ui::Device::current().setScreenSize({320, 480});
    EXPECT_EQ(GGUtil::loadNibWithClassStr("GGUtilTestScreen")->title(), "short");
    EXPECT_EQ(GGUtil::loadNibWithClassStr("NoSuchScreen"), nullptr);
}

}  // namespace
