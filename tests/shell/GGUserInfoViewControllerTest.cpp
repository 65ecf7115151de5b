// The profile form of staff and parents against the stub server: the form by role, the
// class rows, the checks in their order, the request bodies (no head-teacher phone made
// up), the avatar upload before the save, the session stored and the sign-in finished, and
// the outside platform's prefill with its unchanged-data rule.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contacts/GGSelectPhoneContactViewController.h"
#include "core/NotificationNames.h"
#include "services/Camera.h"
#include "shell/GGTeacherInfoCell.h"
#include "shell/GGUserInfoCell.h"
#include "shell/GGUserInfoViewController.h"
#include "tests/me/MeFixture.h"
#include "ui/ActionSheet.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"

namespace {

using namespace me_test;

constexpr const char* kTeacherPath = "/user/teacher/setInfo.do";
constexpr const char* kParentPath = "/user/parent/setInfo.do";
constexpr const char* kUploadPath = "/image/upload.do";

// The type is the same for all schools made here, so two of them differ only by id and name.
std::shared_ptr<GGSchoolItem> userInfoSchool(const std::string& id, const std::string& name) {
    return GGSchoolItem::createByParamters(Value{{"id", id}, {"name", name}, {"type", "12"}});
}

class GGUserInfoViewControllerTest : public MeScreenTest {
  protected:
    // The user is signed in before the screen is made, because the form fills itself from the
    // stored session. The isZEZ argument is separate from the field of that name in the JSON, so a
    // platform user needs both.
    void open(const std::string& userJson, bool isZEZ = false, bool isEditProfile = false) {
        signIn(userJson);
        root = ui::make<ui::ViewController>();
        nav = showInNavigation(root);
        screen = ui::make<GGUserInfoViewController>();
        screen->setIsZEZ(isZEZ);
        screen->setIsEditProfile(isEditProfile);
        push(nav, screen);
    }
    // The cell is looked up on every call and not kept: after a class is added or deleted the same
    // index may belong to another row. classRow() gives null where the row is not a class row, as
    // in the parent's form.
    std::shared_ptr<ui::TableViewCell> row(int index) { return screen->tableView()->cellForRowAtIndexPath({0, index}); }
    std::shared_ptr<GGTeacherInfoCell> classRow(int index) {
        return std::dynamic_pointer_cast<GGTeacherInfoCell>(row(index));
    }
    int rows() { return screen->numberOfRowsInSection(*screen->tableView(), 0); }
    // Goes through the input driver, so the field's typing filter applies, which setText would
    // skip. Ending the editing afterwards lets the form take over the value. A failed ASSERT here
    // leaves only this helper; the test itself continues.
    void type(const std::shared_ptr<ui::TextField>& field, const std::string& text) {
        field->setText("");
        ASSERT_TRUE(ui::test::typeText(*field, text));
        screen->view()->endEditing(true);
        settle();
    }
    // Hands a choice straight to the form's own method, without opening a picker. The index path
    // names the class row that receives it.
    void pickClass(int index, const std::string& name, const std::string& grade, const std::string& number) {
        screen->didSelectedClassName(name, grade, number, ui::IndexPath{0, index});
        settle();
    }
    // The checks' warning, read at once: a quick reply would put its own prompt there.
    std::string confirm() {
        widgets::ProgressPrompt::dismiss();
        settle();
        screen->onClickRight();
        auto p = widgets::ProgressPrompt::appPrompt();
        std::string warning = p && p->isVisible() ? p->labelText() : std::string();
        settle();
        return warning;
    }
    // The user JSON is pasted into the reply as it stands, so it has to be a complete object. Its
    // token, token-2, is what the session should hold once the save has been accepted.
    void answerSaved(const char* path, const std::string& userJson) {
        answer("POST", path, R"({"code":"00000","accessToken":"token-2","user":)" + userJson + "}");
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<QVNavigationController> nav;
    std::shared_ptr<GGUserInfoViewController> screen;
};

// Role 0 gets the parent's form; roles 1 and 2 both get the staff form, the former being used by
// the platform test at the end.
constexpr const char* kUserInfoTeacher = R"({"uId":"t1","name":"王","role":2,"isRegist":0})";
constexpr const char* kUserInfoParent = R"({"uId":"p1","name":"李","role":0,"isRegist":0})";

TEST_F(GGUserInfoViewControllerTest, StaffGetClassRowsThatCanBeAddedAndDeleted) {
    open(kUserInfoTeacher);
    EXPECT_EQ(screen->navigationItem()->title(), GGUserInfoViewController::kStaffTitle);
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(screen->heightForRowAtIndexPath(*screen->tableView(), {0, 0}), 60.0);
    EXPECT_TRUE(classRow(0)->deleteButton()->isHidden()) << "the only class cannot go";
    EXPECT_TRUE(screen->genderButttons()[0]->isSelected());
    snapshot("shell_profile_staff");

    screen->addClassButtonAction();
    settle();
    ASSERT_EQ(rows(), 2);
    // The delete button depends on the number of rows: with two classes it shows on both, and it
    // disappears again when one is left.
    EXPECT_FALSE(classRow(0)->deleteButton()->isHidden());
    EXPECT_FALSE(classRow(1)->deleteButton()->isHidden());
    pickClass(1, "小二(4)班", "2", "4");
    EXPECT_EQ(classRow(1)->classTextField()->text(), "小二(4)班");

    // Row 0 is still empty while row 1 holds the picked class. After the deletion that class must
    // be found at index 0, which shows that the right row went and the other moved up.
    classRow(0)->deleteClassButtonAction();
    settle();
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(screen->teacherClasses()[0]->className, Value("小二(4)班"));
    EXPECT_TRUE(classRow(0)->deleteButton()->isHidden());
}

TEST_F(GGUserInfoViewControllerTest, StaffChecksStopAtTheFirstFailureAndPhonesAreCheckedOnlyWhenTyped) {
    open(kUserInfoTeacher);
    struct Step {
        std::function<void()> change;
        std::string message;
    };
    // The text is captured by value because the step runs later, when the string passed in here no
    // longer exists. The row is looked up at that time too.
    auto phone = [this](const std::string& text) {
        return [this, text] { type(classRow(0)->headTeacherTextField(), text); };
    };
    // The steps add to one form, so each message names the first check still failing. A typed
    // phone is checked before the class: with no class picked, blanks, an 11-digit number starting
    // with 12 and a 10-digit one each give a phone warning, and only a valid or empty phone lets
    // the class warning through. Blanks alone count as typed, unlike an empty field.
    const std::vector<Step> steps = {
        // An empty name comes first even with no school either.
        {[] {}, GGUserInfoViewController::kNoName},
        {[this] { type(screen->teacherNameTextField(), "王芳"); }, GGUserInfoViewController::kNoSubject},
        {[this] { screen->didSelectedSubjectName("数学", "02"); }, GGUserInfoViewController::kNoSchool},
        {[this] { screen->didSelectSchool(userInfoSchool("s1", "实验小学")); }, GGUserInfoViewController::kNoClass},
        {phone("   "), GGUserInfoViewController::kNoPhone},
        {phone("12012345678"), GGUserInfoViewController::kBadPhone},
        {phone("1381234567"), GGUserInfoViewController::kBadPhone},
        {phone("13812345678"), GGUserInfoViewController::kNoClass},
        // No phone at all is no failure: the class check is next.
        {phone(""), GGUserInfoViewController::kNoClass},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(confirm(), step.message);
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(GGUserInfoViewControllerTest, StaffBodyCarriesAPhoneOnlyWhereOneWasTypedAndTheSignInFinishes) {
    answerSaved(kTeacherPath, R"({"uId":"t1","name":"王芳","role":2,"isRegist":1})");
    open(kUserInfoTeacher);
    // The listeners must be in place before the save, since both notifications follow its reply.
    Heard reload(NOII_RELOAD_USER_INFO), login(NOTI_LOGIN_SUCCESS);
    type(screen->teacherNameTextField(), "王芳");
    ui::test::tap(screen->genderButttons()[1]);
    screen->didSelectedSubjectName("数学", "02");
    screen->didSelectSchool(userInfoSchool("s1", "实验小学"));
    pickClass(0, "小一(3)班", "1", "3");
    screen->addClassButtonAction();
    settle();
    pickClass(1, "小二(1)班", "2", "1");
    // Only the second class gets a phone, so one request shows both cases: the first class must go
    // out without the key at all, not with an empty value.
    type(classRow(1)->headTeacherTextField(), "13812345678");
    EXPECT_EQ(confirm(), "");
    awaitRequests(1, screen->view());

    const auto saves = server.requestsTo(kTeacherPath);
    ASSERT_EQ(saves.size(), 1u);
    // The whole body is compared, so an extra key would fail as much as a missing one. The second
    // gender button gives sex "1", and with no photo picked the imageUrl stays empty.
    EXPECT_EQ(saves[0].json, parseJson(R"({"sex":"1","schoolId":"s1","name":"王芳","subjectCode":"02","imageUrl":"",
                 "classObj":[{"grade":"1","index":"3"},{"grade":"2","index":"1","teacherPhone":"13812345678"}]})"));
    EXPECT_EQ(server.requestCount(kUploadPath), 0u) << "the placeholder avatar is never uploaded";
    EXPECT_EQ(SessionStore::accessToken(), "token-2");
    // The user signed in with isRegist 0; finding 1 shows that the user from the reply has
    // replaced the stored one.
    EXPECT_EQ(SessionStore::storedUser()["isRegist"], Value(1));
    ASSERT_EQ(reload.objects.size(), 1u);
    ASSERT_EQ(login.objects.size(), 1u);
    // The notification carries the form itself as its object, and a listener can get the screen
    // back from it.
    EXPECT_EQ(login.objects[0].as<GGUserInfoViewController>(), screen);
}

TEST_F(GGUserInfoViewControllerTest, APickedStaffAvatarIsUploadedFirstAndItsAddressSaved) {
    // The address in this reply is what the save has to contain below. That is only possible if
    // the upload is finished before the save is sent.
    answer("POST", kUploadPath, R"({"code":"00000","image":{"url":"up/7.jpg"}})");
    answerSaved(kTeacherPath, R"({"uId":"t1","role":2,"isRegist":1})");
    services::Camera::shared().setAvailable(false);
    open(kUserInfoTeacher);
    type(screen->teacherNameTextField(), "王芳");
    screen->didSelectedSubjectName("数学", "02");
    screen->didSelectSchool(userInfoSchool("s1", "实验小学"));
    pickClass(0, "小一(3)班", "1", "3");

    screen->didtapHeadImageView();
    settle();
    auto sheet = ui::test::findFrontMost<ui::ActionSheet>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->numberOfButtons(), 2) << "without a camera: the album and cancel";
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "从手机相册选择");
    sheet->tapButton(0);
    settle();
    // The picker exists only once the sheet's choice has been handled, so the test stops here if
    // there is none instead of calling through null.
    ASSERT_NE(screen->imagePickerController(), nullptr);
    EXPECT_EQ(screen->imagePickerController()->sourceType(), services::ImagePickerSourceType::SavedPhotosAlbum);
    screen->imagePickerController()->pickImage(ui::Image::filled({120, 120}, ui::Color::rgb255(20, 120, 200)));
    settle();

    EXPECT_EQ(confirm(), "");
    // Two requests this time: the upload, then the save that uses its result.
    awaitRequests(2, screen->view());
    ASSERT_EQ(server.requestCount(kUploadPath), 1u);
    EXPECT_EQ(server.requestsTo(kUploadPath)[0].parts[0].bytes, "1");
    ASSERT_EQ(server.requestsTo(kTeacherPath).size(), 1u);
    EXPECT_EQ(server.requestsTo(kTeacherPath)[0].json["imageUrl"], Value("up/7.jpg"));
    // The camera is a shared object, so its state is put back for the tests that run after this
    // one.
    services::Camera::shared().setAvailable(true);
}

TEST_F(GGUserInfoViewControllerTest, ParentChecksInOrderThenTheChildIsSent) {
    answerSaved(kParentPath, R"({"uId":"p1","role":0,"isRegist":1})");
    open(kUserInfoParent);
    EXPECT_EQ(screen->navigationItem()->title(), GGUserInfoViewController::kParentTitle);
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(screen->heightForRowAtIndexPath(*screen->tableView(), {0, 0}), 270.0);
    auto child = std::dynamic_pointer_cast<GGUserInfoCell>(row(0));
    ASSERT_NE(child, nullptr);
    // The child's buttons count the other way from the staff's: the second one stands for code 0
    // and the first for code 1, as the body at the end shows.
    EXPECT_TRUE(child->genderButttons()[1]->isSelected()) << "a fresh child starts with code 0";
    snapshot("shell_profile_parent");

    // One tap on the avatar, one photo sheet; a picked photo shows small and is kept whole.
    services::Camera::shared().setAvailable(true);
    ui::test::tap(child->headImageView());
    settle();
    // Exactly one sheet must be open; a tap handled twice would stack a second one on top of it.
    EXPECT_EQ(ui::test::findAll<ui::ActionSheet>().size(), 1u);
    // With a camera available the photo library is at index 1, while the staff test without one
    // finds its album at index 0.
    ui::test::findFrontMost<ui::ActionSheet>()->tapButton(1);
    settle();
    ASSERT_NE(child->imagePickerController(), nullptr);
    EXPECT_EQ(child->imagePickerController()->sourceType(), services::ImagePickerSourceType::PhotoLibrary);
    child->imagePickerController()->pickImage(ui::Image::filled({200, 200}, ui::Color::rgb255(90, 160, 90)));
    settle();
    // The picked image stays at its 200 by 200 while the view shows a copy of 64 by 64, so what is
    // kept for saving loses no detail to the small display.
    EXPECT_EQ(child->headerImage().size(), (ui::Size{200, 200}));
    EXPECT_EQ(child->headImageView()->image().size(), (ui::Size{64, 64}));
    // Taking the photo away again keeps the upload out of this test: the save below is then the
    // only request, and its imageUrl is empty.
    child->setHeaderImage({});

    // The mother chosen before any name: the nickname is the word alone.
    ui::test::tap(screen->parentButtons()[0]);
    EXPECT_EQ(screen->nickNameTextField()->text(), "妈妈");
    // The word filled in by the button is removed, or the nickname check could not fail in the
    // steps below.
    screen->nickNameTextField()->setText("");

    struct Step {
        std::function<void()> change;
        std::string message;
    };
    // A pasted phone skips the typing filter: the checks read the field as it stands.
    auto phone = [&](const std::string& text) { return [&, text] { child->headTeacherTextField()->setText(text); }; };
    // The order for a parent is child's name, school, class, phone, nickname. The phone steps run
    // with the nickname still empty, so seeing a phone warning proves that this check comes first;
    // once the number is valid the nickname is reported. That number stays in the field and
    // appears in the body sent at the end.
    const std::vector<Step> steps = {
        {[] {}, GGUserInfoViewController::kNoChildName},
        {[&] { type(child->childNameTextField(), "小明"); }, GGUserInfoViewController::kNoChildSchool},
        {[&] { child->didSelectSchool(userInfoSchool("s1", "实验小学")); }, GGUserInfoViewController::kNoChildClass},
        {[&] {
             child->didSelectedClassName("小一(3)班", "1", "3", std::nullopt);
             // The nickname is emptied right before the check, so that with the class now picked
             // it is the next thing missing.
             screen->nickNameTextField()->setText("");
         },
         GGUserInfoViewController::kNoNickname},
        {phone("1381234567"), GGUserInfoViewController::kBadChildPhone},
        {phone("   "), GGUserInfoViewController::kNoChildPhone},
        {phone("13812345678"), GGUserInfoViewController::kNoNickname},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(confirm(), step.message);
    }
    EXPECT_EQ(server.requestCount(), 0u);
    ui::test::tap(screen->parentButtons()[1]);
    // With the child's name known, the button puts it in front of the word: 小明 and 爸爸 make 小明爸爸.
    // The same kind of tap gave the word alone while the name was empty.
    EXPECT_EQ(screen->nickNameTextField()->text(), "小明爸爸");
    ui::test::tap(child->genderButttons()[0]);
    EXPECT_EQ(confirm(), "");
    awaitRequests(1, screen->view());
    ASSERT_EQ(server.requestsTo(kParentPath).size(), 1u);
    // Both id fields of a newly entered child go out as empty strings rather than being left out.
    // The picked grade and index are strings too, as they were handed to the cell.
    EXPECT_EQ(server.requestsTo(kParentPath)[0].json, parseJson(R"({"sex":"0","name":"小明爸爸","student":[
        {"sid":"","name":"小明","sId":"","sex":"1","schoolId":"s1","grade":"1","index":"3",
         "teacherPhone":"13812345678","imageUrl":""}]})"));
}

TEST_F(GGUserInfoViewControllerTest, EachRowsAddressBookButtonOpensThePhonePickerWhoseNumberFillsThatRow) {
    for (const char* user : {kUserInfoTeacher, kUserInfoParent}) {
        SCOPED_TRACE(user);
        open(user);
        // One of the two casts succeeds depending on the role, and the rest of the loop uses
        // whichever is set. The cell itself is kept to compare it with the picker's delegate.
        auto cell = row(0);
        auto classCell = std::dynamic_pointer_cast<GGTeacherInfoCell>(cell);
        auto childCell = std::dynamic_pointer_cast<GGUserInfoCell>(cell);
        ASSERT_TRUE(classCell || childCell);
        ui::test::tap(classCell ? classCell->contactButton() : childCell->contactButton());
        settle();
        auto picker = std::dynamic_pointer_cast<GGSelectPhoneContactViewController>(nav->topViewController());
        ASSERT_NE(picker, nullptr);
        // The delegate is the row whose button was tapped and not the form, so the chosen number
        // reaches that row without an index being passed along.
        ASSERT_EQ(std::dynamic_pointer_cast<ui::TableViewCell>(picker->delegate()), cell);
        picker->delegate()->selectContactPhone("13912345678");
        auto phone = classCell ? classCell->headTeacherTextField() : childCell->headTeacherTextField();
        EXPECT_EQ(phone->text(), "13912345678");
        // The class row hands the number to the form at once; the child row is read on saving.
        if (classCell) {
            EXPECT_EQ(screen->teacherClasses()[0]->headerTeacherPhoneNumber, Value("13912345678"));
        }
    }
}

TEST_F(GGUserInfoViewControllerTest, ARefusedSaveKeepsTheFormAndAnEditedProfilePopsWithoutANewSignIn) {
    // The last argument marks an edit of an existing profile: a successful save then returns to
    // the screen below and reloads, but does not announce a new sign-in.
    open(kUserInfoParent, false, true);
    Heard reload(NOII_RELOAD_USER_INFO), login(NOTI_LOGIN_SUCCESS);
    auto child = std::dynamic_pointer_cast<GGUserInfoCell>(row(0));
    type(child->childNameTextField(), "小明");
    child->didSelectSchool(userInfoSchool("s1", "实验小学"));
    child->didSelectedClassName("小一(3)班", "1", "3", std::nullopt);
    ui::test::tap(screen->parentButtons()[0]);
    EXPECT_EQ(screen->nickNameTextField()->text(), "小明妈妈");

    answer("POST", kParentPath, R"({"code":"30001","desc":"没有找到该班级"})");
    // The returned text is not used here, because it is read before the server has answered; the
    // refusal is looked up in the prompt once the request is through.
    confirm();
    awaitRequests(1, screen->view());
    EXPECT_EQ(widgets::ProgressPrompt::appPrompt()->labelText(), "没有找到该班级");
    EXPECT_EQ(nav->topViewController(), screen);
    // A refused save must not announce anything, which also means that the single reload counted
    // at the end belongs to the second save.
    EXPECT_TRUE(reload.objects.empty());

    answerSaved(kParentPath, R"({"uId":"p1","role":0,"isRegist":1})");
    confirm();
    // The refused request is part of the total, so the repeated save is the second one.
    awaitRequests(2, screen->view());
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_EQ(reload.objects.size(), 1u);
    EXPECT_TRUE(login.objects.empty()) << "the tabs are shown already";
}

// A platform parent's child comes from the server with names and codes that carry direction
// controls and right-to-left letters: the fields and the body sent back hold them as they came,
// never with the marks that isolate them where they are drawn.
TEST_F(GGUserInfoViewControllerTest, APlatformChildsValuesGoBackAsTheyCame) {
    answerSaved(kParentPath, R"({"uId":"p1","role":0,"isRegist":1})");
    open(R"({"uId":"p1","name":"李","role":0,"isZEZ":1,"student":[{"sId":"x1","name":"\u05D3\u05D5\u05D3",
             "school":{"id":"s\u202E1","name":"\u202E实验"},
             "classObj":{"id":"c1","name":"\u05DB\u05D4","grade":"\u202E1","index":"\u20673"}}]})",
         true);
    auto child = std::dynamic_pointer_cast<GGUserInfoCell>(row(0));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->childNameTextField()->text(), "\u05D3\u05D5\u05D3");
    EXPECT_EQ(child->classTextField()->text(), "\u05DB\u05D4");
    // Nobody tapped a parent button, yet the nickname is already the child's name with 爸爸 after
    // it, so the form makes one up from the prefilled child.
    EXPECT_EQ(screen->nickNameTextField()->text(), "\u05D3\u05D5\u05D3爸爸");
    // The prefilled values are enough to pass all the checks, so the body holds what the server
    // sent without anything typed in between.
    EXPECT_EQ(confirm(), "");
    awaitRequests(1, screen->view());
    ASSERT_EQ(server.requestsTo(kParentPath).size(), 1u);
    const Value sent = server.requestsTo(kParentPath)[0].json;
    EXPECT_EQ(sent["name"], Value("\u05D3\u05D5\u05D3爸爸"));
    // The explicit std::size_t selects the array index; a bare 0 is also a null pointer constant
    // and could match an overload taking a key.
    const Value& student = sent["student"][std::size_t{0}];
    EXPECT_EQ(student["name"], Value("\u05D3\u05D5\u05D3"));
    EXPECT_EQ(student["schoolId"], Value("s\u202E1"));
    // The direction control in front of the digit belongs to the value. Dropping it would send a
    // grade other than the one received.
    EXPECT_EQ(student["grade"], Value("\u202E1"));
    EXPECT_EQ(student["index"], Value("\u20673"));
}

