// The profile editor: both forms as they fill from the signed-in user, leaving without a
// class, and each change that goes to the server at once (nickname, school, subject, head
// photo) with what it stores and shows.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/GGPickSubjectView.h"
#include "common/GGPickerClassView.h"
#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "me/GGClassTableViewCell.h"
#include "me/GGModifyClassViewController.h"
#include "me/GGModifyProfileViewController.h"
#include "me/GGTeacherClassTableViewCell.h"
#include "me/ZJAddChildViewController.h"
#include "me/ZJModifyNameViewController.h"
#include "services/Camera.h"
#include "shell/GGChooseSchoolViewController.h"
#include "tests/me/MeFixture.h"
#include "tests/support/ReplyGate.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/NavigationItem.h"
#include "ui/TableView.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"

namespace {

using namespace me_test;

// One class in each of the three lists, so every state has exactly one row: c1 joined, c2 being
// verified, c3 failed. The nickname is empty on purpose, for the tests of what is shown in its
// place.
constexpr const char* kModifyProfileTeacher =
    R"({"uId":"7","name":"王芳","nickName":"","role":1,"isRegist":1,"subjectName":"数学",
    "school":{"id":"9","name":"实验中学","type":"23"},
    "classObj":[{"id":"c1","name":"初一(1)班"}],"classNew":[{"id":"c2","name":"初一(2)班"}],
    "classFail":[{"id":"c3","name":"初一(3)班"}]})";
// Two children, of whom the form must show just the first. The first one's class c5 is also the id
// that the class editor gets in the last test.
constexpr const char* kParent = R"({"uId":"3","name":"李娜","nickName":"","role":0,"sex":1,"isRegist":1,
    "classObj":[{"id":"c5","name":"小三(5)班","grade":3,"index":5}],
    "student":[{"sId":"s1","name":"小明","school":{"id":"9","name":"实验小学","type":"1"},
                "classObj":{"id":"c5","name":"小三(5)班"}},{"sId":"s2","name":"小红"}]})";

class GGModifyProfileViewControllerTest : public MeScreenTest {
  protected:
    // The user is signed in before the screen is made, because the form fills itself from the
    // stored user. A test may call this repeatedly; each call starts a new navigation stack and a
    // new editor.
    void open(const std::string& userJson) {
        signIn(userJson);
        nav = showInNavigation(ui::make<ui::ViewController>());
        screen = ui::make<GGModifyProfileViewController>();
        push(nav, screen);
    }
    // Taps the real back button instead of popping the controller, so that the editor's own check
    // before leaving gets its turn.
    void back() { ui::test::tapBarButtonItem(screen->navigationItem()->leftBarButtonItem()); }
    // The outlets are weak pointers and the result of lock() is not checked, so the screen and its
    // view must still be alive.
    std::string field(const std::weak_ptr<ui::TextField>& f) const { return f.lock()->text(); }
    // Asks the screen directly, as the table's data source, for a cell. Tests call it again after
    // a change, because a cell they already hold may show the earlier values.
    std::shared_ptr<ui::TableViewCell> cellAt(int row) const {
        return screen->cellForRowAtIndexPath(*screen->tableView(), ui::IndexPath::forRow(row, 0));
    }
    // Empty when nothing has been prompted yet. The prompt may also be left from an earlier step,
    // so a test should expect a text that differs from the one before.
    std::string lastPrompt() const {
        const auto* last = widgets::ProgressPrompt::lastAppPrompt();
        return last ? last->text : std::string();
    }
    // Needs the school chooser on top. It reports the school through the chooser's delegate in
    // place of a tapped row and then pops the chooser itself. A failed ASSERT ends this helper but
    // not the test that called it.
    void chooseSchool(const std::string& json) {
        auto chooser = std::dynamic_pointer_cast<GGChooseSchoolViewController>(nav->topViewController());
        ASSERT_NE(chooser, nullptr);
        chooser->delegate()->didSelectSchool(GGSchoolItem::createByParamters(parseJson(json)));
        nav->popViewController(false);
        settle();
    }

