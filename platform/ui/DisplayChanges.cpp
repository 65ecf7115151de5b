#include "ui/DisplayChanges.h"

#include "ui/Layer.h"
#include "ui/View.h"

namespace ui {

namespace {

// Set by the first change after a frame; later changes then skip the walk to the root.
bool gChanged = true;

std::uint64_t gStamp = 0;
std::uint64_t gChanges = 0;
std::uint64_t gMarkedAt = 0;

}  // namespace

void stampChange(const View& view) {
    ++gChanges;
    const std::uint64_t stamp = ++gStamp;
    std::shared_ptr<View> up;
    for (const View* at = &view; at != nullptr; at = up.get()) {
        if (at->changeStamp() > gMarkedAt) return;
        at->setChangeStamp(stamp);
        up = at->superview();
    }
}

std::uint64_t markChangeStamps() {
    gMarkedAt = ++gStamp;
    return gMarkedAt;
}

std::uint64_t latestChangeStamp() { return gStamp; }

std::uint64_t changesStamped() { return gChanges; }

namespace {

// A change of a view in a window asks the window for a frame.
void countChange(const View& view) {
    if (gChanged) return;
    const View* root = &view;
    while (auto sup = root->superview()) root = sup.get();
    if (root->isWindow()) gChanged = true;
}

}  // namespace

void noteDisplayChange(const View& view) {
    stampChange(view);
    view.setLookStamp(gStamp);
    countChange(view);
}

void noteHoldingChange(const View& view) {
    stampChange(view);
    countChange(view);
}

void noteOrderChange(const View& view) {
    stampChange(view);
    view.setOrderStamp(gStamp);
    countChange(view);
}

void noteDisplayChange(const Layer& layer) {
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
