/*
 * Checks the StatusBarBanner strip at the top of the key window through its static calls: show()
 * puts up a text with a duration, showActivityIndicator() turns a spinner on or off, and dismiss()
 * ends the strip early. A dismissal has two stages: the banner stops being visible and its record
 * gets a time, then it slides away, and current() turns null when the slide is over. The tests
 * step the clock across both stages and read the records to see which banner ended when.
 */
#include <gtest/gtest.h>

#include "tests/widgets/WidgetsFixture.h"
#include "ui/Label.h"
#include "widgets/StatusBarBanner.h"

namespace widgetstest {
namespace {

using widgets::StatusBarBanner;
using widgets::StatusBarBannerStyle;

class StatusBarBannerTest : public WidgetsTest {};

TEST_F(StatusBarBannerTest, ShowsAtTheTopOfTheKeyWindowAndGoesAfterItsDuration) {
    StatusBarBanner::show("分享成功!", 2, StatusBarBannerStyle::Success);
    auto banner = StatusBarBanner::current();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->superview(), window);
    EXPECT_EQ(banner->frame(), ui::Rect(0, 0, 320, StatusBarBanner::kHeight));
    EXPECT_EQ(banner->text(), "分享成功!");
    EXPECT_EQ(banner->backgroundColor(), StatusBarBanner::backgroundColorFor(StatusBarBannerStyle::Success));
    ui::Image img = render(*window, "status-bar-banner-success");
    // A point near the corner of the strip shows its background, whose colour depends on the
    // style.
    EXPECT_TRUE(near(img.pixelAt(3, 3), StatusBarBanner::backgroundColorFor(StatusBarBannerStyle::Success)));

    const auto* rec = StatusBarBanner::last();
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->text, "分享成功!");
    EXPECT_EQ(rec->style, StatusBarBannerStyle::Success);
    EXPECT_DOUBLE_EQ(rec->duration, 2);
    EXPECT_FALSE(rec->spinner);

    // The two steps reach 1.99 s and 2.01 s, one on either side of the 2 s duration.
    advance(1.99);
    EXPECT_TRUE(StatusBarBanner::isVisible());
    advance(0.02);
    EXPECT_FALSE(StatusBarBanner::isVisible());
    ASSERT_TRUE(StatusBarBanner::last()->dismissedAt);
    // The record holds the start of the slide, exactly 2 s after t0, so kDismissDuration is not
    // part of it.
    EXPECT_NEAR(*StatusBarBanner::last()->dismissedAt - t0, 2.0, 1e-9);
    advance(StatusBarBanner::kDismissDuration);
    EXPECT_EQ(StatusBarBanner::current(), nullptr);
    EXPECT_EQ(banner->superview(), nullptr);
}

TEST_F(StatusBarBannerTest, ANewTextReplacesTheOldOneAndItsTimer) {
    StatusBarBanner::show("发送成功", 2, StatusBarBannerStyle::Success);
    advance(1.5);
    // Shown at 1.5 s, this banner is due to go at 3.5 s. The first banner's timer was due at 2.0
    // s, and the check at 2.5 s would find the strip gone if that timer were still running.
    StatusBarBanner::show("分享失败!", 2, StatusBarBannerStyle::Error);
    EXPECT_EQ(StatusBarBanner::current()->text(), "分享失败!");
    EXPECT_EQ(StatusBarBanner::current()->style(), StatusBarBannerStyle::Error);
    advance(1.0);
    EXPECT_TRUE(StatusBarBanner::isVisible()) << "the first banner's timer must not dismiss the second";
    advance(1.0 + StatusBarBanner::kDismissDuration);
    EXPECT_FALSE(StatusBarBanner::current());

    const auto& recs = StatusBarBanner::records();
    ASSERT_EQ(recs.size(), 2u);
    // Replacing a banner closes its record at that moment, 1.5 s, ahead of the 2 s it had asked
    // for.
    EXPECT_NEAR(*recs[0].dismissedAt - t0, 1.5, 1e-9) << "replaced";
    EXPECT_NEAR(*recs[1].dismissedAt - t0, 3.5, 1e-9);
}

