// The numbered quote card: the badge grows into a circle around its number on the line, and
// the text keeps at most the card's height.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "circles/GGR2ResponseView.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/Layer.h"

namespace {

class GGR2ResponseViewTest : public tolvane::test::AppScreenTest {};

TEST_F(GGR2ResponseViewTest, TheBadgeIsACircleOnTheLineWithARingAroundIt) {
    struct Case {
        std::optional<std::string> index;
        const char* shown;
    };
    for (const Case& c : {Case{"7", "7"}, Case{"128", "128"}, Case{std::nullopt, "?"}}) {
        SCOPED_TRACE(c.shown);
        auto card = GGR2ResponseView::r2ResponseViewWithIndex(c.index, "一条回复");
        EXPECT_EQ(card->frame(), (ui::Rect{0, 0, 207, 50}));
        const auto& badge = card->indexLabel();
        EXPECT_EQ(badge->text(), c.shown);
        const ui::Rect b = badge->frame();
        EXPECT_DOUBLE_EQ(b.width(), b.height());
        EXPECT_GT(b.width(), 0);
        EXPECT_DOUBLE_EQ(badge->layer().cornerRadius(), b.width() / 2);
        // The default insets put the first badge's middle at (17, 17); the line runs through it.
        EXPECT_DOUBLE_EQ(b.midX(), 17);
        EXPECT_DOUBLE_EQ(b.midY(), 17);
        EXPECT_DOUBLE_EQ(card->lineView()->frame().midX(), 17);
        EXPECT_DOUBLE_EQ(card->lineView()->frame().height(), 52);
        const ui::Rect ring = card->indexBgView()->frame();
        EXPECT_DOUBLE_EQ(ring.width(), b.width() + 4);
        EXPECT_DOUBLE_EQ(ring.height(), b.width() + 4);
        EXPECT_EQ(ring.center(), b.center());
    }
    // Wider numbers need a wider circle.
    EXPECT_GT(GGR2ResponseView::r2ResponseViewWithIndex("128", "")->indexLabel()->frame().width(),
              GGR2ResponseView::r2ResponseViewWithIndex("7", "")->indexLabel()->frame().width());
}

TEST_F(GGR2ResponseViewTest, AShortTextShrinksItsLabelALongOneKeepsTheCardHeight) {
    auto shortCard = GGR2ResponseView::r2ResponseViewWithIndex("3", "好");
    const ui::Rect s = shortCard->contentLabel()->frame();
    // From the first badge's right edge and the top inset to the right inset.
    EXPECT_DOUBLE_EQ(s.x(), 29);
    EXPECT_DOUBLE_EQ(s.y(), 5);
    EXPECT_DOUBLE_EQ(s.width(), 173);
    EXPECT_LT(s.height(), 40);

    const std::string longText =
        "这是一条很长的回复，" + std::string(8, 'x') + "它会占满两行并在中间被截断，剩下的部分看不到了";
    auto longCard = GGR2ResponseView::r2ResponseViewWithIndex("3", longText);
    EXPECT_EQ(longCard->contentLabel()->frame(), (ui::Rect{29, 5, 173, 40}));
    EXPECT_EQ(longCard->contentLabel()->text(), longText);

    auto host = addHostView();
    for (auto& [card, y] : {std::pair{shortCard, 100.0}, std::pair{longCard, 170.0}}) {
        card->setFrame(ui::Rect{56, y, 207, 50});
        host->addSubview(card);
    }
    settle();
    snapshot("GGR2ResponseView");
}

}  // namespace
