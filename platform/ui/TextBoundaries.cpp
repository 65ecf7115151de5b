#include "ui/TextBoundaries.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

#include "foundation/Strings.h"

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

// The iterators ByteBoundaries reads a UTF-8 text with, in place: its own, so that the UTF-16
// functions above and characterPrefix may run while one is in use.
struct ByteIterators {
    InPlaceCharacters characters;
    // The line breaks of a stretch of the text (nextLineBreak).
    std::unique_ptr<icu::BreakIterator> windowLines;
    UText* window = nullptr;
    ByteIterators() {
        UErrorCode status = U_ZERO_ERROR;
        windowLines.reset(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) windowLines.reset();
    }
    ~ByteIterators() {
        if (window != nullptr) utext_close(window);
    }
};

ByteIterators& byteIterators() {
    thread_local ByteIterators iterators;
    return iterators;
}

// The character iterator the functions above that cut a text read it with, apart from
// ByteBoundaries' (a caller may hold one of those while it cuts).
InPlaceCharacters& cuttingCharacters() {
    thread_local InPlaceCharacters iterator;
    return iterator;
}

bool continuationByte(std::string_view text, std::size_t byte) {
    return byte < text.size() && (static_cast<unsigned char>(text[byte]) & 0xC0) == 0x80;
}

}  // namespace

struct InPlaceCharacters::Iterator {
    std::unique_ptr<icu::BreakIterator> characters;
    UText* text = nullptr;
    ~Iterator() {
        if (text != nullptr) utext_close(text);
    }
};

InPlaceCharacters::InPlaceCharacters() : it_(std::make_unique<Iterator>()) {
    UErrorCode status = U_ZERO_ERROR;
    it_->characters.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) it_->characters.reset();
}

InPlaceCharacters::~InPlaceCharacters() = default;

bool InPlaceCharacters::setText(std::string_view text) {
    size_ = text.size();
    usable_ = false;
    if (!it_->characters) return false;
    UErrorCode status = U_ZERO_ERROR;
    it_->text = utext_openUTF8(it_->text, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status)) return false;
    it_->characters->setText(it_->text, status);
    usable_ = U_SUCCESS(status);
    return usable_;
}

bool InPlaceCharacters::isBoundary(std::size_t byte) const {
    return it_->characters->isBoundary(static_cast<int32_t>(byte));
}

std::size_t InPlaceCharacters::preceding(std::size_t byte) const {
    const int32_t before = it_->characters->preceding(static_cast<int32_t>(byte));
    return before == icu::BreakIterator::DONE ? 0 : static_cast<std::size_t>(before);
}

std::size_t InPlaceCharacters::following(std::size_t byte) const {
    const int32_t after = it_->characters->following(static_cast<int32_t>(byte));
    return after == icu::BreakIterator::DONE ? size_ : static_cast<std::size_t>(after);
}

ByteBoundaries::ByteBoundaries(std::string_view text) : text_(text), size_(text.size()) {
    byteIterators().characters.setText(text);
}

ByteBoundaries::~ByteBoundaries() = default;

bool ByteBoundaries::isCharacterBoundary(std::size_t byte) const {
    if (byte == 0 || byte >= size_) return true;
    const InPlaceCharacters& characters = byteIterators().characters;
    if (!characters.usable()) return !continuationByte(text_, byte);
    return characters.isBoundary(byte);
}

std::size_t ByteBoundaries::characterBoundaryAtOrBefore(std::size_t byte) const {
    if (byte >= size_) return size_;
    // From inside a code point ICU starts at the code point's own start and answers the
    // boundary before that: the start of the character before the one holding `byte`.
    while (byte > 0 && continuationByte(text_, byte)) --byte;
    if (isCharacterBoundary(byte)) return byte;
    const InPlaceCharacters& characters = byteIterators().characters;
    if (!characters.usable()) return byte;
    return characters.preceding(byte);
}

