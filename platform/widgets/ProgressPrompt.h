#pragma once
// The progress prompt: an overlay that covers a host view (and so keeps touches off it)
// with a rounded dark panel holding a spinner, a progress pie, ring or bar, a custom view
// or text only, a main label and a detail label.
//
// Showing and hiding animate through ui::animate: the values change at once, and a hide
// finishes (state Hidden, completion block, then the delegate's hudWasHidden) when the
// animation's completion runs on the main loop, kAnimationDuration later. A hide without
// animation finishes inside the call. A show while the overlay is still hiding (or while
// a delayed hide is pending) takes it back: the pending hide is dropped.
//
// The class also carries the app-wide prompt of the client's fixed overlays (success,
// warning and error texts that hide by themselves, and a status spinner that blocks
// touches), shown in the key window, with a record that tests read back.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/Font.h"
#include "ui/View.h"
#include "widgets/AppPromptRecord.h"
#include "widgets/ProgressPromptDelegate.h"

namespace ui {
class Label;
}

namespace widgets {
namespace test {
struct ProgressPromptAccess;
}

class ProgressPrompt : public ui::View {
  public:
    // Raw values as the client passes them.
    enum class Mode {
        Indeterminate = 0,             // spinner
        Determinate = 1,               // pie
        DeterminateHorizontalBar = 2,  // bar
        AnnularDeterminate = 3,        // ring
        CustomView = 4,
        Text = 5,
    };
    enum class Animation { Fade = 0, Zoom = 1, ZoomOut = 2, ZoomIn = 3 };
    enum class State { Hidden, Shown, Hiding };

    static constexpr double kAnimationDuration = 0.3;
    static constexpr double kMargin = 20;
    static constexpr double kPadding = 4;
    static constexpr double kCornerRadius = 10;
    // How long the app-wide success, warning and error overlays stay before hiding.
    static constexpr double kAppPromptDuration = 2.0;

    ProgressPrompt();
    ~ProgressPrompt() override;
    void setUp() override;

    // --- Making ---
    // An overlay with the host's bounds that stretches with it; not yet added.
    static std::shared_ptr<ProgressPrompt> forView(const std::shared_ptr<ui::View>& host);
    // Makes one, adds it to the host on top, and shows it. nullptr when host is null.
    static std::shared_ptr<ProgressPrompt> showAddedTo(const std::shared_ptr<ui::View>& host, bool animated);
    // The topmost prompt among the host's direct subviews, or nullptr.
    static std::shared_ptr<ProgressPrompt> promptForView(const ui::View& host);
    static std::vector<std::shared_ptr<ProgressPrompt>> allPromptsForView(const ui::View& host);
    // Hides the topmost prompt not already on its way out (removed once hidden). Whether there was one.
    static bool hidePromptForView(const ui::View& host, bool animated);
    // Hides every prompt of the host (each removed once hidden). Returns how many.
    static std::size_t hideAllPromptsForView(const ui::View& host, bool animated);

    // --- Configuration ---
    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    Animation animationType() const { return animationType_; }
    void setAnimationType(Animation a) { animationType_ = a; }
    const std::string& labelText() const { return labelText_; }
    void setLabelText(const std::string& text);
    const std::string& detailsLabelText() const { return detailsLabelText_; }
    void setDetailsLabelText(const std::string& text);
    const ui::Font& labelFont() const { return labelFont_; }
    void setLabelFont(const ui::Font& font);
    const ui::Font& detailsLabelFont() const { return detailsLabelFont_; }
    void setDetailsLabelFont(const ui::Font& font);
    bool dimBackground() const { return dimBackground_; }
    void setDimBackground(bool dim);
    // Shown in CustomView mode (its own frame size is kept).
    std::shared_ptr<ui::View> customView() const { return customView_; }
    void setCustomView(std::shared_ptr<ui::View> view);
    // 0..1, clamped. Safe to set from the background block: the redraw is posted to the
    // main loop.
    double progress() const { return progress_.load(); }
    void setProgress(double progress);
    ui::Size minSize() const { return minSize_; }
    void setMinSize(ui::Size size);
    // A hide asked sooner than this after the show waits until it has passed.
    double minShowTime() const { return minShowTime_; }
    void setMinShowTime(double seconds) { minShowTime_ = seconds; }
    bool removeFromSuperViewOnHide() const { return removeOnHide_; }
    void setRemoveFromSuperViewOnHide(bool on) { removeOnHide_ = on; }
    double opacity() const { return opacity_; }
    void setOpacity(double o);

