// The app delegate's named operations over what the lower layers own: its window is the
// one the platform application hands the kit, its current user is the session store's,
// its share view delegate is sharing's one instance.

#include <gtest/gtest.h>

#include "core/GGUserItem.h"
#include "core/SessionStore.h"
#include "foundation/RunLoop.h"
#include "foundation/test/SharedInstances.h"
#include "sharing/AGViewDelegate.h"
#include "shell/GGAppDelegate.h"
#include "tests/support/TestFixture.h"
#include "ui/Application.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace {

using foundation::Value;

class GGAppDelegateTest : public tolvane::test::TolvaneTest {};

TEST_F(GGAppDelegateTest, ItIsTheApplicationsDelegateSoItsWindowIsTheOneBelowTheShellFinds) {
    auto& application = ui::Application::shared();
    auto app = GGAppDelegate::sharedDelegate();
    EXPECT_EQ(application.delegate(), app);
    EXPECT_EQ(application.delegateWindow(), nullptr);

    auto window = ui::make<ui::Window>(ui::Screen::main().bounds());
    app->setWindow(window);
    EXPECT_EQ(application.delegateWindow(), window);

    // After the shared reset the next delegate is installed in its turn.
    foundation::test::SharedInstances::reset();
    EXPECT_EQ(application.delegate(), nullptr);
    auto fresh = GGAppDelegate::sharedDelegate();
    EXPECT_NE(fresh, app);
    EXPECT_EQ(application.delegate(), fresh);
    EXPECT_EQ(application.delegateWindow(), nullptr);
}

TEST_F(GGAppDelegateTest, TheCurrentUserAndTheShareViewDelegateAreTheLowerLayersOwn) {
    auto app = GGAppDelegate::sharedDelegate();
    auto user = GGUserItem::createByParamters(Value{{"uId", "u3"}});
    app->setCurrentUser(user);
    EXPECT_EQ(SessionStore::currentUser(), user);  // nothing stored: the user held
    SessionStore::setCurrentUser(nullptr);
    EXPECT_EQ(app->currentUser(), nullptr);

    SessionStore::setStoredUser(Value{{"uId", "u4"}});
    EXPECT_EQ(app->currentUser()->userId, Value("u4"));
    EXPECT_EQ(SessionStore::currentUser()->userId, Value("u4"));

    auto viewDelegate = app->agViewDelegte();
    ASSERT_NE(viewDelegate, nullptr);
    EXPECT_EQ(viewDelegate, AGViewDelegate::sharedInstance());
    EXPECT_EQ(app->agViewDelegte(), viewDelegate);
}

}  // namespace
