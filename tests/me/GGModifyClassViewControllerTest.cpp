// The class editor: the form's checks in their order, what each configuration sends, the
// three validation answers, the user reload that follows and leaving a class.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/GGPickerClassView.h"
#include "contacts/GGSelectPhoneContactViewController.h"
#include "core/GGUserItem.h"
#include "core/NotificationNames.h"
#include "me/GGModifyClassViewController.h"
#include "net/NetworkActivity.h"
#include "tests/me/MeFixture.h"
#include "tests/support/ReplyGate.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"

namespace {

using namespace me_test;

constexpr const char* kValid = "/user/class/valid.do";
constexpr const char* kMyInfo = "/user/myInfo.do";
// The id 9 here is the schoolId that the request body must carry further down.
constexpr const char* kModifyClassSchool = R"({"id":"9","name":"实验中学","type":"23"})";
// The reload's user keeps the signed-in uId 7 but has one class, c8, in classNew. The user signed
// in by the fixture has none, so a stored class proves that the reload was saved.
constexpr const char* kReloaded =
    R"({"code":"00000","user":{"uId":"7","name":"王芳","role":1,"isRegist":1,"classNew":[{"id":"c8","name":"初二(1)班"}]}})";

// Counts how often the editor reports a changed class. The fixture owns it and shares it between
// the screens of one test, so a test that submits several times has to reset the count itself.
struct Told : GGModifyClassViewControllerDelegate {
    bool didSuccessfullModifyClass() override {
        ++count;
        return true;
    }
    int count = 0;
};

class GGModifyClassViewControllerTest : public MeScreenTest {
  protected:
    // Signs in a teacher without school or classes and puts a plain controller at the root, so
    // that popping the editor leaves something else on top for onTop() to notice.
    GGModifyClassViewControllerTest() {
        signIn(R"({"uId":"7","name":"王芳","role":1,"isRegist":1})");
        nav = showInNavigation(ui::make<ui::ViewController>());
    }
    // A teacher's screen for `classJson` (none: adding a class).
    void openForTeacher(const std::string& classJson = "") {
        // School, class and delegate are all set before the push, so the form has its data by the
        // time it is shown. With the default empty string no class is set at all, which is what
        // makes the screen add a class instead of changing one.
        screen = ui::make<GGModifyClassViewController>();
        screen->setRole(true);
        screen->setSchool(GGSchoolItem::createByParamters(parseJson(kModifyClassSchool)));
        if (!classJson.empty()) screen->setClassItem(GGClassItem::createByParamters(parseJson(classJson)));
        screen->setDelegate(told);
        push(nav, screen);
    }
    // Confirms the picker without moving it, so it takes the row it opens on: grade 7, class 1,
    // shown as 初一(1)班. The ASSERT leaves just this helper when no picker is found; the calling
    // test goes on.
    void pickFirstClass() {
        screen->classButtonAction(nullptr);
        settle();
        auto picker = ui::test::find<GGPickerClassView>(window);
        ASSERT_NE(picker, nullptr);
        picker->okButtonAction(nullptr);
        settle();
    }
    // Presses the right bar button's action directly. Tests that expect a reply still have to wait
    // with awaitRequests before they look at the outcome.
    void submit() {
        screen->onClickRight();
        settle();
    }
    bool onTop() const { return nav->topViewController() == screen; }

