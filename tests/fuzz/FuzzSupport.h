#pragma once
// Shared by the fuzz targets: every reader of a Value run over a whole tree, and a
// private folder for targets whose input is a file.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/Strings.h"
#include "foundation/Value.h"

namespace fuzz {

// Runs the readers the screens use on every node (they must never crash or throw).
inline void readEverything(const foundation::Value& v, int depth = 0) {
    (void)v.description();
    (void)v.integerValue();
    (void)v.boolValue();
    (void)v.doubleValue();
    (void)v.length();
    (void)v.stringValue();
    (void)v.isEqualToString("00000");
    (void)v["code"];
    (void)v[std::size_t(0)];
    if (v.isString()) {
        const std::string& s = v.str();
        (void)foundation::utf16Prefix(s, 3);
        (void)foundation::utf16Substring(s, 1, 2);
    }
    if (depth > 80) return;  // the parsers cap nesting far below this
    if (const auto* items = v.asArray())
        for (const auto& item : *items) readEverything(item, depth + 1);
    if (const auto* members = v.asDictionary())
        for (const auto& [key, item] : *members) readEverything(item, depth + 1);
}

// True when the value equals itself all through: a NaN somewhere inside never does, so
// comparisons of round trips skip those. Containers are looked into, since comparing one
// with itself answers equal at once, NaN or not, while its copy read back does not.
inline bool selfEqual(const foundation::Value& v, int depth = 0) {
    if (depth > 80) return true;  // the parsers cap nesting far below this
    if (const auto* items = v.asArray()) {
        for (const auto& item : *items)
            if (!selfEqual(item, depth + 1)) return false;
        return true;
    }
    if (const auto* members = v.asDictionary()) {
        for (const auto& [key, item] : *members)
            if (!selfEqual(item, depth + 1)) return false;
        return true;
    }
    return v == v;
}

// A folder of this process's own, made once and removed at exit.
inline const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "tolvane-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratchFolder(), ec);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

}  // namespace fuzz
