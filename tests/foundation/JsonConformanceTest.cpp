// The readers against the public JSON test suite (tests/data/JSONTestSuite): every text the
// grammar allows is read, every text it forbids is refused, and the texts it leaves to the
// implementation (huge numbers, odd encodings, deep nesting) are answered without a crash,
// the same by every reader.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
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

// A text read by every reader: the fast one; the long one, on the text itself and with blanks
// in front pushing the text past kJsonIndexedReadBytes; and the long one from pieces, a
// boundary every few bytes.
struct Reading {
    std::string how;
    Value value;
};
std::vector<Reading> readEveryWay(const std::string& text) {
    // One long text for every file, so that each does not cost a fresh buffer.
    static std::string longText;
    longText.assign(kJsonIndexedReadBytes, ' ');
    longText += text;
    std::vector<Bytes> pieces;
    for (std::size_t at = 0; at < longText.size();) {
        const std::size_t size = at < kJsonIndexedReadBytes ? 1 << 16 : 3;
        const std::string_view part = std::string_view(longText).substr(at, size);
        pieces.emplace_back(part.begin(), part.end());
        at += part.size();
    }
    std::vector<Reading> readings;
    readings.push_back({"fast", parseJson(text)});
    readings.push_back({"long", parseJson(longText)});
    readings.push_back({"long on the short text", parseJsonStreaming(text)});
    readings.push_back({"long in pieces", parseJson(pieces)});
    return readings;
}

// Whether the long readers answered as the fast one: acceptance, tree, kinds and all.
testing::AssertionResult answerAlike(const std::vector<Reading>& readings) {
    const Value& fast = readings.front().value;
    for (const Reading& r : readings) {
        if (r.value.isNil() != fast.isNil() || !(r.value == fast) || toJson(r.value) != toJson(fast))
            return testing::AssertionFailure()
                   << r.how << " answers " << r.value.description() << ", fast " << fast.description();
    }
    return testing::AssertionSuccess();
}

TEST(JsonConformance, EveryValidTextIsRead) {
    const auto files = suiteFiles("y_");
    ASSERT_FALSE(files.empty()) << TOLVANE_JSON_SUITE_DIR;
    for (const SuiteFile& file : files) {
        SCOPED_TRACE(file.name);
        const auto readings = readEveryWay(file.text);
        for (const Reading& r : readings) EXPECT_FALSE(r.value.isNil()) << r.how;
        EXPECT_TRUE(answerAlike(readings));
    }
}

TEST(JsonConformance, EveryInvalidTextIsRefused) {
    const auto files = suiteFiles("n_");
    ASSERT_FALSE(files.empty()) << TOLVANE_JSON_SUITE_DIR;
    for (const SuiteFile& file : files) {
        SCOPED_TRACE(file.name);
        for (const Reading& r : readEveryWay(file.text)) EXPECT_TRUE(r.value.isNil()) << r.how;
    }
}

// Either answer is allowed, as long as every reader gives the same; what is read must still
// be a whole value that writes out.
TEST(JsonConformance, ImplementationDefinedTextsAnswerWithoutCrashing) {
    const auto files = suiteFiles("i_");
    ASSERT_FALSE(files.empty()) << TOLVANE_JSON_SUITE_DIR;
    for (const SuiteFile& file : files) {
        SCOPED_TRACE(file.name);
        const auto readings = readEveryWay(file.text);
        for (const Reading& r : readings) {
            (void)r.value.description();
            (void)toJson(r.value);
        }
        EXPECT_TRUE(answerAlike(readings));
    }
}

}  // namespace
}  // namespace foundation