    std::shared_ptr<QVNavigationController> nav;
    std::shared_ptr<GGModifyProfileViewController> screen;
};

TEST_F(GGModifyProfileViewControllerTest, TheStaffFormListsEveryClassJoinedFirst) {
    open(kModifyProfileTeacher);
    EXPECT_TRUE(screen->role());
    EXPECT_EQ(field(screen->outlets().teacherNameText), "王芳老师");
    EXPECT_EQ(field(screen->outlets().teacherSchoolText), "实验中学");
    EXPECT_EQ(field(screen->outlets().teacherSubjectText), "数学");
    // An empty nickname shows the name instead.
    EXPECT_EQ(field(screen->outlets().teacherNicknameField), "王芳老师");
    // The rows follow the order of the lists, not of the JSON ids: classObj first, then classNew,
    // then classFail.
    ASSERT_EQ(screen->tableView()->numberOfRowsInSection(0), 3);
    std::vector<std::string> shown;
    for (int row = 0; row < 3; ++row) {
        auto cell = std::dynamic_pointer_cast<GGTeacherClassTableViewCell>(cellAt(row));
        ASSERT_NE(cell, nullptr);
        // Joins the class name and its state with a space. A hidden state label counts as empty,
        // so the joined class reads "初一(1)班 " with the space at its end.
        shown.push_back(cell->classTextField()->text() + " " +
                        (cell->valideStateLabel()->isHidden() ? "" : cell->valideStateLabel()->text()));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"初一(1)班 ", "初一(2)班 验证中", "初一(3)班 验证失败"}));
    snapshot("me_profile_editor_staff");
}

TEST_F(GGModifyProfileViewControllerTest, TheParentFormShowsOnlyTheFirstChild) {
    open(kParent);
    EXPECT_FALSE(screen->role());
    // The field shows the parent's sex as a family role: 1 gives 妈妈 here, and 0 gives 爸爸 in the
    // next test.
    EXPECT_EQ(field(screen->outlets().genderText), "妈妈");
    // A parent's empty nickname stays empty.
    EXPECT_EQ(field(screen->outlets().nickNameText), "");
    // One row although the user has two children; 小红 does not appear.
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 1);
    auto cell = std::dynamic_pointer_cast<GGClassTableViewCell>(cellAt(0));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->nameTextField()->text(), "小明");
    EXPECT_TRUE(ui::test::isTextShown("孩子信息"));
    snapshot("me_profile_editor_parent");
}

TEST_F(GGModifyProfileViewControllerTest, AParentWithoutAChildIsOfferedToAddOne) {
    open(R"({"uId":"3","name":"李娜","role":0,"sex":0,"isRegist":1})");
    EXPECT_EQ(field(screen->outlets().genderText), "爸爸");
    // The table keeps one row without a child as well. It then holds the offer to add one, and
    // selecting it opens the add-child screen.
    ASSERT_EQ(screen->tableView()->numberOfRowsInSection(0), 1);
    EXPECT_TRUE(ui::test::isTextShown("+添加孩子信息"));
    screen->didSelectRowAtIndexPath(*screen->tableView(), ui::IndexPath::forRow(0, 0));
    settle();
    EXPECT_NE(std::dynamic_pointer_cast<ZJAddChildViewController>(nav->topViewController()), nullptr);
}

TEST_F(GGModifyProfileViewControllerTest, ATeacherWithASchoolButNoClassIsAskedBeforeLeaving) {
    open(R"({"uId":"7","name":"王芳","role":1,"isRegist":1,"school":{"id":"9","name":"实验中学"}})");
    back();
    settle();
    ASSERT_NE(ui::test::topAlert(), nullptr);
    EXPECT_EQ(ui::test::topAlert()->message(), "您还没有填写班级资料");
    // The answers work the other way round from what 取消 may suggest: 填写 stays in the editor to
    // fill in a class, while 取消 declines that and leaves.
    ui::test::pressAlertButton("填写");
    settle();
    EXPECT_EQ(nav->topViewController(), screen);
    back();
    settle();
    ui::test::pressAlertButton("取消");
    settle();
    EXPECT_NE(nav->topViewController(), screen);
}

