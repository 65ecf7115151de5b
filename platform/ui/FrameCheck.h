#pragma once
// A frame drawn over the last one (only where something changed), copied in part from kept
// pictures of still subtrees, started at its cover, cut around what its plan says covers a
// background or hides a view must be the frame the views draw. Nothing in the renderer can see
// a setter that changed what a view draws without saying so, nor a view that says it fills
// its bounds and does not, so the promise is checked instead: with the check on, every frame
// is drawn a second time by a plain painter, which shares nothing with the frame but the
// views' own drawing, into a bitmap of its own, and a difference is reported (the rows, the
// count of pixels, the views over them). On in every test and on the tour; the window turns
// it on with TOLVANE_FRAME_CHECK=1.

#include <functional>
#include <string>

namespace ui {

class View;

// On for every thread; also on when TOLVANE_FRAME_CHECK=1 is set (read once).
void setFrameCheck(bool on);
bool frameCheckOn();
// Called, on the thread that drew the frame, with a report of each difference found; an
// empty handler puts back the default, which prints the report to stderr.
void setFrameCheckFailureHandler(std::function<void(const std::string& report)> handler);

// While one is alive on this thread, frames are drawn afresh: no kept subtree picture is read
// or made, nothing is drawn over the last frame, and the frame is not recorded as the last one
// (no marks kept, no change stamps taken, no frame bitmap handed out), so the next real frame
// sees the state the last real one left.
class DrawAfresh {
  public:
    DrawAfresh();
    ~DrawAfresh();
    DrawAfresh(const DrawAfresh&) = delete;
    DrawAfresh& operator=(const DrawAfresh&) = delete;
};
bool drawingAfresh();

// The check's reference: every view of `view`'s tree in order, each drawn whole into a clear
// bitmap (`pixels`, Cairo's ARGB32, `stride` bytes a row, `width` x `height` pixels at
// `scale`), with no plan, cover, occluders, background cut around what covers it or kept
// picture. False, and nothing drawn, when the bitmap is unusable.
bool renderPlainlyInto(View& view, double scale, unsigned char* pixels, int width, int height, int stride);

namespace internal {

// Draws `view` plainly at `scale` and holds the result against `pixels` (Cairo's ARGB32, the
// frame just drawn of it), calling the failure handler on a difference. False on one.
bool checkFrame(View& view, double scale, const unsigned char* pixels, int width, int height, int stride);

}  // namespace internal

}  // namespace ui
