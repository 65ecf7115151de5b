// Push routing as the app meets it: the route table, the counts every push refreshes, the
// analytics report and the route taken only when the app is not active, and where a
// routed screen is presented.

#include <gtest/gtest.h>

#include <memory>

#include "kit/QVNavigationController.h"
#include "services/AnalyticsReporter.h"
#include "shell/ZJResivedAnalysis.h"
#include "tests/shell/LaunchFixture.h"
#include "ui/Application.h"

namespace {

using foundation::Value;
using ResivedAnalysisRoute = ZJResivedAnalysis::Route;

class ZJResivedAnalysisTest : public tolvane::test::LaunchTest {
  protected:
    std::size_t countRequests() const {
        return server.requestsTo("/groupChat/count.do").size() + server.requestsTo("/message/unreads.do").size();
    }
};

TEST_F(ZJResivedAnalysisTest, TheRouteTableAndWhatItIgnores) {
    const std::pair<long, ResivedAnalysisRoute> table[] = {
        {1, ResivedAnalysisRoute::MessageList},    {11, ResivedAnalysisRoute::MessageList},
        {13, ResivedAnalysisRoute::TopicDetail},   {19, ResivedAnalysisRoute::TopicDetail},
        {20, ResivedAnalysisRoute::TopicDetail},   {15, ResivedAnalysisRoute::MeetingDetail},
        {16, ResivedAnalysisRoute::MeetingDetail}, {17, ResivedAnalysisRoute::MeetingDetail},
        {18, ResivedAnalysisRoute::MeetingDetail}, {21, ResivedAnalysisRoute::MeetingDetail},
        {23, ResivedAnalysisRoute::CirclePost},    {24, ResivedAnalysisRoute::CirclePost},
        {26, ResivedAnalysisRoute::CirclePost},    {27, ResivedAnalysisRoute::CirclePost},
        {0, ResivedAnalysisRoute::None},           {2, ResivedAnalysisRoute::None},
        {14, ResivedAnalysisRoute::None},          {22, ResivedAnalysisRoute::None},
        {25, ResivedAnalysisRoute::None},          {28, ResivedAnalysisRoute::None},
    };
    for (const auto& [type, route] : table) {
        SCOPED_TRACE(type);
        EXPECT_EQ(ZJResivedAnalysis::routeOfType(type), route);
        EXPECT_EQ(ZJResivedAnalysis::routeOfPayload(Value{{"type", std::to_string(type)}, {"id", "9"}}), route);
    }
    // A `type` that is no text routes nowhere.
    EXPECT_EQ(ZJResivedAnalysis::routeOfPayload(Value{{"type", 1}, {"id", "9"}}), ResivedAnalysisRoute::None);
    EXPECT_EQ(ZJResivedAnalysis::routeOfPayload(Value{{"id", "9"}}), ResivedAnalysisRoute::None);
}

TEST_F(ZJResivedAnalysisTest, EveryPushRefreshesTheCountsAndOnlyATappedOneIsReported) {
    storeSession(registeredUser());
    launch();
    awaitReplies();
    ASSERT_TRUE(tabsShown());
    auto& analytics = services::AnalyticsReporter::shared();
    auto pushEvents = [&] {
        const auto ids = analytics.eventIds();
        return std::count(ids.begin(), ids.end(), std::string(ZJResivedAnalysis::kPushEvent));
    };

    // No `type`: nothing at all.
    std::size_t before = countRequests();
    ZJResivedAnalysis::doAnalysisWithNotificationDictionary(Value{{"id", "9"}});
    awaitReplies();
    EXPECT_EQ(countRequests(), before);

    // While active: the counts only.
    // Counted before the push: its request may reach the server at once.
    const std::size_t unreads = server.requestsTo("/message/unreads.do").size();
    ui::Application::shared().deliverRemoteNotification(Value{{"type", "15"}, {"id", "9"}});
    EXPECT_TRUE(awaitRequests("/message/unreads.do", unreads + 1));
    EXPECT_GT(countRequests(), before);
    EXPECT_EQ(pushEvents(), 0);

    // In the background: reported and routed (the meeting screens are not part of the app,
    // so nothing opens yet).
    ui::Application::shared().enterBackground();
    before = countRequests();
    ZJResivedAnalysis::doAnalysisWithNotificationDictionary(Value{{"type", 1}, {"id", "9"}});
    awaitReplies();
    EXPECT_GT(countRequests(), before) << "a number type still refreshes the counts";
    EXPECT_EQ(pushEvents(), 1);
    EXPECT_EQ(rootNavigation()->presentedViewController(), nullptr);
}

TEST_F(ZJResivedAnalysisTest, ARoutedScreenComesOverWhateverIsPresentedAndOnlyOverTheTabs) {
    launch();
    // Nobody signed in: the tabs are not shown and nothing is presented.
    ZJResivedAnalysis::handleNotificationWithViewController(ui::make<ui::ViewController>());
    settle();
    EXPECT_EQ(rootNavigation()->presentedViewController(), nullptr);

    storeSession(registeredUser());
    root()->didLoginActionSuccess();
    settle();
    ASSERT_TRUE(tabsShown());
    auto composing = ui::make<QVNavigationController>(ui::make<ui::ViewController>());
    rootNavigation()->presentViewController(composing, false);
    settle();
    auto routed = ui::make<ui::ViewController>();
    ZJResivedAnalysis::handleNotificationWithViewController(routed);
    settle();
    EXPECT_EQ(rootNavigation()->presentedViewController(), composing) << "what the user was doing stays";
    auto wrapper = std::dynamic_pointer_cast<QVNavigationController>(composing->presentedViewController());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->topViewController(), routed);
    EXPECT_EQ(wrapper->modalTransitionStyle(), ui::ModalTransitionStyle::CrossDissolve);

    // Looking for a circle post that is not shown closes what is presented.
    EXPECT_EQ(ZJResivedAnalysis::judgeCurrentStorehouseTopMasking([](const ui::ViewController&) { return false; }),
              nullptr);
    settle();
    EXPECT_EQ(rootNavigation()->presentedViewController(), nullptr);
}

// A screen whose user has written something not yet sent is asked, whatever its kind: a push
// that looks for another screen leaves it open, and closes any other.
struct ScreenWithDraft : ui::ViewController {
    bool draft = false;
    bool hasUnsentDraft() const override { return draft; }
};

TEST_F(ZJResivedAnalysisTest, APushNeverClosesAScreenWithAnUnsentDraft) {
    storeSession(registeredUser());
    launch();
    awaitReplies();
    ASSERT_TRUE(tabsShown());
    for (const bool draft : {true, false}) {
        SCOPED_TRACE(draft);
        auto writing = ui::make<ScreenWithDraft>();
        writing->draft = draft;
        auto presented = ui::make<QVNavigationController>(writing);
        rootNavigation()->presentViewController(presented, false);
        settle();
        EXPECT_EQ(ZJResivedAnalysis::judgeCurrentStorehouseTopMasking([](const ui::ViewController&) { return false; }),
                  nullptr);
        settle();
        EXPECT_EQ(rootNavigation()->presentedViewController(), draft ? presented : nullptr);
        if (draft) rootNavigation()->dismissViewController(false);
        settle();
    }
}

}  // namespace
