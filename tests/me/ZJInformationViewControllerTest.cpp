// The personal information page: its fixed layout by user type (the page's own type 5 and
// the others the views know), the review states picked out in colour, and taps that travel
// up the chain of views to the page.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "me/ZJDetailMessageView.h"
#include "me/ZJInformationViewController.h"
#include "me/ZJMyHeaderView.h"
#include "tests/me/MeFixture.h"
#include "ui/test/Driver.h"

namespace {

using namespace me_test;

double bottom(const ui::View& v) { return v.frame().maxY(); }

class ZJInformationViewControllerTest : public MeScreenTest {};

TEST_F(ZJInformationViewControllerTest, ThePageShowsAnotherExpertsLayoutWithoutEntries) {
    auto page = QVViewController::controller<ZJInformationViewController>();
    present(page);
    EXPECT_EQ(page->userType(), 5);
    auto header = page->userInfoView()->headerView();
    auto panel = header->personalView();
    EXPECT_EQ(header->listViewNumberOfRow(), 0);
    // With no entries the list takes no height, so the header ends ten points below the counter
    // row.
    EXPECT_DOUBLE_EQ(header->frame().height(), bottom(*header->itemView()) + 10);
    for (const auto& shown : std::vector<std::shared_ptr<ui::View>>{panel->followButton(), panel->helpButton(),
                                                                    panel->helpCountLabel(), panel->messageButton()})
        EXPECT_FALSE(shown->isHidden());
    for (const auto& hidden : std::vector<std::shared_ptr<ui::View>>{panel->integralLabel(), panel->modifyButton(),
                                                                     panel->smallheaderView(), panel->phoneButton()})
        EXPECT_TRUE(hidden->isHidden());
    EXPECT_FALSE(panel->detailView()->bigDetailLabel()->isHidden());
    EXPECT_DOUBLE_EQ(panel->detailView()->frame().minY(), bottom(*panel->helpCountLabel()) + 5);
    EXPECT_EQ(page->userInfoView()->tableView(), nullptr);
    snapshot("me_personal_information");
}

TEST_F(ZJInformationViewControllerTest, EachUserTypeHasItsEntriesAndPanel) {
    struct Case {
        int type;
        std::vector<std::string> entries;
        bool followShown;
        std::string blockTitle;
    };
    // The order of the cases matters. Type 4 sets no block title, so the one expected for it is
    // what type 3 left behind, and moving the rows would change it. The counts of 3 appear
    // although loadView gets null, so they do not depend on user data.
    const Case cases[] = {
        {0, {"我的消息(3)", "电话薄(3)", "家长会(3)", "分享(3)", "邀请朋友使用"}, false, "我的孩子"},
        {1, {"家长会(3)", "分享(3)"}, true, "Ta的孩子"},
        {2, {"我的消息(3)", "电话薄(3)", "家长会(3)", "分享(3)", "邀请朋友使用"}, false, "我的资料"},
        {3, {"家长会(3)", "分享(3)"}, true, "Ta的资料"},
        {4, {"我的消息(3)", "邀请朋友使用"}, false, "Ta的资料"},
    };
    // One header is loaded with each type in turn, so entries or hidden flags left over from the
    // type before would show up in the next comparison.
    auto header = QVBaseView::viewWithFrame<ZJMyHeaderView>({0, 0, 320, 100});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        header->loadView(nullptr, c.type);
        std::vector<std::string> entries;
        for (const auto& e : header->entries()) entries.push_back(e.title.string());
        EXPECT_EQ(entries, c.entries);
        // Each entry takes 60 points: the five entries of type 0 make 300, the two of type 1 make
        // 120.
        EXPECT_DOUBLE_EQ(header->listView()->frame().height(), 60.0 * c.entries.size());
        auto panel = header->personalView();
        EXPECT_EQ(panel->followButton()->isHidden(), !c.followShown);
        // The block keeps the title of the last type that set one.
        EXPECT_EQ(panel->detailView()->titleLabel()->text(), c.blockTitle);
        // The other parent's block hides itself; the panel shows it again.
        EXPECT_FALSE(panel->detailView()->isHidden());
    }
    // Type 1 is loaded again for two reasons: its panel must end five points below the block, and
    // it shows the follow button, which the unknown type below is then expected to leave showing.
    // After type 4 that button would be hidden.
    header->loadView(nullptr, 1);
    auto panel = header->personalView();
    EXPECT_DOUBLE_EQ(panel->frame().height(), bottom(*panel->detailView()) + 5);
    // A type the panel does not know keeps its elements and shows the block's large label.
    header->loadView(nullptr, 9);
    EXPECT_FALSE(panel->followButton()->isHidden());
    EXPECT_FALSE(panel->detailView()->bigDetailLabel()->isHidden());
    // Unlike the panel's elements, the entries are not kept from the type before: type 1 had two
    // of them and the unknown type has none.
    EXPECT_TRUE(header->entries().empty());
}

