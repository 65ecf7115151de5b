// libFuzzer target: arbitrary reply bytes -> Value -> the envelope and every shared model.
// Whatever a server sends (not JSON, wrong types, nulls everywhere, deep nesting), parsing,
// the envelope reads and the model builds must neither crash nor misbehave under ASan, and
// a success's list read from the text is the one the tree holds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/GGClassItem.h"
#include "core/GGImageItem.h"
#include "core/GGParentsItem.h"
#include "core/GGQuestionItem.h"
#include "core/GGReplyMsgItem.h"
#include "core/GGSchoolItem.h"
#include "core/GGStudentItem.h"
#include "core/GGThemesItem.h"
#include "core/GGTopicItem.h"
#include "core/GGUserItem.h"
#include "core/ReplyEnvelope.h"
#include "foundation/Json.h"

namespace {

using foundation::Value;

// Every model built from one value, with the readers the screens use right after.
void buildModels(const Value& v) {
    if (auto user = GGUserItem::createByParamters(v)) {
        (void)user->userName();
        (void)user->getImageUrl();
    }
    if (auto topic = GGTopicItem::createByParameter(v)) (void)topic->signInUsers();
    (void)GGClassItem::createByParamters(v);
    (void)GGSchoolItem::createByParamters(v);
    (void)GGStudentItem::createByParamters(v);
    (void)GGParentsItem::createByParamters(v);
    (void)GGReplyMsgItem::createByparameter(v);
    (void)GGImageItem::createByParameter(v);
    (void)GGImageItem::createArrayByArray(v);
    (void)GGThemesItem::createByParameter(v);
    (void)GGQuestionItem::createByParameters(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Value reply = foundation::parseJson(bytes);

    // The envelope as callers read it.
    const ReplyEnvelope envelope(reply);
    (void)envelope.isSuccess();
    (void)envelope.isIdentityCheckFailure();
    (void)envelope.desc();
    (void)envelope.code().description();

    // The reply itself and the payloads the requests name.
    buildModels(reply);
    for (const char* key : {"user", "topic", "status", "group", "pm", "replies", "classes", "school"}) {
        const Value& payload = envelope.payload(key);
        buildModels(payload);
        if (const foundation::Array* items = payload.asArray()) {
            for (const Value& item : *items) buildModels(item);
        }
    }
    if (const foundation::Array* items = reply.asArray()) {
        for (const Value& item : *items) buildModels(item);
    }

    // A success's list found in the text, before any parse, is the tree's own list, and is
    // found only when the tree has one: what is kept of a reply as it came is never more
    // than the app took from it.
    {
        const auto listText = ReplyEnvelope::successList(bytes, "status");
        Value tree = foundation::parseJsonStreaming(bytes);
        const Value* list = ReplyEnvelope::successList(tree, "status");
        if (listText.has_value() != (list != nullptr)) std::abort();
        if (list && foundation::toJson(foundation::parseJson(*listText)) != foundation::toJson(*list)) std::abort();
    }

    // What was parsed writes back out and reads back the same.
    if (!reply.isNil()) {
        const auto text = foundation::toJson(reply);
        if (!text || !(foundation::parseJson(*text) == reply)) std::abort();
    }
    return 0;
}
