#pragma once
// The screen that opened the settings: told when the signed-in user changed.

class GGSetupViewControllerDelegate {
  public:
    virtual ~GGSetupViewControllerDelegate() = default;
    virtual void didChangeLoginUser() = 0;
};
