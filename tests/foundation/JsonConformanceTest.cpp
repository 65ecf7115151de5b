// The reader against the public JSON test suite (tests/data/JSONTestSuite): every text the
// grammar allows is read, every text it forbids is refused, and the texts it leaves to the
// implementation (huge numbers, odd encodings, deep nesting) are answered without a crash.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/Json.h"

#ifndef TOLVANE_JSON_SUITE_DIR
#error "this test is built with TOLVANE_JSON_SUITE_DIR, the folder of the suite's parsing files"
#endif

namespace foundation {
namespace {

struct SuiteFile {
    std::string name;
    std::string text;
};

// The suite's files whose names start with `prefix`, in name order.
std::vector<SuiteFile> suiteFiles(const std::string& prefix) {
    std::vector<SuiteFile> files;
    for (const auto& entry : std::filesystem::directory_iterator(TOLVANE_JSON_SUITE_DIR)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix) || !name.ends_with(".json")) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files.push_back({name, std::string(std::istreambuf_iterator<char>(in), {})});
    }
    std::sort(files.begin(), files.end(), [](const SuiteFile& a, const SuiteFile& b) { return a.name < b.name; });
    return files;
}

TEST(JsonConformance, EveryValidTextIsRead) {
    const auto files = suiteFiles("y_");
    ASSERT_FALSE(files.empty()) << TOLVANE_JSON_SUITE_DIR;
    for (const SuiteFile& file : files) EXPECT_FALSE(parseJson(file.text).isNil()) << file.name;
}

TEST(JsonConformance, EveryInvalidTextIsRefused) {
    const auto files = suiteFiles("n_");
    ASSERT_FALSE(files.empty()) << TOLVANE_JSON_SUITE_DIR;
    for (const SuiteFile& file : files) EXPECT_TRUE(parseJson(file.text).isNil()) << file.name;
}

// Either answer is allowed; what is read must still be a whole value that writes out.
TEST(JsonConformance, ImplementationDefinedTextsAnswerWithoutCrashing) {
    const auto files = suiteFiles("i_");
    ASSERT_FALSE(files.empty()) << TOLVANE_JSON_SUITE_DIR;
    for (const SuiteFile& file : files) {
        SCOPED_TRACE(file.name);
        const Value v = parseJson(file.text);
        (void)v.description();
        (void)toJson(v);
    }
}

}  // namespace
}  // namespace foundation
