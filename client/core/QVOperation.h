#pragma once
// Small jobs of the core layer: work off the main loop with the result handed back on it,
// and files in the documents folder. Names handed in are plain file names: one with "/",
// "..", or a NUL byte is refused, and full paths must lie inside the documents folder, so
// no caller reaches outside it.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/ValueDecl.h"

class QVOperation {
  public:
    // Runs `work` on the global background queue and then `completion` with its result on
    // the main loop; returns at once. Nothing runs unless both are given.
    static void startDispatch(std::function<foundation::Value()> work,
                              std::function<void(foundation::Value)> completion);

    // Makes documents/name (unless something is there already) and answers its path; nullopt
    // when the name is refused or the folder cannot be made.
    static std::optional<std::filesystem::path> createFileDirectoryInDocumentsWithFileName(std::string_view name);
    // documents/name; nullopt for a refused name.
    static std::optional<std::filesystem::path> getFilePathInDocumentsWithFileName(std::string_view name);
    static bool isFileExistsInDocuments(std::string_view name);
    static bool isFileExistsWithPath(const std::filesystem::path& path);
    // Removes the item at a path inside the documents folder; true when nothing was there.
    static bool deleteFileInDocumentsWithFilePath(const std::filesystem::path& path);
    // Replaces whatever is at a path inside the documents folder with a new file.
    static bool createFileAtPath(const std::filesystem::path& path, std::string_view data);
    static bool createFileAtPath(const std::filesystem::path& path, const foundation::Bytes& data);
    // documents/folder/fileName, or documents/fileName when the folder is empty; the folder
    // must exist. The path of the written file, or nullopt.
    static std::optional<std::filesystem::path> createFileInDocumentsDirectoryPath(std::string_view folder,
                                                                                   std::string_view fileName,
                                                                                   std::string_view data);
    static std::optional<std::filesystem::path> createFileInDocumentsDirectoryPath(std::string_view folder,
                                                                                   std::string_view fileName,
                                                                                   const foundation::Bytes& data);
    // Microseconds since 1 January 2001 (UTC) as digits: the "%f" text of the seconds
    // without its decimal point.
    static std::string createUniqueName();
    // MD5 of the text's UTF-8 bytes up to its first NUL, 32 lower-case hex digits.
    static std::string md5(std::string_view text);
};
