// Reversing a string keeps every character whole.

#include <gtest/gtest.h>

#include <string>

#include "ext/NSString+Extended.h"
#include "tests/support/TestFixture.h"

namespace {

class NSStringExtendedTest : public tolvane::test::TolvaneTest {};

TEST_F(NSStringExtendedTest, ReverseKeepsEveryCharacterWhole) {
    struct Case {
        std::string in, out;
    };
    // The emoji takes four bytes in UTF-8 and each Chinese character three, so reversing byte by
    // byte would break them. The empty string and a single character come back unchanged.
    for (const Case& c : {Case{"abc", "cba"}, Case{"", ""}, Case{"a", "a"}, Case{"中文字", "字文中"},
                          Case{"a😀b", "b😀a"}, Case{"😀👍", "👍😀"}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(reverseString(c.in), c.out);
    }
}

}  // namespace