    std::shared_ptr<QVNavigationController> nav;
    std::shared_ptr<GGModifyClassViewController> screen;
    std::shared_ptr<Told> told = std::make_shared<Told>();
};

TEST_F(GGModifyClassViewControllerTest, TheFormIsCheckedInOrderBeforeAnythingIsSent) {
    openForTeacher();
    snapshot("me_modify_class_add");
    // Every case fails at one check, and the warning tells which one came first. The first has a
    // valid phone but no class, so the class is what gets reported.
    struct Case {
        bool withClass;
        std::string phone, warning;
    };
    // Three spaces count as no number at all, so they get the missing-number warning and not the
    // format one. 15412345678 has the right eleven digits and is still refused for its prefix;
    // 1381234567 is one digit short.
    for (const Case& c :
         {Case{false, "13812345678", "请选择班级"}, Case{true, "   ", "请填写班主任手机号码"},
          Case{true, "15412345678", "手机号码格式不对"}, Case{true, "1381234567", "手机号码格式不对"}}) {
        SCOPED_TRACE(c.phone);
        // The text alone is enough to get past the class check, so no picker is needed here.
        screen->classTextFiled()->setText(c.withClass ? "初二(1)班" : "");
        screen->headerTeacherTextField()->setText(c.phone);
        submit();
        EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, c.warning);
    }
    // Checked once after the loop, so it covers all four submits together.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(GGModifyClassViewControllerTest, ATeacherWithoutASchoolIsToldWhereToGiveOne) {
    screen = ui::make<GGModifyClassViewController>();
    screen->setRole(true);
    // A class is given and a valid phone is typed below, which leaves the school as the one thing
    // missing when the form is submitted.
    screen->setClassItem(GGClassItem::createByParamters(parseJson(R"({"id":"c4","name":"初二(4)班"})")));
    push(nav, screen);
    EXPECT_EQ(screen->schoolTextField()->placeholder(), GGModifyClassViewController::kNoSchoolPlaceholder);
    // The empty row answers a tap, and 提交 says the same before anything is sent.
    ui::test::tap(screen->schoolTextField());
    settle();
    ASSERT_NE(widgets::ProgressPrompt::lastAppPrompt(), nullptr);
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, GGModifyClassViewController::kNoSchoolText);
    // The tap and the submit show the same text, so the text alone could not tell a second prompt
    // from the first. The length of the log can.
    const auto promptsBefore = widgets::ProgressPrompt::appPromptLog().size();
    screen->headerTeacherTextField()->setText("13812345678");
    submit();
    EXPECT_EQ(widgets::ProgressPrompt::appPromptLog().size(), promptsBefore + 1);
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, GGModifyClassViewController::kNoSchoolText);
    EXPECT_EQ(server.requestCount(), 0u);
    // With a school its row says nothing on a tap.
    nav->popToRootViewController(false);
    settle();
    openForTeacher();
    EXPECT_EQ(screen->schoolTextField()->text(), "实验中学");
    ui::test::tap(screen->schoolTextField());
    settle();
    // Still one more than before, the prompt from the submit: the tap on a filled school row added
    // none.
    EXPECT_EQ(widgets::ProgressPrompt::appPromptLog().size(), promptsBefore + 1);
}

// Ten characters fit. Pasting two more would make twelve, so the paste is refused as a whole
// instead of being cut to the one that still fits, and the text stays at ten. One typed digit then
// fills the field and the next is refused.
TEST_F(GGModifyClassViewControllerTest, ThePhoneFieldTakesElevenCharactersAndRefusesALongerPasteWhole) {
    openForTeacher();
    auto& phone = *screen->headerTeacherTextField();
    EXPECT_TRUE(ui::test::typeText(phone, "1381234567"));
    EXPECT_FALSE(ui::test::paste(phone, "89"));
    EXPECT_EQ(phone.text(), "1381234567");
    EXPECT_TRUE(ui::test::typeText(phone, "8"));
    EXPECT_FALSE(ui::test::typeText(phone, "9"));
    EXPECT_EQ(phone.text(), "13812345678");
}

TEST_F(GGModifyClassViewControllerTest, TheAddressBookButtonOpensThePhonePickerWhoseNumberFillsTheField) {
    openForTeacher();
    screen->contactButtonAction(nullptr);
    settle();
    auto picker = std::dynamic_pointer_cast<GGSelectPhoneContactViewController>(nav->topViewController());
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(picker->delegate(), nullptr);
    // Calls the picker's delegate directly in place of choosing a contact; the editor must have
    // set itself up as that delegate before pushing the picker.
    picker->delegate()->selectContactPhone("13912345678");
    EXPECT_EQ(screen->headerTeacherTextField()->text(), "13912345678");
}

