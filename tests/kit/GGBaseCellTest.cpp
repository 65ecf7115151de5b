// The base table cell: darker while a finger rests on it.

#include <gtest/gtest.h>

#include <memory>

#include "kit/GGBaseCell.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/test/InputDriver.h"

namespace {

class GGBaseCellTest : public tolvane::test::AppScreenTest {
  protected:
    std::shared_ptr<ui::View> host = addHostView();
};

// A table of one row whose cell is made on the first request and kept, so later requests return
// the same object and the test can read its colour without looking it up in the table.
class OneCell : public ui::TableViewDataSource {
  public:
    int numberOfRowsInSection(ui::TableView&, int) override { return 1; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        if (!cell) cell = ui::make<GGBaseCell>(ui::TableViewCell::kDefaultFrame, ui::TableViewCellStyle::Default, "c");
        cell->textLabel()->setText("一行");
        return cell;
    }
    std::shared_ptr<GGBaseCell> cell;
};

TEST_F(GGBaseCellTest, BaseCellTurnsDarkerWhileAFingerRestsOnIt) {
    auto table = ui::make<ui::TableView>(ui::Rect(0, 0, 320, 300));
    auto source = std::make_shared<OneCell>();
    table->setDataSource(source);
    host->addSubview(table);
    table->reloadData();
    table->layoutIfNeeded();
    // The cell exists only once the table has asked its source for it, so this stops the test
    // before the lines below dereference a null pointer.
    ASSERT_TRUE(source->cell);

    // The press lasts until releaseRow, so the darker grey (231) has to be read between the two
    // calls and the resting grey (242) after.
    ASSERT_TRUE(ui::test::pressRow(*table, ui::IndexPath{0, 0}));
    EXPECT_EQ(source->cell->backgroundColor(), ui::Color::rgb255(231, 231, 231));
    ui::test::releaseRow(*table, ui::IndexPath{0, 0});
    EXPECT_EQ(source->cell->backgroundColor(), ui::Color::rgb255(242, 242, 242));
}

}  // namespace
