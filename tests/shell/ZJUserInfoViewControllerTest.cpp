// The profile completion as the login and registration push it, against the stub server:
// the checks of both forms in their order, the body, the avatar upload before the save,
// the session stored and the sign-in finished a second after the success prompt, and the
// form filled from the current user after the outside platform's sign-in.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/NotificationNames.h"
#include "core/SessionStore.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "kit/QVPromt.h"
#include "kit/ZJPickerView.h"
#include "services/Geocoder.h"
#include "services/LocationManager.h"
#include "shell/GGChooseCityViewController.h"
#include "shell/ZJLaunchProgress+Location.h"
#include "shell/ZJLaunchProgress.h"
#include "shell/ZJUserInfoViewController.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/StubServer.h"
#include "ui/Application.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::Value;
using tolvane::test::RecordedRequest;
using tolvane::test::StubReply;

// Takes the profile form through its checks, the optional avatar upload and the save against a
// stub server, and records the notifications that finish the sign-in. open() sets the form's kind
// and pushes it, pick() and fillParent() fill it in, and waitForSave() follows the requests after
// the confirm button is tapped. With a photo the order is upload, short pause, save; without one
// the save goes out directly. The fixture's list of posted names shows both whether and in which
// order the notifications came.
constexpr const char* kSetInfo = "/user/setInfo.do";
constexpr const char* kUserInfoUpload = "/image/upload.do";

// Serves both as the answer to the save and as the answer to a request for the user's own profile,
// so the two agree on the user and the token.
Value savedReply() {
    return Value{{"code", "00000"},
                 {"desc", ""},
                 {"user", Value{{"uId", "u7"}, {"nickName", "小鱼"}, {"isRegist", "1"}, {"role", 0}}},
                 {"accessToken", "tok-7"}};
}

class ZJUserInfoViewControllerTest : public tolvane::test::AppScreenTest {
  protected:
    // The observers are registered before any form opens, so a notification posted too early is
    // caught as well. The tokens are kept in a member for the fixture's lifetime, and the names
    // are appended in the order they arrive.
    ZJUserInfoViewControllerTest() {
        tolvane::test::useServerBase(server.baseUrl());
        server.on("GET", "/user/myInfo.do", StubReply::json(savedReply()));
        for (const char* name : {NOII_RELOAD_USER_INFO, NOTI_LOGIN_SUCCESS}) {
            observers.push_back(foundation::NotificationCenter::defaultCenter().addObserver(
                name, [this](const foundation::Notification& n) { posted.push_back(n.name); }));
        }
        // The login screen below hides the bar as this screen does.
        nav = showInNavigation(ui::make<QVViewController>());
    }

    // Both flags are set before the push, because the form's rows and texts depend on them when it
    // is shown.
    void open(bool isTeacher, bool isFromZEZ = false) {
        screen = QVViewController::controller<ZJUserInfoViewController>();
        screen->setIsTeacher(isTeacher);
        screen->setIsFromZEZ(isFromZEZ);
        push(nav, screen);
    }
    // Picks the row titled `title` in the sheet the tapped field opened.
    void pick(const std::shared_ptr<QVTextField>& field, const std::string& title) {
        // Looks the row up by its title instead of a fixed index, then turns the wheel and
        // confirms as a user would.
        ui::test::tap(field);
        settle();
        auto picker = ui::test::findFrontMost<ZJPickerView>();
        ASSERT_NE(picker, nullptr);
        const Value& rows = picker->dataArray();
        for (std::size_t i = 0; i < rows.count(); ++i) {
            if (rows[i].as<ZJPickerItem>()->itemTitle() == title) {
                picker->pickerWheel()->selectRow(static_cast<int>(i), 0, false);
                picker->didClickComfirmAction();
                settle();
                return;
            }
        }
        // Reached only when no title matched. FAIL ends this helper alone, so the calling test
        // runs on with the field unset.
        FAIL() << "no row " << title;
    }
    // Leaves a parent form that passes every check. The choices reappear in the save's body: the
    // mother's button as sex 1 and 小二 as grade 2. The city is handed straight to the chooser's
    // callback, without opening the city screen.
    void fillParent() {
        ui::test::tap(screen->userStatusMomBtn());
        ASSERT_TRUE(ui::test::typeText(*screen->nicknameTextField()->textField(), "小鱼"));
        screen->didSelectedCityWithName("杭州");
        pick(screen->gradeTextField(), "小二");
    }
    // Joins title and detail with a bar, as in "温馨提示|您还没有选择身份哦"; a prompt without details gives
    // its title alone, and no visible prompt gives an empty string.
    std::string promptText() const {
        auto hud = screen->promt() ? screen->promt()->hud() : nullptr;
        if (!hud || !hud->isVisible()) return {};
        return hud->labelText() + (hud->detailsLabelText().empty() ? "" : "|" + hud->detailsLabelText());
    }
    // The save follows an upload a tenth of a second later.
    void waitForSave() {
        ASSERT_TRUE(pump([&] { return !screen->isRequesting(); }));
        // After an upload no save has been sent yet, so time moves just past the 0.1 s pause.
        // Without a photo the save is already recorded and time must stay put: an extra 0.11 s
        // would turn a later step of 0.9 s into 1.01 s, past the one second delay being tested.
        if (server.requestsTo(kSetInfo).empty()) advance(0.11);
        // Waits for the save to reach the server and for its reply to be handled, since the
        // request alone says nothing about the stored session.
        ASSERT_TRUE(pump([&] { return !server.requestsTo(kSetInfo).empty() && !screen->isRequesting(); }));
        drain();
    }

