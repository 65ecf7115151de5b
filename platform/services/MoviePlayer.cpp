/*
 * Records playback calls without playing anything, and runs a time-out for network videos that do
 * not load. play() starts the timer; stopping, changing the URL, becoming playable or destroying
 * the player cancels it. timeoutId_ is set exactly while a timer is waiting, and the other methods
 * rely on that.
 */
#include "services/MoviePlayer.h"

#include <fmt/format.h>

#include "foundation/RunLoop.h"
#include "foundation/Strings.h"
#include "ui/Application.h"
#include "ui/View.h"
#include "ui/Window.h"

namespace services {

MoviePlayer::MoviePlayer() : view_(ui::make<ui::View>()) { view_->setBackgroundColor(ui::Color::black()); }

MoviePlayer::~MoviePlayer() { cancelTimeout(); }

std::shared_ptr<MoviePlayer> MoviePlayer::create() { return std::shared_ptr<MoviePlayer>(new MoviePlayer()); }

void MoviePlayer::setFrame(const ui::Rect& frame) { view_->setFrame(frame); }

void MoviePlayer::setControls(MovieControls controls) { controls_ = controls; }

void MoviePlayer::setContentURL(std::string url) {
    calls_.push_back("contentURL " + url);
    // Only a different URL discards the load state and the timer; setting the same one again is
    // just logged.
    if (url != contentURL_) {
        cancelTimeout();
        loadState_ = MovieLoadState::Unknown;
    }
    contentURL_ = std::move(url);
}

void MoviePlayer::prepareToPlay() { calls_.push_back("prepareToPlay"); }

void MoviePlayer::play() {
    calls_.push_back("play");
    playbackState_ = MoviePlaybackState::Playing;
    startTimeoutIfNeeded();
}

void MoviePlayer::pause() {
    calls_.push_back("pause");
    // Unlike stop(), this leaves a waiting time-out running.
    playbackState_ = MoviePlaybackState::Paused;
}

void MoviePlayer::stop() {
    calls_.push_back("stop");
    playbackState_ = MoviePlaybackState::Stopped;
    cancelTimeout();
}

void MoviePlayer::setInitialPlaybackTime(double seconds) {
    calls_.push_back(fmt::format("initialPlaybackTime {}", seconds));
    initialPlaybackTime_ = seconds;
}

bool MoviePlayer::isLocalFile() const {
    // The scheme is matched in any letter case, so "FILE:" counts as local, as does a plain
    // absolute path.
    return foundation::startsWith(foundation::toLower(contentURL_), "file:") ||
           foundation::startsWith(contentURL_, "/");
}

void MoviePlayer::startTimeoutIfNeeded() {
    // A second play() while a timer waits does not restart it, so the time counts from the first.
    if (timeoutId_ || contentURL_.empty() || isLocalFile() || (loadState_ & MovieLoadState::Playable)) return;
    std::weak_ptr<MoviePlayer> weak = std::static_pointer_cast<MoviePlayer>(shared_from_this());
    timeoutId_ = foundation::dispatchAfter(kTimeoutSeconds, [weak] {
        auto self = weak.lock();
        if (!self) return;
        // Cleared before the delegate is told, so a play() from the callback can start a new
        // timer.
        self->timeoutId_.reset();
        const unsigned ready = MovieLoadState::Playable | MovieLoadState::PlaythroughOK;
        // Both bits are needed: PlaythroughOK alone gives 2, not 3, and is still reported as a
        // time-out.
        if ((self->loadState_ & ready) == ready) return;
        if (auto d = self->delegate_.lock()) d->moviePlayerDidTimeOut(*self);
    });
}

void MoviePlayer::cancelTimeout() {
    if (!timeoutId_) return;
    foundation::RunLoop::main().cancel(*timeoutId_);
    timeoutId_.reset();
}

void MoviePlayer::setLoadState(unsigned state) {
    loadState_ = state;
    if (state & MovieLoadState::Playable) cancelTimeout();
}

void MoviePlayer::setFullscreen(bool fullscreen, bool /*animated*/) {
    if (fullscreen == fullscreen_) return;
    calls_.push_back(fmt::format("fullscreen {}", fullscreen ? 1 : 0));
    fullscreen_ = fullscreen;
    if (fullscreen) {
        // Saved before the view is resized to the window, so that leaving can restore it.
        embeddedFrame_ = view_->frame();
        if (auto window = ui::Application::shared().keyWindow()) {
            view_->removeFromSuperview();
            view_->setFrame(window->bounds());
            window->addSubview(view_);
        }
        return;
    }
    view_->removeFromSuperview();
    // Restored before the delegate is told, so it can add the view back at its old size.
    view_->setFrame(embeddedFrame_);
    if (auto d = delegate_.lock()) d->moviePlayerDidExitFullscreen(*this);
}

}  // namespace services
