/*
 * Serves people read from a JSON file, or handed in, behind one access decision shared by the
 * whole process. Each handle holds its own list from creation, while the status, the waiting
 * completions, their thread and the request count sit in one state guarded by a mutex. Requests
 * made before a decision wait there until answerAccess sets the status and releases them; later
 * ones are answered from that status. Completions are queued after the mutex is released, not run
 * under it.
 */
#include "services/AddressBook.h"

#include <mutex>

#include "foundation/AppHome.h"
#include "foundation/Json.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"

namespace services {

namespace {

struct AccessState {
    std::mutex mutex;
    AddressBookAuthorizationStatus status = AddressBookAuthorizationStatus::NotDetermined;
    AddressBook::CompletionThread thread = AddressBook::CompletionThread::Background;
    std::vector<AddressBook::AccessCompletion> waiting;
    int requests = 0;
};

AccessState& access() {
    static AccessState s;
    static std::once_flag once;
    // The reset is registered once, on first use. It drops waiting completions without calling
    // them.
    std::call_once(once, [] {
        foundation::registerTestReset([] {
            std::lock_guard lock(s.mutex);
            s.status = AddressBookAuthorizationStatus::NotDetermined;
            s.thread = AddressBook::CompletionThread::Background;
            s.waiting.clear();
            s.requests = 0;
        });
    });
    return s;
}

const foundation::Error kDenied{"ABAddressBookErrorDomain", 1, "Access to the address book was denied."};

void complete(AddressBook::CompletionThread thread, AddressBook::AccessCompletion completion, bool granted) {
    // A request with an empty completion is still counted, but there is nothing to run.
    if (!completion) return;
    auto run = [completion = std::move(completion), granted] {
        completion(granted, granted ? std::nullopt : std::optional<foundation::Error>(kDenied));
    };
    if (thread == AddressBook::CompletionThread::Main) foundation::dispatchAsyncMain(std::move(run));
    else foundation::dispatchAsyncGlobal(std::move(run));
}

std::string text(const foundation::Value& v) { return v.isString() ? v.str() : std::string(); }

}  // namespace

std::filesystem::path AddressBook::defaultFile() { return foundation::AppHome::root() / "AddressBook.json"; }

std::shared_ptr<AddressBook> AddressBook::create() {
    // The file is read once, here; a later change to it shows only in a new handle.
    return std::shared_ptr<AddressBook>(new AddressBook(readPeopleFile(defaultFile())));
}

std::shared_ptr<AddressBook> AddressBook::withPeople(std::vector<std::shared_ptr<AddressBookPerson>> people) {
    return std::shared_ptr<AddressBook>(new AddressBook(std::move(people)));
}

std::vector<std::shared_ptr<AddressBookPerson>> AddressBook::readPeopleFile(const std::filesystem::path& file) {
    std::vector<std::shared_ptr<AddressBookPerson>> people;
    const auto contents = foundation::readFile(file);
    if (!contents) return people;
    const foundation::Value root = foundation::parseJson(*contents);
    const auto* entries = root.asArray();
    if (!entries) return people;
    int nextId = 1;
    for (const auto& entry : *entries) {
        // Skipped entries use up no id: in [{}, 5, {}] the two objects get 1 and 2.
        if (!entry.isDictionary()) continue;
        std::vector<PhoneNumber> phones;
        if (const auto* list = entry["phones"].asArray()) {
            for (const auto& phone : *list) {
                // A number that is not a string drops the phone; a label that is not one only
                // becomes empty.
                if (!phone["number"].isString()) continue;
                phones.push_back({text(phone["label"]), phone["number"].str()});
            }
        }
        people.push_back(std::make_shared<AddressBookPerson>(nextId++, text(entry["firstName"]),
                                                             text(entry["lastName"]), text(entry["organization"]),
                                                             std::move(phones)));
    }
    return people;
}

AddressBookAuthorizationStatus AddressBook::authorizationStatus() {
    auto& s = access();
    std::lock_guard lock(s.mutex);
    return s.status;
}

void AddressBook::requestAccess(AccessCompletion completion) {
    auto& s = access();
    std::unique_lock lock(s.mutex);
    ++s.requests;
    // Checked and queued under one lock, so that an answer cannot fall between the two and leave
    // this completion waiting after the others were released.
    if (s.status == AddressBookAuthorizationStatus::NotDetermined) {
        s.waiting.push_back(std::move(completion));
        return;
    }
    const bool granted = s.status == AddressBookAuthorizationStatus::Authorized;
    const auto thread = s.thread;
    lock.unlock();
    complete(thread, std::move(completion), granted);
}

std::vector<std::shared_ptr<AddressBookPerson>> AddressBook::allPeople() const {
    // Asked on every call, so a handle created before the grant shows its people after it, and a
    // later denial hides them again.
    if (authorizationStatus() != AddressBookAuthorizationStatus::Authorized) return {};
    return people_;
}

long AddressBook::personCount() const { return static_cast<long>(allPeople().size()); }

void AddressBook::answerAccess(bool granted) {
    auto& s = access();
    std::unique_lock lock(s.mutex);
    s.status = granted ? AddressBookAuthorizationStatus::Authorized : AddressBookAuthorizationStatus::Denied;
    // Moved out under the same lock that sets the status, so that a second answer cannot complete
    // the same requests again.
    auto waiting = std::move(s.waiting);
    s.waiting.clear();
    const auto thread = s.thread;
    lock.unlock();
    for (auto& completion : waiting) complete(thread, std::move(completion), granted);
}

void AddressBook::setCompletionThread(CompletionThread thread) {
    auto& s = access();
    std::lock_guard lock(s.mutex);
    s.thread = thread;
}

int AddressBook::accessRequestCount() {
    auto& s = access();
    std::lock_guard lock(s.mutex);
    return s.requests;
}

}  // namespace services
