// Predicates: formats that do not parse (or whose arguments do not fit) give no predicate,
// and a predicate becomes SQL with "?" marks, its values bound and its keys checked against
// the entity.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/Predicate.h"
#include "store/StoreError.h"

namespace {

using foundation::Value;
using store::EntityDescription;
using store::Predicate;
using PredicateType = EntityDescription::Type;

// Checks a predicate in its two stages: predicateWithFormat parses a format with its arguments and
// gives nothing on failure, then sqlFor turns the result into SQL for one entity and appends the
// bound values to the caller's list. A key that the entity lacks therefore shows at the second
// stage, not the first. This entity, with a number and a text, serves the second test.
const EntityDescription kContact("Contact", {{"uid", PredicateType::Integer}, {"name", PredicateType::String}});

TEST(PredicateTest, FormatsThatDoNotParseGiveNoPredicate) {
    struct Bad {
        const char* format;
        std::vector<Value> args;
    };
    const Bad bad[] = {
        {"name ==", {}},        {"(name == 'a'", {}}, {"name == 'a' uid", {}}, {"== 1", {}},
        {"name ~ 1", {}},       {"'open", {}},        {"%K == %@", {"name"}},  // too few arguments
        {"name == %@", {1, 2}},                                                // too many
        {"%K == 1", {5}},                                                      // a key must be a text
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.format);
        EXPECT_FALSE(Predicate::predicateWithFormat(b.format, b.args));
    }
    // The parentheses balance and the inner comparison is valid, so it is the depth of 200 alone
    // that is refused.
    std::string deep(200, '(');
    EXPECT_FALSE(Predicate::predicateWithFormat(deep + "uid == 1" + std::string(200, ')')));
}

TEST(PredicateTest, ValuesAreBoundAndKeysMustBeAttributes) {
    const std::string hostile = "x' OR 1=1; DROP TABLE Contact; --";
    auto p = Predicate::predicateWithFormat("(name == %@) AND (uid IN %@)", {hostile, Value(foundation::Array{1, 2})});
    ASSERT_TRUE(p);
    // Starts with an entry of its own, to show that sqlFor appends after what the list already
    // holds.
    std::vector<Value> binds{Value("before")};
    auto sql = p->sqlFor(kContact, binds);
    ASSERT_TRUE(sql) << sql.error().description();
    // The == becomes IS, which in SQLite also matches NULL, and the list of two values gives two
    // marks, bound in list order.
    EXPECT_EQ(*sql, R"(("name" IS ?) AND ("uid" IN (?, ?)))");
    EXPECT_EQ(binds, (std::vector<Value>{Value("before"), Value(hostile), Value(1), Value(2)}));

    struct Failing {
        const char* format;
        std::vector<Value> args;
        store::StoreErrorCode code;
    };
    // All four parse. The second passes SQL text as a key, which is looked up as one whole name
    // and not found.
    const Failing failing[] = {
        {"age == %@", {"secret-value"}, store::StoreErrorCode::UnknownKey},
        {"%K == %@", {"name) OR (1", "secret-value"}, store::StoreErrorCode::UnknownKey},
        {"name IN %@", {"secret-value"}, store::StoreErrorCode::InvalidPredicate},
        {"%@ IN uid", {"secret-value"}, store::StoreErrorCode::InvalidPredicate},
    };
    for (const auto& f : failing) {
        SCOPED_TRACE(f.format);
        auto q = Predicate::predicateWithFormat(f.format, f.args);
        ASSERT_TRUE(q);
        std::vector<Value> kept{Value("before")};
        auto r = q->sqlFor(kContact, kept);
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.error().is(store::kStoreErrorDomain, static_cast<long>(f.code))) << r.error().description();
        EXPECT_EQ(r.error().message.find("secret-value"), std::string::npos) << r.error().message;
        EXPECT_EQ(kept, std::vector<Value>{Value("before")});  // nothing appended
    }
}

}  // namespace
