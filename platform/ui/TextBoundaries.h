#pragma once
// Where a caret may stand and what a word is in a text, in UTF-16 units (the text system's
// ranges): the user-perceived characters (grapheme clusters: an emoji with its skin tone, a
// letter with its accents, a flag) and the words a double tap selects, Chinese words
// included (found with a dictionary, since Chinese puts no spaces between them).

#include <cstddef>
#include <string_view>

#include "ui/Range.h"

namespace ui {

// The caret place after the character that starts at or after `index` (the text's length at
// its end).
std::size_t nextCharacterBoundary(std::string_view text, std::size_t index);
// The caret place before the character that ends at or before `index` (0 at the start).
std::size_t previousCharacterBoundary(std::string_view text, std::size_t index);
// The word, or the run of spaces or the punctuation, that holds the character at `index`
// (the last one when `index` is at the end). Empty for an empty text.
Range wordRangeAt(std::string_view text, std::size_t index);

}  // namespace ui
