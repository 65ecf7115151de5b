/*
 * Checks how Bundle finds resources, strings and info values, and how Config picks a setting from
 * the environment, a file or a default. The fixtures build a temporary folder and point a
 * process-wide root at it through the test access classes, then put the default root back
 * afterwards. Config keeps what it has read, so a changed file or variable shows only after a
 * reset. One test leaves the temporary folders aside and looks at the app's own bundle.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include "foundation/AppHome.h"
#include "foundation/Bundle.h"
#include "foundation/Config.h"
#include "foundation/test/AppHomeAccess.h"
#include "foundation/test/BundleAccess.h"
#include "foundation/test/ConfigAccess.h"

namespace fs = std::filesystem;
using namespace foundation;

namespace {

// mkdtemp overwrites the six X's in place, so it needs the string's own writable buffer. It also
// creates the folder. Failure gives an empty path, which the fixtures assert against.
fs::path makeTempDir(const char* prefix) {
    std::string tmpl = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) return {};
    return tmpl;
}

void put(const fs::path& file, std::string_view contents) {
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(writeFileAtomically(file, contents));
}

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
  public:
    // No value removes the variable, while an empty string sets it to empty; Config treats the two
    // differently. The old value is copied, since the buffer getenv returns may change with
    // setenv. The name is kept as a pointer and must outlive the object.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    // Nested objects are destroyed in reverse order, so an inner one puts back what the outer one
    // had set. A copy would restore a second time, which is why copying is deleted.
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// ---- Bundle, on a bundle made for the test ----

class BundleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = makeTempDir("tolvane-bundle");
        ASSERT_FALSE(root_.empty());
        // The names cover an image with both files, with the plain one only, with the double one
        // only, another extension, a resource that is no image and a file in a subfolder.
        for (const char* name : {"icon.png", "icon@2x.png", "plain.png", "only2x@2x.png", "photo.jpg", "city.plist",
                                 "images/nested@2x.png"})
            put(root_ / name, name);
        put(root_ / "Localizable.json", R"({"hello": "你好", "number": 3})");
        put(root_ / "Other.json", R"({"hello": "other table"})");
        put(root_ / "Info.json",
            R"({"CFBundleShortVersionString": "2.3", "CFBundleVersion": "230", "CFBundleIdentifier": "cn.test.app", "Build": 7})");
        // Lies beside the bundle folder, so a look-up that climbs out with "../" would find a real
        // file.
        put(root_.parent_path() / (root_.filename().string() + "-outside.png"), "outside");
        foundation::test::BundleAccess::setRoot(root_);
    }
    void TearDown() override {
        // An empty root leads back to the app's own bundle. The error_code overloads below keep a
        // failed clean-up from throwing.
        foundation::test::BundleAccess::setRoot({});
        std::error_code ec;
        fs::remove(root_.parent_path() / (root_.filename().string() + "-outside.png"), ec);
        fs::remove_all(root_, ec);
    }
    fs::path root_;
};

TEST_F(BundleTest, ImagesPreferTheFileOfTheScreensScale) {
    struct Case {
        const char* name;
        const char* file;  // nullptr: not found
        double scale;
    };
    // Without a scale argument the double file wins, even for "icon.png". An explicit "@2x" does
    // not fall back: "plain@2x" finds nothing although plain.png exists. A file in a subfolder is
    // found by its bare name, "nested", but not by "images/nested".
    const Case cases[] = {
        {"icon", "icon@2x.png", 2},    {"icon.png", "icon@2x.png", 2},
        {"icon@2x", "icon@2x.png", 2}, {"plain", "plain.png", 1},
        {"plain@2x", nullptr, 0},      {"only2x", "only2x@2x.png", 2},
        {"photo.jpg", "photo.jpg", 1}, {"nested", "images/nested@2x.png", 2},
        {"missing", nullptr, 0},       {"", nullptr, 0},
        {"images/nested", nullptr, 0}, {"../tolvane-bundle-outside", nullptr, 0},
    };
    for (const auto& c : cases) {
        const auto image = Bundle::imageResource(c.name);
        if (!c.file) {
            EXPECT_FALSE(image.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(image.has_value()) << c.name;
        EXPECT_EQ(image->path, root_ / c.file) << c.name;
        EXPECT_EQ(image->scale, c.scale) << c.name;
    }
}

TEST_F(BundleTest, OneTimesScreensTakeThePlainFileAndFallBackToTheDoubleOne) {
    struct Case {
        const char* name;
        double screenScale;
        const char* file;  // nullptr: not found
        double scale;
    };
    // The scale reported is that of the file, not of the screen: on a 3x screen "icon" gives the
    // double file with scale 2, and "only2x" on a 1x screen does too.
    const Case cases[] = {
        {"icon", 1, "icon.png", 1},    {"icon.png", 1, "icon.png", 1},   {"icon", 2, "icon@2x.png", 2},
        {"icon", 3, "icon@2x.png", 2}, {"icon@2x", 1, "icon@2x.png", 2}, {"only2x", 1, "only2x@2x.png", 2},
        {"plain", 1, "plain.png", 1},  {"plain", 2, "plain.png", 1},     {"nested", 1, "images/nested@2x.png", 2},
        {"missing", 1, nullptr, 0},
    };
    for (const auto& c : cases) {
        const auto image = Bundle::imageResource(c.name, c.screenScale);
        if (!c.file) {
            EXPECT_FALSE(image.has_value()) << c.name << " at " << c.screenScale;
            continue;
        }
        ASSERT_TRUE(image.has_value()) << c.name << " at " << c.screenScale;
        EXPECT_EQ(image->path, root_ / c.file) << c.name << " at " << c.screenScale;
        EXPECT_EQ(image->scale, c.scale) << c.name << " at " << c.screenScale;
    }
}

TEST_F(BundleTest, ResourcesByNameAndTypeStayInsideTheBundle) {
    EXPECT_EQ(Bundle::pathForResource("city", "plist"), root_ / "city.plist");
    EXPECT_EQ(Bundle::pathForResource("city.plist", ""), root_ / "city.plist");
    EXPECT_EQ(Bundle::pathForResource("nested@2x", "png"), root_ / "images" / "nested@2x.png");
    EXPECT_EQ(Bundle::pathForResource("city", "json"), std::nullopt);
    // Built from the real folder name, so the file exists and the refusal cannot be put down to a
    // missing file.
    const std::string outside = "../" + root_.filename().string() + "-outside";
    EXPECT_EQ(Bundle::pathForResource(outside, "png"), std::nullopt);
    EXPECT_EQ(Bundle::pathForResource("images/nested@2x", "png"), std::nullopt);
    // A file added after the first look-up is still found.
    put(root_ / "late.png", "late");
    EXPECT_EQ(Bundle::pathForResource("late", "png"), root_ / "late.png");
}

TEST_F(BundleTest, MissingStringsAnswerTheValueOrTheKey) {
    EXPECT_EQ(Bundle::localizedString("hello"), "你好");
    EXPECT_EQ(Bundle::localizedString("hello", "", "Other"), "other table");
    EXPECT_EQ(Bundle::localizedString("QVRefreshTopTitleOfNormal", ""), "QVRefreshTopTitleOfNormal");
    // A missing key answers the fallback; without one the key itself comes back, as it also does
    // for an unknown table.
    EXPECT_EQ(Bundle::localizedString("missing", "fallback"), "fallback");
    EXPECT_EQ(Bundle::localizedString("number"), "number");  // not a text: as missing
    EXPECT_EQ(Bundle::localizedString("hello", "", "NoSuchTable"), "hello");
    EXPECT_EQ(Bundle::localizedString("hello", "", "../Localizable"), "hello");
}

TEST_F(BundleTest, InfoValuesComeFromInfoJson) {
    EXPECT_EQ(Bundle::shortVersion(), "2.3");
    EXPECT_EQ(Bundle::version(), "230");
    EXPECT_EQ(Bundle::identifier(), "cn.test.app");
    EXPECT_EQ(Bundle::objectForInfoDictionaryKey("Build").integerValue(), 7);
    EXPECT_TRUE(Bundle::objectForInfoDictionaryKey("Missing").isNil());
}

TEST(AppBundle, ShipsInfoValuesAndAStringsTable) {
    foundation::test::BundleAccess::setRoot({});
    EXPECT_TRUE(Bundle::identifier().starts_with("cn.")) << Bundle::identifier();
    EXPECT_TRUE(std::regex_match(Bundle::shortVersion(), std::regex(R"(\d+\.\d+(\.\d+)?)")));
    EXPECT_FALSE(Bundle::version().empty());
    const char* key = "This guy is lazy and have nothing left.";
    // A missing string answers its key, so a different answer proves that the table was found and
    // has this entry.
    EXPECT_NE(Bundle::localizedString(key), key);
}

// ---- Config ----

class ConfigTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home_ = makeTempDir("tolvane-config");
        ASSERT_FALSE(home_.empty());
        // The home is set before the reset, so that the next read of a setting looks in the new
        // folder.
        foundation::test::AppHomeAccess::setRoot(home_);
        foundation::test::ConfigAccess::reset();
    }
    void TearDown() override {
        foundation::test::AppHomeAccess::setRoot({});
        foundation::test::ConfigAccess::reset();
        std::error_code ec;
        fs::remove_all(home_, ec);
    }
    // Without the reset, settings already read would hide the new file.
    void writeConfig(std::string_view json) {
        put(home_ / "config.json", json);
        foundation::test::ConfigAccess::reset();
    }
    fs::path home_;
};

TEST_F(ConfigTest, EnvironmentBeatsFileBeatsDefault) {
    // Unset for the whole test, so variables of the machine running it cannot beat the file or the
    // default.
    ScopedEnv noServer("TOLVANE_SERVER_BASE", std::nullopt);
    ScopedEnv noChannel("TOLVANE_CHANNEL", std::nullopt);
    ScopedEnv noPin("TOLVANE_PUBLIC_KEY_PIN", std::nullopt);
    foundation::test::ConfigAccess::reset();
    EXPECT_TRUE(std::regex_match(Config::serverBase(), std::regex(R"(http://[a-z0-9.-]+\.example/)")))
        << Config::serverBase();
    EXPECT_EQ(Config::channel(), "elseiOS");
    EXPECT_EQ(Config::publicKeyPin(), "");
    EXPECT_FALSE(Config::isSet("serverBase"));  // only the default gives it

    writeConfig(R"({"serverBase": "http://file.example", "channel": "fileChannel",
                    "publicKeyPin": "sha256//AAAA", "qqAppId": 1104, "wifiGroupId": "g-1",
                    "flag": true, "ratio": 2.5, "whole": 3.0, "list": [1], "none": null})");
    EXPECT_EQ(Config::serverBase(), "http://file.example/");  // the closing "/" is added
    EXPECT_TRUE(Config::isSet("serverBase"));
    EXPECT_FALSE(Config::isSet("none"));
    EXPECT_EQ(Config::channel(), "fileChannel");
    EXPECT_EQ(Config::publicKeyPin(), "sha256//AAAA");
    EXPECT_EQ(Config::qqAppId(), "1104");
    EXPECT_EQ(Config::get("wifiGroupId"), "g-1");
    EXPECT_EQ(Config::get("noSuchSetting"), "");
    // Numbers and booleans read as their JSON text; anything else is no setting.
    EXPECT_EQ(Config::get("flag"), "true");
    EXPECT_EQ(Config::get("ratio"), "2.5");
    EXPECT_EQ(Config::get("whole"), "3.0");
    EXPECT_EQ(Config::get("list"), "");
    EXPECT_EQ(Config::get("none"), "");

    {
        // These variables beat the file one setting at a time: wifiGroupId comes from
        // TOLVANE_WIFI_GROUP_ID, while channel, whose variable is unset, still comes from the
        // file. They take effect only after the reset below.
        ScopedEnv server("TOLVANE_SERVER_BASE", "http://127.0.0.1:8080/");
        ScopedEnv pin("TOLVANE_PUBLIC_KEY_PIN", "");  // set but empty still wins
        ScopedEnv group("TOLVANE_WIFI_GROUP_ID", "g-env");
        EXPECT_EQ(Config::serverBase(), "http://file.example/");  // read once until reset
        foundation::test::ConfigAccess::reset();
        EXPECT_EQ(Config::serverBase(), "http://127.0.0.1:8080/");
        EXPECT_EQ(Config::publicKeyPin(), "");
        EXPECT_TRUE(Config::isSet("publicKeyPin"));
        EXPECT_EQ(Config::get("wifiGroupId"), "g-env");
        EXPECT_EQ(Config::channel(), "fileChannel");
    }
    // The inner variables are gone by now; the reset lets the file's values show again.
    foundation::test::ConfigAccess::reset();
    EXPECT_EQ(Config::serverBase(), "http://file.example/");
}

TEST_F(ConfigTest, DamagedFileLeavesTheDefaults) {
    ScopedEnv noServer("TOLVANE_SERVER_BASE", std::nullopt);
    // The text stops after the colon and is no valid JSON. The damage costs the whole file, not
    // the start of the program: settings fall back to their defaults.
    writeConfig("{\"serverBase\": ");
    EXPECT_EQ(Config::channel(), "elseiOS");
    EXPECT_TRUE(Config::serverBase().starts_with("http://"));
}

TEST_F(ConfigTest, VersionDefaultsToTheBundle) {
    ScopedEnv noVersion("TOLVANE_VERSION", std::nullopt);
    foundation::test::ConfigAccess::reset();
    // The default is not a constant but follows the bundle; a version in the file replaces it, as
    // below.
    EXPECT_EQ(Config::version(), Bundle::shortVersion());
    EXPECT_EQ(Config::get("version"), Bundle::shortVersion());
    writeConfig(R"({"version": "9.9"})");
    EXPECT_EQ(Config::version(), "9.9");
}

TEST_F(ConfigTest, OutsideServiceKeysHaveDummiesOfTheRegisteredForm) {
    // Pairs a getter with the form its value must have. regex_match has to cover the whole value,
    // so a wrong length fails too.
    const std::pair<std::string (*)(), const char*> cases[] = {
        {&Config::analyticsKey, "[0-9a-f]{24}"},
        {&Config::sharingKitKey, "[0-9a-f]{12}"},
        {&Config::sinaWeiboAppKey, "[0-9]{10}"},
        {&Config::sinaWeiboAppSecret, "[0-9a-f]{32}"},
        {&Config::tencentWeiboAppKey, "[0-9]{9}"},
        {&Config::tencentWeiboAppSecret, "[0-9a-f]{32}"},
        {&Config::redirectUrl, "http://[a-z0-9.-]+\\.example/"},
        {&Config::qqAppId, "[0-9]+"},
        {&Config::wechatAppId, "wx[0-9a-f]{16}"},
        {&Config::partnerId, "[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"},
    };
    for (const auto& [read, form] : cases) {
        const std::string value = read();
        EXPECT_TRUE(std::regex_match(value, std::regex(form))) << form;  // never print a key
    }
}

}  // namespace
