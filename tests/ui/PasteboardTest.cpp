// The pasteboard in front of the desktop's clipboard: what another program copied is what a
// paste reads, cut to the most the pasteboard takes.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/TestFixture.h"
#include "ui/Pasteboard.h"

namespace {

class PasteboardTest : public tolvane::test::TolvaneTest {
  protected:
    PasteboardTest() {
        ui::Pasteboard::setDesktopClipboard(
            {[this] { return desktop; }, [this](const std::string& t) { desktop = t; }});
    }
    ~PasteboardTest() override { ui::Pasteboard::setDesktopClipboard({}); }

    std::string desktop;
};

// Text past the cap is cut before the character that straddles it, never inside it: a family
// or a flag split leaves a lone person or a letter where the emoji was, a letter cut from its
// accent or a syllable from its jamo changes the word. A character that ends at the cap stays.
TEST_F(PasteboardTest, TextPastTheCapIsCutBeforeTheCharacterOnIt) {
    constexpr std::size_t kCap = ui::Pasteboard::kMaxDesktopTextBytes;
    struct Case {
        const char* name;
        std::string character;
    };
    const Case cases[] = {
        {"a family", "\U0001F468\u200D\U0001F469\u200D\U0001F467"},
        {"a flag", "\U0001F1EB\U0001F1F7"},
        {"e and a combining acute", "e\u0301"},
        {"a syllable of jamo", "\u1112\u1161\u11AB"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The cap falls after `inside` bytes of the character: each place within it, and its end.
        for (std::size_t inside = 1; inside <= k.character.size(); ++inside) {
            SCOPED_TRACE(inside);
            const std::string before(kCap - inside, 'a');
            desktop = before + k.character + "tail";
            const auto pasted = ui::Pasteboard::general().string();
            ASSERT_TRUE(pasted);
            const std::string kept = inside == k.character.size() ? before + k.character : before;
            // Compared by their ends: a failure prints those, not a quarter of a megabyte.
            constexpr std::size_t kEnd = 32;
            ASSERT_EQ(pasted->size(), kept.size()) << pasted->substr(pasted->size() - kEnd);
            EXPECT_EQ(pasted->substr(kCap - kEnd), kept.substr(kCap - kEnd));
            EXPECT_EQ(pasted->compare(0, before.size(), before), 0);
        }
    }
}

// Broken bytes are made valid before the cut: each one becomes a replacement character of
// its own, three bytes, so what comes out stays within the cap, and a run of stray bytes is
// no single character the cut backs over, taking the valid text before it along.
TEST_F(PasteboardTest, BrokenBytesAreMadeValidBeforeTheCut) {
    constexpr std::size_t kCap = ui::Pasteboard::kMaxDesktopTextBytes;
    const std::string replacement = "\uFFFD";
    auto replacements = [&](std::size_t bytes) {
        std::string r;
        for (std::size_t i = 0; i + replacement.size() <= bytes; i += replacement.size()) r += replacement;
        return r;
    };
    struct Case {
        const char* name;
        std::string copied;
        std::string pasted;
    };
    const Case cases[] = {
        {"300 KB of 0xFF", std::string(300 * 1024, '\xFF'), replacements(kCap)},
        {"one past the cap of 0xC3", std::string(kCap + 1, '\xC3'), replacements(kCap)},
        {"hello and stray continuation bytes", "hello" + std::string(kCap, '\x80'), "hello" + replacements(kCap - 5)},
        {"a byte short of the cap of letters, then stray bytes", std::string(kCap - 1, 'a') + std::string(64, '\x80'),
         std::string(kCap - 1, 'a')},
        {"broken bytes within the cap", std::string("a\xFF\xC3") + "b", "a" + replacement + replacement + "b"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        desktop = k.copied;
        const auto pasted = ui::Pasteboard::general().string();
        ASSERT_TRUE(pasted);
        constexpr std::size_t kEnd = 32;
        ASSERT_EQ(pasted->size(), k.pasted.size()) << pasted->substr(pasted->size() - std::min(kEnd, pasted->size()));
        EXPECT_TRUE(*pasted == k.pasted) << pasted->substr(0, kEnd);
    }
}

}  // namespace
