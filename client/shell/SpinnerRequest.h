#pragma once
// A request sent under the screen's progress prompt, which goes away however the request
// ends (offline, a failed transfer, a reply). `onReply` hears only a dictionary reply, and
// by default only while the screen is alive. The account and profile screens, the choosers,
// the meeting screens and the class screens send their requests this way.

#include <functional>
#include <string_view>

#include "foundation/ValueDecl.h"
#include "ui/ViewController.h"

enum class SpinnerMethod { Get, Post };
// `Always` for a reply whose effect outlives the screen (a prompt, the stored user): it is
// heard even when the screen has closed meanwhile.
enum class SpinnerReply { WhileScreenLives, Always };
// `FromBarItem` for a request the bar's submit item sends: the item is off until the request
// ends (kit/SubmitGuard.h).
enum class SpinnerSubmit { None, FromBarItem };

void sendUnderSpinner(ui::ViewController& screen, SpinnerMethod method, std::string_view path,
                      const foundation::Value& parameters, std::function<void(const foundation::Value& reply)> onReply,
                      SpinnerReply heard = SpinnerReply::WhileScreenLives, SpinnerSubmit submit = SpinnerSubmit::None);
