// The size index: tree shape, chain order, the same-size sets counter, and release of
// chains, lists and degenerate trees without recursion.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/file_entry.h"
#include "engine/headless_front.h"
#include "engine/search_run.h"
#include "engine/search_state.h"
#include "tests/engine_entries.h"
#include "tests/engine_fixture.h"
#include "tests/engine_tree.h"

namespace {

constexpr std::uint64_t GiB = 1ull << 30;

// Pre-order: name, then "=" and the chain's names, then "(smaller,larger)" when any.
std::string Shape(const CFileEntry* p) {
    if (!p) return "";
    std::string s(p->m_strName.GetString());
    for (const CFileEntry* c = p->m_pNext; c; c = c->m_pNext) s += std::string("=") + c->m_strName.GetString();
    if (p->m_pSmaller || p->m_pLarger) s += "(" + Shape(p->m_pSmaller) + "," + Shape(p->m_pLarger) + ")";
    return s;
}

struct CInsert {
    const char* name;
    std::uint64_t nBytes;
};

struct ShapeRow {
    std::string name;
    std::vector<CInsert> inserts;
    std::string shape;
    int nSameSizeSets;
};
void PrintTo(const ShapeRow& row, std::ostream* os) { *os << row.name; }

class InsertBySizeTest : public ::testing::TestWithParam<ShapeRow> {
protected:
    void SetUp() override { g_search.Reset(); }
};

TEST_P(InsertBySizeTest, BuildsTheTreeAndCountsSizes) {
    CSizeIndex sizes;
    int nNewSets = 0;
    for (const CInsert& insert : GetParam().inserts) nNewSets += sizes.Insert(NewFile(insert.name, insert.nBytes));
    EXPECT_EQ(Shape(sizes.Root()), GetParam().shape);
    EXPECT_EQ(sizes.SameSizeSets(), GetParam().nSameSizeSets);
    EXPECT_EQ(nNewSets, GetParam().nSameSizeSets);
}

INSTANTIATE_TEST_SUITE_P(
    SizeIndex, InsertBySizeTest,
    ::testing::Values(
        ShapeRow{"FirstEntryBecomesRoot", {{"A", 7}}, "A", 0},
        ShapeRow{"ChainHoldsNewestFirst", {{"A", 100}, {"B", 100}, {"C", 100}}, "A=C=B", 1},
        ShapeRow{"FourOfOneSize", {{"A", 9}, {"B", 9}, {"C", 9}, {"D", 9}}, "A=D=C=B", 1},
        ShapeRow{"SmallerLeftLargerRight", {{"a100", 100}, {"b50", 50}, {"c200", 200}}, "a100(b50,c200)", 0},
        ShapeRow{"SetsCountSizesNotFiles",
                 {{"a", 100}, {"b", 50}, {"c", 100}, {"d", 50}, {"e", 100}, {"f", 200}},
                 "a=e=c(b=d,f)",
                 2},
        ShapeRow{"EmptyFilesShareANode", {{"x", 0}, {"y", 0}}, "x=y", 1},
        // Low halves compare signed: 3 GiB has a negative low half and orders below 100.
        ShapeRow{"ThreeGiBOrdersBelowSmallSizes", {{"n100", 100}, {"g3", 3 * GiB}, {"n200", 200}}, "n100(g3,n200)", 0},
        ShapeRow{"TwoGiBOrdersBelowTwoGiBLessOne", {{"big", (2 * GiB) - 1}, {"two", 2 * GiB}}, "big(two,)", 0},
        // High halves decide first: 5 GiB (high 1) orders above every size under 4 GiB.
        ShapeRow{"FiveGiBOrdersAboveThreeGiB", {{"n100", 100}, {"g5", 5 * GiB}, {"g3", 3 * GiB}}, "n100(g3,g5)", 0},
        ShapeRow{"EqualLowHalvesDifferentHighHalves", {{"g1", GiB}, {"g5", 5 * GiB}, {"g1b", GiB}}, "g1=g1b(,g5)", 1},
        ShapeRow{"RisingSizesMakeAList", {{"a", 1}, {"b", 2}, {"c", 3}}, "a(,b(,c))", 0}),
    RowName<ShapeRow>);

// Runs work on a thread with a 256 KiB stack: recursion that grows with the length of
// a structure of kCount entries overflows it, so the work must not recurse that way.
void RunOnSmallStack(std::function<void()> work) {
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
    pthread_t thread;
    auto trampoline = [](void* p) -> void* {
        (*static_cast<std::function<void()>*>(p))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, trampoline, &work), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

// Structures as long as a real disk can make them: each must go without the stack
// growing with its length.
enum class EDeep { kRisingTree, kFallingTree, kChain, kVisitedList };

struct DeepRow {
    std::string name;
    EDeep kind;
    bool bThroughGrouping;
};
void PrintTo(const DeepRow& row, std::ostream* os) { *os << row.name; }

class DeepStructureTest : public ::testing::TestWithParam<DeepRow> {
protected:
    void SetUp() override { g_search.Reset(); }
    static constexpr int kCount = 100000;
    CHeadlessFront m_front;
};

TEST_P(DeepStructureTest, IsReleasedWithoutRecursion) {
    CStages run(m_front);
    const DeepRow& row = GetParam();
    CFileEntry* pSizeRoot = nullptr;
    CFileEntry*& rRoot = row.kind == EDeep::kVisitedList ? m_front.VisitedHead() : pSizeRoot;
    if (row.kind == EDeep::kChain) {
        for (int i = 0; i < kCount; ++i) run.sizes.Insert(NewFile("same", 4));
        rRoot = run.sizes.TakeTree();
    } else if (row.kind == EDeep::kVisitedList) {
        for (int i = 0; i < kCount; ++i) {
            auto* p = new CFileEntry;
            p->m_strDirectory = "dir";
            p->m_pNext = rRoot;
            rRoot = p;
        }
    } else {
        // Linked by hand: inserting sizes in rising order would build the same list,
        // in quadratic time.
        CFileEntry* pLast = nullptr;
        for (int i = 0; i < kCount; ++i) {
            const bool bRising = row.kind == EDeep::kRisingTree;
            CFileEntry* p = NewFile("f", static_cast<std::uint64_t>(bRising ? i : kCount - i));
            if (!pLast) {
                rRoot = p;
            } else {
                (bRising ? pLast->m_pLarger : pLast->m_pSmaller) = p;
            }
            pLast = p;
        }
    }
    ASSERT_NE(rRoot, nullptr);

    RunOnSmallStack([&] {
        if (row.bThroughGrouping) {
            g_search.bAbort = row.kind == EDeep::kChain;  // a chain of equal files would be compared
            CFileEntry* p = rRoot;
            rRoot = nullptr;
            run.grouper.EmitGroups(p);
        } else {
            ReleaseEntries(rRoot);
        }
    });
    EXPECT_TRUE(m_front.GetRows().empty());
    // Every entry is gone, not just cut loose from the root.
    ExpectNoHeapLeaks();
}

INSTANTIATE_TEST_SUITE_P(SizeIndex, DeepStructureTest,
                         ::testing::Values(DeepRow{"RisingTreeReleased", EDeep::kRisingTree, false},
                                           DeepRow{"FallingTreeReleased", EDeep::kFallingTree, false},
                                           DeepRow{"RisingTreeGrouped", EDeep::kRisingTree, true},
                                           DeepRow{"FallingTreeGrouped", EDeep::kFallingTree, true},
                                           DeepRow{"ChainReleased", EDeep::kChain, false},
                                           DeepRow{"ChainReleasedByAbortedGrouping", EDeep::kChain, true},
                                           DeepRow{"VisitedListReleased", EDeep::kVisitedList, false}),
                         RowName<DeepRow>);

// The full path of a file entry: one separator between folder and name, none added
// after a folder path that ends with one. Bytes are kept as they are.
struct FullPathRow {
    std::string name;
    std::string folder;
    std::string file;
    std::string full;
};
void PrintTo(const FullPathRow& row, std::ostream* os) { *os << row.name; }

class FullPathTest : public ::testing::TestWithParam<FullPathRow> {};

TEST_P(FullPathTest, JoinsWithOneSeparator) {
    const FullPathRow& row = GetParam();
    CFileEntry entry;
    entry.m_strDirectory = CString(row.folder.data(), int(row.folder.size()));
    entry.m_strName = CString(row.file.data(), int(row.file.size()));
    const CString full = entry.GetFullPath();
    EXPECT_EQ(std::string(full.GetString(), size_t(full.GetLength())), row.full);
}

INSTANTIATE_TEST_SUITE_P(FileEntry, FullPathTest,
                         ::testing::Values(FullPathRow{"Plain", "dir", "a", "dir/a"},
                                           FullPathRow{"TrailingSeparator", "dir/", "a", "dir/a"},
                                           FullPathRow{"RootFolder", "/", "a", "/a"},
                                           FullPathRow{"TwoTrailingSeparatorsKept", "dir//", "a", "dir//a"},
                                           FullPathRow{"BytesKept", "caf\xe9/", "n\nx", "caf\xe9/n\nx"}),
                         RowName<FullPathRow>);

TEST(FileEntry, SizeHalvesMakeTheWholeSize) {
    CFileSize size = CFileSize::FromHalves(1, 0x40000000u);
    EXPECT_EQ(size.Bytes(), 5 * GiB);
    EXPECT_EQ(size.nHigh, 1);
    EXPECT_LT(CFileSize::FromHalves(0, 0xC0000000u).nLow, 0);
    EXPECT_EQ(CFileSize::FromHalves(0, 0xC0000000u).Bytes(), 3 * GiB);
}

}  // namespace
