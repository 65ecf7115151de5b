/*
 * Takes one ProgressPrompt overlay through its life on the host view. The show calls go through
 * createHudView(), which makes or reuses the overlay, and applyTexts(), which numbers the show and
 * sets mode, texts and dimming. Plain prompts are then put up by configHudMode() with an optional
 * delayed hide, while tasks hand their work to the overlay's showWhileExecuting(). The overlay
 * reports back through hudWasHidden(), where the prompt lets go of it.
 */
#include "kit/QVPromt.h"

#include <utility>

using widgets::ProgressPrompt;

QVPromt::~QVPromt() {
    if (hud_) {
        // The delegate is cleared before the removal, so the overlay cannot call back into a
        // prompt that is being destroyed.
        hud_->setDelegate({});
        hud_->removeFromSuperview();
        hud_.reset();
    }
}

void QVPromt::initParams() {
    warnImage_ = ui::Image::named(kWarnImageName);
    errorImage_ = ui::Image::named(kErrorImageName);
    completeImage_ = ui::Image::named(kCompleteImageName);
    imageView_ = ui::make<ui::ImageView>(ui::Rect(0, 0, kIconSide, kIconSide));
    imageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    imageView_->setImage(warnImage_);
}

void QVPromt::hudWasHidden(ProgressPrompt& hud) {
    // Compared by address, because a report may come from an overlay that setHud() has since
    // replaced.
    if (hud_.get() == &hud) {
        // A prompt shown again after this hide was queued is not taken away.
        if (hud.state() != ProgressPrompt::State::Hidden) return;
        // hud_ is emptied before the removal, so a show from here on makes a new overlay, while
        // the local pointer keeps the old one alive until it has left its host.
        auto gone = std::move(hud_);
        gone->removeFromSuperview();
        return;
    }
    // An overlay this prompt no longer holds.
    hud.removeFromSuperview();
}

// --- Icon prompts ---

void QVPromt::showIcon(const ui::Image& image, const ui::Image& fallback, Text title, Text mess, double hiddenAfter) {
    // One image view serves all three kinds of icon prompt, so each show sets its picture again;
    // without that a success could carry the warning icon of an earlier prompt.
    if (imageView_) imageView_->setImage(image ? image : fallback);
    showWithCustomerView(imageView_, std::move(title), std::move(mess), false, hiddenAfter);
}

void QVPromt::showWithWarnTitle(Text title, Text mess, const ui::Image& image, double hiddenAfter) {
    showIcon(image, warnImage_, std::move(title), std::move(mess), hiddenAfter);
}

void QVPromt::showWithErrorTitle(Text title, Text mess, const ui::Image& image, double hiddenAfter) {
    showIcon(image, errorImage_, std::move(title), std::move(mess), hiddenAfter);
}

void QVPromt::showWithCompleteTitle(Text title, Text mess, const ui::Image& image, double hiddenAfter) {
    showIcon(image, completeImage_, std::move(title), std::move(mess), hiddenAfter);
}

void QVPromt::showWithCustomerView(const std::shared_ptr<ui::View>& view, Text title, Text mess, bool dimBackground,
                                   double hiddenAfter) {
    if (!createHudView()) return;
    // Set before configHudMode(), which ends by showing the overlay, so the icon is in place when
    // it appears.
    hud_->setCustomView(view);
    configHudMode(Mode::CustomView, std::move(title), std::move(mess), dimBackground, hiddenAfter);
}

// --- Spinner and text ---

void QVPromt::showWithIndeterminateTitle(Text title, Text mess, bool dimBackground) {
    showWithMode(Mode::Indeterminate, std::move(title), std::move(mess), dimBackground, 0.0);
}

void QVPromt::showWithTitle(Text title, Text mess, double hiddenAfter) {
    if (!createHudView()) return;
    configHudMode(Mode::Text, std::move(title), std::move(mess), false, hiddenAfter);
}

void QVPromt::showWithMode(Mode mode, Text title, Text mess, bool dimBackground, double hiddenAfter) {
    if (!createHudView()) return;
    configHudMode(mode, std::move(title), std::move(mess), dimBackground, hiddenAfter);
}

// --- Tasks ---

void QVPromt::showWithIndeterminateTitleExecuting(Text title, Text mess, std::function<void()> executing) {
    showWithModeExecuting(Mode::Indeterminate, std::move(title), std::move(mess), false, std::move(executing));
}

void QVPromt::showWithModeExecuting(Mode mode, Text title, Text mess, bool dimBackground,
                                    std::function<void()> executing) {
    // Asked before the overlay is made, so a target that cannot run leaves nothing behind.
    if (!executing) return;
    if (!createHudView()) return;
    applyTexts(mode, title, mess, dimBackground);
    hud_->showWhileExecuting(std::move(executing), true);
}

