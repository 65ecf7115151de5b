/*
 * Declares a fixed-height bar with two buttons and the interface through which it reports taps.
 * The bar knows nothing of what a tap leads to: it passes on the tag and leaves the action to the
 * delegate.
 */
#pragma once
// The bar over the bottom of a circle page: write a post (tag 0) or ask the experts (tag 1).

#include <memory>

#include "kit/QVBaseView.h"
#include "ui/Button.h"

class ZJCircleListSectionFooterDelegate {
  public:
    virtual ~ZJCircleListSectionFooterDelegate() = default;
    // Has an empty body, so a delegate that ignores taps need not override it.
    virtual void zjCircleListSectionFooterDidSelectedType(int type) { (void)type; }
};

class ZJCircleListSectionFooter : public QVBaseView {
  public:
    // Static, so a list can reserve the space before a footer exists.
    static double ZJCircleListSectionFooterHeight() { return 45; }

    ~ZJCircleListSectionFooter() override;

    void initParams() override;
    void initPostBtn();
    void initSeekHelpBtn();
    void layoutSubviews() override;
    void didClickButtonAction(int tag);

    const std::shared_ptr<ui::Button>& postBtn() const { return postBtn_; }
    const std::shared_ptr<ui::Button>& seekHelpBtn() const { return seekHelpBtn_; }
    std::shared_ptr<ZJCircleListSectionFooterDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZJCircleListSectionFooterDelegate> d) { delegate_ = std::move(d); }

  private:
    // `resting` becomes the Normal picture and `pressed` the Highlighted one; `tag` is the number
    // the delegate later receives.
    std::shared_ptr<ui::Button> makeButton(int tag, const char* resting, const char* pressed);

    std::shared_ptr<ui::Button> postBtn_;
    std::shared_ptr<ui::Button> seekHelpBtn_;
    // Weak, so the footer does not keep its delegate alive; delegate() returns null once that
    // object is gone.
    std::weak_ptr<ZJCircleListSectionFooterDelegate> delegate_;
};
