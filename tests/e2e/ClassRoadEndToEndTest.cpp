// The class road against the sample server, as its people walk it: the teacher whose class
// waits, the school's staff told of it in their messages who confirm it, and a mother whose
// new child brings her class to the campus.
#include <gtest/gtest.h>

#include <algorithm>

#include "Server.h"
#include "campus/GGCircleViewController.h"
#include "campus/ZJNoneClassView.h"
#include "common/GGMenuView.h"
#include "core/GGSchoolItem.h"
#include "foundation/Json.h"
#include "me/GGMessageNew.h"
#include "me/GGMessageViewController.h"
#include "me/GGModifyProfileViewController.h"
#include "me/GGMyViewController.h"
#include "me/GGProfileView.h"
#include "me/GGSetupViewController.h"
#include "me/ZJAddChildViewController.h"
#include "shell/ZJIntroMainView.h"
#include "tests/e2e/EndToEndFixture.h"
#include "ui/Label.h"
#include "ui/NavigationItem.h"
#include "ui/TextField.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::Value;

constexpr const char* kClassRoadCounsellor = "13800000005";
constexpr const char* kClassRoadPrincipal = "13800000001";

class ClassRoadEndToEndTest : public tolvane::test::EndToEndTest {
  protected:
    void logIn(const std::string& phone) {
        launch();
        EndToEndTest::logIn(phone, tolvane::test::kDemoPassword);
        ASSERT_TRUE(waitFor(tabsShown)) << ::testing::PrintToString(ui::test::shownTexts());
    }
    static std::shared_ptr<GGCircleViewController> campus() {
        return std::dynamic_pointer_cast<GGCircleViewController>(ui::test::visibleViewController());
    }
    // On the demo teacher's campus, its question put away, her waiting 初一(5)班 chosen from
    // the title's menu.
    void chooseWaitingClass(std::shared_ptr<GGCircleViewController>& feed) {
        ASSERT_TRUE(ui::test::tapTab(0));
        ASSERT_TRUE(waitFor([] { return ui::test::topAlert() != nullptr; }));
        ui::test::pressAlertButton("取消");
        feed = settledCampus();
        ASSERT_TRUE(feed);
        ui::test::tap(std::static_pointer_cast<ui::View>(feed->navigationItem()->titleView()));
        ASSERT_TRUE(waitFor([&] { return feed->menuView() && !feed->menuView()->isHidden(); }));
        const auto& entries = feed->menuArray();
        auto waiting = std::find_if(entries.begin(), entries.end(),
                                    [](const auto& e) { return e->typeName.description() == "初一(5)班"; });
        ASSERT_NE(waiting, entries.end());
        ASSERT_TRUE(
            ui::test::selectRow(*feed->menuView()->menuTableView(), {0, static_cast<int>(waiting - entries.begin())}));
    }
    // From the me tab, the teacher's own page loaded: its message button opens 消息, its
    // messages in.
    void openMessages(std::shared_ptr<GGMessageViewController>& list) {
        ASSERT_TRUE(ui::test::tapTab(2));
        std::shared_ptr<GGMyViewController> page;
        ASSERT_TRUE(waitFor([&] {
            page = std::dynamic_pointer_cast<GGMyViewController>(ui::test::visibleViewController());
            return page && page->teacher() && idle();
        }));
        ui::test::tap(page->hasStudentsProfile()->messageButton());
        ASSERT_TRUE(waitFor([&] {
            list = std::dynamic_pointer_cast<GGMessageViewController>(ui::test::visibleViewController());
            return list && !list->messages().empty() && idle();
        })) << ::testing::PrintToString(ui::test::shownTexts());
    }
    // The campus shown, its menu built and no page on its way.
    std::shared_ptr<GGCircleViewController> settledCampus() {
        std::shared_ptr<GGCircleViewController> feed;
        EXPECT_TRUE(waitFor([&] {
            feed = campus();
            return feed && feed->statusType() && !feed->tableView()->headerView()->isLoading() && idle();
        })) << ::testing::PrintToString(ui::test::shownTexts());
        return feed;
    }
    static bool prompted(const std::string& text) {
        const auto& log = widgets::ProgressPrompt::appPromptLog();
        return std::any_of(log.begin(), log.end(), [&](const auto& p) { return p.text == text; });
    }
    // What another person's device does: signs in and sends one request with that session.
    Value callAs(const std::string& phone, const std::string& path, const Value& parameters) {
        auto send = [&](const std::string& to, const Value& params, const std::string& token) {
            net::HttpRequest request;
            request.method = "POST";
            request.url = server->baseUrl() + to;
            request.parameters = params;
            if (!token.empty()) request.headers.push_back({"accessToken", token});
            return tolvane::test::sendAndWait(std::move(request),
                                              [this](const std::function<bool()>& done) { return pump(done); });
        };
        const Value login = send("user/login.do",
                                 Value{{"phone", Value(phone)},
                                       {"password", Value(tolvane::test::kDemoPassword)},
                                       {"imei", Value("other-device")},
                                       {"source", Value(1)}},
                                 "");
        return send(path, parameters, login["accessToken"].description());
    }
    std::string schoolId() {
        for (auto& school : server->store().all("school")) return school.value("id", "");
        return "";
    }
};

