#pragma once
// What the preview of a ready-made topic tells its screen: publish it.

class GGShareTopicsDetailViewDelegate {
  public:
    virtual ~GGShareTopicsDetailViewDelegate() = default;
    virtual void shareTopicsDetailAskPushAction() = 0;
};
