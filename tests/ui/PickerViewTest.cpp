// Picker wheels: data read lazily and again on reload, selection by code is silent, the
// user's choice reaches the delegate.

#include <gtest/gtest.h>

#include "foundation/RunLoop.h"
#include "tests/support/ReferencePicture.h"
#include "tests/support/TestFixture.h"
#include "ui/GraphicsContext.h"
#include "ui/PickerView.h"
#include "ui/PickerViewDataSource.h"
#include "ui/PickerViewDelegate.h"
#include "ui/Rendering.h"
#include "ui/TouchDelivery.h"
#include "ui/test/InputDriver.h"

namespace {

class Wheels : public ui::PickerViewDataSource, public ui::PickerViewDelegate {
  public:
    int numberOfComponentsInPickerView(ui::PickerView&) override { return static_cast<int>(columns.size()); }
    int numberOfRowsInComponent(ui::PickerView&, int c) override {
        return static_cast<int>(columns.at(static_cast<std::size_t>(c)).size());
    }
    std::optional<std::string> titleForRow(ui::PickerView&, int row, int c) override {
        return columns.at(static_cast<std::size_t>(c)).at(static_cast<std::size_t>(row));
    }
    void didSelectRow(ui::PickerView&, int row, int c) override { picked.emplace_back(row, c); }

    std::vector<std::vector<std::string>> columns{{"一年级", "二年级", "三年级"}, {"语文"}};
    std::vector<std::pair<int, int>> picked;
};

class PickerViewTest : public tolvane::test::TolvaneTest {
  protected:
    PickerViewTest() {
        picker->setDataSource(wheels);
        picker->setDelegate(wheels);
    }
    std::shared_ptr<ui::PickerView> picker = ui::make<ui::PickerView>(ui::Rect{0, 0, 320, 216});
    std::shared_ptr<Wheels> wheels = std::make_shared<Wheels>();
};

TEST_F(PickerViewTest, ComponentsRowsAndTitlesComeFromTheDataSource) {
    EXPECT_EQ(picker->numberOfComponents(), 2);
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 3);
    EXPECT_EQ(picker->numberOfRowsInComponent(1), 1);
    EXPECT_EQ(picker->numberOfRowsInComponent(2), 0);
    EXPECT_EQ(picker->titleForRow(1, 0), "二年级");
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    EXPECT_EQ(picker->selectedRowInComponent(5), -1);
}

// The wheels are drawn from what the data source holds: another one shows in the next frame,
// drawn over the last one as afresh.
TEST_F(PickerViewTest, AnotherDataSourceShowsInTheNextFrame) {
    auto screen = ui::make<ui::View>(ui::Rect{0, 0, 320, 216});
    screen->setBackgroundColor(ui::Color::white());
    screen->addSubview(picker);
    for (int frame = 0; frame < 2; ++frame) (void)ui::renderView(*screen, 2);
    auto oneColumn = std::make_shared<Wheels>();
    oneColumn->columns = {{"一年级", "二年级", "三年级"}};
    picker->setDataSource(oneColumn);
    const ui::Image drawn = ui::renderView(*screen, 2);
    auto fresh = ui::GraphicsContext::bitmap(screen->bounds().size, 2, false);
    ui::renderViewInContext(*screen, *fresh);
    EXPECT_EQ(picker->numberOfComponents(), 1);
    EXPECT_TRUE(tolvane::test::samePixels(drawn, fresh->image()));
}

TEST_F(PickerViewTest, SelectingByCodeIsSilentAndTheUsersChoiceIsTold) {
    picker->selectRow(2, 0, false);
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    EXPECT_TRUE(wheels->picked.empty());
    picker->selectRow(9, 0, false);
    EXPECT_EQ(picker->selectedRowInComponent(0), 2) << "limited to the rows";

    ASSERT_TRUE(ui::test::pickRow(*picker, 1, 0));
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
    EXPECT_EQ(wheels->picked, (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_FALSE(ui::test::pickRow(*picker, 3, 0)) << "no such row";
    EXPECT_FALSE(ui::test::pickRow(*picker, 0, 2)) << "no such wheel";
    EXPECT_EQ(wheels->picked.size(), 1u);
}

TEST_F(PickerViewTest, ReloadReadsTheDataAgainAndKeepsSelectionsInRange) {
    picker->selectRow(2, 0, false);
    wheels->columns = {{"甲", "乙"}, {}};
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 3) << "read again only on reload";
    picker->reloadAllComponents();
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 2);
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
    EXPECT_EQ(picker->selectedRowInComponent(1), -1) << "a wheel without rows has no selection";

    wheels->columns = {};
    picker->reloadAllComponents();
    EXPECT_EQ(picker->numberOfComponents(), 0);
}

TEST_F(PickerViewTest, RowViewsFromTheDelegateAreShownAndReused) {
    class Views : public Wheels {
      public:
        std::shared_ptr<ui::View> viewForRow(ui::PickerView&, int, int, std::shared_ptr<ui::View> reusing) override {
            if (reusing) ++reused;
            return reusing ? reusing : std::make_shared<ui::View>();
        }
        int reused = 0;
    };
    auto views = std::make_shared<Views>();
    picker->setDataSource(views);
    picker->setDelegate(views);
    picker->layoutIfNeeded();
    auto row0 = picker->viewForRow(0, 0);
    ASSERT_NE(row0, nullptr);
    EXPECT_EQ(row0->superview(), picker);
    picker->selectRow(1, 0, false);
    picker->layoutIfNeeded();
    EXPECT_EQ(picker->viewForRow(0, 0), row0);
    EXPECT_GT(views->reused, 0);
    EXPECT_DOUBLE_EQ(picker->viewForRow(1, 0)->frame().midY(), 108) << "the selected row sits in the middle";
}