TEST_F(GGModifyProfileViewControllerTest, OnlyTeachersAreAskedForAClassOfTheirOwnBeforeLeaving) {
    // The school's other staff confirm classes; they keep none and are let go.
    for (const auto& [role, asked] :
         std::vector<std::pair<int, bool>>{{1, true}, {5, true}, {2, false}, {3, false}, {4, false}}) {
        SCOPED_TRACE(role);
        // The role goes in last, as a number, and the closing brace is added after it to complete
        // the JSON.
        open(R"({"uId":"7","name":"王芳","isRegist":1,"school":{"id":"9","name":"实验中学"},"role":)" +
             std::to_string(role) + "}");
        back();
        settle();
        EXPECT_EQ(ui::test::topAlert() != nullptr, asked);
        // Declining to fill in a class lets the asked roles go too, so after this all five have
        // left the editor.
        if (asked) ui::test::pressAlertButton("取消");
        settle();
        EXPECT_NE(nav->topViewController(), screen);
    }
}

TEST_F(GGModifyProfileViewControllerTest, AClassAddedInTheEditorShowsOnceTheReloadComesBack) {
    open(R"({"uId":"7","name":"王芳","role":1,"isRegist":1,"school":{"id":"9","name":"实验中学","type":"23"}})");
    // Flag 0 means submitted and waiting for the school, which closes the class editor and starts
    // the reload that the gate below holds back.
    answer("POST", "/user/class/valid.do", R"({"code":"00000","flag":0,"classObjId":"c8"})");
    auto gate = std::make_shared<tolvane::test::ReplyGate>();
    tolvane::test::ReplyGate::Opener opener{gate};
    // The reload's answer waits for the gate, so the test can see the editor close first and then
    // let the new class arrive. Its user has c8 in classNew, which makes the row one under
    // verification.
    server.on("GET", "/user/myInfo.do", [gate](const tolvane::test::RecordedRequest&) {
        gate->wait();
        return tolvane::test::StubReply::json(parseJson(
            R"({"code":"00000","user":{"uId":"7","name":"王芳","role":1,"isRegist":1,
                "school":{"id":"9","name":"实验中学","type":"23"},"classNew":[{"id":"c8","name":"初一(1)班"}]}})"));
    });
    ui::test::tap(screen->outlets().addClassButton.lock());
    settle();
    auto editor = std::dynamic_pointer_cast<GGModifyClassViewController>(nav->topViewController());
    ASSERT_NE(editor, nullptr);
    ui::test::tap(editor->classButton());
    settle();
    auto picker = ui::test::find<GGPickerClassView>(window);
    ASSERT_NE(picker, nullptr);
    // Confirmed as it opens, the picker gives 初一(1)班, the same name that the held reload returns
    // for c8.
    picker->okButtonAction(nullptr);
    settle();
    ASSERT_TRUE(ui::test::typeText(*editor->headerTeacherTextField(), "13812345678"));
    editor->onClickRight();
    // The editor closes before the user is reloaded; the form then follows the reload.
    ASSERT_TRUE(pump([&] { return nav->topViewController() == screen; }));
    gate->release();
    awaitRequests(2, nullptr);
    // A handled request does not yet mean a refreshed table, so this goes on pumping until the row
    // is there. The form started with no class, so a count of 1 can only come from the reload.
    ASSERT_TRUE(pump([&] { return screen->tableView()->numberOfRowsInSection(0) == 1; }));
    auto row = std::dynamic_pointer_cast<GGTeacherClassTableViewCell>(cellAt(0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->classTextField()->text(), "初一(1)班");
    EXPECT_EQ(row->valideStateLabel()->text(), "验证中");
    // The waiting row says what it waits for, and opens nothing.
    screen->didSelectRowAtIndexPath(*screen->tableView(), ui::IndexPath::forRow(0, 0));
    settle();
    EXPECT_EQ(lastPrompt(), GGModifyProfileViewController::kWaitingClassText);
    EXPECT_EQ(nav->topViewController(), screen);
    // Now with a class of its own, the teacher leaves unasked.
    back();
    settle();
    // The same teacher with a school and no class would have been asked here; the reloaded class
    // is what makes the difference.
    EXPECT_EQ(ui::test::topAlert(), nullptr);
}

