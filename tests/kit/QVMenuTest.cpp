// The drop-down menu as a user meets it: its title bar in a screen's header, a tap that
// opens the balloon over the whole window, choosing a row, tapping outside, the geometry
// of both styles, the rows from the "QVMenuCell" nib, and the title bars.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kit/QVMenu.h"
#include "kit/QVMenuCell.h"
#include "kit/ZJPageMenuTitle.h"
#include "services/AnalyticsReporter.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/Label.h"
#include "ui/NibRegistry.h"
#include "ui/Window.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"

namespace {

// Keeps the reported rows in order, repeats included, so a test can tell a row chosen by touch
// from one set by code, which leaves the list unchanged.
class QVMenuRecorder : public QVMenuDelegate {
  public:
    std::vector<int> chosen;
    void qvMenuDidSelectIndex(int row) override { chosen.push_back(row); }
};

// Expected in three places: the header behind the title bar, the text of the current row and the
// background of a highlighted row.
constexpr ui::Color kKitBlue = ui::Color::rgb255(87, 163, 221);

// Gives the tests a window with a 64 point header and a delegate that records choices. The fixture
// owns the recorder because the menu is handed only a weak pointer to it; a recorder local to
// makeMenu() would be gone before the first tap.
class QVMenuTest : public tolvane::test::AppScreenTest {
  protected:
    QVMenuTest() {
        // The reporter is shared by the whole process, so events left by an earlier test would
        // otherwise turn up in the exact comparisons below.
        services::AnalyticsReporter::shared().reset();
        window->setBackgroundColor(ui::Color::rgb255(242, 242, 242));
        header->setBackgroundColor(kKitBlue);
        window->addSubview(header);
    }

    // Entries and delegate are set before prepared(), after which the title bar shows the first
    // entry. With place false the title bar stays out of the view tree: enough to check geometry,
    // but such a menu does not open.
    std::shared_ptr<QVMenu> makeMenu(std::vector<std::string> entries, bool place = true) {
        auto menu = QVBaseView::viewWithFrame<QVMenu>(window->bounds());
        menu->setMenuArray(std::move(entries));
        menu->setDelegate(std::weak_ptr<QVMenuDelegate>(recorder));
        menu->prepared();
        if (place) {
            menu->menuTitle()->setFrame({60, 20, 200, 40});
            header->addSubview(menu->menuTitle());
        }
        return menu;
    }

    // Null if the table has no cell for the row or the cell is of another type, so callers assert
    // the result before relying on it.
    std::shared_ptr<QVMenuCell> cellAt(QVMenu& menu, int row) {
        return std::dynamic_pointer_cast<QVMenuCell>(menu.tableView()->cellForRowAtIndexPath({0, row}));
    }

    static std::vector<std::string> events() { return services::AnalyticsReporter::shared().eventIds(); }

