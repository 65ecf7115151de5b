// The icon sheet built on the platform's action sheet: where its items sit, how its tag
// names its text buttons, and what each tap reports.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sharing/AWActionSheet.h"
#include "sharing/AWActionSheetCell.h"
#include "tests/sharing/ShareFixture.h"
#include "ui/ActionSheet.h"
#include "ui/Device.h"
#include "ui/PageControl.h"
#include "ui/test/Driver.h"

namespace {

// Acts as both the source of the sheet's cells and the listener for its taps. All three callbacks
// write to one list, so a test can compare the whole sequence at once.
class RecordingFiller : public AWActionSheetDelegate {
  public:
    explicit RecordingFiller(int count) : count_(count) {}
    int numberOfItemsInActionSheet() override { return count_; }
    // Builds a new cell per call and sets its label and index from the same number, so a report of
    // "item 3" can be matched to one cell.
    std::shared_ptr<ui::View> cellForActionAtIndex(int index) override {
        auto cell = AWActionSheetCell::init();
        cell->titleLabel()->setText("item " + std::to_string(index));
        cell->setIndex(index);
        return cell;
    }
    void didTapOnItemAtIndex(int index) override { calls.push_back("item " + std::to_string(index)); }
    void didClickDeleteButton() override { calls.push_back("delete"); }
    void didClickUnSiginListButton() override { calls.push_back("unSigin"); }

    std::vector<std::string> calls;

  private:
    int count_;
};

class AWActionSheetTest : public sharingtest::ShareTest {
  protected:
    // Makes a new filler for every sheet, so a later sheet in the same test starts with no
    // recorded calls. The returned sheet has finished appearing.
    std::shared_ptr<AWActionSheet> show(int count, bool showDelete, bool showUnSiginList) {
        filler = std::make_shared<RecordingFiller>(count);
        auto sheet = AWActionSheet::initWithIconSheetDelegate(filler, count, showDelete, showUnSiginList);
        sheet->showInView(window);
        settle();
        return sheet;
    }
    std::shared_ptr<RecordingFiller> filler;
};

TEST_F(AWActionSheetTest, FiveItemsSitFiftySevenPointsApartOnOnePage) {
    auto sheet = show(5, false, false);
    EXPECT_EQ(sheet->tag(), AWActionSheet::kTagNone);
    // The platform title holds nothing but line breaks; the visible heading is the separate label
    // checked below.
    EXPECT_EQ(sheet->title(), "\n\n\n\n\n\n");
    EXPECT_EQ(sheet->actionSheetStyle(), ui::ActionSheetStyle::BlackTranslucent);
    EXPECT_EQ(sheet->titleLabel()->text(), "分享到");
    // No item has been tapped yet: -1 lies outside the valid positions, which start at 0.
    EXPECT_EQ(sheet->currentIndex(), -1);
    ASSERT_EQ(sheet->items().size(), 5u);
    // The left edges follow 25 + 57 * i, so the fifth item sits at 25 + 228 = 253.
    const double xs[] = {25, 82, 139, 196, 253};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(sheet->items()[i]->frame().minX(), xs[i]) << i;
    EXPECT_EQ(sheet->scrollView()->frame(), ui::Rect(0, 45, 320, 70));
    EXPECT_EQ(sheet->scrollView()->contentSize(), ui::Size(320, 70));
}

TEST_F(AWActionSheetTest, ThePageCountGrowsAtNineItems) {
    // Eight and nine are the two sides of the page boundary: eight items fit one page, 320 points
    // of content, and the ninth brings a second, 640 points.
    for (auto [count, pages] : {std::pair{8, 1}, std::pair{9, 2}}) {
        SCOPED_TRACE(count);
        filler = std::make_shared<RecordingFiller>(count);
        auto sheet = AWActionSheet::initWithIconSheetDelegate(filler, count, false, false);
        auto dots = ui::make<ui::PageControl>(ui::Rect());
        // The page control has to be attached before the sheet is shown, which is why show() is
        // not used here.
        sheet->setPageControl(dots);
        sheet->showInView(window);
        EXPECT_EQ(dots->numberOfPages(), pages);
        EXPECT_EQ(sheet->scrollView()->contentSize().width, 320.0 * pages);
        // Closed without animation, so the next round does not begin with this sheet still up.
        sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
    }
}

TEST_F(AWActionSheetTest, BeforeRelease7TheRowIsTaller) {
    // Set before the sheet is built, so that its layout sees the older release. The row is then
    // 105 points high instead of 70.
    ui::Device::current().setSystemVersion("6.1");
    auto sheet = show(3, false, false);
    EXPECT_EQ(sheet->paddingValue(), 105);
    EXPECT_EQ(sheet->scrollView()->frame().height(), 105);
}

TEST_F(AWActionSheetTest, TheTagNamesTheTextButtonsAndEachReportsItsCallback) {
    struct Case {
        bool showDelete;
        bool showUnSiginList;
        int tag;
        const char* title;
        const char* reported;
    };
    // The sheet with both buttons appears twice because a press closes it: one round presses the
    // first button, the other the second.
    const Case cases[] = {
        {true, true, AWActionSheet::kTagDeleteAndUnSigin, "查看未签到", "unSigin"},
        {true, true, AWActionSheet::kTagDeleteAndUnSigin, "删除", "delete"},
        {false, true, AWActionSheet::kTagUnSigin, "查看未签到", "unSigin"},
        {true, false, AWActionSheet::kTagDelete, "删除", "delete"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto sheet = show(5, c.showDelete, c.showUnSiginList);
        EXPECT_EQ(sheet->tag(), c.tag);
        ASSERT_TRUE(ui::test::pressAlertButton(c.title));
        settle();
        // The list must hold this one entry, so a button that also triggered its neighbour's
        // callback would fail.
        EXPECT_EQ(filler->calls, std::vector<std::string>{c.reported});
        EXPECT_EQ(sheet->superview(), nullptr);
    }
}

TEST_F(AWActionSheetTest, TheCancelButtonReportsNothing) {
    auto sheet = show(5, true, true);
    ASSERT_TRUE(ui::test::pressAlertButton("取消"));
    settle();
    EXPECT_TRUE(filler->calls.empty());
    EXPECT_EQ(sheet->superview(), nullptr);
}

TEST_F(AWActionSheetTest, AnItemReachesTheDelegateOnceTheSheetHasGone) {
    auto sheet = show(5, true, false);
    ASSERT_TRUE(ui::test::tapReaches(sheet->items()[3]));
    // The position is noted at the tap, while the report waits for the sheet to go; a listener
    // told earlier would show up in the empty-list check below.
    EXPECT_EQ(sheet->currentIndex(), 3);
    EXPECT_TRUE(filler->calls.empty());
    // Advancing by exactly the dismissal time must be enough for both the report and the removal
    // from the window.
    advance(ui::ActionSheet::kDismissDuration);
    EXPECT_EQ(filler->calls, std::vector<std::string>{"item 3"});
    EXPECT_EQ(sheet->superview(), nullptr);
}

}  // namespace
