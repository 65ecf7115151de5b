// A JSON null in a reply reads as an empty value wherever the client reads it.

#include <gtest/gtest.h>

#include "foundation/Json.h"
#include "foundation/Value.h"

using foundation::Value;

namespace {

TEST(NullSafeValuesTest, NullAnswersEveryReadEmpty) {
    const Value reply = foundation::parseJson(R"({"code": null, "desc": null, "data": null})");
    ASSERT_TRUE(reply.isDictionary());
    const Value& code = reply["code"];
    ASSERT_TRUE(code.isNull());

    EXPECT_EQ(code.description(), "");
    for (const char* s : {"", "00000", "null", "<null>"}) EXPECT_FALSE(code.isEqualToString(s)) << s;
    EXPECT_EQ(code.length(), 0u);
    EXPECT_EQ(code.floatValue(), 0.0f);
    EXPECT_EQ(code.intValue(), 0);
    EXPECT_TRUE(code.stringValue().isNil());
    EXPECT_TRUE(code.objectForKey("anything").isNil());
    // A chain through a null sub-dictionary ends in nil.
    EXPECT_TRUE(reply["data"]["list"]["first"].isNil());
    // The object placeholder inserts nothing for null (and "(null)" for nil).
    EXPECT_EQ(fmt::format("服务器错误代码:{}", code), "服务器错误代码:");
    EXPECT_EQ(fmt::format("{}", reply["missing"]), "(null)");
}

}  // namespace
