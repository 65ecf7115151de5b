#pragma once
// The personal page's entry list: the rows its delegate gives, 60 points apart, each
// reporting its tap by its index.

#include <memory>

#include "kit/QVBaseView.h"
#include "me/ZJListViewDelegate.h"

class ZJListView : public QVBaseView {
  public:
    static constexpr double kRowHeight = 60;
    static constexpr int kRowTagBase = 1000;

    ~ZJListView() override;
    void initParams() override;
    void reloadData();
    void tapAction(int tag);

    std::shared_ptr<ZJListViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZJListViewDelegate> d) { delegate_ = std::move(d); }

  private:
    std::weak_ptr<ZJListViewDelegate> delegate_;
};