    std::shared_ptr<ui::View> header = ui::make<ui::View>(ui::Rect{0, 0, 320, 64});
    std::shared_ptr<QVMenuRecorder> recorder = std::make_shared<QVMenuRecorder>();
};

TEST_F(QVMenuTest, ListHangsBelowThePointerAndShowsAtMostSevenRows) {
    auto three = makeMenu({"最新", "最热", "精华"}, false);
    EXPECT_EQ(three->menuPosition(), (ui::Point{160, 56}));
    // The list starts 10 points below the tip, 56 + 10 = 66, and is centred on it, 160 - 140 / 2 =
    // 90. Three rows of 35 make 105.
    EXPECT_EQ(three->tableView()->frame(), (ui::Rect{90, 66, 140, 105}));
    EXPECT_EQ(three->menuSize(), (ui::Size{140, 105}));
    // The balloon: the pointer from the tip down to the list, around the list.
    ui::Rect balloon = three->shapeLayer()->path().boundingBox();
    EXPECT_NEAR(balloon.minX(), 90, 1e-6);
    EXPECT_NEAR(balloon.minY(), 56, 1e-6);
    EXPECT_NEAR(balloon.maxX(), 230, 1e-6);
    EXPECT_NEAR(balloon.maxY(), 171, 1e-6);
    EXPECT_TRUE(three->shapeLayer()->path().contains({160, 60})) << "inside the pointer";
    // Four points below the tip the pointer is still narrow, so a point 15 to its left lies
    // outside the balloon.
    EXPECT_FALSE(three->shapeLayer()->path().contains({145, 60})) << "beside the pointer";
    EXPECT_FALSE(three->shapeLayer()->path().contains({90.2, 66.2})) << "a rounded corner";
    ASSERT_TRUE(three->shapeLayer()->fillColor());
    EXPECT_DOUBLE_EQ(three->shapeLayer()->fillColor()->a, 0.8);

    std::vector<std::string> many;
    for (int i = 1; i <= 12; ++i) many.push_back("第" + std::to_string(i) + "项");
    auto twelve = makeMenu(many, false);
    // Seven rows of 35 give the 245 at which the list stops growing; the content keeps its full
    // 420.
    EXPECT_EQ(twelve->tableView()->frame(), (ui::Rect{90, 66, 140, 245}));
    EXPECT_EQ(twelve->tableView()->contentSize().height, 12 * 35) << "the rest scrolls";
}

TEST_F(QVMenuTest, StyleTwoStandsAboveTheTipWithSquareCorners) {
    auto menu = makeMenu({"最新", "最热", "精华"}, false);
    menu->setStyle(2);
    // Style and position are applied together by rePrepared(). The list now ends 10 points above
    // the tip: 400 - 10 - 105 = 285, and the balloon spans the 115 points from there down to the
    // tip.
    menu->setMenuPosition({160, 400});
    menu->rePrepared();
    EXPECT_EQ(menu->tableView()->frame(), (ui::Rect{90, 285, 140, 105}));
    ui::Rect balloon = menu->shapeLayer()->path().boundingBox();
    EXPECT_EQ(balloon, (ui::Rect{90, 285, 140, 115}));
    EXPECT_TRUE(menu->shapeLayer()->path().contains({90.2, 285.2})) << "square corner";

    // Any other style leaves the list and the balloon where they were.
    menu->setStyle(3);
    // The new tip at (100, 100) shows in neither the list nor the balloon, since rePrepared()
    // places them only for the styles it knows.
    menu->setMenuPosition({100, 100});
    menu->rePrepared();
    EXPECT_EQ(menu->tableView()->frame(), (ui::Rect{90, 285, 140, 105}));
    EXPECT_EQ(menu->shapeLayer()->path().boundingBox(), balloon);
}

TEST_F(QVMenuTest, TappingTheTitleBarOpensTheMenuOverTheWindow) {
    auto menu = makeMenu({"最新", "最热", "精华"});
    EXPECT_EQ(menu->menuTitle()->title(), "最新");
    EXPECT_EQ(menu->superview(), nullptr) << "closed until tapped";

    EXPECT_TRUE(ui::test::tapReaches(menu->menuTitle()));
    EXPECT_EQ(events(), (std::vector<std::string>{"theme_droplist"}));
    EXPECT_EQ(menu->superview(), window);
    // Read right after the tap: the menu already has its final alpha while the animation has yet
    // to play out.
    EXPECT_EQ(menu->alpha(), 1);
    EXPECT_TRUE(menu->menuTitle()->isSelected());
    // A half turn may be read back as plus or minus pi, so the sign is dropped.
    EXPECT_NEAR(std::fabs(menu->menuTitle()->arrowImageView()->transform().angle()), M_PI, 1e-9);
    ui::test::finishAnimations();
    EXPECT_TRUE(ui::test::isTextShown("精华", menu));
    auto first = cellAt(*menu, 0);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isMenuItemSelected()) << "the current row is marked";
    EXPECT_EQ(first->titleLabel()->textColor(), kKitBlue);
    EXPECT_EQ(cellAt(*menu, 1)->titleLabel()->textColor(), ui::Color::white());
}

// Row 9 has its middle at 332.5 and the list is 245 high, so centring it asks for an offset of
// 332.5 - 122.5 = 210. The content ends at 420, which limits the offset to 420 - 245 = 175.
TEST_F(QVMenuTest, OpeningScrollsTheCurrentRowToTheMiddle) {
    std::vector<std::string> many;
    for (int i = 1; i <= 12; ++i) many.push_back("第" + std::to_string(i) + "项");
    auto menu = makeMenu(many);
    menu->setCurrentSelectedIndex(9);
    menu->showQVMenuAnimation();
    // Also shows that choosing the row by code beforehand did not scroll the list.
    EXPECT_EQ(menu->tableView()->contentOffset().y, 0) << "the scroll waits for the fade";
    ui::test::advance(0.2);
    // Row 9 spans 315..350; its middle would need 210, the end allows 175.
    EXPECT_EQ(menu->tableView()->contentOffset().y, 175);
    EXPECT_TRUE(ui::test::isTextShown("第10项", menu));
}

