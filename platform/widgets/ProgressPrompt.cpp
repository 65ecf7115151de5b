/*
 * Covers a host view with an overlay that shows an indicator and up to two texts on a rounded
 * panel, typically while work runs in the background. A prompt goes from Hidden to Shown, then
 * through Hiding back to Hidden; hide may first wait on a timer, and finishHiding is the common
 * end where removal, the completion block and the delegate call happen. generation_ rises with
 * each show and hide so that an overtaken fade cannot finish. Setters store values and ask for
 * layout or drawing; layoutSubviews computes panel_, which drawRect then paints. Views belong to
 * the main loop, while progress may be set from the working thread.
 */
#include "widgets/ProgressPrompt.h"

#include <algorithm>
#include <cmath>

#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Animation.h"
#include "ui/GraphicsContext.h"
#include "ui/Label.h"
#include "widgets/ProgressPromptBarView.h"
#include "widgets/ProgressPromptRoundView.h"

namespace widgets {

namespace {

double loopNow() { return foundation::RunLoop::main().now(); }

}  // namespace

ProgressPrompt::ProgressPrompt()
    : labelFont_(ui::Font::boldSystemFont(16)), detailsLabelFont_(ui::Font::boldSystemFont(12)) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    // Hidden until shown: at alpha 0 the overlay takes no touches.
    setAlpha(0);
    setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
}

ProgressPrompt::~ProgressPrompt() {
    // An id of 0 means that no hide is scheduled. The timer's block holds the prompt only weakly,
    // so it does not keep the prompt alive until it fires.
    if (pendingHide_ != 0) foundation::RunLoop::main().cancel(pendingHide_);
}

void ProgressPrompt::setUp() {
    View::setUp();
    label_ = std::make_shared<ui::Label>();
    label_->setFont(labelFont_);
    label_->setTextColor(ui::Color::white());
    label_->setTextAlignment(ui::TextAlignment::Center);
    label_->setBackgroundColor(ui::Color::clear());
    label_->setOpaque(false);
    label_->setNumberOfLines(1);
    label_->setHidden(true);
    addSubview(label_);

    detailsLabel_ = std::make_shared<ui::Label>();
    detailsLabel_->setFont(detailsLabelFont_);
    detailsLabel_->setTextColor(ui::Color::white());
    detailsLabel_->setTextAlignment(ui::TextAlignment::Center);
    detailsLabel_->setBackgroundColor(ui::Color::clear());
    detailsLabel_->setOpaque(false);
    detailsLabel_->setNumberOfLines(0);
    detailsLabel_->setLineBreakMode(ui::LineBreakMode::WordWrap);
    detailsLabel_->setHidden(true);
    addSubview(detailsLabel_);

    // Builds the indicator for the mode held at this point; later mode changes rebuild it through
    // setMode.
    rebuildIndicator();
}

// --- Making ---

std::shared_ptr<ProgressPrompt> ProgressPrompt::forView(const std::shared_ptr<ui::View>& host) {
    // The prompt is neither added nor shown yet. Without a host it gets an empty frame, which
    // didMoveToSuperview replaces with the parent's bounds.
    return ui::make<ProgressPrompt>(host ? host->bounds() : ui::Rect{});
}

std::shared_ptr<ProgressPrompt> ProgressPrompt::showAddedTo(const std::shared_ptr<ui::View>& host, bool animated) {
    if (!host) return nullptr;
    auto prompt = forView(host);
    // Set before showing, so that whichever way the hide comes about, finishHiding also detaches
    // the prompt from the host.
    prompt->setRemoveFromSuperViewOnHide(true);
    host->addSubview(prompt);
    prompt->show(animated);
    return prompt;
}

// Looks at direct subviews only, in their order, and returns owning pointers, so the result stays
// valid while prompts are being removed from the host.
std::vector<std::shared_ptr<ProgressPrompt>> ProgressPrompt::allPromptsForView(const ui::View& host) {
    std::vector<std::shared_ptr<ProgressPrompt>> found;
    for (const auto& sub : host.subviews()) {
        if (auto p = std::dynamic_pointer_cast<ProgressPrompt>(sub)) found.push_back(p);
    }
    return found;
}

std::shared_ptr<ProgressPrompt> ProgressPrompt::promptForView(const ui::View& host) {
    const auto& subs = host.subviews();
    // Walks from the back, so the prompt added last wins.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        if (auto p = std::dynamic_pointer_cast<ProgressPrompt>(*it)) return p;
    }
    return nullptr;
}

