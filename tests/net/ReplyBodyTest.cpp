#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "net/internal/ReplyBody.h"

namespace {

std::size_t residentPagesOf(void* at, std::size_t bytes) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((bytes + page - 1) / page);
    if (::mincore(at, bytes, in.data()) != 0) return static_cast<std::size_t>(-1);
    std::size_t n = 0;
    for (unsigned char c : in) n += c & 1;
    return n;
}

// A reply's text lent where it lies is let go behind the reader in a few large stretches (each
// call stops every CPU the app runs on), never more than a stretch behind it, and whole once
// the reader is through. A text below the floor is left as it is: a page's worth of memory is
// not worth the calls.
TEST(ReplyBodyTest, ALentTextGoesBehindTheReaderInAFewLargeStretches) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    for (const std::size_t size : {std::size_t{100'000}, net::ReplyBody::Lent::kLetGoFloor - page,
                                   net::ReplyBody::Lent::kLetGoFloor, std::size_t{1'000'000}, std::size_t{3'000'000}}) {
        SCOPED_TRACE(size);
        const bool kept = size < net::ReplyBody::Lent::kLetGoFloor;
        void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(p, MAP_FAILED);
        std::memset(p, 'x', size);
        net::ReplyBody::Lent lent;
        lent.mapped = p;
        lent.mappedSize = size;
        const std::size_t stretch =
            std::max(net::ReplyBody::Lent::kLetGoBytes, size / net::ReplyBody::Lent::kLetGoCalls);
        std::size_t resident = residentPagesOf(p, size), drops = 0;
        // The reader's steps: a 64 KiB stretch of the text at a time, as the JSON reader takes it.
        for (std::size_t passed = 64u << 10;; passed = std::min(size, passed + (64u << 10))) {
            lent.letGo(passed);
            const std::size_t now = residentPagesOf(p, size);
            if (now < resident) ++drops;
            resident = now;
            if (passed == size) break;
            EXPECT_LE((size - passed) / page, resident);
            if (!kept) {
                EXPECT_LE(resident * page, size - passed + stretch + page) << "at " << passed;
            }
        }
        if (kept) {
            EXPECT_EQ(drops, 0u);
            EXPECT_EQ(resident, (size + page - 1) / page);
        } else {
            EXPECT_LE(drops, net::ReplyBody::Lent::kLetGoCalls);
            EXPECT_LE(resident, 1u);
        }
        ::munmap(p, size);
    }
}

}  // namespace
