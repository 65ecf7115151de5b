/*
 * Plays one video in an embedded player and keeps the player's frame in step with the orientation.
 * Loading the view builds the player fully transparent, willAppear hands it the URL and starts
 * playback, and a delayed step fades it in. The shared state is defaultFrame_:
 * configureViewForOrientation recomputes it at set-up, before the fade and on rotation, and
 * moviePlayerDidExitFullscreen applies it when the player returns to this screen. Title and URL
 * are read in willAppear, so they have to be set before the screen appears.
 */
#include "sharing/QVVideoController.h"

#include <algorithm>
#include <utility>

#include "foundation/RunLoop.h"
#include "ui/Animation.h"
#include "ui/Application.h"
#include "ui/BackKey.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/NavigationController.h"
#include "ui/View.h"

QVVideoController::~QVVideoController() {
    // Full screen, the player's view sits on the window, which outlives this screen.
    if (moviePlayer_) {
        if (auto playerView = moviePlayer_->view()) playerView->removeFromSuperview();
    }
}

void QVVideoController::initParams() {
    QVCompoundViewController::initParams();
    view()->setBackgroundColor(ui::Color::black());
}

void QVVideoController::initLoadedView() {
    QVCompoundViewController::initLoadedView();
    preparedMoviePlayer();
}

// An appearance after the first restarts the video too, since nothing here remembers a position.
// The title is written here because the label is created with a font alone.
void QVVideoController::willAppear() {
    QVCompoundViewController::willAppear();
    if (navTitleLabel_) navTitleLabel_->setText(navTitle_);
    if (!moviePlayer_) return;
    moviePlayer_->stop();
    moviePlayer_->setContentURL(videoUrl_);
    moviePlayer_->prepareToPlay();
    moviePlayer_->play();
}

void QVVideoController::preparedMoviePlayer() {
    // shared_from_this works only once a shared_ptr owns the screen, so this cannot run from a
    // constructor.
    auto self = std::static_pointer_cast<QVVideoController>(shared_from_this());
    const ui::Rect frame = view()->frame();

    moviePlayer_ = services::MoviePlayer::create();
    moviePlayer_->setFrame({0, 0, frame.size.width, frame.size.height});
    // Transparent until the delayed step below animates alpha to 1; if that step did not run, the
    // video would play unseen.
    moviePlayer_->view()->setAlpha(0);
    moviePlayer_->setDelegate(std::static_pointer_cast<services::MoviePlayerDelegate>(self));

    services::MovieControls controls;
    controls.style = kControlsStyle;
    controls.barColor = ui::Color::withWhite(kBarWhite, kBarAlpha);
    controls.fadeDelay = kFadeDelay;
    controls.barHeight = kBarHeight;
    controls.seekRate = kSeekRate;
    moviePlayer_->setControls(controls);

    view()->addSubview(moviePlayer_->view());
    // Gives defaultFrame_ a usable value at once, before the delayed step computes it again.
    configureViewForOrientation(ui::Application::shared().statusBarOrientation());

    // The screen is not in its final place yet (it is being presented); the player shows
    // only once it sits in the frame of the orientation the screen ends up in. The step
    // keeps the screen alive until it has run.
    foundation::dispatchAfter(kFadeInDelay, [self] {
        self->configureViewForOrientation(ui::Application::shared().statusBarOrientation());
        // The player is looked up when the step runs, because setMoviePlayer may have replaced or
        // cleared it during the delay.
        auto playerView = self->moviePlayer_ ? self->moviePlayer_->view() : nullptr;
        if (!playerView) return;
        ui::animate(kFadeInDuration, 0, ui::AnimationOption::None, [playerView] { playerView->setAlpha(1); });
    });
}

void QVVideoController::configureViewForOrientation(ui::InterfaceOrientation orientation) {
    const ui::Size size = view()->frame().size;
    if (ui::isLandscape(orientation)) {
        // The header is hidden in landscape: the whole view.
        defaultFrame_ = {0, 0, size.width, size.height};
    } else {
        const double h = getQVHeaderHeight();
        // With a 320 by 568 view and a header 64 high, the player gets {0, 64, 320, 504}. A view
        // lower than the header gives height 0 instead of a negative one.
        defaultFrame_ = {0, h, size.width, std::max(0.0, size.height - h)};
    }
    if (moviePlayer_ && !moviePlayer_->isFullscreen()) moviePlayer_->setFrame(defaultFrame_);
}

void QVVideoController::willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                  double duration) {
    QVCompoundViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
    configureViewForOrientation(orientation);
    if (auto header = getQVHeaderView()) header->setHidden(ui::isLandscape(orientation));
}

std::vector<std::shared_ptr<ui::View>> QVVideoController::getQVHeaderLeftViewsGroup() {
    auto back = ui::Button::withType(ui::ButtonType::Custom);
    back->setImage(ui::Image::named(kBackImageName), ui::ControlState::Normal);
    back->setImage(ui::Image::named(kBackHighlightImageName), ui::ControlState::Highlighted);
    back->setFrame({0, 0, kBackButtonSize.width, kBackButtonSize.height});
    // On touch-down: the finger landing is enough to leave.
    back->addTarget<QVVideoController>(std::static_pointer_cast<QVVideoController>(shared_from_this()),
                                       ui::ControlEvent::TouchDown,
                                       [](QVVideoController& me, ui::Control&) { me.didBackAction(); });
    ui::markAsBackControl(back);
    return {back};
}

std::vector<std::shared_ptr<ui::View>> QVVideoController::getQVHeaderMidViewsGroup() {
    navTitleLabel_ = createNavLabelWithFont(ui::Font::withName(kTitleFontName, kTitleFontSize));
    return {navTitleLabel_};
}

void QVVideoController::didBackAction() {
    // The initial playback time is set on both sides of stop, so it is -1 at the end whatever stop
    // does to it.
    if (moviePlayer_) {
        moviePlayer_->pause();
        moviePlayer_->setInitialPlaybackTime(-1);
        moviePlayer_->stop();
        moviePlayer_->setInitialPlaybackTime(-1);
    }
    // The navigation controller is dismissed when there is one, which takes this screen with it;
    // otherwise the screen dismisses itself.
    if (auto nav = navigationController()) nav->dismissViewController(true);
    else dismissViewController(true);
}

void QVVideoController::moviePlayerDidTimeOut(services::MoviePlayer&) {
    showPromtWithErrorTitle(std::string(kTimeoutTitle), std::string(kTimeoutMessage), ui::Image(),
                            kTimeoutPromptSeconds);
}

void QVVideoController::moviePlayerDidExitFullscreen(services::MoviePlayer& player) {
    auto playerView = player.view();
    if (!playerView) return;
    const auto& subviews = view()->subviews();
    // The player's view is added back only if it is not already a direct subview. The frame then
    // comes from defaultFrame_, so a turn to landscape made during full screen takes effect here.
    if (std::find(subviews.begin(), subviews.end(), playerView) == subviews.end()) view()->addSubview(playerView);
    player.setFrame(defaultFrame_);
}
