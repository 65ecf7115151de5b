#pragma once
// Pausing and resuming a repeating timer by moving its next fire date. An invalidated
// timer is left alone by all three.

#include "foundation/RunLoop.h"

// Next fire pushed to the distant future.
void pauseTimer(foundation::Timer& timer);
// Next fire now: it fires as soon as the loop turns, then every period.
void resumeTimer(foundation::Timer& timer);
// Next fire `seconds` from now.
void resumeTimerAfterTimeInterval(foundation::Timer& timer, double seconds);
