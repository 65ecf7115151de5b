#pragma once
// A request sent under the screen's progress prompt, which goes away however the request
// ends (offline, a failed transfer, a reply). `onReply` hears only a dictionary reply, and
// only while the screen is alive. The account and profile screens and the choosers send
// their requests this way.

#include <functional>
#include <string_view>

#include "foundation/Value.h"
#include "ui/ViewController.h"

enum class SpinnerMethod { Get, Post };

void sendUnderSpinner(ui::ViewController& screen, SpinnerMethod method, std::string_view path,
                      const foundation::Value& parameters, std::function<void(const foundation::Value& reply)> onReply);
