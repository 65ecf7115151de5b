#include "services/Pinyin.h"

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <memory>
#include <mutex>
#include <unordered_map>

namespace services {

namespace {

// The transliterator is not safe for concurrent use: one instance behind a lock.
struct Transliteration {
    std::mutex mutex;
    std::unique_ptr<icu::Transliterator> hanLatin;
    const icu::Normalizer2* nfd = nullptr;
    std::unordered_map<UChar32, std::string> cache;

    Transliteration() {
        UErrorCode status = U_ZERO_ERROR;
        hanLatin.reset(icu::Transliterator::createInstance("Han-Latin", UTRANS_FORWARD, status));
        if (U_FAILURE(status)) hanLatin.reset();
        status = U_ZERO_ERROR;
        nfd = icu::Normalizer2::getNFDInstance(status);
        if (U_FAILURE(status)) nfd = nullptr;
    }
};

Transliteration& transliteration() {
    static Transliteration t;
    return t;
}

// Latin with tone marks -> plain lower-case ASCII letters, "ü" as "v". Anything that is
// not a Latin letter after the marks are gone (no reading was found) gives "".
std::string plainReading(const icu::UnicodeString& latin, const icu::Normalizer2* nfd) {
    icu::UnicodeString decomposed = latin;
    if (nfd) {
        UErrorCode status = U_ZERO_ERROR;
        decomposed = nfd->normalize(latin, status);
        if (U_FAILURE(status)) decomposed = latin;
    }
    std::string out;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        i += U16_LENGTH(c);
        if (c == 0x0308 && !out.empty() && out.back() == 'u') {
            out.back() = 'v';
            continue;
        }
        if (u_charType(c) == U_NON_SPACING_MARK) continue;
        if (c >= 'A' && c <= 'Z') {
            out.push_back(static_cast<char>(c - 'A' + 'a'));
        } else if (c >= 'a' && c <= 'z') {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ' || c == '\'') {
            continue;  // syllable separators of multi-syllable readings
        } else {
            return {};
        }
    }
    return out;
}

bool isHan(UChar32 c) {
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(c, &status) == USCRIPT_HAN && U_SUCCESS(status);
}

// Ideographs the transliterator has no reading for, with a letter chosen by hand: the
// measure-unit coinages by the reading of the Chinese words they stand for; 桛 (a
// Japanese coinage) and 烪 have no common Mandarin reading and get a fixed letter.
constexpr std::pair<char16_t, char> kHandChosen[] = {
    {0x5159, 's'},  // 兙 shike (decagram)
    {0x5161, 'b'},  // 兡 baike (hectogram)
    {0x55E7, 'j'},  // 嗧 jialun (gallon)
    {0x685B, 'k'},  // 桛 (Japanese kasei)
    {0x70EA, 'c'},  // 烪
    {0x74E7, 's'},  // 瓧 shiwa (decawatt)
    {0x74F0, 'f'},  // 瓰 fenwa (deciwatt)
    {0x74F1, 'm'},  // 瓱 maowa (milliwatt)
    {0x74FC, 'l'},  // 瓼 liwa (centiwatt)
    {0x7505, 'l'},  // 甅 limi
};

Pinyin::InitialLetterTable buildTable() {
    Pinyin::InitialLetterTable table{};
    auto& t = transliteration();
    constexpr std::size_t count = Pinyin::kTableSize - 1;  // the last entry stays 0
    std::lock_guard lock(t.mutex);
    if (t.hanLatin) {
        // One pass over the whole block, one ideograph a line: far cheaper than a
        // transliterator call per character.
        icu::UnicodeString all;
        for (std::size_t i = 0; i < count; ++i) {
            all.append(static_cast<UChar32>(Pinyin::kFirstIdeograph + i));
            all.append(static_cast<UChar>('\n'));
        }
        t.hanLatin->transliterate(all);
        std::size_t index = 0;
        int32_t start = 0;
        while (index < count && start <= all.length()) {
            int32_t end = all.indexOf(static_cast<UChar>('\n'), start);
            if (end < 0) end = all.length();
            const std::string reading = plainReading(all.tempSubStringBetween(start, end), t.nfd);
            if (!reading.empty()) table[index] = static_cast<std::int8_t>(reading.front());
            ++index;
            start = end + 1;
        }
    }
    for (const auto& [c, letter] : kHandChosen) {
        const std::size_t i = static_cast<std::size_t>(c - Pinyin::kFirstIdeograph);
        if (table[i] == 0) table[i] = static_cast<std::int8_t>(letter);
    }
    return table;
}

}  // namespace

std::string Pinyin::fromHanzi(std::string_view text) {
    const icu::UnicodeString input =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    auto& t = transliteration();
    std::string out;
    std::lock_guard lock(t.mutex);
    for (int32_t i = 0; i < input.length();) {
        const UChar32 c = input.char32At(i);
        const int32_t length = U16_LENGTH(c);
        const icu::UnicodeString original = input.tempSubString(i, length);
        i += length;
        if (t.hanLatin && isHan(c)) {
            auto it = t.cache.find(c);
            if (it == t.cache.end()) {
                icu::UnicodeString latin = original;
                t.hanLatin->transliterate(latin);
                it = t.cache.emplace(c, plainReading(latin, t.nfd)).first;
            }
            if (!it->second.empty()) {
                out += it->second;
                continue;
            }
        }
        original.toUTF8String(out);
    }
    return out;
}

const Pinyin::InitialLetterTable& Pinyin::initialLetterTable() {
    static const InitialLetterTable table = buildTable();
    return table;
}

std::int8_t Pinyin::initialLetterOfCharacter(char16_t c) {
    const unsigned offset = static_cast<unsigned>(c) - kFirstIdeograph;
    if (offset <= kTableSize - 1) return initialLetterTable()[offset];
    return static_cast<std::int8_t>(c & 0xFF);
}

}  // namespace services
