#pragma once
// Told the group's new name after the group settings saved it.

#include <string>

class GGSetupGroupViewControllerDelegate {
  public:
    virtual ~GGSetupGroupViewControllerDelegate() = default;
    virtual void didUpdateGroupInformation(const std::string& groupName) = 0;
};