TEST_F(QVMenuTest, ChoosingARowClosesTheMenuAndTellsTheDelegate) {
    auto menu = makeMenu({"最新", "最热", "精华"});
    ui::test::tap(menu->menuTitle());
    ui::test::finishAnimations();
    auto row = cellAt(*menu, 2);
    ASSERT_TRUE(row);
    EXPECT_TRUE(ui::test::tapReaches(row)) << "the list takes touches over the clear layer";
    // The delegate, the current row, the title and the arrow all change with the tap itself; only
    // the removal from the window waits for the fade.
    EXPECT_EQ(recorder->chosen, (std::vector<int>{2}));
    EXPECT_EQ(menu->currentSelected(), 2);
    EXPECT_EQ(menu->menuTitle()->title(), "精华");
    EXPECT_TRUE(menu->menuTitle()->arrowImageView()->transform().isIdentity()) << "the arrow turns back";
    EXPECT_EQ(menu->superview(), window) << "it fades out first";
    ui::test::advance(0.2);
    EXPECT_EQ(menu->superview(), nullptr);
    EXPECT_TRUE(cellAt(*menu, 2)->isMenuItemSelected());

    // The current row chosen again is reported again.
    ui::test::tap(menu->menuTitle());
    ui::test::finishAnimations();
    ASSERT_TRUE(ui::test::selectRow(*menu->tableView(), {0, 2}));
    EXPECT_EQ(recorder->chosen, (std::vector<int>{2, 2}));
    // One event for each opening; choosing a row adds none.
    EXPECT_EQ(events().size(), 2u);
}

TEST_F(QVMenuTest, TappingOutsideTheListClosesWithoutAChoice) {
    auto menu = makeMenu({"最新", "最热", "精华"});
    ui::test::tap(menu->menuTitle());
    ui::test::finishAnimations();
    ASSERT_EQ(menu->superview(), window);
    // The list covers x from 90 to 230 and y from 66 to 171. This point is well outside it but
    // still on the menu, which is as large as the window.
    ui::test::tapAt({20, 500});
    ui::test::advance(0.2);
    EXPECT_EQ(menu->superview(), nullptr);
    EXPECT_TRUE(recorder->chosen.empty());
    EXPECT_EQ(menu->menuTitle()->title(), "最新");
    EXPECT_TRUE(menu->menuTitle()->arrowImageView()->transform().isIdentity());
}

TEST_F(QVMenuTest, AMenuWhoseTitleBarIsNotPlacedOnlyRecordsTheEvent) {
    auto menu = makeMenu({"最新", "最热"}, false);
    // Called directly, because a title bar outside the view tree cannot be tapped. The event is
    // recorded before or without regard to whether the menu can open.
    menu->showQVMenuAnimation();
    EXPECT_EQ(events(), (std::vector<std::string>{"theme_droplist"}));
    EXPECT_EQ(menu->superview(), nullptr);
}

TEST_F(QVMenuTest, CurrentIndexOutsideTheEntriesIsIgnored) {
    auto menu = makeMenu({"最新", "最热", "精华"});
    // The nearest values on either side of the valid range 0 to 2. Both leave the current row and
    // the title as they were, with no clamping to the last row.
    for (int bad : {-1, 3}) {
        menu->setCurrentSelectedIndex(bad);
        EXPECT_EQ(menu->currentSelected(), 0);
        EXPECT_EQ(menu->menuTitle()->title(), "最新");
    }
    // A valid index moves the title and the table's selection along with the current row, so the
    // three stay in step.
    menu->setCurrentSelectedIndex(1);
    EXPECT_EQ(menu->currentSelected(), 1);
    EXPECT_EQ(menu->menuTitle()->title(), "最热");
    EXPECT_EQ(menu->tableView()->indexPathForSelectedRow(), (ui::IndexPath{0, 1}));
    EXPECT_TRUE(recorder->chosen.empty()) << "a choice by code is not reported";

    // With no entries there is no first one to show, so the title is empty and prepared() still
    // completes.
    auto empty = makeMenu({}, false);
    EXPECT_EQ(empty->menuTitle()->title(), "");
    EXPECT_EQ(empty->tableView()->numberOfRowsInSection(0), 0);
}

TEST_F(QVMenuTest, RowsComeFromTheNibWithTheirFontAndTouchColours) {
    auto menu = makeMenu({"最新", "最热"});
    EXPECT_TRUE(ui::NibRegistry::has("QVMenuCell"));
    auto cell = cellAt(*menu, 1);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "QVMENUCELLIDENTIFIER");
    EXPECT_EQ(cell->title(), "最热");
    EXPECT_EQ(cell->titleLabel()->font(), ui::Font::withName("MicrosoftYaHei", 16));
    EXPECT_EQ(cell->frame().height(), 35);
    // The title fills the row beside the mark at its right end.
    EXPECT_EQ(cell->titleLabel()->frame(), (ui::Rect{10, 0, 104, 35}));
    // The mark ends at 130, 10 points short of the row's 140, and is centred in its height: (35 -
    // 12) / 2 = 11.5. The title ends at 114, leaving 4 points between them.
    EXPECT_EQ(cell->symbolImageView()->frame(), (ui::Rect{118, 11.5, 12, 12}));
    // A touch swaps the colours to white on blue and its end clears the background again. Being
    // the current row is a separate state, shown by the mark and blue text.
    cell->setHighlighted(true);
    EXPECT_EQ(cell->contentView()->backgroundColor(), kKitBlue);
    EXPECT_EQ(cell->titleLabel()->textColor(), ui::Color::white());
    cell->setHighlighted(false);
    EXPECT_EQ(cell->contentView()->backgroundColor(), ui::Color::clear());
    cell->setIsMenuItemSelected(true);
    EXPECT_FALSE(cell->symbolImageView()->isHidden());
    EXPECT_EQ(cell->titleLabel()->textColor(), kKitBlue);
}