TEST_F(GGModifyClassViewControllerTest, EachValidationAnswerActsItsOwnWay) {
    // What one reply must lead to: whether the editor closes, how often the delegate is told, the
    // prompt shown (empty for none) and whether the user is fetched again.
    struct Case {
        const char* reply;
        bool closes;
        int told;
        std::string prompt;
        bool reloads;
    };
    // Flags 0 and 1 close the editor and tell the delegate. Flag 2 keeps it open for another try
    // but still reloads the user. An unknown or absent flag does nothing visible, and an error
    // code shows the server's desc.
    const Case cases[] = {
        {R"({"code":"00000","flag":0,"classObjId":"c8"})", true, 1, "初一(1)班已提交，等待学校确认", true},
        {R"({"code":"00000","flag":1,"classObjId":"c8"})", true, 1, "初一(1)班验证成功", true},
        {R"({"code":"00000","flag":2,"classObjId":"c8"})", false, 0, "初一(1)班验证失败，请重新填写班级信息", true},
        {R"({"code":"00000","flag":3})", false, 0, "", false},
        {R"({"code":"00000"})", false, 0, "", false},
        {R"({"code":"30001","desc":"班级不存在"})", false, 0, "班级不存在", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // Requests are cleared for each round because the body is read with at(0) and the reloads
        // are counted from zero. The prompt log is not cleared, so its length is remembered
        // instead.
        server.clearRequests();
        const auto promptsBefore = widgets::ProgressPrompt::appPromptLog().size();
        told->count = 0;
        answer("POST", kValid, c.reply);
        answer("GET", kMyInfo, kReloaded);
        openForTeacher();
        EXPECT_TRUE(screen->deleteClassButton()->isHidden());
        pickFirstClass();
        screen->headerTeacherTextField()->setText("13812345678");
        submit();
        // A reload adds a second request after the validation, so the number to wait for depends
        // on the case.
        awaitRequests(c.reloads ? 2 : 1, screen->view());
        const auto body = server.requestsTo(kValid).at(0).json;
        // A new class has no id yet; grade and class come from the picker as decimal text.
        EXPECT_EQ(foundation::toJson(body).value_or(""),
                  R"({"grade":"7","id":"","index":"1","schoolId":"9","teacherPhone":"13812345678"})");
        EXPECT_EQ(onTop(), !c.closes);
        EXPECT_EQ(told->count, c.told);
        // lastAppPrompt would still return the prompt of an earlier round. It is read only if the
        // log has grown; otherwise the empty string stands for no prompt.
        const bool prompted = widgets::ProgressPrompt::appPromptLog().size() > promptsBefore;
        EXPECT_EQ(prompted ? widgets::ProgressPrompt::lastAppPrompt()->text : std::string(), c.prompt);
        EXPECT_EQ(server.requestCount(kMyInfo), c.reloads ? 1u : 0u);
        // A closed editor is already off the stack. One that stayed open is popped here, so the
        // next round pushes its new screen straight onto the root.
        if (!onTop()) continue;
        nav->popToRootViewController(false);
        settle();
    }
}

TEST_F(GGModifyClassViewControllerTest, AFailedClassIsNamedByItsReturnedIdFromThenOn) {
    answer("POST", kValid, R"({"code":"00000","flag":2,"classObjId":"c99"})");
    answer("GET", kMyInfo, kReloaded);
    openForTeacher(R"({"id":"c4","name":"初二(4)班","grade":8,"index":4,"teacherPhone":"13800000000"})");
    // A teacher's existing class is filled in and can be left.
    EXPECT_EQ(screen->classTextFiled()->text(), "初二(4)班");
    EXPECT_EQ(screen->headerTeacherTextField()->text(), "13800000000");
    EXPECT_FALSE(screen->deleteClassButton()->isHidden());
    // Submits the same screen twice without touching the form. Each round makes two requests,
    // validation and reload, and the count runs on, so the waits are for 2 and then 4.
    for (int round = 0; round < 2; ++round) {
        submit();
        awaitRequests(2 * (round + 1), screen->view());
    }
    const auto bodies = server.requestsTo(kValid);
    ASSERT_EQ(bodies.size(), 2u);
    // The first request carries the id the class came with, the second the classObjId of the
    // failed reply. The grade is the number 8 here, as it came in the class JSON, unlike the text
    // "7" that the picker gives.
    EXPECT_EQ(bodies[0].json["id"], Value("c4"));
    EXPECT_EQ(bodies[0].json["grade"], Value(8));
    EXPECT_EQ(bodies[1].json["id"], Value("c99"));
}

TEST_F(GGModifyClassViewControllerTest, TheReloadStoresTheUserAndTellsTheRestOfTheApp) {
    Heard reload(NOTI_RELOAD_TOPIC_LIST);
    answer("POST", kValid, R"({"code":"00000","flag":1})");
    answer("GET", kMyInfo, kReloaded);
    // Set to false first, so that finding it true at the end can only be the reload's doing.
    foundation::UserDefaults::standard().setBool(SessionStore::kShouldReloadContactKey, false);
    openForTeacher(R"({"id":"c4","name":"初二(4)班","grade":8,"index":4,"teacherPhone":"13800000000"})");
    submit();
    awaitRequests(2, nullptr);
    EXPECT_EQ(SessionStore::currentUser()->classNewItems->size(), 1u);
    EXPECT_EQ(reload.objects.size(), 1u);
    EXPECT_TRUE(foundation::UserDefaults::standard().boolForKey(SessionStore::kShouldReloadContactKey));
}

TEST_F(GGModifyClassViewControllerTest, AReloadAfterLogoutStoresNothing) {
    answer("POST", kValid, R"({"code":"00000","flag":1})");
    auto gate = std::make_shared<tolvane::test::ReplyGate>();
    tolvane::test::ReplyGate::Opener opener{gate};
    // Holds back the reload's reply until the gate is released, which gives the test time to log
    // out while the request is under way.
    server.on("GET", kMyInfo, [gate](const tolvane::test::RecordedRequest&) {
        gate->wait();
        return tolvane::test::StubReply::json(parseJson(kReloaded));
    });
    openForTeacher(R"({"id":"c4","name":"初二(4)班","grade":8,"index":4,"teacherPhone":"13800000000"})");
    submit();
    // The logout must come after the request has reached the server and before its answer; without
    // this wait it could come before the reload had even begun.
    ASSERT_TRUE(pump([&] { return server.requestCount(kMyInfo) == 1; }));
    SessionStore::logout();
    gate->release();
    // Without waiting for the network to fall idle, the next check could pass simply because the
    // reply had not arrived yet.
    ASSERT_TRUE(pump([] { return net::NetworkActivity::shared().count() == 0; })) << "the reload's reply was handled";
    EXPECT_FALSE(SessionStore::storedUser().isDictionary());
}

TEST_F(GGModifyClassViewControllerTest, LeavingAClassAsksFirstThenClosesTheScreen) {
    answer("GET", "/user/class/exit.do", R"({"code":"00000"})");
    answer("GET", kMyInfo, kReloaded);
    // This class has no teacherPhone, and leaving it works all the same: the form's checks play no
    // part here.
    openForTeacher(R"({"id":"c4","name":"初二(4)班","grade":8,"index":4})");
    ui::test::tap(screen->deleteClassButton());
    settle();
    EXPECT_TRUE(ui::test::pressAlertButton("取消"));
    settle();
    // Cancelling the question must send nothing, so the two requests awaited below both come from
    // the second tap: the exit and the user reload.
    EXPECT_EQ(server.requestCount(), 0u);
    ui::test::tap(screen->deleteClassButton());
    settle();
    EXPECT_TRUE(ui::test::pressAlertButton("退出"));
    awaitRequests(2, nullptr);
    EXPECT_EQ(server.requestsTo("/user/class/exit.do").at(0).queryValue("classObjId"),
              std::optional<std::string>("c4"));
    EXPECT_FALSE(onTop());
    // The delegate hears of submitted classes, not of one that was left, although both close the
    // screen.
    EXPECT_EQ(told->count, 0);
}

TEST_F(GGModifyClassViewControllerTest, AParentsChildClassIsFilledAndSentWithTheChildsClassId) {
    answer("POST", kValid, R"({"code":"00000","flag":0})");
    answer("GET", kMyInfo, kReloaded);
    // The role is not set here, so the screen takes its parent form. The class comes from the
    // student's classObj instead of setClassItem.
    screen = ui::make<GGModifyClassViewController>();
    screen->setSchool(GGSchoolItem::createByParamters(parseJson(kModifyClassSchool)));
    screen->setStudent(GGStudentItem::createByParamters(
        parseJson(R"({"sId":"s1","name":"小明","classObj":{"id":"c5","name":"初一(5)班","grade":7,"index":5,
                      "teacherPhone":"13900000000"}})")));
    screen->setDelegate(told);
    push(nav, screen);
    // Unlike a teacher with an existing class, a parent gets no button to leave it.
    EXPECT_TRUE(screen->deleteClassButton()->isHidden());
    EXPECT_EQ(screen->noteLabel()->text(), "我们会向班主任确定您的真实身份");
    snapshot("me_modify_class_child");
    submit();
    awaitRequests(2, nullptr);
    EXPECT_EQ(server.requestsTo(kValid).at(0).json["id"], Value("c5"));
    EXPECT_EQ(told->count, 1);
}

}  // namespace
