#pragma once
// The refresh of the stored user from the server.

#include <functional>

class GGAPIUtil {
  public:
    // GET "user/myInfo.do"; on success the current user (SessionStore) and the stored user
    // dictionary are replaced by the reply's `user` (token and user id untouched); a
    // refusal shows its `desc`. Offline nothing is sent; a failed request, and a reply that
    // lands after a logout, change nothing.
    // `stored`, when given, runs after a reply's user was stored, for a screen that draws
    // from the user to draw again.
    static void updateUserInformation(std::function<void()> stored = {});
};
