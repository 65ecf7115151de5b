#pragma once
// The steps the password screens share: the request of a password by mode (reset, invite,
// set), the sign-in that follows a reset, and the invitation result.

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
// The first steps on the reply to passwordRequest, alike on every password screen: a
// refusal shows its text as an error and answers false; an accepted reply registers the
// device for push and answers true.
bool passwordAccepted(const foundation::Value& reply);
// The login parameters: number, password, device, source and push token.
foundation::Value loginParameters(const std::string& phone, const std::string& password);
// Signs in with the new password under the screen's spinner; a registered user leaves for
// the tabs (the modal stack is dismissed), any other goes on to the profile completion.
void signInWithPassword(ui::ViewController& screen, const std::string& phone, const std::string& password);
// Pushes the invitation result for the new account.
void pushInviteResult(ui::ViewController& screen, const std::string& phone, const std::string& password);

}  // namespace account_roads
