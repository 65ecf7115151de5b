/*
 * Keeps the list of tabs, the selected index, the tab bar and the child view on screen in step. A
 * tap comes from the bar's handler into userSelectedIndex, which asks the delegate before it calls
 * select; selection in code reaches select without asking. select marks the bar, puts the new view
 * into content_ and starts a transition whose completion takes the old view away. setUp has to run
 * before loadView, which uses the tab bar unchecked.
 */
#include "ui/TabBarController.h"

#include <algorithm>

#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TabBar.h"
#include "ui/TabBarControllerDelegate.h"
#include "ui/TabBarItem.h"
#include "ui/View.h"
#include "ui/internal/PendingTransitions.h"

namespace ui {

TabBarController::TabBarController() = default;
TabBarController::~TabBarController() = default;

void TabBarController::setUp() {
    ViewController::setUp();
    // A second call keeps the existing bar, with its settings and its handler.
    if (tabBar_) return;
    Rect screen = Screen::main().bounds();
    tabBar_ = make<TabBar>(Rect{0, screen.height() - TabBar::kHeight, screen.width(), TabBar::kHeight});
    // The controller owns the bar and the bar owns the handler, so a strong pointer here would be
    // a cycle.
    std::weak_ptr<TabBarController> weak = std::static_pointer_cast<TabBarController>(weak_from_this().lock());
    tabBar_->setSelectionHandler([weak](std::size_t index) {
        if (auto tabs = weak.lock()) tabs->userSelectedIndex(index);
    });
}

std::vector<std::shared_ptr<ViewController>> TabBarController::appearanceChildren() const {
    if (auto selected = selectedViewController()) return {selected};
    return {};
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
    return selected_ && *selected_ < tabs_.size() ? tabs_[*selected_] : nullptr;
}

// Passes the question down to the selected child, so with nested containers the innermost one
// answers.
const ViewController& TabBarController::dressedController() const {
    auto selected = selectedViewController();
    return selected ? selected->dressedController() : *this;
}

// Replaces the tabs in a fixed order: filter the list, let go of the children that left, adopt the
// new ones, then settle the selection. A previously selected controller that is still in the list
// stays selected, wherever it now stands.
void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool) {
    internal::finishPendingTransitions();
    auto oldSelected = selectedViewController();
    std::vector<std::shared_ptr<ViewController>> tabs;
    for (auto& c : controllers) {
        // Skips null entries, this controller itself and repeats; the first occurrence keeps its
        // place. Controllers that have another parent are skipped too, so indexes may differ from
        // the caller's list.
        if (!c || c.get() == this || std::find(tabs.begin(), tabs.end(), c) != tabs.end()) continue;
        auto parent = c->parentViewController();
        if (parent && parent.get() != this) continue;
        tabs.push_back(std::move(c));
    }
    for (auto& c : tabs_) {
        if (std::find(tabs.begin(), tabs.end(), c) == tabs.end()) {
            c->willMoveToParentViewController(nullptr);
            // The old selection's view stays for now: the transition further down removes it on
            // completion.
            if (c->isViewLoaded() && c != oldSelected) c->view()->removeFromSuperview();
            releaseChild(c.get());
            c->didMoveToParentViewController(nullptr);
        }
    }
    for (auto& c : tabs) {
        // Controllers that were tabs already are not adopted again and get no parent callbacks.
        if (c->parentViewController().get() != this) {
            c->willMoveToParentViewController(this);
            adoptChild(c);
            c->didMoveToParentViewController(this);
        }
    }
    tabs_ = std::move(tabs);
    tabBarItemsChanged();
    // With B of A, B, C selected, the list {B, A} gives 0 because B is found there. {A, C} gives
    // 1, the old position, which now holds C. {A} gives 0, as the old position is out of range.
    std::size_t index = 0;
    if (oldSelected) {
        auto it = std::find(tabs_.begin(), tabs_.end(), oldSelected);
        if (it != tabs_.end()) index = static_cast<std::size_t>(it - tabs_.begin());
        else if (selected_ && *selected_ < tabs_.size()) index = *selected_;
    }
    // Cleared first, so that with no tabs left the selected index is nullopt.
    selected_.reset();
    if (tabs_.empty()) {
        // The old selection leaves the screen with nothing in its place.
        transitionChildren(oldSelected, nullptr, false, 0, {}, [oldSelected] {
            if (oldSelected && oldSelected->isViewLoaded()) oldSelected->view()->removeFromSuperview();
        });
        return;
    }
    // Re-selecting the same controller changes nothing on screen.
    if (oldSelected && tabs_[index] == oldSelected) {
        selected_ = index;
        // The bar was given its items while selected_ still held the old index, so the selection
        // is set again for the new one.
        tabBar_->setSelectedItem(oldSelected->tabBarItem());
        return;
    }
    select(index, oldSelected);
}