TEST_F(StatusBarBannerTest, SpinnerAndManualDismissal) {
    StatusBarBanner::showActivityIndicator(false);  // nothing shown: nothing happens
    EXPECT_TRUE(StatusBarBanner::records().empty());

    StatusBarBanner::show("正在分享...", 0, StatusBarBannerStyle::Default);
    // The spinner joins the banner already showing and marks its record; no second record is made,
    // as the count at the end of the test confirms.
    StatusBarBanner::showActivityIndicator(true, ui::ActivityIndicatorStyle::Gray);
    EXPECT_TRUE(StatusBarBanner::current()->spinner()->isAnimating());
    EXPECT_TRUE(StatusBarBanner::last()->spinner);
    advance(60);
    EXPECT_TRUE(StatusBarBanner::isVisible()) << "duration 0 stays";

    StatusBarBanner::dismiss();
    EXPECT_FALSE(StatusBarBanner::isVisible());
    advance(StatusBarBanner::kDismissDuration);
    EXPECT_FALSE(StatusBarBanner::current());
    // The slide has already run, yet the record says 60 s, the moment of the call to dismiss().
    EXPECT_NEAR(*StatusBarBanner::last()->dismissedAt - t0, 60, 1e-9);
    StatusBarBanner::dismiss();  // twice: nothing
    EXPECT_EQ(StatusBarBanner::records().size(), 1u);
}

TEST_F(StatusBarBannerTest, TheSpinnerShowsOnItsOwnUntilATextReplacesIt) {
    // Sharing and posting turn the spinner on with no banner showing.
    StatusBarBanner::showActivityIndicator(true, ui::ActivityIndicatorStyle::Gray);
    ASSERT_TRUE(StatusBarBanner::isVisible());
    auto banner = StatusBarBanner::current();
    EXPECT_EQ(banner->superview(), window);
    EXPECT_EQ(banner->frame(), ui::Rect(0, 0, 320, StatusBarBanner::kHeight));
    EXPECT_TRUE(banner->spinner()->isAnimating());
    EXPECT_FALSE(banner->spinner()->isHidden());
    EXPECT_EQ(banner->text(), "");
    ASSERT_EQ(StatusBarBanner::records().size(), 1u);
    EXPECT_TRUE(StatusBarBanner::last()->spinner);
    EXPECT_EQ(StatusBarBanner::last()->spinnerStyle, ui::ActivityIndicatorStyle::Gray);
    advance(60);
    EXPECT_TRUE(StatusBarBanner::isVisible()) << "spins until the result comes";

    StatusBarBanner::show("分享成功!", 2, StatusBarBannerStyle::Success);
    // The text takes over from the spinner, which stops, and a second record is added for it.
    EXPECT_FALSE(StatusBarBanner::current()->spinner()->isAnimating());
    EXPECT_EQ(StatusBarBanner::records().size(), 2u);

    // While the banner slides away the spinner starts a new strip.
    advance(2);
    ASSERT_FALSE(StatusBarBanner::isVisible());
    // The earlier banner has been dismissed but its slide is still running. The spinner has to
    // start afresh here and not join a strip that is about to be removed.
    StatusBarBanner::showActivityIndicator(true);
    EXPECT_TRUE(StatusBarBanner::isVisible());
    EXPECT_TRUE(StatusBarBanner::current()->spinner()->isAnimating());
    // Lets the earlier slide reach its end. Its cleanup must remove its own banner and leave the
    // current one in the window.
    advance(StatusBarBanner::kDismissDuration);
    EXPECT_TRUE(StatusBarBanner::isVisible()) << "the old slide-away leaves the new strip";
    EXPECT_EQ(StatusBarBanner::current()->superview(), window);
}

}  // namespace
}  // namespace widgetstest
