#pragma once
// The entity store's own failures, domain "store". A failure of the SQLite file itself
// reaches the caller as the record layer's error (domain "sqlite"). Messages name entities
// and keys, never a stored or compared value.

#include <string>
#include <utility>

#include "foundation/Error.h"

namespace store {

inline constexpr const char* kStoreErrorDomain = "store";

enum class StoreErrorCode : long {
    NoModel = 1,       // a coordinator without a model
    NoStore,           // no store file was added, or it could not be opened
    UnknownEntity,     // the model has no entity of that name
    UnknownKey,        // a key that is not an attribute of the entity
    WrongKind,         // a value of the wrong kind for its attribute
    InvalidPredicate,  // a predicate that gives no condition for the entity
    StoreMismatch,     // the stored tables lack a column of the model
};

inline foundation::Error storeError(StoreErrorCode code, std::string message) {
    return foundation::Error(kStoreErrorDomain, static_cast<long>(code), std::move(message));
}

}  // namespace store
