#pragma once
// The animated indicator: the arrow sits in the middle, a row of four dots in random
// colours replaces the plain spinner, and both text lines are hidden (they still get
// their texts). The user sees the arrow turn over when the pull is far enough, and the
// dots while the work runs.

#include <memory>

#include "kit/QVDynamic.h"
#include "widgets/DotActivityIndicatorDelegate.h"
#include "widgets/DotActivityIndicatorView.h"

class QVADynamic : public QVDynamic, public widgets::DotActivityIndicatorDelegate {
  public:
    // The base prepared(), then the arrow centred, the dots made, the labels and the
    // plain spinner hidden, the subviews clipped.
    void prepared() override;
    // At (0, 0); prepared() centres it.
    ui::Rect getAnimateRect() const override;
    void startImageViewAnimating() override;
    void stopImageViewAnimating() override;

    // A new random opaque colour for every dot on every start.
    ui::Color circleBackgroundColorAtIndex(widgets::DotActivityIndicatorView& view, long index) override;

    const std::shared_ptr<widgets::DotActivityIndicatorView>& dotIndicatorView() const { return dotIndicatorView_; }
    void setDotIndicatorView(std::shared_ptr<widgets::DotActivityIndicatorView> v) { dotIndicatorView_ = std::move(v); }

  private:
    std::shared_ptr<widgets::DotActivityIndicatorView> dotIndicatorView_;
};
