#pragma once
// Asking a theme question too ("同问"), as the meeting detail's question rows and the
// question detail offer it: the request with a spinner over the screen, the refusal's
// reason, and the question marked as asked by the signed-in user.

#include <functional>
#include <memory>

#include "core/GGQuestionItem.h"
#include "ui/ViewController.h"

namespace meeting_also_ask {

inline constexpr const char* kPath = "theme/alsoAsk.do";

// Sends the request for the question of `questionId`; a spinner covers the screen until the
// reply (or the failure, or the missing network). On success "同问成功" shows and `done`
// runs, unless the screen is gone by then.
void send(ui::ViewController& screen, const foundation::Value& questionId, std::function<void()> done);
// One asker more: the signed-in user joins the askers' ids and the askers (first), and
// the count grows by one.
void markAsked(GGQuestionItem& question);

}  // namespace meeting_also_ask
