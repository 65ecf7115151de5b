#include "core/ReplyEnvelope.h"

#include <fmt/format.h>

#include <array>

#include "core/ModelMapping.h"
#include "foundation/Json.h"
#include "foundation/JsonMember.h"
#include "widgets/ProgressPrompt.h"

bool ReplyEnvelope::test() const {
    if (!isDictionary()) return false;
    if (isSuccess()) return true;
    widgets::ProgressPrompt::showWarning(refusalText());
    return false;
}

std::string ReplyEnvelope::refusalText() const {
    std::string text = desc();
    return text.empty() ? fmt::format(kServerCodeFormat, code().description()) : text;
}

foundation::Value ReplyEnvelope::takePayload(std::string_view key) { return models::take(reply_, key); }

std::optional<std::string_view> ReplyEnvelope::successList(std::string_view replyText, std::string_view key) {
    const std::array<std::string_view, 2> members{"code", key};
    const auto found = foundation::jsonMemberTexts(replyText, members);
    const auto& code = found[0];
    const auto& list = found[1];
    if (!code || !list || !list->starts_with('[')) return std::nullopt;
    // The code as servers write it, a plain quoted text, is compared where it stands; any
    // other spelling (escapes, say) is read as the envelope reads it.
    constexpr std::string_view success = kSuccessCode;
    const bool plainSuccess = code->size() == success.size() + 2 && code->front() == '"' && code->back() == '"' &&
                              code->substr(1, success.size()) == success;
    if (!plainSuccess && !foundation::parseJson(*code).isEqualToString(success)) return std::nullopt;
    return list;
}

foundation::Value* ReplyEnvelope::successList(foundation::Value& reply, std::string_view key) {
    if (!reply["code"].isEqualToString(kSuccessCode) || !reply[key].isArray()) return nullptr;
    auto& entries = reply.mutableDictionary();
    const auto listed = entries.find(key);
    return listed == entries.end() ? nullptr : &listed->second;
}
