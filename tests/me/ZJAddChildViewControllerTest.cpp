// Adding a child: the phone check before the blank check, the school that must come before
// the class and clears it again, what is sent (grade and class as numbers), and the stored
// user after a success.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/GGPickerClassView.h"
#include "core/GGUserItem.h"
#include "me/ZJAddChildViewController.h"
#include "shell/GGChooseSchoolViewController.h"
#include "tests/me/MeFixture.h"
#include "ui/AlertView.h"
#include "ui/TextField.h"
#include "ui/TextLayout.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"

namespace {

using namespace me_test;

constexpr const char* kAddChildPath = "/user/addChild.do";

class ZJAddChildViewControllerTest : public MeScreenTest {
  protected:
    // The user is stored before the screen is made. The screen is pushed over a blank root
    // controller, so a test can tell an open form from a closed one by the controller on top.
    ZJAddChildViewControllerTest() {
        signIn(R"({"uId":"3","name":"李娜","role":0,"sex":1,"isRegist":1})");
        nav = showInNavigation(ui::make<ui::ViewController>());
        screen = ui::make<ZJAddChildViewController>();
        push(nav, screen);
    }
    // Opens the chooser with a real tap, then calls its delegate directly with a school made from
    // `json`, so no school list has to be served. The chooser is popped here, which brings the
    // form back on top. A failed ASSERT leaves only this helper, and the calling test goes on.
    void chooseSchool(const std::string& json) {
        ui::test::tap(screen->schoolButton());
        settle();
        auto chooser = std::dynamic_pointer_cast<GGChooseSchoolViewController>(nav->topViewController());
        ASSERT_NE(chooser, nullptr);
        chooser->delegate()->didSelectSchool(GGSchoolItem::createByParamters(parseJson(json)));
        nav->popViewController(false);
        settle();
    }
    void fill(const std::string& name, const std::string& phone) {
        screen->nameTextFiled()->setText(name);
        screen->phoneText()->setText(phone);
    }
    void submit() {
        ui::test::tap(screen->submitButton());
        settle();
    }
    // Gives an empty string when there is no prompt, so a comparison fails plainly instead of
    // reading through null.
    std::string lastPrompt() const {
        const auto* last = widgets::ProgressPrompt::lastAppPrompt();
        return last ? last->text : std::string();
    }

    std::shared_ptr<QVNavigationController> nav;
    std::shared_ptr<ZJAddChildViewController> screen;
};

// Every field's hint shows whole on its line.
TEST_F(ZJAddChildViewControllerTest, EachHintFitsItsField) {
    const std::shared_ptr<ui::TextField> fields[] = {screen->nameTextFiled(), screen->schoolTextFiled(),
                                                     screen->classTextFiled(), screen->phoneText()};
    for (const auto& field : fields) {
        ASSERT_TRUE(field);
        ASSERT_TRUE(field->attributedPlaceholder());
        SCOPED_TRACE(field->attributedPlaceholder()->string());
        // The hint is measured in the field's own font and held to one line. It is compared with
        // the rectangle the field gives its placeholder, not with the whole bounds, because that
        // is the room the hint really gets.
        ui::TextStyle style;
        style.font = field->font();
        style.numberOfLines = 1;
        const auto hint = ui::measureText(*field->attributedPlaceholder(), style, {0, 0});
        EXPECT_LE(hint.size.width, field->placeholderRectForBounds(field->bounds()).width());
        // Clear of the neighbour on its row (the address-book button beside the phone).
        for (const auto& other : field->superview()->subviews()) {
            if (other != field && other->frame().x() > field->frame().x()) {
                EXPECT_LE(field->frame().maxX(), other->frame().x());
            }
        }
    }
}

TEST_F(ZJAddChildViewControllerTest, TheClassWaitsForASchoolAndANewSchoolClearsIt) {
    // No school is chosen yet, so the tap must end in a prompt, with no class picker in the
    // window.
    ui::test::tap(screen->classButton());
    settle();
    EXPECT_EQ(lastPrompt(), "请先选择孩子所在学校");
    EXPECT_EQ(ui::test::find<GGPickerClassView>(window), nullptr);

    chooseSchool(R"({"id":"9","name":"实验小学","type":"1"})");
    // Hands the class over as the picker's delegate call does: the shown name, then grade and
    // class as strings. This skips the wheels, which have a test of their own.
    screen->didSelectedClassName("小二(3)班", "2", "3", std::nullopt);
    EXPECT_EQ(screen->classTextFiled()->text(), "小二(3)班");
    // The second school arrives while a class is filled in. Both the visible text and the grade
    // behind it must go, or a grade could remain for a class that the field no longer shows.
    chooseSchool(R"({"id":"10","name":"第二小学","type":"1"})");
    EXPECT_EQ(screen->schoolTextFiled()->text(), "第二小学");
    EXPECT_EQ(screen->classTextFiled()->text(), "");
    EXPECT_TRUE(screen->gradeIndex().isNil());
    // The class is blank again: the form is incomplete.
    fill("小明", "13812345678");
    // School, name and phone are filled in, so the blank class is what stops the form. The request
    // count of zero shows that it was stopped before anything was sent.
    submit();
    ASSERT_NE(ui::test::topAlert(), nullptr);
    EXPECT_EQ(ui::test::topAlert()->message(), "填入信息不完整");
    EXPECT_EQ(server.requestCount(), 0u);
}

// The wheels open again at the class the field shows: OK without turning keeps it.
TEST_F(ZJAddChildViewControllerTest, TheClassWheelsOpenAtTheChosenClass) {
    chooseSchool(R"({"id":"9","name":"实验小学","type":"1"})");
    // Round 0 turns the wheels and round 1 only presses OK. The same class after both means that
    // the picker opened at the stored choice and not at its first rows.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ui::test::tap(screen->classButton());
        settle();
        auto picker = ui::test::find<GGPickerClassView>(window);
        ASSERT_NE(picker, nullptr);
        if (round == 0) {
            // Rows count from zero: row 2 of the first wheel is the third grade and row 6 of the
            // second is class 7, which gives 小三(7)班 and grade "3".
            ASSERT_TRUE(ui::test::pickRow(*picker->childClassPicker(), 2, 0));
            ASSERT_TRUE(ui::test::pickRow(*picker->childClassPicker(), 6, 1));
        }
        ASSERT_TRUE(ui::test::tapReaches(ui::test::findByText("确定", picker)));
        // Lets the picker finish hiding, so the next round's tap and search do not meet the one on
        // its way out.
        advance(GGPickerClassView::kHideDuration);
        EXPECT_EQ(screen->classTextFiled()->text(), "小三(7)班");
        EXPECT_EQ(screen->gradeIndex().description(), "3");
    }
}

