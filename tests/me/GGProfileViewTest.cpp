// The profile header on its own: the parents' count buttons for each family, what the
// count buttons and the call sheet lead to, and the numbers a call may go to.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/GGStudentItem.h"
#include "core/GGUserItem.h"
#include "me/GGProfileView.h"
#include "tests/me/MeFixture.h"
#include "tests/support/WrongKindValues.h"
#include "ui/ActionSheet.h"
#include "ui/Application.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"

namespace {

using namespace me_test;

// Writes each request as a verb and its arguments into one list, so a test can compare what was
// asked, in which order and how often.
struct ProfileViewRecorder : GGProfileViewDelegate {
    bool didClickFollowButtonWithUserId(const std::string& id) override {
        heard.push_back("follow:" + id);
        return true;
    }
    // The number names the parent to invite: the family cases below expect 0 from the father's
    // button and 1 from the mother's.
    bool didClickInviteButtonWithUserGender(int gender) override {
        heard.push_back("invite:" + std::to_string(gender));
        return true;
    }
    bool didclickSendMessageButtonWithUserId(const std::string& id, const std::string& name) override {
        heard.push_back("message:" + id + ":" + name);
        return true;
    }
    std::vector<std::string> heard;
};

// One row of the table: the input is userType and child, the rest is what the header must show and
// ask for.
struct Family {
    const char* name;
    // Decides how a missing parent appears. With 0 the button offers an invitation; with 1 it says
    // that the parent has not come, provided the other parent is there.
    int userType;
    const char* child;  // the student dictionary
    const char* first;
    const char* second;
    ui::Color firstColor;
    ui::Color secondColor;
    // Shorter than two entries when a button asks nothing, as for a parent who has not come.
    std::vector<std::string> taps;  // what tapping first, then second, asks of the page
};

// GoogleTest finds this through the namespace of Family, so the two must stay together. Without it
// a failure would print the raw bytes of the struct.
void PrintTo(const Family& f, std::ostream* os) { *os << f.name; }

// The three colours tell the button states apart: kGrey for a follow count, kLight for a parent
// who has not come, kProfileViewRed for an invitation.
constexpr ui::Color kGrey = ui::Color::rgb255(40, 40, 40);
constexpr ui::Color kLight = ui::Color::rgb255(162, 162, 162);
constexpr ui::Color kProfileViewRed = ui::Color::rgb255(255, 49, 49);

class GGProfileViewFamilyTest : public MeScreenTest, public ::testing::WithParamInterface<Family> {};

TEST_P(GGProfileViewFamilyTest, TheParentButtonsFollowTheFamily) {
    const Family& f = GetParam();
    // The id 20 is also the mother's in OwnMotherOnly, so that row shows the signed-in parent's
    // own button, which still reports "follow:20".
    signIn(R"({"uId":"20","name":"陈静","role":0})");
    auto host = addHostView();
    auto header = GGProfileView::viewFromNib();
    host->addSubview(header);
    auto recorder = std::make_shared<ProfileViewRecorder>();
    header->setDelegate(recorder);
    header->setUserType(f.userType);
    header->setStudent(GGStudentItem::createByParamters(parseJson(f.child)));
    settle();
    EXPECT_EQ(header->firstButton()->titleForState(ui::ControlState::Normal), f.first);
    EXPECT_EQ(header->secondButton()->titleForState(ui::ControlState::Normal), f.second);
    EXPECT_EQ(header->firstButton()->titleColorForState(ui::ControlState::Normal), f.firstColor);
    EXPECT_EQ(header->secondButton()->titleColorForState(ui::ControlState::Normal), f.secondColor);
    // Both actions run in every case, first then second, and taps lists the results in that order.
    // For OtherFatherOnly the first gives "follow:5" and the second adds nothing.
    header->firstButtonAction(nullptr);
    header->secondButtonAction(nullptr);
    EXPECT_EQ(recorder->heard, f.taps);
}

// A parent without "followed" counts as 0, as the father in OtherBoth. With userType 1, "没来" needs
// one parent present: OtherNeither shows "关注0" on both buttons, in kGrey, and tapping them asks
// nothing. The line break at the end of the "没来" titles is part of the expected text. The last
// argument names the tests, so each name must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Families, GGProfileViewFamilyTest,
    ::testing::Values(Family{"OtherFatherOnly",
                             1,
                             R"({"sId":"1","father":{"uId":"5","followed":2}})",
                             "爸爸关注2",
                             "妈妈没来\n",
                             kGrey,
                             kLight,
                             {"follow:5"}},
                      Family{"OtherMotherOnly",
                             1,
                             R"({"sId":"1","mother":{"uId":"6","followed":4}})",
                             "爸爸没来\n",
                             "妈妈关注4",
                             kLight,
                             kGrey,
                             {"follow:6"}},
                      Family{"OtherBoth",
                             1,
                             R"({"sId":"1","father":{"uId":"5"},"mother":{"uId":"6","followed":1}})",
                             "爸爸关注0",
                             "妈妈关注1",
                             kGrey,
                             kGrey,
                             {"follow:5", "follow:6"}},
                      Family{"OtherNeither", 1, R"({"sId":"1"})", "爸爸关注0", "妈妈关注0", kGrey, kGrey, {}},
                      Family{"OwnMotherOnly",
                             0,
                             R"({"sId":"1","mother":{"uId":"20","followed":3}})",
                             "邀请爸爸",
                             "妈妈关注3",
                             kProfileViewRed,
                             kGrey,
                             {"invite:0", "follow:20"}},
                      Family{"OwnNeither",
                             0,
                             R"({"sId":"1"})",
                             "邀请爸爸",
                             "邀请妈妈",
                             kProfileViewRed,
                             kProfileViewRed,
                             {"invite:0", "invite:1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty optional means that no call address is made from the text, so a refused number yields
// nothing instead of a shortened one.
TEST(GGProfileViewTelephone, OnlyAPlainNumberBecomesACallAddress) {
    struct Case {
        std::string number;
        std::optional<std::string> address;
    };
    // Spaces, hyphens and brackets are dropped and a plus sign is percent-encoded: "+86
    // 138-0013-8000" becomes "%2B8613800138000" after the scheme. Other characters, such as ";" or
    // "?", refuse the whole text, since stripping them would dial something other than what was
    // written. "12" and the 22-digit number contain nothing but digits, so it is their length that
    // rules them out.
    const std::vector<Case> cases{
        {"13800138000", "tel://13800138000"},
        {"+86 138-0013-8000", "tel://%2B8613800138000"},
        {"(0571) 8888 6666", "tel://057188886666"},
        {"12", std::nullopt},
        {"", std::nullopt},
        {"138;00", std::nullopt},
        {"13800138000?call=1", std::nullopt},
        {"tel://110", std::nullopt},
        {"1234567890123456789012", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(GGProfileView::telephoneAddress(c.number), c.address) << c.number;
}

class GGProfileViewTest : public MeScreenTest {};

TEST_F(GGProfileViewTest, CallingAParentDialsTheChosenParentsNumber) {
    signIn(R"({"uId":"7","name":"王芳","role":1})");
    // Answers yes for each address, so whether the machine running the test can place calls does
    // not affect the result.
    ui::Application::shared().setCanOpenURLPredicate([](const std::string&) { return true; });
    auto host = addHostView();
    auto header = GGProfileView::viewFromNib();
    host->addSubview(header);
    auto recorder = std::make_shared<ProfileViewRecorder>();
    header->setDelegate(recorder);
    header->setUserType(1);
    // The two numbers differ in their last digit alone, which makes a mix-up of the parents
    // visible in the opened address.
    header->setStudent(GGStudentItem::createByParamters(parseJson(
        R"({"sId":"1","canCalled":1,"father":{"uId":"5","name":"林父","phone":"13900000001"},
            "mother":{"uId":"6","name":"林母","phone":"13900000002"}})")));
    settle();
    ASSERT_FALSE(header->callButton()->isHidden());
    ui::test::tap(header->callButton());
    settle();
    auto sheet = ui::test::topActionSheet();
    ASSERT_TRUE(sheet);
    // The father comes first among the sheet's choices and the mother second, hence the offset of
    // 1.
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->firstOtherButtonIndex() + 1), "联系妈妈");
    ASSERT_TRUE(ui::test::pressAlertButton("联系妈妈"));
    settle();
    // Must stop the test here when nothing was opened, because back() on an empty list is
    // undefined.
    ASSERT_FALSE(ui::Application::shared().openedURLs().empty());
    EXPECT_EQ(ui::Application::shared().openedURLs().back(), "tel://13900000002");

    ui::test::tap(header->sendMessageButton());
    settle();
    ASSERT_TRUE(ui::test::pressAlertButton("发私信给爸爸"));
    settle();
    // Holds the message and nothing else: the call made earlier went to the application as an
    // address and did not pass through the delegate.
    EXPECT_EQ(recorder->heard, std::vector<std::string>{"message:5:林父"});
}

TEST_F(GGProfileViewTest, TheMessagesButtonCountsUnreadMessages) {
    auto header = GGProfileView::viewFromNib();
    // A count of -1 reads like 0 and gives the plain title; 3 puts the number into it. The same
    // header takes all three in turn, so each title replaces the one before.
    for (const auto& [count, title] :
         std::vector<std::pair<long long, std::string>>{{-1, "我的消息"}, {0, "我的消息"}, {3, "3条新消息"}}) {
        header->changeMessStringToCount(count);
        EXPECT_EQ(header->messageButton()->titleForState(ui::ControlState::Normal), title);
    }
}

// A teacher's nickname, name, remark or company of the wrong kind is a missing one: the header
// shows the name where the nickname is missing, and nothing where both are.
TEST_F(GGProfileViewTest, TextsOfTheWrongKindShowAsMissing) {
    signIn(R"({"uId":"7","name":"王芳","role":1})");
    for (const auto& [kind, wrong] : tolvane::test::wrongKindTexts()) {
        SCOPED_TRACE(kind);
        // Each kind gets its own host and header, so text left by an earlier round cannot hide or
        // cause a failure.
        auto host = addHostView();
        auto header = GGProfileView::viewFromNib();
        host->addSubview(header);
        header->setUserType(1);
        // With the nickname unusable the label falls back to the name, and role 1 adds the title:
        // "周" becomes "周老师".
        header->setTeacher(GGUserItem::createByParamters(Value{{"uId", "9"},
                                                               {"name", "周"},
                                                               {"role", 1},
                                                               {"nickName", wrong},
                                                               {"remark", wrong},
                                                               {"compName", wrong},
                                                               {"isCanCall", 1}}));
        settle();
        EXPECT_EQ(header->nameLabel()->text(), "周老师");
        // Looks through the texts shown in the header, so a bad remark or company is caught
        // without naming its label.
        tolvane::test::expectNoWrongKindShown(ui::test::shownTexts(header));

        // Reuses the header that just showed "周老师". With neither name nor nickname the label must
        // become empty, not keep the previous teacher's text.
        header->setTeacher(GGUserItem::createByParamters(Value{{"uId", "9"}, {"name", wrong}, {"role", 0}}));
        settle();
        EXPECT_EQ(header->nameLabel()->text(), "");
        tolvane::test::expectNoWrongKindShown(ui::test::shownTexts(header));
        host->removeFromSuperview();
    }
}

}  // namespace
