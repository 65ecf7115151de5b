#pragma once
// Delivers touches into a view tree as the platform does: hit testing on began, then the
// recognisers of the hit view and its ancestors see each phase, and the hit view gets the
// responder calls (touchesBegan ... up the responder chain by default) unless a
// recogniser that cancels touches recognised, in which case it gets touchesCancelled.
// The test driver builds taps, long presses and drags from these.

#include <memory>

#include "ui/Geometry.h"
#include "ui/Touch.h"

namespace ui {

class GestureRecognizer;
class View;

// Starts a touch at `point` in `root`'s coordinates (a window or any root view). Returns
// the touch (its view is nullptr when nothing was hit; later phases are then ignored).
std::shared_ptr<Touch> touchBegin(View& root, Point point, int tapCount = 1);
void touchMove(const std::shared_ptr<Touch>& touch, Point point);
void touchEnd(const std::shared_ptr<Touch>& touch, Point point);
void touchEnd(const std::shared_ptr<Touch>& touch);  // where it is
void touchCancel(const std::shared_ptr<Touch>& touch);

// A recogniser that recognised between touch phases (a long press from its own timer)
// stops the other recognisers of the touches it holds, and cancels the touch in the view
// when it cancels touches, as one that recognised from a touch does.
void recognizedBetweenTouches(GestureRecognizer& recognizer);

// One-call form that keeps a single current touch: Began starts it (ending any earlier
// one), Moved/Ended/Cancelled continue it.
void deliverTouch(View& root, Point point, TouchPhase phase);

// A whole tap at `point` (begin + end). Returns the view hit (nullptr: none).
std::shared_ptr<View> tapAt(View& root, Point point, int tapCount = 1);

}  // namespace ui
