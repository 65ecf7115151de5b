#pragma once
// Internal: the painter of a frame, shared by the frame and the pictures kept of still subtrees.

#include "ui/GraphicsContext.h"
#include "ui/View.h"
#include "ui/internal/Occlusion.h"

namespace ui::internal::frame {

// Drawing from the frame's cover on: the views before it are passed over, the views it is
// drawn inside only lead to it. `wholePixelClip`: every clip in force so far lies on whole
// pixels, so a pixel is either left alone or drawn in full (a frame starts unclipped).
struct Occlusion;
struct SkipUntilCover {
    const Cover* cover = nullptr;
    bool wholePixelClip = true;
    Occlusion* occlusion = nullptr;
    bool skipping() const { return cover && cover->view; }
};

// Paints `view` in its own bounds coordinates: the caller has set up the transform, and saved
// the state before to restore it after. `skip`: drawing a frame from its cover on; `mark`: the
// view's mark in the frame's plan, when the caller has it at hand.
struct Mark;
void paintTree(View& view, GraphicsContext& ctx, SkipUntilCover* skip = nullptr, Mark* mark = nullptr);

}  // namespace ui::internal::frame
