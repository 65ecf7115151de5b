#pragma once
// What the post header asks of the post detail screen (the experts strip) and tells it.

#include <string>

#include "foundation/ValueDecl.h"

class GGGroupDetailHeaderViewDelegate {
  public:
    virtual ~GGGroupDetailHeaderViewDelegate() = default;
    virtual foundation::Value gGGroupDetailHeaderUserImageAtIndex(int index) = 0;
    virtual foundation::Value gGGroupDetailHeaderUserNameAtIndex(int index) = 0;
    virtual foundation::Value gGGroupDetailHeaderUserTipsAtIndex(int index) = 0;
    virtual void gGGroupDetailHeaderDidClickUserAtIndex(int index) = 0;
    virtual void gGGroupDetailHeaderDidClickTypeForTag(int tag) = 0;
    virtual void gGGroupDetailHeaderDidClickUserHeaderImage() = 0;
};
