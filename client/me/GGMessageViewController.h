#pragma once
// "消息": the notices the server keeps for the signed-in user, one row per notice.

#include "kit/SubBaseViewController.h"

class GGMessageViewController : public SubBaseViewController {
  public:
    static constexpr const char* kTitle = "消息";
};
