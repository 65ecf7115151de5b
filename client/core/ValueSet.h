#pragma once
// An unordered collection of distinct values inside a Value container (held as an object
// handle). JSON cannot express it; the object mapper's JSON writer turns it into an
// array first.

#include <algorithm>

#include "foundation/ValueDecl.h"

class ValueSet : public foundation::Object {
  public:
    ValueSet() = default;
    // Equal values count once; the first of them is kept.
    explicit ValueSet(const foundation::Array& values) {
        for (const auto& v : values) add(v);
    }

    void add(foundation::Value v) {
        if (std::find(elements_.begin(), elements_.end(), v) == elements_.end()) {
            elements_.push_back(std::move(v));
        }
    }
    const foundation::Array& elements() const { return elements_; }

  private:
    foundation::Array elements_;
};
