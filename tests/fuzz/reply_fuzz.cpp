// libFuzzer target: arbitrary reply bytes -> Value -> the envelope and every shared model.
// Whatever a server sends (not JSON, wrong types, nulls everywhere, deep nesting), parsing,
// the envelope reads and the model builds must neither crash nor misbehave under ASan, and
// a success's list read from the text is the one the tree holds. Every text of it, as drawn,
// opens nothing it does not close (so it never turns the app's words beside it around), and
// a time of any kind reads as a date in years 1970 to 9999 or as none.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <vector>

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
#include "core/OutsideText.h"
#include "core/ReplyEnvelope.h"
#include "core/ReplyTime.h"
#include "foundation/Json.h"
#include "foundation/Strings.h"
#include "foundation/Value.h"

namespace {

using foundation::Value;

// Whether a text drawn as outside text leaves nothing open at its end: every embedding,
// override and isolate it opens is closed, and it closes nothing it did not open.
bool closesWhatItOpens(std::string_view text) {
    static constexpr std::string_view kOpeners[] = {"\u202A", "\u202B", "\u202D", "\u202E",
                                                    "\u2066", "\u2067", "\u2068"};
    std::vector<bool> open;  // isolate or not, innermost last
    for (std::size_t at = 0; at < text.size(); ++at) {
        const std::string_view rest = text.substr(at);
        bool opener = false;
        for (std::size_t k = 0; k < std::size(kOpeners); ++k) {
            if (rest.starts_with(kOpeners[k])) {
                open.push_back(k >= 4);
                opener = true;
            }
        }
        if (opener) continue;
        if (rest.starts_with("\u202C")) {
            if (open.empty() || open.back()) return false;
            open.pop_back();
        } else if (rest.starts_with("\u2069")) {
            while (!open.empty() && !open.back()) open.pop_back();
            if (open.empty()) return false;
            open.pop_back();
        } else if (rest.front() == '\n' || rest.front() == '\r' || rest.starts_with("\u2029")) {
            if (!open.empty()) return false;
        }
    }
    return open.empty();
}

void checkShown(const Value& v) {
    if (!closesWhatItOpens(outside_text::shown(v))) std::abort();
    if (const auto date = reply_time::date(v)) {
        if (!(date->secondsSince1970 >= 1 && date->secondsSince1970 < 253402300800.0)) std::abort();
    }
    if (!reply_time::date(v) && !reply_time::text(v).empty()) std::abort();
}

// Every value of a tree, shown as a label would show it.
void showEverything(const Value& v, int depth = 0) {
    checkShown(v);
    if (depth > 32) return;
    if (const foundation::Array* items = v.asArray()) {
        for (const Value& item : *items) showEverything(item, depth + 1);
    } else if (const foundation::Dictionary* entries = v.asDictionary()) {
        for (const auto& [key, item] : *entries) showEverything(item, depth + 1);
    }
}

// An id as a record keeps it: nothing that cannot be part of it at either end, so that the
// signed-in person's own id, however it came, is known as hers.
void checkKeptId(const Value& id) {
    if (id.isString() && outside_text::trimmedId(id.view()).size() != id.view().size()) std::abort();
}

// Every model built from one value, with the readers the screens use right after.
void buildModels(const Value& v) {
    if (auto user = GGUserItem::createByParamters(v)) {
        checkShown(user->userName());
        checkKeptId(user->userId);
        (void)user->getImageUrl();
    }
    if (auto topic = GGTopicItem::createByParameter(v)) (void)topic->signInUsers();
    (void)GGClassItem::createByParamters(v);
    (void)GGSchoolItem::createByParamters(v);
    checkKeptId(GGStudentItem::createByParamters(v)->studnetId);
    checkKeptId(GGParentsItem::createByParamters(v)->parentId);
    checkKeptId(GGReplyMsgItem::createByparameter(v)->userId);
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
    // A refusal always has words to show: never an empty prompt.
    if (envelope.isEnvelope() && !envelope.isSuccess() && envelope.refusalText().empty()) std::abort();
    // And never more than a prompt holds in a few lines.
    if (foundation::utf16Length(envelope.refusalText()) > ReplyEnvelope::kPromptUnits) std::abort();
    (void)envelope.hasRecord("user", "uId");
    (void)envelope.hasRecord("pm", "id");

    // The reply itself and the payloads the requests name.
    showEverything(reply);
    buildModels(reply);
    for (const char* key : {"user", "topic", "status", "group", "pm", "replies", "classes", "school", "student"}) {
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
