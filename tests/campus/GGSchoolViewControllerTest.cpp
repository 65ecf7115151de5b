// The school page as a user meets it: the header of the user's school, the four entries
// with their texts by what the reply holds, the screens they open, refreshes that fail,
// logging out, and the school's profile page.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "campus/GGCircleViewController.h"
#include "campus/GGExpertListViewController.h"
#include "campus/GGSchoolCell.h"
#include "campus/GGSchoolDetailViewController.h"
#include "campus/GGSchoolViewController.h"
#include "contacts/GGRecommendVViewController.h"
#include "core/GGUserItem.h"
#include "core/NotificationNames.h"
#include "kit/UIView+QVView.h"
#include "tests/campus/FeedFixture.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"

namespace {

using namespace campus_test;

constexpr const char* kSchoolPage = "/school/me.do";
inline const char* kSchoolTeacher = R"({"uId":"a9","name":"王老师","role":1,"isRegist":"1"})";

const char* kSchool = R"({"id":"sch7","name":"翎川第二中学","desc":"百年老校，重视阅读与体育。",
    "image":[{"url":"img/school7.jpg"}]})";

// Builds the page's reply with the school object pasted in as given. Only the first piece goes
// through fmt, so only there are braces doubled. The notice needs one more brace with an author,
// whose object has to be closed too; the last line closes the whole reply. Without a notice,
// noticeAuthor has no effect.
std::string reply(const std::string& school, bool notice, bool noticeAuthor = true) {
    std::string out = fmt::format(R"({{"code":"00000","school":{},)", school);
    out += R"("question":{"id":"q1","content":"孩子沉迷手机怎么办？","createTime":1400000000000},)";
    out += R"("recommendTeacher":{"uId":"t5","name":"周老师","role":1,"compName":"翎川心理中心"},)";
    out +=
        R"("recommendSchool":{"id":"sch9","name":"翎川实验小学","status":{"id":"t9","title":"运动会","content":"春季运动会圆满结束"}})";
    if (notice) {
        out += R"(,"schoolTopic":{"id":"t1","title":"开学典礼通知","content":"九月一日举行")";
        out += noticeAuthor ? R"(,"user":{"uId":"h1","name":"李校长","role":3}})" : "}";
    }
    return out + "}";
}

class GGSchoolViewControllerTest : public FeedTest {
  protected:
    void open() {
        page = ui::make<GGSchoolViewController>();
        nav = showInNavigation(page);
    }
    // Here n is the total number of page requests so far, so a test that reloads passes its
    // earlier count plus one. The request alone does not mean the page is filled: the table must
    // also have left its refreshing state, and the half second lets what is timed after that run
    // out.
    void waitForPage(std::size_t n) {
        ASSERT_TRUE(pumpWithBackground([&] { return server.requestsTo(kSchoolPage).size() >= n; }));
        ASSERT_TRUE(pump([&] { return !page->tableView()->isInLazyEvent(); }));
        advance(0.5);
        settle();
    }
    // Asks the page for the cell directly, so a row can be read whether or not it is in view. The
    // result is null for a cell of another type.
    std::shared_ptr<GGSchoolCell> row(int section, int r) const {
        return std::dynamic_pointer_cast<GGSchoolCell>(
            page->cellForRowAtIndexPath(*page->tableView(), ui::IndexPath{section, r}));
    }
    // The outlets are weak pointers, so the cell has to be alive while its label is read. In
    // title(*row(0, 0)) the temporary pointer lasts until the end of the expression, which is long
    // enough.
    static std::string title(const GGSchoolCell& cell) { return cell.outlets().titleNameLabel.lock()->text(); }
    static std::string desc(const GGSchoolCell& cell) { return cell.outlets().descriptionLabel.lock()->text(); }
    // Selects a row, takes the screen it opened and goes back to the root, so that calls can
    // follow one another. A screen of another type gives null and stays open, so callers check the
    // result before going on. The returned pointer keeps the popped screen alive for further
    // checks.
    template <class T>
    std::shared_ptr<T> opened(int section, int r) {
        EXPECT_TRUE(ui::test::selectRow(*page->tableView(), {section, r}));
        settle();
        auto top = std::dynamic_pointer_cast<T>(nav->topViewController());
        if (top) {
            EXPECT_TRUE(top->hidesBottomBarWhenPushed());
            nav->popToRootViewController(false);
            settle();
        }
        return top;
    }
    std::shared_ptr<GGSchoolViewController> page;
};

