// Taking ready-made subjects as meeting themes: the list in its two modes, the preview of
// one subject, and what each hands on to the composer.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "campus/GGPostViewController.h"
#include "core/GGUtil.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "foundation/UserDefaults.h"
#include "kit/GGLoadingView.h"
#include "meetings/GGMeetingCell.h"
#include "meetings/GGPostMeetingViewController.h"
#include "meetings/GGPreViewMeetingViewController.h"
#include "meetings/GGSelectMeetingViewController.h"
#include "services/AnalyticsReporter.h"
#include "tests/meetings/MeetingFixture.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/HostileReplies.h"
#include "tests/support/StubServer.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::StubReply;

// Each subject has an id and an articleId that differ. The preview is fetched by id, while a theme
// is known as already taken by its articleId.
constexpr const char* kSubjects = R"({"code":"00000","subjects":[
    {"id":"s1","articleId":"a1","title":"如何培养孩子的阅读习惯"},
    {"id":"s2","articleId":"a2","title":"期中考试后的沟通"},
    {"id":"s3","articleId":"a3","title":"假期安全"}]})";

// Pictures are 300 by 150, save the second, whose width is 0 to test the height worked out from
// the proportions. With 0 images the array is empty.
std::string subjectJson(int images) {
    std::string list;
    for (int i = 0; i < images; ++i)
        list += fmt::format(R"({}{{"url":"img/s{}.jpg","width":{},"height":150}})", i ? "," : "", i, i == 1 ? 0 : 300);
    return fmt::format(R"({{"code":"00000","subject":{{"id":"s1","articleId":"a1","title":"如何培养孩子的阅读习惯",
        "content":"每天陪孩子读二十分钟书，详见 http://example.com/read","image":[{}]}}}})",
                       list);
}

class GGSelectMeetingViewControllerTest : public meeting_test::MeetingScreenTest {
  protected:
    // Eight pictures are more than the preview shows, so the default reply also tests the cut.
    // Tests that want another reply register it again for the same path.
    GGSelectMeetingViewControllerTest() {
        signIn("u9", 5, "王老师");
        server.on("GET", "/cms/meetingSubject/list.do", StubReply::json(parseJson(kSubjects)));
        server.on("GET", "/cms/meetingSubject/get.do", StubReply::json(parseJson(subjectJson(8))));
    }

    // The chooser in starting mode, as the campus feed presents it.
    std::shared_ptr<GGSelectMeetingViewController> openStarting() {
        // The chooser is the root of the presented navigation with no composer behind it, so a
        // subject taken here has to open one.
        chooser = ui::make<GGSelectMeetingViewController>();
        holder = ui::make<QVNavigationController>(chooser);
        nav->presentViewController(holder, false);
        waitFor("/cms/meetingSubject/list.do", 1);
        return chooser;
    }
    // The composer with one theme, and the chooser it opens to add another.
    std::shared_ptr<GGSelectMeetingViewController> openHandBack(const char* heldArticle) {
        // heldArticle is the articleId of the theme the composer already has: "a2" makes the
        // second subject of the list a held one.
        composer = ui::make<GGPostMeetingViewController>();
        auto first = std::make_shared<GGPrePostMeetingItem>();
        first->title = Value("已有主题");
        first->articleId = Value(heldArticle);
        composer->setPrePostMeetingItem(first);
        holder = ui::make<QVNavigationController>(composer);
        nav->presentViewController(holder, false);
        settle();
        // The composer opens the chooser itself, which sets the chooser up to hand its subject
        // back.
        composer->addButtonAction(nullptr);
        settle();
        // This chooser sits in a second navigation presented over holder. Tests can thus tell that
        // it closed by holder having nothing presented any more.
        auto presented = std::dynamic_pointer_cast<ui::NavigationController>(holder->presentedViewController());
        EXPECT_TRUE(presented);
        chooser = presented ? std::dynamic_pointer_cast<GGSelectMeetingViewController>(presented->topViewController())
                            : nullptr;
        waitFor("/cms/meetingSubject/list.do", 1);
        return chooser;
    }
    // Looks the cell up on each call, and gives null if the table has no such cell or one of
    // another type.
    std::shared_ptr<GGMeetingCell> row(int i) {
        return std::dynamic_pointer_cast<GGMeetingCell>(
            chooser->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, i}));
    }
    // Works in both modes, because the editor is taken from the chooser's own navigation and not
    // from holder.
    std::shared_ptr<GGPostViewController> openCustomThemeEditor() {
        ui::test::tap(ui::test::findByText("自定义主题", chooser->view()));
        settle();
        const auto events = services::AnalyticsReporter::shared().eventIds();
        // The event is looked for anywhere in the log, so others recorded around the tap do no
        // harm.
        EXPECT_NE(std::find(events.begin(), events.end(), "publish_themecustom"), events.end());
        return std::dynamic_pointer_cast<GGPostViewController>(chooser->navigationController()->topViewController());
    }
    // Needs the chooser on top, since it taps one of its rows. It can return null after a failed
    // EXPECT, so callers check the result.
    std::shared_ptr<GGPreViewMeetingViewController> openPreview(int i) {
        ui::test::tap(row(i));
        settle();
        auto preview = std::dynamic_pointer_cast<GGPreViewMeetingViewController>(
            chooser->navigationController()->topViewController());
        EXPECT_TRUE(preview);
        waitFor("/cms/meetingSubject/get.do", 1);
        return preview;
    }

    // The navigation presented first: its root is the chooser in starting mode and the composer in
    // hand-back mode.
    std::shared_ptr<QVNavigationController> holder;
    // Set by openHandBack() alone. In starting mode it stays null, and a test takes the new
    // composer from the navigation.
    std::shared_ptr<GGPostMeetingViewController> composer;
    // The chooser of either mode, which row() and the open helpers work on.
    std::shared_ptr<GGSelectMeetingViewController> chooser;
};

