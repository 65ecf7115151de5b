// The separator line: a hairline border instead of its background once loaded.

#include <gtest/gtest.h>

#include <memory>

#include "kit/GGSeparatorView.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/Device.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"

namespace {

class GGSeparatorViewTest : public tolvane::test::AppScreenTest {
  protected:
    std::shared_ptr<ui::View> host = addHostView();
};

TEST_F(GGSeparatorViewTest, SeparatorTurnsItsBackgroundIntoAHairlineWhenLoaded) {
    // Builds the line in code as a nib would: the colour is set first, and awake then tells the
    // line that it has loaded, which is when the colour moves to the border.
    ui::NibRegistry::registerNib("TestSeparatorCell", [](ui::NibContext& nib) {
        auto root = ui::make<ui::View>(ui::Rect(0, 0, 320, 44));
        auto line = ui::make<GGSeparatorView>(ui::Rect(0, 43, 320, 1));
        line->setBackgroundColor(ui::Color::rgb255(220, 220, 220));
        root->addSubview(line);
        nib.addTopLevel(root);
        nib.awake(line);
    });
    for (double scale : {2.0, 1.0}) {
        SCOPED_TRACE(scale);
        // Set before loading, because the width is worked out at load time: 0.5 / 2 = 0.25 points
        // at scale 2 and 0.5 / 1 = 0.5 at scale 1.
        ui::Device::current().setScreenScale(scale);
        auto root = ui::NibRegistry::loadAs<ui::View>("TestSeparatorCell");
        ASSERT_TRUE(root);
        auto line = std::dynamic_pointer_cast<GGSeparatorView>(root->subviews().front());
        ASSERT_TRUE(line);
        EXPECT_EQ(line->layer().borderColor(), ui::Color::rgb255(220, 220, 220));
        EXPECT_DOUBLE_EQ(line->layer().borderWidth(), 0.5 / scale);
        // Cleared, or the full one-point strip would still show behind the hairline.
        EXPECT_EQ(line->backgroundColor(), ui::Color::clear());
    }
}

}  // namespace