TEST_F(GGModifyProfileViewControllerTest, WithoutASchoolNoClassCanBeAddedAndLeavingIsFree) {
    open(R"({"uId":"7","name":"王芳","role":1,"isRegist":1})");
    ui::test::tap(screen->outlets().addClassButton.lock());
    settle();
    // A class belongs to a school, so the button prompts for the school and the class editor does
    // not open.
    EXPECT_EQ(lastPrompt(), "请先填写所在学校");
    EXPECT_EQ(nav->topViewController(), screen);
    back();
    settle();
    // The question about a missing class depends on having a school. Without one there is nothing
    // to ask, and the teacher leaves at once.
    EXPECT_EQ(ui::test::topAlert(), nullptr);
    EXPECT_NE(nav->topViewController(), screen);
}

TEST_F(GGModifyProfileViewControllerTest, AddingAndChangingAClassOpenTheClassEditorForTheTeacher) {
    open(kModifyProfileTeacher);
    ui::test::tap(screen->outlets().addClassButton.lock());
    settle();
    auto editor = std::dynamic_pointer_cast<GGModifyClassViewController>(nav->topViewController());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->role());
    // No class item is what marks the editor as adding. The school is handed over from the user,
    // since the class editor refuses to submit for a teacher without one.
    EXPECT_EQ(editor->classItem(), nullptr);
    EXPECT_EQ(editor->school()->schoolId, Value("9"));
    nav->popViewController(false);
    settle();
    // A class under verification cannot be changed; the others ask first.
    screen->didSelectRowAtIndexPath(*screen->tableView(), ui::IndexPath::forRow(1, 0));
    settle();
    EXPECT_EQ(ui::test::topAlert(), nullptr);
    EXPECT_EQ(lastPrompt(), GGModifyProfileViewController::kWaitingClassText);
    screen->didSelectRowAtIndexPath(*screen->tableView(), ui::IndexPath::forRow(2, 0));
    settle();
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    settle();
    editor = std::dynamic_pointer_cast<GGModifyClassViewController>(nav->topViewController());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->classItem()->classId, Value("c3"));
}

TEST_F(GGModifyProfileViewControllerTest, TheNicknameIsSentAndKeptAndTheBoxRemembersTheTypedText) {
    open(kModifyProfileTeacher);
    // The reply carries no user, so the nickname that is stored and shown afterwards comes from
    // the text that was sent.
    answer("GET", "/circle/modifyNickName.do", R"({"code":"00000"})");
    ui::test::tap(screen->outlets().teacherNickNameButton.lock());
    settle();
    // The box is fetched once and used for all three rounds: the screen shows the same one again,
    // and its text is checked after it reopens.
    auto box = screen->nicknameView();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->titleLabel()->text(), "设置昵称");
    // The stored nickname as it is, empty too.
    EXPECT_EQ(box->text(), "");
    box->setText("芳芳");
    ui::test::tap(box->confirmBtn());
    awaitRequests(1, nullptr);
    EXPECT_EQ(server.requestsTo("/circle/modifyNickName.do").at(0).queryValue("nickName"),
              std::optional<std::string>("芳芳"));
    EXPECT_EQ(lastPrompt(), "昵称设置成功!");
    EXPECT_EQ(field(screen->outlets().teacherNicknameField), "芳芳");
    EXPECT_EQ(SessionStore::storedUser()["nickName"], Value("芳芳"));

    // A refusal says why and keeps what was stored; a failure asks to try again.
    answer("GET", "/circle/modifyNickName.do", R"({"code":"50001","desc":"昵称已被使用"})");
    ui::test::tap(screen->outlets().teacherNickNameButton.lock());
    settle();
    // Opened again after the success, the box starts from the nickname that was just saved.
    EXPECT_EQ(box->text(), "芳芳");
    box->setText("小芳");
    ui::test::tap(box->confirmBtn());
    awaitRequests(2, nullptr);
    EXPECT_EQ(lastPrompt(), "昵称已被使用");
    EXPECT_EQ(SessionStore::storedUser()["nickName"], Value("芳芳"));
    // A 500 without a usable reply has no desc to show, so the editor falls back on its own text,
    // unlike the refusal above, which shows the server's.
    server.on("GET", "/circle/modifyNickName.do", tolvane::test::StubReply::text("down", 500));
    ui::test::tap(screen->outlets().teacherNickNameButton.lock());
    settle();
    ui::test::tap(box->confirmBtn());
    awaitRequests(3, nullptr);
    EXPECT_EQ(lastPrompt(), "昵称设置失败，请重新尝试!");
    EXPECT_TRUE(box->isHidden());
}

