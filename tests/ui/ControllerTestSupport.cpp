/*
 * Logs the rotation callback and keeps the size the view has during it, for tests to compare
 * afterwards.
 */
#include "tests/ui/ControllerTestSupport.h"

#include "ui/View.h"

namespace tolvane::test {

void LoggingController::willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation, double) {
    log_->add(name_ + ".willAnimateRotation");
    sizeSeenWhileRotating = view()->bounds().size;
}

}  // namespace tolvane::test
