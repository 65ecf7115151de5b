// Background work handed back to the main loop, and files kept inside the documents
// folder whatever names and paths callers pass.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/QVOperation.h"
#include "foundation/AppHome.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "tests/support/TestFixture.h"

namespace {

namespace fs = std::filesystem;
using foundation::AppHome;
using foundation::Value;

class QVOperationTest : public tolvane::test::TolvaneTest {
  protected:
    QVOperationTest() { fs::create_directories(AppHome::documents()); }
    static fs::path docs() { return AppHome::documents(); }
    static std::string read(const fs::path& p) { return foundation::readFile(p).value_or("<missing>"); }
};

TEST_F(QVOperationTest, StartDispatchRunsWorkInTheBackgroundAndAnswersOnTheMainLoop) {
    std::optional<Value> result;
    bool worked = false;
    QVOperation::startDispatch(
        [&] {
            worked = true;
            return Value("done");
        },
        [&](Value v) { result = v; });
    EXPECT_FALSE(worked);
    foundation::BackgroundQueue::runPending();
    EXPECT_TRUE(worked);
    EXPECT_FALSE(result);  // waits for the main loop
    foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(result, Value("done"));

    // Both blocks are needed, or nothing is queued.
    QVOperation::startDispatch(nullptr, [](Value) {});
    QVOperation::startDispatch([] { return Value(); }, nullptr);
    EXPECT_EQ(foundation::BackgroundQueue::pendingCount(), 0u);
}

TEST_F(QVOperationTest, UnsafeNamesAndOutsidePathsAreRefused) {
    std::ofstream(tempDir() / "victim") << "keep";
    const std::string unsafe[] = {
        "", ".", "..", "../victim", "a/b", "/etc/passwd", std::string("a\0b", 3), "..\\..", "sub/../../victim"};
    for (const auto& name : unsafe) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(QVOperation::getFilePathInDocumentsWithFileName(name));
        EXPECT_FALSE(QVOperation::isFileExistsInDocuments(name));
        EXPECT_FALSE(QVOperation::createFileDirectoryInDocumentsWithFileName(name));
        EXPECT_FALSE(QVOperation::createFileInDocumentsDirectoryPath("", name, "x"));
        if (!name.empty()) {
            EXPECT_FALSE(QVOperation::createFileInDocumentsDirectoryPath(name, "f.txt", "x"));
        }
    }
    // Full paths must lie inside the documents folder.
    const fs::path outside[] = {tempDir() / "victim", docs() / ".." / ".." / "victim", docs(), "/tmp",
                                fs::path("relative.txt")};
    for (const auto& path : outside) {
        SCOPED_TRACE(path.string());
        EXPECT_FALSE(QVOperation::createFileAtPath(path, "overwritten"));
        EXPECT_FALSE(QVOperation::deleteFileInDocumentsWithFilePath(path));
    }
    EXPECT_EQ(read(tempDir() / "victim"), "keep");
    EXPECT_TRUE(fs::is_directory(docs()));
    // Nothing appeared beside the app home.
    for (const auto& e : fs::directory_iterator(tempDir())) {
        const auto name = e.path().filename().string();
        EXPECT_TRUE(name == "home" || name == "keychain" || name == "victim") << name;
    }
}

TEST_F(QVOperationTest, DocumentFilesAndFolders) {
    // A file directly in the documents folder, replaced by a second write.
    auto a = QVOperation::createFileInDocumentsDirectoryPath("", "a.txt", "one");
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, docs() / "a.txt");
    EXPECT_EQ(QVOperation::createFileInDocumentsDirectoryPath("", "a.txt", "two"), a);
    EXPECT_EQ(read(*a), "two");
    EXPECT_TRUE(QVOperation::isFileExistsInDocuments("a.txt"));
    EXPECT_EQ(QVOperation::getFilePathInDocumentsWithFileName("a.txt"), a);

    // A folder must exist before files go into it; making it again leaves it alone.
    EXPECT_FALSE(QVOperation::createFileInDocumentsDirectoryPath("sub", "b.txt", "x"));
    auto sub = QVOperation::createFileDirectoryInDocumentsWithFileName("sub");
    ASSERT_TRUE(sub);
    auto b = QVOperation::createFileInDocumentsDirectoryPath("sub", "b.txt", foundation::Bytes{'h', 'i'});
    ASSERT_TRUE(b);
    EXPECT_EQ(*b, docs() / "sub" / "b.txt");
    EXPECT_EQ(QVOperation::createFileDirectoryInDocumentsWithFileName("sub"), sub);
    EXPECT_EQ(read(*b), "hi");

    // An item in the way is replaced; deleting what is not there succeeds.
    EXPECT_TRUE(QVOperation::createFileAtPath(*sub, "flat"));
    EXPECT_EQ(read(*sub), "flat");
    EXPECT_TRUE(QVOperation::deleteFileInDocumentsWithFilePath(*a));
    EXPECT_FALSE(QVOperation::isFileExistsWithPath(*a));
    EXPECT_TRUE(QVOperation::deleteFileInDocumentsWithFilePath(*a));
}

TEST_F(QVOperationTest, Md5AndUniqueNames) {
    struct Case {
        std::string text;
        const char* hex;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {std::string("abc\0def", 7), "900150983cd24fb0d6963f7d28e17f72"},  // up to the first NUL
        {"中文", "a7bac2239fcdcb3a067903d8077c4a07"},
        {"10086@2x", "882a93f6ce064bf3432c8242e543ab8f"},
    };
    for (const auto& c : cases) EXPECT_EQ(QVOperation::md5(c.text), c.hex) << c.text;

    // Microseconds since 2001-01-01 UTC, as digits.
    EXPECT_EQ(QVOperation::createUniqueName(), "448336800000000");
    foundation::RunLoop::main().advance(1.25);
    EXPECT_EQ(QVOperation::createUniqueName(), "448336801250000");
}

}  // namespace
