/*
 * Keeps a window's root controller, its visibility and the application's key window in step.
 * Showing and hiding both pass through show, which tells the application before the root gets its
 * appearance calls. Replacing the root makes the same calls around the exchange of views, but only
 * while visible_ is set; otherwise the new root's wait for show.
 */
#include "ui/Window.h"

#include "ui/Application.h"
#include "ui/Screen.h"
#include "ui/ViewController.h"
#include "ui/internal/PendingTransitions.h"

namespace ui {

Window::Window() : View(Screen::main().bounds()) {}
Window::Window(const Rect& frame) : View(frame) {}
Window::~Window() = default;

void Window::setUp() {
    View::setUp();
    if (bounds().isEmpty()) setFrame(Screen::main().bounds());
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == root_) return;
    internal::finishPendingTransitions();
    auto old = std::move(root_);
    root_ = std::move(controller);
    if (root_) {
        // The root shows: the status bar as its dress asks, as a presentation would put it on.
        root_->putOnStatusBarDress();
        auto v = root_->view();
        v->setFrame(bounds());
        v->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
        insertSubview(v, 0);
    }
    if (visible_) {
        if (old) old->beginAppearanceTransition(false, false);
        if (root_) root_->beginAppearanceTransition(true, false);
    }
    // Asking isViewLoaded first avoids loading a view just to remove it; the superview check
    // leaves alone one that has since moved elsewhere.
    if (old && old->isViewLoaded() && old->view()->superview().get() == this) old->view()->removeFromSuperview();
    if (visible_) {
        if (old) old->endAppearanceTransition();
        if (root_) root_->endAppearanceTransition();
    }
}

void Window::makeKeyAndVisible() {
    makeKeyWindow();
    show(true);
}

void Window::makeKeyWindow() {
    if (auto self = std::static_pointer_cast<Window>(this->self())) Application::shared().windowBecameKey(self);
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

std::shared_ptr<Window> Window::keyWindow() { return Application::shared().keyWindow(); }

void Window::setHidden(bool hidden) { show(!hidden); }

void Window::show(bool visible) {
    // Set even when visible_ already matches: a new window is unhidden with visible_ false, so
    // setHidden(true) must still hide it, though no appearance calls follow.
    View::setHidden(!visible);
    if (visible == visible_) return;
    visible_ = visible;
    if (auto self = std::static_pointer_cast<Window>(this->self()))
        Application::shared().windowVisibilityChanged(self, visible);
    if (root_) {
        // The local copy keeps the controller alive through both calls, even if the first replaces
        // root_.
        auto root = root_;
        root->beginAppearanceTransition(visible, false);
        root->endAppearanceTransition();
    }
}

}  // namespace ui
