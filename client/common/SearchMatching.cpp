/*
 * Tests whether one text contains another after reducing both to the same folded form, so neither
 * case nor accents count.
 */
#include "common/SearchMatching.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace {

// Decomposed, marks dropped, case folded: the form two texts are compared in.
icu::UnicodeString folded(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString source =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::UnicodeString decomposed = U_SUCCESS(status) ? nfd->normalize(source, status) : source;
    if (U_FAILURE(status)) decomposed = source;
    icu::UnicodeString out;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        // Decomposition has split "Ü" into "U" and a combining mark; the mark is dropped here and
        // case folding then gives "u".
        if (u_charType(c) != U_NON_SPACING_MARK) out.append(c);
        i += U16_LENGTH(c);
    }
    return out.foldCase();
}

}  // namespace

bool containsIgnoringCaseAndDiacritics(std::string_view text, std::string_view part) {
    if (part.empty()) return false;
    const icu::UnicodeString needle = folded(part);
    // A part made only of combining marks folds to nothing, and matches nothing, just like an
    // empty one.
    if (needle.isEmpty()) return false;
    return folded(text).indexOf(needle) >= 0;
}
