/*
 * Stores one person's fields and composes a display name, choosing the order and the blank by
 * whether both name parts are pure ASCII.
 */
#include "services/AddressBookPerson.h"

#include <algorithm>

namespace services {

namespace {

bool isAscii(const std::string& s) {
    // UTF-8 bytes outside ASCII are 0x80 and up; where char is signed they would be negative
    // without the cast and pass as ASCII.
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

AddressBookPerson::AddressBookPerson(int recordId, std::string firstName, std::string lastName,
                                     std::string organization, std::vector<PhoneNumber> phones)
    : recordId_(recordId),
      firstName_(std::move(firstName)),
      lastName_(std::move(lastName)),
      organization_(std::move(organization)),
      phones_(std::move(phones)) {}

std::string AddressBookPerson::compositeName() const {
    if (firstName_.empty() && lastName_.empty()) return organization_;
    if (firstName_.empty()) return lastName_;
    if (lastName_.empty()) return firstName_;
    if (!isAscii(firstName_) || !isAscii(lastName_)) return lastName_ + firstName_;
    return firstName_ + " " + lastName_;
}

}  // namespace services
