#pragma once
// The profile screens store the `user` that a reply carries as the signed-in user. A reply
// that lands after a logout belongs to a session that has ended and stores nothing, so a
// signed-out user is never signed in again by a late reply.

#include <cstdint>
#include <functional>
#include <string_view>

#include "foundation/ValueDecl.h"
#include "ui/ViewController.h"

namespace MeUserReply {

// Stores `user` (the raw dictionary and the current user built from it) when it is a
// dictionary and the session of `generation` is still the signed-in one. True when stored.
bool storeUser(std::uint64_t generation, const foundation::Value& user);

// Asks `path` for the signed-in user again (only when the network is there) and stores the
// reply's `user` for the session that asked, also when `screen` has closed meanwhile;
// `stored` runs once it is stored.
void reloadUser(ui::ViewController& screen, std::string_view path, std::function<void()> stored);

}  // namespace MeUserReply
