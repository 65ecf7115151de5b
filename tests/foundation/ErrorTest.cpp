/*
 * Uses a small parser to show how a Result carries a value or an Error.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/Error.h"

using foundation::Error;
using foundation::Result;

namespace {

Result<int> parsePositive(const std::string& text) {
    // Refusing these first keeps empty text from std::stoi, which would throw; "0" still passes.
    if (text.empty() || text[0] == '-') return Error("parse", 1, "not a positive number");
    return std::stoi(text);
}

}  // namespace

TEST(ErrorTest, AResultHoldsEitherItsValueOrItsError) {
    auto good = parsePositive("42");
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(*good, 42);
    EXPECT_EQ(good.error(), Error());

    auto bad = parsePositive("-1");
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().is("parse", 1));
    EXPECT_EQ(bad.error().description(), "parse 1: not a positive number");
    EXPECT_EQ(bad.valueOr(7), 7);

    // With no value to hold, a default-constructed Result<void> means success.
    Result<void> done;
    EXPECT_TRUE(done.ok());
    Result<void> failed = Error("io", 5, "disk full");
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "disk full");
}
