#pragma once
// The steps the password screens share: the request of a password by mode (reset, invite,
// set), the sign-in that follows a reset, and the invitation result.

#include <functional>
#include <string>
#include <utility>

#include "foundation/ValueDecl.h"
#include "ui/ViewController.h"

namespace account_roads {

inline constexpr const char* kResetPath = "user/password/reset.do";
inline constexpr const char* kInvitePath = "user/invite/password/set.do";
inline constexpr const char* kSetPath = "user/password/set.do";
inline constexpr const char* kLoginPath = "user/login.do";
inline constexpr const char* kSignInFailed = "登录失败，请重试";

// The path and parameters that set a password: reset wins over invite; set mode also
// sends the device, the role and the push token.
std::pair<const char*, foundation::Value> passwordRequest(bool isReset, bool isInvite, const std::string& phone,
                                                          const std::string& code, const std::string& password,
                                                          const std::string& role);
// Sends the request of passwordRequest under the screen's spinner, alike on every password
// screen: a refusal shows its text as an error; an accepted reply registers the device for
// push, then goes to `accepted` (while the screen lives).
void sendPasswordRequest(ui::ViewController& screen, const char* path, const foundation::Value& parameters,
                         std::function<void(const foundation::Value& reply)> accepted);
// The login parameters: number, password, device, source and push token.
foundation::Value loginParameters(const std::string& phone, const std::string& password);
// Signs in with the new password under the screen's spinner; a registered user leaves for
// the tabs (the modal stack is dismissed), any other goes on to the profile completion.
void signInWithPassword(ui::ViewController& screen, const std::string& phone, const std::string& password);
// Pushes the invitation result for the new account.
void pushInviteResult(ui::ViewController& screen, const std::string& phone, const std::string& password);

}  // namespace account_roads