TEST_F(GGUserInfoViewControllerTest, PlatformStaffStartFromTheirClassesAndSendNoPhoneWhileTheyStayUnchanged) {
    answerSaved(kTeacherPath, R"({"uId":"t1","role":1,"isRegist":1})");
    // The first class has a phone and the second has none. The form must neither show that phone
    // nor send it back, so the two classes look alike from here on.
    open(R"({"uId":"t1","name":"王","role":1,"isZEZ":1,"subjectCode":"02","subjectName":"数学",
             "school":{"id":"s1","name":"实验小学","type":"1"},
             "classObj":[{"id":"c1","name":"小一(3)班","grade":1,"index":3,"teacherPhone":"13900000000"},
                         {"id":"c2","name":"小二(1)班","grade":2,"index":1}]})",
         true);
    ASSERT_EQ(rows(), 2);
    EXPECT_TRUE(screen->shouldHideTeacherPoneTextField());
    // The form adds 老师 to the stored name, so 王 becomes 王老师 in the field.
    EXPECT_EQ(screen->teacherNameTextField()->text(), "王老师");
    EXPECT_EQ(classRow(0)->classTextField()->text(), "小一(3)班");
    EXPECT_EQ(classRow(0)->headTeacherTextField()->text(), "") << "a platform class never shows its phone";

    // Another school counts as changed data and brings the phone fields back. Choosing the
    // original one again hides them, so the rule compares the current choice with the platform's
    // and does not remember that a change was made.
    screen->didSelectSchool(userInfoSchool("s9", "别的学校"));
    EXPECT_FALSE(screen->shouldHideTeacherPoneTextField());
    screen->didSelectSchool(userInfoSchool("s1", "实验小学"));
    EXPECT_TRUE(screen->shouldHideTeacherPoneTextField());

    // A twelfth digit is refused in a class row.
    auto phoneField = classRow(1)->headTeacherTextField();
    // Twelve digits are typed and the result of the call is not checked, since the last one is
    // meant to be refused. The first eleven remain: 139000000001 becomes 13900000000.
    ui::test::typeText(*phoneField, "139000000001");
    EXPECT_EQ(phoneField->text(), "13900000000");
    // Cleared again so that the save below starts from unchanged classes with no typed phone.
    phoneField->setText("");
    screen->view()->endEditing(true);

    EXPECT_EQ(confirm(), "");
    awaitRequests(1, screen->view());
    ASSERT_EQ(server.requestsTo(kTeacherPath).size(), 1u);
    // Grade and index go back as numbers, just as the platform sent them, whereas classes picked
    // by hand in the tests above travel as strings. Neither entry has a teacherPhone, not even the
    // one whose class came with a number.
    EXPECT_EQ(server.requestsTo(kTeacherPath)[0].json["classObj"],
              parseJson(R"([{"grade":1,"index":3},{"grade":2,"index":1}])"));
}

}  // namespace
