// Changing the password: the length rules (counted in UTF-16 units, the old password tested
// first), what is sent, and how the screen ends on success and on a refusal.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "me/GGChangePassWordViewController.h"
#include "tests/me/MeFixture.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"

namespace {

using namespace me_test;

class GGChangePassWordViewControllerTest : public MeScreenTest {
  protected:
    // The screen sits in a navigation controller of its own, presented over the root. Whether it
    // has closed can therefore be read from the wrapper being the top presented controller or not.
    GGChangePassWordViewControllerTest() {
        signIn(R"({"uId":"7","name":"王芳","role":1,"isRegist":1})");
        root = ui::make<ui::ViewController>();
        showInNavigation(root);
        screen = ui::make<GGChangePassWordViewController>();
        wrapper = ui::make<QVNavigationController>(screen);
        present(wrapper);
    }
    // Fills both fields and calls the right bar button's handler directly, then lets the screen
    // settle so that a prompt raised at once can be read.
    void type(const std::string& oldPassword, const std::string& newPassword) {
        screen->oldPassWordTextField()->setText(oldPassword);
        screen->nPassWordTextField()->setText(newPassword);
        screen->onClickRight();
        settle();
    }
    std::string prompt() {
        auto p = widgets::ProgressPrompt::appPrompt();
        return p ? p->labelText() : std::string("<none>");
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<GGChangePassWordViewController> screen;
    std::shared_ptr<QVNavigationController> wrapper;
};

TEST_F(GGChangePassWordViewControllerTest, OpensWithTheKeyboardOnTheOldPassword) {
    EXPECT_EQ(screen->navigationItem()->title(), "修改密码");
    EXPECT_EQ(ui::test::firstResponder(), screen->oldPassWordTextField());
    EXPECT_DOUBLE_EQ(screen->separatorView()->frame().height(), 0.5);
    snapshot("me_change_password");
}

TEST_F(GGChangePassWordViewControllerTest, ShortPasswordsAreRefusedBeforeAnythingIsSent) {
    struct Case {
        std::string oldPassword, newPassword, warning;
    };
    // In the second case both passwords are short and the old one is named, which fixes the order
    // of the checks. In the third the old one has exactly six units and passes, so the new one is
    // named. The two emoji take eight bytes in UTF-8, so counting bytes would wrongly let them
    // through.
    for (const Case& c : {Case{"12345", "123456789", "旧密码的长度应大于6"}, Case{"12345", "", "旧密码的长度应大于6"},
                          Case{"123456", "12345", "新密码的长度应大于6"},
                          // Two pairs are four units: still short.
                          Case{"😀😀", "1234567", "旧密码的长度应大于6"}}) {
        type(c.oldPassword, c.newPassword);
        EXPECT_EQ(prompt(), c.warning) << c.oldPassword << " / " << c.newPassword;
        // Without this the next case could read the warning left by the one before it.
        widgets::ProgressPrompt::dismiss();
        settle();
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(GGChangePassWordViewControllerTest, SixCharactersAreEnoughAndSuccessClosesTheScreen) {
    answer("POST", "/user/password/update.do", R"({"code":"00000"})");
    const std::string longPassword(40, 'x');
    // Six Chinese characters are six UTF-16 units, the shortest old password that passes. The
    // forty letters show that a long new password is neither refused nor cut.
    type("密码密码密码", longPassword);
    awaitRequests(1, screen->view());
    const auto sentBody = server.requestsTo("/user/password/update.do");
    ASSERT_EQ(sentBody.size(), 1u);
    EXPECT_EQ(sentBody[0].json["password"], Value("密码密码密码"));
    EXPECT_EQ(sentBody[0].json["newPassword"], Value(longPassword));
    EXPECT_EQ(prompt(), "修改密码成功");
    // Success dismisses the whole wrapper, not just the screen inside it.
    EXPECT_NE(ui::test::topPresentedController(), wrapper);
    // The session stays as it was.
    EXPECT_EQ(SessionStore::accessToken(), "token-1");
}

TEST_F(GGChangePassWordViewControllerTest, ARefusalShowsItsDescAndKeepsWhatWasTyped) {
    answer("POST", "/user/password/update.do", R"({"code":"10003","desc":"旧密码不正确"})");
    type("wrong-old", "new-password");
    awaitRequests(1, screen->view());
    EXPECT_EQ(prompt(), "旧密码不正确");
    // After a refusal the screen must stay up with both fields untouched, so the user can correct
    // one password without typing the other again.
    EXPECT_EQ(ui::test::topPresentedController(), wrapper);
    EXPECT_EQ(screen->oldPassWordTextField()->text(), "wrong-old");
    EXPECT_EQ(screen->nPassWordTextField()->text(), "new-password");
}

}  // namespace
