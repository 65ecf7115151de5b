/*
 * Resolves resources by bare file name below one root folder, and builds image choice, localized
 * texts and Info values on top of that lookup. Lookups go through findFile, which lists the folder
 * tree on first use and then answers from a process-wide cache tied to the current root. One
 * non-recursive mutex guards both the cache and the root override. Code here therefore calls
 * resourcesRoot and findFile, which lock it themselves, before taking the lock for its own cache
 * work. A missing file, or JSON that is not an object, acts as an empty one.
 */
#include "foundation/Bundle.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "foundation/AppHome.h"
#include "foundation/Json.h"
#include "foundation/Value.h"

#ifndef TOLVANE_RESOURCES_DIR
#define TOLVANE_RESOURCES_DIR "resources"
#endif

namespace foundation {

namespace fs = std::filesystem;

namespace {

// What has been read from one root. Rebuilt whenever the root changes.
struct Cache {
    fs::path root;
    // Set before the walk starts, so a missing or partly readable root is not walked again on each
    // lookup.
    bool indexed = false;
    std::map<std::string, fs::path, std::less<>> files;  // file name -> path
    // Table name -> key -> text. A table without a file is stored empty, so its presence here
    // means "already tried".
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> tables;
    // nullopt means not read yet; an empty dictionary means read, with nothing usable in it.
    std::optional<Dictionary> info;
};

std::mutex& cacheMutex() {
    static std::mutex m;
    return m;
}

Cache& cache() {
    static Cache c;
    return c;
}

fs::path& bundleRootOverride() {
    static fs::path p;
    return p;
}

// Callers hold cacheMutex().
Cache& cacheFor(const fs::path& root) {
    // The cache object is reassigned in place, so a root change drops index, tables and Info
    // together and none can outlive the root it came from.
    Cache& c = cache();
    if (c.root != root) {
        c = Cache{};
        c.root = root;
    }
    return c;
}

void buildIndex(Cache& c) {
    if (c.indexed) return;
    c.indexed = true;
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(c.root, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        // A separate error code: an entry whose type cannot be read is skipped, while an error in
        // ec ends the walk and keeps what was found so far.
        std::error_code typeEc;
        if (it->is_regular_file(typeEc)) found.push_back(it->path());
    }
    // A name found twice resolves the same way on every machine: the shallower file, then
    // the first in path order.
    std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
        // Counts path components: "res/a.png" has 2 and "res/x/a.png" has 3, so the first sorts
        // ahead.
        const auto da = std::distance(a.begin(), a.end());
        const auto db = std::distance(b.begin(), b.end());
        return da != db ? da < db : a < b;
    });
    // emplace keeps the first path for a name, which is what makes the sort order decide between
    // duplicates.
    for (const fs::path& p : found) c.files.emplace(p.filename().string(), p);
}

std::optional<fs::path> findFile(std::string_view fileName) {
    if (!AppHome::isSafeFileName(fileName)) return std::nullopt;
    // Must come before the lock, because resourcesRoot takes the same mutex.
    const fs::path root = Bundle::resourcesRoot();
    std::lock_guard lock(cacheMutex());
    Cache& c = cacheFor(root);
    buildIndex(c);
    // The bundle is the app's own read-only resources: a file the index found stays where it
    // was while the app runs, so a hit is trusted without a look at the disk.
    if (const auto it = c.files.find(fileName); it != c.files.end()) return it->second;
    // A file added at the top after the index was built.
    const fs::path direct = root / std::string(fileName);
    std::error_code ec;
    // Only a hit is remembered; a miss is checked on disk again at the next call.
    if (fs::is_regular_file(direct, ec)) {
        c.files.insert_or_assign(std::string(fileName), direct);
        return direct;
    }
    return std::nullopt;
}

Dictionary readJsonObject(const std::optional<fs::path>& path) {
    if (!path) return {};
    const auto text = readFile(*path);
    if (!text) return {};
    Value j = parseJson(*text);
    if (!j.isDictionary()) return {};
    return std::move(j.mutableDictionary());
}

}  // namespace

// The override wins, then the environment, where a set but empty variable counts as unset, then
// the compiled folder. The answer is worked out anew on each call, and cacheFor notices when it
// changes.
fs::path Bundle::resourcesRoot() {
    {
        std::lock_guard lock(cacheMutex());
        if (!bundleRootOverride().empty()) return bundleRootOverride();
    }
    if (const char* env = std::getenv("TOLVANE_RESOURCES"); env && *env) return env;
    return TOLVANE_RESOURCES_DIR;
}

