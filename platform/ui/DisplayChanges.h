#pragma once
// Whether what a window shows may have changed: a view in a window changed its geometry,
// its look or its subviews, asked to be drawn again or laid out; a layer under one changed;
// the keyboard came or went; another window became key. The on-screen window draws a frame
// only then, so a timer whose work leaves the screen as it was costs no frame.
// Main thread only, as the view tree.

namespace ui {

class Layer;
class View;

// Counts a change of `view` when it is in a window (the root of its tree is a window); a
// view that is on no screen changes nothing shown until it is added to one, which counts.
void noteDisplayChange(const View& view);
// The same for a layer: where it is drawn, through the view it backs or the nearest
// view-backed layer above it.
void noteDisplayChange(const Layer& layer);
// Counts a change of what windows show, wherever it is.
void noteDisplayChange();
// Whether a change was counted since the last call; starts counting afresh.
bool takeDisplayChange();

}  // namespace ui
