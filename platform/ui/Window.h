#pragma once
// The window: the root of a view tree on screen. It shows its root controller's view (at
// the back) and takes top-level overlays (sheets, menus, dims, alerts) as subviews on top.
// One window at a time is the key window.

#include <memory>

#include "ui/View.h"

namespace ui {

class ViewController;

class Window : public View {
  public:
    // The main screen's bounds. Unlike the platform's, a new window is not hidden: it
    // takes touches and renders before makeKeyAndVisible, which starts the appearance of
    // its root controller.
    Window();
    explicit Window(const Rect& frame);
    ~Window() override;
    // make<Window>() with no frame takes the main screen's bounds.
    void setUp() override;

    bool isWindow() const override { return true; }

    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    // Puts the controller's view at the back of the window, sized to it. While the window
    // is visible the old root disappears and the new one appears (without animation). The
    // root's dress puts the status bar on.
    void setRootViewController(std::shared_ptr<ViewController> controller);

    // Shows the window and makes it the key window; its root controller appears.
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    // Hiding a visible window makes its root controller disappear; showing it again, appear.
    void setHidden(bool hidden) override;
    // Visible: shown through makeKeyAndVisible (or setHidden(false)) and not hidden since.
    bool isVisibleOnScreen() const { return visible_; }

    double windowLevel() const { return level_; }
    void setWindowLevel(double level) { level_ = level; }
    static constexpr double kLevelNormal = 0;
    static constexpr double kLevelAlert = 2000;
    static constexpr double kLevelStatusBar = 1000;

    // The key window, or nullptr.
    static std::shared_ptr<Window> keyWindow();

  private:
    void show(bool visible);
    std::shared_ptr<ViewController> root_;
    double level_ = kLevelNormal;
    bool visible_ = false;
};

}  // namespace ui
