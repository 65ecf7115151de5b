#pragma once
// Chinese text to pinyin through ICU's Han-Latin transliterator, and the initial-letter
// table of the address-book picker.
//
// fromHanzi: each Chinese character becomes its first reading, without tone marks, "ü"
// written "v", lower case; readings follow each other with no separator; every other
// character is copied unchanged. A character the transliterator has no reading for is
// copied too.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace services {

class Pinyin {
  public:
    // U+4E00 ... U+9FA6: 20,903 entries.
    static constexpr char16_t kFirstIdeograph = 0x4E00;
    static constexpr std::size_t kTableSize = 20903;
    using InitialLetterTable = std::array<std::int8_t, kTableSize>;

    static std::string fromHanzi(std::string_view text);

    // One byte per code point from U+4E00 to U+9FA6: the lower-case initial of the
    // ideograph's first Mandarin reading; the few ideographs the transliterator cannot
    // read have a letter chosen by hand; the last entry (U+9FA6) is 0. Built once, on
    // first use, from one pass of the transliterator; lookups are then constant time.
    static const InitialLetterTable& initialLetterTable();
    // The table's entry for an ideograph in range; otherwise the low 8 bits of the
    // code unit as a signed character (Latin letters come back as themselves).
    static std::int8_t initialLetterOfCharacter(char16_t c);
};

}  // namespace services
