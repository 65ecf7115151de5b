#pragma once
// What the movie player tells its delegate. The base bodies do nothing.

namespace services {

class MoviePlayer;

class MoviePlayerDelegate {
  public:
    virtual ~MoviePlayerDelegate() = default;
    // A network video did not become playable and ready to play through within the
    // time-out after playback was asked for.
    virtual void moviePlayerDidTimeOut(MoviePlayer& /*player*/) {}
    // The player left full screen; its view is no longer in any superview.
    virtual void moviePlayerDidExitFullscreen(MoviePlayer& /*player*/) {}
};

}  // namespace services