TEST_F(GGSchoolViewControllerTest, TheSchoolHeadsThePageAndEachEntryOpensItsScreen) {
    signIn(kParent);
    server.on("GET", kSchoolPage, StubReply::json(parseJson(reply(kSchool, true))));
    open();
    waitForPage(1);
    EXPECT_EQ(page->navigationItem()->title(), "翎川第二中学");
    auto header = page->tableView()->tableHeaderView();
    ASSERT_EQ(header, page->headerView());
    EXPECT_FALSE(page->schoolImageView()->isHidden());
    EXPECT_FALSE(page->textBgView()->isHidden());
    // With a picture the name starts at 130; FailedRefreshesKeepThePageAndLoggingOutFoldsTheHeader
    // shows it at 10 for a school without one. The description and the height of the header follow
    // from the name, so they are checked relative to it.
    EXPECT_DOUBLE_EQ(page->schoolNameLabel()->frame().y(), 130);
    EXPECT_DOUBLE_EQ(QVView::top(*page->shoolDescriptionLabel()), QVView::bottom(*page->schoolNameLabel()) + 15);
    EXPECT_DOUBLE_EQ(header->frame().height(), QVView::bottom(*page->shoolDescriptionLabel()) + 10);

    ASSERT_EQ(page->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(title(*row(0, 0)), "校园公告");
    EXPECT_EQ(desc(*row(0, 0)), "李校长:开学典礼通知");
    EXPECT_EQ(title(*row(0, 1)), "推荐学校");
    // This line depends on the notice: without one, the next test finds the topic's title here
    // instead of its content.
    EXPECT_EQ(desc(*row(0, 1)), "翎川实验小学春季运动会圆满结束") << "with a notice: the topic's content";
    EXPECT_EQ(desc(*row(1, 0)), "周老师，翎川心理中心");
    EXPECT_EQ(row(1, 0)->outlets().titleNameLabel.lock()->textColor(), ui::Color::rgb255(254, 0, 0));
    EXPECT_TRUE(row(1, 0)->outlets().separatorLine.lock()->isHidden());
    EXPECT_FALSE(row(1, 1)->outlets().separatorLine.lock()->isHidden());
    EXPECT_EQ(desc(*row(1, 1)), "最新答疑:孩子沉迷手机怎么办？");
    snapshot("GGSchoolViewController_page");

    auto bulletin = opened<GGCircleViewController>(0, 0);
    ASSERT_TRUE(bulletin);
    EXPECT_EQ(bulletin->headmasterId(), std::optional<std::string>("100000000000"));
    auto school = opened<GGCircleViewController>(0, 1);
    ASSERT_TRUE(school && school->selectedSchool());
    EXPECT_EQ(school->selectedSchool()->schoolId.str(), "sch9");
    EXPECT_EQ(school->selectedSchool()->schoolName.str(), "翎川实验小学");
    EXPECT_TRUE(opened<GGRecommendVViewController>(1, 0));
    auto experts = opened<GGExpertListViewController>(1, 1);
    ASSERT_TRUE(experts);
    EXPECT_FALSE(experts->isTeacher());
    auto events = services::AnalyticsReporter::shared().eventIds();
    // Searched for rather than compared by position, since opening the other entries may record
    // events as well.
    EXPECT_NE(std::find(events.begin(), events.end(), "school_bulletin"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "school_bestschool"), events.end());

    ui::test::tap(header);
    settle();
    auto profile = std::dynamic_pointer_cast<GGSchoolDetailViewController>(nav->topViewController());
    ASSERT_TRUE(profile);
    // Compares the pointers: the profile shows the very object the page holds, not a copy.
    EXPECT_EQ(profile->schoolItem(), page->schoolPage()->school);
    EXPECT_EQ(services::AnalyticsReporter::shared().eventIds().back(), "school_profile");
}

TEST_F(GGSchoolViewControllerTest, EntriesFollowWhatTheReplyHolds) {
    struct Case {
        const char* name;
        const char* user;
        std::string reply;
        // Counts the rows of the first section. Without a notice its row is missing and the
        // recommended school moves up from row 1 to row 0, which is why the first row's texts are
        // part of the table.
        int noticeRows;
        const char* first;
        const char* firstDesc;
        const char* experts;
        // The third school has a description of two blanks, which counts as none, and then the
        // table has no header at all.
        bool header;
    };
    const Case cases[] = {
        {"no notice", kParent, reply(kSchool, false), 1, "推荐学校", "翎川实验小学运动会",
         "最新答疑:孩子沉迷手机怎么办？", true},
        {"anonymous notice", kSchoolTeacher, reply(kSchool, true, false), 2, "校园公告", "校长:开学典礼通知",
         "最新提问:孩子沉迷手机怎么办？", true},
        {"no description", kSchoolTeacher, reply(R"({"id":"sch7","name":"翎川第二中学","desc":"  "})", false), 1,
         "推荐学校", "翎川实验小学运动会", "最新提问:孩子沉迷手机怎么办？", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signIn(c.user);
        server.on("GET", kSchoolPage, StubReply::json(parseJson(c.reply)));
        // The cases share the server's log, so the wait is for one request more than there were
        // before this page opened.
        const std::size_t before = server.requestsTo(kSchoolPage).size();
        open();
        waitForPage(before + 1);
        EXPECT_EQ(page->navigationItem()->title(), "翎川第二中学");
        EXPECT_EQ(page->tableView()->tableHeaderView() != nullptr, c.header);
        EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), c.noticeRows);
        EXPECT_EQ(title(*row(0, 0)), c.first);
        EXPECT_EQ(desc(*row(0, 0)), c.firstDesc);
        EXPECT_EQ(desc(*row(1, 1)), c.experts);
        // Compares addresses, not texts. This works because the table stores the constant's own
        // pointer; a separate literal with the same text might not match.
        if (c.user == kSchoolTeacher) {
            auto experts = opened<GGExpertListViewController>(1, 1);
            ASSERT_TRUE(experts);
            EXPECT_TRUE(experts->isTeacher());
        }
    }
}

