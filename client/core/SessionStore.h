#pragma once
// The signed-in session as the device keeps it: the raw user dictionary and the user id in
// user defaults, the access token in the keychain (a secret stays out of the defaults
// file), and the app's current user built from the stored dictionary. Every reader of the
// token goes through accessToken(); nothing else touches the item. Main loop only.
//
// The session has a generation that logout moves on. A road whose reply stores the session
// (the user refreshes) notes the generation when it sends and drops a reply that lands in
// a later one: a signed-out user is never signed in again by a late reply.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Error.h"
#include "foundation/ValueDecl.h"

class GGUserItem;

class SessionStore {
  public:
    // User-defaults keys of the session and its flags.
    static constexpr const char* kCurrentUserKey = "ROVAVUZ_CURRENT_URSER";
    static constexpr const char* kUserIdKey = "ROVAVUZ_USER_ID";
    static constexpr const char* kDeviceTokenKey = "DEVICE_TOKEN_KEY";
    static constexpr const char* kShouldReloadContactKey = "ROVAVUZ_SHOULD_RELOAD_CONTACT";
    static constexpr const char* kNewVersionTasteKey = "ROVAVUZ_NEW_VERSION_TASTE";
    // The keychain item of the token: this account under the app's keychain service.
    static constexpr const char* kAccessTokenKey = "ROVAVUZ_ACCESSTOKEN";
    static constexpr const char* kKeychainService = "Tolvane_Orvex";

    // Failures of storeSignIn.
    static constexpr const char* kErrorDomain = "session";
    enum ErrorCode : long { kNoUserError = 1, kTokenNotKeptError = 2 };

    // The stored token; nullopt when none is stored (or it cannot be read).
    static std::optional<std::string> accessToken();
    // False when the keychain could not keep it.
    static bool setAccessToken(std::string_view token);
    static void removeAccessToken();

    // The session's generation: logout moves it on, nothing else does.
    static std::uint64_t generation();
    static bool isGeneration(std::uint64_t generation) { return generation == SessionStore::generation(); }
    // For work off the main loop that stores something of the session `generation`: while
    // the answer holds its lock, a logout waits; an answer that owns no lock means that
    // session has ended and nothing of it may be stored.
    static std::unique_lock<std::mutex> holdGeneration(std::uint64_t generation);

    // The user dictionary of the last sign-in or refresh; nil when signed out.
    static foundation::Value storedUser();
    static void setStoredUser(const foundation::Value& user);
    static bool isSignedIn() { return storedUser().isDictionary(); }
    // A registered user is stored: a user dictionary whose `isRegist` reads true. A stored
    // but unregistered user has yet to complete the profile and counts as not signed in.
    static bool isRegisteredUserStored();

    // The app's current user (the app delegate's currentUser forwards here): a user built
    // anew from the stored user dictionary whenever one is stored (and then held);
    // otherwise the user held last: nil after a fresh start, the former user after a
    // logout in the same run. A change made on the answer is lost at the next ask unless
    // it is also written into the stored dictionary.
    static std::shared_ptr<GGUserItem> currentUser();
    // Holds `user` (unless it is the one held already); when it has an avatar, starts
    // saving it as the avatar file keyed by its user id (UserAvatar).
    static void setCurrentUser(std::shared_ptr<GGUserItem> user);

    // Stores a successful sign-in or registration reply (an envelope with code "00000" and
    // a `user` dictionary), in this order: the reply's top-level `accessToken` when it has
    // one, the current user (which also starts saving the avatar), the user dictionary, the
    // user id when the rebuilt user has one; then writes user defaults. A sign-in is kept
    // whole or not at all: a reply without a `user` dictionary (kNoUserError), or whose
    // token the keychain cannot keep (kTokenNotKeptError), stores nothing and answers why.
    // A reply without a token keeps the stored one.
    static foundation::Result<void> storeSignIn(const foundation::Value& reply);

    // Signs out: moves the generation on and cancels the requests still in flight
    // (APIClient::cancelSessionRequests), removes the token, the user and the user id, marks
    // the contacts for reloading, forgets the version at which the intro was shown, writes
    // user defaults, removes what killed writes left in the keychain's folder and the home,
    // stops the status bar's spinner, then posts NOTI_RELOAD_TOPIC_LIST, NOTI_RELOAD_SCHOOL,
    // NOTI_CIRCLE_MAINVIEW_REFRESH (object NO) and NOTI_LOGOUT_ACTION. The held current user
    // is left as it is.
    static void logout();
};
