/*
 * Checks that data saved into a folder arrives whole and that the folder is marked to be left out
 * of backups. The mark is a CACHEDIR.TAG file, which the helpers below read back from disk along
 * with the saved bytes. Saving first judges the file name, then makes and marks the folder, then
 * writes. Whether a mark is possible depends on the system version, which the tests set on the
 * shared device before they call.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ext/NSAdditions/NSData+skipBackup.h"
#include "foundation/AppHome.h"
#include "tests/support/TestFixture.h"
#include "ui/Device.h"

namespace {

namespace fs = std::filesystem;

// The zero in the middle matters: code that took the data for a C string would keep three of the
// six bytes.
const std::vector<std::uint8_t> kBytes{'j', 'p', 'g', 0, 1, 2};

class NSDataSkipBackupTest : public tolvane::test::TolvaneTest {
  protected:
    // Only the start of the tag is compared, so text after the signature is allowed. A missing tag
    // counts as unmarked.
    static bool isMarked(const fs::path& folder) {
        auto tag = foundation::readFile(folder / "CACHEDIR.TAG");
        return tag && tag->starts_with("Signature: 8a477f597d28d172789f06886806bc55");
    }
    static std::string contents(const fs::path& file) { return foundation::readFile(file).value_or("<missing>"); }
    fs::path folder() const { return home() / "Documents" / "avatars" / "cache"; }
};

TEST_F(NSDataSkipBackupTest, SavingIntoAMissingFolderMakesItAndMarksIt) {
    for (bool atomically : {true, false}) {
        SCOPED_TRACE(atomically);
        // Each way of writing must begin without the folder, or the second round would find the
        // one made by the first.
        fs::remove_all(folder());
        ASSERT_TRUE(saveToPath(kBytes, folder(), "head_42.jpg", atomically));
        EXPECT_TRUE(fs::is_directory(folder()));
        EXPECT_TRUE(isMarked(folder())) << "the folder, not the file, carries the mark";
        EXPECT_EQ(contents(folder() / "head_42.jpg"), std::string(kBytes.begin(), kBytes.end()));
    }
    // Saving again over the file in a marked folder.
    const std::vector<std::uint8_t> other{'x'};
    // One byte replaces six, so leftovers of the longer file would show.
    EXPECT_TRUE(saveToPath(other, folder(), "head_42.jpg", true));
    EXPECT_EQ(contents(folder() / "head_42.jpg"), "x");
}

TEST_F(NSDataSkipBackupTest, UnsafeFileNamesAreRefusedBeforeAnythingIsTouched) {
    // The explicit length 8 keeps the zero byte inside the name; without it the string would end
    // at "bad" and be an ordinary name.
    for (const std::string& name :
         {std::string("../escape.jpg"), std::string("a/b.jpg"), std::string(".."), std::string("x..y"),
          std::string("bad\0name", 8), std::string(""), std::string("/etc/passwd")}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(saveToPath(kBytes, folder(), name, true));
        EXPECT_FALSE(fs::exists(folder())) << "no folder made for a refused name";
    }
    // From the cache folder, ../escape.jpg would land one level up, in avatars.
    EXPECT_FALSE(fs::exists(home() / "Documents" / "avatars" / "escape.jpg"));
}

TEST_F(NSDataSkipBackupTest, TheMarkDependsOnTheSystemVersion) {
    fs::create_directories(folder());
    struct Case {
        std::string version;
        bool marked;
    };
    // The border lies between 5.0 and 5.1: the first is refused, the second marked.
    for (const Case& c : {Case{"4.3", false}, Case{"5.0", false}, Case{"5.1", true}, Case{"8.0", true}}) {
        SCOPED_TRACE(c.version);
        // A tag left by the 5.1 round would make the 8.0 round pass by itself.
        fs::remove(folder() / "CACHEDIR.TAG");
        ui::Device::current().setSystemVersion(c.version);
        EXPECT_EQ(addSkipBackupAttributeToItemAtURL(folder()), c.marked);
        EXPECT_EQ(isMarked(folder()), c.marked);
    }
    // Version 7.0 allows the mark, so the refusal can only come from the missing item.
    ui::Device::current().setSystemVersion("7.0");
    EXPECT_FALSE(addSkipBackupAttributeToItemAtURL(folder() / "missing")) << "a missing item cannot be marked";
}

TEST_F(NSDataSkipBackupTest, OlderSystemsWriteWithoutTheMarkNewerOnesDoNot) {
    // On 5.0 and lower the mark cannot be set, and the data is written all the same.
    ui::Device::current().setSystemVersion("5.0");
    EXPECT_TRUE(saveToPath(kBytes, folder(), "old.jpg", false));
    EXPECT_FALSE(isMarked(folder()));
    EXPECT_TRUE(fs::exists(folder() / "old.jpg"));

    // On a newer system a folder that cannot be marked stops the save.
    ui::Device::current().setSystemVersion("7.0");
    const fs::path blocked = home() / "blocked";
    fs::create_directories(blocked);
    // Without the write permission neither the tag nor the file can be created.
    fs::permissions(blocked, fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(blocked.c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights that ignore file modes";
    EXPECT_FALSE(saveToPath(kBytes, blocked, "new.jpg", true));
    EXPECT_FALSE(fs::exists(blocked / "new.jpg"));
    // Gives the rights back so that the folder can be cleaned up.
    fs::permissions(blocked, fs::perms::owner_all);
}

}  // namespace
