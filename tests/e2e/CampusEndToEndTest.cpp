// The real client against the real sample server: the demo teacher signs in, opens the
// campus tab and reads the seeded topics of the class; the page is kept for the next start.
#include <gtest/gtest.h>

#include "Server.h"
#include "campus/GGCircleDetailViewController.h"
#include "campus/GGCircleViewController.h"
#include "campus/GGExpertListViewController.h"
#include "campus/GGExpertsViewController.h"
#include "campus/GGPostMenuView.h"
#include "campus/GGPostViewController.h"
#include "campus/GGSchoolViewController.h"
#include "campus/GGShareTopicsController.h"
#include "campus/GGTopicTableViewCell.h"
#include "campus/GGYuYueViewController.h"
#include "core/GGUserItem.h"
#include "core/SessionStore.h"
#include "core/TbTopic.h"
#include "foundation/Json.h"
#include "kit/QVTabBarController.h"
#include "services/PhotoLibrary.h"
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
#include "ui/Keyboard.h"
#include "ui/NavigationItem.h"
#include "ui/TextField.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "ui/test/KeyDriver.h"

namespace {

using foundation::Value;

constexpr const char* kCampusEndToEndTeacherPhone = "13800000003";
// Shared by the demo teacher and the demo parent, whose account two of the tests below use.
constexpr const char* kPassword = "demo1234";

class CampusEndToEndTest : public tolvane::test::EndToEndTest {
  protected:
    // Background work is pumped along with the main loop, because the first page is saved away
    // from it. Animations are ended before each check, so the condition sees screens at rest.
    bool waitFor(const std::function<bool()>& done) {
        return pumpWithBackground([&] {
            ui::test::finishAnimations();
            return done();
        });
    }
    // Signs the demo teacher in and opens the campus tab past the failed-class alert; the
    // feed with its first page.
    std::shared_ptr<GGCircleViewController> openFeed() {
        // The checks in here are EXPECT because ASSERT needs a function that returns nothing. A
        // failure therefore does not stop the caller, and each test asserts the returned feed
        // itself.
        launch();
        logIn(kCampusEndToEndTeacherPhone, kPassword);
        EXPECT_TRUE(waitFor(tabsShown));
        EXPECT_TRUE(ui::test::tapTab(0));
        EXPECT_TRUE(waitFor([] { return ui::test::topAlert() != nullptr; }));
        // The alert has to go first: the wait below looks for the feed as the visible controller,
        // with its rows ready to be tapped.
        ui::test::pressAlertButton("取消");
        std::shared_ptr<GGCircleViewController> feed;
        // Topics alone are not enough, since the list can hold rows while its header is still
        // loading. Waiting for both keeps a late answer from replacing rows in the middle of a
        // test.
        EXPECT_TRUE(waitFor([&] {
            feed = std::dynamic_pointer_cast<GGCircleViewController>(ui::test::visibleViewController());
            return feed && !feed->topics().empty() && !feed->tableView()->headerView()->isLoading();
        }));
        return feed;
    }
};

TEST_F(CampusEndToEndTest, TheDemoTeacherReadsTheSeededTopicsOfTheClass) {
    launch();
    logIn(kCampusEndToEndTeacherPhone, kPassword);
    ASSERT_TRUE(waitFor(tabsShown));

    ASSERT_TRUE(ui::test::tapTab(0));
    // The teacher's failed class is named first.
    ASSERT_TRUE(waitFor([] { return ui::test::topAlert() != nullptr; }));
    // Only the part of the message that tells of the failed check is compared, so the wording
    // around it may change.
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
    // The title is checked first because looking for an empty text on the screen would prove
    // nothing.
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(ui::test::isTextShown(first)) << ::testing::PrintToString(ui::test::shownTexts());
    // Newest first, as the server pages them.
    for (std::size_t i = 1; i < feed->topics().size(); ++i)
        EXPECT_GE(feed->topics()[i - 1]->updateTime.integerValue(), feed->topics()[i]->updateTime.integerValue());

    // The first page is kept for the next start (written off the main loop).
    auto user = SessionStore::currentUser();
    ASSERT_TRUE(user);
    std::shared_ptr<TbTopic> cached;
    // The page is written in the background, so the lookup is repeated until the record is there.
    // It asks by the user's id and the class shown, the pair under which this feed was saved.
    ASSERT_TRUE(waitFor([&] {
        cached = TbTopic::getLatestTopicWithUserId(user->userId, Value(0), feed->statusType()->classObj->classId);
        return cached != nullptr;
    }));
    // The saved page is JSON text holding an array. Its length must equal the number of topics on
    // screen, so no row was lost on the way to the store.
    EXPECT_EQ(foundation::parseJson(cached->latestTopic().str()).count(), feed->topics().size());
}

TEST_F(CampusEndToEndTest, TheTeacherOpensASeededTopicPraisesItAndReplies) {
    auto feed = openFeed();
    ASSERT_TRUE(feed);
    // The first class status (the meeting notices open the meeting screens).
    std::size_t row = 0;
    while (row < feed->topics().size() && feed->topics()[row]->topicType.intValue() != 0) ++row;
    // The loop above also ends when no topic of type 0 exists, with row equal to the size. With
    // the types 1, 1, 0 it stops at row 2.
    ASSERT_LT(row, feed->topics().size());
    // Held on to so that the wait below can compare pointers: the detail starts with this very
    // object and changes to another once the server has answered.
    const auto listed = feed->topics()[row];
    const std::string topicId = listed->topicId.description();
    // The topics fill the table's last section, whatever sections come before it, and a row there
    // has the same index as in topics().
    const int section = feed->tableView()->numberOfSections() - 1;
    ASSERT_TRUE(ui::test::selectRow(*feed->tableView(), {section, static_cast<int>(row)}));
    std::shared_ptr<GGCircleDetailViewController> detail;
    ASSERT_TRUE(waitFor([&] {
        detail = std::dynamic_pointer_cast<GGCircleDetailViewController>(ui::test::visibleViewController());
        // The row's item shows at once; the loaded topic replaces it.
        return detail && detail->topic() && detail->topic() != listed && !detail->containerView()->isHidden();
    })) << ::testing::PrintToString(ui::test::shownTexts());
    EXPECT_EQ(detail->topic()->topicId.description(), topicId);
    // Counted before replying, so the later checks ask for one more than before and do not depend
    // on how many replies the server was seeded with.
    const std::size_t before = detail->comments().size();

    // A tap on a topic already praised would test something else, so the button must start
    // unselected.
    ASSERT_FALSE(detail->praiseButton()->isSelected());
    ui::test::tap(detail->praiseButton());
    ASSERT_TRUE(waitFor([&] { return detail->praiseButton()->isSelected(); }));
    auto names = detail->topic()->praiseUsers;
    ASSERT_TRUE(names && !names->empty());
    EXPECT_EQ(names->front()->userName().description(), "李老师");

    auto input = detail->textView()->internalTextView();
    ASSERT_TRUE(ui::test::typeText(*input, "谢谢大家的参与"));
    ui::test::tap(detail->sendButton());
    // The input is emptied once the reply has gone through, which makes it the signal to wait for
    // before the comments are counted.
    ASSERT_TRUE(waitFor([&] { return detail->textView()->text().empty(); }));
    ASSERT_EQ(detail->comments().size(), before + 1);
    EXPECT_EQ(detail->comments().back()->replyContent.str(), "谢谢大家的参与");
    EXPECT_EQ(detail->textView()->text(), "");

    // The server keeps both: a fresh load shows the praise and the reply.
    detail->pullingTableViewDidStartRefreshing(*detail->tableView());
    ASSERT_TRUE(waitFor([&] {
        // The topic is fetched from the controller on each turn because a load puts a new object
        // in its place. A pointer taken before the pull could go on showing the old replies.
        return detail->topic()->replys && detail->topic()->replys->size() == before + 1 &&
               !detail->tableView()->headerView()->isLoading();
    }));
    EXPECT_TRUE(detail->praiseButton()->isSelected());
    EXPECT_EQ(detail->comments().back()->replyContent.str(), "谢谢大家的参与");
}

// A parent replies to the teacher's topic: the teacher's row shows the count; once the
// teacher has opened the topic, a fresh pull brings the row back without one.
TEST_F(CampusEndToEndTest, TheTeachersRowCountsAParentsNewReplyUntilTheTeacherOpensIt) {
    // Turns the fixture's pump into a plain function, which sendAndWait needs to keep the loop
    // running until the answer is in.
    auto pumpFor = [this](const std::function<bool()>& done) { return pump(done); };
    // The parent signs in with a bare request beside the app, so the teacher's session on the
    // screen is not touched. Only the token is needed from the answer.
    net::HttpRequest login;
    login.method = "POST";
    login.url = server->baseUrl() + "user/login.do";
    login.parameters = Value{{"phone", "13900000001"}, {"password", kPassword}, {"imei", "e2e"}, {"source", 1}};
    const Value parent = tolvane::test::sendAndWait(std::move(login), pumpFor);
    const std::string parentToken = parent["accessToken"].description();
    ASSERT_FALSE(parentToken.empty());

    auto feed = openFeed();
    ASSERT_TRUE(feed);
    // Looked up by title each time, since a pull may bring the rows back in another order. It
    // gives -1 when no title contains the text.
    auto rowOf = [&](const std::string& title) {
        for (std::size_t i = 0; i < feed->topics().size(); ++i)
            if (feed->topics()[i]->topicTitle.str().find(title) != std::string::npos) return static_cast<int>(i);
        return -1;
    };
    const char* kHomework = "本周数学作业";
    ASSERT_GE(rowOf(kHomework), 0);
    const std::string topicId = feed->topics()[static_cast<std::size_t>(rowOf(kHomework))]->topicId.description();
    const int section = feed->tableView()->numberOfSections() - 1;
    // A null result means that the row or its cell is not there at the moment. The waits below
    // take it as not ready yet instead of reading through it.
    auto badge = [&]() -> std::shared_ptr<ui::Button> {
        const int row = rowOf(kHomework);
        if (row < 0) return nullptr;
        auto cell =
            std::dynamic_pointer_cast<GGTopicTableViewCell>(feed->tableView()->cellForRowAtIndexPath({section, row}));
        return cell ? cell->bageButton() : nullptr;
    };
    // Starts a pull and waits until the header is at rest and the given condition holds in the
    // same turn, so a badge is judged only after the loading has ended.
    auto pullAndWait = [&](const std::function<bool()>& shown) {
        feed->tableView()->launchRefreshing();
        return waitFor([&] { return !feed->tableView()->headerView()->isLoading() && shown(); });
    };
    // The starting count must be 0, or the "1" expected later could not be put down to the
    // parent's reply.
    EXPECT_EQ(feed->topics()[static_cast<std::size_t>(rowOf(kHomework))]->amountNewReply.integerValue(), 0)
        << "nothing new yet";

    net::HttpRequest reply;
    reply.method = "POST";
    reply.url = server->baseUrl() + "topic/reply.do";
    // The token decides whose reply it is. With the parent's token in the header, the server
    // counts it as new for the teacher.
    reply.headers.push_back({"accessToken", parentToken});
    reply.parameters = Value{{"topicId", topicId}, {"content", "收到，谢谢老师"}, {"parentId", ""}};
    ASSERT_EQ(tolvane::test::sendAndWait(std::move(reply), pumpFor)["code"].description(), "00000");

    ASSERT_TRUE(pullAndWait([&] { return badge() && !badge()->isHidden(); }));
    // One reply gives the title "1". A badge without a title falls back to empty text and fails
    // here without reading a missing value.
    EXPECT_EQ(badge()->currentTitle().value_or(""), "1");

    const auto listed = feed->topics()[static_cast<std::size_t>(rowOf(kHomework))];
    ASSERT_TRUE(ui::test::selectRow(*feed->tableView(), {section, rowOf(kHomework)}));
    std::shared_ptr<GGCircleDetailViewController> detail;
    // The detail shows the row's topic at once and asks the server for it: the teacher has
    // seen the reply once that answer is in, not when the screen first shows.
    ASSERT_TRUE(waitFor([&] {
        // The pointer must differ from the listed topic. Going back before the answer is in could
        // leave the reply unseen on the server, and the count would come back.
        detail = std::dynamic_pointer_cast<GGCircleDetailViewController>(ui::test::visibleViewController());
        return detail && detail->topic() && detail->topic() != listed && !detail->containerView()->isHidden();
    }));
    ui::test::tapBarButtonItem(detail->navigationItem()->leftBarButtonItem());
    ASSERT_TRUE(waitFor([&] { return ui::test::visibleViewController() == feed; }));
    // This wait asks only that the badge can be read, not that it is hidden. If the count is still
    // there, the check below fails with its message instead of a timeout.
    ASSERT_TRUE(pullAndWait([&] { return badge() != nullptr; }));
    EXPECT_TRUE(badge()->isHidden()) << "the server knows the teacher has seen it";
}

TEST_F(CampusEndToEndTest, TheTeacherPublishesATopicWithTwoPhotosAndSeesItAtTheTop) {
    auto feed = openFeed();
    ASSERT_TRUE(feed);
    // The post button, the post menu's share choice, then the custom-topic button.
    feed->onClickRight();
    // The menu is one shared object, so it is fetched after the post button's action, which sets
    // up its share button.
    auto menu = GGPostMenuView::shareInstance();
    ASSERT_TRUE(menu && menu->shareButton());
    ui::test::tap(menu->shareButton());
    std::shared_ptr<GGShareTopicsController> list;
    ASSERT_TRUE(waitFor([&] {
        list = std::dynamic_pointer_cast<GGShareTopicsController>(ui::test::visibleViewController());
        // The array exists only once the topics have been loaded, so the custom-topic button is
        // not tapped before the screen is ready.
        return list && list->topicItemsArray();
    })) << ::testing::PrintToString(ui::test::shownTexts());
    ui::test::tap(list->topicsView()->userDefineBtn());
    std::shared_ptr<GGPostViewController> composer;
    ASSERT_TRUE(waitFor([&] {
        composer = std::dynamic_pointer_cast<GGPostViewController>(ui::test::visibleViewController());
        return composer != nullptr;
    }));

    auto& library = services::PhotoLibrary::shared();
    // addPhoto returns the asset's number, from which urlForAsset makes the address that the
    // composer expects. The two colours keep the pictures distinct.
    const long long red = library.addPhoto(ui::Image::filled({160, 120}, ui::Color::rgb255(230, 80, 80), 1.0));
    const long long blue = library.addPhoto(ui::Image::filled({160, 120}, ui::Color::rgb255(70, 110, 220), 1.0));
    // Given as blue then red, the reverse of the order in which they were added, as a user may
    // pick them in any order.
    composer->setPhotos(
        std::vector<std::string>{services::PhotoLibrary::urlForAsset(blue), services::PhotoLibrary::urlForAsset(red)});
    // Turns the chosen addresses into pictures, which may take several turns. Publishing before
    // both are there would send fewer than two photos.
    composer->handleSelectedPhoto();
    ASSERT_TRUE(waitFor([&] { return composer->photoImags().size() == 2; }));
    ASSERT_TRUE(ui::test::typeText(*composer->contentTextView(), "今天的美术课作品展"));
    composer->onClickRight();

    // The stack closes and the new topic leads the feed, with its two photos.
    ASSERT_TRUE(waitFor([&] {
        return ui::test::visibleViewController() == feed && !feed->topics().empty() &&
               feed->topics().front()->topicContent.description() == "今天的美术课作品展";
    })) << ::testing::PrintToString(ui::test::shownTexts());
    const auto topic = feed->topics().front();
    ASSERT_TRUE(topic->images);
    EXPECT_EQ(topic->images->size(), 2u);
    EXPECT_TRUE(ui::test::isTextShown("今天的美术课作品展")) << ::testing::PrintToString(ui::test::shownTexts());

    // The server keeps it: a fresh page of the feed starts with it too.
    const Value page = call("GET", "status/list.do", Value{{"type", 0}, {"page", 1}, {"size", 15}});
    ASSERT_TRUE(page["status"].isArray()) << foundation::toJson(page, false).value_or("");
    EXPECT_EQ(page["status"][0]["content"].str(), "今天的美术课作品展");
}

TEST_F(CampusEndToEndTest, TheTeacherReadsTheSchoolPageAnswersListAndBooksAnAssessment) {
    auto feed = openFeed();
    ASSERT_TRUE(feed);
    // Taken from the feed and used for the rest of the test, as the screens below are pushed by
    // hand onto the same stack.
    auto nav = feed->navigationController();
    ASSERT_TRUE(nav);
    auto page = ui::make<GGSchoolViewController>();
    page->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(page, false);
    // The page's data must be there and the table's delayed work finished, so the row picked below
    // is the final one.
    ASSERT_TRUE(waitFor([&] { return page->schoolPage() && !page->tableView()->isInLazyEvent(); }));
    ASSERT_TRUE(page->schoolPage()->school);
    // Checked apart from the comparison below, which two empty texts would also pass.
    EXPECT_FALSE(page->navigationItem()->title().empty());
    EXPECT_EQ(page->navigationItem()->title(), page->schoolPage()->school->schoolName.str());

    // Section and row both count from zero, so this is the second row of the second section, the
    // one that opens the list of questions.
    ASSERT_TRUE(ui::test::selectRow(*page->tableView(), {1, 1}));
    std::shared_ptr<GGExpertListViewController> list;
    ASSERT_TRUE(waitFor([&] {
        list = std::dynamic_pointer_cast<GGExpertListViewController>(ui::test::visibleViewController());
        return list && list->asks().size() == 3;
    }));
    EXPECT_TRUE(list->isTeacher());
    EXPECT_EQ(list->asks().front()->content.str(), "初一孩子需要报课外班吗？") << "newest first";

    // The one question this teacher answered.
    list->didSelectMenuItem(Value("我的答疑"));
    ASSERT_TRUE(waitFor([&] { return list->replys().size() == 1; }));
    EXPECT_EQ(list->replys()[0]->content.str(), "怎样让孩子愿意和我们聊学校的事？");
    ASSERT_TRUE(ui::test::selectRow(*list->tableView(), {0, 0}));
    std::shared_ptr<GGExpertsViewController> detail;
    ASSERT_TRUE(waitFor([&] {
        detail = std::dynamic_pointer_cast<GGExpertsViewController>(ui::test::visibleViewController());
        return detail && !detail->replys().empty();
    }));
    EXPECT_EQ(detail->replys()[0]->content.str(), "每天留十分钟只听不评价。");

    // Back to the feed before the booking screen is pushed, so that the feed is what shows once
    // the booking closes itself.
    nav->popToRootViewController(false);
    auto booking = ui::make<GGYuYueViewController>();
    nav->pushViewController(booking, false);
    // The outlets are weak pointers, so each is locked before use. The label is held here because
    // the wait below reads it again and again.
    auto count = booking->outlets().prebookCountLabel.lock();
    ASSERT_TRUE(waitFor([&] { return count && !count->text().empty(); }));
    // The count starts at 0 and the already-booked label is hidden, so the change seen afterwards
    // comes from this one booking.
    EXPECT_EQ(count->text(), "0");
    EXPECT_TRUE(booking->outlets().hadPreBookLabel.lock()->isHidden());
    ASSERT_TRUE(ui::test::typeText(*booking->outlets().phoneTextField.lock(), "13812345678"));
    ui::test::tap(booking->outlets().bookButton.lock());
    ASSERT_TRUE(waitFor([&] { return ui::test::visibleViewController() == feed; }));

    // A second, new screen has no memory of the first, so its count of 1 and its hidden button
    // must come from the server.
    auto again = ui::make<GGYuYueViewController>();
    nav->pushViewController(again, false);
    ASSERT_TRUE(waitFor([&] { return again->outlets().prebookCountLabel.lock()->text() == "1"; }));
    EXPECT_FALSE(again->outlets().hadPreBookLabel.lock()->isHidden()) << "booked once is booked";
    EXPECT_TRUE(again->outlets().bookButton.lock()->isHidden());
}

// A reply begun on a topic's detail brings the keyboard up; ••• then shows the share sheet
// over the screen, not under the keyboard, and Escape closes it as 取消 does.
TEST_F(CampusEndToEndTest, TheShareSheetOfATopicOpenedForAReplyShowsWholeAndEscapeClosesIt) {
    auto feed = openFeed();
    ASSERT_TRUE(feed);
    std::size_t row = 0;
    while (row < feed->topics().size() && feed->topics()[row]->topicType.intValue() != 0) ++row;
    ASSERT_LT(row, feed->topics().size());
    const int section = feed->tableView()->numberOfSections() - 1;
    ASSERT_TRUE(ui::test::selectRow(*feed->tableView(), {section, static_cast<int>(row)}));
    std::shared_ptr<GGCircleDetailViewController> detail;
    ASSERT_TRUE(waitFor([&] {
        detail = std::dynamic_pointer_cast<GGCircleDetailViewController>(ui::test::visibleViewController());
        // The right bar item is part of the wait because it is tapped below. The row's own topic
        // is good enough here, as nothing depends on the loaded one.
        return detail && detail->topic() && !detail->containerView()->isHidden() &&
               detail->navigationItem()->rightBarButtonItem();
    }));
    ui::test::tap(detail->textView()->internalTextView());
    // The keyboard has to be up before the sheet is opened, or finding it hidden afterwards would
    // show nothing.
    ASSERT_TRUE(waitFor([] { return ui::Keyboard::shared().isVisible(); }));

    ui::test::tapBarButtonItem(detail->navigationItem()->rightBarButtonItem());
    ASSERT_TRUE(waitFor([] { return ui::test::findByText("分享到") != nullptr; }));
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    auto cancel = ui::test::findByText("取消");
    ASSERT_TRUE(cancel);
    const ui::Rect shown = cancel->convertRectToView(cancel->bounds(), nullptr);
    // The lower edge of the cancel button may reach 568 at most. A button from 520 to 560 passes,
    // one from 540 to 580 would be cut off and fails.
    EXPECT_LE(shown.maxY(), 568);
    EXPECT_TRUE(ui::test::pressEscape());
    ASSERT_TRUE(waitFor([] { return ui::test::findByText("分享到") == nullptr; }));
    // Escape must close the sheet alone: the same detail is still the visible controller, so the
    // key did not also leave the topic.
    EXPECT_EQ(ui::test::visibleViewController(), detail);
}

// A parent turns the mouse wheel slowly down the grade's feed to its end and back up, a
// notch every 0.4 s: each notch up scrolls the rows up and they stay, the tab bar stays, and
// a tap on 我的 opens the me tab, not a row under a hidden bar.
TEST_F(CampusEndToEndTest, AParentTurnsTheWheelSlowlyBackUpTheGradesFeed) {
    launch();
    logIn("13900000001", kPassword);
    ASSERT_TRUE(waitFor(tabsShown));
    ASSERT_TRUE(ui::test::tapTab(0));
    std::shared_ptr<GGCircleViewController> feed;
    ASSERT_TRUE(waitFor([&] {
        feed = std::dynamic_pointer_cast<GGCircleViewController>(ui::test::visibleViewController());
        return feed && !feed->topics().empty() && !feed->tableView()->headerView()->isLoading();
    }));
    ui::test::tap(feed->titleLabel());
    ASSERT_TRUE(waitFor([] { return ui::test::findByText("同年级") != nullptr; }));
    ui::test::tap(ui::test::findByText("同年级"));
    ASSERT_TRUE(waitFor([&] {
        // The type is checked along with the rows because the class's topics and a resting header
        // would satisfy the other conditions before the switch has happened.
        return feed->statusType() && feed->statusType()->typeValue() == GGStatusType::kGrade &&
               !feed->topics().empty() && !feed->tableView()->headerView()->isLoading();
    }));
    auto table = feed->tableView();
    auto launchObject = ZJLaunchProgress::sharedInstance();
    // One point in the middle of the table, worked out once. The table itself stays where it is
    // while its rows move under the wheel.
    const ui::Point onRows = ui::test::centerInRoot(*table);
    // Thirty notches at 0.1 s are 3 s of turning down, meant to reach the end of the list. The
    // comparison with the maximum offset below fails if they do not.
    for (int notch = 0; notch < 30; ++notch) {
        ui::test::wheelAt(onRows, -1);
        advance(0.1);
    }
    // Lets any movement still running come to rest, so that the end is read from a list that
    // stands still.
    advance(1);
    const double end = table->maximumContentOffset().y;
    // The three notches back up cover 3 × 40 = 120, so the list must be longer than that or it
    // would hit its top on the way.
    ASSERT_GT(end, 120);
    ASSERT_EQ(table->contentOffset().y, end);

    for (int notch = 1; notch <= 3; ++notch) {
        EXPECT_TRUE(ui::test::wheelAt(onRows, 1));
        advance(0.4);
        // Each notch moves the rows by 40 and they stay there: after the first the offset is end -
        // 40, then end - 80, then end - 120.
        EXPECT_EQ(table->contentOffset().y, end - 40 * notch);
        EXPECT_FALSE(launchObject->isTabbarHidden());
    }
    advance(2);
    // Two more seconds without the wheel must change nothing, so no late bounce or reload moves
    // the rows back.
    EXPECT_EQ(table->contentOffset().y, end - 120);
    // The tap has to land on the tab bar and also change the selection. Had the bar been hidden,
    // the same point could have opened a row of the feed.
    EXPECT_TRUE(ui::test::tapTab(2));
    EXPECT_EQ(launchObject->zjIntroViewController()->tabbarController()->selectedIndex(), 2u);
}

}  // namespace
