#pragma once
// One page of the landing carousel: a full-page picture on a clear ground. The picture
// follows the page's index and the screen's height (the tall pictures above 480 points).

#include <string>

#include "kit/QVSwipeCell.h"

class ZJIntroView : public QVSwipeCell {
  public:
    static constexpr long kPageCount = 3;

    ~ZJIntroView() override;

    void initParams() override;

    // The bundle picture of page `index` (0 to kPageCount - 1) on the current screen.
    static std::string imageNameForIndex(long index);

    long index() const { return index_; }
    // Also shows the page's picture.
    void setIndex(long index);

  private:
    long index_ = 0;
};
