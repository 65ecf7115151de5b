/*
 * Checks how a GGPickerBaseView sheet enters the main window, is dismissed and leaves it. Showing
 * it puts a dim view and then the sheet at the top of the window's subviews; a tap on the dim view
 * runs the virtual dismissWithAnimation, and both views are removed when the slide-out ends. The
 * tests step the clock with advance to look at the state in mid-slide.
 */
#include <gtest/gtest.h>

#include <memory>

#include "kit/GGPickerBaseView.h"
#include "kit/ZJPickerView.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/AnimationLog.h"
#include "ui/Label.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"

namespace {

// A sheet as the profile screens build one: content of its own, shown from code.
class SubjectSheet : public GGPickerBaseView {
  public:
    void setUp() override {
        GGPickerBaseView::setUp();
        setBackgroundColor(ui::Color::white());
        auto title = ui::make<ui::Label>(ui::Rect(0, 10, 320, 30));
        title->setText("选择科目");
        title->setTextAlignment(ui::TextAlignment::Center);
        addSubview(title);
    }
    // Counts before handing on to the base, so calls are counted whatever the base does with them.
    void dismissWithAnimation() override {
        ++dismissals;
        GGPickerBaseView::dismissWithAnimation();
    }
    int dismissals = 0;
};

class GGPickerBaseViewTest : public tolvane::test::AppScreenTest {
  protected:
    std::shared_ptr<ui::View> host = addHostView();

    // Searches the window by tag and gives null once the dim view is gone, so it serves to prove
    // removal as well.
    std::shared_ptr<ui::View> dimView(int tag) { return window->viewWithTag(tag); }
};

// --- GGPickerBaseView ---

TEST_F(GGPickerBaseViewTest, BaseSheetSlidesUpOverADimmedWindow) {
    auto sheet = ui::make<SubjectSheet>(ui::Rect(0, 0, 320, 260));
    // Cleared so that the last entry read below belongs to this sheet.
    ui::AnimationLog::shared().clear();
    sheet->showWithAnimation();
    sheet.reset();  // the window holds it while it shows

    auto dim = dimView(GGPickerBaseView::kDimViewTag);
    ASSERT_TRUE(dim);
    EXPECT_EQ(dim->frame(), window->bounds());
    EXPECT_DOUBLE_EQ(dim->alpha(), 0.4);
    const auto& subviews = window->subviews();
    // Guards the index below: size() is unsigned, and size() - 2 would wrap around with fewer than
    // two subviews.
    ASSERT_GE(subviews.size(), 2u);
    EXPECT_EQ(subviews[subviews.size() - 2], dim);
    auto shown = std::dynamic_pointer_cast<SubjectSheet>(subviews.back());
    ASSERT_TRUE(shown) << "the sheet lies above the dim view";
    // The top edge is 568 - 260 = 308. The frame has its final value at once, although the clock
    // has not been advanced.
    EXPECT_EQ(shown->frame(), ui::Rect(0, 568 - 260, 320, 260));
    ASSERT_TRUE(ui::AnimationLog::shared().last());
    EXPECT_DOUBLE_EQ(ui::AnimationLog::shared().last()->duration, 0.3);
    EXPECT_TRUE(ui::test::isTextShown("选择科目"));
}

TEST_F(GGPickerBaseViewTest, TappingTheDimmedAreaDismissesOnceAndRemovesBothAfterTheSlide) {
    auto sheet = ui::make<SubjectSheet>(ui::Rect(0, 0, 320, 260));
    sheet->showWithAnimation();
    auto dim = dimView(GGPickerBaseView::kDimViewTag);

    // y 100 lies above the sheet's top edge at 308, so the tap lands on the dim view.
    ui::test::tapAt({160, 100});
    EXPECT_EQ(sheet->dismissals, 1);
    EXPECT_TRUE(dim->gestureRecognizers().empty()) << "further taps find nothing to run";
    // 568 is the window's bottom edge: the frame is already out of sight while the sheet is still
    // a subview.
    EXPECT_DOUBLE_EQ(sheet->frame().y(), 568);

    advance(0.1);
    ui::test::tapAt({160, 100});  // during the 0.25 s slide-out
    EXPECT_EQ(sheet->dismissals, 1);
    EXPECT_TRUE(sheet->superview()) << "still sliding";

    // 0.1 + 0.15 makes up the full 0.25 s, after which both views must be gone.
    advance(0.15);
    EXPECT_FALSE(sheet->superview());
    EXPECT_FALSE(dim->superview());
    EXPECT_FALSE(dimView(GGPickerBaseView::kDimViewTag));
}

TEST_F(GGPickerBaseViewTest, ATapOnTheSheetItselfDoesNotDismissIt) {
    auto sheet = ui::make<SubjectSheet>(ui::Rect(0, 0, 320, 260));
    sheet->showWithAnimation();
    // y 500 falls inside the sheet, which spans 308 to 568.
    ui::test::tapAt({160, 500});
    EXPECT_EQ(sheet->dismissals, 0);
}

TEST_F(GGPickerBaseViewTest, WithoutAMainWindowTheSheetsShowNothing) {
    // Only the app delegate loses its window; the fixture keeps its own pointer, so the window can
    // still be searched for a dim view below.
    GGAppDelegate::sharedDelegate()->setWindow(nullptr);
    auto sheet = ui::make<SubjectSheet>(ui::Rect(0, 0, 320, 260));
    sheet->showWithAnimation();
    EXPECT_FALSE(sheet->superview());
    auto picker = ZJPickerView::pickerView();
    picker->showWithComfirmBlock(nullptr, nullptr);
    EXPECT_FALSE(picker->superview());
    EXPECT_FALSE(window->viewWithTag(ZJPickerView::kDimViewTag));
}

}  // namespace
