// Decoded pictures kept within a byte budget: the least recently used go first, a picture
// is found only from the bytes it was decoded from, one too large is never kept, and the
// shared cache leaves room for the copies kept beside pictures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/ImageCache.h"
#include "tests/support/TestFixture.h"
#include "ui/DecodedImageCache.h"
#include "ui/GraphicsContext.h"
#include "ui/internal/ImagePaint.h"

namespace {

using ui::DecodedImageCache;

// A picture of `side` x `side` pixels: side * side * 4 bytes.
ui::Image square(int side) { return ui::Image::blank({double(side), double(side)}); }

class DecodedImageCacheTest : public tolvane::test::TolvaneTest {};

TEST_F(DecodedImageCacheTest, TheLeastRecentlyUsedGoFirstOnceTheBudgetIsPassed) {
    // Room for three 10 x 10 pictures (400 bytes each), not four.
    DecodedImageCache cache(1300);
    const ui::Image a = square(10), b = square(10), c = square(10), d = square(10);
    cache.insert("a", 1, a);
    cache.insert("b", 1, b);
    cache.insert("c", 1, c);
    EXPECT_EQ(cache.bytes(), 1200u);
    EXPECT_EQ(cache.find("a", 1), a) << "found, and now the most recent";
    cache.insert("d", 1, d);
    EXPECT_FALSE(cache.find("b", 1)) << "the least recently used went";
    EXPECT_EQ(cache.find("a", 1), a);
    EXPECT_EQ(cache.find("c", 1), c);
    EXPECT_EQ(cache.find("d", 1), d);
    EXPECT_EQ(cache.bytes(), 1200u);

    // Replacing a URL's picture counts its new size only.
    const ui::Image larger = square(15);
    cache.insert("d", 1, larger);
    EXPECT_EQ(cache.find("d", 1), larger);
    EXPECT_LE(cache.bytes(), cache.budget());
    EXPECT_EQ(cache.bytes(), DecodedImageCache::costOf(larger) + (cache.count() - 1) * 400);
}

TEST_F(DecodedImageCacheTest, APictureIsFoundOnlyFromItsOwnBytesAndNeverBeyondTheBudget) {
    DecodedImageCache cache(1000);
    const std::size_t first = net::ImageCache::fingerprintOf("first bytes");
    const std::size_t changed = net::ImageCache::fingerprintOf("other bytes");
    ASSERT_NE(first, changed);
    cache.insert("pic", first, square(10));
    EXPECT_TRUE(cache.find("pic", first));
    EXPECT_FALSE(cache.find("pic", changed)) << "the URL now gives other bytes: decode them";

    // Larger than the whole budget: not kept, and it drives nothing else out.
    cache.insert("huge", first, square(20));
    EXPECT_FALSE(cache.find("huge", first));
    EXPECT_TRUE(cache.find("pic", first));
    cache.insert("none", first, ui::Image());
    EXPECT_EQ(cache.count(), 1u);
    cache.clear();
    EXPECT_EQ(cache.bytes(), 0u);
    EXPECT_FALSE(cache.find("pic", first));
}

}  // namespace

TEST_F(DecodedImageCacheTest, TheSharedCacheCountsTheCopiesKeptBesidePicturesInItsBudget) {
    // Pictures drawn smaller keep copies beside their pixels (as a list's avatars do).
    std::vector<ui::Image> drawn;
    ui::ImageContext ctx({100, 100}, false, 1);
    for (int i = 0; i < 200; ++i) {
        drawn.push_back(square(200));
        ctx.context().drawImage(drawn.back(), {0, 0, 100, 100});
    }
    const std::size_t copies = ui::internal::keptCopiesBytes();
    ASSERT_GT(copies, ui::internal::kKeptCopiesBudgetBytes / 2);
    // Then the decoded pictures fill the shared cache: together they stay within its budget.
    auto& cache = DecodedImageCache::shared();
    for (int i = 0; i < 200; ++i) cache.insert("p" + std::to_string(i), 1, square(256));
    EXPECT_LE(cache.bytes() + ui::internal::keptCopiesBytes(), cache.budget());
    EXPECT_GT(cache.bytes(), cache.budget() - copies - 2 * 256 * 256 * 4);
}
