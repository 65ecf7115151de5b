#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "net/internal/ReplyBody.h"
#include "net/internal/SpillFile.h"
#include "tests/support/TestFixture.h"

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
// the reader is through.
TEST(ReplyBodyTest, ALentTextGoesBehindTheReaderInAFewLargeStretches) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    for (const std::size_t size : {std::size_t{200'000}, std::size_t{1'000'000}, std::size_t{3'000'000}}) {
        SCOPED_TRACE(size);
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
            EXPECT_LE(resident * page, size - passed + stretch + page) << "at " << passed;
        }
        EXPECT_LE(drops, net::ReplyBody::Lent::kLetGoCalls);
        EXPECT_LE(resident, 1u);
        ::munmap(p, size);
    }
}

class ReplyBodySpillTest : public tolvane::test::TolvaneTest {};

// A body bound for the spill file is lent whole and byte for byte at every size around the
// stage, the pieces libcurl hands over and the kept file's reach, with its length declared or
// not, into the engine's kept file or one of its own. A body the stage holds whole is lent from
// the stage and the file is never written: written and mapped, it was held twice. A longer one
// is read where it lies in the file.
TEST_F(ReplyBodySpillTest, ABodyIsLentWholeAndOnlyOneTheStageCannotHoldIsWritten) {
    constexpr std::size_t kStage = net::ReplyBody::kStagedBytes, kPiece = net::ReplyBody::kPiece;
    constexpr std::size_t kKept = net::SpillFile::kKeptBytes;
    std::string all(kKept + kPiece + 1, '\0');
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<char>('!' + (i * 7919 + i / 4096) % 90);
    const std::filesystem::path folder = tempDir() / "spill";
    for (const std::size_t size : {std::size_t{1}, kPiece - 1, kPiece, kPiece + 1, kStage - 1, kStage, kStage + 1,
                                   2 * kStage, 2 * kStage + 1, kKept, kKept + 1}) {
        for (const bool declared : {true, false}) {
            for (const bool kept : {true, false}) {
                SCOPED_TRACE(::testing::Message() << size << (declared ? " declared" : "") << (kept ? " kept" : ""));
                net::SpillFile keptFile;
                ASSERT_TRUE(keptFile.open(folder));
                const int own = kept ? -1 : net::openSpillFile(folder);
                const int fd = kept ? keptFile.fd : own;
                ASSERT_GE(fd, 0);
                // The body's own file is closed with it: a second descriptor tells what it was given.
                const int look = ::dup(fd);
                ASSERT_GE(look, 0);
                {
                    net::ReplyBody body;
                    body.keepInPieces();
                    body.spillInto(fd, kept ? &keptFile : nullptr);
                    if (kept) keptFile.lent = true;
                    if (declared) body.expect(size);
                    // As libcurl hands it over: 16 KB at a time, and a shorter last step.
                    for (std::size_t at = 0; at < size; at += kPiece) {
                        const std::size_t n = std::min(kPiece, size - at);
                        ASSERT_TRUE(body.keep(reinterpret_cast<const std::uint8_t*>(all.data()) + at, n));
                    }
                    net::ReplyBody::Lent lent;
                    body.lend(lent);
                    EXPECT_FALSE(body.unkept());
                    EXPECT_TRUE(lent.text() == std::string_view(all).substr(0, size));
                    struct stat written {};
                    ASSERT_EQ(::fstat(look, &written), 0);
                    const bool staged = size <= kStage;
                    EXPECT_EQ(static_cast<std::size_t>(written.st_size), staged ? 0 : size);
                    EXPECT_EQ(lent.mapped == nullptr, staged);
                    const foundation::Bytes taken = lent.take();
                    EXPECT_TRUE(std::string_view(reinterpret_cast<const char*>(taken.data()), taken.size()) ==
                                std::string_view(all).substr(0, size));
                }
                EXPECT_FALSE(keptFile.lent);
                // The kept file stays for the next body unless this one was too long to keep.
                EXPECT_EQ(keptFile.fd >= 0, !kept || size <= kKept);
                ::close(look);
            }
        }
    }
}

}  // namespace
