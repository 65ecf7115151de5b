#include "core/ReplyEnvelope.h"

#include <fmt/format.h>

#include <array>

#include "core/ModelMapping.h"
#include "core/OutsideText.h"
#include "foundation/Json.h"
#include "foundation/JsonMember.h"
#include "widgets/ProgressPrompt.h"

bool ReplyEnvelope::test() const {
    if (!isDictionary()) return false;
    if (isSuccess()) return true;
    // A dictionary with neither a code nor words of its own says nothing a person could read
    // ("服务器错误代码:" and no code): it is told as a reply that is no answer.
    widgets::ProgressPrompt::showWarning(isEnvelope() || !desc().empty() ? refusalText() : kMalformedText);
    return false;
}

bool ReplyEnvelope::isEnvelope() const {
    const foundation::Value& named = reply_["code"];
    return reply_.isDictionary() &&
           ((named.isString() && outside_text::hasVisible(named.str())) || (named.isNumber() && !named.isBool()));
}

std::string ReplyEnvelope::refusalText() const {
    std::string text = desc();
    if (!text.empty()) return text;
    return outside_text::bounded(fmt::format(kServerCodeFormat, code().description()), kPromptUnits);
}

std::string ReplyEnvelope::desc() const {
    const foundation::Value text = reply_["desc"].stringValue();
    if (!text.isString() || !outside_text::hasVisible(text.str())) return {};
    return outside_text::bounded(text.str(), kPromptUnits);
}

bool ReplyEnvelope::hasRecord(std::string_view key, std::string_view idKey) const {
    const foundation::Value& record = reply_[key];
    return record.isDictionary() && outside_text::hasVisible(outside_text::text(record[idKey]));
}

bool ReplyEnvelope::hasRecord(std::string_view key, std::string_view idKey, std::string_view expectedId) const {
    return hasRecord(key, idKey) && outside_text::text(reply_[key][idKey]) == expectedId;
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
