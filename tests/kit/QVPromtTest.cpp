/*
 * Shows prompts on a host view and checks the overlay that results: its mode, icon, texts and
 * dimming, and when it leaves the host. The fixture gives each test a host and a prompt bound to
 * it. A test calls a show method, then moves time with advance() or runs queued work with
 * runPending() and drain(). The overlay is reached through promt->hud(), which turns empty once a
 * hide has run its fade. Tests therefore keep that pointer in a local, to look at the overlay
 * later and to tell a reused one from a new one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Queues.h"
#include "kit/QVPromt.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/ProgressPromptRoundView.h"

namespace {

using Mode = QVPromt::Mode;
using widgets::ProgressPrompt;
using State = ProgressPrompt::State;

// The time a hide needs to fade out. To see the overlay gone a test advances by the delay plus
// this; to catch it halfway out, by the delay plus half of this.
constexpr double kPromtFade = ProgressPrompt::kAnimationDuration;

class QVPromtTest : public tolvane::test::AppScreenTest {
  protected:
    // Must stay above promt: members are initialized in declaration order, and the constructor
    // hands host to promtWithView().
    std::shared_ptr<ui::View> host = addHostView();

    QVPromtTest() : promt(QVPromt::promtWithView(host)) {
        // Distinct icons, so a test sees which default a prompt took.
        promt->setWarnImage(ui::Image::filled({32, 32}, ui::Color::yellow()));
        promt->setErrorImage(ui::Image::filled({32, 32}, ui::Color::red()));
        promt->setCompleteImage(ui::Image::filled({32, 32}, ui::Color::green()));
    }

    // The overlays on the host now.
    std::size_t overlaysOnHost() const { return ProgressPrompt::allPromptsForView(*host).size(); }
    // Reads the prompt's own image view, which is there even when no overlay is up. It goes
    // through promt, so it must not be called after promt.reset().
    const ui::Image& icon() const { return promt->imageView()->image(); }

    std::shared_ptr<QVPromt> promt;
};

TEST_F(QVPromtTest, StartsWithTheWarningIconAndNoOverlay) {
    // A second prompt on the same host, because the fixture's constructor has already replaced the
    // default icons of the first one.
    auto fresh = QVPromt::promtWithView(host);
    EXPECT_EQ(fresh->imageView()->bounds().size, ui::Size(32, 32));
    EXPECT_EQ(fresh->imageView()->contentMode(), ui::ContentMode::ScaleAspectFit);
    EXPECT_EQ(fresh->imageView()->image(), fresh->warnImage());
    EXPECT_FALSE(fresh->hud());
    EXPECT_EQ(fresh->bindView(), host);
    // Two prompts are bound to the host by now, so a count of 0 shows that making a prompt adds no
    // overlay.
    EXPECT_EQ(overlaysOnHost(), 0u);
}

TEST_F(QVPromtTest, ErrorOverASpinnerReusesTheOverlayDropsItsDetailAndHidesAfterItsDelay) {
    promt->showWithIndeterminateTitle("加载中", "请稍候", false);
    auto hud = promt->hud();
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->mode(), Mode::Indeterminate);
    EXPECT_EQ(hud->animationType(), ProgressPrompt::Animation::Zoom);
    EXPECT_TRUE(hud->isVisible());
    EXPECT_EQ(hud->superview(), host);

    // nullopt means no detail text, {} means no image of its own, so the default error icon is
    // used, and 2 is the delay in seconds before the overlay hides.
    promt->showWithErrorTitle("请求出错，请重试!", std::nullopt, {}, 2);
    EXPECT_EQ(promt->hud(), hud) << "one overlay per prompt while it is up";
    EXPECT_EQ(overlaysOnHost(), 1u);
    EXPECT_EQ(hud->mode(), Mode::CustomView);
    EXPECT_EQ(hud->customView(), promt->imageView());
    EXPECT_EQ(icon(), promt->errorImage());
    EXPECT_EQ(hud->labelText(), "请求出错，请重试!");
    EXPECT_EQ(hud->detailsLabelText(), "") << "the spinner's detail does not outlive it";

    // 1.9 s is just short of the 2 s delay. The next 0.1 s reaches it and starts the fade, during
    // which the prompt still has its overlay; only after the fade is hud() empty.
    advance(1.9);
    EXPECT_TRUE(hud->isVisible());
    advance(0.1);
    EXPECT_EQ(hud->state(), State::Hiding);
    advance(kPromtFade);
    EXPECT_FALSE(promt->hud()) << "the prompt lets go of a hidden overlay";
    EXPECT_EQ(overlaysOnHost(), 0u);
}

TEST_F(QVPromtTest, APromptThatEndsASpinnerShowsNoneOfTheSpinnersTexts) {
    using Show = void (*)(QVPromt&);
    struct Case {
        const char* name;
        Show show;
    };
    // The lambdas capture nothing, which is what lets them convert to the plain function pointer
    // in Case. Each gives one text and leaves the other nullopt, and that missing text is where a
    // spinner's text could show through.
    const std::vector<Case> cases = {
        {"success", [](QVPromt& p) { p.showWithCompleteTitle(std::nullopt, "发布成功", {}, 1); }},
        {"warning", [](QVPromt& p) { p.showWithWarnTitle(std::nullopt, "内容不能为空哦", {}, 1); }},
        {"error", [](QVPromt& p) { p.showWithErrorTitle("发布失败", std::nullopt, {}, 1); }},
        {"text", [](QVPromt& p) { p.showWithTitle(std::nullopt, "已复制", 1); }},
    };
    // 2 spinner modes x 2 ways to leave them x 4 prompts = 16 passes, all on the same prompt, so
    // each pass has to end with no overlay.
    for (const Mode spinner : {Mode::Indeterminate, Mode::DeterminateHorizontalBar}) {
        for (const bool fading : {false, true}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + (fading ? " after a fading spinner" : " over a spinner"));
                promt->showWithMode(spinner, "正在发布..", "请稍候", false, 0);
                // No time passes after this hide, so the next show meets an overlay that has begun
                // to fade but is not gone.
                if (fading) promt->hide();
                c.show(*promt);
                auto hud = promt->hud();
                ASSERT_TRUE(hud);
                // Checked as "not the spinner's text" because the right value differs by case: one
                // of the two labels holds the case's own text.
                EXPECT_NE(hud->labelText(), "正在发布..");
                EXPECT_NE(hud->detailsLabelText(), "请稍候");
                // Every case uses a delay of 1 s, so this runs through the delay and the fade.
                advance(1 + kPromtFade);
                EXPECT_FALSE(promt->hud());
            }
        }
    }
    // Between two prompts that are not spinners a nil text still keeps the overlay's.
    promt->showWithWarnTitle("提示", "第一条", {}, 0);
    promt->showWithCompleteTitle(std::nullopt, "第二条", {}, 0);
    EXPECT_EQ(promt->hud()->labelText(), "提示");
}

// The first prompt would hide at 1 s. The second comes at 0.5 s with a delay of 2 s, which moves
// the hide to 2.5 s. The overlay must therefore still be up at 1.5 s and be gone at 2.5 s plus the
// fade.
TEST_F(QVPromtTest, ASecondPromptReplacesTheTextAndDropsTheEarlierDelayedHide) {
    promt->showWithWarnTitle("第一", std::nullopt, {}, 1);
    auto hud = promt->hud();
    advance(0.5);
    promt->showWithWarnTitle("第二", std::nullopt, {}, 2);
    EXPECT_EQ(promt->hud(), hud);
    EXPECT_EQ(hud->labelText(), "第二");

    advance(1.0);  // past the first prompt's delay
    EXPECT_TRUE(hud->isVisible());
    advance(1.0 + kPromtFade);  // the second prompt's delay and the fade
    EXPECT_FALSE(promt->hud());
}

TEST_F(QVPromtTest, APromptShownWhileTheLastOneFadesKeepsItsOverlay) {
    promt->showWithCompleteTitle("已保存", std::nullopt, {}, 1);
    auto hud = promt->hud();
    advance(1.0 + kPromtFade / 2);
    ASSERT_EQ(hud->state(), State::Hiding);

    promt->showWithIndeterminateTitle("加载中", std::nullopt, false);
    // A whole fade length is more than the first hide had left, so that hide would have finished
    // by now if the new prompt had not stopped it.
    advance(kPromtFade);
    EXPECT_EQ(promt->hud(), hud);
    EXPECT_TRUE(hud->isVisible());
    EXPECT_EQ(hud->superview(), host);

    // A hidden callback that arrives for the overlay while it is up again changes nothing.
    promt->hudWasHidden(*hud);
    // Letting go here would leave a visible overlay that the prompt's own hide() could no longer
    // reach.
    EXPECT_EQ(promt->hud(), hud);
    EXPECT_EQ(hud->superview(), host);
}

TEST_F(QVPromtTest, TheSpinnerStaysUntilHide) {
    promt->showWithIndeterminateTitle(std::nullopt, std::nullopt, true);
    auto hud = promt->hud();
    EXPECT_TRUE(hud->dimBackground());
    // Ten minutes, far beyond the delays used in these tests. This show method takes no delay, so
    // the passing of time alone must not end the spinner.
    advance(600);
    EXPECT_TRUE(hud->isVisible());

    promt->hide();
    advance(kPromtFade);
    EXPECT_FALSE(promt->hud());
    EXPECT_EQ(overlaysOnHost(), 0u);

    promt->hide();  // nothing to hide: nothing happens
    promt->showWithTitle("再来", std::nullopt, 0);
    ASSERT_TRUE(promt->hud());
    // The local hud still holds the first overlay, so the new one cannot have been given the same
    // address and the comparison is sound.
    EXPECT_NE(promt->hud(), hud) << "the next prompt makes a new overlay";
    EXPECT_EQ(promt->hud()->labelText(), "再来");
}

TEST_F(QVPromtTest, IconPromptsTakeTheirDefaultOrTheGivenImage) {
    const ui::Image own = ui::Image::filled({32, 32}, ui::Color::blue());
    // Pointers to member functions let one loop body serve the three kinds: show is the call under
    // test, and fallback reads the default image it must use when it is given none.
    struct Case {
        const char* name;
        void (QVPromt::*show)(QVPromt::Text, QVPromt::Text, const ui::Image&, double);
        const ui::Image& (QVPromt::*fallback)() const;
    };
    const std::vector<Case> cases = {
        {"warn", &QVPromt::showWithWarnTitle, &QVPromt::warnImage},
        {"error", &QVPromt::showWithErrorTitle, &QVPromt::errorImage},
        {"complete", &QVPromt::showWithCompleteTitle, &QVPromt::completeImage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ((*promt).*c.show)("t", std::nullopt, {}, 0);
        // From the second pass on, the image view still holds the blue image of the pass before,
        // so this also proves that an empty image means the default and not the last icon shown.
        EXPECT_EQ(icon(), ((*promt).*c.fallback)());
        EXPECT_FALSE(promt->hud()->dimBackground());
        ((*promt).*c.show)("t", std::nullopt, own, 0);
        EXPECT_EQ(icon(), own);
    }

    // A replaced default holds for every later prompt of that kind without its own image.
    const ui::Image replaced = ui::Image::filled({32, 32}, ui::Color::black());
    promt->setErrorImage(replaced);
    promt->showWithErrorTitle("a", std::nullopt, {}, 0);
    EXPECT_EQ(icon(), replaced);
    // The warning puts the yellow icon up in between, so the black one afterwards must come from
    // the stored default and not from what the image view still held.
    promt->showWithWarnTitle("b", std::nullopt, {}, 0);
    promt->showWithErrorTitle("c", std::nullopt, {}, 0);
    EXPECT_EQ(icon(), replaced);
}

TEST_F(QVPromtTest, ModesAndTexts) {
    struct Case {
        Mode mode;
        bool dim;
    };
    // In the first four rows the dimming flag flips from one prompt to the next, so a flag left
    // over from the previous prompt would fail.
    for (const Case c :
         {Case{Mode::Indeterminate, true}, Case{Mode::Determinate, false}, Case{Mode::DeterminateHorizontalBar, true},
          Case{Mode::AnnularDeterminate, false}, Case{Mode::Text, false}}) {
        promt->showWithMode(c.mode, "标题", "说明", c.dim, 0);
        EXPECT_EQ(promt->hud()->mode(), c.mode);
        EXPECT_EQ(promt->hud()->dimBackground(), c.dim);
    }

    // An empty string counts as a text, unlike nullopt: it overwrites the detail 说明 that the loop
    // left on the overlay.
    promt->showWithTitle("只有文字", "", 0);
    EXPECT_EQ(promt->hud()->mode(), Mode::Text);
    EXPECT_FALSE(promt->hud()->dimBackground());
    EXPECT_EQ(promt->hud()->labelText(), "只有文字");
    EXPECT_EQ(promt->hud()->detailsLabelText(), "") << "an empty message clears the detail";

    auto custom = ui::make<ui::View>(ui::Rect(0, 0, 40, 40));
    // The prompt before this one is a text prompt, not a spinner, so nullopt keeps its title.
    promt->showWithCustomerView(custom, std::nullopt, std::nullopt, true, 0);
    EXPECT_EQ(promt->hud()->mode(), Mode::CustomView);
    EXPECT_EQ(promt->hud()->customView(), custom);
    EXPECT_EQ(promt->hud()->labelText(), "只有文字") << "nil texts keep what the overlay had";
    // Seven prompts in a row, five in the loop and two after it, have left a single overlay on the
    // host.
    EXPECT_EQ(overlaysOnHost(), 1u);
}

TEST_F(QVPromtTest, AProgressTaskRunsOffTheMainLoopThenHidesThenCompletes) {
    std::vector<std::string> events;
    // The first callback is the work and gets the overlay, so that it can report progress; the
    // second runs when all is over. Both only note their names here, so that their order can be
    // compared.
    promt->showWithAnnularDeterminateTitle(
        std::nullopt, std::nullopt,
        [&](std::shared_ptr<ProgressPrompt> hud) {
            events.push_back("action");
            // ASSERT_TRUE returns from the lambda alone: a null overlay skips setProgress(), but
            // the test body goes on.
            ASSERT_TRUE(hud);
            hud->setProgress(0.5);
        },
        [&] { events.push_back("complete"); });
    auto hud = promt->hud();
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->mode(), Mode::AnnularDeterminate);
    EXPECT_TRUE(hud->isVisible());
    EXPECT_TRUE(events.empty()) << "the action waits for the background queue";

    // The queued action has run when runPending() returns, so its progress can be read at once. By
    // the end of the drain and the fade below, the overlay is gone and the completion has run.
    foundation::BackgroundQueue::runPending();
    EXPECT_DOUBLE_EQ(hud->progress(), 0.5);
    drain();
    advance(kPromtFade);
    EXPECT_EQ(events, (std::vector<std::string>{"action", "complete"}));
    EXPECT_FALSE(promt->hud());

    // The bar and the pie run the same way.
    promt->showWithBarDeterminateTitle("上传", std::nullopt, nullptr, nullptr);
    EXPECT_EQ(promt->hud()->mode(), Mode::DeterminateHorizontalBar);
    // Null callbacks are accepted: the overlay still comes up in its mode. The pie is shown before
    // the bar's queued turn has run, and one round of queue, drain and fade clears both.
    promt->showWithDeterminateTitle("上传", std::nullopt, nullptr, nullptr);
    EXPECT_EQ(promt->hud()->mode(), Mode::Determinate);
    foundation::BackgroundQueue::runPending();
    drain();
    advance(kPromtFade);
    EXPECT_FALSE(promt->hud());
}

TEST_F(QVPromtTest, ASpinnerWhileWorkRunsAndNothingForWorkThatCannotRun) {
    // A progress prompt with a null action still shows its overlay, but this spinner with null
    // work shows nothing and queues nothing, as there is no work whose end could take it down.
    promt->showWithIndeterminateTitleExecuting("处理中", std::nullopt, nullptr);
    EXPECT_FALSE(promt->hud());
    EXPECT_EQ(overlaysOnHost(), 0u);
    EXPECT_EQ(foundation::BackgroundQueue::pendingCount(), 0u);

    bool ran = false;
    promt->showWithIndeterminateTitleExecuting("处理中", std::nullopt, [&] { ran = true; });
    ASSERT_TRUE(promt->hud());
    EXPECT_EQ(promt->hud()->mode(), Mode::Indeterminate);
    EXPECT_FALSE(promt->hud()->dimBackground());
    foundation::BackgroundQueue::runPending();
    EXPECT_TRUE(ran);
    drain();
    advance(kPromtFade);
    EXPECT_FALSE(promt->hud());
}

TEST_F(QVPromtTest, AGoneHostShowsNothing) {
    auto other = ui::make<ui::View>(ui::Rect(0, 0, 100, 100));
    auto orphan = QVPromt::promtWithView(other);
    // Drops the test's reference to the view. The prompt must not keep it alive, so bindView() is
    // null from here on.
    other.reset();
    orphan->showWithErrorTitle("x", std::nullopt, {}, 2);
    orphan->showWithIndeterminateTitle("x", std::nullopt, false);
    orphan->showWithAnnularDeterminateTitle("x", std::nullopt, nullptr, nullptr);
    // Real work is given here, so the empty queue below is due to the missing host and not to
    // missing work.
    orphan->showWithIndeterminateTitleExecuting("x", std::nullopt, [] {});
    orphan->hide();
    EXPECT_FALSE(orphan->hud());
    EXPECT_FALSE(orphan->bindView());
    EXPECT_EQ(foundation::BackgroundQueue::pendingCount(), 0u);
}

TEST_F(QVPromtTest, ReleasingThePromptTakesItsOverlayOffTheHost) {
    promt->showWithIndeterminateTitle("加载中", std::nullopt, false);
    EXPECT_EQ(overlaysOnHost(), 1u);
    // Destroys the prompt while its spinner is up. No time is advanced afterwards, so the overlay
    // has to be off the host when reset() returns, without a fade.
    promt.reset();
    EXPECT_EQ(overlaysOnHost(), 0u);
}

TEST_F(QVPromtTest, SnapshotsOfTheModes) {
    promt->showWithIndeterminateTitle("加载中...", std::nullopt, false);
    snapshot("promt-spinner");
    promt->showWithErrorTitle("请求出错，请重试!", std::nullopt, {}, 2);
    snapshot("promt-error");
    promt->showWithTitle("保存成功", "资料已更新", 0);
    snapshot("promt-text");
    // The pictures are taken on one prompt, so texts carry over. The empty strings clear 保存成功 and
    // 资料已更新, which nullopt would have kept after a text prompt.
    promt->showWithMode(Mode::AnnularDeterminate, "", "", false, 0);
    promt->hud()->setProgress(0.6);
    drain();
    snapshot("promt-ring");
    promt->showWithMode(Mode::DeterminateHorizontalBar, "上传中", std::nullopt, true, 0);
    promt->hud()->setProgress(0.3);
    drain();
    snapshot("promt-bar-dimmed");
    // The test has no expectation in its own body; its results are the pictures that snapshot()
    // takes.
    SUCCEED();
}

// The bundle's own icons: a person tells success, failure and warning apart by the icon
// alone, so no two of them may be the same picture.
TEST_F(QVPromtTest, TheDefaultIconsAreThreeDifferentPictures) {
    // A new prompt, because the fixture's own has plain coloured squares in place of these icons.
    auto plain = QVPromt::promtWithView(host);
    const ui::Image icons[] = {plain->completeImage(), plain->errorImage(), plain->warnImage()};
    for (const auto& icon : icons) {
        // ASSERT rather than EXPECT, so that the test ends before the size or the pixels of a null
        // image are read.
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.size(), ui::Size(QVPromt::kIconSide, QVPromt::kIconSide));
    }
    // Three icons make three pairs: 0 with 1, 0 with 2, and 1 with 2. The pixels are compared
    // because that is what a person sees.
    EXPECT_FALSE(tolvane::test::samePixels(icons[0], icons[1]));
    EXPECT_FALSE(tolvane::test::samePixels(icons[0], icons[2]));
    EXPECT_FALSE(tolvane::test::samePixels(icons[1], icons[2]));

    plain->showWithCompleteTitle("保存成功", std::nullopt, {}, 0);
    snapshot("promt-icon-complete");
    plain->showWithErrorTitle("请求出错，请重试!", std::nullopt, {}, 0);
    snapshot("promt-icon-wrong");
    plain->showWithWarnTitle("网络不给力", std::nullopt, {}, 0);
    snapshot("promt-icon-warning");
}

}  // namespace
