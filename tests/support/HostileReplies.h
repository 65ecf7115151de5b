#pragma once
// The replies a screen's route is swept with: each is not what was asked, so a load that hears
// one has failed (its screen says so and asks again on a pull or tap, never shows an empty
// state or waits for ever) and a send says so in the app's words (never a transport's text or
// an empty prompt).

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/StubServer.h"
#include "widgets/ProgressPrompt.h"

namespace tolvane::test {

struct HostileReply {
    const char* name;
    StubReply reply;
};

// gtest's name for a case of the sweep.
inline void PrintTo(const HostileReply& hostile, std::ostream* out) { *out << hostile.name; }

inline std::vector<HostileReply> hostileReplies() {
    const char* json = "application/json; charset=utf-8";
    return {
        {"not JSON", StubReply::text("<html><body>busy</body></html>", 200, "text/html")},
        {"{}", StubReply::text("{}", 200, json)},
        {"an array", StubReply::text(R"([{"code":"00000"}])", 200, json)},
        {"a bare string", StubReply::text(R"("00000")", 200, json)},
        {"null", StubReply::text("null", 200, json)},
        {"refused with a numeric code and no desc", StubReply::text(R"({"code":10001})", 200, json)},
        {"a 500", StubReply::text(R"({"code":"00000"})", 500, json)},
        {"a null code", StubReply::text(R"({"code":null})", 200, json)},
        {"an empty code", StubReply::text(R"({"code":""})", 200, json)},
        {"a code that is a dictionary", StubReply::text(R"({"code":{}})", 200, json)},
        {"a code of blanks", StubReply::text(R"({"code":"  "})", 200, json)},
        {"a code of a line break", StubReply::text(R"({"code":"\n"})", 200, json)},
        {"a code of a zero-width space", StubReply::text(R"({"code":"\u200b"})", 200, json)},
    };
}

// The sweep of a load: a success that brings nothing of what was asked is no answer either.
inline std::vector<HostileReply> hostileLoadReplies() {
    auto replies = hostileReplies();
    replies.push_back({"a success with no payload", StubReply::text(R"({"code":"00000"})", 200, "application/json")});
    return replies;
}

// Whether a prompt says nothing: no text, or the server code's words with no code after them
// (only blanks, line breaks or zero-width spaces).
inline bool saysNothing(const std::string& text) {
    std::string rest = text;
    const std::string codeWords = "服务器错误代码:";
    if (rest.starts_with(codeWords)) rest.erase(0, codeWords.size());
    else if (!rest.empty()) return false;
    for (const std::string blank : {" ", "\n", "\t", "\r", "\u200b"}) {
        for (auto at = rest.find(blank); at != std::string::npos; at = rest.find(blank)) rest.erase(at, blank.size());
    }
    return rest.empty();
}

// The app prompts shown since the log was last reset that a person should never see: one
// without words (or a code without one), or a transport's own text.
inline std::vector<std::string> wordlessOrTransportPrompts() {
    std::vector<std::string> bad;
    for (const auto& shown : widgets::ProgressPrompt::appPromptLog()) {
        if (shown.kind == widgets::AppPromptKind::Spinner) continue;
        if (saysNothing(shown.text) || shown.text.find("HTTP") != std::string::npos)
            bad.push_back(shown.text.empty() ? "(no words)" : shown.text);
    }
    return bad;
}

}  // namespace tolvane::test
