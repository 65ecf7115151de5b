#pragma once
// The phone's address book. Its people come from a JSON file, AddressBook.json in the app
// home, or from a list a test hands in:
//
//   [ {"firstName": "三", "lastName": "张", "organization": "",
//      "phones": [ {"label": "mobile", "number": "+86 138-0013-8000"} ] }, ... ]
//
// Entries that are not objects, and fields of the wrong kind, are skipped; the order of
// the file is the address book's order.
//
// Access is asked for once per app: the first request stays undecided until the user
// (a test) answers; later requests are answered with that decision. The completion
// runs on a background thread, as on the platform, unless set to the main loop.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/Error.h"
#include "foundation/ValueDecl.h"
#include "services/AddressBookPerson.h"

namespace services {

enum class AddressBookAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

class AddressBook : public foundation::Object {
  public:
    using AccessCompletion = std::function<void(bool granted, const std::optional<foundation::Error>& error)>;
    enum class CompletionThread { Background, Main };

    // A handle on the device's address book (the file; empty when there is none).
    static std::shared_ptr<AddressBook> create();
    // A handle over the given people (tests).
    static std::shared_ptr<AddressBook> withPeople(std::vector<std::shared_ptr<AddressBookPerson>> people);
    // Reads a people file; people that cannot be read are skipped.
    static std::vector<std::shared_ptr<AddressBookPerson>> readPeopleFile(const std::filesystem::path& file);
    static std::filesystem::path defaultFile();

    static AddressBookAuthorizationStatus authorizationStatus();
    void requestAccess(AccessCompletion completion);

    // Every person, in address-book order; empty without access.
    std::vector<std::shared_ptr<AddressBookPerson>> allPeople() const;
    long personCount() const;

    // --- Test side (device state, shared by every handle) ---
    // The user's answer: completes the waiting requests and decides the later ones.
    static void answerAccess(bool granted);
    static void setCompletionThread(CompletionThread thread);
    static int accessRequestCount();

  private:
    explicit AddressBook(std::vector<std::shared_ptr<AddressBookPerson>> people) : people_(std::move(people)) {}
    std::vector<std::shared_ptr<AddressBookPerson>> people_;
};

}  // namespace services