namespace {

void hideAndRemove(const std::shared_ptr<ProgressPrompt>& prompt, bool animated) {
    prompt->setRemoveFromSuperViewOnHide(true);
    // hide() ignores a prompt that is not Shown, so a hidden one has to be detached here. One that
    // is already Hiding needs only the flag set above: its finishHiding will remove it.
    if (prompt->state() == ProgressPrompt::State::Hidden) {
        prompt->removeFromSuperview();
        return;
    }
    prompt->hide(animated);
}

}  // namespace

bool ProgressPrompt::hidePromptForView(const ui::View& host, bool animated) {
    // A prompt already fading out (or due to) stays in place until it has gone: hiding it
    // again would leave the one beneath it, shown for another request, on screen for good.
    std::shared_ptr<ProgressPrompt> prompt;
    const auto& subs = host.subviews();
    for (auto it = subs.rbegin(); it != subs.rend() && !prompt; ++it) {
        auto p = std::dynamic_pointer_cast<ProgressPrompt>(*it);
        if (p && p->state() != State::Hiding && !p->hasPendingHide()) prompt = p;
    }
    // Reached when each prompt found is already on its way out, or there is none. A fading prompt
    // then only gets its removal flag set, while one waiting on a timer has that timer cancelled
    // and is hidden again under the minimum show time.
    if (!prompt) prompt = promptForView(host);
    if (!prompt) return false;
    hideAndRemove(prompt, animated);
    return true;
}

std::size_t ProgressPrompt::hideAllPromptsForView(const ui::View& host, bool animated) {
    // A separate list is needed because an unanimated hide can change the host's subviews during
    // the loop.
    auto prompts = allPromptsForView(host);
    for (const auto& p : prompts) hideAndRemove(p, animated);
    return prompts.size();
}

// --- Configuration ---

void ProgressPrompt::setMode(Mode mode) {
    // Setting the same mode again keeps the current indicator, so a running spinner is not
    // restarted.
    if (mode == mode_) return;
    mode_ = mode;
    rebuildIndicator();
}

void ProgressPrompt::setLabelText(const std::string& text) {
    labelText_ = text;
    updateLabels();
}

void ProgressPrompt::setDetailsLabelText(const std::string& text) {
    detailsLabelText_ = text;
    updateLabels();
}

void ProgressPrompt::setLabelFont(const ui::Font& font) {
    labelFont_ = font;
    // The labels do not exist before setUp; until then the font is only stored, and setUp applies
    // it.
    if (label_) label_->setFont(font);
    setNeedsLayout();
}

void ProgressPrompt::setDetailsLabelFont(const ui::Font& font) {
    detailsLabelFont_ = font;
    if (detailsLabel_) detailsLabel_->setFont(font);
    setNeedsLayout();
}

void ProgressPrompt::setDimBackground(bool dim) {
    dimBackground_ = dim;
    setNeedsDisplay();
}

void ProgressPrompt::setCustomView(std::shared_ptr<ui::View> view) {
    if (view == customView_) return;
    customView_ = std::move(view);
    // In other modes the view is only kept, for a later switch to CustomView. A null view in
    // CustomView mode leaves the prompt without an indicator.
    if (mode_ == Mode::CustomView) rebuildIndicator();
}

void ProgressPrompt::setProgress(double progress) {
    // std::clamp would let NaN through, since its comparisons with the bounds are false. Other
    // values are limited: 1.7 becomes 1 and -0.2 becomes 0.
    if (std::isnan(progress)) progress = 0;
    progress_.store(std::clamp(progress, 0.0, 1.0));
    // May run on the background block's thread: the views are only touched on main.
    std::weak_ptr<foundation::Object> weak = weak_from_this();
    // The block reads progress() when it runs instead of carrying a value, so several queued
    // updates all show the latest one and none sets the view back.
    foundation::dispatchAsyncMain([weak] {
        auto strong = std::static_pointer_cast<ProgressPrompt>(weak.lock());
        if (!strong) return;
        if (auto round = std::dynamic_pointer_cast<ProgressPromptRoundView>(strong->indicator_)) {
            round->setProgress(strong->progress());
        } else if (auto bar = std::dynamic_pointer_cast<ProgressPromptBarView>(strong->indicator_)) {
            bar->setProgress(strong->progress());
        }
    });
}

void ProgressPrompt::setMinSize(ui::Size size) {
    minSize_ = size;
    setNeedsLayout();
}

void ProgressPrompt::setOpacity(double o) {
    // Used as the alpha of the panel's black fill only; the labels and the indicator keep their
    // own.
    opacity_ = std::clamp(o, 0.0, 1.0);
    setNeedsDisplay();
}

