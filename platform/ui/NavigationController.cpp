/*
 * Keeps an ordered stack of view controllers and shows the last one beneath a navigation bar. The
 * push, pop and replace calls each prepare a new stack and hand it to changeStack, the one place
 * where parent links, bar items, views and the transition are brought in line with it. When the
 * top changes, the closing work (taking old views out, the "did" callbacks) waits in a closure
 * given to the transition; when it stays, that work is done at once. The constructors only store,
 * so setUp has to run before there is a bar or an installed root.
 */
#include "ui/NavigationController.h"

#include <algorithm>

#include "ui/Animation.h"
#include "ui/Application.h"
#include "ui/Device.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationControllerDelegate.h"
#include "ui/NavigationItem.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/Screen.h"
#include "ui/TabBarController.h"
#include "ui/View.h"
#include "ui/internal/PendingTransitions.h"

namespace ui {

namespace {
// How long the bar takes to slide in or out.
constexpr double kBarHideDuration = 0.2;

bool contains(const std::vector<std::shared_ptr<ViewController>>& list, const ViewController* c) {
    return std::any_of(list.begin(), list.end(), [c](const auto& x) { return x.get() == c; });
}
}  // namespace

NavigationController::NavigationController() = default;
NavigationController::NavigationController(std::shared_ptr<ViewController> root) : pendingRoot_(std::move(root)) {}
NavigationController::~NavigationController() = default;

void NavigationController::setUp() {
    ViewController::setUp();
    if (!bar_) {
        bar_ = make<NavigationBar>(Rect{0, 0, Screen::main().bounds().width(), NavigationBar::kHeight});
        // The bar belongs to this controller and keeps the handler, so a strong capture would be a
        // cycle that frees neither. The weak pointer can be had here but not in a constructor,
        // where no shared_ptr owns the object yet.
        std::weak_ptr<NavigationController> weak =
            std::static_pointer_cast<NavigationController>(weak_from_this().lock());
        bar_->setBackHandler([weak] {
            if (auto nav = weak.lock()) nav->popViewController(true);
        });
    }
    if (pendingRoot_) {
        // Emptied before the root is installed, so a second setUp would not install it again.
        auto root = std::move(pendingRoot_);
        pendingRoot_.reset();
        setViewControllers({root}, false);
    }
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    if (auto presented = presentedViewController()) return presented;
    return topViewController();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::appearanceChildren() const {
    if (auto top = topViewController()) return {top};
    return {};
}

// --- Stack changes ---

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller, bool animated) {
    if (!controller || controller.get() == this || contains(stack_, controller.get())) return;
    if (controller->parentViewController() || controller->presentingViewController()) return;
    // Works on a copy: changeStack compares the new stack with stack_, which must still hold the
    // old one.
    auto stack = stack_;
    stack.push_back(controller);
    changeStack(std::move(stack), animated, 1);
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
    if (stack_.size() < 2) return nullptr;
    auto popped = stack_.back();
    auto stack = stack_;
    stack.pop_back();
    changeStack(std::move(stack), animated, -1);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated) {
    if (stack_.size() < 2) return {};
    return popToViewController(stack_.front().get(), animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(const ViewController* controller,
                                                                                       bool animated) {
    auto it = std::find_if(stack_.begin(), stack_.end(), [controller](const auto& c) { return c.get() == controller; });
    // The second test catches a controller that is already the top, with nothing above it to pop.
    // For a stack A, B, C, D and controller B, the popped list is C, D and the kept one A, B. Both
    // are copied out before changeStack replaces stack_, which would leave the iterator unusable.
    if (it == stack_.end() || it + 1 == stack_.end()) return {};
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
    std::vector<std::shared_ptr<ViewController>> stack(stack_.begin(), it + 1);
    changeStack(std::move(stack), animated, -1);
    return popped;
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
    std::vector<std::shared_ptr<ViewController>> stack;
    for (auto& c : controllers) {
        // Unusable entries are dropped and the rest keep their order: A, A, null, B becomes A, B.
        // Children of this controller pass the parent test below, so a stack can be reordered or
        // shortened with the controllers it already has.
        if (!c || c.get() == this || contains(stack, c.get())) continue;
        auto parent = c->parentViewController();
        if (parent && parent.get() != this) continue;
        stack.push_back(std::move(c));
    }
    changeStack(std::move(stack), animated, 0);
}

void NavigationController::changeStack(std::vector<std::shared_ptr<ViewController>> stack, bool animated,
                                       int direction) {
    internal::finishPendingTransitions();
    auto oldTop = topViewController();
    auto oldStack = std::move(stack_);
    stack_ = std::move(stack);

    std::vector<std::shared_ptr<ViewController>> removed;
    std::vector<std::shared_ptr<ViewController>> added;
    // The difference is taken by identity. Going from A, B, C to A, D removes B and C and adds D,
    // while A gets no parent callbacks.
    for (auto& c : oldStack)
        if (!contains(stack_, c.get())) removed.push_back(c);
    for (auto& c : stack_)
        if (!contains(oldStack, c.get())) added.push_back(c);
    for (auto& c : removed) {
        // Told before the release, while still a child. The list holds a strong reference, so the
        // controller lives on until its "did" callback, even if the stack was its last owner.
        c->willMoveToParentViewController(nullptr);
        releaseChild(c.get());
    }
    for (auto& c : added) {
        c->willMoveToParentViewController(this);
        adoptChild(c);
    }
    updateBar();

    // Holds this controller alive while the tab bar and the delegate are called, and is the source
    // of the weak pointers in the closures below.
    auto self = std::static_pointer_cast<NavigationController>(weak_from_this().lock());
    if (auto tabs = std::dynamic_pointer_cast<TabBarController>(parentViewController())) tabs->childStackChanged(this);

    auto newTop = topViewController();
    // A change below the top, such as A, B, C to A, C, needs no transition: the delegate is not
    // called and the parent callbacks finish here.
    if (newTop == oldTop) {
        layoutTop();
        for (auto& c : removed) {
            if (c->isViewLoaded() && c->view()->superview() == content_) c->view()->removeFromSuperview();
            c->didMoveToParentViewController(nullptr);
        }
        for (auto& c : added) c->didMoveToParentViewController(this);
        return;
    }
    if (auto d = delegate(); d && newTop) d->willShowViewController(*this, *newTop, animated);
    // After the delegate, which may still dress the screen it is told about.
    if (newTop) putOnDress(*newTop);

    std::function<void()> changes;
    if (isViewLoaded() && newTop) {
        auto shown = newTop->view();
        // Computed after the dress is put on, because that can hide or show the bar and so move
        // the frame.
        Rect target = contentFrameFor(*newTop);
        content_->addSubview(shown);
        // A push (1) starts one width to the right and a pop (-1) one width to the left: with a
        // 320 wide target at x 0, that is 320 or -320. Direction 0, from setViewControllers, goes
        // straight to its place.
        if (animated && direction != 0 && isVisible()) {
            shown->setFrame(target.offsetBy(direction * target.width(), 0));
            // The incoming screen may show or hide the bar as it appears (after this frame
            // was chosen): it slides to the place the bar leaves it then.
            std::weak_ptr<NavigationController> weakNav = self;
            std::weak_ptr<ViewController> weakTop = newTop;
            changes = [weakNav, weakTop, shown, target] {
                auto nav = weakNav.lock();
                auto top = weakTop.lock();
                shown->setFrame(nav && top && nav->topViewController() == top ? nav->contentFrameFor(*top) : target);
            };
        } else {
            shown->setFrame(target);
        }
    }
    std::weak_ptr<NavigationController> weak = self;
    // Reads the top afresh, since the stack may have changed again by the time this runs. An old
    // top that is the top once more keeps its view, and a view that has since moved to another
    // superview is left alone.
    auto after = [weak, oldTop, removed, added, animated] {
        auto nav = weak.lock();
        if (!nav) return;
        auto top = nav->topViewController();
        if (oldTop && oldTop != top && oldTop->isViewLoaded() && oldTop->view()->superview() == nav->content_)
            oldTop->view()->removeFromSuperview();
        for (auto& c : removed) {
            if (c->isViewLoaded() && c->view()->superview() == nav->content_) c->view()->removeFromSuperview();
            c->didMoveToParentViewController(nullptr);
        }
        for (auto& c : added) c->didMoveToParentViewController(nav.get());
        if (auto d = nav->delegate(); d && top) d->didShowViewController(*nav, *top, animated);
    };
    transitionChildren(oldTop, newTop, animated, kTransitionDuration, changes, std::move(after));
}

void NavigationController::putOnDress(const ViewController& top) {
    // An unset value leaves the bar as the previous screen had it.
    const auto& dress = top.dress();
    if (dress.navigationBarHidden) setNavigationBarHidden(*dress.navigationBarHidden);
    top.putOnStatusBarDress();
}

void NavigationController::putOnTopsDress() {
    if (stack_.empty()) putOnStatusBarDress();
    else putOnDress(*stack_.back());
}

const ViewController& NavigationController::dressedController() const {
    return stack_.empty() ? *this : stack_.back()->dressedController();
}

void NavigationController::updateBar() {
    if (!bar_) return;
    std::vector<std::shared_ptr<NavigationItem>> items;
    // Stack order matters: the last item is the top's, and the one before it supplies the back
    // button's title.
    for (auto& c : stack_) items.push_back(c->navigationItem());
    bar_->setItems(std::move(items));
}

// --- View ---

void NavigationController::loadView() {
    auto root = make<View>(Screen::main().bounds());
    root->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    content_ = make<View>(root->bounds());
    content_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    root->addSubview(content_);
    setView(root);
    if (bar_) {
        bar_->setFrame(barFrame());
        bar_->setHidden(barHidden_);
        // Added after content_, so the bar lies over screens that extend under it.
        root->addSubview(bar_);
    }
    // Stack changes made before the view was loaded placed no view, so the current top is placed
    // here.
    if (auto top = topViewController()) {
        auto shown = top->view();
        content_->addSubview(shown);
        shown->setFrame(contentFrameFor(*top));
    }
}

std::shared_ptr<View> NavigationController::contentView() {
    // Forces loadView, which creates content_.
    view();
    return content_;
}

Rect NavigationController::barFrame() const {
    double width = isViewLoaded() && content_ ? content_->bounds().width() : Screen::main().bounds().width();
    double y = 0;
    if (Device::current().systemVersionAtLeast("7.0") && !Application::shared().isStatusBarHidden())
        y = Device::current().statusBarHeight();
    return {0, y, width, NavigationBar::kHeight};
}

Rect NavigationController::contentFrameFor(const ViewController& controller) {
    Rect b = content_ ? content_->bounds() : Screen::main().bounds();
    if (barHidden_ || !bar_) return b;
    bool extendsUnder = Device::current().systemVersionAtLeast("7.0") &&
                        (controller.edgesForExtendedLayout() & RectEdge::Top) &&
                        (bar_->isTranslucent() || controller.extendedLayoutIncludesOpaqueBars());
    if (extendsUnder) return b;
    // With a 20 point status bar on 7.0 the bar ends at 20 + 44 = 64, so a 320 by 480 content view
    // leaves {0, 64, 320, 416}. The height stops at zero when the content is shorter than that.
    double top = barFrame().maxY();
    return {b.x(), b.y() + top, b.width(), std::max(0.0, b.height() - top)};
}

void NavigationController::layoutTop() {
    if (!isViewLoaded()) return;
    if (bar_) bar_->setFrame(barFrame());
    if (auto top = topViewController(); top && top->isViewLoaded()) top->view()->setFrame(contentFrameFor(*top));
}

bool NavigationController::hidesBottomBar() const {
    // Starts at 1 to skip the root. A covered controller counts too, not just the top.
    for (std::size_t i = 1; i < stack_.size(); ++i)
        if (stack_[i]->hidesBottomBarWhenPushed()) return true;
    return false;
}

// --- Bar ---

void NavigationController::setNavigationBarHidden(bool hidden) { setNavigationBarHidden(hidden, false); }

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    if (barHidden_ == hidden) return;
    // Stored even without a bar, since loadView applies it later, and before layoutTop, which
    // reads it through contentFrameFor.
    barHidden_ = hidden;
    if (!bar_) return;
    bar_->setHidden(hidden);
    if (animated && isViewLoaded()) animate(kBarHideDuration, [this] { layoutTop(); });
    else layoutTop();
}

std::shared_ptr<GestureRecognizer> NavigationController::interactivePopGestureRecognizer() {
    if (!popGesture_ && Device::current().systemVersionAtLeast("7.0"))
        popGesture_ = std::make_shared<PanGestureRecognizer>();
    return popGesture_;
}

}  // namespace ui
