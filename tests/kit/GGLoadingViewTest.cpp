/*
 * Exercises the placeholder that GGLoadingView lays over a host view when there is nothing to
 * list, a load has failed or the user is invited to act. The tests show one through the static
 * functions and fetch it back from the host's direct subviews, usually with onlyPlaceholder. Taps
 * on its buttons end in a RecordingDelegate, whose counts prove what was passed on. A new
 * placeholder takes the place of the old one on the same host, so several kinds can be shown in a
 * row without hiding in between.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/GGLoadingView.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/ScrollView.h"
#include "ui/TextLayout.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"

namespace {

using tolvane::test::samePixels;

// Stands in for a screen and keeps the load type of each invite tap, so that a test can check both
// how often and with which value it was called.
class RecordingDelegate : public GGLoadingViewDelegate {
  public:
    void refreshData() override { ++refreshes; }
    void didClickMessageViewWithLoadType(long loadType) override { invites.push_back(loadType); }
    int refreshes = 0;
    std::vector<long> invites;
};

class GGLoadingViewTest : public tolvane::test::AppScreenTest {
  protected:
    std::shared_ptr<ui::View> host = addHostView();

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. With no
    // placeholder it records a failure and returns null, and the caller runs on; with two it
    // records a failure and returns the first.
    std::shared_ptr<GGLoadingView> onlyPlaceholder() {
        auto all = GGLoadingView::allLoadingViewForView(host);
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? nullptr : all.front();
    }
    // The only strong reference the fixture holds, which lets the lifetime test destroy the
    // delegate by resetting it.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

// One row per way of showing a placeholder. The function member hides their different parameter
// lists, so a single loop can check them all.
struct KindCase {
    const char* name;
    std::function<void(const std::shared_ptr<ui::View>&, const std::shared_ptr<GGLoadingViewDelegate>&)> show;
    std::string text;
    const char* picture;
    bool refreshShown;
    bool inviteShown;
    bool hintShown;
    bool hasDelegate;
    long loadingType;
};

// The host is not cleared between rows, so each row also relies on the new placeholder having
// replaced the one before it.
TEST_F(GGLoadingViewTest, EachKindShowsItsTextPictureButtonsAndDelegate) {
    const std::vector<KindCase> cases = {
        {"empty1", [](auto& h, auto&) { GGLoadingView::showLoadingEmptyData1To(h); },
         "服务器君开小差了，暂时没有数据！", "bg_tip_empty1", false, false, false, false, 0},
        {"empty2", [](auto& h, auto&) { GGLoadingView::showLoadingEmptyData2To(h, "暂无讨论组"); }, "暂无讨论组",
         "bg_tip_empty2", false, false, false, false, 0},
        {"empty2 at y", [](auto& h, auto&) { GGLoadingView::showLoadingEmptyData2To(h, "暂无提问", 330); }, "暂无提问",
         "bg_tip_empty2", false, false, false, false, 0},
        {"message", [](auto& h, auto& d) { GGLoadingView::showMessageToView(h, "班级未验证", 4, d); }, "班级未验证",
         "bg_tip_empty2", false, true, false, true, 4},
        {"error", [](auto& h, auto& d) { GGLoadingView::showLoadingErrorViewTo(h, d); }, "网络异常，刷新一下吧!",
         "bg_tip_error", true, false, true, true, 0},
        {"post", [](auto& h, auto& d) { GGLoadingView::showPostViewTo(h, "班里静悄悄！快来发布吧!", 3, d); },
         "班里静悄悄！快来发布吧!", "bg_tip_post", false, true, false, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.show(host, delegate);
        auto placeholder = onlyPlaceholder();
        // Stops here on null, as the lines below dereference the placeholder.
        ASSERT_TRUE(placeholder);
        EXPECT_EQ(host->subviews().back(), placeholder) << "added as the last subview";
        EXPECT_TRUE(ui::test::isTextShown(c.text));
        EXPECT_EQ(placeholder->showTip()->text(), c.text);
        // Checked first so that the pixel comparison works on a real picture and not on a name
        // that failed to load.
        ASSERT_FALSE(placeholder->showImage()->image().isNull()) << c.picture;
        EXPECT_TRUE(samePixels(placeholder->showImage()->image(), ui::Image::named(c.picture)));
        EXPECT_EQ(!placeholder->refreshButton()->isHidden(), c.refreshShown);
        EXPECT_EQ(!placeholder->initeButton()->isHidden(), c.inviteShown);
        EXPECT_EQ(!placeholder->clickRefreshTip()->isHidden(), c.hintShown);
        // The empty kinds take no delegate, so theirs has to be null, not one left over from an
        // earlier row.
        EXPECT_EQ(placeholder->delegate() != nullptr, c.hasDelegate);
        EXPECT_EQ(placeholder->loadingType(), c.loadingType);
    }
}

TEST_F(GGLoadingViewTest, ANewPlaceholderReplacesTheOneOnTheHostButNotDeeperOnes) {
    auto inner = ui::make<ui::View>(ui::Rect(0, 0, 320, 200));
    host->addSubview(inner);
    // Shown before the two on the host, so it has to survive both a replacement and a hide one
    // level up.
    GGLoadingView::showLoadingEmptyData2To(inner, "暂无讨论组");

    GGLoadingView::showLoadingEmptyData1To(host);
    GGLoadingView::showLoadingEmptyData2To(host, "没有推荐名师");
    auto second = onlyPlaceholder();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->showTip()->text(), "没有推荐名师");
    EXPECT_FALSE(ui::test::isTextShown("服务器君开小差了，暂时没有数据！", host)) << "the first one is gone";

    GGLoadingView::hideAllLoadingViews(host);
    EXPECT_TRUE(GGLoadingView::allLoadingViewForView(host).empty());
    EXPECT_EQ(GGLoadingView::allLoadingViewForView(inner).size(), 1u) << "only direct subviews are searched";
}

TEST_F(GGLoadingViewTest, TheButtonsReachTheDelegateAndLeaveThePlaceholderInPlace) {
    GGLoadingView::showLoadingErrorViewTo(host, delegate);
    auto error = onlyPlaceholder();
    ASSERT_TRUE(ui::test::tapReaches(error->refreshButton()));
    EXPECT_EQ(delegate->refreshes, 1);
    EXPECT_TRUE(delegate->invites.empty());
    // Compares pointers: a fresh placeholder of the same kind would not pass.
    EXPECT_EQ(onlyPlaceholder(), error) << "a tap does not remove it";

    GGLoadingView::showPostViewTo(host, "班里静悄悄，去校园首页逛逛吧", 3, delegate);
    auto post = onlyPlaceholder();
    ASSERT_TRUE(ui::test::tapReaches(post->initeButton()));
    EXPECT_EQ(delegate->invites, std::vector<long>{3});
    // Still 1 from the first half, which shows that the invite button does not also ask for a
    // refresh.
    EXPECT_EQ(delegate->refreshes, 1);
}

TEST_F(GGLoadingViewTest, ThePlaceholderDoesNotKeepItsDelegateAlive) {
    GGLoadingView::showLoadingErrorViewTo(host, delegate);
    // A weak pointer adds no owner, so once the fixture lets go it expires only if the placeholder
    // holds no strong reference either.
    std::weak_ptr<RecordingDelegate> watch = delegate;
    delegate.reset();
    EXPECT_TRUE(watch.expired());
    auto placeholder = onlyPlaceholder();
    EXPECT_TRUE(ui::test::tapReaches(placeholder->refreshButton()));  // nobody to tell; nothing breaks
}

TEST_F(GGLoadingViewTest, CoversTheHostAndCentresAtTheGivenY) {
    GGLoadingView::showLoadingEmptyData1To(host);
    EXPECT_EQ(onlyPlaceholder()->frame(), host->bounds());

    GGLoadingView::showLoadingEmptyData2To(host, "暂无回答", 330);
    EXPECT_DOUBLE_EQ(onlyPlaceholder()->center().y, 330);
    // Only y follows the argument; x stays in the middle, 320 / 2 = 160.
    EXPECT_DOUBLE_EQ(onlyPlaceholder()->center().x, 160);

    // A scrolled list: the placeholder covers what shows, in the list's coordinates.
    auto list = ui::make<ui::ScrollView>(ui::Rect(0, 64, 320, 400));
    list->setContentSize({320, 2000});
    // Scrolled by 300, the list shows y 300 to 700 of its 2000 points, so the placeholder must
    // start at 300 and be 400 high; starting at 0 it would lie out of sight.
    list->setContentOffset({0, 300});
    host->addSubview(list);
    GGLoadingView::showLoadingEmptyData1To(list);
    // Asks the list itself, because onlyPlaceholder looks at the host, where a different
    // placeholder still lies.
    auto all = GGLoadingView::allLoadingViewForView(list);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all.front()->frame(), ui::Rect(0, 300, 320, 400));
}

TEST_F(GGLoadingViewTest, ANilHostGetsNothingAndBreaksNothing) {
    GGLoadingView::showLoadingErrorViewTo(nullptr, delegate);
    GGLoadingView::showPostViewTo(nullptr, "x", 3, delegate);
    GGLoadingView::hideAllLoadingViews(nullptr);
    EXPECT_TRUE(GGLoadingView::allLoadingViewForView(nullptr).empty());
    // The fixture's host must stay empty too: a null host is not replaced by some other view.
    EXPECT_TRUE(GGLoadingView::allLoadingViewForView(host).empty());
}

TEST_F(GGLoadingViewTest, ALongTipShrinksToTheWidthRatherThanBeingCut) {
    const std::string text = "暂无粉丝列表，您可以去学校 > 推荐关注看看!";
    GGLoadingView::showLoadingEmptyData2To(host, text);
    auto tip = onlyPlaceholder()->showTip();
    ASSERT_TRUE(tip);
    // The width is read from the bounds, which hold the final value only after layout has run.
    tip->superview()->layoutIfNeeded();
    const double width = tip->bounds().width();
    // Without this guard a wider row or a shorter text would let the next check pass with no
    // shrinking at all.
    ASSERT_GT(ui::sizeWithFont(text, tip->font()).width, width) << "the case needs a tip wider than the row";
    EXPECT_LE(ui::sizeWithFont(text, tip->fittedFont(width)).width, width);
}

// Each call replaces the last placeholder, so every picture shows one kind alone.
TEST_F(GGLoadingViewTest, Snapshots) {
    GGLoadingView::showLoadingErrorViewTo(host, delegate);
    snapshot("kit_loading_error");
    GGLoadingView::showPostViewTo(host, "班里静悄悄！快来发布吧!", 3, delegate);
    snapshot("kit_loading_post");
    GGLoadingView::showLoadingEmptyData1To(host);
    snapshot("kit_loading_empty1");
}

}  // namespace
