#pragma once
// Whether what a window shows may have changed: a view in a window changed its geometry,
// its look or its subviews, asked to be drawn again or laid out; a layer under one changed;
// the keyboard came or went; another window became key. The on-screen window draws a frame
// only then, so a timer whose work leaves the screen as it was costs no frame.
// Main thread only, as the view tree.

#include <cstdint>

namespace ui {

class Layer;
class View;

// Counts a change of `view` when it is in a window (the root of its tree is a window); a
// view that is on no screen changes nothing shown until it is added to one, which counts.
// What the view itself draws may have changed (its look stamp): a frame drawn over the last
// one draws again wherever it drew and draws now.
void noteDisplayChange(const View& view);
// The same for a change that leaves what the view itself draws as it was: a layout asked for,
// a subview added or taken away (what the subview drew or draws is told apart from it).
void noteHoldingChange(const View& view);
// The view (and all it holds) came to be drawn in another place in the order of drawing:
// moved to another holder, or before or after its siblings. A frame drawn over the last one
// draws again wherever anything of it drew or draws.
void noteOrderChange(const View& view);
// The same for a layer: where it is drawn, through the view it backs or the nearest
// view-backed layer above it.
void noteDisplayChange(const Layer& layer);
// Stamps `view` and every view above it with a fresh change stamp, in a window or not.
// Walks only as far as needed: a view already stamped since the latest picture was kept has
// all above it stamped since then too (every change of who holds whom stamps the new holder).
void stampChange(const View& view);
// The stamp the latest change was given: a change after it has a larger one.
std::uint64_t latestChangeStamp();
// How many changes were stamped so far (taking a fresh stamp is none).
std::uint64_t changesStamped();
// Answers a fresh stamp, and has every change from now on stamp all the way up again: taken
// for a picture kept of a subtree before it is drawn (the picture is good while its view's
// change stamp stays below it), and after each frame, so that a view's stamp tells whether
// anything under it changed since.
std::uint64_t markChangeStamps();
// Counts a change of what windows show, wherever it is.
void noteDisplayChange();
// Whether a change was counted since the last call; starts counting afresh.
bool takeDisplayChange();

}  // namespace ui
