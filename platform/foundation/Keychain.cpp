#include "foundation/Keychain.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <set>

#include "foundation/AppHome.h"
#include "foundation/Crypto.h"
#include "foundation/Json.h"
#include "foundation/Value.h"

// File format: {"<service>": {"<account>": "<Base64 of the item's bytes>"}}. The session's
// token is read for every request the app sends: reading and parsing the file each time
// cost every request an open, a read and a close. The items stay in memory instead, one
// copy per file for the whole process, so two Keychain objects on one file always agree.
// A Keychain made anew reads the file again (as a process starting would).

namespace foundation {

namespace fs = std::filesystem;

namespace {

// One lock for every keychain file and the items kept of it: items are read, changed and
// written back whole.
std::mutex& fileMutex() {
    static std::mutex m;
    return m;
}

fs::path defaultFile() {
    if (const char* env = std::getenv("TOLVANE_KEYCHAIN"); env && *env) return env;
    fs::path home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    } else {
        home = fs::temp_directory_path();
    }
    return home / ".local" / "share" / "tolvane-keychain" / "keychain.json";
}

// The file's top-level object; a missing or damaged file is an empty one. What a killed
// write left beside the file (old tokens among it) goes first, on the process's first look
// at the file: only a killed process leaves such copies, and listing the folder on every
// read would cost each request a directory scan for its token. Called under fileMutex().
Dictionary load(const fs::path& file) {
    static std::set<fs::path> swept;
    if (swept.insert(file).second) removeStaleTempFiles(file);
    const auto text = readFile(file);
    if (!text) return {};
    Value j = parseJson(*text);
    if (!j.isDictionary()) return {};
    return std::move(j.mutableDictionary());
}

bool store(const fs::path& file, const Dictionary& items) {
    // What was read from the file, plus Base64 texts, always has a JSON form.
    const auto text = toJson(Value(items));
    if (!text) return false;
    // A folder made here holds nothing but secrets: only the owner may list it. A folder
    // that already existed (a test's temporary folder) is left as it is.
    if (file.has_parent_path()) createPrivateDirectories(file.parent_path());
    return writeFileAtomically(file, *text, 0600);
}

}  // namespace

// The items of one file as the file holds them. `current` is false when the file may hold
// something else (a write of it failed part way): the next look reads the file again.
struct Keychain::Kept {
    Dictionary items;
    bool current = false;
};

// Called under fileMutex().
Keychain::Kept& Keychain::kept() const {
    if (!kept_ || !kept_->current) {
        // Nodes of a map stay where they are, so objects can hold on to their entry.
        static std::map<fs::path, Kept> files;
        Kept& k = files[file_];
        k.items = load(file_);
        k.current = true;
        kept_ = &k;
    }
    return *kept_;
}

Keychain& Keychain::shared() {
    static Keychain instance(defaultFile());
    return instance;
}

void Keychain::setFile(const fs::path& file) {
    Keychain& k = shared();
    std::lock_guard lock(fileMutex());
    k.file_ = file.empty() ? defaultFile() : file;
    k.kept_ = nullptr;
}

Keychain::Keychain(fs::path file) : file_(std::move(file)) {}

std::optional<std::string> Keychain::item(std::string_view service, std::string_view account) const {
    std::lock_guard lock(fileMutex());
    const Dictionary& items = kept().items;
    const auto s = items.find(service);
    if (s == items.end() || !s->second.isDictionary()) return std::nullopt;
    const Value& a = s->second[account];
    if (!a.isString()) return std::nullopt;
    return base64Decode(a.str());
}

bool Keychain::setItem(std::string_view service, std::string_view account, std::string_view data) {
    std::lock_guard lock(fileMutex());
    Kept& k = kept();
    Value& s = k.items[std::string(service)];
    if (!s.isDictionary()) s = Value(Dictionary{});
    s.mutableDictionary().insert_or_assign(std::string(account), Value(base64Encode(data)));
    return stored(k);
}

std::size_t Keychain::removeStaleTempFiles() {
    std::lock_guard lock(fileMutex());
    return foundation::removeStaleTempFiles(file_);
}

bool Keychain::removeItem(std::string_view service, std::string_view account) {
    std::lock_guard lock(fileMutex());
    Kept& k = kept();
    Dictionary& items = k.items;
    const auto s = items.find(service);
    if (s == items.end() || !s->second.isDictionary()) return false;
    Dictionary& accounts = s->second.mutableDictionary();
    const auto a = accounts.find(account);
    if (a == accounts.end()) return false;
    accounts.erase(a);
    if (accounts.empty()) items.erase(s);
    return stored(k);
}

bool Keychain::stored(Kept& k) const {
    if (store(file_, k.items)) return true;
    // The change lives in memory only: what the file holds is read again when next asked.
    k.current = false;
    return false;
}

}  // namespace foundation
