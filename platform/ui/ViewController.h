#pragma once
// The screen controller (the platform's view controller): a lazily loaded root view, the
// appearance callbacks in the platform's order, child controllers, modal presentation,
// the navigation and tab bar items, and the rotation hooks.
//
// Ownership: a container owns its children, a presenter owns what it presents; parent and
// presenter links are weak. The root view is owned by the controller and points back to it
// weakly. Make controllers with make<T>(args...) so setUp() runs once the controller is
// owned by a shared_ptr.
//
// Appearance: a controller gets viewWillAppear/viewDidAppear and
// viewWillDisappear/viewDidDisappear only while its container (ultimately a window) is on
// screen. Containers forward them to the children whose views they show (the navigation
// controller to its top, the tab bar controller to the selected tab, a plain controller to
// the children whose views are inside its view), parent first. Animated transitions call
// the "will" callbacks at once and the "did" callbacks when the animation's completion runs
// on the main loop (advance the clock or finish all animations); transitions without
// animation finish inside the call. A transition that starts while another one is still
// animating finishes the earlier one first.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "ui/Application.h"
#include "ui/Device.h"
#include "ui/Responder.h"

namespace ui {

class NavigationController;
class NavigationItem;
class TabBarController;
class TabBarItem;
class View;

// Edges a controller's view may extend under bars (edgesForExtendedLayout).
namespace RectEdge {
enum : unsigned { None = 0, Top = 1u << 0, Left = 1u << 1, Bottom = 1u << 2, Right = 1u << 3, All = 0xFu };
}

enum class ModalTransitionStyle { CoverVertical = 0, FlipHorizontal = 1, CrossDissolve = 2, PartialCurl = 3 };
enum class ModalPresentationStyle { FullScreen = 0, PageSheet = 1, FormSheet = 2, CurrentContext = 3 };

enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

// How the bars look while a controller is shown: the navigation bar of the navigation
// controller it is on top of, and the status bar. A part left unset stays as the screen
// shown before left it.
struct ScreenDress {
    std::optional<bool> navigationBarHidden;
    std::optional<StatusBarStyle> statusBarStyle;
    std::optional<bool> statusBarHidden;

    bool operator==(const ScreenDress&) const = default;
};

class ViewController : public Responder {
  public:
    using Completion = std::function<void()>;

    ViewController();
    // initWithNibName:bundle: with a name registered in the NibRegistry: loadView builds the
    // view from it with this controller as the owner (the builder sets the view).
    explicit ViewController(std::string nibName);
    ~ViewController() override;

    // Two-phase creation hook, run by make<T>() once the controller is owned. Subclasses
    // override it (calling the base first) for set-up that needs virtual dispatch.
    virtual void setUp() {}
    // Sent by the nib loader after the outlets of a nib that made this controller are set.
    virtual void awakeFromNib() {}

    // --- The view ---
    // Loads the view on first access: loadView, then viewDidLoad.
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return static_cast<bool>(view_); }
    // Installs a view (what loadView overrides and nib builders call). nullptr unloads.
    void setView(std::shared_ptr<View> view);
    const std::string& nibName() const { return nibName_; }
    // Default: the nib when one is named and registered, else a plain view with the main
    // screen's bounds that stretches with its superview.
    virtual void loadView();
    virtual void viewDidLoad() {}

    // --- Appearance callbacks (the base bodies do nothing) ---
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    virtual void didReceiveMemoryWarning() {}
    AppearanceState appearanceState() const { return appearance_; }
    // Appeared or appearing.
    bool isVisible() const;
    // Used by containers and windows to drive the callbacks. A begin that does not change
    // the state (appearing twice) is ignored, so is an end without a begin. Both forward
    // to appearanceChildren().
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

    // --- Title and items ---
    const std::string& title() const { return title_; }
    // Also the navigation item's title, and the tab bar item's when it has one.
    virtual void setTitle(const std::string& title);
    // Made on first use.
    std::shared_ptr<NavigationItem> navigationItem();
    std::shared_ptr<TabBarItem> tabBarItem();
    void setTabBarItem(std::shared_ptr<TabBarItem> item);

