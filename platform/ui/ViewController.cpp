/*
 * Drives a screen controller through its life: it builds the root view on first use, moves the
 * appearance state through will and did callbacks, keeps the tree of child controllers and runs
 * modal presentations. An appearance change always comes as a begin and a later end, and each
 * passes from a controller to the children whose views lie inside its own. Child changes and modal
 * changes share one pattern: finish earlier transitions or send the will callbacks, then hand a
 * finish closure to runTransition, which sends the did callbacks and cleans up. Modal links are
 * kept on the outermost container, so lookups from a nested controller climb the parent links to
 * find them.
 */
#include "ui/ViewController.h"

#include <fmt/format.h>

#include <algorithm>

#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"
#include "ui/TabBarController.h"
#include "ui/TabBarItem.h"
#include "ui/View.h"
#include "ui/internal/PendingTransitions.h"

namespace ui {

namespace {
// How long the platform's modal slide takes.
constexpr double kPresentDuration = 0.4;
}  // namespace

ViewController::ViewController() = default;
ViewController::ViewController(std::string nibName) : nibName_(std::move(nibName)) {}

ViewController::~ViewController() {
    // The view can outlive its controller, since a superview owns it too, so the back link is
    // cleared here.
    if (view_) view_->setViewController({});
}

// --- View ---

std::shared_ptr<View> ViewController::view() {
    // The loading flag stops recursion: a loadView that calls view() gets the current view_,
    // possibly null, instead of starting a second load. Code inside loadView should therefore
    // install its view with setView.
    if (!view_ && !loadingView_) {
        loadingView_ = true;
        loadView();
        // An override that installs nothing falls back to the base version, called by its
        // qualified name so that virtual dispatch does not return to the override.
        if (!view_) ViewController::loadView();
        loadingView_ = false;
        // Runs after the flag is cleared and the view is installed, so viewDidLoad can use view()
        // freely.
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
    if (view_ == view) return;
    // The outgoing view must lose its back link first, or it would still name this controller as
    // its own while another view has taken its place.
    if (view_) view_->setViewController({});
    view_ = std::move(view);
    if (view_) {
        // Null until a shared_ptr owns the controller, so a view installed from a constructor gets
        // an empty back link.
        auto self = std::static_pointer_cast<Responder>(weak_from_this().lock());
        view_->setViewController(self);
    }
}

void ViewController::loadView() {
    if (!nibName_.empty() && NibRegistry::has(nibName_)) {
        auto self = std::static_pointer_cast<ViewController>(weak_from_this().lock());
        NibRegistry::load(nibName_, self);
        // A nib builder that did not set a view falls through to the plain one below.
        if (view_) return;
    }
    auto v = make<View>(Screen::main().bounds());
    v->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    setView(std::move(v));
}

// --- Appearance ---

void ViewController::viewWillAppear(bool) {}
void ViewController::viewDidAppear(bool) {}
void ViewController::viewWillDisappear(bool) {}
void ViewController::viewDidDisappear(bool) {}

bool ViewController::isVisible() const {
    return appearance_ == AppearanceState::Appearing || appearance_ == AppearanceState::Appeared;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    if (appearing) {
        if (isVisible()) return;
        // Loading comes before the state change, so viewDidLoad runs before viewWillAppear and
        // still sees the controller as not visible.
        view();
        appearance_ = AppearanceState::Appearing;
        transitionAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        // Leaving is also accepted halfway through appearing. Appearing then goes to Disappearing,
        // and the end call sends viewDidDisappear although viewDidAppear was never sent.
        if (!isVisible()) return;
        appearance_ = AppearanceState::Disappearing;
        transitionAnimated_ = animated;
        viewWillDisappear(animated);
    }
    // The hook may have changed the children (a push from viewWillAppear): forward to
    // the ones shown now, and only while this controller is still in the same transition.
    for (const auto& child : appearanceChildren()) {
        // Checked before each child because a child's callback, too, may reverse this controller's
        // transition; the remaining children must not then be told the old direction.
        if (appearing != isVisible()) break;
        child->beginAppearanceTransition(appearing, animated);
    }
}

void ViewController::endAppearanceTransition() {
    if (appearance_ == AppearanceState::Appearing) {
        // The state moves on before the callback, so a hook that asks for it sees the final value,
        // and a nested end call finds nothing left to end.
        appearance_ = AppearanceState::Appeared;
        viewDidAppear(transitionAnimated_);
    } else if (appearance_ == AppearanceState::Disappearing) {
        appearance_ = AppearanceState::Disappeared;
        viewDidDisappear(transitionAnimated_);
    } else {
        return;
    }
    // The children are looked up afresh, so these may differ from the ones that got the begin; a
    // child that is in no transition ignores the call.
    for (const auto& child : appearanceChildren()) child->endAppearanceTransition();
}

std::vector<std::shared_ptr<ViewController>> ViewController::appearanceChildren() const {
    std::vector<std::shared_ptr<ViewController>> shown;
    // Reads view_ directly, here and for the children, so that asking who is shown never loads a
    // view.
    if (!view_) return shown;
    for (const auto& child : children_)
        if (child->view_ && child->view_->isDescendantOf(view_.get())) shown.push_back(child);
    return shown;
}

void ViewController::transitionChildren(const std::shared_ptr<ViewController>& from,
                                        const std::shared_ptr<ViewController>& to, bool animated, double duration,
                                        const std::function<void()>& changes, std::function<void()> after) {
    // Fixed at the start and captured by the finish closure: the did callbacks must pair with the
    // will callbacks sent now, even if this controller's state changes before the transition ends.
    const bool onScreen = appearance_ == AppearanceState::Appeared;
    if (onScreen) {
        if (from) from->beginAppearanceTransition(false, animated);
        if (to) to->beginAppearanceTransition(true, animated);
    } else if (appearance_ == AppearanceState::Appearing) {
        // The outgoing child may have had viewWillAppear already, so it gets both disappearance
        // callbacks at once. If the swap happens in this controller's own viewWillAppear, before
        // forwarding, the child is not yet visible and gets none.
        if (from && from->isVisible()) {
            from->beginAppearanceTransition(false, false);
            from->endAppearanceTransition();
        }
        // The incoming child ends its appearance with this controller.
        if (to) to->beginAppearanceTransition(true, animated);
    }
    auto finish = [onScreen, from, to, after = std::move(after)] {
        if (onScreen) {
            if (from) from->endAppearanceTransition();
            if (to) to->endAppearanceTransition();
        }
        if (after) after();
    };
    // Only a controller that has fully appeared animates the change; while it is appearing or off
    // screen the request is passed on as not animated.
    internal::runTransition(animated && onScreen, duration, changes, std::move(finish));
}

void ViewController::finishPendingTransitions() { internal::finishPendingTransitions(); }

// --- Title and items ---

void ViewController::setTitle(const std::string& title) {
    title_ = title;
    // This creates the navigation item if needed, whereas a tab bar item is updated only if it
    // exists; one made later copies title_ at that point.
    navigationItem()->setTitle(title);
    if (tabBarItem_) tabBarItem_->setTitle(title);
}

std::shared_ptr<NavigationItem> ViewController::navigationItem() {
    if (!navigationItem_) navigationItem_ = std::make_shared<NavigationItem>(title_);
    return navigationItem_;
}

std::shared_ptr<TabBarItem> ViewController::tabBarItem() {
    if (!tabBarItem_) {
        tabBarItem_ = std::make_shared<TabBarItem>();
        tabBarItem_->setTitle(title_);
    }
    return tabBarItem_;
}

void ViewController::setTabBarItem(std::shared_ptr<TabBarItem> item) {
    tabBarItem_ = std::move(item);
    // Only a direct tab bar parent is told; a controller nested deeper, such as inside a
    // navigation controller, does not reach it from here.
    if (auto tabs = std::dynamic_pointer_cast<TabBarController>(parent_.lock())) tabs->tabBarItemsChanged();
}

// --- Containment ---

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    if (!child || child.get() == this) return;
    if (child->parent_.lock().get() == this) return;
    // Leaving the old container sends the child didMoveToParentViewController(nullptr) before it
    // hears willMoveToParentViewController for the new one.
    child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    adoptChild(child);
}

void ViewController::removeFromParentViewController() {
    auto parent = parent_.lock();
    if (!parent) return;
    // The parent may hold the last owning pointer, and releaseChild drops it; without this local
    // one the callback below could run on a destroyed object.
    auto keep = std::static_pointer_cast<ViewController>(weak_from_this().lock());
    parent->releaseChild(this);
    didMoveToParentViewController(nullptr);
}

void ViewController::willMoveToParentViewController(ViewController*) {}
void ViewController::didMoveToParentViewController(ViewController*) {}

void ViewController::adoptChild(const std::shared_ptr<ViewController>& child) {
    auto self = std::static_pointer_cast<ViewController>(weak_from_this().lock());
    child->parent_ = self;
    // The search keeps a child from being listed twice when a container adopts it again.
    if (std::find(children_.begin(), children_.end(), child) == children_.end()) children_.push_back(child);
}

void ViewController::releaseChild(const ViewController* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return;
    (*it)->parent_.reset();
    // Erasing may destroy the child, so its parent link is cleared before this and not after.
    children_.erase(it);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    for (auto p = parent_.lock(); p; p = p->parent_.lock())
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (auto p = parent_.lock(); p; p = p->parent_.lock())
        if (auto tabs = std::dynamic_pointer_cast<TabBarController>(p)) return tabs;
    return nullptr;
}

std::shared_ptr<ViewController> ViewController::outermost() {
    // A controller not owned by a shared_ptr yields null here, and presentViewController then does
    // nothing.
    auto cur = std::static_pointer_cast<ViewController>(weak_from_this().lock());
    if (!cur) return nullptr;
    while (auto p = cur->parent_.lock()) cur = p;
    return cur;
}

// --- Presentation ---

std::shared_ptr<ViewController> ViewController::presentedViewController() const {
    // A controller's own presentation wins, then that of the nearest container. If A sits in
    // container N and N presents P, asking A gives P.
    if (presented_) return presented_;
    for (auto p = parent_.lock(); p; p = p->parent_.lock())
        if (p->presented_) return p->presented_;
    return nullptr;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
    if (auto p = presenting_.lock()) return p;
    for (auto p = parent_.lock(); p; p = p->parent_.lock())
        if (auto presenter = p->presenting_.lock()) return presenter;
    return nullptr;
}

std::shared_ptr<ViewController> ViewController::topmostPresented() {
    auto cur = std::static_pointer_cast<ViewController>(weak_from_this().lock());
    while (cur) {
        auto next = cur->presentedViewController();
        if (!next) break;
        cur = next;
    }
    return cur;
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           Completion completion) {
    if (!controller || controller.get() == this) return;
    if (controller->parent_.lock() || controller->presenting_.lock()) return;
    // Must come before presented_ is tested: a dismissal still animating clears that link only in
    // its finish closure, and the new presentation would otherwise be refused.
    internal::finishPendingTransitions();
    auto presenter = outermost();
    if (!presenter || presenter->presented_ || controller == presenter) return;

    presenter->presented_ = controller;
    controller->presenting_ = presenter;
    controller->putOnStatusBarDress();
    auto shown = controller->view();
    // Uses view_ so that the presenter's view is not loaded just to find a window. Without a
    // window the links are still recorded and the completion still handed on, but no view is added
    // and no appearance callbacks are sent.
    std::shared_ptr<View> window = presenter->view_ ? presenter->view_->window() : nullptr;
    if (window && shown) {
        shown->setFrame(window->bounds());
        shown->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
        window->addSubview(shown);
    }
    // A presenter that is in a window but not visible still gets the new view added, though
    // without callbacks or animation.
    const bool onScreen = window && presenter->isVisible();
    controller->beingPresented_ = true;
    if (onScreen) {
        presenter->beginAppearanceTransition(false, animated);
        controller->beginAppearanceTransition(true, animated);
    }
    auto finish = [presenter, controller, onScreen, completion = std::move(completion)] {
        controller->beingPresented_ = false;
        if (onScreen) {
            presenter->endAppearanceTransition();
            controller->endAppearanceTransition();
        }
        // A full-screen presentation takes the presenter's view off screen until the
        // dismissal puts it back.
        if (presenter->presented_ == controller && presenter->view_ && controller->view_ &&
            controller->view_->window()) {
            if (auto sup = presenter->view_->superview()) {
                const auto& subs = sup->subviews();
                auto it = std::find(subs.begin(), subs.end(), presenter->view_);
                presenter->savedSuperview_ = sup;
                // Saved before removal, because afterwards the position is lost. With window
                // subviews [presenter, presented] the index is 0, and the dismissal puts the view
                // back beneath the presented one.
                presenter->savedIndex_ = static_cast<std::size_t>(it - subs.begin());
                presenter->view_->removeFromSuperview();
            }
        }
        if (completion) completion();
    };
    std::function<void()> changes;
    if (window && shown && animated) {
        Rect finalFrame = window->bounds();
        if (controller->modalTransitionStyle_ == ModalTransitionStyle::CrossDissolve) {
            shown->setAlpha(0);
            changes = [shown] { shown->setAlpha(1); };
        } else {
            // Styles other than CrossDissolve slide up from one height below. In a 320 by 480
            // window at the origin the view starts at y = 480 and ends at y = 0.
            shown->setFrame(finalFrame.offsetBy(0, finalFrame.height()));
            changes = [shown, finalFrame] { shown->setFrame(finalFrame); };
        }
    }
    internal::runTransition(animated && onScreen, kPresentDuration, changes, std::move(finish));
}

void ViewController::dismissViewController(bool animated, Completion completion) {
    // A presentation still animating must finish first, since its closure is what records where
    // the presenter's view was and takes it off screen.
    internal::finishPendingTransitions();
    std::shared_ptr<ViewController> holder;
    for (auto c = std::static_pointer_cast<ViewController>(weak_from_this().lock()); c; c = c->parent_.lock()) {
        if (c->presented_) {
            holder = c;
            break;
        }
    }
    if (!holder) {
        // Nothing is presented from here upwards, so this screen is itself the one to close. The
        // presenter link sits on the controller that was presented, which is the outermost one of
        // its tree.
        if (auto top = outermost()) holder = top->presenting_.lock();
    }
    if (!holder || !holder->presented_) return;

    auto target = holder->presented_;
    std::vector<std::shared_ptr<ViewController>> chain;
    // Collects everything stacked above the holder. If A presents B and B presents C, dismissing
    // from A gives [B, C] with C on top, while dismissing from B or C gives only [C].
    for (auto c = target; c; c = c->presented_) chain.push_back(c);
    auto top = chain.back();

    // The holder's view goes back where it was, under what it presented.
    if (holder->view_ && !holder->view_->superview()) {
        if (auto sup = holder->savedSuperview_.lock()) {
            // Siblings may have gone since the index was saved, so it is limited to the current
            // count, which inserts at the front.
            std::size_t index = std::min(holder->savedIndex_, sup->subviews().size());
            // The window may have turned while the view was off screen.
            if (sup->isWindow()) holder->view_->setFrame(sup->bounds());
            sup->insertSubview(holder->view_, index);
        }
    }
    holder->savedSuperview_.reset();
    holder->putOnStatusBarDress();
    const bool onScreen = top->isVisible();
    target->beingDismissed_ = true;
    if (onScreen) {
        // Only the top controller and the holder change appearance; controllers between them went
        // off screen when they presented the next one.
        top->beginAppearanceTransition(false, animated);
        holder->beginAppearanceTransition(true, animated);
    }
    auto finish = [holder, chain, top, onScreen, completion = std::move(completion)] {
        // Goes from the top down. The captured chain keeps each controller alive while the
        // presented_ links that owned them are cleared.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            auto& c = *it;
            if (c->view_) c->view_->removeFromSuperview();
            c->savedSuperview_.reset();
            c->presented_.reset();
            c->presenting_.reset();
        }
        holder->presented_.reset();
        chain.front()->beingDismissed_ = false;
        // The links are gone by now, so a did callback or the completion finds the holder
        // presenting nothing and can present again.
        if (onScreen) {
            top->endAppearanceTransition();
            holder->endAppearanceTransition();
        }
        if (completion) completion();
    };
    std::function<void()> changes;
    if (animated && top->view_ && top->view_->window()) {
        auto shown = top->view_;
        Rect offscreen = shown->frame().offsetBy(0, shown->frame().height());
        changes = [shown, offscreen] { shown->setFrame(offscreen); };
    }
    internal::runTransition(animated && onScreen, kPresentDuration, changes, std::move(finish));
}