TEST_F(GGSelectMeetingViewControllerTest, StartingModeListsTheSubjectsAndTakingOneOpensTheComposer) {
    openStarting();
    ASSERT_EQ(chooser->meetings()->size(), 3u);
    EXPECT_TRUE(ui::test::findByText(GGSelectMeetingViewController::kHeaderText, chooser->view()));
    // Without a composer behind the chooser no subject is held, so all three can be added.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(row(i)->addButton()->isUserInteractionEnabled());
    EXPECT_EQ(row(1)->meetingTitleLabel()->text(), "期中考试后的沟通");
    snapshot("meeting_subjects");

    ui::test::tap(row(1)->addButton());
    settle();
    // The composer is pushed onto the chooser's own navigation, which is why it is found on top of
    // holder.
    auto composed = std::dynamic_pointer_cast<GGPostMeetingViewController>(holder->topViewController());
    ASSERT_TRUE(composed);
    ASSERT_EQ(composed->topics().size(), 1u);
    EXPECT_EQ(composed->topics()[0]->title.description(), "期中考试后的沟通");
    EXPECT_EQ(composed->topics()[0]->articleId.description(), "a2");
    // A subject taken straight from the list brings its title and articleId, but no pictures.
    EXPECT_TRUE(composed->topics()[0]->photos.empty());
}

// The feed presents the chooser on a light grey bar: the close, publish and next pictures
// made white for the coloured bars take their dark twins there, on every screen of that
// navigation.
TEST_F(GGSelectMeetingViewControllerTest, OnTheFeedsLightBarTheBarButtonsAreDark) {
    // Built by hand and not through openStarting(), as the light background must be on the bar
    // before the navigation is presented.
    chooser = ui::make<GGSelectMeetingViewController>();
    holder = ui::make<QVNavigationController>(chooser);
    holder->navigationBar()->setBackgroundImage(GGUtil::imageWithColor(ui::Color::rgb255(244, 244, 244)),
                                                ui::BarMetrics::Default);
    nav->presentViewController(holder, false);
    waitFor("/cms/meetingSubject/list.do", 1);
    // Gives the picture of the button inside the left or right bar item. A missing item or button
    // yields an empty image, so the comparison fails and the test does not crash.
    auto picture = [](const std::shared_ptr<ui::ViewController>& screen, bool left) {
        auto item =
            left ? screen->navigationItem()->leftBarButtonItem() : screen->navigationItem()->rightBarButtonItem();
        auto button = item ? std::dynamic_pointer_cast<ui::Button>(item->customView()) : nullptr;
        return button ? button->imageForState(ui::ControlState::Normal) : ui::Image();
    };
    EXPECT_EQ(picture(chooser, true), ui::Image::named("btn_nav_cancle_dark"));
    snapshot("meeting_subjects_light_bar");

    ui::test::tap(row(1)->addButton());
    settle();
    auto composed = std::dynamic_pointer_cast<GGPostMeetingViewController>(holder->topViewController());
    ASSERT_TRUE(composed);
    EXPECT_EQ(picture(composed, true), ui::Image::named("btn_nav_cancle_dark"));
    EXPECT_EQ(picture(composed, false), ui::Image::named("btn_nav_post_dark"));
    snapshot("meeting_composer_light_bar");

    // Back from the composer to the chooser, because the custom theme editor is opened from there.
    holder->popViewController(false);
    settle();
    auto custom = openCustomThemeEditor();
    ASSERT_TRUE(custom);
    EXPECT_EQ(picture(custom, false), ui::Image::named("btn_nav_next_dark"));
}

