#pragma once
// A two-button switch, "全部" / "仅作者", in a rounded white outline. The chosen side has a
// white background and blue title; choosing the side already chosen tells nobody.
//
// Make it with QVBaseView::viewWithFrame<ZJSegmentView>(frame), so that the buttons take
// their sizes from the frame, then set the delegate and send prepared().

#include <memory>

#include "kit/QVBaseView.h"
#include "kit/ZJSegmentViewDelegate.h"
#include "ui/Button.h"

class ZJSegmentView : public QVBaseView {
  public:
    static constexpr ui::Color kSelectedTitleColor = ui::Color::rgb255(87, 163, 221);

    ZJSegmentView() = default;
    ~ZJSegmentView() override;

    void initParams() override;
    void paramsPrepared() override;
    // Starts on the left side and draws the outline.
    void prepared() override;

    void initLeftBtn();
    void initRightBtn();
    void didClickLeftBtn();
    void didClickRightBtn();
    // 0 the left side, anything else the right one.
    void setZJSegmentViewSelectedIndex(long index);

    const std::shared_ptr<ui::Button>& leftBtn() const { return leftBtn_; }
    void setLeftBtn(std::shared_ptr<ui::Button> b) { leftBtn_ = std::move(b); }
    const std::shared_ptr<ui::Button>& rightBtn() const { return rightBtn_; }
    void setRightBtn(std::shared_ptr<ui::Button> b) { rightBtn_ = std::move(b); }
    std::shared_ptr<ZJSegmentViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZJSegmentViewDelegate> d) { delegate_ = std::move(d); }

  private:
    std::shared_ptr<ui::Button> makeButton(const ui::Rect& frame, const char* title, unsigned autoresizing);
    void choose(bool left);

    std::shared_ptr<ui::Button> leftBtn_;
    std::shared_ptr<ui::Button> rightBtn_;
    std::weak_ptr<ZJSegmentViewDelegate> delegate_;
};
