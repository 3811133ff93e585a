// The directory scanner: which folders are entered (once each), which files are
// indexed, the status texts of a folder, the notice for files of 4 GiB or more, and
// the folders that cannot be listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>

#include "engine/file_entry.h"
#include "tests/as_user.h"
#include "tests/engine_fixture.h"

namespace {

constexpr std::uint64_t GiB = 1ull << 30;

// top/f.txt and top/sub/g.txt, two copies of one content, plus whatever a row adds. The
// one group lists each copy once, under the path by which it was first reached.
struct ScanOnceRow {
    std::string name;
    std::function<void(const CTempTree&)> extra;
    Strings paths;
    Strings scanned;
    int nFilesFound;
    Groups groups;
    Reports unreadable = {};
};

class ScanOnceTest : public EngineTest, public ::testing::WithParamInterface<ScanOnceRow> {};

TEST_P(ScanOnceTest, EntersEachFolderOnce) {
    const ScanOnceRow& row = GetParam();
    m_tree.MakeFile("top/f.txt", "one content");
    m_tree.MakeFile("top/sub/g.txt", "one content");
    if (row.extra) row.extra(m_tree);
    Search(row.paths);
    EXPECT_EQ(Scanned(), row.scanned);
    EXPECT_EQ(g_search.nFilesFound, row.nFilesFound);
    EXPECT_EQ(Unreadable(), row.unreadable);
    EXPECT_EQ(RowGroups(), row.groups);
    EXPECT_EQ(Relative(m_front.GetStatus1()), "Search Complete... ");
}

const Strings kFG = {"top/f.txt", "top/sub/g.txt"};

INSTANTIATE_TEST_SUITE_P(
    Scanner, ScanOnceTest,
    ::testing::Values(
        ScanOnceRow{"OnePath", nullptr, {"top"}, {"Scanning top", "Scanning top/sub"}, 2, {kFG}},
        ScanOnceRow{"ParentThenChild", nullptr, {"top", "top/sub"}, {"Scanning top", "Scanning top/sub"}, 2, {kFG}},
        ScanOnceRow{"ChildThenParent", nullptr, {"top/sub", "top"}, {"Scanning top/sub", "Scanning top"}, 2,
                    {{"top/sub/g.txt", "top/f.txt"}}},
        ScanOnceRow{"SamePathTwice", nullptr, {"top", "top"}, {"Scanning top", "Scanning top/sub"}, 2, {kFG}},
        // One folder under two texts: told apart by identity, not by text.
        ScanOnceRow{"TrailingSeparatorSecond", nullptr, {"top", "top/"}, {"Scanning top", "Scanning top/sub"}, 2,
                    {kFG}},
        // The path keeps its bytes; no second separator is put after it.
        ScanOnceRow{"TrailingSeparatorFirst", nullptr, {"top/", "top"}, {"Scanning top/", "Scanning top/sub"}, 2,
                    {kFG}},
        ScanOnceRow{"TwoTrailingSeparatorsKept", nullptr, {"top//"}, {"Scanning top//", "Scanning top//sub"}, 2,
                    {{"top//f.txt", "top//sub/g.txt"}}},
        ScanOnceRow{"LinkIntoScannedFolder",
                    [](const CTempTree& t) { t.MakeSymlink("../top/sub", "other/link"); },
                    {"top", "other"}, {"Scanning top", "Scanning top/sub", "Scanning other"}, 2, {kFG}},
        ScanOnceRow{"LinkGivenAsPathFirst",
                    [](const CTempTree& t) { t.MakeSymlink("top/sub", "link"); },
                    {"link", "top"}, {"Scanning link", "Scanning top"}, 2, {{"link/g.txt", "top/f.txt"}}},
        ScanOnceRow{"LinkToAncestorIsNoLoop",
                    [](const CTempTree& t) { t.MakeSymlink("..", "top/sub/up"); },
                    {"top"}, {"Scanning top", "Scanning top/sub"}, 2, {kFG}},
        ScanOnceRow{"MissingPathIsNamedAndRecorded", nullptr, {"missing", "missing"}, {"Scanning missing"}, 0, {},
                    {{"missing", ENOENT}}},
        ScanOnceRow{"FileAsPath", nullptr, {"top/f.txt"}, {"Scanning top/f.txt"}, 0, {}, {{"top/f.txt", ENOTDIR}}},
        ScanOnceRow{"MissingPathBeforeAFolder", nullptr, {"missing/", "top"},
                    {"Scanning missing/", "Scanning top", "Scanning top/sub"}, 2, {kFG}, {{"missing/", ENOENT}}}),
    RowName<ScanOnceRow>);

// A folder below a search path that cannot be listed when the scanner enters it is
// reported once; its siblings are still scanned. Under top: a/x, b/ (the victim), c/y.
enum class EUnlistable { kRemovedWhenEntered, kReplacedByFileWhenEntered, kPermissionDenied };

struct UnlistableRow {
    std::string name;
    EUnlistable how;
    DWORD dwError;
};

class UnlistableTest : public EngineTest, public ::testing::WithParamInterface<UnlistableRow> {};

TEST_P(UnlistableTest, IsReportedAndTheScanGoesOn) {
    const UnlistableRow& row = GetParam();
    if (row.how == EUnlistable::kPermissionDenied) SKIP_IF_ROOT();
    m_tree.MakeFile("top/a/x", "x");
    m_tree.MakeFile("top/b/hidden-from-us", "h");
    m_tree.MakeFile("top/c/y", "y");
    if (row.how == EUnlistable::kPermissionDenied) {
        chmod(m_tree.Path("top/b").c_str(), 0);
    } else {
        m_front.SetStatusHook([this, &row](int, const CString& text) {
            if (Relative(text) != "Scanning top/b") return;
            std::filesystem::remove_all(m_tree.Path("top/b"));
            if (row.how == EUnlistable::kReplacedByFileWhenEntered) m_tree.MakeFile("top/b", "now a file");
        });
    }
    Search({"top"});
    Strings scanned = Scanned();
    std::sort(scanned.begin(), scanned.end());  // subfolders go in listing order
    EXPECT_EQ(scanned, (Strings{"Scanning top", "Scanning top/a", "Scanning top/b", "Scanning top/c"}));
    EXPECT_EQ(Unreadable(), (Reports{{"top/b", row.dwError}}));
    EXPECT_EQ(g_search.nFilesFound, 2);
    EXPECT_EQ(Relative(m_front.GetStatus1()), "Search Complete... ");
}

INSTANTIATE_TEST_SUITE_P(Scanner, UnlistableTest,
                         ::testing::Values(UnlistableRow{"RemovedWhenEntered", EUnlistable::kRemovedWhenEntered, ENOENT},
                                           UnlistableRow{"ReplacedByFileWhenEntered",
                                                         EUnlistable::kReplacedByFileWhenEntered, ENOTDIR},
                                           UnlistableRow{"PermissionDeniedAsUser", EUnlistable::kPermissionDenied, EACCES}),
                         RowName<UnlistableRow>);

// "/" as a search path: the folders below it read "/name". The run is aborted as soon
// as the first of them is entered.
TEST_F(EngineTest, RootFolderGivesOneSeparator) {
    m_front.AddSearchPath("/");
    Strings scanned;
    m_front.SetStatusHook([&scanned](int nLine, const CString& text) {
        if (nLine != 1 || std::string(text).rfind("Scanning ", 0) != 0) return;
        scanned.emplace_back(text.GetString());
        if (scanned.size() == 2) g_search.bAbort = 1;
    });
    Search();
    ASSERT_EQ(scanned.size(), 2u);
    EXPECT_EQ(scanned[0], "Scanning /");
    EXPECT_EQ(scanned[1].rfind("Scanning /", 0), 0u);
    EXPECT_NE(scanned[1][std::string("Scanning /").size()], '/') << scanned[1];
    EXPECT_TRUE(Unreadable().empty());
}

// What goes into the index from one folder "d".
struct IndexedRow {
    std::string name;
    std::function<void(const CTempTree&)> make;
    int nFilesFound;
    Strings scanned;
};

class IndexedTest : public EngineTest, public ::testing::WithParamInterface<IndexedRow> {};

TEST_P(IndexedTest, IndexesOnlyVisibleFiles) {
    m_tree.MakeDir("d");
    GetParam().make(m_tree);
    Search({"d"});
    EXPECT_EQ(g_search.nFilesFound, GetParam().nFilesFound);
    EXPECT_EQ(Scanned(), GetParam().scanned);
    EXPECT_EQ(Relative(m_front.GetStatus1()), "Search Complete... ");
}

INSTANTIATE_TEST_SUITE_P(
    Scanner, IndexedTest,
    ::testing::Values(
        IndexedRow{"HiddenFilesSkippedHiddenFolderEntered",
                   [](const CTempTree& t) {
                       t.MakeFile("d/.a", "one");
                       t.MakeFile("d/.b", "two");
                       t.MakeFile("d/.h/normal", "three");
                   },
                   1, {"Scanning d", "Scanning d/.h"}},
        IndexedRow{"HiddenFileInHiddenFolderSkipped",
                   [](const CTempTree& t) { t.MakeFile("d/.h/.x", "x"); },
                   0, {"Scanning d", "Scanning d/.h"}},
        IndexedRow{"FifoLeftOut",
                   [](const CTempTree& t) {
                       t.MakeFifo("d/pipe");
                       t.MakeFile("d/plain", "p");
                   },
                   1, {"Scanning d"}},
        IndexedRow{"DanglingLinkLeftOut",
                   [](const CTempTree& t) {
                       t.MakeSymlink("nowhere", "d/dangling");
                       t.MakeFile("d/plain", "p");
                   },
                   1, {"Scanning d"}},
        IndexedRow{"LinkToFileIndexed",
                   [](const CTempTree& t) {
                       t.MakeFile("d/plain", "p");
                       t.MakeSymlink("plain", "d/alias");
                   },
                   2, {"Scanning d"}},
        IndexedRow{"ReadOnlyAndEmptyFilesIndexed",
                   [](const CTempTree& t) {
                       t.MakeFile("d/ro", "r");
                       chmod(t.Path("d/ro").c_str(), 0444);
                       t.MakeFile("d/empty", "");
                   },
                   2, {"Scanning d"}},
        IndexedRow{"EmptyFolder", [](const CTempTree&) {}, 0, {"Scanning d"}}),
    RowName<IndexedRow>);

// The count line is written on entering a folder, before its own files are counted.
TEST_F(EngineTest, StatusLinesOfAFolderShowCountsFromBeforeIt) {
    m_tree.MakeFile("top/a", "1234");
    m_tree.MakeFile("top/b", "5678");
    m_tree.MakeFile("top/c", "different size");
    m_tree.MakeFile("top/sub/d", "x");
    Search({"top"});
    std::vector<std::pair<int, std::string>> history;
    for (const CHeadlessFront::CStatus& status : m_front.GetStatusHistory()) {
        history.emplace_back(status.nLine, Relative(status.strText));
    }
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "Scanning top"},
        {2, "0 files found, 0 same size sets found"},
        {1, "Scanning top/sub"},
        {2, "3 files found, 1 same size sets found"},
        {1, "Comparing a , b"},  // or b , a: checked below
        {1, "Search Complete... "},
    };
    ASSERT_EQ(history.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i].second.rfind("Comparing ", 0) == 0) {
            EXPECT_TRUE(history[i].second == "Comparing a , b" || history[i].second == "Comparing b , a")
                << history[i].second;
        } else {
            EXPECT_EQ(history[i], expected[i]);
        }
    }
    // No group: status line 2 keeps the count text of the last folder entered.
    EXPECT_EQ(Relative(m_front.GetStatus2()), "3 files found, 1 same size sets found");
}

