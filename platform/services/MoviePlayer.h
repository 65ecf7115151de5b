#pragma once
// The movie player with its controls overlay. Nothing is decoded: the player keeps what
// it was asked (a call log), its load state is set by the test, and a network video that
// is asked to play while nothing has loaded times out after 20 seconds on the main loop's
// clock unless it became playable in the meantime.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ValueDecl.h"
#include "services/MoviePlayerDelegate.h"
#include "ui/Color.h"
#include "ui/Geometry.h"

namespace ui {
class View;
}

namespace services {

// Load state bits (the platform's raw values).
namespace MovieLoadState {
enum : unsigned { Unknown = 0, Playable = 1u << 0, PlaythroughOK = 1u << 1, Stalled = 1u << 2 };
}

enum class MoviePlaybackState { Stopped = 0, Playing = 1, Paused = 2 };

// The controls overlay and its look.
struct MovieControls {
    int style = 0;  // 2: follows the player's full-screen state
    ui::Color barColor = ui::Color::withWhite(0, 0.5);
    double fadeDelay = 0;
    double barHeight = 0;
    double seekRate = 0;
    double fadeInDelay = 0;
    double fadeInDuration = 0;
};

class MoviePlayer : public foundation::Object {
  public:
    static constexpr double kTimeoutSeconds = 20;

    static std::shared_ptr<MoviePlayer> create();
    ~MoviePlayer() override;

    std::shared_ptr<ui::View> view() const { return view_; }
    void setFrame(const ui::Rect& frame);
    std::shared_ptr<MoviePlayerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<MoviePlayerDelegate> d) { delegate_ = std::move(d); }
    const std::optional<MovieControls>& controls() const { return controls_; }
    void setControls(MovieControls controls);

    const std::string& contentURL() const { return contentURL_; }
    void setContentURL(std::string url);
    void prepareToPlay();
    void play();
    void pause();
    void stop();
    double initialPlaybackTime() const { return initialPlaybackTime_; }
    void setInitialPlaybackTime(double seconds);
    MoviePlaybackState playbackState() const { return playbackState_; }
    unsigned loadState() const { return loadState_; }
    bool isFullscreen() const { return fullscreen_; }
    // Entering moves the view onto the key window over the whole screen; leaving takes it
    // out of its superview and tells the delegate.
    void setFullscreen(bool fullscreen, bool animated = false);

    // --- Test side ---
    // Every call in order: "contentURL <url>", "prepareToPlay", "play", "pause", "stop",
    // "initialPlaybackTime <t>", "fullscreen 1/0".
    const std::vector<std::string>& calls() const { return calls_; }
    // What the network delivers: becoming playable cancels a waiting time-out.
    void setLoadState(unsigned state);
    bool isWaitingForLoad() const { return timeoutId_.has_value(); }

  private:
    MoviePlayer();
    void startTimeoutIfNeeded();
    void cancelTimeout();
    bool isLocalFile() const;

    std::shared_ptr<ui::View> view_;
    std::weak_ptr<MoviePlayerDelegate> delegate_;
    std::optional<MovieControls> controls_;
    std::string contentURL_;
    double initialPlaybackTime_ = -1;
    MoviePlaybackState playbackState_ = MoviePlaybackState::Stopped;
    unsigned loadState_ = MovieLoadState::Unknown;
    bool fullscreen_ = false;
    ui::Rect embeddedFrame_;
    std::vector<std::string> calls_;
    std::optional<std::uint64_t> timeoutId_;
};

}  // namespace services