    std::shared_ptr<ProgressPromptDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ProgressPromptDelegate> d) { delegate_ = std::move(d); }
    // Runs once after the next hide has finished, before the delegate's hudWasHidden.
    void setCompletionBlock(std::function<void()> block) { completionBlock_ = std::move(block); }
    bool hasCompletionBlock() const { return static_cast<bool>(completionBlock_); }

    // --- Showing and hiding ---
    void show(bool animated);
    void hide(bool animated);
    void hide(bool animated, double afterDelay);
    // Shows, runs `work` on the global background queue, then hides on the main loop.
    void showWhileExecuting(std::function<void()> work, bool animated);
    // Same; `completion` runs on the main loop once the overlay has hidden.
    void showWhileExecuting(std::function<void()> work, std::function<void()> completion, bool animated);

    // --- Observable state ---
    State state() const { return state_; }
    // Shown and not being hidden.
    bool isVisible() const { return state_ == State::Shown; }
    bool isHiding() const { return state_ == State::Hiding; }
    bool isTaskInProgress() const { return taskInProgress_; }
    // Main-loop clock of the last show and of the last finished hide.
    std::optional<double> shownAt() const { return shownAt_; }
    std::optional<double> hiddenAt() const { return hiddenAt_; }
    // Whether a delayed hide (or one held back by minShowTime) is waiting.
    bool hasPendingHide() const { return pendingHide_ != 0; }
    // How many hides have finished.
    int hideCount() const { return hideCount_; }
    // The panel in the overlay's coordinates (after layout).
    ui::Rect panelRect() const { return panel_; }
    // The mode's indicator: the spinner, progress view, custom view, or nullptr (text).
    std::shared_ptr<ui::View> indicator() const { return indicator_; }
    std::shared_ptr<ui::Label> label() const { return label_; }
    std::shared_ptr<ui::Label> detailsLabel() const { return detailsLabel_; }

    void layoutSubviews() override;
    void drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) override;
    void renderContents(ui::GraphicsContext& ctx) override;
    void didMoveToSuperview() override;

    // --- The app-wide prompt (main thread) ---
    // A spinner in the key window that keeps touches off the screen until dismiss();
    // with `gradientMask` the screen behind is dimmed.
    static void showSpinner(const std::string& text = "", bool gradientMask = false);
    // Text overlays with their icon that hide by themselves after kAppPromptDuration.
    static void showSuccess(const std::string& text);
    static void showWarning(const std::string& text);
    static void showError(const std::string& text);
    // Hides the app-wide prompt (animated) when one is up.
    static void dismiss();
    // The overlay now up (shown or still hiding), or nullptr.
    static std::shared_ptr<ProgressPrompt> appPrompt();
    static bool isAppPromptVisible();
    // Every app-wide prompt shown since the last reset, in order.
    static const std::vector<AppPromptRecord>& appPromptLog();
    static const AppPromptRecord* lastAppPrompt();

  private:
    friend struct test::ProgressPromptAccess;
    // The shared reset of the app-wide prompt: no overlay, an empty record.
    static void resetAppPrompts();

    void rebuildIndicator();
    void updateLabels();
    void cancelPendingHide();
    void hideNow(bool animated);
    void finishHiding();
    void applyShowStartValues();
    static void showApp(AppPromptKind kind, const std::string& text, bool gradientMask);

    Mode mode_ = Mode::Indeterminate;
    Animation animationType_ = Animation::Fade;
    std::string labelText_;
    std::string detailsLabelText_;
    ui::Font labelFont_;
    ui::Font detailsLabelFont_;
    bool dimBackground_ = false;
    std::shared_ptr<ui::View> customView_;
    std::atomic<double> progress_{0.0};
    ui::Size minSize_;
    double minShowTime_ = 0;
    bool removeOnHide_ = false;
    double opacity_ = 0.8;
    std::weak_ptr<ProgressPromptDelegate> delegate_;
    std::function<void()> completionBlock_;

    State state_ = State::Hidden;
    bool taskInProgress_ = false;
    // Held while a background task runs, so the overlay outlives it; released on main.
    std::shared_ptr<ProgressPrompt> taskKeepAlive_;
    std::optional<double> shownAt_;
    std::optional<double> hiddenAt_;
    std::uint64_t pendingHide_ = 0;
    bool pendingHideAnimated_ = true;
    // Bumped by every show and hide, so a stale animation completion does nothing.
    std::uint64_t generation_ = 0;
    int hideCount_ = 0;
    ui::Rect panel_;
    std::shared_ptr<ui::View> indicator_;
    std::shared_ptr<ui::Label> label_;
    std::shared_ptr<ui::Label> detailsLabel_;
};

}  // namespace widgets
