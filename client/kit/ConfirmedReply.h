#pragma once
// A request on a screen's kit road (QVAFViewController's checks, headers, envelope test and
// prompts) for a change whose confirmation must outlive the screen, such as a rename stored
// as the signed-in user: `confirmed` hears a reply with code "00000" first, even when the
// screen has closed meanwhile. The other blocks are dropped then, as on the kit's road.

#include <string_view>

#include "foundation/ValueDecl.h"
#include "kit/QVAFViewController.h"

namespace ConfirmedReply {

void get(QVAFViewController& screen, std::string_view path, const foundation::Value& parameters,
         QVAFViewController::SuccessBlock success, QVAFViewController::FailureBlock failure,
         QVAFViewController::SuccessBlock confirmed);

}  // namespace ConfirmedReply
