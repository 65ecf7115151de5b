#pragma once
// The pull-up footer of the lazy tables: 40 points high, awakened once the content is
// pulled past its end (how far depends on where the table keeps it), and able to sit in
// forcedSpecial, which here means there is nothing more to load.

#include "kit/QVADynamic.h"
#include "ui/ScrollView.h"

class QVLoadMore : public QVADynamic {
  public:
    static double loadMoreHeight() { return 40.0; }
    // How far past the end of the content the pull must go (negative: past the end).
    static double loadMoreDragHeight() { return -45.0; }

    // Follows a drag: `left` is the content left below the visible area (negative past the
    // end); at or under `threshold` it awakens, elsewhere it goes back to normal unless the
    // work runs or nothing more is to load.
    void followScroll(double left, double threshold);
    // How much content is left below the visible area of `s` (negative: pulled past the end).
    static double contentLeftBelow(const ui::ScrollView& s);

    void initParams() override;
    void prepared() override;

    void normalStateAction() override;
    void awakenStateAction() override;
    void respondStateAction() override;
    // Stamps the current date, then moves on to normal.
    void stepEndStateAction() override;
    // The no-more title; neither the arrow nor the dots show.
    void forcedSpecialAction() override;
    ui::Image getAnimateImage() const override;
};
