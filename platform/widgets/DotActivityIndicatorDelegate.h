#pragma once
// The colour source of the dot activity indicator.

#include "ui/Color.h"

namespace widgets {

class DotActivityIndicatorView;

class DotActivityIndicatorDelegate {
  public:
    virtual ~DotActivityIndicatorDelegate() = default;
    // Asked for every dot each time the indicator starts.
    virtual ui::Color circleBackgroundColorAtIndex(DotActivityIndicatorView& view, long index) = 0;
};

}  // namespace widgets
