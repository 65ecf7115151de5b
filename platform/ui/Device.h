#pragma once
// The one settings object of the simulated device that tests change: main screen size
// and scale, system version, status bar, orientation, text input language. Defaults:
// 320 x 568 points at scale 2, "7.0", status bar 20 points, portrait, "zh-Hans".

#include <string>
#include <string_view>

#include "ui/Geometry.h"

namespace ui {

// Raw values as the platform's.
enum class InterfaceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4
};

namespace InterfaceOrientationMask {
enum : unsigned {
    Portrait = 1u << 1,
    PortraitUpsideDown = 1u << 2,
    LandscapeRight = 1u << 3,
    LandscapeLeft = 1u << 4,
    Landscape = LandscapeLeft | LandscapeRight,
    All = Portrait | PortraitUpsideDown | LandscapeLeft | LandscapeRight,
    AllButUpsideDown = Portrait | LandscapeLeft | LandscapeRight,
};
}

inline bool isLandscape(InterfaceOrientation o) {
    return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}
inline unsigned maskFor(InterfaceOrientation o) { return 1u << static_cast<unsigned>(o); }

class Device {
  public:
    static Device& current();
    // Back to the defaults (also run by the shared reset).
    void reset();

    // "7.0" by default.
    const std::string& systemVersion() const { return systemVersion_; }
    void setSystemVersion(std::string v) { systemVersion_ = std::move(v); }
    // Numeric, part by part ("7.0" == "7", "10.0" > "9.3"); <0, 0, >0.
    static int compareVersions(std::string_view a, std::string_view b);
    bool systemVersionAtLeast(std::string_view v) const { return compareVersions(systemVersion_, v) >= 0; }

    const std::string& model() const { return model_; }
    void setModel(std::string m) { model_ = std::move(m); }
    const std::string& name() const { return name_; }
    const std::string& systemName() const { return systemName_; }

    // Portrait size of the main screen in points.
    Size screenSize() const { return screenSize_; }
    void setScreenSize(Size s) { screenSize_ = s; }
    double screenScale() const { return screenScale_; }
    void setScreenScale(double s) { screenScale_ = s; }

    // The device's physical orientation (what a rotation sets first).
    InterfaceOrientation orientation() const { return orientation_; }
    void setOrientation(InterfaceOrientation o) { orientation_ = o; }
    double statusBarHeight() const { return statusBarHeight_; }
    void setStatusBarHeight(double h) { statusBarHeight_ = h; }

    // The current text input mode's primary language ("zh-Hans", "en-US" ...).
    const std::string& textInputLanguage() const { return textInputLanguage_; }
    void setTextInputLanguage(std::string l) { textInputLanguage_ = std::move(l); }

  private:
    Device();
    std::string systemVersion_;
    std::string model_;
    std::string name_;
    std::string systemName_;
    Size screenSize_;
    double screenScale_ = 2;
    InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
    double statusBarHeight_ = 20;
    std::string textInputLanguage_;
};

}  // namespace ui
