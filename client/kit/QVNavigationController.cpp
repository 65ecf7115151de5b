/*
 * Asks the top controller afresh on every rotation query, so a push or pop changes the answers
 * without any stored state.
 */
#include "kit/QVNavigationController.h"

bool QVNavigationController::shouldAutorotate() const {
    auto top = topViewController();
    return top ? top->shouldAutorotate() : false;
}

unsigned QVNavigationController::supportedInterfaceOrientations() const {
    auto top = topViewController();
    return top ? top->supportedInterfaceOrientations() : 0u;
}
