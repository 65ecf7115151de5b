#pragma once
// The root of the kit's controller tree. A screen never overrides the platform's view
// callbacks to set itself up; it overrides three hooks the base calls at fixed points,
// calling the superclass's hook first:
//
//   initParams()      once, at construction, before any view exists
//   initLoadedView()  once, at the end of viewDidLoad (the background image view is in
//                     place; the keyboard set-up is done)
//   willAppear()      on every viewWillAppear (the navigation controller has put the
//                     screen's dress on by then)
//
// The base also keeps a full-size background image view at the back, turns the keyboard's
// will-show and will-hide notifications into two hooks with the keyboard's size and
// duration, ends editing on a tap anywhere while the keyboard is up, and stays portrait.
//
// Make screens with controller<T>() (or navigationController<T>() for a kit navigation
// controller with a new T as root); ui::make<T>() works as well. Call teardown() before
// the last reference goes if the screen's removeNotification() must run.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/NotificationCenter.h"
#include "kit/QVNavigationController.h"
#include "ui/Device.h"
#include "ui/Geometry.h"
#include "ui/GestureRecognizerDelegate.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/ViewController.h"

class QVViewController : public ui::ViewController {
  public:
    // A kit screen draws its own header: its dress hides the navigation bar. The dress is
    // written by the screen's constructors alone, each class stating what it changes of its
    // base's (setDressParts), so no later call undoes it.
    QVViewController() { setDressParts({true, std::nullopt, std::nullopt}); }
    // A screen whose view is built from the interface registered under `nibName`.
    explicit QVViewController(std::string nibName) : ui::ViewController(std::move(nibName)) {
        setDressParts({true, std::nullopt, std::nullopt});
    }
    ~QVViewController() override;

    // A new screen of class T, initParams done.
    template <class T, class... A>
    requires std::is_base_of_v<QVViewController, T>
    static std::shared_ptr<T> controller(A&&... args) { return ui::make<T>(std::forward<A>(args)...); }
    // A new kit navigation controller whose root is a new screen of class T.
    template <class T, class... A>
    requires std::is_base_of_v<QVViewController, T>
    static std::shared_ptr<QVNavigationController> navigationController(A&&... args) {
        return ui::make<QVNavigationController>(controller<T>(std::forward<A>(args)...));
    }
    // The instance's navigation controller (the factory above shares its name).
    using ui::ViewController::navigationController;

    // Runs initParams(); subclasses set themselves up there, not here.
    void setUp() final;

    // --- Hooks (empty in the base) ---
    virtual void initParams() {}
    virtual void initLoadedView() {}
    virtual void willAppear() {}
    // Run by teardown() only when isSetUpForDismissKeyboard() answers false: subclasses
    // drop their own observers here.
    virtual void removeNotification() {}
    // Called when the keyboard is about to come up or go down, with its size in window
    // coordinates and its animation duration in seconds.
    virtual void keyboardWillShowWithSize(ui::Size size, double duration);
    virtual void keyboardWillHideWithSize(ui::Size size, double duration);

    // --- Settings a subclass answers ---
    // Whether the navigation bar is hidden while the screen shows: what the dress says
    // (true in the base).
    bool isNavigationbarHidden() const { return dress().navigationBarHidden.value_or(true); }
    // The picture of the background image view; none in the base.
    virtual ui::Image backgroundImage() const { return {}; }
    // Whether the keyboard hooks and the tap-to-dismiss recogniser are set up: true.
    virtual bool isSetUpForDismissKeyboard() const { return true; }

    // Shows `image` in the background image view once the view is loaded; before that it
    // does nothing. backgroundImage() keeps its answer.
    void setBackgroundImage(const ui::Image& image);
    // nullptr before viewDidLoad.
    const std::shared_ptr<ui::ImageView>& getBackgroundImageView() const { return backgroundImageView_; }
    // The tap recogniser of the keyboard set-up (nullptr when it is off).
    const std::shared_ptr<ui::TapGestureRecognizer>& singleTapGR() const { return singleTapGR_; }

    // --- Set-up steps and handlers ---
    void preparedBackgroundImage();
    void setUpForDismissKeyboard();
    void handleKeyboardWillShow(const foundation::Notification& note);
    void handleKeyboardWillHide(const foundation::Notification& note);
    void tapAnyWhereToDismissKeyboard();
    // Drops every notification observation of the controller, its subclasses' included.
    void removeObserverOfKeyEvent();

    // Registers `handler` on the default centre for `name` (any sender) for as long as
    // the controller lives or until removeObserverOfKeyEvent(). The handler runs with the
    // controller alive; it is skipped once the controller is gone.
    template <class T>
    void addObserver(const std::string& name, std::function<void(T&, const foundation::Notification&)> handler) {
        std::weak_ptr<T> weak = std::dynamic_pointer_cast<T>(shared_from_this());
        observers_.push_back(foundation::NotificationCenter::defaultCenter().addObserver(
            name, [weak, handler = std::move(handler)](const foundation::Notification& n) {
                if (auto strong = weak.lock()) handler(*strong, n);
            }));
    }
    std::size_t observationCount() const { return observers_.size(); }

    // The controller's end of life: removeObserverOfKeyEvent() when the keyboard set-up is
    // on, else removeNotification(). Runs at most once; the destructor drops the
    // remaining observations either way.
    virtual void teardown();

    // --- Platform callbacks ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;
    bool shouldAutorotate() const override { return false; }
    unsigned supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMask::Portrait; }

  protected:
    // For constructors: the parts `parts` states replace those a base class stated; the
    // others stay.
    void setDressParts(const ui::ScreenDress& parts) {
        auto dress = this->dress();
        if (parts.navigationBarHidden) dress.navigationBarHidden = parts.navigationBarHidden;
        if (parts.statusBarStyle) dress.statusBarStyle = parts.statusBarStyle;
        if (parts.statusBarHidden) dress.statusBarHidden = parts.statusBarHidden;
        setDress(dress);
    }

  private:
    void handleKeyboard(const foundation::Notification& note, bool show);

    std::shared_ptr<ui::ImageView> backgroundImageView_;
    std::shared_ptr<ui::TapGestureRecognizer> singleTapGR_;
    // Keeps the tap-to-dismiss recogniser off the text inputs, whose own taps start editing.
    std::shared_ptr<ui::GestureRecognizerDelegate> singleTapFilter_;
    std::vector<foundation::ObserverToken> observers_;
    bool tornDown_ = false;
};