// Files of 4 GiB or more: one notice each, indexed all the same under the whole size.
struct BigFileRow {
    std::string name;
    std::uint64_t nBytes;
    bool bNotice;
};

class BigFileTest : public EngineTest, public ::testing::WithParamInterface<BigFileRow> {};

TEST_P(BigFileTest, NoticeAndIndexedSize) {
    m_tree.MakeSparse("d/big", GetParam().nBytes);
    CSearchRun run(m_front);
    run.ScanDirectory(m_tree.Path("d").c_str(), "*.*");

    const auto& messages = m_front.GetMessages();
    if (GetParam().bNotice) {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_STREQ(messages[0].strText, "Files bigger than 2^31 cant be compared...");
        EXPECT_EQ(messages[0].nType, 0u);  // MB_OK
    } else {
        EXPECT_TRUE(messages.empty());
    }
    EXPECT_EQ(g_search.nFilesFound, 1);
    ASSERT_NE(m_front.SizeRoot(), nullptr);
    EXPECT_EQ(m_front.SizeRoot()->GetSize().Bytes(), GetParam().nBytes);
    EXPECT_STREQ(m_front.SizeRoot()->m_strName, "big");
}

INSTANTIATE_TEST_SUITE_P(Scanner, BigFileTest,
                         ::testing::Values(BigFileRow{"ThreeGiB", 3 * GiB, false},
                                           BigFileRow{"JustUnderFourGiB", 4 * GiB - 1, false},
                                           BigFileRow{"FourGiB", 4 * GiB, true},
                                           BigFileRow{"FiveGiB", 5 * GiB, true}),
                         RowName<BigFileRow>);