void Bundle::setRoot(const fs::path& root) {
    std::lock_guard lock(cacheMutex());
    bundleRootOverride() = root;
    cache() = Cache{};
}

std::optional<fs::path> Bundle::pathForResource(std::string_view name, std::string_view type) {
    // "json" and ".json" mean the same type; a lone "." becomes empty and the name is used as it
    // stands.
    if (type.starts_with('.')) type.remove_prefix(1);
    if (type.empty()) return findFile(name);
    std::string fileName(name);
    fileName.push_back('.');
    fileName.append(type);
    return findFile(fileName);
}

std::optional<Bundle::ImageResource> Bundle::imageResource(std::string_view name, double screenScale) {
    std::string_view base = name;
    std::string_view ext = "png";
    // Splits at the last dot: "photo.jpg" gives "photo" and "jpg", "logo" keeps "png". A dot in
    // first place is part of the name, not the start of an extension.
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos && dot > 0) {
        base = name.substr(0, dot);
        ext = name.substr(dot + 1);
    }
    if (base.empty() || ext.empty()) return std::nullopt;
    auto join = [&](std::string_view stem) {
        std::string s(stem);
        s.push_back('.');
        s.append(ext);
        return s;
    };
    if (base.ends_with("@2x")) {
        if (auto p = findFile(join(base))) return ImageResource{*p, 2};
        return std::nullopt;
    }
    // Anything from 1.5 up draws @2x pixels one to one or nearly; below, @1x does.
    const bool doubleFirst = screenScale >= 1.5;
    auto twice = [&]() -> std::optional<ImageResource> {
        if (auto p = findFile(join(std::string(base) + "@2x"))) return ImageResource{*p, 2};
        return std::nullopt;
    };
    auto once = [&]() -> std::optional<ImageResource> {
        if (auto p = findFile(join(base))) return ImageResource{*p, 1};
        return std::nullopt;
    };
    if (auto first = doubleFirst ? twice() : once()) return first;
    return doubleFirst ? once() : twice();
}

std::string Bundle::localizedString(std::string_view key, std::string_view value, std::string_view table) {
    if (table.empty()) table = "Localizable";
    std::optional<std::string> found;
    const bool safeTable = AppHome::isSafeFileName(table);
    // Resolved before the lock below, since findFile locks the same mutex.
    const auto path = safeTable ? findFile(std::string(table) + ".json") : std::nullopt;
    {
        const fs::path root = resourcesRoot();
        std::lock_guard lock(cacheMutex());
        Cache& c = cacheFor(root);
        auto it = c.tables.find(table);
        if (it == c.tables.end()) {
            std::map<std::string, std::string, std::less<>> strings;
            if (safeTable) {
                for (auto& [k, v] : readJsonObject(path)) {
                    if (v.isString()) strings.emplace(k, v.str());
                }
            }
            it = c.tables.emplace(std::string(table), std::move(strings)).first;
        }
        // The text is copied while the lock is held, as a root change may drop the table
        // afterwards.
        if (const auto s = it->second.find(key); s != it->second.end()) found = s->second;
    }
    // A key present with an empty text answers that empty text; the fallbacks serve absent keys
    // and entries that are not strings.
    if (found) return *found;
    return std::string(value.empty() ? key : value);
}

Value Bundle::objectForInfoDictionaryKey(std::string_view key) {
    const auto path = findFile("Info.json");
    const fs::path root = resourcesRoot();
    std::lock_guard lock(cacheMutex());
    Cache& c = cacheFor(root);
    if (!c.info) {
        Dictionary info;
        // Texts, numbers and booleans; nested arrays and objects are left out.
        for (auto& [k, v] : readJsonObject(path)) {
            if (v.isString() || v.isNumber()) info.emplace(k, std::move(v));
        }
        c.info = std::move(info);
    }
    const auto it = c.info->find(key);
    return it == c.info->end() ? Value() : it->second;
}

namespace {

// Turns a missing value into "", which Config::version relies on to notice that the bundle has no
// version.
std::string infoText(std::string_view key) {
    const Value v = Bundle::objectForInfoDictionaryKey(key);
    return v.isNil() ? std::string() : v.description();
}

}  // namespace

std::string Bundle::shortVersion() { return infoText("CFBundleShortVersionString"); }

std::string Bundle::version() { return infoText("CFBundleVersion"); }

std::string Bundle::identifier() { return infoText("CFBundleIdentifier"); }

}  // namespace foundation
