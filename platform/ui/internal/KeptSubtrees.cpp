#include "ui/internal/KeptSubtrees.h"

namespace ui::internal::frame {

KeptSubtrees& keptSubtrees() {
    // Frames are drawn on the UI thread; one drawn elsewhere keeps its own pictures.
    thread_local KeptSubtrees kept;
    return kept;
}

}  // namespace ui::internal::frame
