#pragma once
// A responder that performs edit-menu actions by name ("copy:", "paste:", ...). The menu
// sends a chosen action to the first responder in the chain that both answers
// canPerformAction(action) and implements this interface.

#include <string>

namespace ui {

class EditActionTarget {
  public:
    virtual ~EditActionTarget() = default;
    virtual void performEditAction(const std::string& action) = 0;
};

}  // namespace ui