// The demo teacher looks at her waiting 初一(5)班: its steps, and no word of the server's that
// she is not one of its members. The counsellor confirms it on her own phone; the teacher goes to
// 我的 and back, and her campus shows the class open under the same title.
TEST_F(ClassRoadEndToEndTest, TheTeachersWaitingClassShowsOpenOnHerCampusOnceTheSchoolConfirmsIt) {
    logIn(tolvane::test::kDemoTeacherPhone);
    std::shared_ptr<GGCircleViewController> feed;
    ASSERT_NO_FATAL_FAILURE(chooseWaitingClass(feed));
    ASSERT_TRUE(waitFor([&] {
        return feed->titleLabel()->text() == "初一(5)班" && feed->liuchengImageView() &&
               !feed->tableView()->headerView()->isLoading();
    })) << ::testing::PrintToString(ui::test::shownTexts());
    pump([] { return false; }, 0.3);
    EXPECT_FALSE(prompted("您不是该班级的成员")) << "nothing over the steps of her own class";

    const Value confirmed = callAs(kClassRoadCounsellor, "user/class/valid.do",
                                   Value{{"schoolId", Value(schoolId())},
                                         {"grade", Value("7")},
                                         {"index", Value("5")},
                                         {"teacherPhone", Value(tolvane::test::kWaitingClassPhone)}});
    ASSERT_EQ(confirmed["flag"].integerValue(), 1) << foundation::toJson(confirmed).value_or("");

    ASSERT_TRUE(ui::test::tapTab(2));
    ASSERT_TRUE(waitFor(
        [] { return std::dynamic_pointer_cast<GGMyViewController>(ui::test::visibleViewController()) != nullptr; }));
    ASSERT_TRUE(ui::test::tapTab(0));
    ASSERT_TRUE(waitFor([&] {
        return campus() == feed && !feed->liuchengImageView() && feed->topicSection() == 1 &&
               !feed->tableView()->headerView()->isLoading();
    })) << ::testing::PrintToString(ui::test::shownTexts());
    EXPECT_EQ(feed->titleLabel()->text(), "初一(5)班");
    EXPECT_EQ(feed->statusType()->classObj->isJoined.integerValue(), 1);
    EXPECT_FALSE(ui::test::isTextShown("马上邀请"));
}

