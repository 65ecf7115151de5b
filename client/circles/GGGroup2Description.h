#pragma once
// A circle's description in a one-page pager: the page is a GGDetailSwipeCell. Built from the
// interface "GGGroup2Description".

#include <memory>

#include "kit/QVBaseView.h"
#include "kit/QVSwipe.h"
#include "kit/QVSwipeDelegate.h"

class GGGroup2Description : public QVBaseView, public QVSwipeDelegate {
  public:
    static constexpr const char* kNibName = "GGGroup2Description";
    static constexpr double kSwipeHeight = 200;

    // From the interface, with `frame`.
    static std::shared_ptr<GGGroup2Description> viewWithFrame(const ui::Rect& frame);
    static void registerNib();

    ~GGGroup2Description() override;

    void initParams() override;

    long qvSwipeNumberOfItemsInSwipe(QVSwipe& swipe) override;
    std::shared_ptr<ui::View> qvSwipe(QVSwipe& swipe, long index, std::shared_ptr<ui::View> reusingView) override;
    using QVSwipeDelegate::qvSwipe;

    const std::shared_ptr<QVSwipe>& swipe() const { return swipe_; }

  private:
    std::shared_ptr<QVSwipe> swipe_;
};
