/*
 * Saves bytes into a folder that backup tools are told to skip. saveToPath checks the name,
 * creates the folder if needed, marks it, and writes the data last, so a refused mark leaves no
 * data file behind. Which mark is used depends on the device's system version, and for the newer
 * mark also on whether the item is a folder or a plain file.
 */
#include <sys/xattr.h>

#include <string>
#include <system_error>

#include "ext/NSAdditions/NSData+skipBackup.h"
#include "foundation/AppHome.h"
#include "ui/Device.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCacheDirTagName = "CACHEDIR.TAG";
constexpr std::string_view kCacheDirTag =
    "Signature: 8a477f597d28d172789f06886806bc55\n"
    "# This folder is excluded from backups.\n";

bool hasCacheDirTag(const fs::path& folder) {
    auto text = foundation::readFile(folder / kCacheDirTagName);
    return text && text->starts_with("Signature: 8a477f597d28d172789f06886806bc55");
}

bool markExcluded(const fs::path& item, const fs::file_status& status) {
    if (fs::is_directory(status)) {
        // A tag that already carries the signature is kept, so repeated saves into one folder do
        // not rewrite it. A file of that name without the signature is replaced.
        if (hasCacheDirTag(item)) return true;
        return foundation::writeFileAtomically(item / kCacheDirTagName, kCacheDirTag);
    }
    static constexpr char kNo[] = "false";
    // The size less one drops the terminating NUL, so the stored value is the five bytes of
    // "false". Flags of 0 create the attribute or replace an existing one.
    return setxattr(item.c_str(), "user.xdg.robots.backup", kNo, sizeof kNo - 1, 0) == 0;
}

bool markOlderAttribute(const fs::path& item) {
    const std::uint8_t one = 1;
    return setxattr(item.c_str(), "user.com.apple.MobileBackup", &one, 1, 0) == 0;
}

bool writeFile(const fs::path& path, std::span<const std::uint8_t> data, bool atomically) {
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    if (atomically) return foundation::writeFileAtomically(path, bytes);
    return foundation::writeFile(path, bytes);
}

}  // namespace

bool addSkipBackupAttributeToItemAtURL(const fs::path& item) {
    std::error_code ec;
    const fs::file_status status = fs::status(item, ec);
    if (ec || !fs::exists(status)) return false;
    const auto& device = ui::Device::current();
    if (device.systemVersionAtLeast("5.1")) return markExcluded(item, status);
    if (ui::Device::compareVersions(device.systemVersion(), "5.0.1") == 0) return markOlderAttribute(item);
    return false;
}

bool saveToPath(std::span<const std::uint8_t> data, const fs::path& folder, std::string_view fileName,
                bool atomically) {
    // The name comes from callers that may pass outside text: it must stay a plain name
    // inside the folder.
    if (!foundation::AppHome::isSafeFileName(fileName) || folder.empty()) return false;
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as present and no directory
    // is created for it. The marking step does follow the link and then fails on the missing
    // target.
    if (!fs::exists(fs::symlink_status(folder, ec))) {
        if (!foundation::createPrivateDirectories(folder)) return false;
    }
    if (!addSkipBackupAttributeToItemAtURL(folder)) {
        // Systems up to 5.0 have no mark to set, so false is the normal answer there and the save
        // goes on. On 5.0.1 a false stops it.
        const bool olderSystem = ui::Device::compareVersions(ui::Device::current().systemVersion(), "5.0") <= 0;
        if (!olderSystem) return false;
    }
    return writeFile(folder / fs::path(std::string(fileName)), data, atomically);
}