// A 3 GiB file found after a 100-byte one lands in its smaller subtree; the low half
// of 3 GiB is negative as a signed number. The 5 GiB one lands in the larger subtree.
TEST_F(EngineTest, SparseFilesOrderBySignedHalves) {
    m_tree.MakeFile("p1/n100", std::string(100, 'a'));
    m_tree.MakeSparse("p2/g3", 3 * GiB);
    m_tree.MakeSparse("p3/g5", 5 * GiB);
    m_tree.MakeFile("p4/n200", std::string(200, 'b'));
    CSearchRun run(m_front);
    for (const char* p : {"p1", "p2", "p3", "p4"}) run.ScanDirectory(m_tree.Path(p).c_str(), "*.*");

    const CFileEntry* pRoot = m_front.SizeRoot();
    ASSERT_NE(pRoot, nullptr);
    EXPECT_STREQ(pRoot->m_strName, "n100");
    ASSERT_NE(pRoot->m_pSmaller, nullptr);
    EXPECT_STREQ(pRoot->m_pSmaller->m_strName, "g3");
    ASSERT_NE(pRoot->m_pLarger, nullptr);
    EXPECT_STREQ(pRoot->m_pLarger->m_strName, "g5");
    ASSERT_NE(pRoot->m_pLarger->m_pSmaller, nullptr);
    EXPECT_STREQ(pRoot->m_pLarger->m_pSmaller->m_strName, "n200");
    EXPECT_EQ(m_front.GetMessages().size(), 1u);
}