    tolvane::test::StubServer server;
    std::shared_ptr<QVNavigationController> nav;
    std::shared_ptr<ZJUserInfoViewController> screen;
    std::vector<foundation::ObserverToken> observers;
    std::vector<std::string> posted;
};

// The steps run on one screen and add up: each fills one more field and expects the message for
// the next gap. Both lists stop with a field still empty, because a complete form would be sent.
TEST_F(ZJUserInfoViewControllerTest, EachFormChecksItsFieldsInOrderAndStopsAtTheFirstGap) {
    struct Step {
        std::function<void()> fill;
        const char* message;
    };
    auto nickname = [this] {
        ASSERT_TRUE(ui::test::typeText(*screen->nicknameTextField()->textField(), "小鱼"));
        screen->view()->endEditing(true);
    };
    auto city = [this] { screen->didSelectedCityWithName("杭州"); };
    auto grade = [this] { pick(screen->gradeTextField(), "初一"); };
    const std::vector<Step> parent = {
        {[] {}, "您还没有选择身份哦"},
        {[this] { ui::test::tap(screen->userStatusDadBtn()); }, "您还没有选择昵称哦"},
        {nickname, "您还没有选择地区哦"},
        {city, "您还没有选择年级哦"},
    };
    // Staff have no identity step, and a subject is asked for after the grade.
    const std::vector<Step> teacher = {
        {[] {}, "您还没有选择昵称哦"},
        {nickname, "您还没有选择地区哦"},
        {city, "您还没有选择年级哦"},
        {grade, "您还没有选择科目哦"},
    };
    for (bool isTeacher : {false, true}) {
        SCOPED_TRACE(isTeacher ? "teacher" : "parent");
        open(isTeacher);
        for (const Step& step : isTeacher ? teacher : parent) {
            step.fill();
            ui::test::tap(screen->comfirmBtn());
            EXPECT_EQ(promptText(), std::string("温馨提示|") + step.message);
            advance(2.1);  // the prompt goes and lets taps through again
        }
        drain();
        // The requests are never cleared between the two forms, so this covers all the taps made
        // so far.
        EXPECT_EQ(server.requestCount(), 0u);
        settle();
    }
}

