#pragma once
// The pull-down header of the lazy tables: 40 points high, awakened once the content is
// pulled 45 points below its resting top, and growing upwards with the pull (its bottom
// edge stays where it was made, at the top of the content).

#include "kit/QVADynamic.h"

class QVRefresh : public QVADynamic {
  public:
    static double refreshHeight() { return 40.0; }
    // Content offset (counted from the top inset) beyond which the header awakens.
    static double refreshDragHeight() { return -45.0; }

    // The base initParams(), then originFrame = the frame given at creation.
    void initParams() override;
    void prepared() override;

    void normalStateAction() override;
    void awakenStateAction() override;
    void respondStateAction() override;
    // Stamps the current date, then moves on to normal.
    void stepEndStateAction() override;
    void forcedSpecialAction() override;
    ui::Image getAnimateImage() const override;

    // Height h with the bottom edge kept where it was made.
    void resizeHeightTo(double h);
    // Follows a drag: `y` is the content offset from the resting top (negative while the
    // content is pulled down). Awakens past the drag height, grows with a shorter pull and
    // hides once the content is back; while the work runs it stays as it is.
    void followScroll(double y);

    const ui::Rect& originFrame() const { return originFrame_; }
    void setOriginFrame(const ui::Rect& frame) { originFrame_ = frame; }

  private:
    ui::Rect originFrame_;
};
