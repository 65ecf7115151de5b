/*
 * Pauses and resumes a timer without invalidating it, by shifting its next fire date; the resuming
 * calls count from the main run loop's clock.
 */
#include "ext/NSTimer+Addition.h"

void pauseTimer(foundation::Timer& timer) {
    if (!timer.isValid()) return;
    timer.setFireDate(foundation::kDistantFuture);
}

void resumeTimer(foundation::Timer& timer) {
    if (!timer.isValid()) return;
    timer.setFireDate(foundation::RunLoop::main().now());
}

void resumeTimerAfterTimeInterval(foundation::Timer& timer, double seconds) {
    if (!timer.isValid()) return;
    timer.setFireDate(foundation::RunLoop::main().now() + seconds);
}
