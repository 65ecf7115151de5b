/*
 * Runs work on a background queue with its result handed to the main loop, and creates, finds and
 * deletes items in the documents folder. Plain names are checked by AppHome, while full paths to
 * be written or deleted go through isInsideDocuments. The file-creating methods all end in
 * createFileAtPath, which checks the final path, clears what is there and writes. File system
 * errors are collected in error codes and come back as false or nullopt.
 */
#include "core/QVOperation.h"

#include <fmt/format.h>

#include <system_error>

#include "foundation/AppHome.h"
#include "foundation/Crypto.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"

namespace fs = std::filesystem;
using foundation::AppHome;
using foundation::Value;

namespace {

// Seconds between 1970 and the platform's reference date, 1 January 2001 UTC.
constexpr double kReferenceDateOffset = 978307200.0;

// A full path handed in by a caller must name something inside the documents folder.
bool isInsideDocuments(const fs::path& path) {
    if (path.empty()) return false;
    const fs::path docs = AppHome::documents().lexically_normal();
    const fs::path p = path.lexically_normal();
    // This walks the path as given, because the normalized one has its ".." parts folded away:
    // docs/a/../b would pass as docs/b but is refused here.
    for (const auto& part : path)
        if (part == "..") return false;
    // With documents at /d, the path /d/a/b gives a/b and passes. /d itself gives "." and is
    // refused, so the folder as a whole cannot be deleted or replaced; /e gives ../e and is
    // refused too.
    auto rel = p.lexically_relative(docs);
    return !rel.empty() && rel != "." && *rel.begin() != "..";
}

std::optional<fs::path> writeIn(std::string_view folder, std::string_view fileName, std::string_view data) {
    if (fileName.empty()) return std::nullopt;
    fs::path path;
    if (folder.empty()) {
        auto p = AppHome::documentPath(fileName);
        if (!p) return std::nullopt;
        path = *p;
    } else {
        auto dir = AppHome::documentPath(folder);
        // The file name needs its own check because the join below does none, and an absolute name
        // on its right side would replace the folder altogether.
        if (!dir || !AppHome::isSafeFileName(fileName)) return std::nullopt;
        path = *dir / fs::path(std::string(fileName));
    }
    if (!QVOperation::createFileAtPath(path, data)) return std::nullopt;
    return path;
}

// The result is a view, not a copy, and is valid only while the bytes live. It carries its length,
// so zero bytes in the data do not cut it short.
std::string_view asText(const foundation::Bytes& data) {
    return {reinterpret_cast<const char*>(data.data()), data.size()};
}

}  // namespace

void QVOperation::startDispatch(std::function<Value()> work, std::function<void(Value)> completion) {
    if (!work || !completion) return;
    // The lambda is mutable so that the captured completion can be moved on to the main loop; in a
    // const one std::move would copy it.
    foundation::dispatchAsyncGlobal([work = std::move(work), completion = std::move(completion)]() mutable {
        Value result = work();
        foundation::dispatchAsyncMain(
            [completion = std::move(completion), result = std::move(result)] { completion(result); });
    });
}

std::optional<fs::path> QVOperation::createFileDirectoryInDocumentsWithFileName(std::string_view name) {
    auto path = AppHome::documentPath(name);
    if (!path) return std::nullopt;
    std::error_code ec;
    // symlink_status looks at the item itself, so a link whose target is gone still counts as
    // present. A plain file of that name is answered as well, not just a folder.
    if (fs::exists(fs::symlink_status(*path, ec))) return path;
    if (!foundation::createPrivateDirectories(*path)) return std::nullopt;
    return path;
}

std::optional<fs::path> QVOperation::getFilePathInDocumentsWithFileName(std::string_view name) {
    return AppHome::documentPath(name);
}

bool QVOperation::isFileExistsInDocuments(std::string_view name) {
    auto path = AppHome::documentPath(name);
    return path && isFileExistsWithPath(*path);
}

bool QVOperation::isFileExistsWithPath(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

bool QVOperation::deleteFileInDocumentsWithFilePath(const fs::path& path) {
    if (!isInsideDocuments(path)) return false;
    if (!isFileExistsWithPath(path)) return true;
    std::error_code ec;
    // This takes a folder together with its contents.
    fs::remove_all(path, ec);
    return !ec;
}

bool QVOperation::createFileAtPath(const fs::path& path, std::string_view data) {
    if (!isInsideDocuments(path)) return false;
    std::error_code ec;
    if (isFileExistsWithPath(path)) {
        fs::remove_all(path, ec);
        if (ec) return false;
    }
    return foundation::writeFileAtomically(path, data);
}

bool QVOperation::createFileAtPath(const fs::path& path, const foundation::Bytes& data) {
    return createFileAtPath(path, asText(data));
}

std::optional<fs::path> QVOperation::createFileInDocumentsDirectoryPath(std::string_view folder,
                                                                        std::string_view fileName,
                                                                        std::string_view data) {
    return writeIn(folder, fileName, data);
}

std::optional<fs::path> QVOperation::createFileInDocumentsDirectoryPath(std::string_view folder,
                                                                        std::string_view fileName,
                                                                        const foundation::Bytes& data) {
    return writeIn(folder, fileName, asText(data));
}

std::string QVOperation::createUniqueName() {
    const double seconds = foundation::RunLoop::main().wallTime() - kReferenceDateOffset;
    // The format prints six decimals, so dropping the point leaves microseconds: 700000000.25
    // becomes "700000000.250000" and then "700000000250000".
    std::string text = fmt::format("{:f}", seconds);
    std::erase(text, '.');
    return text;
}

// Text without a NUL is hashed whole, since find then gives npos and substr keeps everything.
std::string QVOperation::md5(std::string_view text) {
    // The digest covers the text as a C string: up to its first NUL.
    return foundation::md5Hex(text.substr(0, text.find('\0')));
}