void ProgressPrompt::rebuildIndicator() {
    // The old indicator must leave the view tree before the pointer is replaced, or it would stay
    // on screen beside the new one. A custom view survives this, as customView_ still holds it.
    if (indicator_) {
        indicator_->removeFromSuperview();
        indicator_.reset();
    }
    switch (mode_) {
        case Mode::Indeterminate: {
            auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::WhiteLarge);
            spinner->startAnimating();
            indicator_ = spinner;
            break;
        }
        case Mode::Determinate:
        case Mode::AnnularDeterminate: {
            auto round = std::make_shared<ProgressPromptRoundView>(mode_ == Mode::AnnularDeterminate);
            // A new view knows nothing of earlier setProgress calls, so it is given the stored
            // value.
            round->setProgress(progress());
            indicator_ = round;
            break;
        }
        case Mode::DeterminateHorizontalBar: {
            auto bar = std::make_shared<ProgressPromptBarView>();
            bar->setProgress(progress());
            indicator_ = bar;
            break;
        }
        case Mode::CustomView: indicator_ = customView_; break;
        // indicator_ stays null here, and layoutSubviews gives it no room.
        case Mode::Text: break;
    }
    if (indicator_) addSubview(indicator_);
    setNeedsLayout();
}

void ProgressPrompt::updateLabels() {
    if (label_) {
        label_->setText(labelText_);
        // layoutSubviews skips a label with empty text and leaves its old frame in place, so the
        // label has to be hidden as well.
        label_->setHidden(labelText_.empty());
    }
    if (detailsLabel_) {
        detailsLabel_->setText(detailsLabelText_);
        detailsLabel_->setHidden(detailsLabelText_.empty());
    }
    setNeedsLayout();
}

// --- Showing and hiding ---

void ProgressPrompt::cancelPendingHide() {
    if (pendingHide_ != 0) {
        foundation::RunLoop::main().cancel(pendingHide_);
        pendingHide_ = 0;
    }
}

void ProgressPrompt::applyShowStartValues() {
    // Zoom and ZoomOut start at 1.5 and shrink to normal size, ZoomIn starts at 0.5 and grows.
    // hideNow carries on in the same direction, to 0.5 and 1.5.
    setAlpha(0);
    switch (animationType_) {
        case Animation::Zoom:
        case Animation::ZoomOut: setTransform(ui::AffineTransform::makeScale(1.5, 1.5)); break;
        case Animation::ZoomIn: setTransform(ui::AffineTransform::makeScale(0.5, 0.5)); break;
        case Animation::Fade: break;
    }
}

void ProgressPrompt::show(bool animated) {
    cancelPendingHide();
    ++generation_;  // a hide still animating will not finish
    // Must be read before state_ changes. A prompt caught while Hiding does not count as shown, so
    // it animates in again and its show time restarts.
    const bool wasShown = state_ == State::Shown;
    state_ = State::Shown;
    // A repeated show keeps the first start time, so it does not prolong the minimum show time.
    if (!wasShown) shownAt_ = loopNow();
    setNeedsLayout();
    setNeedsDisplay();
    if (animated && !wasShown) {
        applyShowStartValues();
        ui::animate(kAnimationDuration, [this] {
            setAlpha(1);
            setTransform(ui::AffineTransform::identity());
        });
        return;
    }
    // Also reached by an animated show of a prompt that is already up, which therefore does not
    // flash through alpha 0.
    setAlpha(1);
    setTransform(ui::AffineTransform::identity());
}

void ProgressPrompt::hide(bool animated) {
    // Drops a hide of a prompt that is Hidden or already Hiding, so the completion block and
    // delegate are not called twice for one showing.
    if (state_ != State::Shown) return;
    cancelPendingHide();
    if (minShowTime_ > 0 && shownAt_) {
        const double shownFor = loopNow() - *shownAt_;
        // With a minimum of 1 second and 0.3 seconds shown, the hide waits another 0.7. state_
        // stays Shown meanwhile, and a show() in that time cancels the timer.
        if (shownFor < minShowTime_) {
            std::weak_ptr<foundation::Object> weak = weak_from_this();
            pendingHide_ = foundation::dispatchAfter(minShowTime_ - shownFor, [weak, animated] {
                auto strong = std::static_pointer_cast<ProgressPrompt>(weak.lock());
                if (!strong) return;
                strong->pendingHide_ = 0;
                // Goes to hideNow directly, as the minimum has been waited out and need not be
                // measured again.
                if (strong->state_ == State::Shown) strong->hideNow(animated);
            });
            return;
        }
    }
    hideNow(animated);
}