// File entries keep the folder path as given and share its buffer.
TEST_F(EngineTest, FileEntriesShareTheFolderPath) {
    m_tree.MakeFile("d/a", "1");
    m_tree.MakeFile("d/b", "2");
    CString folder = m_tree.Path("d").c_str();
    CSearchRun run(m_front);
    run.ScanDirectory(folder, "*.*");
    const CFileEntry* pRoot = m_front.SizeRoot();
    ASSERT_NE(pRoot, nullptr);
    ASSERT_NE(pRoot->m_pNext, nullptr);
    EXPECT_EQ(pRoot->m_strDirectory, folder);
    EXPECT_TRUE(pRoot->m_strDirectory.SharesBufferWith(pRoot->m_pNext->m_strDirectory));
    EXPECT_TRUE(pRoot->m_id.bKnown);
    EXPECT_FALSE(pRoot->m_id.SameAs(pRoot->m_pNext->m_id));
}

// An abort before the scan: nothing is recorded or shown.
TEST_F(EngineTest, ScannerReturnsAtOnceWhenAborted) {
    m_tree.MakeFile("d/a", "1");
    g_search.bAbort = 1;
    CSearchRun(m_front).ScanDirectory(m_tree.Path("d").c_str(), "*.*");
    EXPECT_EQ(m_front.VisitedHead(), nullptr);
    EXPECT_EQ(m_front.SizeRoot(), nullptr);
    EXPECT_TRUE(m_front.GetStatusHistory().empty());
}

}  // namespace
