#pragma once
// What the compact post header tells the full header that owns it.

class GGGroupDetailShortHeadDelegate {
  public:
    virtual ~GGGroupDetailShortHeadDelegate() = default;
    virtual void gGGroupDetailShortHeadDidClickTypeForTag(int tag) = 0;
};
