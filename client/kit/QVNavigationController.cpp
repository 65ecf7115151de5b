#include "kit/QVNavigationController.h"

#include <algorithm>

#include "kit/ScreenDress.h"

void QVNavigationController::setUp() {
    ui::NavigationController::setUp();
    if (auto top = topViewController()) putOnScreenDress(*this, *top);
}

bool QVNavigationController::shouldAutorotate() const {
    auto top = topViewController();
    return top ? top->shouldAutorotate() : false;
}

unsigned QVNavigationController::supportedInterfaceOrientations() const {
    auto top = topViewController();
    return top ? top->supportedInterfaceOrientations() : 0u;
}

void QVNavigationController::pushViewController(const std::shared_ptr<ui::ViewController>& controller, bool animated) {
    // One the base refuses (already shown somewhere) keeps the bars as they are.
    if (controller && !controller->parentViewController() && !controller->presentingViewController())
        putOnScreenDress(*this, *controller);
    ui::NavigationController::pushViewController(controller, animated);
}

std::shared_ptr<ui::ViewController> QVNavigationController::popViewController(bool animated) {
    const auto& stack = viewControllers();
    if (stack.size() >= 2) putOnScreenDress(*this, *stack[stack.size() - 2]);
    return ui::NavigationController::popViewController(animated);
}

std::vector<std::shared_ptr<ui::ViewController>> QVNavigationController::popToViewController(
    const ui::ViewController* controller, bool animated) {
    const auto& stack = viewControllers();
    const bool below = controller && stack.size() >= 2 && controller != stack.back().get() &&
                       std::any_of(stack.begin(), stack.end(), [&](const auto& c) { return c.get() == controller; });
    if (below) putOnScreenDress(*this, *controller);
    return ui::NavigationController::popToViewController(controller, animated);
}
