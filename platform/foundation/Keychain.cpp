#include "foundation/Keychain.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>

#include "foundation/AppHome.h"
#include "foundation/Crypto.h"

// File format: {"<service>": {"<account>": "<Base64 of the item's bytes>"}}. Every
// operation reads the file afresh, so two Keychain objects on one file always agree, as
// two processes asking the system's keychain would.

namespace foundation {

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::json;

// One lock for every keychain file: items are read, changed and written back whole.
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

Json load(const fs::path& file) {
    const auto text = readFile(file);
    if (!text) return Json::object();
    Json j = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
    return j.is_object() ? j : Json::object();
}

bool store(const fs::path& file, const Json& j) {
    std::error_code ec;
    if (file.has_parent_path()) {
        // A folder made here holds nothing but secrets: only the owner may list it. A
        // folder that already existed (a test's temporary folder) is left as it is.
        if (fs::create_directories(file.parent_path(), ec))
            fs::permissions(file.parent_path(), fs::perms::owner_all, fs::perm_options::replace,
                            ec);
    }
    return writeFileAtomically(file, j.dump(-1, ' ', false, Json::error_handler_t::replace), 0600);
}

}  // namespace

Keychain& Keychain::shared() {
    static Keychain instance(defaultFile());
    return instance;
}

void Keychain::setFile(const fs::path& file) {
    Keychain& k = shared();
    std::lock_guard lock(fileMutex());
    k.file_ = file.empty() ? defaultFile() : file;
}

Keychain::Keychain(fs::path file) : file_(std::move(file)) {}

std::optional<std::string> Keychain::item(std::string_view service,
                                          std::string_view account) const {
    std::lock_guard lock(fileMutex());
    const Json j = load(file_);
    const auto s = j.find(std::string(service));
    if (s == j.end() || !s->is_object()) return std::nullopt;
    const auto a = s->find(std::string(account));
    if (a == s->end() || !a->is_string()) return std::nullopt;
    return base64Decode(a->get_ref<const std::string&>());
}

bool Keychain::setItem(std::string_view service, std::string_view account, std::string_view data) {
    std::lock_guard lock(fileMutex());
    Json j = load(file_);
    Json& s = j[std::string(service)];
    if (!s.is_object()) s = Json::object();
    s[std::string(account)] = base64Encode(data);
    return store(file_, j);
}

bool Keychain::removeItem(std::string_view service, std::string_view account) {
    std::lock_guard lock(fileMutex());
    Json j = load(file_);
    const auto s = j.find(std::string(service));
    if (s == j.end() || !s->is_object() || !s->contains(std::string(account))) return false;
    s->erase(std::string(account));
    if (s->empty()) j.erase(s);
    return store(file_, j);
}

}  // namespace foundation
