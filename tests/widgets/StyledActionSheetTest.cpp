/*
 * Checks StyledActionSheet from its button order to its dismissal. makeSheet() builds a sheet with
 * the fixture's Clicks delegate, a test shows it in the window and lets the slide-in finish, and
 * taps sent through the window come back as recorded clicks with the sheet's tag, the index and
 * the title. Button indexes follow the display order, and the cancel and destructive positions are
 * derived from it. After a choice the sheet stops being visible at once and leaves the window when
 * its slide-out ends.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/widgets/WidgetsFixture.h"
#include "ui/Label.h"
#include "ui/Rendering.h"
#include "ui/TouchDelivery.h"
#include "widgets/StyledActionSheet.h"

namespace widgetstest {
namespace {

using widgets::StyledActionSheet;

class Clicks : public widgets::StyledActionSheetDelegate {
  public:
    void clickedButtonAtIndex(StyledActionSheet& sheet, long index) override {
        // The title is looked up through the sheet during the callback, so an index that does not
        // match its button shows up as a wrong title, or as "?" when there is no such button.
        clicks.push_back({sheet.tag(), index, sheet.buttonTitleAtIndex(index).value_or("?")});
    }
    struct Click {
        int tag;
        long index;
        std::string title;
        // Lets a test compare a whole click, tag, index and title together, in one expectation.
        bool operator==(const Click&) const = default;
    };
    std::vector<Click> clicks;
};

class StyledActionSheetTest : public WidgetsTest {
  protected:
    // A missing cancel or destructive title means that the sheet has no such button, not a button
    // without text. The frame is left empty because showInView() places the sheet.
    std::shared_ptr<StyledActionSheet> makeSheet(std::optional<std::string> cancel,
                                                 std::optional<std::string> destructive,
                                                 std::vector<std::string> others, std::string title = "") {
        return ui::make<StyledActionSheet>(ui::Rect{}, std::move(title), delegate, std::move(cancel),
                                           std::move(destructive), std::move(others));
    }
    // Converting to a null view gives window coordinates, which tapAt() and touchBegin() expect; a
    // button's own frame is relative to its parent.
    ui::Point centreInWindow(const ui::View& v) { return v.convertRectToView(v.bounds(), nullptr).center(); }
    std::shared_ptr<Clicks> delegate = std::make_shared<Clicks>();
};

TEST_F(StyledActionSheetTest, ButtonsAreCountedInDisplayOrder) {
    struct Case {
        std::optional<std::string> cancel;
        std::optional<std::string> destructive;
        std::vector<std::string> others;
        std::vector<std::string> titles;
        long cancelIndex;
        long destructiveIndex;
    };
    // The order is destructive, then the others, then cancel. In the first case that gives 0 for
    // the destructive button, 1 and 2 for the others and 3 for cancel. A button that is absent has
    // the index -1, and the positions of the rest close up.
    const std::vector<Case> cases = {
        {"取消", "删除", {"拍照", "从手机相册选择"}, {"删除", "拍照", "从手机相册选择", "取消"}, 3, 0},
        {"取消", std::nullopt, {"拍照"}, {"拍照", "取消"}, 1, -1},
        {std::nullopt, "删除", {}, {"删除"}, -1, 0},
        {std::nullopt, std::nullopt, {"A", "B"}, {"A", "B"}, -1, -1},
    };
    for (const auto& c : cases) {
        auto sheet = makeSheet(c.cancel, c.destructive, c.others);
        std::vector<std::string> titles;
        for (long i = 0; i < sheet->numberOfButtons(); ++i) titles.push_back(*sheet->buttonTitleAtIndex(i));
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(sheet->cancelButtonIndex(), c.cancelIndex);
        EXPECT_EQ(sheet->destructiveButtonIndex(), c.destructiveIndex);
        // The index just past the last button has no title, and asking for it returns an empty
        // optional.
        EXPECT_FALSE(sheet->buttonTitleAtIndex(sheet->numberOfButtons()));
    }
}

// The title and the buttons but cancel read as one rounded group: where two rows meet at
// the group's edge nothing of the dimmed cover shows through, as it would between rows
// rounded on their own.
TEST_F(StyledActionSheetTest, TheRowsMeetWithoutNotchesInOneRoundedGroup) {
    auto sheet = makeSheet("取消", "删除", {"拍照", "从手机相册选择"}, "选择照片");
    sheet->showInView(window);
    advance(StyledActionSheet::kShowDuration);
    const ui::Image picture = ui::renderView(*window);
    // Takes a position in window points, turns it into a picture pixel with the picture's scale,
    // and returns the mean of the three colour channels.
    auto brightness = [&](double x, double y) {
        const ui::Color c =
            picture.pixelAt(static_cast<int>(x * picture.scale()), static_cast<int>(y * picture.scale()));
        return (c.r + c.g + c.b) / 3;
    };
    // Half a point inside the panel's left edge, where a rounded corner would cut into a row and
    // let the dark cover through.
    const double left = sheet->panel()->convertRectToView(sheet->panel()->bounds(), nullptr).x() + 0.5;
    for (long i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto row = sheet->buttonAtIndex(i);
        const ui::Rect r = row->convertRectToView(row->bounds(), nullptr);
        // Row 0 meets the title above it; the last row's lower corner is the group's own.
        EXPECT_GT(brightness(left, r.y() + 1.5), 0.85);
        // Rows 0 and 1 have another row of the group below them, so their lower corners must be
        // filled. Row 2 ends the group and its lower corner is rounded, so it is left out.
        if (i < 2) {
            EXPECT_GT(brightness(left, r.maxY() - 1.5), 0.85);
        }
    }
    // Outside the group, at the gap above cancel, the cover shows.
    const auto cancel = sheet->buttonAtIndex(3);
    // Four points above cancel lies in the gap between the two groups. This dark reading also
    // shows that the 0.85 limit really separates the cover from the rows.
    EXPECT_LT(brightness(left + 20, cancel->convertRectToView(cancel->bounds(), nullptr).y() - 4), 0.85);
}

TEST_F(StyledActionSheetTest, TappingAButtonReportsItsIndexWithTheSheetsTagThenTheSheetGoes) {
    auto sheet = makeSheet("取消", "删除", {"拍照", "从手机相册选择"}, "选择照片");
    sheet->setTag(101);
    sheet->showInView(window);
    EXPECT_EQ(StyledActionSheet::topSheet(), sheet);
    advance(StyledActionSheet::kShowDuration);
    render(*window, "styled-action-sheet");

    // Shown in display order from the top: destructive, the others, then cancel apart.
    const double y0 = sheet->buttonAtIndex(0)->frame().y();
    const double y1 = sheet->buttonAtIndex(1)->frame().y();
    const double y3 = sheet->buttonAtIndex(3)->frame().y();
    EXPECT_LT(y0, y1);
    // Cancel stands apart from the other rows by at least kMargin; the 0.01 allows for rounding in
    // the sums.
    EXPECT_GT(y3 - sheet->buttonAtIndex(2)->frame().maxY(), StyledActionSheet::kMargin - 0.01);
    const auto cancel = sheet->buttonAtIndex(3);
    EXPECT_NEAR(cancel->convertRectToView(cancel->bounds(), nullptr).maxY(),
                window->bounds().height() - StyledActionSheet::kMargin, 0.01);

    // Index 2 is the second of the other buttons, because the destructive one takes index 0.
    ui::tapAt(*window, centreInWindow(*sheet->buttonAtIndex(2)));
    ASSERT_EQ(delegate->clicks.size(), 1u);
    EXPECT_EQ(delegate->clicks[0], (Clicks::Click{101, 2, "从手机相册选择"}));
    // The sheet no longer counts as visible although it is still in the window for the length of
    // the slide.
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->superview(), window) << "slides away first";
    advance(StyledActionSheet::kDismissDuration);
    EXPECT_EQ(sheet->superview(), nullptr);
    EXPECT_EQ(StyledActionSheet::topSheet(), nullptr);
}

TEST_F(StyledActionSheetTest, TouchOutsideCancelsOnlyWhenAsked) {
    auto sheet = makeSheet("取消", std::nullopt, {"拍照"});
    sheet->showInView(window);
    advance(StyledActionSheet::kShowDuration);
    // High above the panel, on the cover. The option is off by default, so the tap is swallowed
    // without a click or a dismissal.
    ui::tapAt(*window, {160, 50});
    EXPECT_TRUE(delegate->clicks.empty());
    EXPECT_TRUE(sheet->isVisible());

    // Over the panel but off the buttons nothing happens either.
    sheet->setCancelOnTapOutside(true);
    // Two points above the window's bottom edge falls in the margin below cancel, which belongs to
    // the panel and so does not count as outside.
    ui::tapAt(*window, {160, window->bounds().height() - 2});
    EXPECT_TRUE(sheet->isVisible());

    ui::tapAt(*window, {160, 50});
    ASSERT_EQ(delegate->clicks.size(), 1u);
    // A tap outside is reported as a press of cancel, which here follows the single other button
    // and so has index 1.
    EXPECT_EQ(delegate->clicks[0].index, 1) << "the cancel button's index";
    EXPECT_FALSE(sheet->isVisible());

    // Without a cancel button the sheet just goes.
    auto plain = makeSheet(std::nullopt, std::nullopt, {"A"});
    plain->setCancelOnTapOutside(true);
    plain->showInView(window);
    // Calls the handler directly, without waiting for the slide-in. The click count stays at 1
    // because there is no cancel index to report.
    plain->tapOutside();
    EXPECT_EQ(delegate->clicks.size(), 1u);
    EXPECT_FALSE(plain->isVisible());
}

TEST_F(StyledActionSheetTest, StylingAndTheShrinkResponse) {
    auto sheet = makeSheet("取消", std::nullopt, {"联系老师"}, "标题");
    // The styling is given before the sheet is shown and read back from the finished views.
    sheet->setTitleBackgroundColor(ui::Color::withWhite(1, 0.95));
    sheet->setTitleFont(ui::Font::systemFont(17));
    sheet->setTitleTextColor(ui::Color::gray());
    sheet->setButtonBackgroundColor(ui::Color::withWhite(1, 0.95));
    sheet->setButtonTextColor(ui::Color::black());
    sheet->setButtonResponse(StyledActionSheet::ButtonResponse::ShrinksOnPress);
    sheet->showInView(window);
    advance(StyledActionSheet::kShowDuration);

    EXPECT_EQ(sheet->titleLabel()->font(), ui::Font::systemFont(17));
    EXPECT_EQ(sheet->titleLabel()->textColor(), ui::Color::gray());
    // The background colour is set on the view that holds the title label, not on the label
    // itself.
    EXPECT_EQ(sheet->titleLabel()->superview()->backgroundColor(), ui::Color::withWhite(1, 0.95));
    auto button = sheet->buttonAtIndex(0);
    EXPECT_EQ(button->titleColorForState(ui::ControlState::Normal), ui::Color::black());
    EXPECT_EQ(button->backgroundColor(), ui::Color::withWhite(1, 0.95));

    // Begins a touch without ending it, so the pressed look can be checked while the finger is
    // still down.
    auto touch = ui::touchBegin(*window, centreInWindow(*button));
    EXPECT_EQ(button->transform(),
              ui::AffineTransform::makeScale(StyledActionSheet::kShrinkScale, StyledActionSheet::kShrinkScale));
    ui::touchEnd(touch);
    // Releasing restores the full size, and the press still counts as one click.
    EXPECT_TRUE(button->transform().isIdentity());
    EXPECT_EQ(delegate->clicks.size(), 1u);
}

}  // namespace
}  // namespace widgetstest
