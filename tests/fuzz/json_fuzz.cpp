// libFuzzer target: arbitrary bytes -> JSON -> Value. Parsing never throws and caps the
// nesting; every reader answers on whatever came out; what was parsed and has a JSON form
// (a number too large for a double has none) writes back out and reads back the same. The
// reader for long texts, reached with blanks in front, answers exactly as the fast one, read
// in one run and from pieces cut every few bytes. Of an object, each member's own text, taken
// without reading the tree, reads as the reader read that member; of a refused text none is,
// and the input set as an object's member is found exactly when the readers take that object.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Json.h"
#include "foundation/JsonMember.h"
#include "foundation/Value.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

bool sameAnswer(const foundation::Value& a, const foundation::Value& b) {
    return a.isNil() == b.isNil() && (!fuzz::selfEqual(a) || a == b) && foundation::toJson(a) == foundation::toJson(b);
}

void readLong(std::string_view text, const foundation::Value& fast) {
    // One buffer, its blanks written once: a fresh one would cost more than the reading.
    static std::string longText(foundation::kJsonIndexedReadBytes, ' ');
    longText.resize(foundation::kJsonIndexedReadBytes);
    longText.append(text);
    if (!sameAnswer(foundation::parseJson(longText), fast)) std::abort();

    const std::size_t size = 1 + text.size() % 8;
    std::vector<foundation::Bytes> pieces;
    for (std::size_t at = 0; at < foundation::kJsonIndexedReadBytes; at += 1 << 16)
        pieces.emplace_back(1 << 16, std::uint8_t{' '});
    for (std::size_t at = 0; at < text.size(); at += size) {
        const std::string_view part = text.substr(at, size);
        pieces.emplace_back(part.begin(), part.end());
    }
    const std::vector<foundation::Bytes> before = fast.isNil() ? pieces : std::vector<foundation::Bytes>{};
    const foundation::Value fromPieces = foundation::parseJson(pieces);
    if (!sameAnswer(fromPieces, fast)) std::abort();
    // Kept whole when refused, let go when read.
    if (fromPieces.isNil() ? pieces != before : !pieces.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const foundation::Value value = foundation::parseJson(text);
    fuzz::readEverything(value);
    // A smaller cap refuses at least what the default refuses.
    if (value.isNil() && !foundation::parseJson(text, 8).isNil()) std::abort();
    readLong(text, value);
    // Nothing of a text the readers refuse is taken as a member.
    if (value.isNil() && foundation::jsonMemberText(text, "status")) std::abort();
    {
        // The member check answers for any input only under a key it is asked for: set as
        // one, the input is taken by the check exactly when the readers take the object.
        static std::string wrapped;
        wrapped.assign("{\"status\":").append(text).append("}");
        const foundation::Value tree = foundation::parseJson(wrapped);
        const auto own = foundation::jsonMemberText(wrapped, "status");
        if (own.has_value() != !tree.isNil()) std::abort();
        if (own && !sameAnswer(foundation::parseJson(*own), tree["status"])) std::abort();
    }
    if (const foundation::Dictionary* members = value.asDictionary()) {
        for (const auto& [key, member] : *members) {
            const auto own = foundation::jsonMemberText(text, key);
            if (!own || !sameAnswer(foundation::parseJson(*own), member)) std::abort();
        }
    }

    if (const auto out = foundation::toJson(value); out && !value.isNil()) {
        const foundation::Value again = foundation::parseJson(*out);
        if (fuzz::selfEqual(value) && !(again == value)) std::abort();
        if (foundation::toJson(again) != out) std::abort();
    }
    return 0;
}
