#pragma once
// "设置": change the password, log out, show and clear the image cache, switch pushes on
// and off, check for a new version, send feedback and read the terms of use.

#include <memory>

#include "kit/SubBaseViewController.h"
#include "me/GGSetupViewControllerDelegate.h"

class GGSetupViewController : public SubBaseViewController {
  public:
    static constexpr const char* kTitle = "设置";

    void setDelegate(std::weak_ptr<GGSetupViewControllerDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<GGSetupViewControllerDelegate> delegate() const { return delegate_.lock(); }

  private:
    std::weak_ptr<GGSetupViewControllerDelegate> delegate_;
};
