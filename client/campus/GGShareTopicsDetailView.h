/*
 * Pairs a detail view with a publish button and reports the publish request through a delegate.
 * The two subviews are owned jointly with whoever copies their pointers, while the delegate is
 * only observed.
 */
#pragma once
// The preview of a ready-made topic: the topic in a detail view, and under it the button
// that publishes it.

#include <memory>
#include <string>
#include <vector>

#include "campus/GGShareTopicsDetailViewDelegate.h"
#include "common/GGDetailView.h"
#include "core/GGImageItem.h"
#include "kit/QVBaseView.h"
#include "ui/Button.h"

class GGShareTopicsDetailView : public QVBaseView {
  public:
    static constexpr ui::EdgeInsets kEdgeInsets{0, 10, 5, 10};
    static constexpr double kButtonHeight = 50;

    void initParams() override;
    void setTitle(const std::string& title, const std::string& content,
                  const std::vector<std::shared_ptr<GGImageItem>>& imagesGroup);
    void pushAction();

    // Held weakly, so the caller must keep the delegate alive elsewhere.
    void setDelegate(std::weak_ptr<GGShareTopicsDetailViewDelegate> d) { delegate_ = std::move(d); }
    // Null until the button is created; returned by reference, so copy the pointer to keep the
    // button beyond this view's life.
    const std::shared_ptr<ui::Button>& pushBtn() const { return pushBtn_; }
    const std::shared_ptr<GGDetailView>& detailView() const { return detailView_; }

  private:
    std::weak_ptr<GGShareTopicsDetailViewDelegate> delegate_;
    std::shared_ptr<ui::Button> pushBtn_;
    std::shared_ptr<GGDetailView> detailView_;
};
