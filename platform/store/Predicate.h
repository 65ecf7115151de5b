#pragma once
// A filter of the entity store, written in the platform's predicate format:
//   "(name == %@) AND (age >= 18)", "%K == %@", "NOT (kind IN %@)", "TRUEPREDICATE"
// Keys are attribute names (or %K with the name as an argument); %@ takes a value from the
// arguments. Comparisons: == = != <> < <= > >= and IN (with an array); AND/&&, OR/||,
// NOT/!, parentheses; literals: numbers, quoted texts, nil/NULL, YES/NO/TRUE/FALSE.
//
// Values never enter the SQL text: a predicate turns into SQL with "?" marks and the bound
// values, and a key must be an attribute of the entity fetched.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Error.h"
#include "foundation/ValueDecl.h"
#include "store/EntityDescription.h"

namespace store {

class Predicate {
  public:
    struct Node;

    // Null when the format does not parse or the arguments do not fit it.
    static std::shared_ptr<const Predicate> predicateWithFormat(std::string_view format,
                                                                std::vector<foundation::Value> arguments = {});

    const std::string& predicateFormat() const { return format_; }

    // The WHERE condition for the entity, appending its values to `binds`. Fails (and
    // appends nothing) when a key is not an attribute of the entity or a value does not fit.
    foundation::Result<std::string> sqlFor(const EntityDescription& entity,
                                           std::vector<foundation::Value>& binds) const;

  private:
    Predicate() = default;
    std::string format_;
    std::shared_ptr<const Node> root_;
};

}  // namespace store