TEST_F(ZJUserInfoViewControllerTest, AParentWithoutAPhotoSavesAtOnceAndFinishesTheSignInASecondLater) {
    server.on("POST", kSetInfo, StubReply::json(savedReply()));
    open(false);
    EXPECT_EQ(screen->uploadHeaderLabel()->text(), "上传头像");
    EXPECT_FALSE(screen->userStatusView()->isHidden());
    // The cast gives both sides the same pointer type; what is compared is the identity of the
    // view.
    EXPECT_EQ(screen->userStatusView()->superview(), std::static_pointer_cast<ui::View>(screen->scrollView()));
    snapshot("shell_user_info_parent");

    fillParent();
    ui::test::tap(screen->comfirmBtn());
    waitForSave();
    EXPECT_TRUE(server.requestsTo(kUserInfoUpload).empty());
    // No photo and no subject were given, so the body carries neither imageUrl nor subjectCode.
    EXPECT_EQ(server.requestsTo(kSetInfo).front().json,
              (Value{{"grade", 2}, {"cityName", "杭州"}, {"nickName", "小鱼"}, {"sex", 1}}));
    EXPECT_EQ(promptText(), "提交成功");
    EXPECT_EQ(SessionStore::accessToken(), "tok-7");
    EXPECT_EQ(SessionStore::storedUser()["uId"], Value("u7"));
    EXPECT_TRUE(posted.empty());
    // 0.9 s is still short of the delay, and the 0.11 s below brings the total to 1.01 s. Checking
    // on both sides pins the delay to about one second.
    advance(0.9);
    EXPECT_TRUE(posted.empty());
    advance(0.11);
    // The comparison includes the order: the reload of the user is posted before the login
    // success.
    EXPECT_EQ(posted, (std::vector<std::string>{NOII_RELOAD_USER_INFO, NOTI_LOGIN_SUCCESS}));
}

TEST_F(ZJUserInfoViewControllerTest, ATeachersPhotoIsCroppedSquareAndUploadedBeforeTheSave) {
    server.on("POST", kUserInfoUpload,
              StubReply::json(Value{{"code", "00000"}, {"desc", ""}, {"image", Value{{"url", "up/1.jpg"}}}}));
    server.on("POST", kSetInfo, StubReply::json(savedReply()));
    open(true);
    EXPECT_EQ(screen->uploadHeaderLabel()->text(), "您的头像");
    EXPECT_EQ(screen->userStatusView()->superview(), nullptr) << "no identity row for staff";
    ASSERT_TRUE(ui::test::typeText(*screen->nicknameTextField()->textField(), "王老师"));
    screen->didSelectedCityWithName("宁波");
    pick(screen->gradeTextField(), "高三");
    pick(screen->classTextField(), "信息技术");
    EXPECT_EQ(screen->classTextField()->text(), "信息技术");
    snapshot("shell_user_info_teacher");

    screen->weakImagePickerControllerBySourceType(services::ImagePickerSourceType::PhotoLibrary);
    settle();
    ASSERT_NE(screen->imagePickerController(), nullptr);
    // A picked photo 300 x 400 (without editing: the original comes back).
    screen->imagePickerController()->setAllowsEditing(false);
    screen->imagePickerController()->pickImage(ui::Image::filled({300, 400}, ui::Color::rgb255(200, 40, 40)));
    settle();
    // Stops here if the picked photo did not reach the form, since the save would then go out
    // without an upload.
    ASSERT_EQ(screen->photoImags().size(), 1u);

    ui::test::tap(screen->comfirmBtn());
    waitForSave();
    const auto uploads = server.requestsTo(kUserInfoUpload);
    // The counts are asserted, not merely expected, because the lines below index into both lists.
    ASSERT_EQ(uploads.size(), 1u);
    ASSERT_EQ(uploads[0].parts.size(), 2u);
    EXPECT_EQ(uploads[0].parts[0].name, "type");
    EXPECT_EQ(uploads[0].parts[0].bytes, "1");
    EXPECT_EQ(uploads[0].parts[1].name, "image");
    EXPECT_EQ(uploads[0].parts[1].fileName, std::optional<std::string>("picture.jpg"));
    const auto& bytes = uploads[0].parts[1].bytes;
    const ui::Image sent = ui::Image::fromData(foundation::Bytes(bytes.begin(), bytes.end()));
    // The 300 x 400 photo is cut to its shorter side, and the uploaded bytes are decoded again to
    // measure what was really sent.
    EXPECT_EQ(sent.size(), (ui::Size{300, 300}));
    // 高三 is sent as the number 12 and the subject as the text "17". The imageUrl is the address
    // from the upload's reply, passed on unchanged, and there is no sex because staff have no
    // identity row.
    EXPECT_EQ(server.requestsTo(kSetInfo).front().json, (Value{{"grade", 12},
                                                               {"cityName", "宁波"},
                                                               {"nickName", "王老师"},
                                                               {"subjectCode", "17"},
                                                               {"imageUrl", "up/1.jpg"}}));
}