// --- Rotation and flags ---

InterfaceOrientation ViewController::interfaceOrientation() const {
    return Application::shared().statusBarOrientation();
}

bool ViewController::respondsToExtendedLayout() { return Device::current().systemVersionAtLeast("7.0"); }

void ViewController::putOnStatusBarDress() const {
    const auto& dress = dressedController().dress();
    auto& application = Application::shared();
    // Tests whether a value was set, not the value itself: a set false shows the bar, while an
    // unset one leaves it as it is.
    if (dress.statusBarHidden) application.setStatusBarHidden(*dress.statusBarHidden);
    if (dress.statusBarStyle) application.setStatusBarStyle(*dress.statusBarStyle);
}

// --- Responder ---

std::shared_ptr<Responder> ViewController::nextResponder() const {
    // The chain skips the controller's own view and goes on above it; going back to that view
    // could loop, since the view knows this controller. view_ is read directly so that walking the
    // chain loads nothing.
    if (view_) return view_->superview();
    return nullptr;
}

std::string ViewController::description() const {
    // A controller titled Home with nib Main gives <ViewController "Home" nib Main>.
    return fmt::format("<ViewController {}{}>", title_.empty() ? "" : "\"" + title_ + "\"",
                       nibName_.empty() ? "" : " nib " + nibName_);
}

}  // namespace ui
