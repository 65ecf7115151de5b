#pragma once
// The video of a circle post, in an embedded movie player under the kit's header bar. The
// opener makes it with controller<QVVideoController>(), sets navTitle and videoUrl, wraps
// it in a QVNavigationController and presents that modally.
//
// The screen turns with the device: in landscape the header hides and the player takes the
// whole view; in portrait the player sits below the header. While the player is full
// screen a rotation only recomputes defaultFrame, which the player takes back when it
// leaves full screen. A network video that does not load in time shows a prompt and
// nothing else changes; the user leaves with the back button, which acts on touch-down.
//
// The view is loaded by initParams (it paints the view black), so the player exists from
// construction on and fades in 0.3 seconds later, once it sits in its final frame.

#include <memory>
#include <string>
#include <vector>

#include "kit/QVCompoundViewController.h"
#include "services/MoviePlayer.h"
#include "services/MoviePlayerDelegate.h"
#include "ui/Device.h"
#include "ui/Geometry.h"
#include "ui/Label.h"

class QVVideoController : public QVCompoundViewController, public services::MoviePlayerDelegate {
  public:
    // The controls overlay.
    static constexpr int kControlsStyle = 2;
    static constexpr double kBarWhite = 1;
    static constexpr double kBarAlpha = 0.5;
    static constexpr double kFadeDelay = 2;
    static constexpr double kBarHeight = 66;
    static constexpr double kSeekRate = 10;
    // The player's own appearance: it waits this long, then fades in over as long.
    static constexpr double kFadeInDelay = 0.3;
    static constexpr double kFadeInDuration = 0.3;
    static constexpr const char* kTimeoutTitle = "视频无法播放";
    static constexpr const char* kTimeoutMessage = "视频请求超时，请重新尝试";
    static constexpr double kTimeoutPromptSeconds = 3;
    static constexpr const char* kBackHighlightImageName = "icon_back_highlight";
    static constexpr const char* kTitleFontName = "MicrosoftYaHei";
    static constexpr double kTitleFontSize = 17;
    static constexpr ui::Size kBackButtonSize{50, 21};

    using QVCompoundViewController::QVCompoundViewController;
    // Takes the player's view out of whatever holds it (the window, when full screen).
    ~QVVideoController() override;

    // The base's hook, then a black background for the view.
    void initParams() override;
    // The base's hook, then the player set-up.
    void initLoadedView() override;
    // The base's hook, then the title, and the player starts again from videoUrl.
    void willAppear() override;

    // The back button, sending didBackAction on touch-down.
    std::vector<std::shared_ptr<ui::View>> getQVHeaderLeftViewsGroup() override;
    // The title label, kept in navTitleLabel.
    std::vector<std::shared_ptr<ui::View>> getQVHeaderMidViewsGroup() override;
    // Stops the player and dismisses the presented navigation controller, animated.
    void didBackAction() override;

    // Builds the player and its controls overlay (once, when the view loads).
    void preparedMoviePlayer();
    // defaultFrame for the orientation; the player takes it unless it is full screen.
    void configureViewForOrientation(ui::InterfaceOrientation orientation);

    bool shouldAutorotate() const override { return true; }
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) const override { return true; }
    unsigned supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMask::AllButUpsideDown; }
    void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;

    // --- The player's callbacks ---
    void moviePlayerDidTimeOut(services::MoviePlayer& player) override;
    void moviePlayerDidExitFullscreen(services::MoviePlayer& player) override;

    // --- Accessors ---
    const std::string& navTitle() const { return navTitle_; }
    void setNavTitle(std::string title) { navTitle_ = std::move(title); }
    const std::string& videoUrl() const { return videoUrl_; }
    void setVideoUrl(std::string url) { videoUrl_ = std::move(url); }
    const std::shared_ptr<services::MoviePlayer>& moviePlayer() const { return moviePlayer_; }
    void setMoviePlayer(std::shared_ptr<services::MoviePlayer> player) { moviePlayer_ = std::move(player); }
    const std::shared_ptr<ui::Label>& navTitleLabel() const { return navTitleLabel_; }
    void setNavTitleLabel(std::shared_ptr<ui::Label> label) { navTitleLabel_ = std::move(label); }
    const ui::Rect& defaultFrame() const { return defaultFrame_; }
    void setDefaultFrame(const ui::Rect& frame) { defaultFrame_ = frame; }

  private:
    std::string navTitle_;
    std::string videoUrl_;
    std::shared_ptr<services::MoviePlayer> moviePlayer_;
    std::shared_ptr<ui::Label> navTitleLabel_;
    ui::Rect defaultFrame_;
};