TEST_F(QVMenuTest, TitleBarPlacesItsArrowAfterTheText) {
    auto bar = QVBaseView::viewWithFrame<QVMenuTitle>({0, 0, 200, 40});
    bar->prepared();
    bar->setTitle("最新");
    auto label = bar->titleLabel();
    auto arrow = bar->arrowImageView();
    EXPECT_EQ(label->frame().size, label->sizeThatFits({0, 0}));
    // The label's centre moves left by half the arrow's width to make room for it; with an arrow
    // 10 points wide it would be at 95. The gap of 5 is not part of this sum.
    EXPECT_DOUBLE_EQ(label->center().x, (200 - arrow->frame().width()) / 2);
    EXPECT_DOUBLE_EQ(label->center().y, 20);
    EXPECT_DOUBLE_EQ(arrow->frame().x(), label->frame().maxX() + 5);
    EXPECT_DOUBLE_EQ(arrow->center().y, 20);
    EXPECT_EQ(label->font(), ui::Font::boldSystemFont(17));

    bar->setIsShowArrow(false);
    bar->layoutIfNeeded();
    // Forces one more pass even if the first has left nothing to do, so the label filling the
    // whole bar must hold under repeated layout.
    bar->setNeedsLayout();
    bar->layoutIfNeeded();
    EXPECT_TRUE(arrow->isHidden());
    EXPECT_EQ(label->frame(), bar->bounds());
    bar->clickAction();
    EXPECT_TRUE(bar->isSelected());
    EXPECT_TRUE(arrow->transform().isIdentity()) << "no arrow, no turn";
}

TEST_F(QVMenuTest, PageTitleSizesItselfToItsTwoColouredText) {
    auto bar = QVBaseView::viewWithFrame<ZJPageMenuTitle>({0, 0, 200, 40});
    bar->prepared();
    bar->setTitle(std::nullopt);
    EXPECT_EQ(bar->title(), "11") << "title and suffix default to 1";
    // 55 is the least width, here for the label and the bar alike. Once the text needs more, the
    // label takes what the text needs and the bar 10 points on top.
    EXPECT_EQ(bar->frame().width(), 55);
    EXPECT_EQ(bar->titleLabel()->frame().width(), 55);

    bar->setSuffixString("(128)");
    EXPECT_EQ(bar->title(), "11") << "the suffix shows at the next title";
    bar->setTitle("班级动态");
    EXPECT_EQ(bar->title(), "班级动态(128)");
    const auto& text = *bar->titleLabel()->attributedText();
    EXPECT_EQ(text.attributesAt(0).foregroundColor, ui::Color::rgb255(56, 204, 158));
    // The title has four characters, so index 4 is the first one of the suffix, which has its own
    // colour.
    EXPECT_EQ(text.attributesAt(4).foregroundColor, ui::Color::white());
    EXPECT_EQ(text.attributesAt(0).font, ui::Font::withName("MicrosoftYaHei", 20));
    // A separate label measures the same attributed text, so the expected width does not depend on
    // fixed font metrics.
    ui::Label measure;
    measure.setAttributedText(text);
    double needed = measure.sizeThatFits({0, 40}).width;
    // If the text fitted into the least width, the two checks below would not show that the bar
    // grows with it.
    ASSERT_GT(needed, 55);
    EXPECT_EQ(bar->titleLabel()->frame().width(), needed);
    EXPECT_EQ(bar->frame().width(), needed + 10);

    bar->resetAnimation();
    EXPECT_TRUE(bar->arrowImageView()->transform().isIdentity());
}

TEST_F(QVMenuTest, SnapshotOfTheOpenMenu) {
    auto menu = makeMenu({"最新", "最热", "精华", "我的班级"});
    menu->setCurrentSelectedIndex(1);
    ui::test::tap(menu->menuTitle());
    // The picture is taken after the fade, the arrow's turn and the scroll have ended, so it does
    // not depend on timing. Four rows make 140 points, below the limit of seven, so the whole list
    // is visible.
    ui::test::finishAnimations();
    snapshot("kit-menu-open");
    EXPECT_TRUE(ui::test::isTextShown("我的班级"));
}

}  // namespace