void QVPromt::showWithAnnularDeterminateTitle(Text title, Text mess, ActionBlock action, CompleteBlock complete) {
    // Passing two callables instead of a delay selects the task overload of showWithMode().
    showWithMode(Mode::AnnularDeterminate, std::move(title), std::move(mess), false, std::move(action),
                 std::move(complete));
}

void QVPromt::showWithDeterminateTitle(Text title, Text mess, ActionBlock action, CompleteBlock complete) {
    showWithMode(Mode::Determinate, std::move(title), std::move(mess), false, std::move(action), std::move(complete));
}

void QVPromt::showWithBarDeterminateTitle(Text title, Text mess, ActionBlock action, CompleteBlock complete) {
    showWithMode(Mode::DeterminateHorizontalBar, std::move(title), std::move(mess), false, std::move(action),
                 std::move(complete));
}

void QVPromt::showWithMode(Mode mode, Text title, Text mess, bool dimBackground, ActionBlock action,
                           CompleteBlock complete) {
    if (!createHudView() || !hud_) return;
    applyTexts(mode, title, mess, dimBackground);
    // The work holds the overlay only weakly while it waits to run. The lock is taken when it
    // starts, and the pointer handed to the action then keeps the overlay alive until the action
    // returns.
    std::weak_ptr<ProgressPrompt> weakHud = hud_;
    auto work = [weakHud, action = std::move(action)] {
        // An empty action still goes through the overlay, unlike showWithModeExecuting(), which
        // shows nothing for an empty callable.
        if (action) action(weakHud.lock());
    };
    // The widget runs its completion only when one is given; an empty block stays empty.
    hud_->showWhileExecuting(std::move(work), std::move(complete), true);
}

// --- Showing ---

bool QVPromt::isSpinner(Mode mode) { return mode != Mode::CustomView && mode != Mode::Text; }

// Needs hud_ to be set; the callers check that. The old mode is read before setMode() replaces it,
// as the clearing of texts depends on the change. For example, a spinner with title "A" and
// details "B", followed by a text prompt with title "C" and no message, ends as "C" with empty
// details; followed by another spinner with title "C" and no message, it would keep "B".
void QVPromt::applyTexts(Mode mode, Text title, Text mess, bool dimBackground) {
    if (isSpinner(hud_->mode()) && !isSpinner(mode)) {
        // "正在发布.." must not stand above the "发布成功" that ends it.
        if (!title) title = std::string();
        if (!mess) mess = std::string();
    }
    // Incremented first, so the first show is number 1 and shownCount() equals the number of the
    // latest show.
    overlayShow_ = ++shownCount_;
    hud_->setMode(mode);
    if (title) hud_->setLabelText(*title);
    if (mess) hud_->setDetailsLabelText(*mess);
    hud_->setDimBackground(dimBackground);
}

void QVPromt::configHudMode(Mode mode, Text title, Text mess, bool dimBackground, double hiddenAfter) {
    // This method is public and does not make an overlay itself, so it may be called before any
    // exists.
    if (!hud_) return;
    applyTexts(mode, title, mess, dimBackground);
    // Showing drops a delayed hide that an earlier prompt on this overlay left behind, and
    // takes back an overlay that is still fading out.
    hud_->show(true);
    // The delay must be set after show(), which drops pending hides; in the other order the prompt
    // would stay up.
    if (hiddenAfter > 0) hud_->hide(true, hiddenAfter);
}

// The host is tested before the overlay, so once the host is gone this returns false even while an
// overlay is still held.
bool QVPromt::createHudView() {
    auto host = bindView_.lock();
    if (!host) return false;
    if (hud_) return true;
    auto hud = ProgressPrompt::forView(host);
    host->addSubview(hud);
    // The overlay reports to this prompt only if a shared_ptr owns it, as promtWithView()
    // arranges. Otherwise the lock gives null, the delegate is empty and hudWasHidden() is not
    // called for it.
    std::shared_ptr<QVPromt> self = std::static_pointer_cast<QVPromt>(weak_from_this().lock());
    hud->setDelegate(std::weak_ptr<widgets::ProgressPromptDelegate>(self));
    hud->setAnimationType(ProgressPrompt::Animation::Zoom);
    hud_ = std::move(hud);
    return true;
}

void QVPromt::hide() {
    // hud_ is kept during the fade and released in hudWasHidden(), so a show in between takes the
    // same overlay back.
    if (hud_) hud_->hide(true);
}

// If show 3 puts up a spinner and a request notes 3, its success finds 3 <= 3 and hides it. If
// show 4 has come since, 4 <= 3 fails and the newer spinner stays.
void QVPromt::hideSpinnerShownBy(unsigned long count) {
    if (hud_ && isSpinner(hud_->mode()) && overlayShow_ <= count) hud_->hide(true);
}
