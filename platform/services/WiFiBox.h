#pragma once
// The Wi-Fi box client SDK: started once at launch with the system's group and platform
// identifiers, a source and a delegate. There is no box here: it connects to nothing and
// calls the delegate only when a test makes it.

#include <memory>
#include <string>
#include <string_view>

#include "services/WiFiBoxDelegate.h"

namespace services {

class WiFiBox {
  public:
    static WiFiBox& shared();

    void start(std::string_view groupId, std::string_view platformId, std::string_view source,
               std::weak_ptr<WiFiBoxDelegate> delegate);

    // --- Test side ---
    int startCount() const { return startCount_; }
    const std::string& groupId() const { return groupId_; }
    const std::string& platformId() const { return platformId_; }
    const std::string& source() const { return source_; }
    std::shared_ptr<WiFiBoxDelegate> delegate() const { return delegate_.lock(); }
    // Fire the callbacks on the delegate, when it is still there.
    void simulateConnected(int status, int wanTime);
    void simulateDisconnected();
    void simulateWanTimeup();
    void reset();

  private:
    WiFiBox() = default;
    int startCount_ = 0;
    std::string groupId_;
    std::string platformId_;
    std::string source_;
    std::weak_ptr<WiFiBoxDelegate> delegate_;
};

}  // namespace services
