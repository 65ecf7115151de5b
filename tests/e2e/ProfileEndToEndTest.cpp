// The profile completion and the invitation of the real client against the real sample
// server: a new teacher completes the profile with a class and lands on the tabs; a demo
// mother invites the father, who gets an account with the password she set.
#include <gtest/gtest.h>

#include "Server.h"
#include "campus/GGCircleViewController.h"
#include "core/SessionStore.h"
#include "foundation/Value.h"
#include "shell/GGInviteStateViewController.h"
#include "shell/GGSetupPasswordViewController.h"
#include "shell/GGTeacherInfoCell.h"
#include "shell/GGUserInfoViewController.h"
#include "shell/ZJLaunchProgress.h"
#include "tests/e2e/EndToEndFixture.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::Value;

// Given to the server as its fixed code, so the invitation test can fill in the right code without
// receiving a message.
constexpr const char* kProfileEndToEndSmsCode = "024680";

// Starts the sample server with a known code and adds short ways to look at the visible screen and
// to push one.
class ProfileEndToEndTest : public tolvane::test::EndToEndTest {
  protected:
    ProfileEndToEndTest() : EndToEndTest([](tolvane_server::Settings& s) { s.smsCode = kProfileEndToEndSmsCode; }) {}

    // Gives null when another kind of screen is visible, so the same call serves as a wait
    // condition and as the way to fetch the screen.
    template <class T>
    static std::shared_ptr<T> shown() {
        return std::dynamic_pointer_cast<T>(ui::test::visibleViewController());
    }
    static void push(const std::shared_ptr<ui::ViewController>& screen) {
        ZJLaunchProgress::sharedInstance()->zjIntroNavigationController()->pushViewController(screen, true);
    }
};

TEST_F(ProfileEndToEndTest, ANewTeacherCompletesTheProfileWithAClassAndLandsOnTheTabs) {
    // The account is made by a direct call, which leaves a signed-in teacher whose profile is
    // still empty.
    const Value signUp =
        call("POST", "user/password/set.do",
             Value{{"phone", "13612345678"}, {"validCode", "1234"}, {"password", "abc123"}, {"role", "1"}});
    ASSERT_EQ(signUp["code"], Value("00000")) << signUp.description();
    // Has to precede launch(), so that the client starts with the new teacher's session.
    ASSERT_TRUE(SessionStore::storeSignIn(signUp));
    launch();
    const Value schools = call("GET", "basic/school/query.do", Value{{"cityName", ""}});
    ASSERT_GT(schools["school"].count(), 0u);
    const Value& school = schools["school"][0];

    push(ui::make<GGUserInfoViewController>());
    ASSERT_TRUE(waitFor([] { return shown<GGUserInfoViewController>() != nullptr; }));
    auto profile = shown<GGUserInfoViewController>();
    ASSERT_TRUE(ui::test::typeText(*profile->teacherNameTextField(), "钱老师"));
    // The pickers' callbacks are called directly, without opening their screens. The code 02 given
    // here is what the server is asked for at the end.
    profile->didSelectedSubjectName("数学", "02");
    profile->didSelectSchool(GGSchoolItem::createByParamters(school));
    // A class of its own, new to the school: the head teacher's phone goes with it.
    profile->didSelectedClassName("初三(9)班", "9", "9", ui::IndexPath{0, 0});
    // The table must catch up with the chosen class before its first row is fetched, since that
    // row holds the field for the head teacher's phone.
    settle();
    auto row = std::dynamic_pointer_cast<GGTeacherInfoCell>(profile->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(row);
    ASSERT_TRUE(ui::test::typeText(*row->headTeacherTextField(), "13512345678"));
    // Ends editing before the submit, so a field that hands over its text on losing focus has done
    // so by then.
    profile->view()->endEditing(true);
    profile->onClickRight();
    ASSERT_TRUE(waitFor(tabsShown)) << ::testing::PrintToString(ui::test::shownTexts());
    EXPECT_TRUE(SessionStore::isRegisteredUserStored());
    // Reads the profile back from the server: reaching the tabs alone would not show that the
    // subject was saved.
    const Value me = call("GET", "user/myInfo.do", Value(foundation::Dictionary{}));
    EXPECT_EQ(me["user"]["subjectCode"], Value("02"));

    // Her campus shows the steps of the class she named, and no word that she is not one of
    // its members over them.
    ASSERT_TRUE(ui::test::tapTab(0));
    std::shared_ptr<GGCircleViewController> campus;
    // The cast may give null while another screen is visible, so it is tested first. The steps
    // image and an idle header together mean that the campus has finished loading.
    ASSERT_TRUE(waitFor([&] {
        campus = shown<GGCircleViewController>();
        return campus && campus->liuchengImageView() && !campus->tableView()->headerView()->isLoading();
    })) << ::testing::PrintToString(ui::test::shownTexts());
    EXPECT_EQ(campus->titleLabel()->text(), "初三(9)班");
    // The condition is never true, so this simply runs the loop for the full 0.3 and gives a late
    // prompt time to appear. The log is searched only afterwards; an empty log passes as well.
    pump([] { return false; }, 0.3);
    for (const auto& prompt : widgets::ProgressPrompt::appPromptLog()) EXPECT_NE(prompt.text, "您不是该班级的成员");
}

TEST_F(ProfileEndToEndTest, AMotherInvitesTheFatherWhoThenSignsInWithThePasswordSheSet) {
    launch();
    logIn("13900000001", tolvane::test::kDemoPassword);
    ASSERT_TRUE(waitFor(tabsShown)) << ::testing::PrintToString(ui::test::shownTexts());
    // A code has to be requested for the father's number before the screen can use it. The reply
    // is checked for success only, as the code itself is known from the server settings.
    const Value sent = call("GET", "user/regist/sendValidCode.do", Value{{"phone", "13612340000"}});
    ASSERT_EQ(sent["code"], Value("00000")) << sent.description();

    auto setPassword = ui::make<GGSetupPasswordViewController>();
    setPassword->setPhoneNumber("13612340000");
    // The number and the invite flag are set before the push, so the screen has both when it
    // appears. With the flag, finishing leads to the invitation result.
    setPassword->setIsInvite(true);
    push(setPassword);
    ASSERT_TRUE(waitFor([] { return shown<GGSetupPasswordViewController>() != nullptr; }));
    setPassword->authCodeTextField()->setText(kProfileEndToEndSmsCode);
    setPassword->passwordTextField()->setText("papa2024");
    ui::test::tap(setPassword->doneButton());
    ASSERT_TRUE(waitFor([] { return shown<GGInviteStateViewController>() != nullptr; }))
        << ::testing::PrintToString(ui::test::shownTexts());
    auto result = shown<GGInviteStateViewController>();
    // The password must not be shown in clear: papa2024 has eight characters, and the label
    // carries eight asterisks in their place.
    EXPECT_EQ(result->passwordLabel()->text(), "登录密码：********");

    // Signs in with the father's number by a direct call, which leaves the mother's session in the
    // client out of it and proves that the account exists on the server.
    const Value login = call("POST", "user/login.do", Value{{"phone", "13612340000"}, {"password", "papa2024"}});
    EXPECT_EQ(login["code"], Value("00000")) << login.description();
}

}  // namespace
