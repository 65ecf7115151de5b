// The reply bubble: its stacked layout, the height it takes and the same height from the
// class operation, the pictures and further views it places, and its outline.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "campus/GGResponseView.h"
#include "core/GGUserItem.h"
#include "foundation/Json.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/ImageView.h"

namespace {

using foundation::Value;

class GGResponseViewTest : public tolvane::test::AppScreenTest {};

// A size of zero leaves the field unset instead of storing 0, which gives an item as it looks when
// its sizes were not sent.
std::shared_ptr<GGImageItem> image(double w, double h) {
    auto item = std::make_shared<GGImageItem>();
    item->imageUrl = Value("");
    if (w > 0) item->imageWidth = Value(w);
    if (h > 0) item->imageHeight = Value(h);
    return item;
}

std::shared_ptr<ui::View> box(double w, double h) { return ui::make<ui::View>(ui::Rect(0, 0, w, h)); }

TEST_F(GGResponseViewTest, LayoutAndHeightOperationAgree) {
    // Inner width: 300 - 10 - 5 - 10 - 5 = 270.
    struct Case {
        const char* name;
        GGResponseView::Images images;
        GGResponseView::Views others;
        double extra;  // what the pictures and views add below the text
    };
    // The picture of 540 x 270 is halved to the width of 270 and so takes 135, plus a gap of 10.
    // The one without sizes counts as a square of 270, plus 10. Of the views, 100 x 40 keeps its
    // 40, 540 x 100 shrinks to 50, and the one without width adds nothing; views bring no gap.
    const std::vector<Case> cases = {
        {"text alone", {}, {}, 0},
        {"a picture of 540 x 270 and one without sizes", {image(540, 270), image(0, 0)}, {}, 135 + 10 + 270 + 10},
        {"a narrow view keeps its size, a wide one shrinks, an empty one is skipped",
         {},
         {box(100, 40), box(540, 100), box(0, 30)},
         40 + 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = ui::make<GGResponseView>(ui::Rect(0, 0, 300, 10));
        const std::string text = "家长会的资料在 http://example.com/notes 下载";
        view->setUserName("周专家", "翎川心理中心", text, c.images, c.others);
        const double textHeight = view->contentLabel()->frame().height();
        EXPECT_GT(textHeight, 0);
        // From the top: outer inset 7, inner inset 5, name 25, tips 20, the text, the extras, then
        // the lower insets 0 and 10. The class operation must give the same sum without a view,
        // from the same insets and row heights.
        EXPECT_DOUBLE_EQ(view->frame().height(), 7 + 5 + 25 + 20 + textHeight + c.extra + 0 + 10);
        EXPECT_DOUBLE_EQ(GGResponseView::responseHeightForEdgeInsets({7, 10, 10, 10}, {5, 5, 0, 5}, 300, 25, 20, text,
                                                                     10, c.images, c.others),
                         view->frame().height());
        // Left edge 10 + 5 = 15 and top 7 + 5 = 12; the tips follow directly under the name at 12
        // + 25 = 37.
        EXPECT_EQ(view->userNameLabel()->frame(), ui::Rect(15, 12, 270, 25));
        EXPECT_EQ(view->userTipsLabel()->frame(), ui::Rect(15, 37, 270, 20));
    }
}

TEST_F(GGResponseViewTest, PlacesViewsBelowTheTextAndDrawsTheBubble) {
    auto view = ui::make<GGResponseView>(ui::Rect(0, 0, 300, 10));
    auto wide = box(540, 100);
    auto empty = box(0, 30);
    view->setUserName("周专家", "", "好的", {image(540, 270)}, {wide, empty});
    const double below = view->contentLabel()->frame().origin.y + view->contentLabel()->frame().height();
    // The further views come after the pictures: 135 for the halved picture and its gap of 10,
    // then the view itself at half its size.
    EXPECT_EQ(wide->frame(), ui::Rect(15, below + 135 + 10, 270, 50));
    EXPECT_FALSE(empty->superview()) << "a view without a size is not placed";
    EXPECT_FALSE(view->arrowLayer()->path().isEmpty());
    const ui::Rect outline = view->arrowLayer()->path().boundingBox();
    EXPECT_DOUBLE_EQ(outline.origin.x, 0) << "the arrow's tip at the left edge";
    // The bubble ends above the lower edge of the view by the bottom inset of 10.
    EXPECT_DOUBLE_EQ(outline.origin.y + outline.height(), view->frame().height() - 10);
    view->setBackgroundColor(ui::Color::rgb255(242, 242, 242));
    // Put on a host for the snapshot alone; the frames and the outline above are right before the
    // view is on a screen.
    addHostView()->addSubview(view);
    settle();
    snapshot(*view, "GGResponseView_bubble");
}

}  // namespace
