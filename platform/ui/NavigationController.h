#pragma once
// A stack of controllers with a navigation bar. The stack changes at once; the pushed or
// revealed controller gets its appearance callbacks (see ViewController.h for when the
// "did" callbacks run). Its view: a content view that shows the top controller's view,
// and the navigation bar on top (20 points down from system 7.0, under the status bar).

#include <memory>
#include <vector>

#include "ui/ViewController.h"

namespace ui {

class GestureRecognizer;
class NavigationBar;
class NavigationControllerDelegate;

class NavigationController : public ViewController {
  public:
    // How long the platform's push and pop slides take.
    static constexpr double kTransitionDuration = 0.35;

    NavigationController();
    // initWithRootViewController: (make<NavigationController>(root) installs it in setUp).
    explicit NavigationController(std::shared_ptr<ViewController> root);
    ~NavigationController() override;
    void setUp() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    std::shared_ptr<ViewController> topViewController() const;
    // What it presents over the top, else the top.
    std::shared_ptr<ViewController> visibleViewController() const;

    // A controller that is null, already in this stack or in another container is ignored.
    virtual void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    // Does nothing at the root (returns nullptr).
    virtual std::shared_ptr<ViewController> popViewController(bool animated);
    virtual std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
    // Pops the controllers above `controller`; nothing when it is not in the stack.
    virtual std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController* controller,
                                                                             bool animated);

    std::shared_ptr<NavigationBar> navigationBar() const { return bar_; }
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden);
    void setNavigationBarHidden(bool hidden, bool animated);

    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NavigationControllerDelegate> d) { delegate_ = std::move(d); }

    // The swipe-back recogniser: from system 7.0 on (nullptr before). Its enabled flag and
    // delegate are kept; it is not attached to a view.
    std::shared_ptr<GestureRecognizer> interactivePopGestureRecognizer();

    // The view that holds the top controller's view.
    std::shared_ptr<View> contentView();
    // Where the top controller's view goes: below the bar when it is shown and the
    // controller does not extend under it (or the bar is opaque), else the whole view.
    Rect contentFrameFor(const ViewController& controller);
    // Whether a controller in the stack (above the root) hides a tab bar below.
    bool hidesBottomBar() const;

    void loadView() override;
    // The top controller's (this one's own with an empty stack).
    const ViewController& dressedController() const override;
    // Puts the top controller's dress on again (a tab bar switching to this stack).
    void putOnTopsDress();

  protected:
    std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

  private:
    // Replaces the stack and shows its top, with one transition from the old top.
    void changeStack(std::vector<std::shared_ptr<ViewController>> stack, bool animated, int direction);
    void layoutTop();
    void updateBar();
    // Hides or shows the bar and the status bar as `top`'s dress asks: once the delegate
    // was told the top will show, before the layout.
    void putOnDress(const ViewController& top);
    Rect barFrame() const;

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<ViewController> pendingRoot_;
    std::shared_ptr<NavigationBar> bar_;
    std::shared_ptr<View> content_;
    std::shared_ptr<GestureRecognizer> popGesture_;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
    bool barHidden_ = false;
};

}  // namespace ui
