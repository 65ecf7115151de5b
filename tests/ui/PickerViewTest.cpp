// Picker wheels: data read lazily and again on reload, selection by code is silent, the
// user's choice reaches the delegate.

#include <gtest/gtest.h>

#include "tests/support/TestFixture.h"
#include "ui/PickerView.h"
#include "ui/PickerViewDataSource.h"
#include "ui/PickerViewDelegate.h"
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

}  // namespace
