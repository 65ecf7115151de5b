/*
 * Answers settings by name from the environment, then config.json, then the compiled defaults,
 * stopping at the first source that has the name. The named accessors go through get or lookup,
 * and lookup loads a snapshot of the first two sources on first use. Later calls read that
 * snapshot under a mutex, so changes to the environment or the file stay unseen until reload or
 * reset discards it.
 */
#include "foundation/Config.h"

#include <cctype>
#include <map>
#include <mutex>
#include <optional>

#include "foundation/AppHome.h"
#include "foundation/Bundle.h"
#include "foundation/Json.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"

extern char** environ;

namespace foundation {

namespace {

using StringMap = std::map<std::string, std::string, std::less<>>;

constexpr std::string_view kEnvPrefix = "TOLVANE_";

// Placeholders of the right form for every outside service: the real registrations are
// supplied per deployment through config.json or the environment.
const StringMap& defaults() {
    // "version" has no entry on purpose of the lookup order: lookup then finds nothing without an
    // override, and Config::version can go on to the bundle.
    static const StringMap values{
        {"serverBase", "http://api.tolvane.example/"},
        {"sharePageBase", "http://share.tolvane.example/"},
        {"channel", "elseiOS"},
        {"publicKeyPin", ""},
        {"analyticsKey", "0a1b2c3d4e5f60718293a4b5"},
        {"sharingKitKey", "1c2d3e4f5a6b"},
        {"sinaWeiboAppKey", "1234567890"},
        {"sinaWeiboAppSecret", "00112233445566778899aabbccddeeff"},
        {"tencentWeiboAppKey", "801234567"},
        {"tencentWeiboAppSecret", "ffeeddccbbaa99887766554433221100"},
        {"redirectUrl", "http://www.tolvane.example/"},
        {"qqAppId", "100000001"},
        {"wechatAppId", "wx0123456789abcdef"},
        {"partnerId", "6F9619FF-8B86-4011-B42D-00C04FC964FF"},
        {"wifiBoxGroupId", "tolvane-group"},
        {"wifiBoxPlatformId", "tolvane-ios"},
        {"appStoreBundleId", "cn.tolvane.client"},
    };
    return values;
}

struct Snapshot {
    // Keys keep the prefix, as in "TOLVANE_CHANNEL"; lookup turns a setting name into this form
    // with envName.
    StringMap env;   // by variable name
    StringMap file;  // by setting name
};

std::mutex& snapshotMutex() {
    static std::mutex m;
    return m;
}

// nullopt means the sources must be read at the next lookup.
std::optional<Snapshot>& snapshot() {
    static std::optional<Snapshot> s;
    return s;
}

Snapshot load() {
    Snapshot s;
    // The list ends with a null pointer, and environ itself may be null when the environment has
    // been cleared.
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry(*e);
        if (!entry.starts_with(kEnvPrefix)) continue;
        // Splits at the first "=", so "TOLVANE_CHANNEL=a=b" gives the value "a=b".
        const auto eq = entry.find('=');
        if (eq == std::string_view::npos) continue;
        s.env.emplace(std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1)));
    }
    if (const auto text = readFile(AppHome::root() / "config.json")) {
        const Value j = parseJson(*text);
        // Anything but a JSON object at the top adds no settings; inside it, entries of other
        // types than those below are passed over.
        if (const Dictionary* settings = j.asDictionary()) {
            for (const auto& [name, value] : *settings) {
                // A number or a boolean counts as its JSON text ("1104", "true"); a number
                // too large for a double (1e999) has none but "null".
                if (value.isString()) s.file.emplace(name, value.str());
                else if (value.isNumber()) s.file.emplace(name, toJson(value).value_or("null"));
            }
        }
    }
    return s;
}

