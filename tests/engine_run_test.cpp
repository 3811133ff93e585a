// The search run: its steps around the scanner and the grouping, aborts at each point
// where one can arrive, paths added during a run, and a second run.
#include <gtest/gtest.h>

#include <string>

#include "engine/file_entry.h"
#include "tests/engine_entries.h"
#include "tests/engine_fixture.h"

namespace {

TEST_F(EngineTest, EmptySearchListCompletesAtOnce) {
    m_front.SetStatus2("left from before");
    Search();
    EXPECT_EQ(Relative(m_front.GetStatus1()), "Search Complete... ");
    EXPECT_STREQ(m_front.GetStatus2(), "left from before");
    EXPECT_TRUE(m_front.GetRows().empty());
    EXPECT_EQ(m_front.GetControlStates(), (std::vector<BOOL>{FALSE, TRUE}));
    EXPECT_EQ(m_front.GetAutoSelectCount(), 1);
    EXPECT_EQ(g_search.bSearching, 0);
}

TEST_F(EngineTest, RunClearsAStaleAbortAndCounters) {
    m_tree.MakeFile("p1/a", "x");
    m_tree.MakeFile("p2/b", "x");
    g_search.bAbort = 1;
    g_search.nFilesFound = g_search.nSameSizeSets = 42;
    g_search.nDuplicateSets = g_search.nDuplicateFiles = 42;
    bool bSearchingDuringRun = false;
    m_front.SetStatusHook([&](int, const CString&) { bSearchingDuringRun = g_search.bSearching == 1; });
    Search({"p1", "p2"});
    EXPECT_TRUE(bSearchingDuringRun);
    EXPECT_EQ(g_search.bSearching, 0);
    EXPECT_EQ(g_search.nFilesFound, 2);
    EXPECT_EQ(g_search.nSameSizeSets, 1);
    EXPECT_EQ(g_search.nDuplicateSets, 1);
    EXPECT_EQ(g_search.nDuplicateFiles, 1);
    EXPECT_EQ(RowGroups(), (Groups{{"p1/a", "p2/b"}}));
    EXPECT_EQ(Relative(m_front.GetStatus1()), "Search Complete... ");
    EXPECT_NE(m_front.VisitedHead(), nullptr);  // kept until the next run
    // The grouping consumed the size index: none of its entries is left behind.
    ExpectNoHeapLeaks();
}

// Where the abort arrives, and how: by the "Search" button pressed again (its click
// comes through the pump) or by the flag set directly, as the Close command does.
enum class EAbortBy { kSearchButton, kCloseCommand };

struct AbortRow {
    std::string name;
    int nLine;
    std::string trigger;  // the relative status text at which the abort arrives
    EAbortBy by;
    Groups groups;
    Strings scanned;
    Strings compared;
    int nFilesFound;
};
void PrintTo(const AbortRow& row, std::ostream* os) { *os << row.name; }

class AbortTest : public EngineTest, public ::testing::WithParamInterface<AbortRow> {};

// p1/a and p2/b are identical 100-byte files, p2/sub/c a third copy; p3/d and p4/e are
// identical 50-byte files. The 50-byte node is the smaller child, so it comes first.
TEST_P(AbortTest, EndsTheRunKeepingWhatWasListed) {
    const AbortRow& row = GetParam();
    m_tree.MakeFile("p1/a", std::string(100, 'h'));
    m_tree.MakeFile("p2/b", std::string(100, 'h'));
    m_tree.MakeFile("p2/sub/c", std::string(100, 'h'));
    m_tree.MakeFile("p3/d", std::string(50, 'f'));
    m_tree.MakeFile("p4/e", std::string(50, 'f'));
    bool bFired = false;
    m_front.SetStatusHook([&](int nLine, const CString& text) {
        if (bFired || nLine != row.nLine || Relative(text) != row.trigger) return;
        bFired = true;
        if (row.by == EAbortBy::kSearchButton) {
            Search();  // a second run does not start: this one is aborted
        } else {
            g_search.bAbort = 1;
        }
    });
    Search({"p1", "p2", "p3", "p4"});
    EXPECT_TRUE(bFired);
    EXPECT_EQ(RowGroups(), row.groups);
    EXPECT_EQ(Scanned(), row.scanned);
    EXPECT_EQ(Compared(), row.compared);
    EXPECT_EQ(g_search.nFilesFound, row.nFilesFound);
    EXPECT_EQ(Relative(m_front.GetStatus1()), "Search Aborted... ");
    EXPECT_EQ(m_front.GetControlStates(), (std::vector<BOOL>{FALSE, TRUE}));
    EXPECT_EQ(m_front.GetAutoSelectCount(), 1);
    EXPECT_EQ(g_search.bSearching, 0);
    // What the abort left of the size index went with it.
    ExpectNoHeapLeaks();
}

const Strings kAllScanned = {"Scanning p1", "Scanning p2", "Scanning p2/sub", "Scanning p3", "Scanning p4"};

INSTANTIATE_TEST_SUITE_P(Run, AbortTest,
                         ::testing::Values(
                             // The folder being reported is listed in full; no further folder is entered.
                             AbortRow{"WhileScanningBySearchButton",
                                      1,
                                      "Scanning p2",
                                      EAbortBy::kSearchButton,
                                      {},
                                      {"Scanning p1", "Scanning p2"},
                                      {},
                                      2},
                             AbortRow{"WhileScanningByClose",
                                      2,
                                      "1 files found, 0 same size sets found",
                                      EAbortBy::kCloseCommand,
                                      {},
                                      {"Scanning p1", "Scanning p2"},
                                      {},
                                      2},
                             // The pair being announced is still compared and listed; no later pair is.
                             AbortRow{"InComparingUpdate",
                                      1,
                                      "Comparing d , e",
                                      EAbortBy::kCloseCommand,
                                      {{"p3/d", "p4/e"}},
                                      kAllScanned,
                                      {"Comparing d , e"},
                                      5},
                             AbortRow{"InComparingUpdateBySearchButton",
                                      1,
                                      "Comparing d , e",
                                      EAbortBy::kSearchButton,
                                      {{"p3/d", "p4/e"}},
                                      kAllScanned,
                                      {"Comparing d , e"},
                                      5},
                             // Chain of 100: a, c, b. After c joins a's group, b is not compared.
                             AbortRow{"AfterMatchedFile",
                                      2,
                                      "5 files, 2 sets of duplicates, 2 duplicate files",
                                      EAbortBy::kCloseCommand,
                                      {{"p3/d", "p4/e"}, {"p1/a", "p2/sub/c"}},
                                      kAllScanned,
                                      {"Comparing d , e", "Comparing a , c"},
                                      5},
                             AbortRow{"AfterFirstGroupEndsTheRest",
                                      2,
                                      "5 files, 1 sets of duplicates, 1 duplicate files",
                                      EAbortBy::kSearchButton,
                                      {{"p3/d", "p4/e"}},
                                      kAllScanned,
                                      {"Comparing d , e"},
                                      5}),
                         RowName<AbortRow>);

// Paths added to the list while a run goes on.
struct AddedPathRow {
    std::string name;
    int nLine;
    std::string trigger;
    bool bScanned;
};
void PrintTo(const AddedPathRow& row, std::ostream* os) { *os << row.name; }

class AddedPathTest : public EngineTest, public ::testing::WithParamInterface<AddedPathRow> {};

TEST_P(AddedPathTest, IsScannedOnlyWhileScanning) {
    const AddedPathRow& row = GetParam();
    m_tree.MakeFile("p1/a", "1234");
    m_tree.MakeFile("p2/b", "1234");
    m_tree.MakeFile("late/c", "1234");
    bool bAdded = false;
    m_front.SetStatusHook([&](int nLine, const CString& text) {
        if (bAdded || nLine != row.nLine || Relative(text) != row.trigger) return;
        bAdded = true;
        AddPath("late");
    });
    Search({"p1", "p2"});
    ASSERT_TRUE(bAdded);
    Strings scanned = {"Scanning p1", "Scanning p2"};
    Groups groups = {{"p1/a", "p2/b"}};
    if (row.bScanned) {
        scanned.push_back("Scanning late");
        groups = {{"p1/a", "late/c", "p2/b"}};
    }
    EXPECT_EQ(Scanned(), scanned);
    EXPECT_EQ(RowGroups(), groups);
}

INSTANTIATE_TEST_SUITE_P(Run, AddedPathTest,
                         ::testing::Values(AddedPathRow{"WhileScanningTheLastPath", 1, "Scanning p2", true},
                                           AddedPathRow{"WhileComparing", 1, "Comparing a , b", false}),
                         RowName<AddedPathRow>);

// A second run on the same front starts from nothing: counters, rows and the visited
// list are all new, so every folder is entered again and nothing is listed twice.
TEST_F(EngineTest, SecondRunStartsFromEmpty) {
    m_tree.MakeFile("p1/a", "dup");
    m_tree.MakeFile("p2/b", "dup");
    m_tree.MakeFile("p2/c", "other");
    Search({"p1", "p2"});
    const Groups first = RowGroups();
    const Strings firstScanned = Scanned();
    ASSERT_EQ(first, (Groups{{"p1/a", "p2/b"}}));

    Search();
    EXPECT_EQ(RowGroups(), first);
    EXPECT_EQ(Scanned().size(), 2 * firstScanned.size());
    EXPECT_EQ(g_search.nFilesFound, 3);
    EXPECT_EQ(g_search.nSameSizeSets, 1);
    EXPECT_EQ(g_search.nDuplicateSets, 1);
    EXPECT_EQ(g_search.nDuplicateFiles, 1);
    EXPECT_EQ(m_front.GetAutoSelectCount(), 2);
    int nVisited = 0;
    for (const CFileEntry* p = m_front.VisitedHead(); p; p = p->m_pNext) ++nVisited;
    EXPECT_EQ(nVisited, 2);
}

TEST_F(EngineTest, SecondRunAfterAnAbortCompletes) {
    m_tree.MakeFile("p1/a", "dup");
    m_tree.MakeFile("p2/b", "dup");
    m_front.SetStatusHook([](int, const CString&) { g_search.bAbort = 1; });
    Search({"p1", "p2"});
    EXPECT_EQ(Relative(m_front.GetStatus1()), "Search Aborted... ");
    EXPECT_TRUE(m_front.GetRows().empty());

    m_front.SetStatusHook(nullptr);
    Search();
    EXPECT_EQ(Relative(m_front.GetStatus1()), "Search Complete... ");
    EXPECT_EQ(RowGroups(), (Groups{{"p1/a", "p2/b"}}));
}

}  // namespace
