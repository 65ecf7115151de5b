#pragma once
// The personal page's strip of three counters (follows, fans, collections), each tappable.
// Made from the interface "ZJItemView", whose size it keeps whatever frame it is made with.

#include <memory>

#include "kit/QVBaseView.h"
#include "me/ZJItemViewDelegate.h"
#include "ui/Label.h"

class ZJItemView : public QVBaseView {
  public:
    static constexpr const char* kNibName = "ZJItemView";
    static constexpr int kItemTagBase = 100;

    static std::shared_ptr<ZJItemView> itemViewWithFrame(const ui::Rect& frame);
    ~ZJItemView() override;

    void awakeFromNib() {}
    // Reports the tapped item by its tag less kItemTagBase.
    void itemClick(const ui::View& item);
    void setFollow(int follow, int fans, int collect);

    std::shared_ptr<ZJItemViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZJItemViewDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<ui::Label> followLabel() const { return followLabel_.lock(); }
    std::shared_ptr<ui::Label> fansLabel() const { return fansLabel_.lock(); }
    std::shared_ptr<ui::Label> collectLabel() const { return collectLabel_.lock(); }
    void connect(std::weak_ptr<ui::Label> follow, std::weak_ptr<ui::Label> fans, std::weak_ptr<ui::Label> collect);

  private:
    std::weak_ptr<ZJItemViewDelegate> delegate_;
    std::weak_ptr<ui::Label> followLabel_, fansLabel_, collectLabel_;
};
