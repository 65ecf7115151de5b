#include "ui/TextBoundaries.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace ui {

namespace {

enum class BreakKind { Character, Word };

// One iterator of each kind per thread: making one reads ICU's rules (and, for words, its
// dictionaries) each time.
icu::BreakIterator* breakIterator(BreakKind kind) {
    thread_local std::unique_ptr<icu::BreakIterator> characters;
    thread_local std::unique_ptr<icu::BreakIterator> words;
    auto& slot = kind == BreakKind::Character ? characters : words;
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        slot.reset(kind == BreakKind::Character
                       ? icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status)
                       : icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) slot.reset();
    }
    return slot.get();
}

// The iterator of `kind` over `text`, or nullptr when ICU has none. An iterator reads the
// text it is given where it lies, so the UTF-16 copy stays with it until the next call.
icu::BreakIterator* iteratorOver(BreakKind kind, std::string_view text, std::size_t& length) {
    thread_local icu::UnicodeString units;
    units = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    length = static_cast<std::size_t>(units.length());
    icu::BreakIterator* it = breakIterator(kind);
    if (it != nullptr) it->setText(units);
    return it;
}

}  // namespace

std::size_t nextCharacterBoundary(std::string_view text, std::size_t index) {
    std::size_t length = 0;
    icu::BreakIterator* it = iteratorOver(BreakKind::Character, text, length);
    if (index >= length) return length;
    if (it == nullptr) return index + 1;
    int32_t next = it->following(static_cast<int32_t>(index));
    return next == icu::BreakIterator::DONE ? length : static_cast<std::size_t>(next);
}

std::size_t previousCharacterBoundary(std::string_view text, std::size_t index) {
    std::size_t length = 0;
    icu::BreakIterator* it = iteratorOver(BreakKind::Character, text, length);
    index = std::min(index, length);
    if (index == 0) return 0;
    if (it == nullptr) return index - 1;
    int32_t previous = it->preceding(static_cast<int32_t>(index));
    return previous == icu::BreakIterator::DONE ? 0 : static_cast<std::size_t>(previous);
}

Range wordRangeAt(std::string_view text, std::size_t index) {
    std::size_t length = 0;
    icu::BreakIterator* it = iteratorOver(BreakKind::Word, text, length);
    if (length == 0) return Range(0, 0);
    index = std::min(index, length - 1);
    if (it == nullptr) return Range(index, 1);
    const int32_t at = static_cast<int32_t>(index);
    int32_t start = it->isBoundary(at) ? at : it->preceding(at);
    int32_t end = it->following(at);
    if (start == icu::BreakIterator::DONE) start = 0;
    if (end == icu::BreakIterator::DONE) end = static_cast<int32_t>(length);
    return Range(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

}  // namespace ui
