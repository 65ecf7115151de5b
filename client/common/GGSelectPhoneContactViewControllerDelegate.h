#pragma once
// Told the mobile number picked from the phone's address book, digits only.

#include <string>

class GGSelectPhoneContactViewControllerDelegate {
  public:
    virtual ~GGSelectPhoneContactViewControllerDelegate() = default;
    virtual void selectContactPhone(const std::string& phone) = 0;
};
