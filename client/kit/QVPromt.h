#pragma once
// The kit's progress prompt: one overlay at a time over one host view, reused while it is
// up (a spinner turns into the error prompt that replaces it), and let go once it has
// hidden, so the next prompt starts from a fresh overlay.
//
// Texts are optional: nullopt leaves the text the reused overlay already shows, "" clears
// it; but a warning, error, success or text prompt that takes over from a spinner (shown,
// or still fading out) never keeps the spinner's texts, which spoke of the work just ended.
// A delay greater than 0 hides the prompt that many seconds later; 0 or less keeps it up
// until hide().
//
// Every show is counted. A request notes shownCount() when it is sent, and its success
// takes away only a spinner shown no later than that (hideSpinnerShownBy): never a
// failure prompt or a spinner that a later request put up.
//
// Make it with promtWithView<T>(host), which runs initParams() after construction. The
// prompt does not keep its host alive; once the host is gone every show does nothing.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "foundation/ValueDecl.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/View.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/ProgressPromptDelegate.h"

class QVPromt : public foundation::Object, public widgets::ProgressPromptDelegate {
  public:
    using Text = std::optional<std::string>;
    using Mode = widgets::ProgressPrompt::Mode;
    // Runs on the global background queue with the overlay (nullptr once it is gone); it
    // may only set the overlay's progress.
    using ActionBlock = std::function<void(std::shared_ptr<widgets::ProgressPrompt>)>;
    // Runs on the main loop once the overlay of a task has hidden.
    using CompleteBlock = std::function<void()>;

    static constexpr const char* kWarnImageName = "icon_promt_warning.png";
    static constexpr const char* kErrorImageName = "icon_promt_wrong.png";
    static constexpr const char* kCompleteImageName = "icon_promt_complete.png";
    static constexpr double kIconSide = 32;

    QVPromt() = default;
    // Takes the overlay off the host view.
    ~QVPromt() override;

    // A new prompt of the receiving class bound to `view`.
    template <class T = QVPromt>
    requires std::is_base_of_v<QVPromt, T>
    static std::shared_ptr<T> promtWithView(const std::shared_ptr<ui::View>& view) {
        auto promt = std::make_shared<T>();
        promt->initParams();
        promt->setBindView(view);
        return promt;
    }

    // The default icons and the icon view of the icon prompts. Overrides call this first.
    virtual void initParams();

    // The overlay has finished hiding: it leaves the host and the prompt lets go of it.
    void hudWasHidden(widgets::ProgressPrompt& hud) override;

    // --- Icon prompts (an empty image means the default icon of the kind) ---
    void showWithWarnTitle(Text title, Text mess, const ui::Image& image, double hiddenAfter);
    void showWithErrorTitle(Text title, Text mess, const ui::Image& image, double hiddenAfter);
    void showWithCompleteTitle(Text title, Text mess, const ui::Image& image, double hiddenAfter);
    void showWithCustomerView(const std::shared_ptr<ui::View>& view, Text title, Text mess, bool dimBackground,
                              double hiddenAfter);

    // --- Spinner and text ---
    // A spinner that stays until hide().
    void showWithIndeterminateTitle(Text title, Text mess, bool dimBackground);
    void showWithTitle(Text title, Text mess, double hiddenAfter);
    void showWithMode(Mode mode, Text title, Text mess, bool dimBackground, double hiddenAfter);

    // --- Tasks ---
    // A spinner while `executing` runs on the background queue; it hides when the work
    // returns. An empty callable (a target that does not answer) shows nothing.
    void showWithIndeterminateTitleExecuting(Text title, Text mess, std::function<void()> executing);
    void showWithModeExecuting(Mode mode, Text title, Text mess, bool dimBackground, std::function<void()> executing);
    // A ring, pie or bar while `action` runs on the background queue; `complete` runs on
    // the main loop after the overlay has hidden.
    void showWithAnnularDeterminateTitle(Text title, Text mess, ActionBlock action, CompleteBlock complete);
    void showWithDeterminateTitle(Text title, Text mess, ActionBlock action, CompleteBlock complete);
    void showWithBarDeterminateTitle(Text title, Text mess, ActionBlock action, CompleteBlock complete);
    void showWithMode(Mode mode, Text title, Text mess, bool dimBackground, ActionBlock action, CompleteBlock complete);

    // Sets mode, texts and dimming on the current overlay and shows it; a reused overlay's
    // earlier delayed hide is dropped.
    void configHudMode(Mode mode, Text title, Text mess, bool dimBackground, double hiddenAfter);
    // Makes the overlay when there is none. False when the host view is gone.
    bool createHudView();
    // Hides the overlay (animated) when there is one.
    void hide();
    // How many prompts this object has shown so far.
    unsigned long shownCount() const { return shownCount_; }
    // Hides the overlay only while it shows a spinner or progress indicator that was put up
    // at or before show number `count`.
    void hideSpinnerShownBy(unsigned long count);

    // --- Accessors ---
    const std::shared_ptr<widgets::ProgressPrompt>& hud() const { return hud_; }
    void setHud(std::shared_ptr<widgets::ProgressPrompt> hud) { hud_ = std::move(hud); }
    std::shared_ptr<ui::View> bindView() const { return bindView_.lock(); }
    void setBindView(const std::shared_ptr<ui::View>& view) { bindView_ = view; }
    // Setting an image changes the default icon of later prompts of that kind.
    const ui::Image& warnImage() const { return warnImage_; }
    void setWarnImage(ui::Image image) { warnImage_ = std::move(image); }
    const ui::Image& errorImage() const { return errorImage_; }
    void setErrorImage(ui::Image image) { errorImage_ = std::move(image); }
    const ui::Image& completeImage() const { return completeImage_; }
    void setCompleteImage(ui::Image image) { completeImage_ = std::move(image); }
    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    void setImageView(std::shared_ptr<ui::ImageView> view) { imageView_ = std::move(view); }

  private:
    void showIcon(const ui::Image& image, const ui::Image& fallback, Text title, Text mess, double hiddenAfter);
    void applyTexts(Mode mode, Text title, Text mess, bool dimBackground);
    static bool isSpinner(Mode mode);

    std::shared_ptr<widgets::ProgressPrompt> hud_;
    std::weak_ptr<ui::View> bindView_;
    ui::Image warnImage_;
    ui::Image errorImage_;
    ui::Image completeImage_;
    std::shared_ptr<ui::ImageView> imageView_;
    unsigned long shownCount_ = 0;
    // The show that put the current overlay in its mode.
    unsigned long overlayShow_ = 0;
};