void ProgressPrompt::hide(bool animated, double afterDelay) {
    if (afterDelay <= 0) {
        hide(animated);
        return;
    }
    // At most one hide is scheduled at a time; a new delay replaces the earlier one.
    cancelPendingHide();
    std::weak_ptr<foundation::Object> weak = weak_from_this();
    pendingHide_ = foundation::dispatchAfter(afterDelay, [weak, animated] {
        auto strong = std::static_pointer_cast<ProgressPrompt>(weak.lock());
        if (!strong) return;
        // The timer has fired, so its id is cleared before hide() can try to cancel it. hide()
        // still applies the minimum show time: with a delay of 0.5 and a minimum of 2, another 1.5
        // seconds are added.
        strong->pendingHide_ = 0;
        strong->hide(animated);
    });
}

// Expects state_ to be Shown, which its callers check. Unanimated, the completion block and the
// delegate run before this returns.
void ProgressPrompt::hideNow(bool animated) {
    ++generation_;
    state_ = State::Hiding;
    if (!animated) {
        finishHiding();
        return;
    }
    const std::uint64_t generation = generation_;
    auto strong = std::static_pointer_cast<ProgressPrompt>(self());
    ui::animate(
        kAnimationDuration,
        [this] {
            setAlpha(0);
            switch (animationType_) {
                case Animation::Zoom:
                case Animation::ZoomOut: setTransform(ui::AffineTransform::makeScale(0.5, 0.5)); break;
                case Animation::ZoomIn: setTransform(ui::AffineTransform::makeScale(1.5, 1.5)); break;
                case Animation::Fade: break;
            }
        },
        // Held strongly: the overlay finishes its hide (and tells its delegate) even when
        // its host let go of it meanwhile.
        [strong, generation](bool) {
            // Both tests fail once show() has been called during the fade, so the prompt that was
            // brought back is not removed.
            if (strong && strong->generation_ == generation && strong->state_ == State::Hiding) {
                strong->finishHiding();
            }
        });
}

void ProgressPrompt::finishHiding() {
    // Removal from the superview may drop the last other reference, and members are still used
    // after it.
    auto keep = self();
    // Set before the callbacks run, so that they see a hidden prompt and may show it again.
    state_ = State::Hidden;
    ++hideCount_;
    hiddenAt_ = loopNow();
    setAlpha(0);
    setTransform(ui::AffineTransform::identity());
    if (removeOnHide_) removeFromSuperview();
    if (auto block = std::move(completionBlock_)) {
        // A moved-from std::function has no specified content, so it is emptied explicitly. Doing
        // this before the call makes the block run once and keeps a new block that it may install
        // through showWhileExecuting.
        completionBlock_ = nullptr;
        block();
    }
    if (auto d = delegate()) d->hudWasHidden(*this);
}

void ProgressPrompt::showWhileExecuting(std::function<void()> work, bool animated) {
    showWhileExecuting(std::move(work), nullptr, animated);
}

void ProgressPrompt::showWhileExecuting(std::function<void()> work, std::function<void()> completion, bool animated) {
    // The completion runs from finishHiding, after the fade, not as soon as the work returns. A
    // null one leaves a block set earlier in place.
    if (completion) completionBlock_ = std::move(completion);
    taskInProgress_ = true;
    show(animated);
    std::weak_ptr<foundation::Object> weak = weak_from_this();
    foundation::dispatchAsyncGlobal([work = std::move(work), weak, animated]() mutable {
        if (work) work();
        // Releases what the work captured on this background thread, before the hide is posted to
        // the main loop.
        work = nullptr;
        foundation::dispatchAsyncMain([weak, animated] {
            auto strong = std::static_pointer_cast<ProgressPrompt>(weak.lock());
            // The work runs to its end even if the prompt has been destroyed; only the hide is
            // skipped.
            if (!strong) return;
            strong->taskInProgress_ = false;
            strong->hide(animated);
        });
    });
}

// --- Layout and drawing ---

void ProgressPrompt::didMoveToSuperview() {
    View::didMoveToSuperview();
    auto sup = superview();
    // Only an empty frame is filled in, so a size given by the caller is kept.
    if (sup && bounds().size == ui::Size{}) setFrame(sup->bounds());
}