TEST_F(GGSelectMeetingViewControllerTest, HandBackModeMarksHeldSubjectsAndGivesTheComposerItsTheme) {
    // "a2" belongs to the subject in row 1, so that row is the one expected to be locked.
    ASSERT_TRUE(openHandBack("a2"));
    EXPECT_FALSE(row(1)->addButton()->isUserInteractionEnabled());  // the hook: already held
    EXPECT_TRUE(row(0)->addButton()->isUserInteractionEnabled());
    ui::test::tap(row(2)->addButton());
    settle();
    EXPECT_FALSE(holder->presentedViewController());
    // The composer began with one theme, and the subject from row 2 is added after it.
    ASSERT_EQ(composer->topics().size(), 2u);
    EXPECT_EQ(composer->topics()[1]->articleId.description(), "a3");
    EXPECT_EQ(composer->outlets().headerLabel.lock()->text(), "您添加了2个主题");
}

TEST_F(GGSelectMeetingViewControllerTest, ARefusedListShowsWhyAndStaysEmpty) {
    // Takes the place of the constructor's reply, and so has to be registered before the chooser
    // asks for its list.
    server.on("GET", "/cms/meetingSubject/list.do",
              StubReply::json(parseJson(R"({"code":"50001","desc":"暂无主题"})")));
    openStarting();
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "暂无主题");
    EXPECT_TRUE(chooser->meetings()->empty());
}

// Whatever comes instead of the subjects, they could not be had: under the header the chooser
// says so (never a list of none), and its button brings them.
TEST_F(GGSelectMeetingViewControllerTest, SubjectsThatCouldNotBeHadSaySoAndATapAsksAgain) {
    const std::string path = "/cms/meetingSubject/list.do";
    // The request log runs on through all rounds, so the number to wait for does too: 1 and 2 in
    // the first round, 3 and 4 in the second.
    std::size_t asked = 0;
    for (const auto& hostile : tolvane::test::hostileLoadReplies()) {
        SCOPED_TRACE(hostile.name);
        // Prompts left from the round before would otherwise count against this reply in the check
        // at the end.
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        server.on("GET", path, hostile.reply);
        // openStarting() waits for one list request, which the log holds from the second round on,
        // so the chooser is opened by hand with the running count.
        chooser = ui::make<GGSelectMeetingViewController>();
        holder = ui::make<QVNavigationController>(chooser);
        nav->presentViewController(holder, false);
        waitFor(path, ++asked);
        auto placeholders = GGLoadingView::allLoadingViewForView(chooser->tableView());
        // Exactly one placeholder: none would leave an unexplained empty list, and two would lie
        // over each other.
        ASSERT_EQ(placeholders.size(), 1u);
        EXPECT_EQ(placeholders[0]->showTip()->text(), "服务器君开小差了，暂时没有数据！");
        if (std::string(hostile.name) == "a 500") snapshot("meeting_subjects_failed");

        // The good reply must be in place before the tap, since the tap sends the request at once.
        server.on("GET", path, StubReply::json(parseJson(kSubjects)));
        ui::test::tap(placeholders[0]->refreshButton());
        waitFor(path, ++asked);
        EXPECT_EQ(chooser->meetings()->size(), 3u);
        EXPECT_TRUE(GGLoadingView::allLoadingViewForView(chooser->tableView()).empty());
        // Compared with an empty list and not just tested for emptiness, so a failure prints the
        // prompts that were shown.
        EXPECT_EQ(tolvane::test::wordlessOrTransportPrompts(), std::vector<std::string>{});

        // Each round presents its own navigation, so this one has to go first.
        nav->dismissViewController(false);
        settle();
    }
}

