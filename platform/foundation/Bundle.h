#pragma once
// The app's main bundle: the resources/ folder read by name. Its root is
// $TOLVANE_RESOURCES, else the folder compiled in (TOLVANE_RESOURCES_DIR).
//
// Resources are found by file name anywhere below the root (sub-folders only organise
// them; a name is unique in the bundle). Names are plain file names: a name with "/",
// ".." or NUL finds nothing, so no caller can read outside the bundle. The bundle does not
// change under the running app: its files are listed once, and a listed file is answered
// from the list; a name not in it is looked for at the top, where a file may come later.
//
// Files read here: Info.json (a flat JSON object of Info values such as
// "CFBundleShortVersionString") and <table>.json strings tables (a flat JSON object
// key -> text; the default table is "Localizable").

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/ValueDecl.h"

namespace foundation {
namespace test {
struct BundleAccess;
}

class Bundle {
  public:
    struct ImageResource {
        std::filesystem::path path;
        double scale = 1;  // 2 for an "@2x" file
    };

    static std::filesystem::path resourcesRoot();

    // The file "name.type" (or "name" when type is empty), nullopt when there is none.
    static std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view type);

    // An image by name, with or without ".png" (another extension is kept as given), for a
    // screen of the given scale: on a 2x screen "name@2x.png" (scale 2) is preferred over
    // "name.png" (scale 1), on a 1x screen the other way round; the other file stands in
    // when the preferred one is missing. A name that already ends in "@2x" finds only
    // that file.
    static std::optional<ImageResource> imageResource(std::string_view name, double screenScale = 2);

    // The text of `key` in the strings table `table` (empty: "Localizable"). A key that
    // is missing answers `value`, or the key itself when `value` is empty.
    static std::string localizedString(std::string_view key, std::string_view value = {}, std::string_view table = {});

    // An Info value ("CFBundleShortVersionString", "CFBundleVersion",
    // "CFBundleIdentifier", ...); nil when missing.
    static Value objectForInfoDictionaryKey(std::string_view key);
    static std::string shortVersion();  // CFBundleShortVersionString
    static std::string version();       // CFBundleVersion
    static std::string identifier();    // CFBundleIdentifier

  private:
    friend struct test::BundleAccess;
    // Reads resources from another folder. Empty: back to the normal root.
    static void setRoot(const std::filesystem::path& root);
};

}  // namespace foundation
