#pragma once
// The profile screens store the `user` that a reply carries as the signed-in user. A reply
// that lands after a logout belongs to a session that has ended and stores nothing, so a
// signed-out user is never signed in again by a late reply.

#include <cstdint>
#include <functional>
#include <string_view>

#include "foundation/ValueDecl.h"

namespace MeUserReply {

// Stores `user` (the raw dictionary and the current user built from it) when it is a
// dictionary and the session of `generation` is still the signed-in one. True when stored.
bool storeUser(std::uint64_t generation, const foundation::Value& user);

// True for a dictionary reply whose code is "00000". A refusal shows its `desc` as a
// warning; a reply that is no dictionary answers false without a word.
bool accepted(const foundation::Value& reply);

// Asks `path` for the signed-in user again (only when the network is there) and stores the
// reply's `user` for the session that asked; `stored` runs once it is stored.
void reloadUser(std::string_view path, std::function<void()> stored);

}  // namespace MeUserReply