TEST_F(ZJAddChildViewControllerTest, ThePhoneIsCheckedBeforeTheBlankFields) {
    struct Case {
        std::string name, phone;
        bool phoneWarning;
    };
    // The first case has everything blank and still gets the phone warning, which shows the order
    // of the checks. The second number is one digit short. The third has eleven digits but starts
    // with 128. The last number is accepted, so the alert appears: the name is only spaces, and no
    // school or class is chosen in this test either.
    for (const Case& c : {Case{"", "", true}, Case{"小明", "1381234567", true}, Case{"小明", "12812345678", true},
                          Case{"   ", "13812345678", false}}) {
        SCOPED_TRACE(c.name + "/" + c.phone);
        fill(c.name, c.phone);
        submit();
        if (c.phoneWarning) {
            EXPECT_EQ(lastPrompt(), "请填写正确手机号!");
            EXPECT_EQ(ui::test::firstResponder(), screen->phoneText());
            EXPECT_EQ(ui::test::topAlert(), nullptr);
        } else {
            ASSERT_NE(ui::test::topAlert(), nullptr);
            EXPECT_EQ(ui::test::topAlert()->title(), "错误");
            ui::test::pressAlertButton("确定");
            settle();
        }
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ZJAddChildViewControllerTest, ThePhoneFieldRefusesATwelfthCharacterWhole) {
    auto& phone = *screen->phoneText();
    EXPECT_TRUE(ui::test::typeText(phone, "13812345"));
    // Eight characters and four more would make twelve, so the paste is dropped whole and not cut
    // to the three that would fit. Pasting 678 makes exactly eleven, after which even one more
    // digit is refused.
    EXPECT_FALSE(ui::test::paste(phone, "6789"));
    EXPECT_EQ(phone.text(), "13812345");
    EXPECT_TRUE(ui::test::paste(phone, "678"));
    EXPECT_FALSE(ui::test::typeText(phone, "9"));
}

TEST_F(ZJAddChildViewControllerTest, ASuccessStoresTheUserAndClosesARefusalKeepsTheForm) {
    chooseSchool(R"({"id":"9","name":"实验幼儿园","type":"0"})");
    // Grade and class go in as the strings "-2" and "51" and must come out below as numbers, with
    // the minus sign kept.
    screen->didSelectedClassName("学前班(51)班", "-2", "51", std::nullopt);
    fill(" 小明 ", "13812345678");
    snapshot("me_add_child");

    // The refusal is tried first because a success closes the screen. The second submit then sends
    // the same fields again without filling them in anew, which works only if the refusal left the
    // whole form alone.
    answer("POST", kAddChildPath, R"({"code":"40001","desc":"班主任手机号码不正确"})");
    submit();
    awaitRequests(1, screen->view());
    EXPECT_EQ(lastPrompt(), "班主任手机号码不正确");
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(screen->nameTextFiled()->text(), " 小明 ");

    answer(
        "POST", kAddChildPath,
        R"({"code":"00000","user":{"uId":"3","name":"李娜","role":0,"isRegist":1,"student":[{"sId":"s5","name":" 小明 "}]}})");
    submit();
    // The server's count runs on through the test, so the second reply is awaited as request 2,
    // and back() below picks that later request.
    awaitRequests(2, screen->view());
    const auto body = server.requestsTo(kAddChildPath).back().json;
    // The name goes as typed; grade and class travel as numbers.
    EXPECT_EQ(foundation::toJson(body).value_or(""),
              R"({"grade":-2,"index":51,"name":" 小明 ","schoolId":"9","teacherPhone":"13812345678"})");
    EXPECT_EQ(lastPrompt(), "添加成功");
    EXPECT_NE(nav->topViewController(), screen);
    // The user signed in by the fixture had no student list. One student here means that the user
    // from the reply has replaced the stored one.
    ASSERT_EQ(SessionStore::currentUser()->studentItems->size(), 1u);
}

}  // namespace
