#pragma once
// One person of the phone's address book: the name fields, the name the address book
// composes from them, and the phone numbers as stored.

#include <string>
#include <vector>

#include "foundation/ValueDecl.h"

namespace services {

struct PhoneNumber {
    std::string label;   // "mobile", "home", ... (free text)
    std::string number;  // as stored: "+86 138-0013-8000"
    bool operator==(const PhoneNumber&) const = default;
};

class AddressBookPerson : public foundation::Object {
  public:
    AddressBookPerson(int recordId, std::string firstName, std::string lastName, std::string organization,
                      std::vector<PhoneNumber> phones);

    int recordId() const { return recordId_; }
    const std::string& firstName() const { return firstName_; }
    const std::string& lastName() const { return lastName_; }
    const std::string& organization() const { return organization_; }
    // Family name first and no blank when either part is not Latin text ("张三"),
    // otherwise "First Last"; one part alone when the other is empty; the
    // organisation when there is no name; "" when there is nothing.
    std::string compositeName() const;
    const std::vector<PhoneNumber>& phoneNumbers() const { return phones_; }
    std::string description() const override { return compositeName(); }

  private:
    int recordId_;
    std::string firstName_;
    std::string lastName_;
    std::string organization_;
    std::vector<PhoneNumber> phones_;
};

}  // namespace services