    // --- Containment ---
    std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    // Calls child->willMoveToParentViewController(this) (the platform leaves
    // didMoveToParentViewController to the caller).
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    // Calls didMoveToParentViewController(nullptr).
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* parent);
    virtual void didMoveToParentViewController(ViewController* parent);
    // The nearest ancestor of that kind (self excluded), or nullptr.
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // --- Modal presentation ---
    // Full-screen presentation in the presenter's window. The presenter is the outermost
    // container of this controller. Ignored when the controller is already presenting
    // (completion not run), or when `controller` is null, this controller, or already
    // presented or contained. The presented view is loaded and has appeared (when the
    // presenter is on screen) before the completion runs.
    void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                               Completion completion = {});
    // Dismisses what this controller (or its outermost container) presents, with all that
    // presents in turn; when it presents nothing, asks its own presenter to dismiss it.
    // With nothing to dismiss the call does nothing and the completion does not run.
    void dismissViewController(bool animated, Completion completion = {});
    // What this controller or one of its containers presents.
    std::shared_ptr<ViewController> presentedViewController() const;
    // Who presented this controller or one of its containers.
    std::shared_ptr<ViewController> presentingViewController() const;
    // Follows presentedViewController() to the end (self when nothing is presented).
    std::shared_ptr<ViewController> topmostPresented();
    ModalTransitionStyle modalTransitionStyle() const { return modalTransitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle s) { modalTransitionStyle_ = s; }
    ModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle s) { modalPresentationStyle_ = s; }
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }

    // --- Rotation (the platform's defaults on a phone) ---
    // true.
    virtual bool shouldAutorotate() const { return true; }
    // All but upside down.
    virtual unsigned supportedInterfaceOrientations() const { return InterfaceOrientationMask::AllButUpsideDown; }
    // Systems before 6.0 ask this instead: portrait only by default.
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) const {
        return o == InterfaceOrientation::Portrait;
    }
    virtual void willRotateToInterfaceOrientation(InterfaceOrientation, double /*duration*/) {}
    // Called after the window and the root views have their new size.
    virtual void willAnimateRotationToInterfaceOrientation(InterfaceOrientation, double /*duration*/) {}
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation /*from*/) {}
    // The application's status-bar orientation.
    InterfaceOrientation interfaceOrientation() const;
    // The controllers that take rotation callbacks after this one (the visible children).
    virtual std::vector<std::shared_ptr<ViewController>> childrenForRotation() const { return appearanceChildren(); }

    // Whether the screen holds what its user wrote or picked and has not sent yet (a
    // composer's text or photos): whoever would close it to show another screen leaves it
    // open instead. No screen does unless it says so.
    virtual bool hasUnsentDraft() const { return false; }

    // --- Stored layout flags ---
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool on) { hidesBottomBarWhenPushed_ = on; }
    unsigned edgesForExtendedLayout() const { return edgesForExtendedLayout_; }
    void setEdgesForExtendedLayout(unsigned edges) { edgesForExtendedLayout_ = edges; }
    bool automaticallyAdjustsScrollViewInsets() const { return automaticallyAdjustsScrollViewInsets_; }
    void setAutomaticallyAdjustsScrollViewInsets(bool on) { automaticallyAdjustsScrollViewInsets_ = on; }
    bool extendedLayoutIncludesOpaqueBars() const { return extendedLayoutIncludesOpaqueBars_; }
    void setExtendedLayoutIncludesOpaqueBars(bool on) { extendedLayoutIncludesOpaqueBars_ = on; }
    // Whether the controller answers the extended-layout selectors: from system 7.0 on.
    static bool respondsToExtendedLayout();

    // --- The dress ---
    // The screen states it once, in its constructor. A navigation controller puts it on
    // whenever this controller comes on top (pushed, uncovered by a pop, made the root),
    // after telling its delegate and before it lays it out; a tab bar controller when it
    // switches to the tab that shows it; a presentation puts the status bar of the presented
    // screen's dress on, and a dismissal the presenter's again.
    const ScreenDress& dress() const { return dress_; }
    void setDress(const ScreenDress& dress) { dress_ = dress; }
    // The controller whose dress shows while this one is shown: the top of a navigation
    // controller, the selected tab, else this one.
    virtual const ViewController& dressedController() const { return *this; }
    // Shows the status bar as dressedController()'s dress asks.
    void putOnStatusBarDress() const;

    // The view's superview (the responder chain continues there).
    std::shared_ptr<Responder> nextResponder() const override;
    std::string description() const override;

    // Finishes every container or presentation transition still animating (what a new
    // transition does first; the test driver's finishAnimations does it too).
    static void finishPendingTransitions();

  protected:
    // The children that take the appearance callbacks with this controller.
    virtual std::vector<std::shared_ptr<ViewController>> appearanceChildren() const;
    // Moves appearance from one child to another for a container change (push, pop, tab
    // switch, root swap). While this controller has appeared both get will-callbacks now and
    // did-callbacks when `finish` runs; while it is appearing the outgoing child disappears at
    // once and the incoming one appears with this controller; otherwise nothing is called.
    // `finish` runs `after` (view clean-up, delegate calls) either way. Returns a callable
    // that finishes the transition (idempotent); `animated` with a duration > 0 schedules it
    // as an animation, otherwise it is run before returning.
    void transitionChildren(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                            bool animated, double duration, const std::function<void()>& changes,
                            std::function<void()> after);
    // Used by containers when they take or release a child.
    void adoptChild(const std::shared_ptr<ViewController>& child);
    void releaseChild(const ViewController* child);
    // The outermost container (self when it has no parent).
    std::shared_ptr<ViewController> outermost();

  private:
    void callAppearance(AppearanceState to, bool animated);

    std::string nibName_;
    std::string title_;
    std::shared_ptr<View> view_;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::shared_ptr<TabBarItem> tabBarItem_;
    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    // Where the presenter's view was before a full-screen presentation took it off screen.
    std::weak_ptr<View> savedSuperview_;
    std::size_t savedIndex_ = 0;
    AppearanceState appearance_ = AppearanceState::Disappeared;
    bool transitionAnimated_ = false;
    ModalTransitionStyle modalTransitionStyle_ = ModalTransitionStyle::CoverVertical;
    ModalPresentationStyle modalPresentationStyle_ = ModalPresentationStyle::FullScreen;
    unsigned edgesForExtendedLayout_ = RectEdge::All;
    bool hidesBottomBarWhenPushed_ = false;
    bool automaticallyAdjustsScrollViewInsets_ = true;
    bool extendedLayoutIncludesOpaqueBars_ = false;
    ScreenDress dress_;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    bool loadingView_ = false;
};

// Two-phase creation of controllers: constructs T(args...), then runs setUp().
template <class T, class... A>
requires std::is_base_of_v<ViewController, T> std::shared_ptr<T> make(A&&... args) {
    auto controller = std::make_shared<T>(std::forward<A>(args)...);
    controller->setUp();
    return controller;
}

}  // namespace ui
