#pragma once
// The two actions of the personal page's children-or-information block.

class ZJDetailMessageViewDelegate {
  public:
    virtual ~ZJDetailMessageViewDelegate() = default;
    virtual void detailMessageViewClickModify() = 0;
    virtual void detailMessageViewClickAddInfo() = 0;
};