TEST_F(GGSchoolViewControllerTest, FailedRefreshesKeepThePageAndLoggingOutFoldsTheHeader) {
    signIn(kParent);
    // A school with a description but no picture, and a reply without the recommended school,
    // teacher and question, so the entries have to fall back to an empty or a standing text.
    server.on("GET", kSchoolPage, StubReply::json(parseJson(R"({"code":"00000","school":{"name":"翎川第二中学",
        "desc":"百年老校。"}})")));
    open();
    waitForPage(1);
    ASSERT_TRUE(page->schoolPage());
    EXPECT_TRUE(page->schoolImageView()->isHidden());
    EXPECT_DOUBLE_EQ(page->schoolNameLabel()->frame().y(), 10);
    EXPECT_EQ(page->schoolNameLabel()->textColor(), ui::Color::black());
    EXPECT_EQ(desc(*row(0, 0)), "") << "a page without a recommended school";
    EXPECT_EQ(desc(*row(1, 0)), "推荐您感兴趣的优秀老师");
    EXPECT_EQ(desc(*row(1, 1)), "");
    // Kept to compare with after the failures: the same object must still be there, not an equal
    // one built anew.
    const auto shown = page->schoolPage();
    const double height = page->headerView()->frame().height();

    // Two kinds of failure: a well-formed refusal with a code, and a plain text with status 500
    // that is no JSON. After either one the pull has to end and the page has to stay as it was.
    for (auto answer :
         {StubReply::json(parseJson(R"({"code":"10001","desc":"没有学校"})")), StubReply::text("down", 500)}) {
        server.on("GET", kSchoolPage, answer);
        const std::size_t before = server.requestsTo(kSchoolPage).size();
        page->tableView()->refreshing();
        advance(1);
        waitForPage(before + 1);
        EXPECT_FALSE(page->tableView()->isInLazyEvent()) << "the pull ends";
        EXPECT_EQ(page->schoolPage(), shown);
        EXPECT_EQ(page->navigationItem()->title(), "翎川第二中学");
        EXPECT_DOUBLE_EQ(page->headerView()->frame().height(), height);
    }

    foundation::NotificationCenter::defaultCenter().post(NOTI_RELOAD_SCHOOL);
    EXPECT_EQ(page->navigationItem()->title(), "");
    // The header is folded to a height of 0 but stays installed in the table, as the next check
    // shows. This differs from a school without a description, where the table has no header view.
    EXPECT_DOUBLE_EQ(page->headerView()->frame().height(), 0);
    EXPECT_EQ(page->tableView()->tableHeaderView(), page->headerView());
}

TEST_F(GGSchoolViewControllerTest, TheProfileStacksPictureNameAndDescription) {
    for (bool withImage : {true, false}) {
        SCOPED_TRACE(withImage);
        // The second school has no picture but still a description, so the two passes differ in
        // where the name starts: 6 below the picture, or at 10 from the top.
        auto school = GGSchoolItem::createByParamters(
            parseJson(withImage ? kSchool : R"({"id":"sch7","name":"翎川第二中学","desc":"百年老校。"})"));
        auto profile = ui::make<GGSchoolDetailViewController>();
        profile->setSchoolItem(school);
        nav = showInNavigation(profile);
        const auto& o = profile->outlets();
        // The outlets are weak, so they are locked once and held for all the checks; the ASSERT
        // stops the pass if one of them is not connected.
        auto picture = o.schoolImageView.lock();
        auto name = o.schoolNameLabel.lock();
        auto desc = o.schoolDescriptionLabel.lock();
        ASSERT_TRUE(picture && name && desc);
        EXPECT_EQ(profile->navigationItem()->title(), "翎川第二中学");
        EXPECT_EQ(name->text(), "翎川第二中学");
        EXPECT_EQ(picture->isHidden(), !withImage);
        EXPECT_DOUBLE_EQ(name->frame().y(), withImage ? QVView::bottom(*picture) + 6 : 10);
        EXPECT_DOUBLE_EQ(desc->frame().y(), QVView::bottom(*name) + 4);
        EXPECT_DOUBLE_EQ(desc->minimumLineHeight(), 22);
        // The scrolling height follows from the end of the description plus 6, so a long text can
        // be scrolled to its last line.
        EXPECT_DOUBLE_EQ(o.contentScrollView.lock()->contentSize().height, QVView::bottom(*desc) + 6);
        if (withImage) snapshot("GGSchoolDetailViewController_profile");
    }
}

}  // namespace