TEST_F(GGSelectMeetingViewControllerTest, ThePreviewShowsTheLoadedSubjectWithSixPictures) {
    openStarting();
    auto preview = openPreview(0);
    ASSERT_TRUE(preview);
    EXPECT_EQ(services::AnalyticsReporter::shared().eventIds().back(), "publish_themeadd");
    for (const auto& r : server.requests())
        if (r.path == "/cms/meetingSubject/get.do") {
            // The request must carry the subject's id s1, not its articleId a1.
            EXPECT_EQ(r.queryValue("id"), "s1");
        }
    EXPECT_EQ(preview->outlets().titleLabel.lock()->text(), "如何培养孩子的阅读习惯");
    auto column = preview->outlets().photoView.lock();
    // The reply has eight pictures, and the preview lays out the first six at most.
    ASSERT_EQ(column->subviews().size(), 6u);
    const double width = column->frame().width();
    // Heights keep the picture's proportions: 300 by 150 gives half the width. In a column 200
    // wide that is 100, and the second picture, with its width of 0, gets three quarters, 150.
    EXPECT_DOUBLE_EQ(column->subviews()[0]->frame().height(), width / 2);
    EXPECT_DOUBLE_EQ(column->subviews()[1]->frame().height(), width * 3 / 4);  // no width: no division
    snapshot("meeting_subject_preview");

    // Taken from the preview in starting mode: the composer goes on top of it.
    ui::test::tap(preview->outlets().postButton.lock());
    settle();
    // In starting mode holder carries the chooser, the preview and now the composer, one on top of
    // the other.
    auto composed = std::dynamic_pointer_cast<GGPostMeetingViewController>(holder->topViewController());
    ASSERT_TRUE(composed);
    EXPECT_EQ(composed->topics()[0]->articleId.description(), "a1");
}

TEST_F(GGSelectMeetingViewControllerTest, ThePreviewOfAHeldSubjectRefusesAndAFreeOneHandsBack) {
    server.on("GET", "/cms/meetingSubject/get.do", StubReply::json(parseJson(subjectJson(0))));
    // "a1" is the articleId of row 0, so the preview opened next shows a subject the composer
    // already has.
    ASSERT_TRUE(openHandBack("a1"));
    auto preview = openPreview(0);
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->isSelected());
    // Without pictures the column shrinks to a height of 4 and leaves no gap the size of a photo.
    EXPECT_DOUBLE_EQ(preview->outlets().photoView.lock()->frame().height(), 4);
    ui::test::tap(preview->outlets().postButton.lock());
    settle();
    ASSERT_TRUE(ui::test::topAlert());
    EXPECT_EQ(ui::test::topAlert()->message(), "您已经选择该主题");
    // The alert has to be closed before the test goes on to the chooser below it.
    ui::test::pressAlertButton(0);
    settle();
    EXPECT_EQ(composer->topics().size(), 1u);

    // Returns to the chooser, because openPreview() taps a row there.
    preview->popViewControllerToBottom();
    settle();
    // The stub answers by path and ignores the id asked for, so the reply for the third subject
    // must be set before its preview opens. It has no image key at all, unlike the empty array
    // before.
    server.on(
        "GET", "/cms/meetingSubject/get.do",
        StubReply::json(parseJson(R"({"code":"00000","subject":{"id":"s3","articleId":"a3","title":"假期安全"}})")));
    preview = openPreview(2);
    ASSERT_TRUE(preview);
    ui::test::tap(preview->outlets().postButton.lock());
    settle();
    // Taking a free subject from the preview closes the whole chooser navigation, not just the
    // preview.
    EXPECT_FALSE(holder->presentedViewController());
    ASSERT_EQ(composer->topics().size(), 2u);
    EXPECT_EQ(composer->topics()[1]->title.description(), "假期安全");
    EXPECT_EQ(services::AnalyticsReporter::shared().eventIds().back(), "publish_continueadding");
}

TEST_F(GGSelectMeetingViewControllerTest, TheCustomThemeEditorOpensInTheChoosersModeAndHandsItsThemeBack) {
    openStarting();
    auto editor = openCustomThemeEditor();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isPostMeeting());
    // In starting mode there is no composer to return to, so the editor has no delegate and is not
    // told to dismiss.
    EXPECT_FALSE(editor->shouldDismiss());
    EXPECT_EQ(editor->delegate(), nullptr);
    // The first chooser must be gone before openHandBack() presents a new navigation from the same
    // nav.
    nav->dismissViewController(false);
    settle();

    ASSERT_TRUE(openHandBack("a1"));
    editor = openCustomThemeEditor();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isPostMeeting());
    // With a composer waiting, the same editor is now told to dismiss once its theme is done.
    EXPECT_TRUE(editor->shouldDismiss());
    ASSERT_TRUE(ui::test::typeText(*editor->titleTextField(), "亲子沟通"));
    ASSERT_TRUE(ui::test::typeText(*editor->contentTextView(), "每周一次家庭会议"));
    // Calls the action of the next button directly. The typed title and text must both reach the
    // composer as its second theme.
    editor->nextAction();
    settle();
    EXPECT_FALSE(holder->presentedViewController());
    ASSERT_EQ(composer->topics().size(), 2u);
    EXPECT_EQ(composer->topics()[1]->title.description(), "亲子沟通");
    EXPECT_EQ(composer->topics()[1]->content.description(), "每周一次家庭会议");
}

}  // namespace
