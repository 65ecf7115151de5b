// The one-page description pager: its banner across the top and its single page.

#include <gtest/gtest.h>

#include "circles/GGDetailSwipeCell.h"
#include "circles/GGGroup2Description.h"
#include "tests/support/AppScreenFixture.h"

namespace {

class GGGroup2DescriptionTest : public tolvane::test::AppScreenTest {};

TEST_F(GGGroup2DescriptionTest, OnePageOfTheOwnerUnderTheBanner) {
    auto view = GGGroup2Description::viewWithFrame(ui::Rect{0, 64, 320, 300});
    ASSERT_TRUE(view);
    EXPECT_EQ(view->frame(), (ui::Rect{0, 64, 320, 300}));
    const auto& swipe = view->swipe();
    ASSERT_TRUE(swipe);
    EXPECT_EQ(swipe->superview().get(), view.get());
    EXPECT_EQ(swipe->frame(), (ui::Rect{0, 0, 320, 200}));
    EXPECT_EQ(swipe->delegate().get(), static_cast<QVSwipeDelegate*>(view.get()));

    auto host = addHostView();
    host->addSubview(view);
    settle();
    ASSERT_EQ(swipe->swipe()->numberOfItems(), 1);
    auto page = std::dynamic_pointer_cast<GGDetailSwipeCell>(swipe->swipe()->itemViewAtIndex(0));
    ASSERT_TRUE(page);
    page->setImageWithUrlString("", "王老师", "特级教师", "二十年的班主任，擅长青春期沟通。", nullptr);
    // A page handed back for reuse is the page itself.
    EXPECT_EQ(view->qvSwipe(*swipe, 0, page), page);
    settle();
    snapshot("GGGroup2Description");
}

}  // namespace