// The demo teacher looks at the steps of her waiting 初一(5)班 and logs out; on the same phone the
// counsellor, who holds a class (she confirmed 初一(5)班 on her own phone), logs in. Her campus has
// no feed of her own: it says what she does here, and the teacher's steps are gone with the
// teacher, neither on her campus nor under its words after she goes to 我的 and back.
TEST_F(ClassRoadEndToEndTest, TheStepsOfTheLastAccountsWaitingClassLeaveWithItsLogOut) {
    logIn(tolvane::test::kDemoTeacherPhone);
    std::shared_ptr<GGCircleViewController> feed;
    ASSERT_NO_FATAL_FAILURE(chooseWaitingClass(feed));
    ASSERT_TRUE(waitFor([&] { return feed->liuchengImageView() && !feed->tableView()->headerView()->isLoading(); }));

    const Value confirmed = callAs(kClassRoadCounsellor, "user/class/valid.do",
                                   Value{{"schoolId", Value(schoolId())},
                                         {"grade", Value("7")},
                                         {"index", Value("5")},
                                         {"teacherPhone", Value(tolvane::test::kWaitingClassPhone)}});
    ASSERT_EQ(confirmed["flag"].integerValue(), 1) << foundation::toJson(confirmed).value_or("");

    ASSERT_TRUE(ui::test::tapTab(2));
    std::shared_ptr<GGMyViewController> page;
    ASSERT_TRUE(waitFor([&] {
        page = std::dynamic_pointer_cast<GGMyViewController>(ui::test::visibleViewController());
        return page && idle();
    }));
    page->pushSetupController();
    ASSERT_TRUE(waitFor([] { return ui::test::findByText("退出登录") != nullptr; }));
    ui::test::tap(ui::test::findByText("退出登录"));
    ASSERT_TRUE(waitFor([] { return ui::test::topAlert() != nullptr; }));
    ASSERT_TRUE(ui::test::pressAlertButton("退出"));
    ASSERT_TRUE(waitFor([] { return ui::test::find<ZJIntroMainView>() != nullptr && !tabsShown(); }));

    EndToEndTest::logIn(kClassRoadCounsellor, tolvane::test::kDemoPassword);
    ASSERT_TRUE(waitFor(tabsShown));
    auto stepsShown = [](const std::shared_ptr<GGCircleViewController>& campus) {
        auto steps = campus->liuchengImageView();
        return steps && steps->superview() != nullptr;
    };
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit == 0 ? "on her log-in" : "back from 我的");
        ASSERT_TRUE(ui::test::tapTab(0));
        std::shared_ptr<GGCircleViewController> mine;
        ASSERT_TRUE(waitFor([&] {
            mine = campus();
            return mine && idle() && ui::test::isTextShown(GGCircleViewController::kCounsellorCampusText);
        })) << ::testing::PrintToString(ui::test::shownTexts());
        EXPECT_FALSE(stepsShown(mine)) << "the teacher's steps left with her";
        EXPECT_FALSE(ui::test::isTextShown("马上邀请"));
        ASSERT_TRUE(ui::test::tapTab(2));
        ASSERT_TRUE(waitFor([] {
            return std::dynamic_pointer_cast<GGMyViewController>(ui::test::visibleViewController()) != nullptr;
        }));
    }
}

// The school's staff who confirm classes find the waiting 初一(5)班 in 消息, and its notice opens
// their profile editor. The counsellor, whose campus has no feed of her own and tells her what
// she does here, confirms the class there with its head teacher's phone.
TEST_F(ClassRoadEndToEndTest, TheStaffsNoticeOfAWaitingClassOpensWhereTheCounsellorConfirmsIt) {
    logIn(kClassRoadCounsellor);
    ASSERT_TRUE(ui::test::tapTab(0));
    std::shared_ptr<GGCircleViewController> feed;
    ASSERT_TRUE(waitFor([&] {
        feed = campus();
        return feed && feed->noneClassView() && feed->noneClassView()->superview() && idle();
    })) << ::testing::PrintToString(ui::test::shownTexts());
    EXPECT_TRUE(ui::test::isTextShown(GGCircleViewController::kNoClassCounsellorText));
    EXPECT_FALSE(feed->statusType()) << "no feed of her own";
    EXPECT_TRUE(feed->menuArray().empty());

    std::shared_ptr<GGMessageViewController> list;
    ASSERT_NO_FATAL_FAILURE(openMessages(list));
    const auto& messages = list->messages();
    auto notice = std::find_if(messages.begin(), messages.end(), [](const auto& m) {
        return m->messageContent.description().find("李老师新建的初一(5)班等待学校确认") != std::string::npos;
    });
    ASSERT_NE(notice, messages.end());
    EXPECT_TRUE(ui::test::isTextShown((*notice)->messageContent.description()))
        << ::testing::PrintToString(ui::test::shownTexts());
    ASSERT_TRUE(ui::test::selectRow(*list->tableView(), {0, static_cast<int>(notice - messages.begin())}));
    std::shared_ptr<GGModifyProfileViewController> editor;
    ASSERT_TRUE(waitFor([&] {
        editor = std::dynamic_pointer_cast<GGModifyProfileViewController>(ui::test::visibleViewController());
        return editor && idle();
    })) << "the notice opens where she confirms the class";

    ASSERT_NO_FATAL_FAILURE(confirmWaitingClass(editor));
}

