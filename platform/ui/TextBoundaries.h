#pragma once
// Where a caret may stand and what a word is in a text, in UTF-16 units (the text system's
// ranges): the user-perceived characters (grapheme clusters: an emoji with its skin tone, a
// letter with its accents, a flag) and the words a double tap selects, Chinese words
// included (found with a dictionary, since Chinese puts no spaces between them).

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "ui/Range.h"

namespace ui {

// The caret place after the character that starts at or after `index` (the text's length at
// its end).
std::size_t nextCharacterBoundary(std::string_view text, std::size_t index);
// The caret place before the character that ends at or before `index` (0 at the start).
std::size_t previousCharacterBoundary(std::string_view text, std::size_t index);
// The longest start of `text` that is whole characters and at most `units` UTF-16 units long:
// where a length limit cuts, a character (a flag, a family, a letter with its accent) goes in
// whole or stays out.
std::string characterPrefix(std::string_view text, std::size_t units);
// The word, or the run of spaces or the punctuation, that holds the character at `index`
// (the last one when `index` is at the end). Empty for an empty text.
Range wordRangeAt(std::string_view text, std::size_t index);

// Where Ctrl+Left and Ctrl+Right take the caret, by the words a double tap selects: the start
// of the word that holds the character before `index` or, from spaces and punctuation, of the
// word before them; the end of the word that holds the character at `index` or, from spaces and
// punctuation, of the word after them. The text's start (end) when there is no word that way.
std::size_t previousWordStart(std::string_view text, std::size_t index);
std::size_t nextWordEnd(std::string_view text, std::size_t index);

// ICU's character iterator over a UTF-8 text by its bytes, read where it lies (no UTF-16 copy).
// Making one reads ICU's rules: each user keeps one per thread (thread_local), its own, so that
// one may cut a text while another's is in use. The text must outlive its use.
class InPlaceCharacters {
  public:
    InPlaceCharacters();
    ~InPlaceCharacters();
    InPlaceCharacters(const InPlaceCharacters&) = delete;
    InPlaceCharacters& operator=(const InPlaceCharacters&) = delete;

    // Reads `text` from now on; false (and usable() false) where ICU cannot.
    bool setText(std::string_view text);
    bool usable() const { return usable_; }
    // As ICU answers them, `byte` below the text's size: whether a character begins at `byte`,
    // the boundary before it (0 when none) and the one after it (the text's size when none).
    bool isBoundary(std::size_t byte) const;
    std::size_t preceding(std::size_t byte) const;
    std::size_t following(std::size_t byte) const;

  private:
    struct Iterator;
    std::unique_ptr<Iterator> it_;
    std::size_t size_ = 0;
    bool usable_ = false;
};

// The same places in a UTF-8 text by its bytes, read where it lies (no UTF-16 copy), for code
// that walks a long text piece by piece. The text must outlive the object; one object at a
// time on a thread (they share the thread's iterators).
class ByteBoundaries {
  public:
    explicit ByteBoundaries(std::string_view text);
    ~ByteBoundaries();
    ByteBoundaries(const ByteBoundaries&) = delete;
    ByteBoundaries& operator=(const ByteBoundaries&) = delete;

    // Whether a caret may stand at `byte` (between two characters, or at either end).
    bool isCharacterBoundary(std::size_t byte) const;
    // The caret place at or before `byte`, and the one at or after it.
    std::size_t characterBoundaryAtOrBefore(std::size_t byte) const;
    std::size_t characterBoundaryAtOrAfter(std::size_t byte) const;
    // The first place after `byte` and before `limit` where a line may break; `limit` (or the
    // text's size, the smaller) when there is none. Only the text near that stretch is read,
    // so a long run without a break costs what the stretch asked about does.
    std::size_t nextLineBreak(std::size_t byte, std::size_t limit) const;

  private:
    std::string_view text_;
    std::size_t size_;
};

}  // namespace ui
