/*
 * Forwards both rotation questions to the controller on top of the stack, with false and 0 for an
 * empty stack.
 */
#include "kit/QVNavigation2Controller.h"

bool QVNavigation2Controller::shouldAutorotate() const {
    auto top = topViewController();
    return top ? top->shouldAutorotate() : false;
}

unsigned QVNavigation2Controller::supportedInterfaceOrientations() const {
    auto top = topViewController();
    return top ? top->supportedInterfaceOrientations() : 0u;
}
