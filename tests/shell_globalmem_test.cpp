// Global memory blocks: sizes, zeroing, lock counts, freeing, refused handles and the
// allocation-failure seam.
#include <cstddef>
#include <cstring>

#include "platform/shell/globalmem.h"
#include "tests/shell_fixture.h"

namespace {

// One allocation request. Each row's flags ask for zeroed memory, since the test checks every byte
// for 0.
struct AllocRow {
    std::string name;
    UINT flags;
    std::size_t bytes;
};
void PrintTo(const AllocRow& row, std::ostream* os) { *os << row.name; }

class GlobalAllocTest : public ::testing::TestWithParam<AllocRow> {};

TEST_P(GlobalAllocTest, ZeroedBlockOfTheAskedSize) {
    const AllocRow& row = GetParam();
    HGLOBAL h = GlobalAlloc(row.flags, row.bytes);
    ASSERT_NE(h, nullptr);
    // The exact size asked for, not one rounded up: 43 stays 43.
    EXPECT_EQ(GlobalSize(h), row.bytes);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (std::size_t i = 0; i < row.bytes; ++i) ASSERT_EQ(p[i], 0) << "byte " << i;
    std::memset(p, 0xAB, row.bytes);  // the whole block is writable
    // FALSE is the good result here: the only lock is gone and the count is back at 0.
    EXPECT_EQ(GlobalUnlock(h), FALSE);
    // GlobalFree reports success with null and failure by handing the handle back.
    EXPECT_EQ(GlobalFree(h), nullptr);
}

// The Empty row expects a block of 0 bytes to have a real handle and a lockable address; the loop
// and the memset then touch nothing.
INSTANTIATE_TEST_SUITE_P(Flags, GlobalAllocTest,
                         ::testing::Values(AllocRow{"MoveableZeroedShared", GHND | GMEM_DDESHARE, 43},
                                           AllocRow{"Ghnd", GHND, 22}, AllocRow{"Gptr", GPTR, 7},
                                           AllocRow{"Empty", GHND, 0}, AllocRow{"OneMegabyte", GHND, 1 << 20}),
                         shelltest::RowName());

// Two locks need two unlocks. The return value tells whether a lock remains, so the counts go 2,
// 1, 0, and one more unlock leaves it at 0.
TEST(GlobalMemTest, LockCountsNestAndTheBlockStaysPut) {
    HGLOBAL h = GlobalAlloc(GHND, 16);
    ASSERT_NE(h, nullptr);
    void* p1 = GlobalLock(h);
    void* p2 = GlobalLock(h);
    EXPECT_EQ(p1, p2);
    EXPECT_EQ(GlobalUnlock(h), TRUE);   // still locked once
    EXPECT_EQ(GlobalUnlock(h), FALSE);  // now unlocked
    EXPECT_EQ(GlobalUnlock(h), FALSE);  // not locked at all
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemTest, FreedAndForeignHandlesAreRefused) {
    HGLOBAL h = GlobalAlloc(GHND, 8);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalUnlock(h), FALSE);
    // The returned handle marks the second free as refused.
    EXPECT_EQ(GlobalFree(h), h);

    // The address of a local variable stands for a pointer that GlobalAlloc never gave out. It
    // must be refused without being freed.
    int notABlock = 0;
    EXPECT_EQ(GlobalLock(&notABlock), nullptr);
    EXPECT_EQ(GlobalFree(&notABlock), &notABlock);
    EXPECT_EQ(GlobalLock(nullptr), nullptr);
    EXPECT_EQ(GlobalSize(nullptr), 0u);
    // Null comes back here too, so for a null handle success and failure look alike.
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

TEST(GlobalMemTest, FailHookMakesChosenAllocationsFail) {
    std::vector<std::pair<UINT, std::size_t>> asked;
    // Returning true makes that allocation fail. Only the 43-byte request is hit, so the 22-byte
    // one shows that others still work.
    SetGlobalAllocFailHook([&](UINT flags, std::size_t bytes) {
        asked.emplace_back(flags, bytes);
        return bytes == 43;
    });
    HGLOBAL failed = GlobalAlloc(GHND | GMEM_DDESHARE, 43);
    HGLOBAL other = GlobalAlloc(GPTR, 22);
    // Removed before the third allocation, which then succeeds at the same 43 bytes, and before
    // the captured vector goes away.
    SetGlobalAllocFailHook({});
    HGLOBAL after = GlobalAlloc(GHND | GMEM_DDESHARE, 43);

    EXPECT_EQ(failed, nullptr);
    EXPECT_NE(other, nullptr);
    EXPECT_NE(after, nullptr);
    // The hook is told each call's own flags and size, and only while it is set.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], std::make_pair(GHND | GMEM_DDESHARE, std::size_t(43)));
    EXPECT_EQ(asked[1], std::make_pair(GPTR, std::size_t(22)));
    GlobalFree(other);
    GlobalFree(after);
}

}  // namespace
