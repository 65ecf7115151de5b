#pragma once

#include <string>

#include "Api.h"

namespace tolvane_server {

// Sessions: the database keeps only the SHA-256 of each token, so a copy of it signs nobody in.
inline constexpr int64_t kSessionIdle = int64_t{30} * 24 * 3600 * 1000;  // unused this long: gone
inline constexpr size_t kSessionsPerAccount = 20;

// Lower-case hex SHA-256 of the text.
std::string sha256Hex(const std::string& text);
// A new session for the account; its oldest sessions beyond the cap end. Answers the token.
std::string openSession(Ctx& c, const std::string& uid);
// The user the request's token names, or null (unknown, expired, or the user is gone).
json sessionUser(Ctx& c);
// Ends every session of the account but the one of `keepToken` (empty: all of them).
void endSessions(Ctx& c, const std::string& uid, const std::string& keepToken);

}  // namespace tolvane_server