TEST_F(GGModifyProfileViewControllerTest, OnlyAnotherSchoolClearsTheClasses) {
    open(kModifyProfileTeacher);
    const std::string same = R"({"id":"9","name":"实验中学","type":"23"})";
    // The server answers with the whole user, so the teacher's JSON is wrapped as it is and still
    // has its three classes.
    answer("GET", "/user/school/change.do", std::string(R"({"code":"00000","user":)") + kModifyProfileTeacher + "}");
    ui::test::tap(screen->outlets().teacherSchoolButton.lock());
    settle();
    // The school button asks for confirmation first; the chooser that chooseSchool relies on is on
    // top only after 确定.
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    settle();
    chooseSchool(same);
    awaitRequests(1, nullptr);
    // Choosing the same school is still sent to the server. It differs from a real change in what
    // happens to the classes: all three stay.
    EXPECT_EQ(server.requestsTo("/user/school/change.do").at(0).queryValue("schoolId"),
              std::optional<std::string>("9"));
    EXPECT_EQ(lastPrompt(), "更新校园信息成功!");
    EXPECT_EQ(screen->classes().size(), 3u);

    answer(
        "GET", "/user/school/change.do",
        R"({"code":"00000","user":{"uId":"7","name":"王芳","role":1,"isRegist":1,"school":{"id":"12","name":"第二中学"}}})");
    ui::test::tap(screen->outlets().teacherSchoolButton.lock());
    settle();
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    settle();
    chooseSchool(R"({"id":"12","name":"第二中学","type":"3"})");
    awaitRequests(2, nullptr);
    // Going from school 9 to 12 empties the list on the screen and sets the flag that says so.
    EXPECT_TRUE(screen->classes().empty());
    EXPECT_TRUE(screen->shouldClearClass());
    EXPECT_EQ(field(screen->outlets().teacherSchoolText), "第二中学");
    EXPECT_EQ(SessionStore::currentUser()->schoolItem->schoolId, Value("12"));

    answer("GET", "/user/school/change.do", R"({"code":"60001","desc":"学校已停用"})");
    ui::test::tap(screen->outlets().teacherSchoolButton.lock());
    settle();
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    settle();
    // The chosen school is 9 again, but the refusal must leave both the field and its earlier
    // change alone, so 第二中学 stays.
    chooseSchool(same);
    awaitRequests(3, nullptr);
    EXPECT_EQ(lastPrompt(), "学校已停用");
    EXPECT_EQ(field(screen->outlets().teacherSchoolText), "第二中学");
}

TEST_F(GGModifyProfileViewControllerTest, ASubjectChangeIsStoredAndShown) {
    open(kModifyProfileTeacher);
    answer("GET", "/user/baseInfo/update.do",
           R"({"code":"00000","user":{"uId":"7","name":"王芳","role":1,"isRegist":1,"subjectName":"物理"}})");
    ui::test::tap(screen->outlets().teacherSubjectButton.lock());
    settle();
    // Shows that the button opens the subject sheet. The choice itself is then made through the
    // delegate method, without touching the sheet.
    auto sheet = ui::test::find<GGPickSubjectView>(window);
    ASSERT_NE(sheet, nullptr);
    screen->didSelectedSubjectName("物理", "14");
    awaitRequests(1, screen->view());
    // The code 14 is what goes to the server, not the name. The user in the reply brings the name
    // 物理, which the form shows and the store keeps.
    EXPECT_EQ(server.requestsTo("/user/baseInfo/update.do").at(0).queryValue("subjectCode"),
              std::optional<std::string>("14"));
    EXPECT_EQ(field(screen->outlets().teacherSubjectText), "物理");
    EXPECT_EQ(lastPrompt(), "修改科目成功");
    EXPECT_EQ(SessionStore::currentUser()->subjectName, Value("物理"));
}