// The principal has the same notice, and it opens her profile editor too.
TEST_F(ClassRoadEndToEndTest, ThePrincipalsNoticeOfAWaitingClassOpensHerProfileEditor) {
    logIn(kClassRoadPrincipal);
    std::shared_ptr<GGMessageViewController> list;
    ASSERT_NO_FATAL_FAILURE(openMessages(list));
    const auto& messages = list->messages();
    auto notice = std::find_if(messages.begin(), messages.end(), [](const auto& m) {
        return m->messageContent.description().find("初一(5)班等待学校确认") != std::string::npos;
    });
    ASSERT_NE(notice, messages.end());
    ASSERT_TRUE(ui::test::selectRow(*list->tableView(), {0, static_cast<int>(notice - messages.begin())}));
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<GGModifyProfileViewController>(ui::test::visibleViewController()) && idle();
    })) << ::testing::PrintToString(ui::test::shownTexts());
}

// 吴妈妈 has no child yet: her campus asks her to join her child's class. She adds her child to
// 初一(3)班 with its head teacher's phone, and back on the campus her class shows at once, its
// title and its rows, with no switch of tabs.
TEST_F(ClassRoadEndToEndTest, AMotherWhoAddsHerChildSeesTheClassOnHerCampusAtOnce) {
    logIn("13900000005");
    ASSERT_TRUE(ui::test::tapTab(0));
    std::shared_ptr<GGCircleViewController> feed;
    ASSERT_TRUE(waitFor([&] {
        feed = campus();
        return feed && feed->noneClassView() && feed->noneClassView()->superview() && idle();
    })) << ::testing::PrintToString(ui::test::shownTexts());
    ui::test::tap(feed->noneClassView()->addClassBtn());
    std::shared_ptr<ZJAddChildViewController> form;
    ASSERT_TRUE(waitFor([&] {
        form = std::dynamic_pointer_cast<ZJAddChildViewController>(ui::test::visibleViewController());
        return form != nullptr;
    }));
    ASSERT_TRUE(ui::test::typeText(*form->nameTextFiled(), "吴小雨"));
    form->didSelectSchool(GGSchoolItem::createByParamters(
        Value{{"id", Value(schoolId())}, {"name", Value("翎川实验学校")}, {"type", Value("12")}}));
    form->didSelectedClassName("初一(3)班", "7", "3", std::nullopt);
    ASSERT_TRUE(ui::test::typeText(*form->phoneText(), "13800000002"));
    form->view()->endEditing(true);
    ui::test::tap(form->submitButton());

    ASSERT_TRUE(waitFor([&] {
        return campus() == feed && feed->titleLabel()->text() == "初一(3)班" && !feed->topics().empty() &&
               !feed->tableView()->headerView()->isLoading();
    })) << ::testing::PrintToString(ui::test::shownTexts());
    EXPECT_FALSE(feed->noneClassView()->superview());
    EXPECT_TRUE(ui::test::isTextShown(feed->topics().front()->topicTitle.description()))
        << ::testing::PrintToString(ui::test::shownTexts());
}

}  // namespace