void TabBarController::tabBarItemsChanged() {
    // May be called before setUp has made the bar.
    if (!tabBar_) return;
    std::vector<std::shared_ptr<TabBarItem>> items;
    for (auto& c : tabs_) items.push_back(c->tabBarItem());
    tabBar_->setItems(std::move(items));
    if (auto selected = selectedViewController()) tabBar_->setSelectedItem(selected->tabBarItem());
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller) {
    auto it = std::find(tabs_.begin(), tabs_.end(), controller);
    // A controller that is not a tab is ignored.
    if (it != tabs_.end()) setSelectedIndex(static_cast<std::size_t>(it - tabs_.begin()));
}

void TabBarController::setSelectedIndex(std::size_t index) {
    // Choosing the current tab again does nothing here, unlike a tap, which can pop a navigation
    // stack.
    if (index >= tabs_.size() || selected_ == index) return;
    select(index, selectedViewController());
}

// The one place that switches to a different tab. The caller checks the index and passes the
// controller shown until now, which may be null or no longer a tab.
void TabBarController::select(std::size_t index, const std::shared_ptr<ViewController>& old) {
    internal::finishPendingTransitions();
    // Set before the layout and the transition, because both find the new controller through
    // selected_.
    selected_ = index;
    auto now = tabs_[index];
    if (tabBar_) tabBar_->setSelectedItem(now->tabBarItem());
    if (isViewLoaded()) {
        content_->addSubview(now->view());
        // Follows addSubview because it also sizes the new view to the content area; it shows or
        // hides the bar for the new tab as well.
        layoutBottomBar();
        // The tab shown wears its screen's dress, as a screen coming on top of a stack does.
        if (view()->window()) {
            if (auto nav = std::dynamic_pointer_cast<NavigationController>(now)) nav->putOnTopsDress();
            else now->putOnStatusBarDress();
        }
    }
    std::weak_ptr<TabBarController> weak = std::static_pointer_cast<TabBarController>(weak_from_this().lock());
    transitionChildren(old, now, false, 0, {}, [weak, old] {
        auto tabs = weak.lock();
        // If the old tab has been selected again by the time this runs, its view must stay.
        if (!tabs || !old || old == tabs->selectedViewController() || !old->isViewLoaded()) return;
        // Checks the superview so that a view since moved elsewhere is not pulled out of its new
        // place.
        if (old->view()->superview() == tabs->content_) old->view()->removeFromSuperview();
    });
}

void TabBarController::userSelectedIndex(std::size_t index) {
    if (index >= tabs_.size()) return;
    auto chosen = tabs_[index];
    // The delegate is asked for a tap on the current tab too; a refusal then also prevents the pop
    // to the root.
    if (auto d = delegate(); d && !d->shouldSelectViewController(*this, *chosen)) return;
    if (selected_ == index) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(chosen)) nav->popToRootViewController(true);
    } else {
        select(index, selectedViewController());
    }
    // Fetched again because the delegate is held weakly and may have gone or been replaced during
    // the selection.
    if (auto d = delegate()) d->didSelectViewController(*this, *chosen);
}

// --- View ---

void TabBarController::loadView() {
    Rect screen = Screen::main().bounds();
    auto root = make<View>(screen);
    root->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    content_ = make<View>(Rect{0, 0, screen.width(), screen.height() - TabBar::kHeight});
    content_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    root->addSubview(content_);
    tabBar_->setFrame({0, screen.height() - TabBar::kHeight, screen.width(), TabBar::kHeight});
    root->addSubview(tabBar_);
    // Has to come before layoutBottomBar, which returns early while no view is loaded.
    setView(root);
    // A tab selected before the view was loaded was not added by select, so it is added here.
    if (auto selected = selectedViewController()) content_->addSubview(selected->view());
    layoutBottomBar();
}

std::shared_ptr<View> TabBarController::contentView() {
    // Called for its effect: it loads the view, and loadView creates content_.
    view();
    return content_;
}

bool TabBarController::selectedHidesBottomBar() const {
    auto nav = std::dynamic_pointer_cast<NavigationController>(selectedViewController());
    return nav && nav->hidesBottomBar();
}

void TabBarController::childStackChanged(const ViewController* child) {
    // Stack changes in other tabs can wait, since select lays out again when one of them is shown.
    if (child == selectedViewController().get()) layoutBottomBar();
}

void TabBarController::layoutBottomBar() {
    if (!isViewLoaded() || !content_) return;
    const Rect b = view()->bounds();
    bool hide = selectedHidesBottomBar();
    tabBar_->setHidden(hide);
    // The bar's top edge, kept between 0 and the full height. In a view 568 high, a bar at y 519
    // leaves 519 for the content, a bar moved down to 600 leaves 568, and a hidden bar also leaves
    // 568.
    double height = hide ? b.height() : std::min(b.height(), std::max(0.0, tabBar_->frame().minY()));
    content_->setFrame({content_->frame().x(), content_->frame().y(), content_->frame().width(), height});
    if (auto selected = selectedViewController(); selected && selected->isViewLoaded())
        selected->view()->setFrame(content_->bounds());
}

}  // namespace ui