TEST_F(GGModifyProfileViewControllerTest, WithoutACameraTheAlbumIsOfferedAndThePhotoIsUploaded) {
    open(kModifyProfileTeacher);
    // The camera is switched off before the photo is tapped, because the sheet's buttons are
    // chosen when it opens: two are left, with the album as the first.
    services::Camera::shared().setAvailable(false);
    answer("POST", "/image/head/modify.do", R"({"code":"00000"})");
    // The upload's own reply holds no address for the picture. The editor has to fetch the user
    // again to learn avatar/7.jpg, hence the two requests awaited below.
    answer("GET", "/user/myInfo.do",
           R"({"code":"00000","user":{"uId":"7","name":"王芳","role":1,"isRegist":1,"imageUrl":"avatar/7.jpg"}})");
    screen->didTapTeacherHeaderImageView();
    settle();
    auto sheet = ui::test::topActionSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->numberOfButtons(), 2);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), std::optional<std::string>("从手机相册选择"));
    ASSERT_TRUE(ui::test::pressAlertButton("从手机相册选择"));
    settle();
    auto picker = screen->imagePickerController();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->sourceType(), services::ImagePickerSourceType::SavedPhotosAlbum);
    // A plain coloured image stands in for a photo; the test looks at the part's name and file
    // name, not at the picture data.
    picker->pickImage(GGUtil::imageWithColor(ui::Color::rgb255(200, 80, 80)));
    awaitRequests(2, nullptr);
    const auto upload = server.requestsTo("/image/head/modify.do");
    ASSERT_EQ(upload.size(), 1u);
    ASSERT_EQ(upload[0].parts.size(), 1u);
    EXPECT_EQ(upload[0].parts[0].name, "image");
    EXPECT_EQ(upload[0].parts[0].fileName, std::optional<std::string>("picture.jpg"));
    EXPECT_EQ(lastPrompt(), "头像上传成功");
    EXPECT_EQ(SessionStore::currentUser()->imageUrl, Value("avatar/7.jpg"));
}

TEST_F(GGModifyProfileViewControllerTest, AnotherSchoolForTheChildEmptiesItsClassAndTheClassButtonOpensTheEditor) {
    open(kParent);
    auto cell = std::dynamic_pointer_cast<GGClassTableViewCell>(cellAt(0));
    ASSERT_NE(cell, nullptr);
    // Reports the school straight to the screen, as the chooser would. The call to viewWillAppear
    // then refreshes the form, as coming back from the chooser would, and the cell is asked for
    // anew.
    screen->didSelectedSchool(
        GGSchoolItem::createByParamters(parseJson(R"({"id":"10","name":"第二小学","type":"1"})")));
    screen->viewWillAppear(false);
    settle();
    cell = std::dynamic_pointer_cast<GGClassTableViewCell>(cellAt(0));
    EXPECT_EQ(cell->schoolTextField()->text(), "第二小学");
    // The class text is emptied because 小三(5)班 belongs to the school the child had before.
    EXPECT_EQ(cell->classTextField()->text(), "");
    cell->classButtonAction(nullptr);
    settle();
    auto editor = std::dynamic_pointer_cast<GGModifyClassViewController>(nav->topViewController());
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->role());
    // The editor gets the child's class id c5 together with the new school 10, so the change
    // applies to the entry the child already has, under the school just chosen.
    EXPECT_EQ(editor->classId(), Value("c5"));
    EXPECT_EQ(editor->school()->schoolId, Value("10"));
}

}  // namespace
