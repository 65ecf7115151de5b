#pragma once
// A tapped counter of the personal page's strip (follows, fans, collections).

class ZJItemView;

class ZJItemViewDelegate {
  public:
    virtual ~ZJItemViewDelegate() = default;
    virtual void itemViewClickIndex(ZJItemView& itemView, int index) = 0;
};
