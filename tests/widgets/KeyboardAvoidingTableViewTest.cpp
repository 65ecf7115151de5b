/*
 * Checks that a table makes room for the keyboard with its bottom inset and scrolls the edited
 * field into sight, then undoes the inset when editing ends. The data source owns the text field
 * and puts it in row 15, so a test can focus it and measure it directly. Each keyboard change is
 * followed by drain and finishAnimations, since insets and positions are read only once they have
 * settled.
 */
#include <gtest/gtest.h>

#include "tests/widgets/WidgetsFixture.h"
#include "ui/Keyboard.h"
#include "ui/TableViewCell.h"
#include "ui/TableViewDataSource.h"
#include "ui/TextField.h"
#include "ui/test/Driver.h"
#include "widgets/KeyboardAvoidingTableView.h"

namespace widgetstest {
namespace {

using widgets::KeyboardAvoidingTableView;

// Twenty rows of 44 points; row 15 holds a text field.
class Rows : public ui::TableViewDataSource {
  public:
    int numberOfRowsInSection(ui::TableView&, int) override { return 20; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override {
        auto cell = ui::make<ui::TableViewCell>(ui::Rect(0, 0, 320, 44), ui::TableViewCellStyle::Default,
                                                "row" + std::to_string(path.row));
        if (path.row == 15) cell->contentView()->addSubview(field);
        return cell;
    }
    std::shared_ptr<ui::TextField> field = ui::make<ui::TextField>(ui::Rect(10, 5, 300, 34));
};

// A plain TEST without the fixture: the table is in no window, and its overlap must still be
// readable as 0.
TEST(KeyboardAvoidingTableViewStandalone, NothingHappensOffScreen) {
    auto table = ui::make<KeyboardAvoidingTableView>(ui::Rect(0, 0, 320, 568));
    EXPECT_DOUBLE_EQ(table->keyboardOverlap(), 0);
}

class KeyboardAvoidingTableViewTest : public WidgetsTest {};

TEST_F(KeyboardAvoidingTableViewTest, InsetGrowsByTheCoveredPartAndTheFieldComesIntoSight) {
    auto rows = std::make_shared<Rows>();
    auto table = ui::make<KeyboardAvoidingTableView>(ui::Rect(0, 0, 320, 568));
    table->setContentInset(ui::EdgeInsets(64, 0, 0, 0));
    table->setDataSource(rows);
    window->addSubview(table);
    table->reloadData();
    table->layoutIfNeeded();
    // Row 15 (content y 660) low on the screen, under where the keyboard comes.
    table->setContentOffset({0, 160});
    // At offset 160 the table covers content y 160 to 728, which takes in row 15 (660 to 704).
    // This layout has to come before the field is used, as the field gets a superview only when
    // its cell is made.
    table->layoutIfNeeded();
    EXPECT_GT(rows->field->convertRectToView(rows->field->bounds(), nullptr).maxY(), 400);

    ASSERT_TRUE(rows->field->superview());
    rows->field->becomeFirstResponder();
    drain();
    ui::test::finishAnimations();
    EXPECT_DOUBLE_EQ(table->keyboardOverlap(), ui::Keyboard::kDefaultHeight);
    // The keyboard's height is added at the bottom, and the 64 points the owner set at the top
    // stay.
    EXPECT_EQ(table->contentInset(), ui::EdgeInsets(64, 0, ui::Keyboard::kDefaultHeight, 0));
    const ui::Rect field = rows->field->convertRectToView(rows->field->bounds(), nullptr);
    EXPECT_LE(field.maxY(), 568 - ui::Keyboard::kDefaultHeight + 0.01) << field.description();
    EXPECT_GE(field.y(), 0);

    table->endEditing(true);
    drain();
    ui::test::finishAnimations();
    // Back to the owner's inset, not to zero.
    EXPECT_EQ(table->contentInset(), ui::EdgeInsets(64, 0, 0, 0));
    EXPECT_DOUBLE_EQ(table->keyboardOverlap(), 0);
}

}  // namespace
}  // namespace widgetstest
