#include "core/ReplyEnvelope.h"

#include "core/ModelMapping.h"
#include "widgets/ProgressPrompt.h"

bool ReplyEnvelope::test() const {
    if (!isDictionary()) return false;
    if (isSuccess()) return true;
    widgets::ProgressPrompt::showWarning(desc());
    return false;
}

foundation::Value ReplyEnvelope::takePayload(std::string_view key) { return models::take(reply_, key); }
