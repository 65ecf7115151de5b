// Which strings pass as mobile numbers.

#include <gtest/gtest.h>

#include <string>

#include "ext/NSString+ZJCheck.h"
#include "tests/support/TestFixture.h"

namespace {

class NSStringZJCheckTest : public tolvane::test::TolvaneTest {};

TEST_F(NSStringZJCheckTest, MobileNumbers) {
    struct Case {
        std::string number;
        bool ok;
    };
    // Passing takes exactly eleven digits and a known prefix: 150 is accepted while 154 and 170
    // are not, so the third digit counts as well. Ten or twelve digits, a country code, a letter
    // or inner spaces are refused. The trailing newline is there because a pattern's end anchor
    // may accept one, depending on the matcher.
    for (const Case& c : {
             Case{"13812345678", true},
             Case{"15012345678", true},
             Case{"18912345678", true},
             Case{"13412345678", true},
             Case{"13300000000", true},
             Case{"18000000000", true},
             Case{"12812345678", false},
             Case{"1381234567", false},
             Case{"138123456789", false},
             Case{"+8613812345678", false},
             Case{"8613812345678", false},
             Case{"1381234567a", false},
             Case{"17012345678", false},
             Case{"15412345678", false},
             Case{"", false},
             Case{"138 1234 5678", false},
             Case{"13812345678\n", false},
         }) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(checkPhoneNumInput(c.number), c.ok);
    }
}

}  // namespace
