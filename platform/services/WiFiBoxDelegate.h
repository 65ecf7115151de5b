#pragma once
// The Wi-Fi box SDK's callbacks. The client's launch object answers each by doing nothing.

namespace services {

class WiFiBoxDelegate {
  public:
    virtual ~WiFiBoxDelegate() = default;
    virtual void boxConnected(int /*status*/, int /*wanTime*/) {}
    virtual void boxDisconnected() {}
    virtual void wanTimeup() {}
};

}  // namespace services