TEST_F(ZJUserInfoViewControllerTest, AnUploadWithoutAnAddressStopsWithAnError) {
    server.on("POST", kUserInfoUpload, StubReply::json(Value{{"code", "00000"}, {"desc", ""}}));
    open(false);
    fillParent();
    // Sets the photo directly, as the picker plays no part in this case.
    screen->setPhotoImags({ui::Image::filled({40, 40}, ui::Color::white())});
    ui::test::tap(screen->comfirmBtn());
    // waitForSave() would not do here, as it fails when no save arrives. This waits for the upload
    // alone to be answered.
    ASSERT_TRUE(pump([&] { return !server.requestsTo(kUserInfoUpload).empty() && !screen->isRequesting(); }));
    drain();
    // Twice the pause between upload and save, so a save that had been scheduled anyway would show
    // up in the next check.
    advance(0.2);
    EXPECT_TRUE(server.requestsTo(kSetInfo).empty());
    EXPECT_EQ(promptText(), ZJUserInfoViewController::kUploadFailedTitle);
    EXPECT_TRUE(posted.empty());
}

TEST_F(ZJUserInfoViewControllerTest, ThePickersOfferTheirFixedRows) {
    const Value grades = ZJUserInfoViewController::getGradesDataSource();
    ASSERT_EQ(grades.count(), 13u);
    EXPECT_EQ(grades[0].as<ZJPickerItem>()->itemTitle(), "幼儿园");
    EXPECT_EQ(grades[0].as<ZJPickerItem>()->itemValue(), Value(-1));
    EXPECT_EQ(grades[12].as<ZJPickerItem>()->itemTitle(), "高三");
    const Value subjects = ZJUserInfoViewController::getClassesDataSoaurce();
    ASSERT_EQ(subjects.count(), 19u);
    // Subject codes are two-digit text counted from one, so index 0 is "01" and index 18 is "19";
    // as numbers they would lose the leading zero. Grades are numbers.
    EXPECT_EQ(subjects[0].as<ZJPickerItem>()->itemValue(), Value("01"));
    EXPECT_EQ(subjects[18].as<ZJPickerItem>()->itemTitle(), "日语");
    EXPECT_EQ(subjects[18].as<ZJPickerItem>()->itemValue(), Value("19"));
    // The dictionary is keyed by the grade number written as text, and also names kindergarten
    // levels below the picker's single 幼儿园 row, whose value is -1.
    EXPECT_EQ(ZJUserInfoViewController::getGradeDictionary()["-7"], Value("幼儿园托儿班"));
}

TEST_F(ZJUserInfoViewControllerTest, AfterThePlatformSignInTheFormIsFilledFromTheUserAndBackDismisses) {
    // The user is stored before the form is created, so it is there when the form first appears
    // and fills itself.
    foundation::UserDefaults::standard().setObject(SessionStore::kCurrentUserKey,
                                                   Value{{"uId", "u9"},
                                                         {"nickName", "周妈妈"},
                                                         {"cityName", "温州"},
                                                         {"grades", foundation::Array{Value(-3)}},
                                                         {"sex", 1},
                                                         {"role", 0}});
    auto modal = ui::make<QVNavigationController>(QVViewController::controller<ZJUserInfoViewController>());
    screen = std::dynamic_pointer_cast<ZJUserInfoViewController>(modal->topViewController());
    screen->setIsFromZEZ(true);
    present(modal, nav);
    // The grade comes from the user's grades list: its entry -3 is shown by name, while grade()
    // keeps the number for the save.
    EXPECT_EQ(screen->gradeTextField()->text(), "幼儿园大班");
    EXPECT_EQ(screen->grade(), Value(-3));
    EXPECT_EQ(screen->positionTextField()->text(), "温州");
    EXPECT_TRUE(screen->userStatusMomBtn()->isSelected());

    // A chosen city survives the next showing; the rest is filled again.
    screen->didSelectedCityWithName("丽水");
    screen->nicknameTextField()->setText("别的");
    // Called by hand to stand for the form being shown again, for instance after the user comes
    // back from another screen.
    screen->willAppear();
    EXPECT_EQ(screen->positionTextField()->text(), "丽水");
    EXPECT_NE(screen->nicknameTextField()->text(), "别的");

    // Here the form is the root of a presented stack with nothing beneath it to pop to, so going
    // back has to dismiss the whole stack.
    screen->didBackAction();
    settle();
    EXPECT_EQ(nav->presentedViewController(), nullptr);
}

}  // namespace
