// The inset label: its text drawn inside its insets.

#include <gtest/gtest.h>

#include <algorithm>

#include "kit/QVLabel.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/Rendering.h"

namespace {

class QVLabelTest : public tolvane::test::AppScreenTest {
  protected:
    std::shared_ptr<ui::View> host = addHostView();
};

// The columns and rows that hold dark ink in a rendering at scale 1.
ui::Rect inkBox(ui::View& view) {
    const ui::Image image = ui::renderView(view, 1);
    int minX = image.pixelWidth(), minY = image.pixelHeight(), maxX = -1, maxY = -1;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            if (image.pixelAt(x, y).r < 0.5) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0) return {};
    return ui::Rect(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

TEST_F(QVLabelTest, LabelDrawsItsTextInsideItsInsets) {
    auto make = [](const ui::EdgeInsets& insets) {
        auto label = ui::make<QVLabel>(ui::Rect(0, 0, 100, 40), insets);
        label->setBackgroundColor(ui::Color::white());
        label->setText("一二三四五六七八九十一二三四五六七八九十");
        label->setNumberOfLines(0);
        label->setLineBreakMode(ui::LineBreakMode::CharWrap);
        return label;
    };
    auto plain = make({});
    const ui::Rect plainInk = inkBox(*plain);
    ASSERT_LT(plainInk.x(), 4) << "without insets the text starts at the edge";

    auto inset = make({5, 10, 5, 10});
    const ui::Rect ink = inkBox(*inset);
    ASSERT_GT(ink.width(), 0);
    EXPECT_GE(ink.x(), 10);
    EXPECT_LE(ink.x() + ink.width(), 90);
    EXPECT_GE(ink.y(), 5);
    EXPECT_LE(ink.y() + ink.height(), 35);

    // New insets wait for the next redraw, which they do not ask for: a frame drawn over the
    // last one leaves the label as it was until something asks for one.
    const int requests = inset->displayRequestCount();
    inset->setEdgeInsets({0, 30, 0, 30});
    EXPECT_EQ(inset->displayRequestCount(), requests);
    EXPECT_EQ(inset->edgeInsets(), ui::EdgeInsets(0, 30, 0, 30));
    inset->setNeedsDisplay();
    EXPECT_GE(inkBox(*inset).x(), 30);
}

}  // namespace
