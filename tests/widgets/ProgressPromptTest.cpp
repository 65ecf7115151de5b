/*
 * Drives the ProgressPrompt overlay through its life by hand: the tests attach it to a host view,
 * ask it to show or hide, move time forward with advance(), and compare the state, callbacks,
 * geometry or pixels with what that moment calls for. Times are measured from the fixture's t0, so
 * an expected hide time is the sum of the steps taken so far plus the fade. The first group uses
 * prompts owned by a view; the second uses the shared app-wide prompt, reached through static
 * calls, which also keeps a log of what was shown. Work posted to a queue waits until the test
 * runs it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "foundation/Queues.h"
#include "tests/support/DrawnOver.h"
#include "tests/widgets/WidgetsFixture.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TouchDelivery.h"
#include "widgets/DesktopOpenerPrompt.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/ProgressPromptBarView.h"
#include "widgets/ProgressPromptIconView.h"
#include "widgets/ProgressPromptRoundView.h"

namespace widgetstest {
namespace {

using widgets::AppPromptKind;
using widgets::ProgressPrompt;
using Mode = ProgressPrompt::Mode;
using State = ProgressPrompt::State;

// Records the order in which the hidden callbacks arrive.
class ProgressPromptRecorder : public widgets::ProgressPromptDelegate {
  public:
    void hudWasHidden(ProgressPrompt& hud) override {
        events.push_back("delegate");
        // Kept as a bare address for comparison with the prompt under test; it does not keep that
        // prompt alive.
        lastHud = &hud;
    }
    // The completion block of the first test pushes into this same vector, so one list gives the
    // relative order of both callbacks.
    std::vector<std::string> events;
    ProgressPrompt* lastHud = nullptr;
};

class ProgressPromptTest : public WidgetsTest {
  protected:
    // The host sits at the window's origin, so a point in host coordinates is the same point in
    // window coordinates. Its 320 by 480 size puts the centre at (160, 240), which the geometry
    // checks use, and its white background gives the pixel checks a known colour to compare with.
    ProgressPromptTest() : host(ui::make<ui::View>(ui::Rect(0, 0, 320, 480))) {
        host->setBackgroundColor(ui::Color::white());
        window->addSubview(host);
    }
    std::shared_ptr<ui::View> host;
};

TEST_F(ProgressPromptTest, AnimatedHideFinishesAfterTheFixedDurationThenCallsBack) {
    // forView() makes the prompt for this host but leaves attaching it to the caller, unlike
    // showAddedTo(), which attaches and shows in one call.
    auto hud = ProgressPrompt::forView(host);
    host->addSubview(hud);
    auto recorder = std::make_shared<ProgressPromptRecorder>();
    hud->setDelegate(recorder);
    hud->setCompletionBlock([&] { recorder->events.push_back("completion"); });

    EXPECT_EQ(hud->state(), State::Hidden);
    hud->show(true);
    EXPECT_TRUE(hud->isVisible());
    EXPECT_DOUBLE_EQ(hud->alpha(), 1.0);
    EXPECT_EQ(hud->frame(), host->bounds());

    advance(1.0);
    hud->hide(true);
    EXPECT_EQ(hud->state(), State::Hiding);
    // Stops 0.01 s short of the end of the fade; the next step of 0.02 s crosses it. A hide that
    // finished early or late by more than that would fail on one side or the other.
    advance(ProgressPrompt::kAnimationDuration - 0.01);
    EXPECT_TRUE(recorder->events.empty()) << "the hide must not finish before its animation";

    advance(0.02);
    EXPECT_EQ(hud->state(), State::Hidden);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"completion", "delegate"}));
    EXPECT_EQ(recorder->lastHud, hud.get());
    ASSERT_TRUE(hud->hiddenAt());
    // The clock now stands 0.01 s past the end of the fade, yet the recorded time is the moment
    // the fade was due to end: 1.0 s shown plus the fade. The recorded time therefore does not
    // depend on how large a step the test takes.
    EXPECT_NEAR(*hud->hiddenAt() - t0, 1.0 + ProgressPrompt::kAnimationDuration, 1e-9);
    // Not asked to remove itself: it stays, invisible and out of the way of touches.
    EXPECT_EQ(hud->superview(), host);
    EXPECT_DOUBLE_EQ(hud->alpha(), 0.0);

    // The completion block runs once only.
    hud->show(false);
    // The second show and hide adds one more "delegate" and no "completion": the delegate hears of
    // this hide too, while the block was used up by the first.
    hud->hide(false);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"completion", "delegate", "delegate"}));
}

TEST_F(ProgressPromptTest, HideWithoutAnimationFinishesInsideTheCall) {
    auto hud = ProgressPrompt::showAddedTo(host, false);
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->superview(), host);
    // Without animation the hide has no step left for later, so the state, the count and the
    // removal can be checked with no advance() in between.
    hud->hide(false);
    EXPECT_EQ(hud->state(), State::Hidden);
    EXPECT_EQ(hud->hideCount(), 1);
    EXPECT_EQ(hud->superview(), nullptr) << "showAddedTo removes the overlay once hidden";
    hud->hide(false);
    EXPECT_EQ(hud->hideCount(), 1) << "hiding a hidden overlay does nothing";
}

TEST_F(ProgressPromptTest, ShowTakesBackAPendingOrRunningHide) {
    auto hud = ProgressPrompt::forView(host);
    host->addSubview(hud);

    // A delayed hide is dropped by the next show.
    hud->show(true);
    // The second argument is a delay in seconds before the hide starts. Until then the prompt
    // counts as having a pending hide.
    hud->hide(true, 1.0);
    EXPECT_TRUE(hud->hasPendingHide());
    advance(0.5);
    hud->show(true);
    EXPECT_FALSE(hud->hasPendingHide());
    // Runs well past the 1.0 s at which the dropped hide would have started, so a timer that
    // survived the show would be caught here.
    advance(5);
    EXPECT_TRUE(hud->isVisible());
    EXPECT_EQ(hud->hideCount(), 0);

    // A show while the hide animates keeps the overlay up.
    hud->hide(true);
    // Part of the way into the fade: the hide has begun but not finished, so the show has to undo
    // a running animation and not just a timer. The alpha check below confirms that the prompt is
    // fully opaque again.
    advance(0.1);
    hud->show(true);
    advance(1);
    EXPECT_TRUE(hud->isVisible());
    EXPECT_EQ(hud->hideCount(), 0);
    EXPECT_DOUBLE_EQ(hud->alpha(), 1.0);

    // A later delayed hide replaces an earlier one.
    hud->hide(true, 1.0);
    hud->hide(true, 3.0);
    // At 2.0 s the first request, due at 1.0 s, would already have taken effect had it not been
    // replaced. The step after this one goes to 3.0 s plus the fade, where the second request must
    // be done.
    advance(2.0);
    EXPECT_TRUE(hud->isVisible());
    advance(1.0 + ProgressPrompt::kAnimationDuration + 0.01);
    EXPECT_EQ(hud->state(), State::Hidden);
}

TEST_F(ProgressPromptTest, MinShowTimeHoldsBackAnEarlyHide) {
    auto hud = ProgressPrompt::forView(host);
    host->addSubview(hud);
    // With a minimum of 1.0 s and a hide asked for at 0.2 s, the prompt holds the request as a
    // pending hide for the remaining 0.8 s and then fades as usual.
    hud->setMinShowTime(1.0);
    hud->show(true);
    advance(0.2);
    hud->hide(true);
    EXPECT_TRUE(hud->isVisible());
    EXPECT_TRUE(hud->hasPendingHide());
    // Reaches 0.99 s after the show, just before the minimum is met. The next step adds the last
    // 0.01 s and the fade.
    advance(0.79);
    EXPECT_TRUE(hud->isVisible());
    advance(0.01 + ProgressPrompt::kAnimationDuration);
    EXPECT_EQ(hud->state(), State::Hidden);
    // The fade is counted from the end of the minimum time, 1.0 s, and not from the request at 0.2
    // s.
    EXPECT_NEAR(*hud->hiddenAt() - t0, 1.0 + ProgressPrompt::kAnimationDuration, 1e-9);

    // Shown long enough: the hide starts at once.
    hud->show(false);
    // Two seconds exceed the 1.0 s minimum, so nothing is left to hold back and the hide below
    // finishes inside its call.
    advance(2);
    hud->hide(false);
    EXPECT_EQ(hud->state(), State::Hidden);
}

TEST_F(ProgressPromptTest, BlockRunsOnTheBackgroundQueueThenTheOverlayHidesAndCompletes) {
    auto hud = ProgressPrompt::forView(host);
    host->addSubview(hud);
    hud->setMode(Mode::AnnularDeterminate);
    // The block holds a weak pointer, so queued work does not keep the prompt alive, and it simply
    // does nothing if the prompt is gone by the time it runs.
    std::weak_ptr<ProgressPrompt> weakHud = hud;
    std::vector<std::string> events;

    hud->showWhileExecuting(
        [weakHud] {
            if (auto h = weakHud.lock()) h->setProgress(0.5);
        },
        [&] { events.push_back("completion"); }, true);
    // The prompt is up as soon as the call returns, while the block is still waiting in the
    // background queue. That queue moves when runPending() is called, not with the clock, which is
    // why the five seconds below change nothing.
    EXPECT_TRUE(hud->isVisible());
    EXPECT_TRUE(hud->isTaskInProgress());
    EXPECT_EQ(foundation::BackgroundQueue::pendingCount(), 1u);
    advance(5);
    EXPECT_TRUE(hud->isVisible()) << "the overlay stays while the block has not run";

    // Runs the block here and now. The prompt's own progress value changes at once, but ending the
    // task and starting the hide are posted back and wait for drain().
    foundation::BackgroundQueue::runPending();
    EXPECT_DOUBLE_EQ(hud->progress(), 0.5);
    drain();
    EXPECT_FALSE(hud->isTaskInProgress());
    EXPECT_EQ(hud->state(), State::Hiding);
    // The ring is a separate view with its own copy of the progress to draw, so both the prompt's
    // value and the ring's are checked.
    auto ring = std::dynamic_pointer_cast<widgets::ProgressPromptRoundView>(hud->indicator());
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->isAnnular());
    EXPECT_DOUBLE_EQ(ring->progress(), 0.5);
    // The completion block belongs to the end of the hide, not to the end of the task, so it has
    // not run while the prompt is still fading.
    EXPECT_TRUE(events.empty());

    advance(ProgressPrompt::kAnimationDuration);
    EXPECT_EQ(events, (std::vector<std::string>{"completion"}));
    EXPECT_EQ(hud->state(), State::Hidden);
}

TEST_F(ProgressPromptTest, ProgressIsClamped) {
    auto hud = ProgressPrompt::forView(host);
    // Values below 0 become 0 and values above 1 become 1, so -1 gives 0 and 7 gives 1, while 0.25
    // passes through unchanged.
    for (auto [in, out] : std::vector<std::pair<double, double>>{{-1, 0}, {0.25, 0.25}, {7, 1}}) {
        hud->setProgress(in);
        EXPECT_DOUBLE_EQ(hud->progress(), out) << in;
    }
}

TEST_F(ProgressPromptTest, EachModeShowsItsIndicator) {
    auto custom = ui::make<ui::View>(ui::Rect(0, 0, 32, 32));
    auto hud = ProgressPrompt::forView(host);
    // The custom view is set before its mode is chosen. It must stay out of sight in the other
    // modes and appear as the indicator once CustomView is reached.
    hud->setCustomView(custom);
    struct Case {
        Mode mode;
        std::function<bool(const std::shared_ptr<ui::View>&)> check;
    };
    // One prompt goes through these cases in order, so each mode change has to replace the
    // indicator left by the one before. Determinate and AnnularDeterminate share a view class and
    // differ in the annular flag, so the class alone would not tell them apart.
    const std::vector<Case> cases = {
        {Mode::Indeterminate,
         [](auto v) {
             auto s = std::dynamic_pointer_cast<ui::ActivityIndicatorView>(v);
             return s && s->isAnimating();
         }},
        {Mode::Determinate,
         [](auto v) {
             auto r = std::dynamic_pointer_cast<widgets::ProgressPromptRoundView>(v);
             return r && !r->isAnnular();
         }},
        {Mode::DeterminateHorizontalBar,
         [](auto v) { return std::dynamic_pointer_cast<widgets::ProgressPromptBarView>(v) != nullptr; }},
        {Mode::AnnularDeterminate,
         [](auto v) {
             auto r = std::dynamic_pointer_cast<widgets::ProgressPromptRoundView>(v);
             return r && r->isAnnular();
         }},
        {Mode::CustomView, [&](auto v) { return v == custom; }},
        {Mode::Text, [](auto v) { return v == nullptr; }},
    };
    for (const auto& c : cases) {
        hud->setMode(c.mode);
        EXPECT_TRUE(c.check(hud->indicator())) << static_cast<int>(c.mode);
        if (hud->indicator()) {
            EXPECT_EQ(hud->indicator()->superview(), hud);
        }
        // Labels are left out of the count because they are not indicators. What remains must be
        // the current indicator alone, or nothing in Text mode; a larger number means an earlier
        // one was never removed.
        int indicators = 0;
        for (const auto& sub : hud->subviews()) {
            if (!std::dynamic_pointer_cast<ui::Label>(sub)) ++indicators;
        }
        EXPECT_EQ(indicators, hud->indicator() ? 1 : 0) << "the old indicator is gone";
    }
}

TEST_F(ProgressPromptTest, PanelFitsItsContentWithinTheMinimumSizeAndIsCentred) {
    auto hud = ProgressPrompt::forView(host);
    host->addSubview(hud);
    hud->setMode(Mode::CustomView);
    hud->setCustomView(ui::make<ui::View>(ui::Rect(0, 0, 32, 32)));
    hud->setMinSize({100, 100});
    hud->show(false);
    hud->layoutIfNeeded();
    // The 32 by 32 icon needs less than the minimum, so the panel is 100 by 100, centred in the
    // host: x is (320 - 100) / 2 = 110 and y is (480 - 100) / 2 = 190. The icon is centred in
    // turn, 34 in from the panel's edges, which gives 144 and 224.
    EXPECT_EQ(hud->panelRect(), ui::Rect(110, 190, 100, 100)) << "icon alone: the minimum size";
    EXPECT_EQ(hud->indicator()->frame(), ui::Rect(144, 224, 32, 32));

    hud->setLabelText("正在加载,请稍候");
    hud->setDetailsLabelText("第二行文字比较长，它会在面板里换行显示，但面板不会超出宿主视图的宽度");
    // New texts change the layout, so it is brought up to date before the frames are read.
    hud->layoutIfNeeded();
    const ui::Rect panel = hud->panelRect();
    EXPECT_GE(panel.width(), 100);
    // The panel may grow with its text but keeps kMargin free on both sides of the 320 wide host,
    // which is what forces the long detail text to wrap.
    EXPECT_LE(panel.width(), 320 - 2 * ProgressPrompt::kMargin);
    EXPECT_NEAR(panel.midX(), 160, 1);
    EXPECT_NEAR(panel.midY(), 240, 1);
    EXPECT_GT(hud->detailsLabel()->frame().height(), hud->label()->frame().height()) << "the long detail text wraps";
    EXPECT_TRUE(panel.contains(hud->detailsLabel()->frame()));
    // Together these two checks fix the order from top to bottom: indicator, label, details, with
    // a gap and no overlap.
    EXPECT_LT(hud->indicator()->frame().maxY(), hud->label()->frame().minY());
    EXPECT_LT(hud->label()->frame().maxY(), hud->detailsLabel()->frame().minY());
}

// The panel is the overlay's own drawing, placed by its layout: a frame drawn over the last
// one shows it at its new size even where nothing inside it moved.
TEST_F(ProgressPromptTest, APanelResizedByItsLayoutIsDrawnAgain) {
    auto hud = ProgressPrompt::forView(host);
    host->addSubview(hud);
    hud->show(false);
    // The minimum size is changed between the two drawings, and nothing else is. The larger panel
    // must reach the picture through the redraw that its layout asks for.
    const tolvane::test::DrawnOver drawn = tolvane::test::drawOverAfter(*host, [&] { hud->setMinSize({200, 160}); });
    EXPECT_EQ(hud->panelRect().size, ui::Size(200, 160));
    // Some pixels must differ, otherwise the check for stale ones could pass on a picture in which
    // nothing happened.
    EXPECT_GT(drawn.changed, 0);
    EXPECT_EQ(drawn.stale, 0);
}

TEST_F(ProgressPromptTest, OverlayKeepsTouchesOffItsHostUntilHidden) {
    auto button = ui::make<ui::Button>(ui::Rect(10, 10, 100, 44));
    int taps = 0;
    button->addTarget(ui::ControlEvent::TouchUpInside, [&](ui::Control&) { ++taps; });
    host->addSubview(button);

    auto hud = ProgressPrompt::showAddedTo(host, true);
    // The point lies inside the button, which spans 10 to 110 across and 10 to 54 down. The
    // overlay fills the host, so it takes the touch here too, although its panel is in the middle.
    ui::tapAt(*window, {50, 30});
    EXPECT_EQ(taps, 0);

    hud->hide(true);
    advance(ProgressPrompt::kAnimationDuration);
    // The same tap gets through once the fade has ended and the prompt has been removed.
    ui::tapAt(*window, {50, 30});
    EXPECT_EQ(taps, 1);
}

TEST_F(ProgressPromptTest, HideAllPromptsOfAViewRemovesEachOnceHidden) {
    auto first = ProgressPrompt::showAddedTo(host, false);
    auto second = ProgressPrompt::showAddedTo(host, false);
    auto kept = ProgressPrompt::forView(host);  // made but never shown
    host->addSubview(kept);
    // With several prompts on one view the lookup gives the one added last, even though this one
    // was never shown.
    EXPECT_EQ(ProgressPrompt::promptForView(*host), kept);
    EXPECT_EQ(ProgressPrompt::allPromptsForView(*host).size(), 3u);

    // The returned count covers the three prompts found, including the one that was already hidden
    // and had nothing to fade.
    EXPECT_EQ(ProgressPrompt::hideAllPromptsForView(*host, true), 3u);
    EXPECT_EQ(kept->superview(), nullptr) << "a hidden prompt goes at once";
    EXPECT_EQ(first->superview(), host) << "the others fade out first";
    advance(ProgressPrompt::kAnimationDuration);
    EXPECT_TRUE(ProgressPrompt::allPromptsForView(*host).empty());
    // With no prompt left the call reports false, so a caller can tell that nothing was hidden.
    EXPECT_FALSE(ProgressPrompt::hidePromptForView(*host, true));
}

TEST_F(ProgressPromptTest, EachHideTakesAPromptNotAlreadyOnItsWayOut) {
    // Two requests of one screen, each under its own spinner, answered in one turn.
    auto first = ProgressPrompt::showAddedTo(host, true);
    auto second = ProgressPrompt::showAddedTo(host, true);
    advance(ProgressPrompt::kAnimationDuration);
    // The first prompt taken stays in the host while it fades, so the second call has to pass over
    // it. Taking the same one twice would leave the other spinner up.
    EXPECT_TRUE(ProgressPrompt::hidePromptForView(*host, true));
    EXPECT_TRUE(ProgressPrompt::hidePromptForView(*host, true));
    advance(ProgressPrompt::kAnimationDuration);
    EXPECT_TRUE(ProgressPrompt::allPromptsForView(*host).empty()) << "no spinner stays for good";

    // A prompt held back by its minimum showing time counts as on its way out too.
    auto held = ProgressPrompt::showAddedTo(host, false);
    auto other = ProgressPrompt::showAddedTo(host, false);
    // The minimum is set after the prompt is already up and still counts for the hide that
    // follows.
    other->setMinShowTime(1);
    // Takes the later prompt, which turns the request into a pending hide of 1 s. The next call
    // must therefore go on to the earlier prompt, which has no minimum and leaves inside the call.
    EXPECT_TRUE(ProgressPrompt::hidePromptForView(*host, false));
    EXPECT_TRUE(other->hasPendingHide());
    EXPECT_TRUE(ProgressPrompt::hidePromptForView(*host, false));
    EXPECT_EQ(held->superview(), nullptr);
    // The held hide was asked for without animation, so the minimum time alone is enough and no
    // fade has to be added.
    advance(1);
    EXPECT_TRUE(ProgressPrompt::allPromptsForView(*host).empty());
}

TEST_F(ProgressPromptTest, DrawsADarkPanelAndDimsOnlyWhenAsked) {
    auto hud = ProgressPrompt::forView(host);
    host->addSubview(hud);
    hud->setLabelText("加载中");
    hud->show(false);

    ui::Image plain = render(*host, "progress-prompt-plain");
    // This point is 40 above the centre of the host, within the centred panel.
    const ui::Color centre = plain.pixelAt(160, 200);
    EXPECT_LT(centre.r, 0.35) << "the panel is dark";
    EXPECT_TRUE(near(plain.pixelAt(5, 5), ui::Color::white())) << "nothing outside the panel";

    // The prompt is already showing, so this also checks that the switch takes effect without
    // another show. The corner at (5, 5), white in the first picture, must now be darker.
    hud->setDimBackground(true);
    ui::Image dimmed = render(*host, "progress-prompt-dimmed");
    EXPECT_LT(dimmed.pixelAt(5, 5).r, 0.6) << "the corners are dimmed";
}

TEST_F(ProgressPromptTest, ProgressPictureFollowsTheLatestValue) {
    auto hud = ProgressPrompt::forView(host);
    host->addSubview(hud);
    hud->setMode(Mode::DeterminateHorizontalBar);
    hud->show(false);
    hud->layoutIfNeeded();
    // The prompt fills the host from its origin, so a frame inside the prompt can be used directly
    // as a position in the picture.
    const ui::Rect bar = hud->indicator()->frame();

    hud->setProgress(0.9);  // the posted update has not run yet
    ui::Image img = render(*host, "progress-prompt-bar");
    const int y = static_cast<int>(bar.midY());
    // At 80% of the bar's width the pixel lies in the filled part for 0.9 and in the empty part
    // for 0.1, so one point tells the two values apart. No drain() comes before either drawing:
    // drawing itself has to pick up the latest value.
    EXPECT_GT(img.pixelAt(static_cast<int>(bar.x() + bar.width() * 0.8), y).r, 0.8) << "filled up to 90%";
    hud->setProgress(0.1);
    img = ui::renderView(*host, 1);
    EXPECT_LT(img.pixelAt(static_cast<int>(bar.x() + bar.width() * 0.8), y).r, 0.4);
}

// --- The app-wide prompt ---

TEST_F(ProgressPromptTest, WarningShowsInTheKeyWindowAndHidesByItself) {
    ProgressPrompt::showWarning("网络不给力");
    auto overlay = ProgressPrompt::appPrompt();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->superview(), window);
    // Being the last subview puts the prompt in front of the rest of the window.
    EXPECT_EQ(window->subviews().back(), overlay);
    EXPECT_EQ(overlay->labelText(), "网络不给力");
    EXPECT_EQ(overlay->mode(), Mode::CustomView);
    // A warning is shown as a custom view whose icon carries the kind, so the icon and the log
    // record can be checked separately.
    auto icon = std::dynamic_pointer_cast<widgets::ProgressPromptIconView>(overlay->customView());
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->kind(), AppPromptKind::Warning);
    EXPECT_TRUE(ProgressPrompt::isAppPromptVisible());
    render(*window, "app-prompt-warning");

    const auto* rec = ProgressPrompt::lastAppPrompt();
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->kind, AppPromptKind::Warning);
    EXPECT_EQ(rec->text, "网络不给力");
    EXPECT_FALSE(rec->blocksTouches);
    EXPECT_TRUE(rec->isVisible());

    // A text overlay lets touches through to the screen.
    auto button = ui::make<ui::Button>(ui::Rect(0, 100, 320, 44));
    int taps = 0;
    button->addTarget(ui::ControlEvent::TouchUpInside, [&](ui::Control&) { ++taps; });
    host->addSubview(button);
    ui::tapAt(*window, {160, 120});
    EXPECT_EQ(taps, 1);

    // When its time is up the prompt stops counting as visible, while its record stays visible
    // until the fade ends. The two answers differ during the fade, and hiddenAt is set at the end
    // of it.
    advance(ProgressPrompt::kAppPromptDuration);
    EXPECT_FALSE(ProgressPrompt::isAppPromptVisible());
    EXPECT_TRUE(ProgressPrompt::lastAppPrompt()->isVisible()) << "still fading out";
    advance(ProgressPrompt::kAnimationDuration);
    ASSERT_TRUE(ProgressPrompt::lastAppPrompt()->hiddenAt);
    EXPECT_NEAR(*ProgressPrompt::lastAppPrompt()->hiddenAt - t0,
                ProgressPrompt::kAppPromptDuration + ProgressPrompt::kAnimationDuration, 1e-9);
    EXPECT_EQ(ProgressPrompt::appPrompt(), nullptr);
    EXPECT_EQ(overlay->superview(), nullptr);
}

// A sentence wider than the panel can grow (the desktop without a browser) wraps: every line
// of it shows, inside the panel, none cut short. A short one stays on one line.
TEST_F(ProgressPromptTest, AWarningTooLongForOneLineWrapsWhole) {
    struct Case {
        std::string text;
        bool wraps;
    };
    const Case cases[] = {{widgets::kNoDesktopBrowserText, true}, {"网络不给力", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.wraps) {
            // With an empty opener the call fails and shows the sentence itself, so the long case
            // runs through the path that uses it. The label text check below confirms that this
            // prompt came up.
            EXPECT_FALSE(widgets::desktopOpenerWithPrompt({})("http://example.com/"));
        } else {
            ProgressPrompt::showWarning(c.text);
        }
        auto overlay = ProgressPrompt::appPrompt();
        ASSERT_TRUE(overlay);
        ASSERT_EQ(overlay->labelText(), c.text);
        overlay->layoutIfNeeded();
        const auto label = overlay->label();
        const ui::Rect frame = label->frame();
        const ui::Rect panel = overlay->panelRect();
        EXPECT_TRUE(panel.contains(frame)) << "inside the panel";
        EXPECT_TRUE(window->bounds().contains(panel));
        // Asks how much height the text needs at the width it was given. If that were more than
        // the frame has, a line would be missing.
        EXPECT_LE(label->sizeThatFits({frame.width(), 0}).height, frame.height()) << "no line left out";
        // A separate label with the same font and no width limit measures the text as a single
        // line, giving the width and line height to compare with.
        auto oneLine = ui::make<ui::Label>(ui::Rect{});
        oneLine->setFont(label->font());
        oneLine->setText(c.text);
        const ui::Size single = oneLine->sizeThatFits({});
        // Both checks must agree with the case: a long text is wider than its frame and takes at
        // least two line heights, and for the short one neither holds.
        EXPECT_EQ(single.width > frame.width(), c.wraps);
        EXPECT_EQ(frame.height() >= 2 * single.height, c.wraps);
        if (c.wraps) render(*window, "app-prompt-long-warning");
        // The prompt is shared between the passes, so it is hidden and its fade run out before the
        // next text is shown.
        ProgressPrompt::dismiss();
        advance(ProgressPrompt::kAnimationDuration);
    }
}

TEST_F(ProgressPromptTest, SpinnerBlocksTouchesUntilATextPromptReplacesIt) {
    auto button = ui::make<ui::Button>(ui::Rect(0, 100, 320, 44));
    int taps = 0;
    button->addTarget(ui::ControlEvent::TouchUpInside, [&](ui::Control&) { ++taps; });
    // The button goes into the window before the spinner is shown, so the spinner's overlay lies
    // in front of it.
    window->addSubview(button);

    ProgressPrompt::showSpinner("正在登入...", true);
    auto overlay = ProgressPrompt::appPrompt();
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->dimBackground());
    EXPECT_EQ(overlay->mode(), Mode::Indeterminate);
    ui::tapAt(*window, {160, 120});
    EXPECT_EQ(taps, 0);
    advance(10);
    EXPECT_TRUE(ProgressPrompt::isAppPromptVisible()) << "a spinner stays until dismissed";

    ProgressPrompt::showError("校讯通授权失败");
    EXPECT_EQ(ProgressPrompt::appPrompt(), overlay) << "one overlay is reused";
    EXPECT_FALSE(overlay->dimBackground());
    const auto& log = ProgressPrompt::appPromptLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].kind, AppPromptKind::Spinner);
    EXPECT_TRUE(log[0].blocksTouches);
    EXPECT_TRUE(log[0].gradientMask);
    ASSERT_TRUE(log[0].hiddenAt);
    // The replaced spinner's record closes at the moment the error takes over, 10 s after t0, with
    // no fade added because the overlay itself stays up.
    EXPECT_NEAR(*log[0].hiddenAt - t0, 10.0, 1e-9) << "replaced by the error";
    EXPECT_EQ(log[1].kind, AppPromptKind::Error);
    ui::tapAt(*window, {160, 120});
    EXPECT_EQ(taps, 1);

    // A second text prompt restarts the clock of the first.
    advance(1.5);
    ProgressPrompt::showSuccess("注册成功");
    // Three seconds after the error and 1.5 s after the success. The error's own clock would have
    // run out by now, so the prompt is up because the success started a new one. These steps need
    // kAppPromptDuration to be above 1.5 s and at most 2 s.
    advance(1.5);
    EXPECT_TRUE(ProgressPrompt::isAppPromptVisible());
    EXPECT_EQ(ProgressPrompt::appPrompt()->labelText(), "注册成功");
    advance(0.5 + ProgressPrompt::kAnimationDuration);
    EXPECT_FALSE(ProgressPrompt::appPrompt());
}

TEST_F(ProgressPromptTest, DismissHidesTheSpinner) {
    ProgressPrompt::dismiss();  // nothing up: nothing happens
    EXPECT_TRUE(ProgressPrompt::appPromptLog().empty());
    ProgressPrompt::showSpinner("加载中");
    ProgressPrompt::dismiss();
    advance(ProgressPrompt::kAnimationDuration);
    EXPECT_FALSE(ProgressPrompt::appPrompt());
    ASSERT_EQ(ProgressPrompt::appPromptLog().size(), 1u);
    // The gradient mask is off unless the caller asks for it, as the login spinner above does with
    // its second argument.
    EXPECT_FALSE(ProgressPrompt::appPromptLog()[0].gradientMask);
    EXPECT_FALSE(ProgressPrompt::appPromptLog()[0].isVisible());
}

}  // namespace
}  // namespace widgetstest
