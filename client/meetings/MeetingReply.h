#pragma once
// The envelope check of the meeting screens: the reply's code must be "00000"; a refusal
// shows its `desc` as a warning (nothing for a missing one).

#include "foundation/ValueDecl.h"
#include "kit/ShownText.h"
#include "widgets/ProgressPrompt.h"

inline bool meetingReplyAccepted(const foundation::Value& reply) {
    if (reply["code"].isEqualToString("00000")) return true;
    widgets::ProgressPrompt::showWarning(shownText(reply["desc"]));
    return false;
}