// serverBase -> TOLVANE_SERVER_BASE. Names other than letters and digits have no
// variable.
std::optional<std::string> envName(std::string_view name) {
    std::string out(kEnvPrefix);
    for (std::size_t i = 0; i < name.size(); ++i) {
        // The character functions are undefined for negative values, which a plain char above 127
        // can be.
        const auto c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c)) return std::nullopt;
        // Each capital after the first character starts a word, so "baseURL" becomes
        // TOLVANE_BASE_U_R_L, while "Channel" gets no second underscore after the prefix.
        if (std::isupper(c) && i > 0) out.push_back('_');
        out.push_back(static_cast<char>(std::toupper(c)));
    }
    return out;
}

void forgetSnapshot() {
    std::lock_guard lock(snapshotMutex());
    snapshot().reset();
}

// Returns a copy, because the snapshot may be dropped as soon as the lock is released. With
// withDefaults false, only the environment and the file count.
std::optional<std::string> lookup(std::string_view name, bool withDefaults = true) {
    static std::once_flag registered;
    // Registered once and before the lock is taken, so registerTestReset never runs with
    // snapshotMutex held.
    std::call_once(registered, [] { registerTestReset(forgetSnapshot); });
    std::lock_guard lock(snapshotMutex());
    // Loading under the lock makes threads that race on first use share one read. load must not
    // call back into lookup, as the mutex is not recursive.
    if (!snapshot()) snapshot() = load();
    const Snapshot& s = *snapshot();
    // A name without a variable form, such as "a.b", can still come from the file or the defaults.
    if (const auto var = envName(name)) {
        if (const auto it = s.env.find(*var); it != s.env.end()) return it->second;
    }
    if (const auto it = s.file.find(name); it != s.file.end()) return it->second;
    if (!withDefaults) return std::nullopt;
    if (const auto it = defaults().find(name); it != defaults().end()) return it->second;
    return std::nullopt;
}

// An empty setting stays empty instead of turning into "/".
std::string withTrailingSlash(std::string s) {
    if (!s.empty() && s.back() != '/') s.push_back('/');
    return s;
}

}  // namespace

bool Config::isSet(std::string_view name) { return lookup(name, false).has_value(); }

std::string Config::get(std::string_view name) {
    // Sends the generic getter through the same bundle fallback as the accessor.
    if (name == "version") return version();
    return lookup(name).value_or(std::string());
}

std::string Config::serverBase() { return withTrailingSlash(get("serverBase")); }
std::string Config::sharePageBase() { return withTrailingSlash(get("sharePageBase")); }
std::string Config::channel() { return get("channel"); }

std::string Config::version() {
    // Uses lookup rather than get, since get("version") calls this method and would recurse
    // without end. An override is returned even when it is empty.
    if (auto v = lookup("version")) return *v;
    std::string bundled = Bundle::shortVersion();
    return bundled.empty() ? std::string("1.0") : bundled;
}

std::string Config::publicKeyPin() { return get("publicKeyPin"); }
std::string Config::analyticsKey() { return get("analyticsKey"); }
std::string Config::sharingKitKey() { return get("sharingKitKey"); }
std::string Config::sinaWeiboAppKey() { return get("sinaWeiboAppKey"); }
std::string Config::sinaWeiboAppSecret() { return get("sinaWeiboAppSecret"); }
std::string Config::tencentWeiboAppKey() { return get("tencentWeiboAppKey"); }
std::string Config::tencentWeiboAppSecret() { return get("tencentWeiboAppSecret"); }
std::string Config::redirectUrl() { return get("redirectUrl"); }
std::string Config::qqAppId() { return get("qqAppId"); }
std::string Config::wechatAppId() { return get("wechatAppId"); }
std::string Config::partnerId() { return get("partnerId"); }
std::string Config::wifiBoxGroupId() { return get("wifiBoxGroupId"); }
std::string Config::wifiBoxPlatformId() { return get("wifiBoxPlatformId"); }
std::string Config::appStoreBundleId() { return get("appStoreBundleId"); }

void Config::reset() { forgetSnapshot(); }
void Config::reload() { forgetSnapshot(); }

}  // namespace foundation