TEST_F(ZJInformationViewControllerTest, ReviewStatesArePickedOutWhereverTheyStand) {
    using Ranges = std::vector<ui::Range>;
    // 无审核 holds the first two characters of the state but not the third. A partial match gives no
    // range, just as an empty text gives none.
    EXPECT_EQ(ZJDetailMessageView::p_findSignInString("无审核", "审核中"), Ranges{});
    EXPECT_EQ(ZJDetailMessageView::p_findSignInString("", "审核中"), Ranges{});
    // A range is a start and a length, counted in characters and not in UTF-8 bytes. The letter a
    // stands at 0 and the first state at 1 to 3, b at 4 and the second state at 5 to 7. The third
    // starts at 8, directly after the second, so the search must go on right where a match ends.
    EXPECT_EQ(ZJDetailMessageView::p_findSignInString("a审核中b审核中审核中", "审核中"),
              (Ranges{{1, 3}, {5, 3}, {8, 3}}));
    auto block = ZJDetailMessageView::detailViewWithFrame({});
    ASSERT_NE(block, nullptr);
    // A text without a review state stays in one run with no colour of its own, so the label's own
    // text colour can apply.
    const auto plain = block->p_handleString("加入所教班级");
    EXPECT_EQ(plain.runs().size(), 1u);
    EXPECT_FALSE(plain.runs()[0].attributes.foregroundColor.has_value());
    const auto styled = block->p_handleString("一班审核失败 二班审核中");
    std::vector<std::string> coloured;
    // Only runs with a colour are gathered, each with the text it covers, so a colour that spilled
    // over onto 一班 or the space would change the strings. A run that is not red is written down as
    // orange.
    for (const auto& run : styled.runs()) {
        if (!run.attributes.foregroundColor) continue;
        coloured.push_back(styled.substring(run.range).string() +
                           (*run.attributes.foregroundColor == ui::Color::red() ? " red" : " orange"));
    }
    EXPECT_EQ(coloured, (std::vector<std::string>{"审核失败 red", "审核中 orange"}));
}

// Writes each call as a short text into one list, so a single comparison checks which calls
// arrived, with which index and in what order.
struct PageListener : ZJUserInfoViewDelegate {
    bool headerViewClickFollow(ui::Button&) override {
        heard.push_back("follow");
        return true;
    }
    bool headerViewClickHeaderImageView(ui::ImageView&) override {
        heard.push_back("avatar");
        return true;
    }
    bool headerItemViewDidClickIndex(ZJItemView&, int index) override {
        heard.push_back("counter " + std::to_string(index));
        return true;
    }
    bool headerListViewDidSelectIndex(ZJListView&, int index) override {
        heard.push_back("entry " + std::to_string(index));
        return true;
    }
    bool headerViewClickAddInfo() override {
        heard.push_back("add info");
        return true;
    }
    std::vector<std::string> heard;
};

TEST_F(ZJInformationViewControllerTest, TapsTravelUpTheChainToThePage) {
    auto page = QVViewController::controller<ZJInformationViewController>();
    present(page);
    auto view = page->userInfoView();
    // Tapped on the page itself, nothing happens: it implements none of them.
    ui::test::tap(view->headerView()->personalView()->followButton());
    // The test holds the listener until its end, so it outlives the taps whether or not the view
    // owns its delegate. It is set after the first tap, which therefore leaves no trace in
    // `heard`.
    auto listener = std::make_shared<PageListener>();
    view->setDelegate(listener);
    // Type 0 gives the list the entries that the row tap below needs.
    view->loadViewWithUserInfo(nullptr, 0);
    settle();
    auto header = view->headerView();
    // Only the panel is loaded anew, as type 3, because type 0 hides the follow button that is
    // tapped next. The header's list keeps its entries from type 0.
    header->personalView()->loadView(nullptr, 3);
    settle();
    ui::test::tap(header->personalView()->followButton());
    ui::test::tap(header->personalView()->headerImageView());
    // From here on the inner views' handlers are called directly instead of tapped. The calls
    // still have to climb from the counters, the list and the detail block up to the listener.
    header->itemViewClickIndex(*header->itemView(), 2);
    // A row is known by its tag, and its index is the tag less kRowTagBase, so this one arrives as
    // entry 1.
    header->listView()->tapAction(ZJListView::kRowTagBase + 1);
    header->personalView()->detailView()->addInfoClick(nullptr);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"follow", "avatar", "counter 2", "entry 1", "add info"}));
}

}  // namespace
