#include "ui/DisplayChanges.h"

#include "ui/Layer.h"
#include "ui/View.h"

namespace ui {

namespace {

// Set by the first change after a frame; later changes then skip the walk to the root.
bool gChanged = true;

}  // namespace

void noteDisplayChange(const View& view) {
    if (gChanged) return;
    const View* root = &view;
    while (auto sup = root->superview()) root = sup.get();
    if (root->isWindow()) gChanged = true;
}

void noteDisplayChange(const Layer& layer) {
    if (gChanged) return;
    for (const Layer* at = &layer; at != nullptr;) {
        if (at->view() != nullptr) return noteDisplayChange(*at->view());
        auto up = at->superlayer();
        at = up.get();
    }
}

void noteDisplayChange() { gChanged = true; }

bool takeDisplayChange() {
    const bool changed = gChanged;
    gChanged = false;
    return changed;
}

}  // namespace ui
