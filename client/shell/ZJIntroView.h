#pragma once
// One page of the landing carousel: a full-page picture on a clear ground. The picture
// follows the page's index and the screen's height (the tall pictures above 480 points).
// A page holds its picture (a screen of pixels) only while it is in a window: the landing
// screen stays under the tabs for as long as someone is signed in, and the carousel keeps
// pages it let go for reuse; neither holds a picture.

#include <string>

#include "kit/QVSwipeCell.h"

class ZJIntroView : public QVSwipeCell {
  public:
    static constexpr long kPageCount = 3;

    ~ZJIntroView() override;

    void initParams() override;
    void didMoveToWindow() override;

    // The bundle picture of page `index` (0 to kPageCount - 1) on the current screen.
    static std::string imageNameForIndex(long index);

    long index() const { return index_; }
    // Also shows the page's picture (once the page is in a window).
    void setIndex(long index);

  private:
    void showPictureWhileInWindow();

    long index_ = 0;
    bool showsPicture_ = false;
};