// A person turns a wheel: a drag moves it under the finger and it settles on the row nearest
// where it was let go, a flick coasts on, a tap above or below the middle turns to that row, a
// notch of the mouse wheel turns one row. The delegate hears the row once, when it settles,
// and nothing when the wheel comes to rest on the row it stood on.
TEST_F(PickerViewTest, AWheelTurnsUnderAFingerATapAndTheMouseWheelAndTellsWhereItSettles) {
    wheels->columns = {{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}, {"语文", "数学"}};
    picker->reloadAllComponents();
    const double x = 80;  // the first wheel; the middle row is at y 108, rows are 32 high
    const auto advance = [](double seconds) { foundation::RunLoop::main().advance(seconds); };

    // Dragged up two rows and held still before lifting: no flick, it stays two rows on.
    auto touch = ui::touchBegin(*picker, {x, 150});
    for (int i = 1; i <= 8; ++i) {
        advance(0.05);
        ui::touchMove(touch, {x, 150 - 8.0 * i});
        EXPECT_TRUE(wheels->picked.empty()) << "nothing is told while the finger holds the wheel";
    }
    advance(0.3);
    ui::touchEnd(touch, {x, 86});
    advance(2);
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    EXPECT_EQ(wheels->picked, (std::vector<std::pair<int, int>>{{2, 0}}));

    // A flick of two rows coasts further, and no further than the last row.
    wheels->picked.clear();
    ASSERT_TRUE(ui::test::dragWheel(*picker, {x, 150}, {x, 86}, 0.08));
    EXPECT_GT(picker->selectedRowInComponent(0), 4);
    EXPECT_LE(picker->selectedRowInComponent(0), 11);
    ASSERT_EQ(wheels->picked.size(), 1u);
    EXPECT_EQ(wheels->picked.front().first, picker->selectedRowInComponent(0));
    ASSERT_TRUE(ui::test::dragWheel(*picker, {x, 40}, {x, 200}, 0.05));
    EXPECT_EQ(picker->selectedRowInComponent(0), 0) << "a flick back stops at the first row";

    // Each turn as a person makes it, where the wheels then stand, and what the delegate
    // heard of it: a wheel that comes to rest on the row it stood on tells nothing.
    using Rows = std::pair<int, int>;  // the first wheel's row, the second's
    struct Turn {
        const char* what;
        Rows standing;
        std::vector<Rows> heard;  // (row, wheel)
        std::function<void()> act;
    };
    const auto tapAt = [&](double y) -> std::function<void()> {
        return [&, y] { ui::test::tapWheel(*picker, {x, y}); };
    };
    const auto dragTo = [&](double y) -> std::function<void()> {
        return [&, y] { ui::test::dragWheel(*picker, {x, 108}, {x, y}, 0.3, 0.3); };
    };
    const auto dragToTheNextRowAndBack = [&] {
        auto touch = ui::touchBegin(*picker, {x, 108});
        for (const double y : {92.0, 76.0, 92.0, 104.0}) {
            advance(0.05);
            ui::touchMove(touch, {x, y});
        }
        advance(0.3);
        ui::touchEnd(touch, {x, 104});
        advance(2);
    };
    const auto notches = [&](double wheelX, int count) -> std::function<void()> {
        return [&, wheelX, count] {
            picker->turnByNotches({wheelX, 100}, count);
            advance(1);
        };
    };
    const std::vector<Turn> turns = {
        {"a tap on the second row below", {2, 0}, {{2, 0}}, tapAt(108 + 64)},
        {"a tap on the row above", {1, 0}, {{1, 0}}, tapAt(108 - 32)},
        {"a tap on the middle row changes nothing", {1, 0}, {}, tapAt(108)},
        {"a drag let go back on its own row", {1, 0}, {}, dragTo(108 - 12)},
        {"a drag to the next row and back before letting go", {1, 0}, {}, dragToTheNextRowAndBack},
        {"a notch down turns the wheel under the pointer one row on", {2, 0}, {{2, 0}}, notches(x, -1)},
        {"the other wheel turns alone", {2, 1}, {{1, 1}}, notches(240, -1)},
        {"three notches up stop at the first row", {2, 0}, {{0, 1}}, notches(240, 3)},
        {"a notch up past the first row tells nothing", {2, 0}, {}, notches(240, 1)},
    };
    for (const auto& t : turns) {
        SCOPED_TRACE(t.what);
        wheels->picked.clear();
        t.act();
        EXPECT_FALSE(picker->isTurning());
        EXPECT_EQ(picker->selectedRowInComponent(0), t.standing.first);
        EXPECT_EQ(picker->selectedRowInComponent(1), t.standing.second);
        EXPECT_EQ(wheels->picked, t.heard);
    }
}

}  // namespace
