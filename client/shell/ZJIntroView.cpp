/*
 * Shows one carousel page by tying its background picture to window membership: setIndex and
 * didMoveToWindow both end in showPictureWhileInWindow, which loads or drops it.
 */
#include "shell/ZJIntroView.h"

#include <fmt/format.h>

#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/Screen.h"

namespace {

// The 3.5-inch screens get pictures of their own height.
bool introViewIsShortScreen() { return ui::Screen::main().bounds().height() <= 480; }

}  // namespace

ZJIntroView::~ZJIntroView() = default;

void ZJIntroView::initParams() {
    QVSwipeCell::initParams();
    setBackgroundColor(ui::Color::clear());
}

std::string ZJIntroView::imageNameForIndex(long index) {
    // Index 0 gives "intro1_4s.png" at a height of 480 and "intro1_5.png" above that.
    return fmt::format("intro{}_{}.png", index + 1, introViewIsShortScreen() ? "4s" : "5");
}

void ZJIntroView::setIndex(long index) {
    index_ = index;
    // Clearing the flag gets past the early return below, so a page already in a window swaps its
    // picture.
    showsPicture_ = false;
    showPictureWhileInWindow();
}

void ZJIntroView::didMoveToWindow() {
    QVSwipeCell::didMoveToWindow();
    showPictureWhileInWindow();
}

void ZJIntroView::showPictureWhileInWindow() {
    const bool inWindow = window() != nullptr;
    if (inWindow == showsPicture_) return;
    setBackgroundImage(inWindow ? ui::Image::named(imageNameForIndex(index_)) : ui::Image());
    showsPicture_ = inWindow;
}
