// The short cuts of the search must never change a result: the size tree built from
// sizes in key order is the tree plain insertion builds; a pair known to differ from
// earlier reads is passed over only while those reads still hold; the visited folders
// and the size order kept beside the roots follow the roots when someone else sets them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/file_entry.h"
#include "platform/core/touchedfiles.h"
#include "tests/engine_entries.h"
#include "tests/engine_fixture.h"

namespace {

constexpr std::uint64_t GiB = 1ull << 30;

// The tree's order as file_entry.h states it, written out apart from the index's key:
// high halves first, both halves compared as signed numbers.
bool OrdersAbove(const CFileSize& a, const CFileSize& b) {
    return a.nHigh > b.nHigh || (a.nHigh == b.nHigh && a.nLow > b.nLow);
}

// Insertion as written: walk from the root, signed halves, newest right behind the node.
struct CPlainTree {
    CFileEntry* pRoot = nullptr;
    int nSameSizeSets = 0;

    ~CPlainTree() { ReleaseEntries(pRoot); }
    void Insert(CFileEntry* pEntry) {
        CFileEntry** pp = &pRoot;
        while (*pp) {
            CFileEntry* pNode = *pp;
            if (pNode->GetSize() == pEntry->GetSize()) {
                if (!pNode->m_pNext) ++nSameSizeSets;
                pEntry->m_pNext = pNode->m_pNext;
                pNode->m_pNext = pEntry;
                return;
            }
            pp = OrdersAbove(pNode->GetSize(), pEntry->GetSize()) ? &pNode->m_pSmaller : &pNode->m_pLarger;
        }
        *pp = pEntry;
    }
};

// Pre-order without recursion: each node's name and chain, then markers for its
// children, so two trees print alike only when their shapes and chains are alike.
std::string Shape(const CFileEntry* pRoot) {
    std::string s;
    std::vector<const CFileEntry*> pending{pRoot};
    while (!pending.empty()) {
        const CFileEntry* p = pending.back();
        pending.pop_back();
        if (!p) {
            s += '.';
            continue;
        }
        s += '(';
        s += p->m_strName.GetString();
        for (const CFileEntry* c = p->m_pNext; c; c = c->m_pNext) s += std::string("=") + c->m_strName.GetString();
        pending.push_back(p->m_pLarger);
        pending.push_back(p->m_pSmaller);
    }
    return s;
}

struct OrderRow {
    std::string name;
    std::function<std::vector<std::uint64_t>()> sizes;
    bool bTwoRuns;  // the second half goes in through an index that took the first half's tree over
};
void PrintTo(const OrderRow& row, std::ostream* os) { *os << row.name; }

class SizeOrderTest : public ::testing::TestWithParam<OrderRow> {
protected:
    void SetUp() override { g_search.Reset(); }
    void TearDown() override { g_search.Reset(); }
    CHeadlessFront m_front;
};

TEST_P(SizeOrderTest, BuildsThePlainInsertionTree) {
    const std::vector<std::uint64_t> sizes = GetParam().sizes();
    CPlainTree plain;
    for (size_t i = 0; i < sizes.size(); ++i) plain.Insert(NewFile("f" + std::to_string(i), sizes[i]));

    const size_t nFirstRun = GetParam().bTwoRuns ? sizes.size() / 2 : sizes.size();
    CSizeIndex index;
    {
        CSizeIndex first;
        for (size_t i = 0; i < nFirstRun; ++i) first.Insert(NewFile("f" + std::to_string(i), sizes[i]));
        index.Adopt(first.TakeTree());
    }
    for (size_t i = nFirstRun; i < sizes.size(); ++i) index.Insert(NewFile("f" + std::to_string(i), sizes[i]));

    EXPECT_EQ(Shape(index.Root()), Shape(plain.pRoot));
    EXPECT_EQ(index.SameSizeSets(), plain.nSameSizeSets);
}

std::vector<std::uint64_t> Rising(int n) {
    std::vector<std::uint64_t> v;
    for (int i = 0; i < n; ++i) v.push_back(static_cast<std::uint64_t>(i));
    return v;
}

std::vector<std::uint64_t> Falling(int n) {
    std::vector<std::uint64_t> v = Rising(n);
    std::reverse(v.begin(), v.end());
    return v;
}

// 0, n-1, 1, n-2, ...: every new size lands between the last two.
std::vector<std::uint64_t> ZigZag(int n) {
    std::vector<std::uint64_t> v;
    for (int lo = 0, hi = n - 1; lo <= hi; ++lo, --hi) {
        v.push_back(static_cast<std::uint64_t>(lo));
        if (lo != hi) v.push_back(static_cast<std::uint64_t>(hi));
    }
    return v;
}

std::vector<std::uint64_t> Random(int n, std::uint64_t nRange, unsigned nSeed) {
    std::mt19937_64 rnd(nSeed);
    std::vector<std::uint64_t> v;
    for (int i = 0; i < n; ++i) v.push_back(rnd() % nRange);
    return v;
}

// Sizes on both sides of 2^31 and 2^32, where the signed halves reorder them.
std::vector<std::uint64_t> AcrossTheSignBits(int n) {
    const std::uint64_t bases[] = {0, (2 * GiB) - 8, 3 * GiB, (4 * GiB) - 8, 5 * GiB, 6 * GiB + 3};
    std::vector<std::uint64_t> v;
    for (int i = 0; i < n; ++i) v.push_back(bases[i % 6] + static_cast<std::uint64_t>(i / 6 % 16));
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Shortcuts, SizeOrderTest,
    ::testing::Values(OrderRow{"Rising", [] { return Rising(5000); }, false},
                      OrderRow{"Falling", [] { return Falling(5000); }, false},
                      OrderRow{"ZigZag", [] { return ZigZag(5000); }, false},
                      OrderRow{"RisingWithRepeats",
                               [] {
                                   std::vector<std::uint64_t> v;
                                   for (int i = 0; i < 6000; ++i) v.push_back(static_cast<std::uint64_t>(i / 3));
                                   return v;
                               },
                               false},
                      OrderRow{"RandomFewSizes", [] { return Random(5000, 40, 1); }, false},
                      OrderRow{"RandomManySizes", [] { return Random(5000, 1u << 20, 2); }, false},
                      OrderRow{"RandomSizesUpTo8GiB", [] { return Random(5000, 8 * GiB, 3); }, false},
                      OrderRow{"AcrossTheSignBits", [] { return AcrossTheSignBits(600); }, false},
                      OrderRow{"RisingContinuedByAnotherRun", [] { return Rising(3000); }, true},
                      OrderRow{"RandomContinuedByAnotherRun", [] { return Random(3000, 500, 4); }, true}),
    RowName<OrderRow>);

// Sets a file's modification time apart from every time the test made, as a later
// write would: file times are coarse, so a rewrite in the same tick could keep them.
void MoveModificationTime(const std::string& path) {
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec += 10;
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// p1/A, p2/B, p3/C and p4/D, all of 4 bytes and all different, are found in that order,
// so the chain reads A, D, C, B. A's pass reads every file; at its last update
// ("Comparing A , B") a row changes one file. What was read of that file must not
// decide a later pair.
struct ChangedRow {
    std::string name;
    std::function<void(const CTempTree&)> change;
    Groups groups;
    Strings compared;
};
void PrintTo(const ChangedRow& row, std::ostream* os) { *os << row.name; }

class ChangedFileTest : public EngineTest, public ::testing::WithParamInterface<ChangedRow> {};

TEST_P(ChangedFileTest, IsReadAgain) {
    const ChangedRow& row = GetParam();
    m_tree.MakeFile("p1/A", "1111");
    m_tree.MakeFile("p2/B", "2222");
    m_tree.MakeFile("p3/C", "3333");
    m_tree.MakeFile("p4/D", "4444");
    bool bChanged = false;
    m_front.SetStatusHook([&](int, const CString& text) {
        if (bChanged || Relative(text) != "Comparing A , B") return;
        bChanged = true;
        row.change(m_tree);
    });
    Search({"p1", "p2", "p3", "p4"});
    EXPECT_TRUE(bChanged);
    EXPECT_EQ(RowGroups(), row.groups);
    EXPECT_EQ(Compared(), row.compared);
}

INSTANTIATE_TEST_SUITE_P(
    Shortcuts, ChangedFileTest,
    ::testing::Values(
        ChangedRow{"NothingChangesKnownPairsPassedOver",
                   [](const CTempTree&) {},
                   {},
                   {"Comparing A , D", "Comparing A , C", "Comparing A , B"}},
        // D now holds B's bytes: D and B are a group, and D against C is read again. A file
        // read again is known anew from then on: C against B needs no second look.
        ChangedRow{"RewrittenToMatchAnother",
                   [](const CTempTree& t) {
                       t.MakeFile("p4/D", "2222");
                       MoveModificationTime(t.Path("p4/D"));
                   },
                   {{"p4/D", "p2/B"}},
                   {"Comparing A , D", "Comparing A , C", "Comparing A , B", "Comparing D , C", "Comparing D , B"}},
        ChangedRow{"RewrittenWithTheSameBytes",
                   [](const CTempTree& t) {
                       t.MakeFile("p3/C", "3333");
                       MoveModificationTime(t.Path("p3/C"));
                   },
                   {},
                   {"Comparing A , D", "Comparing A , C", "Comparing A , B", "Comparing D , C"}},
        ChangedRow{"GrownToAnotherSize",
                   [](const CTempTree& t) { t.MakeFile("p3/C", "22222"); },
                   {},
                   {"Comparing A , D", "Comparing A , C", "Comparing A , B", "Comparing D , C"}},
        ChangedRow{"Removed",
                   [](const CTempTree& t) { t.Remove("p4/D"); },
                   {},
                   {"Comparing A , D", "Comparing A , C", "Comparing A , B", "Comparing D , C", "Comparing D , B"}}),
    RowName<ChangedRow>);

// A front whose handlers run rarely, as the window's: at the one update where the test's
// own handler changes a file, it names the file as the window's handlers do.
class CRareHandlerFront : public CHeadlessFront {
public:
    std::function<bool(const CString& text)> handler;  // true when it ran

    void SetStatus1(const CString& text) override {
        CHeadlessFront::SetStatus1(text);
        NoteHandlerRan();
        if (handler) handler(text);
    }
};

// What A's pass read of D is not trusted once a handler named D: D rewritten with B's
// bytes at "Comparing A , B" (the first handler of the run to touch a file) is read again.
TEST(Shortcuts, AFileAHandlerTouchedIsReadAgain) {
    g_search.Reset();
    CTempTree tree;
    tree.MakeFile("p1/A", "1111");
    tree.MakeFile("p2/B", "2222");
    tree.MakeFile("p3/C", "3333");
    tree.MakeFile("p4/D", "4444");
    const std::string root = tree.Root() + "/";
    auto relative = [&](const CString& text) {
        std::string s(text.GetString(), static_cast<std::size_t>(text.GetLength()));
        for (std::size_t at = s.find(root); at != std::string::npos; at = s.find(root, at)) s.erase(at, root.size());
        return s;
    };
    CRareHandlerFront front;
    int nHandlers = 0;
    front.handler = [&](const CString& text) {
        if (relative(text) != "Comparing A , B") return false;
        ++nHandlers;
        tree.MakeFile("p4/D", "2222");
        MoveModificationTime(tree.Path("p4/D"));
        NoteFileTouched(tree.Path("p4/D"));
        return true;
    };
    for (const char* p : {"p1", "p2", "p3", "p4"}) front.AddSearchPath(tree.Path(p).c_str());
    CSearchRun(front).OnSearch();

    EXPECT_EQ(nHandlers, 1);
    Strings rows;
    for (const CHeadlessFront::CRow& row : front.GetRows()) rows.push_back(row.nTag ? relative(row.strText) : "--");
    EXPECT_EQ(rows, (Strings{"--", "p4/D", "p2/B"}));
    Strings compared;
    for (const CHeadlessFront::CStatus& status : front.GetStatusHistory()) {
        const std::string text = relative(status.strText);
        if (status.nLine == 1 && text.rfind("Comparing ", 0) == 0) compared.push_back(text);
    }
    EXPECT_EQ(compared,
              (Strings{"Comparing A , D", "Comparing A , C", "Comparing A , B", "Comparing D , C", "Comparing D , B"}));
    g_search.Reset();
}

// Files that share their first 64 KiB block and differ after it, or differ only in the
// last byte of their one block. Found in the order A, B, C, D; the chain reads A, D, C, B.
struct BlocksRow {
    std::string name;
    std::string a, b, c, d;
    Groups groups;
    Strings compared;
};
void PrintTo(const BlocksRow& row, std::ostream* os) { *os << row.name; }

class SharedBlockTest : public EngineTest, public ::testing::WithParamInterface<BlocksRow> {};

TEST_P(SharedBlockTest, DifferLaterAndStayApart) {
    const BlocksRow& row = GetParam();
    m_tree.MakeFile("p1/A", row.a);
    m_tree.MakeFile("p2/B", row.b);
    m_tree.MakeFile("p3/C", row.c);
    if (!row.d.empty()) m_tree.MakeFile("p4/D", row.d);
    Search(row.d.empty() ? Strings{"p1", "p2", "p3"} : Strings{"p1", "p2", "p3", "p4"});
    EXPECT_EQ(RowGroups(), row.groups);
    EXPECT_EQ(Compared(), row.compared);
}

const std::string kBlock(65536, 's');
const std::string kOneBlockBut(65535, 's');

INSTANTIATE_TEST_SUITE_P(Shortcuts, SharedBlockTest,
                         ::testing::Values(
                             // D and C differ in the second block, known from their reads against A.
                             BlocksRow{"SecondBlockTellsThemApart",
                                       kBlock + "tail-1",
                                       kBlock + "tail-2",
                                       kBlock + "tail-3",
                                       kBlock + "tail-2",
                                       {{"p4/D", "p2/B"}},
                                       {"Comparing A , D", "Comparing A , C", "Comparing A , B", "Comparing D , B"}},
                             BlocksRow{"TwoPairsBehindOneFirstBlock",
                                       kBlock + "tail-1",
                                       kBlock + "tail-1",
                                       kBlock + "tail-2",
                                       kBlock + "tail-2",
                                       {{"p1/A", "p2/B"}, {"p4/D", "p3/C"}},
                                       {"Comparing A , D", "Comparing A , C", "Comparing A , B", "Comparing D , C"}},
                             BlocksRow{"OnlyTheLastByteDiffers",
                                       kOneBlockBut + "1",
                                       kOneBlockBut + "2",
                                       kOneBlockBut + "3",
                                       "",
                                       {},
                                       {"Comparing A , C", "Comparing A , B"}},
                             BlocksRow{"SameBytesReadThroughTwice",
                                       kBlock + kBlock + "x",
                                       kBlock + kBlock + "x",
                                       kBlock + kBlock + "x",
                                       "",
                                       {{"p1/A", "p3/C", "p2/B"}},
                                       {"Comparing A , C", "Comparing A , B"}}),
                         RowName<BlocksRow>);

// One run object used for two searches, as a window may keep it: the second search
// starts from an empty visited list and finds the same groups again.
TEST_F(EngineTest, OneRunObjectSearchesTwice) {
    m_tree.MakeFile("p1/a", "same");
    m_tree.MakeFile("p1/sub/b", "same");
    m_tree.MakeFile("p2/c", "else");
    AddPath("p1");
    AddPath("p2");
    CSearchRun run(m_front);
    run.OnSearch();
    const Groups first = RowGroups();
    const Strings scannedFirst = Scanned();
    run.OnSearch();
    EXPECT_EQ(first, (Groups{{"p1/a", "p1/sub/b"}}));
    EXPECT_EQ(RowGroups(), first);
    Strings scannedTwice = scannedFirst;
    scannedTwice.insert(scannedTwice.end(), scannedFirst.begin(), scannedFirst.end());
    EXPECT_EQ(Scanned(), scannedTwice);
    EXPECT_EQ(g_search.nFilesFound, 3);
}

}  // namespace
