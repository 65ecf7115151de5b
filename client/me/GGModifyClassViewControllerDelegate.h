#pragma once
// Told that the class editor's submission was accepted (activating or validated). Optional:
// answers whether the delegate took it, the base answering false.

class GGModifyClassViewControllerDelegate {
  public:
    virtual ~GGModifyClassViewControllerDelegate() = default;
    virtual bool didSuccessfullModifyClass() { return false; }
};
