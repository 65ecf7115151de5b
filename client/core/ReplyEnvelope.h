#pragma once
// The envelope around every JSON reply: `code` (a string, "00000" for success), `desc` (the
// text to show on a refusal) and payload keys that each request names (`user`, `status`,
// `topic` ...), or counters at the top level. The request engine hands replies on as they
// are; callers read them through this class.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/ValueDecl.h"

class ReplyEnvelope {
  public:
    static constexpr const char* kSuccessCode = "00000";
    // The topic or meeting theme asked for has been deleted.
    static constexpr const char* kDeletedCode = "20150";
    // The discussion group has been dissolved.
    static constexpr const char* kGroupDissolvedCode = "20120";
    // The outside school platform's identity check failed.
    static constexpr const char* kIdentityCheckFailedCode = "20300";
    static constexpr const char* kIdentityCheckFailedCode2 = "20301";
    // fmt pattern of a refusal's text when it brings no `desc`.
    static constexpr const char* kServerCodeFormat = "服务器错误代码:{}";
    // What a person is told of a reply that is no answer to what was asked.
    static constexpr const char* kMalformedText = "不可用的返回数据格式，请联系开发人员!";

    explicit ReplyEnvelope(foundation::Value reply) : reply_(std::move(reply)) {}

    const foundation::Value& reply() const { return reply_; }
    bool isDictionary() const { return reply_.isDictionary(); }
    // `code` is exactly the string "00000" (a number never is).
    bool isSuccess() const { return hasCode(kSuccessCode); }
    bool hasCode(std::string_view code) const { return reply_["code"].isEqualToString(code); }
    bool isIdentityCheckFailure() const {
        return hasCode(kIdentityCheckFailedCode) || hasCode(kIdentityCheckFailedCode2);
    }
    const foundation::Value& code() const { return reply_["code"]; }
    // A dictionary with a `code` that names one (a text with something visible in it, or a
    // number, which is a refusal): what a request answered, a success or a refusal. Anything
    // else (not JSON, `{}`, a list, a bare value, a code that is null, empty, only blanks or
    // invisible characters, or a structure) is no answer to what was asked, and has no code to
    // tell a person.
    bool isEnvelope() const;
    // What a refusal tells a person: its `desc`, else the code it came with; at most
    // kPromptUnits long, so that a prompt showing it stays a few lines on any screen.
    std::string refusalText() const;
    // The most UTF-16 units a server's words put into a prompt (cut with "…" beyond).
    static constexpr std::size_t kPromptUnits = 60;
    // `desc` as text, a string as it is and a number as its text, at most kPromptUnits long;
    // anything else, or a text with nothing visible, is empty.
    std::string desc() const;
    // A payload or counter by key; nil when missing or when the reply is no dictionary.
    const foundation::Value& payload(std::string_view key) const { return reply_[key]; }
    // Whether the payload under `key` is a record that names what it is: a dictionary whose
    // `idKey` is a text or a number with something visible. `{}`, or a record without its id,
    // describes nothing.
    bool hasRecord(std::string_view key, std::string_view idKey) const;
    // As above, and the record is the one asked for: its id, as text, is `expectedId`. A reply
    // about someone or something else is no answer to the request.
    bool hasRecord(std::string_view key, std::string_view idKey, std::string_view expectedId) const;
    // The payload taken out of the envelope (nil there afterwards), for a list that is
    // mapped into records with the builders that take their values rather than copy them.
    foundation::Value takePayload(std::string_view key);

    // The list a success carries under `key` (a feed's `status`), found in the reply's text as
    // it came, exactly as it stands there: for a caller that keeps that list as it came rather
    // than write its tree out again. The whole text is read first as the app reads a reply, so
    // a text the app would refuse (broken anywhere, even after the list) answers nothing, as
    // does a refusal, a reply with no such list, or anything that is no envelope.
    static std::optional<std::string_view> successList(std::string_view replyText, std::string_view key);
    // The same of a parsed reply: the list itself, in place, for a caller that moves its rows
    // out; nullptr for anything but a success with a list under `key`.
    static foundation::Value* successList(foundation::Value& reply, std::string_view key);

    // The test most callers run before building models: true on success. A refusal shows
    // its `desc` in the warning prompt and answers false (a dictionary with neither a code
    // nor a `desc` shows kMalformedText); a reply that is not a dictionary answers false
    // without a prompt.
    bool test() const;
    static bool test(const foundation::Value& reply) { return ReplyEnvelope(reply).test(); }

  private:
    foundation::Value reply_;
};