std::size_t ByteBoundaries::characterBoundaryAtOrAfter(std::size_t byte) const {
    if (byte >= size_) return size_;
    if (isCharacterBoundary(byte)) return byte;
    const InPlaceCharacters& characters = byteIterators().characters;
    if (!characters.usable()) {
        while (byte < size_ && continuationByte(text_, byte)) ++byte;
        return byte;
    }
    return characters.following(byte);
}

std::size_t ByteBoundaries::nextLineBreak(std::size_t byte, std::size_t limit) const {
    limit = std::min(limit, size_);
    if (byte >= limit) return limit;
    ByteIterators& it = byteIterators();
    if (!it.windowLines) {
        // After the next space, as a person would break it.
        const std::size_t space = text_.substr(0, limit).find(' ', byte);
        return space == std::string_view::npos ? limit : space + 1;
    }
    // ICU reads on from `byte` until it finds a break, to the text's end in a run without one:
    // it is given the stretch alone, with a little of the text on either side for the rules
    // that look there, and an end it finds only for lack of text is no break.
    constexpr std::size_t kContext = 32;
    std::size_t from = byte > kContext ? byte - kContext : 0;
    while (from > 0 && continuationByte(text_, from)) --from;
    std::size_t to = std::min(size_, limit + kContext);
    while (to < size_ && continuationByte(text_, to)) ++to;
    UErrorCode status = U_ZERO_ERROR;
    it.window = utext_openUTF8(it.window, text_.data() + from, static_cast<int64_t>(to - from), &status);
    if (U_FAILURE(status)) return limit;
    it.windowLines->setText(it.window, status);
    if (U_FAILURE(status)) return limit;
    const int32_t next = it.windowLines->following(static_cast<int32_t>(byte - from));
    if (next == icu::BreakIterator::DONE) return limit;
    return std::min(limit, from + static_cast<std::size_t>(next));
}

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

std::string characterPrefix(std::string_view text, std::size_t units) {
    // Whole code points first, counted only as far as the limit: a title of 100 KB cut to a
    // few thousand units is not read (nor copied to UTF-16) past the cut.
    const std::size_t points = foundation::utf16ToByteOffset(text, units);
    if (points >= text.size()) return std::string(text);
    // The character the cut falls in is found where the text lies: ICU looks back from the
    // cut only as far as its rules need (a run of flags, to its start).
    InPlaceCharacters& characters = cuttingCharacters();
    if (!characters.setText(text)) return std::string(text.substr(0, points));
    std::size_t cut = points;
    if (cut > 0 && !characters.isBoundary(cut)) cut = characters.preceding(cut);
    return std::string(text.substr(0, cut));
}

std::size_t previousWordStart(std::string_view text, std::size_t index) {
    std::size_t length = 0;
    icu::BreakIterator* it = iteratorOver(BreakKind::Word, text, length);
    index = std::min(index, length);
    if (it == nullptr) return previousCharacterBoundary(text, index);
    auto end = static_cast<int32_t>(index);
    while (end > 0) {
        int32_t start = it->preceding(end);
        if (start == icu::BreakIterator::DONE) start = 0;
        // The rule status of the boundary after a piece tells whether the piece is a word.
        it->following(start);
        if (it->getRuleStatus() != UBRK_WORD_NONE) return static_cast<std::size_t>(start);
        end = start;
    }
    return 0;
}

std::size_t nextWordEnd(std::string_view text, std::size_t index) {
    std::size_t length = 0;
    icu::BreakIterator* it = iteratorOver(BreakKind::Word, text, length);
    if (index >= length) return length;
    if (it == nullptr) return nextCharacterBoundary(text, index);
    auto start = static_cast<int32_t>(index);
    while (static_cast<std::size_t>(start) < length) {
        const int32_t end = it->following(start);
        if (end == icu::BreakIterator::DONE) break;
        if (it->getRuleStatus() != UBRK_WORD_NONE) return static_cast<std::size_t>(end);
        start = end;
    }
    return length;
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
