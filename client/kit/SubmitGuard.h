#pragma once
// One submission at a time. The item a person taps to send (the bar's submit item, a
// composer's send button) is off from the tap until the reply, so a second tap while the
// request runs sends nothing. hold() turns the item off and answers its release, which turns
// it back on: every end of the request (offline, a failed transfer, a reply) may call it,
// only the first call counts, and it does nothing once the item is gone.

#include <functional>
#include <memory>

#include "ui/BarButtonItem.h"
#include "ui/Control.h"
#include "ui/ViewController.h"

namespace SubmitGuard {

using Release = std::function<void()>;

Release hold(const std::shared_ptr<ui::Control>& control);
Release hold(const std::shared_ptr<ui::BarButtonItem>& item);
// The screen's right bar item, the submit item of the bar; a screen without one holds nothing.
Release holdSubmitItem(ui::ViewController& screen);

}  // namespace SubmitGuard
