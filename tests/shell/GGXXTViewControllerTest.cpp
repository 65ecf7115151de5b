// The identity check at the outside platform against the stub server: the texts by role,
// the local refusal of a blank name, the two failure counters, and a match that signs the
// user in and opens the profile completion in platform mode.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/GGUserInfoViewController.h"
#include "shell/GGXXTViewController.h"
#include "tests/me/MeFixture.h"
#include "ui/NavigationItem.h"

namespace {

using namespace me_test;

// Drives the name check of one screen against a stub server and looks at what the user would then
// see. A test calls `open` with a role to build a new navigation stack and screen, then `submit`
// to type a name and collect the warning, then `profileShown` to see where the stack ended up.
// `open` fills the members the other two use, so it has to come first, and the screen keeps its
// failure counts from one `submit` to the next.
constexpr const char* kXXTPath = "/user/zez/valid.do";

class GGXXTViewControllerTest : public MeScreenTest {
  protected:
    void open(const std::string& role) {
        root = ui::make<ui::ViewController>();
        nav = showInNavigation(root);
        screen = ui::make<GGXXTViewController>();
        screen->setPhone("13812345678");
        screen->setRole(role);
        push(nav, screen);
    }
    // Submits `name` and answers with `reply`; the warning shown, if any.
    std::string submit(const std::string& name, const std::string& reply = {}) {
        // A prompt left from the previous submission would otherwise be read as this one's
        // warning.
        widgets::ProgressPrompt::dismiss();
        // An empty `reply` means that no request is expected, so no route is set and nothing is
        // waited for.
        if (!reply.empty()) answer("GET", kXXTPath, reply);
        // Requests add up over a test, so the wait below is for one more than were there before
        // the button.
        const std::size_t before = server.requestCount();
        screen->childNameTextFiled()->setText(name);
        screen->sumitButtonAction();
        if (!reply.empty()) awaitRequests(before + 1, screen->view());
        settle();
        auto p = widgets::ProgressPrompt::appPrompt();
        return p && p->isVisible() ? p->labelText() : std::string();
    }
    std::shared_ptr<GGUserInfoViewController> profileShown() {
        // The cast gives null when another screen is on top, which is how a test sees that no
        // profile opened.
        return std::dynamic_pointer_cast<GGUserInfoViewController>(nav->topViewController());
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<QVNavigationController> nav;
    std::shared_ptr<GGXXTViewController> screen;
};

TEST_F(GGXXTViewControllerTest, AParentIsAskedForTheChildAndStaffForTheirOwnName) {
    for (const char* role : {"0", "1", "2", "5"}) {
        SCOPED_TRACE(role);
        open(role);
        const bool parent = std::string(role) == "0";
        EXPECT_EQ(screen->navigationItem()->title(), GGXXTViewController::kTitle);
        EXPECT_EQ(screen->childNameTextFiled()->placeholder(),
                  parent ? GGXXTViewController::kParentPlaceholder : GGXXTViewController::kTeacherPlaceholder);
        EXPECT_EQ(screen->tipsLabel()->text(),
                  parent ? GGXXTViewController::kParentTips : GGXXTViewController::kTeacherTips);
        if (parent) snapshot("shell_identity_check_parent");
    }
}

TEST_F(GGXXTViewControllerTest, EachKindOfFailureCountsToTwoOnItsOwnThenOpensTheProfileInNormalMode) {
    open("1");
    EXPECT_EQ(submit("   "), GGXXTViewController::kEmptyName);
    EXPECT_EQ(server.requestCount(), 0u);

    const std::string mismatch = R"({"code":"20300","desc":"x"})";
    const std::string other = R"({"code":"20301","desc":"x"})";
    EXPECT_EQ(submit(" 王芳 ", mismatch), GGXXTViewController::kNameMismatch);
    EXPECT_EQ(server.requestsTo(kXXTPath).back().queryValue("name"), std::optional<std::string>(" 王芳 "))
        << "sent with its blanks";
    // One mismatch is already counted; a shared counter would make this the second failure and
    // give the "again" text.
    EXPECT_EQ(submit("王芳", other), GGXXTViewController::kFailed) << "the counters are separate";
    EXPECT_EQ(submit("王芳", mismatch), GGXXTViewController::kNameMismatchAgain);
    ASSERT_NE(profileShown(), nullptr);
    EXPECT_FALSE(profileShown()->isZEZ());
    nav->popViewController(false);
    settle();
    // Mismatches went 1, 2 and opened the profile, so this one counts as 1 again.
    EXPECT_EQ(submit("王芳", mismatch), GGXXTViewController::kNameMismatch) << "counting starts again";
    // The other counter still stands at 1 from before the profile opened, so this failure is its
    // second.
    EXPECT_EQ(submit("王芳", other), GGXXTViewController::kFailedAgain);
    ASSERT_NE(profileShown(), nullptr);
    EXPECT_FALSE(profileShown()->isZEZ());
}

TEST_F(GGXXTViewControllerTest, AMatchStoresTheSessionAndOpensTheProfileInPlatformMode) {
    open("1");
    EXPECT_EQ(submit("王芳", R"({"code":"00000","accessToken":"tk9","user":{"uId":"u9","role":1,"isZEZ":1}})"), "");
    EXPECT_EQ(SessionStore::accessToken(), "tk9");
    EXPECT_EQ(SessionStore::storedUser()["uId"], Value("u9"));
    EXPECT_EQ(foundation::UserDefaults::standard().objectForKey(SessionStore::kUserIdKey), Value("u9"));
    ASSERT_NE(profileShown(), nullptr);
    EXPECT_TRUE(profileShown()->isZEZ());
}

}  // namespace
