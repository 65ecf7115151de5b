#pragma once
// The profile screens store the `user` that a reply carries as the signed-in user. A reply
// that lands after a logout belongs to a session that has ended and stores nothing, so a
// signed-out user is never signed in again by a late reply.

#include <cstdint>

#include "foundation/Value.h"

namespace MeUserReply {

// Stores `user` (the raw dictionary and the current user built from it) when it is a
// dictionary and the session of `generation` is still the signed-in one. True when stored.
bool storeUser(std::uint64_t generation, const foundation::Value& user);

}  // namespace MeUserReply
