/*
 * Checks the storage layer against real files: the app's home folders, atomic and in-place file
 * writes, user defaults and the keychain. The fixture gives a test its own temporary base folder
 * with the home and the keychain file side by side in it, and points the library at them through
 * test hooks before the body runs. Tests then write through one object and read back through a
 * second object on the same file, or compare the raw bytes, so that memory alone cannot satisfy
 * them. Small helpers read permission bits, list folders and plant leftovers of interrupted
 * writes. Environment variables, the umask and the shared instances belong to the whole process,
 * so a test that changes them has to put them back.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

#include "foundation/AppHome.h"
#include "foundation/Keychain.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "foundation/Value.h"
#include "foundation/test/AppHomeAccess.h"
#include "foundation/test/KeychainAccess.h"
#include "foundation/test/SharedInstances.h"
#include "foundation/test/UserDefaultsAccess.h"

namespace fs = std::filesystem;
using namespace foundation;

namespace {

// Keeps just the permission bits, dropping the file type that stat reports with them. A path that
// cannot be examined gives 0, so a comparison with 0600 or 0700 fails cleanly instead of throwing.
unsigned fileMode(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

// Sorted because directory iteration has no defined order. Names that begin with a dot are listed
// too, so a leftover temporary file shows up in an exact comparison.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Sets the process's umask for a scope: with 0, nothing the umask would hide is left to it.
class UmaskScope {
  public:
    // umask returns the mask it replaces, so one call both sets the new mask and yields the old
    // one to restore.
    explicit UmaskScope(mode_t mask) : saved_(::umask(mask)) {}
    ~UmaskScope() { ::umask(saved_); }
    // A copy would restore the mask a second time, at the end of some other scope.
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

  private:
    mode_t saved_;
};

// What killed atomic writes leave beside `file`, and names there that only look alike.
struct PlantedTempFiles {
    fs::path stale;               // left by a write of `file`
    fs::path otherFiles;          // left by a write of another file ("<name>x")
    std::vector<fs::path> alike;  // no write's: must always stay
};

// Creates the folder and fills it with leftovers of writes that did not finish. It uses EXPECT
// rather than ASSERT because gtest's ASSERT macros can only return from functions that return
// void.
PlantedTempFiles plantTempFiles(const fs::path& file) {
    const fs::path dir = file.parent_path();
    const std::string name = file.filename().string();
    fs::create_directories(dir);
    // For "badge" these are ".badge.tmp-Ab3xY9" and ".badgex.tmp-Ab3xY9". The second also starts
    // with ".badge", so a sweep for one file that compared only that prefix would wrongly take it.
    PlantedTempFiles planted{dir / ("." + name + ".tmp-Ab3xY9"), dir / ("." + name + "x.tmp-Ab3xY9"), {}};
    EXPECT_TRUE(writeFile(planted.stale, "old token"));
    EXPECT_TRUE(writeFile(planted.otherFiles, "old token"));
    // Each name misses the pattern in one respect: a suffix of five characters, one of seven, one
    // with an underscore, no leading dot, another marker in place of "tmp", and no file name at
    // all.
    for (const std::string& other :
         std::vector<std::string>{"." + name + ".tmp-Ab3xY", "." + name + ".tmp-Ab3xY9z", "." + name + ".tmp-Ab3_Y9",
                                  name + ".tmp-Ab3xY9", "." + name + ".bak-Ab3xY9", ".tmp-Ab3xY9"}) {
        planted.alike.push_back(dir / other);
        EXPECT_TRUE(writeFile(planted.alike.back(), "keep"));
    }
    std::error_code ec;
    // The name fits the pattern completely, so only the entry's type can save it from the sweep.
    planted.alike.push_back(dir / ("." + name + ".tmp-Dir123"));  // a folder of that name
    fs::create_directory(planted.alike.back(), ec);
    // The link's name fits as well, and its target is a regular file planted above. A sweep that
    // followed the link when checking the type would take it for a leftover.
    planted.alike.push_back(dir / ("." + name + ".tmp-Lnk123"));  // a link to another file
    fs::create_symlink(dir / ("." + name + ".tmp-Ab3xY"), planted.alike.back(), ec);
    return planted;
}

// A fresh home and keychain file per test, outside the user's real ones.
class StorageTest : public ::testing::Test {
  protected:
    // mkdtemp writes the unique name over the X's, so it needs the string's own mutable buffer.
    // The keychain file sits beside the home and not inside it, which lets a test wipe the home
    // and keep the keychain.
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tolvane-storage-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        base_ = tmpl;
        home_ = base_ / "home";
        keychainFile_ = base_ / "keychain" / "keychain.json";
        foundation::test::AppHomeAccess::setRoot(home_);
        foundation::test::KeychainAccess::setFile(keychainFile_);
        // Done after the home is redirected, so that standard defaults made from here on take
        // their file from the new home.
        foundation::test::UserDefaultsAccess::resetStandard();
    }
    // Empty paths drop the overrides set in SetUp. The folder is deleted last, and the error code
    // keeps a failed deletion from throwing out of the teardown.
    void TearDown() override {
        foundation::test::UserDefaultsAccess::resetStandard();
        foundation::test::AppHomeAccess::setRoot({});
        foundation::test::KeychainAccess::setFile({});
        std::error_code ec;
        fs::remove_all(base_, ec);
    }

    fs::path base_;
    fs::path home_;
    fs::path keychainFile_;
};

// ---- App home ----

TEST_F(StorageTest, UnsafeFileNamesAreRefused) {
    struct Case {
        std::string name;
        bool safe;
    };
    // One leading dot is accepted, but two dots in a row are refused anywhere, even in "a..b",
    // where they do not name a parent folder. The last entry passes its length explicitly, because
    // a plain literal would end at the zero byte and test the harmless name "a".
    const Case cases[] = {
        {"badge", true},
        {"Tolvane.sqlite", true},
        {"3abd954f64b8263908cea0c5e4669ce4@2x", true},
        {".hidden", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {"/etc", false},
        {"dir/", false},
        {"a..b", false},
        {"..x", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppHome::isSafeFileName(c.name), c.safe) << "name: " << c.name;
        // documentPath has to agree with the check: it gives a path for an accepted name and an
        // empty optional for a refused one.
        EXPECT_EQ(AppHome::documentPath(c.name).has_value(), c.safe) << "name: " << c.name;
    }
}

TEST_F(StorageTest, FoldersLiveUnderTheHomeAndAreMadeOnDemand) {
    EXPECT_EQ(AppHome::root(), home_);
    EXPECT_EQ(AppHome::documents(), home_ / "Documents");
    EXPECT_EQ(AppHome::preferences(), home_ / "Library" / "Preferences");
    EXPECT_EQ(AppHome::caches(), home_ / "Library" / "Caches");
    for (const auto& dir : {AppHome::documents(), AppHome::preferences(), AppHome::caches()})
        EXPECT_TRUE(fs::is_directory(dir)) << dir;
    EXPECT_EQ(AppHome::documentPath("badge"), home_ / "Documents" / "badge");

    // A home wiped while the app runs comes back on the next ask.
    fs::remove_all(home_);
    EXPECT_TRUE(fs::is_directory(AppHome::documents()));
}

TEST_F(StorageTest, HomeComesFromTheEnvironmentWithoutATestRoot) {
    const char* old = std::getenv("TOLVANE_HOME");
    // Copied because a later setenv may invalidate the pointer that getenv returned. After this,
    // the pointer serves only to tell an unset variable from one that was set to an empty value.
    const std::string saved = old ? old : "";
    setenv("TOLVANE_HOME", (base_ / "envhome").c_str(), 1);
    // The test root takes precedence over the environment, so it must be cleared before the
    // variable can have an effect.
    foundation::test::AppHomeAccess::setRoot({});
    EXPECT_EQ(AppHome::root(), base_ / "envhome");
    EXPECT_EQ(AppHome::caches(), base_ / "envhome" / "Library" / "Caches");
    EXPECT_TRUE(fs::is_directory(base_ / "envhome" / "Library" / "Caches"));
    if (old) setenv("TOLVANE_HOME", saved.c_str(), 1);
    else unsetenv("TOLVANE_HOME");
    foundation::test::AppHomeAccess::setRoot(home_);
}

// A cache's destructor writes its record as the process exits (the image cache's access
// record): a write from an exit handler set before the process's first write still works.
TEST(AtomicWriteAtExit, AWriteAsTheProcessExitsStillWorks) {
    // This style runs the test binary again for the child instead of just forking. The child
    // therefore starts without anything earlier tests wrote, which the "first write" in this test
    // depends on.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The handler is registered before the first write, so at exit it runs after the destruction
    // of statics which that write created. The folder path is static because atexit takes a plain
    // function without captures, and it is constructed before the registration so that it outlives
    // the handler. Exit code 2 means the first write failed, 3 means the write at exit failed, and
    // 0 means both worked.
    EXPECT_EXIT(
        {
            static fs::path dir;
            dir = fs::temp_directory_path() / ("tolvane-exit-" + std::to_string(::getpid()));
            fs::create_directories(dir);
            std::atexit([] {
                const bool written =
                    foundation::writeFileAtomically(dir / "record", "at exit", 0600) && fs::exists(dir / "record");
                std::error_code ec;
                fs::remove_all(dir, ec);
                // Calling exit again from inside an exit handler is undefined, so the failure code
                // is set with _Exit, which ends the process at once.
                if (!written) std::_Exit(3);
            });
            if (!foundation::writeFileAtomically(dir / "first", "first", 0600)) std::_Exit(2);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(StorageTest, AtomicWriteReplacesTheFileWithTheModeAndLeavesNothingElse) {
    const fs::path dir = AppHome::documents();
    const fs::path file = dir / "badge";
    // The first contents are longer than the second, so a write that reused the file without
    // shortening it would leave a tail behind. The first mode is also wider, so the 0600 below
    // must come from the second call.
    ASSERT_TRUE(writeFileAtomically(file, "old contents that are longer", 0644));
    // A zero byte and a byte that is not valid UTF-8 show that contents are handled by length and
    // not as text.
    const std::string bytes("5\0\xff", 3);
    ASSERT_TRUE(writeFileAtomically(file, bytes, 0600));
    EXPECT_EQ(readFile(file), bytes);
    EXPECT_EQ(fileMode(file), 0600u);
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"badge"});
}

TEST_F(StorageTest, FailedAtomicWriteReportsAndLeavesNoTemporaryFile) {
    const fs::path dir = AppHome::documents();
    // The target is a folder: the rename must fail after the temporary file was written.
    fs::create_directory(dir / "taken");
    EXPECT_FALSE(writeFileAtomically(dir / "taken", "x"));
    EXPECT_TRUE(fs::is_directory(dir / "taken"));
    // The list includes hidden names, so it also proves that the temporary file was cleaned up
    // after the failed rename.
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"taken"});
    // A folder that does not exist.
    EXPECT_FALSE(writeFileAtomically(dir / "missing" / "file", "x"));
    // An atomic write does not create missing parent folders; the caller has to make them first.
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(StorageTest, ReadFileAnswersNothingForMissingFilesAndFolders) {
    EXPECT_EQ(readFile(home_ / "nope"), std::nullopt);
    // Asking for the documents folder also creates the home, which the atomic write on the next
    // line needs.
    EXPECT_EQ(readFile(AppHome::documents()), std::nullopt);
    ASSERT_TRUE(writeFileAtomically(home_ / "empty", ""));
    // An existing empty file gives an empty string, which callers can tell apart from the empty
    // optional of a missing file.
    EXPECT_EQ(readFile(home_ / "empty"), std::string());
}

TEST_F(StorageTest, HomeFoldersAndWrittenFilesAreTheOwnersOnlyWhateverTheUmask) {
    const UmaskScope noUmask(0);
    // Starts without a home, so the folders below are created while the umask is cleared. The
    // loop's list asks for the three folders first, and that is what makes the home and Library
    // exist by the time their modes are read.
    fs::remove_all(home_);
    for (const fs::path& dir :
         {AppHome::documents(), AppHome::preferences(), AppHome::caches(), home_, home_ / "Library"})
        EXPECT_EQ(fileMode(dir), 0700u) << dir;

    // A home an older build made open to others is closed when it is handed out.
    fs::permissions(home_, fs::perms(0755));
    fs::permissions(home_ / "Documents", fs::perms(0755));
    // The returned path is not needed: the call itself tightens the mode of both the folder and
    // the home above it.
    AppHome::documents();
    EXPECT_EQ(fileMode(home_), 0700u);
    EXPECT_EQ(fileMode(home_ / "Documents"), 0700u);

    // Every folder made on the way, and only those: an existing one keeps its mode.
    fs::create_directory(home_ / "shared");
    fs::permissions(home_ / "shared", fs::perms(0750));
    // Here "shared" exists with 0750 and keeps it, while "a" and "b" are created and get 0700.
    ASSERT_TRUE(createPrivateDirectories(home_ / "shared" / "a" / "b"));
    EXPECT_EQ(fileMode(home_ / "shared"), 0750u);
    EXPECT_EQ(fileMode(home_ / "shared" / "a"), 0700u);
    EXPECT_EQ(fileMode(home_ / "shared" / "a" / "b"), 0700u);

    const fs::path badge = AppHome::documents() / "badge";
    // No mode is passed, so this checks that the default is 0600.
    ASSERT_TRUE(writeFileAtomically(badge, "1"));
    EXPECT_EQ(fileMode(badge), 0600u);
    EXPECT_FALSE(createPrivateDirectories(badge / "below"));  // a file is in the way

    // Written in place: made private, and made private again when it was open to others.
    const fs::path log = AppHome::root() / "events.log";
    // The third argument asks for appending, so "a" and "b" both end up in the log. The later call
    // without it replaces everything with "c".
    ASSERT_TRUE(writeFile(log, "a\n", true));
    EXPECT_EQ(fileMode(log), 0600u);
    fs::permissions(log, fs::perms(0644));
    ASSERT_TRUE(writeFile(log, "b\n", true));
    EXPECT_EQ(readFile(log), "a\nb\n");
    EXPECT_EQ(fileMode(log), 0600u);
    ASSERT_TRUE(writeFile(log, "c"));
    EXPECT_EQ(readFile(log), "c");

    UserDefaults::standard().setObject("k", 1);
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    EXPECT_EQ(fileMode(UserDefaults::standard().file()), 0600u);
}

// Opening a file sweeps its own stale temporary files; the first write into a folder in a
// process sweeps those of every file there (a later write does not list the folder again).
TEST_F(StorageTest, StaleTempFilesGoWhenTheirFileIsOpenedOrTheFolderFirstWritten) {
    const fs::path opened = AppHome::preferences() / "opened.json";
    const fs::path written = AppHome::preferences() / "written.json";
    // Opening defaults sweeps that file's leftovers. Opening this object inside its case would
    // hide whether the write does the sweeping.
    UserDefaults writtenDefaults(written);  // opened before the write is interrupted
    const fs::path badge = AppHome::documents() / "badge";
    struct Case {
        const char* what;
        fs::path file;
        std::function<void()> touch;
        // When set, leftovers of other files in the folder must go too; otherwise just those of
        // the file itself.
        bool wholeFolder;  // the first write into the folder
    };
    // The order matters. Within a folder, the case that only reads or opens comes before the one
    // that writes, because the whole-folder sweep happens on the first write there. Planting files
    // does not use up that first write, since it writes them in place and not atomically.
    const std::vector<Case> cases{
        {"keychain read", keychainFile_, [] { (void)Keychain::shared().item("s", "a"); }, false},
        {"keychain write", keychainFile_, [] { ASSERT_TRUE(Keychain::shared().setItem("s", "a", "v")); }, true},
        {"defaults opened", opened, [&] { UserDefaults reopened(opened); }, false},
        {"defaults written", written, [&] { ASSERT_TRUE(writtenDefaults.synchronize()); }, true},
        {"atomic write", badge, [&] { ASSERT_TRUE(writeFileAtomically(badge, "2")); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlantedTempFiles planted = plantTempFiles(c.file);
        c.touch();
        EXPECT_FALSE(fs::exists(planted.stale));
        std::error_code ec;
        EXPECT_EQ(fs::exists(planted.otherFiles), !c.wholeFolder);
        // Clears what this case was right to leave, so that the next case in the same folder
        // starts from freshly planted files.
        fs::remove(planted.otherFiles, ec);
        for (const fs::path& p : planted.alike) {
            // Looks at the entry itself and does not follow links. The planted link's target comes
            // earlier in this list and has already been removed, so a check that followed the link
            // would report it missing.
            EXPECT_TRUE(fs::exists(fs::symlink_status(p, ec))) << p.filename();
            fs::remove(p, ec);
        }
    }
}

TEST_F(StorageTest, ATempFileItsWriterStillHoldsIsLeftAlone) {
    const fs::path badge = AppHome::documents() / "badge";
    // The name fits the pattern of a leftover, so the lock taken below is the only thing that
    // protects it.
    const fs::path temp = AppHome::documents() / ".badge.tmp-Live01";
    ASSERT_TRUE(writeFile(temp, "half written"));
    const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // flock belongs to the open file and not to the process, so a sweep in this same process that
    // opens the file again still finds it locked. Closing the descriptor releases the lock, just
    // as the death of a writer would.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);  // as a writer holds its temporary file
    EXPECT_EQ(removeStaleTempFiles(badge), 0u);
    // The write sweeps the folder too, and must succeed while still leaving the locked file in
    // place.
    ASSERT_TRUE(writeFileAtomically(badge, "1"));
    EXPECT_TRUE(fs::exists(temp));
    ::close(fd);  // the writer died
    EXPECT_EQ(removeStaleTempFiles(badge), 1u);
    EXPECT_FALSE(fs::exists(temp));

    // Writers of one file sweep while others write it: none loses its temporary file.
    std::vector<std::thread> threads;
    // Six threads make 60 writes each, 360 in total, all to one file. Failures are counted
    // atomically and checked after the joins, so the test itself has no race.
    std::atomic<int> failures{0};
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 60; ++i)
                if (!writeFileAtomically(badge, fmt::format("{}-{}", t, i))) ++failures;
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(namesIn(AppHome::documents()), std::vector<std::string>{"badge"});
}

TEST_F(StorageTest, TheHomeSweepRemovesLeftTempFilesAnywhereInItAndNothingElse) {
    std::vector<fs::path> stale, alike;
    // Three files at different depths of the home, the last in a subfolder of the caches, show
    // that the sweep goes down through the whole tree.
    for (const fs::path& file :
         {AppHome::documents() / "Tolvane.sqlite", AppHome::preferences() / "tolvane.defaults.json",
          AppHome::caches() / "ImageCache" / "3abd954f64b8263908cea0c5e4669ce4"}) {
        const PlantedTempFiles planted = plantTempFiles(file);
        stale.push_back(planted.stale);
        stale.push_back(planted.otherFiles);
        alike.insert(alike.end(), planted.alike.begin(), planted.alike.end());
    }
    // Three files with two leftovers each make a count of 6. The similar names, the folder and the
    // link must not be counted.
    EXPECT_EQ(AppHome::removeStaleTempFiles(), stale.size());
    std::error_code ec;
    for (const fs::path& p : stale) EXPECT_FALSE(fs::exists(fs::symlink_status(p, ec))) << p;
    for (const fs::path& p : alike) EXPECT_TRUE(fs::exists(fs::symlink_status(p, ec))) << p;
}

// ---- User defaults ----

TEST_F(StorageTest, DefaultsSurviveARestartWithEveryKindKept) {
    const fs::path file = AppHome::preferences() / "restart.json";
    Bytes bytes{0x00, 0xff, 0x10, 0x00};
    // This is 9007199254740993, the first positive whole number a double cannot hold. Passing
    // through a double would turn it into 9007199254740992.
    const long long big = (1LL << 53) + 1;
    {
        UserDefaults d(file);
        d.setObject("ROVAVUZ_CURRENT_URSER", Value{{"uId", "42"},
                                                   {"imageUrl", Value::null()},
                                                   {"school", Value{{"schoolId", 7}, {"schoolName", Value::null()}}},
                                                   {"grades", Value(Array{Value(1), Value::null(), Value("3")})}});
        d.setObject("ROVAVUZ_ACCESSTOKEN", "token-1");
        // A whole number stored as a double must come back as a double and not as an integer.
        d.setObject("WRITENDATA", 1.0);
        d.setObject("big", big);
        d.setBool("hasLaunchBeforeAt1.0", true);
        d.setObject("bytes", bytes);
        d.setObject("date", Date{1399336200.25});
        // JSON has no number for NaN, so it needs a form of its own in the file. It is read back
        // with isnan because NaN does not compare equal to itself.
        d.setObject("nan", std::numeric_limits<double>::quiet_NaN());
        // Dictionaries whose keys look like the file's own tags stay dictionaries.
        d.setObject("tagLike", Value{{"$bytes", "AAAA"}});
        // The inner dictionary has "$date" as its sole key, just like a stored date, and must
        // still not be read as one.
        d.setObject("tagLikeNested", Value{{"inner", Value{{"$date", 5}}}, {"$x", 1}});
        d.setObject("emptyDict", Value(Dictionary{}));
        ASSERT_TRUE(d.synchronize());
        EXPECT_EQ(fileMode(file), 0600u);
    }
    // A new object on the same file stands in for the restarted app, so everything checked below
    // came from disk.
    const UserDefaults d(file);
    const Value user = d.objectForKey("ROVAVUZ_CURRENT_URSER");
    ASSERT_TRUE(user.isDictionary());
    EXPECT_TRUE(user["imageUrl"].isNull());
    EXPECT_TRUE(user["school"]["schoolName"].isNull());
    EXPECT_TRUE(user["school"]["schoolId"].isInteger());
    ASSERT_EQ(user["grades"].count(), 3u);
    EXPECT_TRUE(user["grades"][1].isNull());
    EXPECT_TRUE(user["grades"][2].isString());
    EXPECT_EQ(d.stringForKey("ROVAVUZ_ACCESSTOKEN"), "token-1");
    EXPECT_TRUE(d.objectForKey("WRITENDATA").isDouble());
    EXPECT_EQ(d.doubleForKey("WRITENDATA"), 1.0);
    EXPECT_TRUE(d.objectForKey("big").isInteger());
    EXPECT_EQ(d.integerForKey("big"), big);
    EXPECT_TRUE(d.objectForKey("hasLaunchBeforeAt1.0").isBool());
    EXPECT_TRUE(d.boolForKey("hasLaunchBeforeAt1.0"));
    ASSERT_TRUE(d.objectForKey("bytes").isBytes());
    EXPECT_EQ(*d.objectForKey("bytes").asBytes(), bytes);
    ASSERT_TRUE(d.objectForKey("date").isDate());
    // An exact comparison works because a fraction of .25 has an exact binary form.
    EXPECT_EQ(d.objectForKey("date").asDate().secondsSince1970, 1399336200.25);
    EXPECT_TRUE(std::isnan(d.doubleForKey("nan")));
    const Value tagLike = d.objectForKey("tagLike");
    ASSERT_TRUE(tagLike.isDictionary());
    EXPECT_TRUE(tagLike["$bytes"].isEqualToString("AAAA"));
    const Value nested = d.objectForKey("tagLikeNested");
    ASSERT_TRUE(nested["inner"].isDictionary());
    EXPECT_EQ(nested["inner"]["$date"].integerValue(), 5);
    EXPECT_EQ(nested["$x"].integerValue(), 1);
    EXPECT_TRUE(d.objectForKey("emptyDict").isDictionary());
}

// The exact bytes: files written by earlier versions must read back, and theirs ours.
TEST_F(StorageTest, DefaultsFileIsCompactJsonWithTaggedKinds) {
    const fs::path file = AppHome::preferences() / "format.json";
    UserDefaults d(file);
    d.setObject("int", -7);
    d.setObject("whole", 2.0);
    d.setObject("half", 0.5);
    d.setObject("tiny", 1e-7);
    d.setObject("yes", true);
    d.setObject("null", Value::null());
    // Covers the text cases together: a quote, a backslash and control characters are escaped,
    // while the slash, 0x7f and valid UTF-8 stay as they are. The final 0xff is not valid UTF-8
    // and is written as the replacement character, bytes ef bf bd.
    d.setObject("text", std::string("q\"\\/\n\t\x01\x7f\xc3\xa9 \xff"));
    d.setObject("list", Value(Array{Value(1), Value(), Value("a")}));  // nil is left out
    d.setObject("bytes", Bytes{0x00, 0xff, 0x10});
    d.setObject("date", Date{1399336200.25});
    d.setObject("inf", -std::numeric_limits<double>::infinity());
    // A dictionary with a key that starts with a dollar sign is wrapped in "$dict", so that a
    // reader does not mistake it for a tagged value. The inner empty dictionary needs no wrapping.
    d.setObject("dollar", Value{{"$bytes", "AAAA"}, {"plain", Value(Dictionary{})}});
    ASSERT_TRUE(d.synchronize());
    // Keys come out sorted, whatever order they were set in. The bytes 00 ff 10 become "AP8Q" in
    // base64, and 2.0 keeps its ".0" so that it reads back as a double.
    EXPECT_EQ(readFile(file), R"({"bytes":{"$bytes":"AP8Q"},"date":{"$date":1399336200.25},)"
                              R"("dollar":{"$dict":{"$bytes":"AAAA","plain":{}}},"half":0.5,)"
                              R"("inf":{"$double":"-inf"},"int":-7,"list":[1,"a"],"null":null,)"
                              "\"text\":\"q\\\"\\\\/\\n\\t\\u0001\x7f\xc3\xa9 \xef\xbf\xbd\",\"tiny\":1e-07,"
                              R"("whole":2.0,"yes":true})");
}

TEST_F(StorageTest, DefaultsStayInMemoryUntilSynchronize) {
    const fs::path file = AppHome::preferences() / "memory.json";
    UserDefaults d(file);
    // Fifty changes, the last of them 50 / 50.0 = 1.0, must not cause any write.
    for (int chunk = 1; chunk <= 50; ++chunk) d.setObject("WRITENDATA", chunk / 50.0);
    EXPECT_EQ(d.writeCount(), 0);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(d.doubleForKey("WRITENDATA"), 1.0);
    // A second defaults object sees just what is in the file. Objects over one file do not share
    // unsaved values.
    EXPECT_EQ(UserDefaults(file).objectForKey("WRITENDATA").kind(), Value::Kind::Nil);

    ASSERT_TRUE(d.synchronize());
    EXPECT_EQ(d.writeCount(), 1);
    d.removeObject("WRITENDATA");
    EXPECT_EQ(UserDefaults(file).doubleForKey("WRITENDATA"), 1.0);  // removal not yet written
    ASSERT_TRUE(d.synchronize());
    EXPECT_EQ(d.writeCount(), 2);
    EXPECT_TRUE(UserDefaults(file).objectForKey("WRITENDATA").isNil());
    EXPECT_EQ(namesIn(AppHome::preferences()), std::vector<std::string>{"memory.json"});
}

TEST_F(StorageTest, MissingAndMistypedKeysReadAsThePlatformDefaults) {
    UserDefaults d(AppHome::preferences() / "defaults.json");
    EXPECT_TRUE(d.objectForKey("none").isNil());
    EXPECT_FALSE(d.boolForKey("none"));
    EXPECT_EQ(d.doubleForKey("none"), 0.0);
    EXPECT_EQ(d.integerForKey("none"), 0);
    EXPECT_EQ(d.stringForKey("none"), "");

    d.setObject("number", 12);
    EXPECT_EQ(d.stringForKey("number"), "");  // not a string
    d.setObject("yes", "YES");
    // The string "YES" counts as true, although the numeric 12 above is not converted to a string.
    EXPECT_TRUE(d.boolForKey("yes"));
    d.setObject("null", Value::null());
    // A stored null is a value and stays distinct from nil, which means that the key is absent.
    EXPECT_TRUE(d.objectForKey("null").isNull());
    d.setObject("null", Value());  // setting nil removes
    EXPECT_TRUE(d.objectForKey("null").isNil());
}

TEST_F(StorageTest, ObjectForKeyHandsOutACopy) {
    UserDefaults d(AppHome::preferences() / "copy.json");
    d.setObject("user", Value{{"nickName", "a"}});
    Value user = d.objectForKey("user");
    // Changing the copy must not reach the store, since a change is meant to go in through
    // setObject.
    user.set("nickName", "b");
    EXPECT_TRUE(d.objectForKey("user")["nickName"].isEqualToString("a"));
}

TEST_F(StorageTest, DamagedOrUnwritableDefaultsFileFailsQuietly) {
    const fs::path file = AppHome::preferences() / "damaged.json";
    // The text is cut off in the middle of a list. It reads as holding nothing, and the next
    // synchronize replaces it with a valid file.
    ASSERT_TRUE(writeFileAtomically(file, "{\"a\": [1, 2"));
    UserDefaults damaged(file);
    EXPECT_TRUE(damaged.objectForKey("a").isNil());
    damaged.setObject("a", 1);
    EXPECT_TRUE(damaged.synchronize());
    EXPECT_EQ(UserDefaults(file).integerForKey("a"), 1);

    // The parent "folder" is a file: nothing can be written below it.
    ASSERT_TRUE(writeFileAtomically(home_ / "plain", "x"));
    UserDefaults unwritable(home_ / "plain" / "prefs.json");
    unwritable.setObject("a", 1);
    // A failed write is reported and not counted, and the value stays readable in memory.
    EXPECT_FALSE(unwritable.synchronize());
    EXPECT_EQ(unwritable.writeCount(), 0);
    EXPECT_EQ(unwritable.integerForKey("a"), 1);
}

TEST_F(StorageTest, StandardDefaultsLiveInPreferencesAndResetReReads) {
    UserDefaults& first = UserDefaults::standard();
    EXPECT_EQ(first.file().parent_path(), AppHome::preferences());
    EXPECT_EQ(&first, &UserDefaults::standard());
    first.setObject("kept", "yes");
    first.setObject("lost", "unsynchronised");
    ASSERT_TRUE(first.synchronize());
    // Set after the synchronize, so it exists in memory alone. The reset has to discard it and not
    // write it out.
    first.setObject("lost2", "unsynchronised");

    foundation::test::SharedInstances::reset();  // the one hook tests use
    // Fetched again because the reset replaces the shared object, so the earlier reference must
    // not be used. A write count of 0 confirms that this is a new object, as the old one had
    // already written.
    UserDefaults& second = UserDefaults::standard();
    EXPECT_EQ(second.stringForKey("kept"), "yes");
    EXPECT_EQ(second.stringForKey("lost2"), "");
    EXPECT_EQ(second.writeCount(), 0);
}

// The same fixture under another suite name, so that a test filter can select the threaded tests
// by themselves.
class StorageThreads : public StorageTest {};

TEST_F(StorageThreads, DefaultsTakeWritesFromSeveralThreads) {
    const fs::path file = AppHome::preferences() / "threads.json";
    UserDefaults d(file);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // A thread writes its own keys, so the final values do not depend on timing. It also reads
        // a neighbour's keys, which may not be set yet; that result is ignored, as the read is
        // there to run alongside the writes.
        threads.emplace_back([&d, t] {
            for (int i = 0; i < 100; ++i) {
                d.setObject(fmt::format("k{}-{}", t, i), i);
                // Saves at 0, 25, 50 and 75, so files are written while other threads are still
                // making changes. Values set after the last of these reach the disk through the
                // synchronize that follows the joins.
                if (i % 25 == 0) d.synchronize();
                (void)d.integerForKey(fmt::format("k{}-{}", (t + 1) % 4, i));
            }
        });
    }
    for (auto& th : threads) th.join();
    ASSERT_TRUE(d.synchronize());
    const UserDefaults restarted(file);
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(restarted.integerForKey(fmt::format("k{}-{}", t, i)), i) << t << "/" << i;
}

// ---- Keychain ----

TEST_F(StorageTest, KeychainItemsSurviveAWipedHome) {
    // The test rests on this: a keychain inside the home would be deleted along with it.
    ASSERT_FALSE(keychainFile_.string().starts_with(home_.string()));
    const std::string binary("id\0\xff\n", 5);
    ASSERT_TRUE(Keychain::shared().setItem("Tolvane_Orvex", "OPENUDID_KEY", "DEVICE-1"));
    ASSERT_TRUE(Keychain::shared().setItem("Tolvane_Orvex", "binary", binary));
    EXPECT_EQ(fileMode(keychainFile_), 0600u);

    fs::remove_all(home_);  // a reinstall
    foundation::test::UserDefaultsAccess::resetStandard();

    const Keychain reopened(keychainFile_);
    EXPECT_EQ(reopened.item("Tolvane_Orvex", "OPENUDID_KEY"), "DEVICE-1");
    EXPECT_EQ(reopened.item("Tolvane_Orvex", "binary"), binary);
    // Both the service and the account must match; a known account under another service finds
    // nothing.
    EXPECT_EQ(reopened.item("Other", "OPENUDID_KEY"), std::nullopt);
    EXPECT_EQ(reopened.item("Tolvane_Orvex", "missing"), std::nullopt);
}

TEST_F(StorageTest, KeychainReplacesAndRemovesOneItemOnly) {
    Keychain& k = Keychain::shared();
    ASSERT_TRUE(k.setItem("s", "a", "1"));
    ASSERT_TRUE(k.setItem("s", "b", "2"));
    ASSERT_TRUE(k.setItem("s", "a", "3"));
    EXPECT_EQ(k.item("s", "a"), "3");
    EXPECT_TRUE(k.removeItem("s", "a"));
    // The second removal finds no such item and says so by returning false.
    EXPECT_FALSE(k.removeItem("s", "a"));
    EXPECT_EQ(k.item("s", "a"), std::nullopt);
    EXPECT_EQ(Keychain(keychainFile_).item("s", "b"), "2");
    EXPECT_EQ(namesIn(keychainFile_.parent_path()), std::vector<std::string>{"keychain.json"});
}

TEST_F(StorageTest, KeychainObjectsOverOneFileAgreeWithEachOtherAndWithTheFile) {
    Keychain& shared = Keychain::shared();
    // Both objects ask for the item while the file is still missing. The checks below then show
    // that neither keeps answering from that first look.
    const Keychain other(keychainFile_);
    EXPECT_EQ(other.item("s", "a"), std::nullopt);  // both have read the (missing) file
    EXPECT_EQ(shared.item("s", "a"), std::nullopt);

    ASSERT_TRUE(shared.setItem("s", "a", "1"));
    EXPECT_EQ(other.item("s", "a"), "1");
    // The file holds items in base64, by service and then account: "1" is stored as "MQ==".
    EXPECT_EQ(readFile(keychainFile_), R"({"s":{"a":"MQ=="}})");
    ASSERT_TRUE(Keychain(keychainFile_).setItem("s", "b", "2"));
    EXPECT_EQ(shared.item("s", "b"), "2");
    EXPECT_EQ(other.item("s", "b"), "2");

    ASSERT_TRUE(Keychain(keychainFile_).removeItem("s", "a"));
    EXPECT_EQ(shared.item("s", "a"), std::nullopt);
    EXPECT_EQ(other.item("s", "a"), std::nullopt);
    EXPECT_EQ(readFile(keychainFile_), R"({"s":{"b":"Mg=="}})");

    // A file replaced from outside is what a keychain made afterwards reads, and from then
    // on what every keychain over it answers.
    ASSERT_TRUE(writeFileAtomically(keychainFile_, R"({"s":{"a":"Mw=="}})", 0600));
    // The new keychain has to come first, because creating and asking it is what brings in the
    // replaced file. The older objects are checked afterwards and must follow.
    EXPECT_EQ(Keychain(keychainFile_).item("s", "a"), "3");
    EXPECT_EQ(shared.item("s", "a"), "3");
    // The replacement file had no "b", so the item is gone and not merged back in from memory.
    EXPECT_EQ(other.item("s", "b"), std::nullopt);

    // Another file is another set of items.
    const fs::path second = keychainFile_.parent_path() / "second.json";
    ASSERT_TRUE(Keychain(second).setItem("s", "a", "4"));
    EXPECT_EQ(shared.item("s", "a"), "3");
    // Redirecting the file changes what shared() answers from, which is why it is called again
    // here and the earlier reference is not used.
    foundation::test::KeychainAccess::setFile(second);
    EXPECT_EQ(Keychain::shared().item("s", "a"), "4");
}

TEST_F(StorageTest, KeychainWritesThatFailChangeNoItem) {
    // A file that can be read but not replaced: the temporary file's longer name is refused.
    const fs::path file = keychainFile_.parent_path() / std::string(250, 'k');
    ASSERT_TRUE(createPrivateDirectories(file.parent_path()));
    const std::string original = R"({"s":{"a":"MQ=="}})";
    // Written in place, since an atomic write to this name would fail in the same way.
    ASSERT_TRUE(writeFile(file, original));
    Keychain k(file);
    EXPECT_EQ(k.item("s", "a"), "1");
    EXPECT_FALSE(k.setItem("s", "a", "2"));
    // The old value must still be answered: a change that did not reach the file must not stay in
    // memory.
    EXPECT_EQ(k.item("s", "a"), "1");
    EXPECT_FALSE(k.setItem("s", "b", "3"));
    EXPECT_EQ(k.item("s", "b"), std::nullopt);
    // Here false means that the write failed, not that the item was missing, and the item remains.
    EXPECT_FALSE(k.removeItem("s", "a"));
    EXPECT_EQ(k.item("s", "a"), "1");
    EXPECT_EQ(Keychain(file).item("s", "a"), "1");
    EXPECT_EQ(readFile(file), original);
}

TEST_F(StorageTest, KeychainFileIsCompactJsonOfBase64ItemsAndKeepsWhatItDoesNotKnow) {
    fs::create_directories(keychainFile_.parent_path());
    // The input has line breaks, spaces and an entry, "odd", that is not a set of items. The next
    // write drops the spacing and sorts the keys, but must carry "odd" over with its values
    // unchanged.
    ASSERT_TRUE(writeFileAtomically(keychainFile_,
                                    "{\n  \"other\": {\"acct\": \"djE=\"},\n  \"odd\": [1, 2.5, null]\n}\n", 0600));
    Keychain& k = Keychain::shared();
    EXPECT_EQ(k.item("other", "acct"), "v1");
    ASSERT_TRUE(k.setItem("s", "a", std::string("\0\xff", 2)));
    EXPECT_EQ(readFile(keychainFile_), R"({"odd":[1,2.5,null],"other":{"acct":"djE="},"s":{"a":"AP8="}})");
    ASSERT_TRUE(k.removeItem("other", "acct"));  // the emptied service goes too
    EXPECT_EQ(readFile(keychainFile_), R"({"odd":[1,2.5,null],"s":{"a":"AP8="}})");
}

TEST_F(StorageTest, DamagedKeychainFileReadsAsEmptyAndIsRewritten) {
    fs::create_directories(keychainFile_.parent_path());
    // The closing brace is missing, so the text as a whole is not valid JSON. In addition, "a"
    // holds a number where an item would be a base64 string.
    ASSERT_TRUE(writeFileAtomically(keychainFile_, "{\"s\": {\"a\": 12}, \"t\": \"x\"", 0600));
    Keychain& k = Keychain::shared();
    EXPECT_EQ(k.item("s", "a"), std::nullopt);
    // Damage must not block later use: the write succeeds and the new item can be read.
    ASSERT_TRUE(k.setItem("s", "a", "v"));
    EXPECT_EQ(k.item("s", "a"), "v");
}

TEST_F(StorageTest, KeychainFileComesFromTheEnvironment) {
    const char* old = std::getenv("TOLVANE_KEYCHAIN");
    const std::string saved = old ? old : "";
    const fs::path envFile = base_ / "envkeychain" / "items.json";
    setenv("TOLVANE_KEYCHAIN", envFile.c_str(), 1);
    // As with the home, the override has to be cleared before the environment variable is
    // consulted.
    foundation::test::KeychainAccess::setFile({});
    EXPECT_TRUE(Keychain::shared().setItem("s", "a", "v"));
    EXPECT_TRUE(fs::exists(envFile));
    // The folder did not exist before, so saving the item also created it, open to its owner only.
    EXPECT_EQ(fileMode(envFile.parent_path()), 0700u);
    if (old) setenv("TOLVANE_KEYCHAIN", saved.c_str(), 1);
    else unsetenv("TOLVANE_KEYCHAIN");
    foundation::test::KeychainAccess::setFile(keychainFile_);
}

}  // namespace
