#pragma once
// The network activity count behind the status bar's spinning indicator: raised when a
// request goes out, lowered when it ends, never below zero. The indicator is visible
// while the count is above zero. The UI layer listens for changes of visibility; the
// listener hears them only while the indicator is enabled (as the request road turns it
// on before its first request). Main loop only.

#include <functional>

namespace net {

class NetworkActivity {
  public:
    static NetworkActivity& shared();

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void increment();
    // Does nothing at zero.
    void decrement();
    int count() const { return count_; }
    bool isVisible() const { return count_ > 0; }

    // Called with the new visibility when it changes while enabled, and with the current
    // one when the indicator is enabled.
    void setListener(std::function<void(bool visible)> listener);

  private:
    void changed(bool wasVisible);
    bool enabled_ = false;
    int count_ = 0;
    std::function<void(bool)> listener_;
};

}  // namespace net