void ProgressPrompt::layoutSubviews() {
    View::layoutSubviews();
    const ui::Rect b = bounds();
    // Two margins are for the inside of the panel and two for the space around it, so without a
    // larger minimum size the text cannot push the panel closer than one margin to the sides.
    const double maxWidth = std::max(b.width() - 4 * kMargin, 0.0);

    ui::Size ind;
    if (indicator_) {
        ind = indicator_->bounds().size;
        // An indicator that has not been given a size yet is asked for its preferred one.
        if (ind == ui::Size{}) ind = indicator_->sizeThatFits({});
    }
    ui::Size lab;
    if (label_ && !labelText_.empty()) {
        lab = label_->sizeThatFits({maxWidth, 0});
        lab.width = std::min(lab.width, maxWidth);
    }
    ui::Size det;
    if (detailsLabel_ && !detailsLabelText_.empty()) {
        // The details text comes last and gets the height that the indicator and label leave over.
        const double remaining = std::max(b.height() - 4 * kMargin - ind.height - lab.height, 0.0);
        det = detailsLabel_->sizeThatFits({maxWidth, remaining});
        det.width = std::min(det.width, maxWidth);
        det.height = std::min(det.height, remaining > 0 ? remaining : det.height);
    }

    double contentHeight = 0;
    int pieces = 0;
    for (const ui::Size& s : {ind, lab, det}) {
        // Pieces without height add neither height nor padding: with heights 40, 20 and 0 the
        // content is 60 plus one kPadding.
        if (s.height > 0) {
            contentHeight += s.height;
            ++pieces;
        }
    }
    if (pieces > 1) contentHeight += kPadding * (pieces - 1);
    const double contentWidth = std::max({ind.width, lab.width, det.width});

    double panelW = contentWidth + 2 * kMargin;
    double panelH = contentHeight + 2 * kMargin;
    panelW = std::max(panelW, minSize_.width);
    panelH = std::max(panelH, minSize_.height);
    const ui::Rect drawnPanel = panel_;
    panel_ = ui::Rect(std::round((b.width() - panelW) / 2), std::round((b.height() - panelH) / 2), panelW, panelH);
    // The panel is the overlay's own drawing: a new text or indicator that resizes it asks
    // for nothing else of the overlay.
    if (!(panel_ == drawnPanel)) setNeedsDisplay();

    // When the minimum size makes the panel taller than its content, the content is centred within
    // it.
    double y = panel_.y() + std::round((panelH - contentHeight) / 2);
    auto place = [&](const std::shared_ptr<ui::View>& v, ui::Size s) {
        // The same height test as in the sum above, so that y advances by exactly the height
        // counted there.
        if (!v || s.height <= 0) return;
        v->setFrame(ui::Rect(std::round(b.midX() - s.width / 2), y, s.width, s.height));
        y += s.height + kPadding;
    };
    place(indicator_, ind);
    place(label_, lab);
    place(detailsLabel_, det);
}

void ProgressPrompt::renderContents(ui::GraphicsContext& ctx) {
    // The background block sets the progress off the main loop; a picture taken before the
    // posted update ran still shows the latest value.
    if (auto round = std::dynamic_pointer_cast<ProgressPromptRoundView>(indicator_)) {
        round->setProgress(progress());
    } else if (auto bar = std::dynamic_pointer_cast<ProgressPromptBarView>(indicator_)) {
        bar->setProgress(progress());
    }
    View::renderContents(ctx);
}

void ProgressPrompt::drawRect(ui::GraphicsContext& ctx, const ui::Rect&) {
    const ui::Rect b = bounds();
    if (dimBackground_) {
        ui::Gradient gradient;
        gradient.colors = {ui::Color(0, 0, 0, 0), ui::Color(0, 0, 0, 0.75)};
        gradient.locations = {0, 1};
        const double radius = std::min(b.width(), b.height());
        ctx.saveGState();
        // The dimming runs from clear at the centre to 0.75 black at the shorter side's length. In
        // bounds of 300 by 800 that radius is 300 while the corners are about 427 away, so the end
        // colour has to continue beyond it.
        ctx.drawRadialGradient(gradient, b.center(), 0, b.center(), radius, ui::GradientDrawing::DrawsAfterEndLocation);
        ctx.restoreGState();
    }
    // panel_ gets its size in layoutSubviews; until it has one there is no panel to paint.
    if (panel_.isEmpty()) return;
    ctx.saveGState();
    ctx.setFillColor(ui::Color(0, 0, 0, opacity_));
    ctx.beginPath();
    ctx.addRoundedRect(panel_, kCornerRadius);
    ctx.fillPath();
    ctx.restoreGState();
}

}  // namespace widgets
