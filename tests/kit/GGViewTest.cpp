// The plain kit view: its alignment insets by system release.

#include <gtest/gtest.h>

#include <string>

#include "kit/GGView.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/Device.h"

namespace {

class GGViewTest : public tolvane::test::AppScreenTest {
  protected:
    std::shared_ptr<ui::View> host = addHostView();
};

TEST_F(GGViewTest, ViewAlignmentInsetsFollowTheSettingFromRelease7) {
    struct Case {
        const char* version;
        long alignment;
        ui::EdgeInsets expected;
    };
    // The last four cases must come out as empty insets. Alignment 3 and 0 name no side, and
    // release 6.1 gives nothing even for 1 and 2, which on 7.0 yield 20 in the second field and 10
    // in the fourth.
    for (const Case& c : {Case{"7.0", 1, {0, 20, 0, 0}}, Case{"7.0", 2, {0, 0, 0, 10}}, Case{"8.0", 1, {0, 20, 0, 0}},
                          Case{"7.0", 3, {}}, Case{"7.0", 0, {}}, Case{"6.1", 1, {}}, Case{"6.1", 2, {}}}) {
        SCOPED_TRACE(std::string(c.version) + " alignment " + std::to_string(c.alignment));
        // Set before the view is made, so the case holds whether the release is read then or
        // later.
        ui::Device::current().setSystemVersion(c.version);
        auto view = ui::make<GGView>(ui::Rect(0, 0, 100, 40));
        view->setAlignment(c.alignment);
        EXPECT_EQ(view->alignmentRectInsets(), c.expected);
    }
}

}  // namespace
