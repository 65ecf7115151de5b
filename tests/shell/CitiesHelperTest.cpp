// The shipped city list and the pinyin conversions the location code relies on.

#include <gtest/gtest.h>

#include <string>

#include "foundation/Value.h"
#include "shell/CitiesHelper.h"
#include "tests/support/TestFixture.h"

namespace {

class CitiesHelperTest : public tolvane::test::TolvaneTest {};

TEST_F(CitiesHelperTest, TheListMapsUpperCaseLettersToChineseNames) {
    const auto& cities = CitiesHelper::allCitiesDictionary();
    ASSERT_TRUE(cities.isDictionary());
    ASSERT_GT(cities.count(), 0u);
    for (const auto& [letter, names] : *cities.asDictionary()) {
        // Fatal, so that the letter[0] below is known to be the whole key.
        ASSERT_EQ(letter.size(), 1u);
        EXPECT_TRUE(letter[0] >= 'A' && letter[0] <= 'Z') << letter;
        ASSERT_TRUE(names.isArray()) << letter;
        for (const auto& name : *names.asArray()) EXPECT_TRUE(name.isString() && !name.str().empty()) << letter;
    }
    struct Case {
        const char* letter;
        const char* city;
    };
    // Samples that tie a letter to its city. 重庆 is filed under C, the reading used in the city's
    // name, although 重 can also be read with a Z.
    for (const Case& k : {Case{"B", "北京"}, Case{"C", "重庆"}, Case{"H", "杭州"}, Case{"N", "宁波"}}) {
        SCOPED_TRACE(k.city);
        bool listed = false;
        // A missing letter gives a null array, so `listed` stays false and the failure names the
        // city; nothing is dereferenced.
        if (const auto* list = cities[k.letter].asArray())
            for (const auto& name : *list) listed = listed || name.isEqualToString(k.city);
        EXPECT_TRUE(listed);
    }
    EXPECT_EQ(CitiesHelper::singeton(), CitiesHelper::singeton());
}

TEST_F(CitiesHelperTest, PinyinRunsReadingsTogetherAndCopiesEverythingElse) {
    struct Case {
        const char* text;
        const char* pinyin;
    };
    // Readings are joined without spaces or tone marks, and ü is written as v, so 绿 becomes "lv".
    // In "北京2015" the digits are copied behind the converted part, and Latin text keeps its
    // capitals.
    for (const Case& k : {Case{"杭州", "hangzhou"}, Case{"绿", "lv"}, Case{"北京2015", "beijing2015"},
                          Case{"Hangzhou", "Hangzhou"}, Case{"", ""}}) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(CitiesHelper::pinyinFromHanzi(k.text), k.pinyin);
    }
}

TEST_F(CitiesHelperTest, ALatinLocalityBecomesTheListedChineseNameAndAnythingElseStays) {
    struct Case {
        const char* name;
        const char* result;
    };
    // Letter case is ignored, but the whole name has to match: "Hangzhoux" starts with a listed
    // city and still comes back unchanged. Names not on the list, digits, empty text and names
    // already in Chinese pass through as they are.
    for (const Case& k : {Case{"Hangzhou", "杭州"}, Case{"hangzhou", "杭州"}, Case{"HANGZHOU", "杭州"},
                          Case{"Haikou", "海口"}, Case{"杭州", "杭州"}, Case{"Hangzhoux", "Hangzhoux"},
                          Case{"Ohio", "Ohio"}, Case{"", ""}, Case{"1234", "1234"}}) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(CitiesHelper::convertToChineseFromEnglishName(k.name), k.result);
    }
}

}  // namespace
