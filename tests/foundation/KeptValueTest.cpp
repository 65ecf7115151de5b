// A value kept out of a decoded reply: equal to what was decoded, of every kind and at every
// depth, once the reply itself has gone.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "foundation/Json.h"
#include "foundation/KeptValue.h"
#include "foundation/Value.h"

namespace foundation {
namespace {

// Every text, key, list and dictionary of `kept` lies apart from its equal in `from`: sharing
// any of them would keep the reply's block alive with it.
void expectNothingShared(const Value& kept, const Value& from) {
    if (kept.isString()) {
        EXPECT_NE(kept.view().data(), from.view().data()) << kept.view();
    } else if (const Array* list = kept.asArray()) {
        const Array& other = *from.asArray();
        if (!list->empty()) {
            EXPECT_NE(list->data(), other.data());
        }
        for (std::size_t i = 0; i < list->size(); ++i) expectNothingShared((*list)[i], other[i]);
    } else if (const Dictionary* entries = kept.asDictionary()) {
        auto other = from.asDictionary()->begin();
        for (const auto& [key, element] : *entries) {
            EXPECT_NE(key.view().data(), other->first.view().data()) << key.view();
            expectNothingShared(element, other->second);
            ++other;
        }
    }
}

TEST(KeptValue, AKeptCopyEqualsTheReplyItCameFromAfterTheReplyHasGone) {
    const char* const replies[] = {
        R"({"code":"00000","message":[{"id":"7","content":"明天上午请带好作业本 😀","time":1426643400000,)"
        R"("user":{"uId":"u1","name":"王老师","role":1,"tags":[],"extra":{}}},{"id":8,"ok":true,"x":null,)"
        R"("f":1.5}]})",
        R"(["a",["b",["c",{"d":["e"]}]]])",
        R"("just a text")",
        R"({})",
    };
    for (const char* text : replies) {
        SCOPED_TRACE(text);
        Value kept;
        {
            const Value reply = parseJson(text);
            ASSERT_FALSE(reply.isNil());
            kept = keptCopy(reply);
            ASSERT_EQ(kept, reply);
            expectNothingShared(kept, reply);
        }
        EXPECT_EQ(kept, parseJson(text));
        EXPECT_EQ(toJson(kept), toJson(parseJson(text)));
    }
    // What lies deeper than the depth asked for is kept as it is, still equal.
    const Value nested = parseJson(R"({"a":{"b":{"c":"d"}}})");
    EXPECT_EQ(keptCopy(nested, 1), nested);
}

}  // namespace
}  // namespace foundation
