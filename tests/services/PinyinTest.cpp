#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/AppHome.h"
#include "foundation/Bundle.h"
#include "foundation/PropertyList.h"
#include "foundation/Strings.h"
#include "foundation/Value.h"
#include "services/Pinyin.h"
#include "tests/support/TestFixture.h"

namespace {

using services::Pinyin;

TEST(PinyinTest, ChineseBecomesPlainLowerCasePinyinAndTheRestIsCopied) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"北京", "beijing"},
        {"广州", "guangzhou"},
        {"女", "nv"},  // ü written v
        {"吕梁", "lvliang"},
        {"略", "lve"},          // ü with a tone mark
        {"嗯", "n"},            // a syllabic nasal keeps its letter, loses its mark
        {"重庆", "zhongqing"},  // first reading of each character, no context
        {"abc北京1x!", "abcbeijing1x!"},
        {"Ab C", "Ab C"},  // Latin text is copied, case and blanks kept
        {"", ""},
        {"😀深圳", "😀shenzhen"},
        {"。，", "。，"},  // CJK punctuation is not Han
        {"兙", "兙"},      // no reading: copied
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(Pinyin::fromHanzi(input), expected) << input;
}

TEST(PinyinTest, InvalidUtf8DoesNotBreakTheConversion) {
    const std::string broken = std::string("北") + "\xff\xfe" + "京";
    const std::string out = Pinyin::fromHanzi(broken);
    EXPECT_TRUE(foundation::startsWith(out, "bei"));
    EXPECT_TRUE(foundation::endsWith(out, "jing"));
}

TEST(PinyinTest, InitialLetterTableMatchesTheReferenceRows) {
    const std::vector<std::pair<char16_t, char>> rows{
        {0x4E00, 'y'}, {0x4E01, 'd'}, {0x4E03, 'q'}, {0x4E50, 'l'}, {0x4EC7, 'c'},
        {0x5355, 'd'}, {0x5F20, 'z'}, {0x66FE, 'c'}, {0x674E, 'l'}, {0x67E5, 'c'},
        {0x738B, 'w'}, {0x89E3, 'j'}, {0x9648, 'c'}, {0x9FA5, 'y'}, {0x9FA6, 0},
    };
    for (const auto& [c, letter] : rows)
        EXPECT_EQ(Pinyin::initialLetterOfCharacter(c), letter) << std::hex << static_cast<int>(c);
}

TEST(PinyinTest, EveryIdeographHasALetterOfAPinyinInitial) {
    const auto& table = Pinyin::initialLetterTable();
    ASSERT_EQ(table.size(), 20903u);
    std::set<char> letters;
    for (std::size_t i = 0; i + 1 < table.size(); ++i) {
        const char c = static_cast<char>(table[i]);
        ASSERT_TRUE(c >= 'a' && c <= 'z' && c != 'i' && c != 'u' && c != 'v')
            << "U+" << std::hex << (0x4E00 + i) << " -> " << static_cast<int>(table[i]);
        letters.insert(c);
    }
    EXPECT_EQ(letters.size(), 23u);
    EXPECT_EQ(table.back(), 0);
}

TEST(PinyinTest, OutsideTheTableTheLowByteComesBack) {
    const std::vector<std::pair<char16_t, std::int8_t>> cases{
        {u'a', 'a'},
        {u'Z', 'Z'},
        {u'7', '7'},
        {u'#', '#'},
        {0x4DFF, static_cast<std::int8_t>(-1)},    // just below the block
        {0x9FA7, static_cast<std::int8_t>(0xA7)},  // just above it
        {0xFF21, 0x21},                            // full-width A
    };
    for (const auto& [c, expected] : cases)
        EXPECT_EQ(Pinyin::initialLetterOfCharacter(c), expected) << std::hex << static_cast<int>(c);
}

// The shipped city list: keys are sorted upper-case letters, and each city is filed
// under the initial of its pinyin (a few polyphonic names are filed by their proper
// reading, which differs from the first reading of their first character).
TEST(PinyinTest, ShippedCityListIsFiledByPinyinInitial) {
    const auto path = foundation::Bundle::pathForResource("city", "plist");
    ASSERT_TRUE(path) << "resources/city.plist is missing";
    const auto text = foundation::readFile(*path);
    ASSERT_TRUE(text);
    const foundation::Value cities = foundation::parsePropertyList(*text);
    ASSERT_TRUE(cities.isDictionary());
    const std::set<std::string> properReading{"长沙", "长春", "长治", "厦门", "蚌埠", "重庆"};
    std::size_t count = 0;
    std::string previousKey;
    for (const auto& [key, names] : *cities.asDictionary()) {
        ASSERT_EQ(key.size(), 1u);
        ASSERT_TRUE(key[0] >= 'A' && key[0] <= 'Z') << key;
        ASSERT_LT(previousKey, key);
        previousKey = key;
        ASSERT_TRUE(names.isArray()) << key;
        for (const auto& name : *names.asArray()) {
            ASSERT_TRUE(name.isString());
            ++count;
            if (properReading.contains(name.str())) continue;
            const std::string reading = Pinyin::fromHanzi(name.str());
            ASSERT_FALSE(reading.empty());
            EXPECT_EQ(std::string(1, static_cast<char>(reading[0] - 'a' + 'A')), key) << name.str();
        }
    }
    EXPECT_GT(count, 300u);
    for (const char* city : {"北京", "上海", "天津", "重庆", "广州", "深圳", "乌鲁木齐"}) {
        bool found = false;
        for (const auto& [key, names] : *cities.asDictionary())
            for (const auto& name : *names.asArray()) found = found || name.isEqualToString(city);
        EXPECT_TRUE(found) << city;
    }
}

}  // namespace
