// The real client against the real sample server: the demo teacher signs in, opens the
// campus tab and reads the seeded topics of the class; the page is kept for the next start.
#include <gtest/gtest.h>

#include "Server.h"
#include "campus/GGCircleViewController.h"
#include "core/SessionStore.h"
#include "core/TbTopic.h"
#include "foundation/Json.h"
#include "kit/QVTabBarController.h"
#include "services/StoreVersionChecker.h"
#include "shell/GGAppDelegate.h"
#include "shell/ZJIntroMainView.h"
#include "shell/ZJIntroViewController.h"
#include "shell/ZJLaunchProgress.h"
#include "tests/e2e/EndToEndFixture.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/TestFixture.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/TextField.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"

namespace {

using foundation::Value;

constexpr const char* kTeacherPhone = "13800000003";
constexpr const char* kPassword = "demo1234";

class CampusEndToEndTest : public tolvane::test::EndToEndTest {
  protected:
    bool waitFor(const std::function<bool()>& done) {
        return pumpWithBackground([&] {
            ui::test::finishAnimations();
            return done();
        });
    }
};

TEST_F(CampusEndToEndTest, TheDemoTeacherReadsTheSeededTopicsOfTheClass) {
    launch();
    logIn(kTeacherPhone, kPassword);
    ASSERT_TRUE(waitFor(tabsShown));

    ASSERT_TRUE(ui::test::tapTab(0));
    // The teacher's failed class is named first.
    ASSERT_TRUE(waitFor([] { return ui::test::topAlert() != nullptr; }));
    EXPECT_NE(ui::test::topAlert()->message().find("验证失败"), std::string::npos);
    ui::test::pressAlertButton("取消");

    std::shared_ptr<GGCircleViewController> feed;
    ASSERT_TRUE(waitFor([&] {
        feed = std::dynamic_pointer_cast<GGCircleViewController>(ui::test::visibleViewController());
        return feed && !feed->topics().empty() && !feed->tableView()->headerView()->isLoading();
    })) << ::testing::PrintToString(ui::test::shownTexts());
    ASSERT_TRUE(feed->statusType());
    EXPECT_EQ(feed->statusType()->typeValue(), GGStatusType::kClass);
    // A seeded status shows its text as the row's summary.
    const std::string first = feed->topics().front()->topicTitle.str();
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(ui::test::isTextShown(first)) << ::testing::PrintToString(ui::test::shownTexts());
    // Newest first, as the server pages them.
    for (std::size_t i = 1; i < feed->topics().size(); ++i)
        EXPECT_GE(feed->topics()[i - 1]->updateTime.integerValue(), feed->topics()[i]->updateTime.integerValue());

    // The first page is kept for the next start.
    auto user = SessionStore::currentUser();
    ASSERT_TRUE(user);
    auto cached = TbTopic::getLatestTopicWithUserId(user->userId, Value(0), feed->statusType()->classObj->classId);
    ASSERT_TRUE(cached);
    EXPECT_EQ(foundation::parseJson(cached->latestTopic().str()).count(), feed->topics().size());
}

}  // namespace
