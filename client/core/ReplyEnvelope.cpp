#include "core/ReplyEnvelope.h"

#include "widgets/ProgressPrompt.h"

bool ReplyEnvelope::test() const {
    if (!isDictionary()) return false;
    if (isSuccess()) return true;
    widgets::ProgressPrompt::showWarning(desc());
    return false;
}
