#pragma once

#include "ui/ScrollView.h"

// The platform's scroll view moves an offset that a new inset leaves outside the resting
// range back into it, unless a finger holds the content (the release's spring-back does it
// then). The stand-in leaves the offset alone, so the kit's tables do it themselves.
inline void restInsideInset(ui::ScrollView& scrollView) {
    if (scrollView.isDragging() || scrollView.isTracking()) return;
    scrollView.setContentOffset(scrollView.restingOffset(scrollView.contentOffset()));
}
