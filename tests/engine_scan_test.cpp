// The directory scanner: which folders are entered (once each), which files are
// indexed (those of 4 GiB or more without a notice), the status texts of a folder, the
// folders that cannot be listed or searched, and those that are not searched: the
// kernel's pseudo file systems and trash folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/file_entry.h"
#include "platform/core/findfile.h"
#include "tests/as_user.h"
#include "tests/engine_fixture.h"
#include "tests/engine_mounts.h"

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
void PrintTo(const ScanOnceRow& row, std::ostream* os) { *os << row.name; }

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
        ScanOnceRow{"ChildThenParent",
                    nullptr,
                    {"top/sub", "top"},
                    {"Scanning top/sub", "Scanning top"},
                    2,
                    {{"top/sub/g.txt", "top/f.txt"}}},
        ScanOnceRow{"SamePathTwice", nullptr, {"top", "top"}, {"Scanning top", "Scanning top/sub"}, 2, {kFG}},
        // One folder under two texts: told apart by identity, not by text.
        ScanOnceRow{
            "TrailingSeparatorSecond", nullptr, {"top", "top/"}, {"Scanning top", "Scanning top/sub"}, 2, {kFG}},
        // The path keeps its bytes; no second separator is put after it.
        ScanOnceRow{
            "TrailingSeparatorFirst", nullptr, {"top/", "top"}, {"Scanning top/", "Scanning top/sub"}, 2, {kFG}},
        ScanOnceRow{"TwoTrailingSeparatorsKept",
                    nullptr,
                    {"top//"},
                    {"Scanning top//", "Scanning top//sub"},
                    2,
                    {{"top//f.txt", "top//sub/g.txt"}}},
        ScanOnceRow{"LinkIntoScannedFolder",
                    [](const CTempTree& t) { t.MakeSymlink("../top/sub", "other/link"); },
                    {"top", "other"},
                    {"Scanning top", "Scanning top/sub", "Scanning other"},
                    2,
                    {kFG}},
        ScanOnceRow{"LinkGivenAsPathFirst",
                    [](const CTempTree& t) { t.MakeSymlink("top/sub", "link"); },
                    {"link", "top"},
                    {"Scanning link", "Scanning top"},
                    2,
                    {{"link/g.txt", "top/f.txt"}}},
        ScanOnceRow{"LinkToAncestorIsNoLoop",
                    [](const CTempTree& t) { t.MakeSymlink("..", "top/sub/up"); },
                    {"top"},
                    {"Scanning top", "Scanning top/sub"},
                    2,
                    {kFG}},
        ScanOnceRow{"MissingPathIsNamedAndRecorded",
                    nullptr,
                    {"missing", "missing"},
                    {"Scanning missing"},
                    0,
                    {},
                    {{"missing", ENOENT}}},
        ScanOnceRow{"FileAsPath", nullptr, {"top/f.txt"}, {"Scanning top/f.txt"}, 0, {}, {{"top/f.txt", ENOTDIR}}},
        ScanOnceRow{"MissingPathBeforeAFolder",
                    nullptr,
                    {"missing/", "top"},
                    {"Scanning missing/", "Scanning top", "Scanning top/sub"},
                    2,
                    {kFG},
                    {{"missing/", ENOENT}}}),
    RowName<ScanOnceRow>);

// A folder below a search path that cannot be listed when the scanner enters it is
// reported once; its siblings are still scanned. Under top: a/x, b/ (the victim), c/y.
enum class EUnlistable { kRemovedWhenEntered, kReplacedByFileWhenEntered, kPermissionDenied };

struct UnlistableRow {
    std::string name;
    EUnlistable how;
    DWORD dwError;
};
void PrintTo(const UnlistableRow& row, std::ostream* os) { *os << row.name; }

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

INSTANTIATE_TEST_SUITE_P(
    Scanner, UnlistableTest,
    ::testing::Values(UnlistableRow{"RemovedWhenEntered", EUnlistable::kRemovedWhenEntered, ENOENT},
                      UnlistableRow{"ReplacedByFileWhenEntered", EUnlistable::kReplacedByFileWhenEntered, ENOTDIR},
                      UnlistableRow{"PermissionDeniedAsUser", EUnlistable::kPermissionDenied, EACCES}),
    RowName<UnlistableRow>);

// A folder that can be read but not searched (no x bit): none of its files can be
// examined, nor its subfolders entered, so it is named once as a folder that cannot be
// searched, rather than its files left out without a word. Under top: a/x, and b (the
// victim) holding f, sub/g and .hsub/h.
TEST_F(EngineTest, ReadableButNotSearchableFolderIsNamedAsUser) {
    SKIP_IF_ROOT();
    m_tree.MakeFile("top/a/x", "x");
    m_tree.MakeFile("top/b/f", "f");
    m_tree.MakeFile("top/b/sub/g", "g");
    m_tree.MakeFile("top/b/.hsub/h", "h");
    chmod(m_tree.Path("top/b").c_str(), 0644);
    Search({"top"});
    chmod(m_tree.Path("top/b").c_str(), 0755);
    Strings scanned = Scanned();
    std::sort(scanned.begin(), scanned.end());
    EXPECT_EQ(scanned, (Strings{"Scanning top", "Scanning top/a", "Scanning top/b"}));
    EXPECT_EQ(Unreadable(), (Reports{{"top/b", EACCES}}));
    EXPECT_EQ(g_search.nFilesFound, 1);
    EXPECT_EQ(Relative(m_front.GetStatus1()), "Search Complete... ");
}

// Folders whose path is MAX_PATH - 4 or - 3 bytes long: folder + "/*.*" is longer than
// a path may be, the files in them are not. Their pair is found. The folders are made
// of components of at most 200 bytes below the tree's root.
class LongFolderTest : public EngineTest, public ::testing::WithParamInterface<int> {};

TEST_P(LongFolderTest, PairInItIsFound) {
    const std::size_t nWanted = static_cast<std::size_t>(GetParam());
    std::string rel;
    std::size_t nLength = m_tree.Root().size();
    while (nLength < nWanted) {
        const std::size_t nLeft = nWanted - nLength - 1;
        const std::size_t nName = nLeft <= 200 ? nLeft : std::min<std::size_t>(200, nLeft - 2);
        rel += (rel.empty() ? "" : "/") + std::string(nName, 'd');
        nLength += 1 + nName;
    }
    ASSERT_EQ(m_tree.Path(rel).size(), nWanted);
    m_tree.MakeFile(rel + "/a", "pair");
    m_tree.MakeFile(rel + "/b", "pair");
    Search({""});
    Groups groups = RowGroups();
    ASSERT_EQ(groups.size(), 1u);
    std::sort(groups[0].begin(), groups[0].end());  // a and b are found in listing order
    EXPECT_EQ(groups[0], (Strings{rel + "/a", rel + "/b"}));
    EXPECT_TRUE(Unreadable().empty());
    EXPECT_EQ(Scanned().back(), "Scanning " + rel);
}

INSTANTIATE_TEST_SUITE_P(Scanner, LongFolderTest, ::testing::Values(MAX_PATH - 4, MAX_PATH - 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "FolderOf" + std::to_string(info.param) + "Bytes";
                         });

// The kernel's pseudo file systems as search paths: not entered, nothing found, each
// named as not searched, and the run ends at once.
struct PseudoRow {
    std::string name;
    Strings paths;
};
void PrintTo(const PseudoRow& row, std::ostream* os) { *os << row.name; }

class PseudoFileSystemTest : public EngineTest, public ::testing::WithParamInterface<PseudoRow> {};

TEST_P(PseudoFileSystemTest, IsNotSearched) {
    const PseudoRow& row = GetParam();
    Strings scannedExpected;
    Reports reportsExpected;
    for (const std::string& path : row.paths) {
        if (!std::filesystem::is_directory(path)) GTEST_SKIP() << path << " does not exist here";
        m_front.AddSearchPath(path.c_str());
        scannedExpected.push_back("Scanning " + path);
        reportsExpected.emplace_back(path, ERROR_PSEUDO_FILE_SYSTEM);
    }
    Search();
    EXPECT_EQ(Scanned(), scannedExpected);
    EXPECT_EQ(g_search.nFilesFound, 0);
    EXPECT_EQ(Unreadable(), reportsExpected);
    EXPECT_TRUE(m_front.GetRows().empty());
    EXPECT_EQ(Relative(m_front.GetStatus1()), "Search Complete... ");
}

INSTANTIATE_TEST_SUITE_P(Scanner, PseudoFileSystemTest,
                         ::testing::Values(PseudoRow{"Proc", {"/proc"}}, PseudoRow{"Sys", {"/sys"}},
                                           PseudoRow{"ProcAndSys", {"/proc/", "/sys/"}},
                                           PseudoRow{"BelowProc", {"/proc/self/task"}}),
                         RowName<PseudoRow>);

// A pseudo file system below a search path (a proc mounted at top/proc) is passed over
// without a word; given as a search path itself it is named, also when an earlier path
// took it in. Root only: the test mounts it.
struct PseudoBelowRow {
    std::string name;
    Strings paths;
    Reports unreadable;
};
void PrintTo(const PseudoBelowRow& row, std::ostream* os) { *os << row.name; }

class PseudoBelowTest : public EngineTest, public ::testing::WithParamInterface<PseudoBelowRow> {
protected:
    CMount m_mount;
};

TEST_P(PseudoBelowTest, IsNamedOnlyAsASearchPath) {
    const PseudoBelowRow& row = GetParam();
    m_tree.MakeFile("top/a", "pair");
    m_tree.MakeFile("top/b", "pair");
    m_tree.MakeDir("top/proc");
    if (!m_mount.MountKernel("proc", m_tree.Path("top/proc"))) GTEST_SKIP() << m_mount.Why();
    Search(row.paths);
    EXPECT_EQ(Unreadable(), row.unreadable);
    EXPECT_EQ(g_search.nFilesFound, 2);
    EXPECT_EQ(RowGroups().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Scanner, PseudoBelowTest,
    ::testing::Values(
        PseudoBelowRow{"BelowASearchPath", {"top"}, {}},
        PseudoBelowRow{"GivenAfterItsParent", {"top", "top/proc/"}, {{"top/proc/", ERROR_PSEUDO_FILE_SYSTEM}}},
        PseudoBelowRow{"GivenBeforeItsParent", {"top/proc", "top"}, {{"top/proc", ERROR_PSEUDO_FILE_SYSTEM}}}),
    RowName<PseudoBelowRow>);

// Trash folders are not searched: below a search path and as a search path alike they
// are named, on the status lines and to the front. The user's trash is where the row puts
// XDG_DATA_HOME (or HOME); a mount's trash sits on a file system the test mounts on
// top/mnt (tmpfs, which heeds case, or vfat, which does not). Every row has top/keep/k,
// which is found.
struct TrashScanRow {
    std::string name;
    std::function<void(const CTempTree&)> make;
    Strings paths;
    Strings scanned;
    int nFilesFound;
    Reports unreadable = {};
    std::string dataHome = "top/data";  // in the tree; "": unset, HOME is top/home
    std::string mount = "";             // the type mounted on top/mnt, if any
};
void PrintTo(const TrashScanRow& row, std::ostream* os) { *os << row.name; }

class TrashScanTest : public EngineTest, public ::testing::WithParamInterface<TrashScanRow> {
protected:
    CMount m_mount;
    CScopedEnvironment m_env;
};

TEST_P(TrashScanTest, PassesTrashOver) {
    const TrashScanRow& row = GetParam();
    m_env.Set("HOME", m_tree.Path("top/home"));
    m_env.Set("XDG_DATA_HOME",
              row.dataHome.empty() ? std::nullopt : std::optional<std::string>(m_tree.Path(row.dataHome)));
    m_tree.MakeFile("top/keep/k", "kept");
    if (!row.mount.empty()) {
        m_tree.MakeDir("top/mnt");
        const bool bMounted = row.mount == "vfat" ? m_mount.MountVfat(m_tree.Path("vfat.img"), m_tree.Path("top/mnt"))
                                                  : m_mount.MountKernel(row.mount, m_tree.Path("top/mnt"));
        if (!bMounted) GTEST_SKIP() << m_mount.Why();
    }
    row.make(m_tree);
    Search(row.paths);
    // Subfolders go in listing order.
    Strings scanned = Scanned();
    std::sort(scanned.begin(), scanned.end());
    Reports unreadable = Unreadable();
    std::sort(unreadable.begin(), unreadable.end());
    EXPECT_EQ(scanned, row.scanned);
    EXPECT_EQ(g_search.nFilesFound, row.nFilesFound);
    EXPECT_EQ(unreadable, row.unreadable);
    EXPECT_EQ(Relative(m_front.GetStatus1()), "Search Complete... ");
}

void Trashed(const CTempTree& t, const std::string& trash) {
    t.MakeFile(trash + "/files/k", "kept");
    t.MakeFile(trash + "/info/k.trashinfo", "[Trash Info]\n");
}

INSTANTIATE_TEST_SUITE_P(
    Scanner, TrashScanTest,
    ::testing::Values(
        TrashScanRow{"DataHomeTrashBelowASearchPath",
                     [](const CTempTree& t) { Trashed(t, "top/data/Trash"); },
                     {"top"},
                     {"Scanning top", "Scanning top/data", "Scanning top/data/Trash", "Scanning top/keep"},
                     1,
                     {{"top/data/Trash", ERROR_TRASH_FOLDER}}},
        TrashScanRow{"HomeTrashBelowASearchPath",
                     [](const CTempTree& t) { Trashed(t, "top/home/.local/share/Trash"); },
                     {"top"},
                     {"Scanning top", "Scanning top/home", "Scanning top/home/.local", "Scanning top/home/.local/share",
                      "Scanning top/home/.local/share/Trash", "Scanning top/keep"},
                     1,
                     {{"top/home/.local/share/Trash", ERROR_TRASH_FOLDER}},
                     ""},
        // A link is named as it was listed, not as the trash it leads into.
        TrashScanRow{"LinkToTheTrash",
                     [](const CTempTree& t) {
                         Trashed(t, "data/Trash");
                         t.MakeSymlink("../data/Trash", "top/link");
                     },
                     {"top"},
                     {"Scanning top", "Scanning top/keep", "Scanning top/link"},
                     1,
                     {{"top/link", ERROR_TRASH_FOLDER}},
                     "data"},
        TrashScanRow{"LinkIntoTheTrash",
                     [](const CTempTree& t) {
                         Trashed(t, "data/Trash");
                         t.MakeSymlink("../data/Trash/files", "top/link");
                     },
                     {"top"},
                     {"Scanning top", "Scanning top/keep", "Scanning top/link"},
                     1,
                     {{"top/link", ERROR_TRASH_FOLDER}},
                     "data"},
        // Off a mount's top a trash is told by its shape, files and info side by side (a
        // trash made through a view of the folder): a name alone is none.
        TrashScanRow{"TrashShapesOffAMountTopAreNotSearched",
                     [](const CTempTree& t) {
                         Trashed(t, "top/.Trash-1000");
                         Trashed(t, "top/.Trash/1000");
                         Trashed(t, "top/old/Trash");
                     },
                     {"top"},
                     {"Scanning top", "Scanning top/.Trash", "Scanning top/.Trash-1000", "Scanning top/.Trash/1000",
                      "Scanning top/keep", "Scanning top/old", "Scanning top/old/Trash"},
                     1,
                     {{"top/.Trash-1000", ERROR_TRASH_FOLDER},
                      {"top/.Trash/1000", ERROR_TRASH_FOLDER},
                      {"top/old/Trash", ERROR_TRASH_FOLDER}}},
        TrashScanRow{
            "TrashNamesWithoutTheShapeAreSearched",
            [](const CTempTree& t) {
                t.MakeFile("top/.Trash-1000/files/k", "kept");
                t.MakeFile("top/.Trash/1000/info/k.trashinfo", "[Trash Info]\n");
                t.MakeFile("top/Trash/k", "kept");
            },
            {"top"},
            {"Scanning top", "Scanning top/.Trash", "Scanning top/.Trash-1000", "Scanning top/.Trash-1000/files",
             "Scanning top/.Trash/1000", "Scanning top/.Trash/1000/info", "Scanning top/Trash", "Scanning top/keep"},
            4},
        TrashScanRow{"TrashAtAMountTop",
                     [](const CTempTree& t) {
                         Trashed(t, "top/mnt/.Trash-1000");
                         t.MakeFile("top/mnt/.Trash/1000/files/k", "kept");
                         t.MakeFile("top/mnt/.Trash-/k", "kept");
                         t.MakeFile("top/mnt/sub/.Trash-0/k", "kept");
                     },
                     {"top"},
                     {"Scanning top", "Scanning top/keep", "Scanning top/mnt", "Scanning top/mnt/.Trash",
                      "Scanning top/mnt/.Trash-", "Scanning top/mnt/.Trash-1000", "Scanning top/mnt/sub",
                      "Scanning top/mnt/sub/.Trash-0"},
                     3,
                     {{"top/mnt/.Trash", ERROR_TRASH_FOLDER}, {"top/mnt/.Trash-1000", ERROR_TRASH_FOLDER}},
                     "top/data",
                     "tmpfs"},
        // Other systems' trash folders, by name alone, at any level.
        TrashScanRow{"RecycleBinBelowASearchPath",
                     [](const CTempTree& t) { t.MakeFile("top/$RECYCLE.BIN/S-1-5-21/k", "kept"); },
                     {"top"},
                     {"Scanning top", "Scanning top/$RECYCLE.BIN", "Scanning top/keep"},
                     1,
                     {{"top/$RECYCLE.BIN", ERROR_TRASH_FOLDER}}},
        TrashScanRow{
            "RecyclerAndRecycledBelowASearchPath",
            [](const CTempTree& t) {
                t.MakeFile("top/RECYCLER/S-1-5-21/k", "kept");
                t.MakeFile("top/d/RECYCLED/k", "kept");
            },
            {"top"},
            {"Scanning top", "Scanning top/RECYCLER", "Scanning top/d", "Scanning top/d/RECYCLED", "Scanning top/keep"},
            1,
            {{"top/RECYCLER", ERROR_TRASH_FOLDER}, {"top/d/RECYCLED", ERROR_TRASH_FOLDER}}},
        TrashScanRow{
            "MacTrashesDeepBelowASearchPath",
            [](const CTempTree& t) { t.MakeFile("top/a/b/.Trashes/501/k", "kept"); },
            {"top"},
            {"Scanning top", "Scanning top/a", "Scanning top/a/b", "Scanning top/a/b/.Trashes", "Scanning top/keep"},
            1,
            {{"top/a/b/.Trashes", ERROR_TRASH_FOLDER}}},
        TrashScanRow{"FolderInARecycleBinAsASearchPath",
                     [](const CTempTree& t) { t.MakeFile("top/$RECYCLE.BIN/S-1-5-21/k", "kept"); },
                     {"top/$RECYCLE.BIN/S-1-5-21", "top/keep"},
                     {"Scanning top/$RECYCLE.BIN/S-1-5-21", "Scanning top/keep"},
                     1,
                     {{"top/$RECYCLE.BIN/S-1-5-21", ERROR_TRASH_FOLDER}}},
        // tmpfs heeds case: these are ordinary folders there.
        TrashScanRow{"OtherCaseWhereCaseCounts",
                     [](const CTempTree& t) {
                         t.MakeFile("top/mnt/$recycle.bin/k", "kept");
                         t.MakeFile("top/mnt/Recycler/k", "kept");
                     },
                     {"top"},
                     {"Scanning top", "Scanning top/keep", "Scanning top/mnt", "Scanning top/mnt/$recycle.bin",
                      "Scanning top/mnt/Recycler"},
                     3,
                     {},
                     "top/data",
                     "tmpfs"},
        // vfat finds a name in any case: so does the scanner.
        TrashScanRow{"OtherCaseWhereCaseIsIgnored",
                     [](const CTempTree& t) {
                         t.MakeFile("top/mnt/$recycle.bin/k", "kept");
                         t.MakeFile("top/mnt/sub/Recycler/k", "kept");
                         t.MakeFile("top/mnt/sub/recycle/k", "kept");
                     },
                     {"top"},
                     {"Scanning top", "Scanning top/keep", "Scanning top/mnt", "Scanning top/mnt/$recycle.bin",
                      "Scanning top/mnt/sub", "Scanning top/mnt/sub/Recycler", "Scanning top/mnt/sub/recycle"},
                     2,
                     {{"top/mnt/$recycle.bin", ERROR_TRASH_FOLDER}, {"top/mnt/sub/Recycler", ERROR_TRASH_FOLDER}},
                     "top/data",
                     "vfat"},
        TrashScanRow{"TheTrashAsASearchPath",
                     [](const CTempTree& t) { Trashed(t, "top/data/Trash"); },
                     {"top/data/Trash", "top/keep"},
                     {"Scanning top/data/Trash", "Scanning top/keep"},
                     1,
                     {{"top/data/Trash", ERROR_TRASH_FOLDER}}},
        TrashScanRow{"FolderInTheTrashAsASearchPath",
                     [](const CTempTree& t) { Trashed(t, "top/data/Trash"); },
                     {"top/data/Trash/files/", "top/keep"},
                     {"Scanning top/data/Trash/files/", "Scanning top/keep"},
                     1,
                     {{"top/data/Trash/files/", ERROR_TRASH_FOLDER}}},
        TrashScanRow{"MountTrashAsASearchPath",
                     [](const CTempTree& t) { Trashed(t, "top/mnt/.Trash-1000"); },
                     {"top/mnt/.Trash-1000/files", "top/keep"},
                     {"Scanning top/keep", "Scanning top/mnt/.Trash-1000/files"},
                     1,
                     {{"top/mnt/.Trash-1000/files", ERROR_TRASH_FOLDER}},
                     "top/data",
                     "tmpfs"},
        // Named as a search path, and again when its parent passes it over.
        TrashScanRow{"TheTrashThenItsParent",
                     [](const CTempTree& t) { Trashed(t, "top/data/Trash"); },
                     {"top/data/Trash", "top"},
                     {"Scanning top", "Scanning top/data", "Scanning top/data/Trash", "Scanning top/data/Trash",
                      "Scanning top/keep"},
                     1,
                     {{"top/data/Trash", ERROR_TRASH_FOLDER}, {"top/data/Trash", ERROR_TRASH_FOLDER}}}),
    RowName<TrashScanRow>);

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
void PrintTo(const IndexedRow& row, std::ostream* os) { *os << row.name; }

class IndexedTest : public EngineTest, public ::testing::WithParamInterface<IndexedRow> {};

TEST_P(IndexedTest, IndexesOnlyVisibleFiles) {
    m_tree.MakeDir("d");
    GetParam().make(m_tree);
    Search({"d"});
    EXPECT_EQ(g_search.nFilesFound, GetParam().nFilesFound);
    EXPECT_EQ(Scanned(), GetParam().scanned);
    EXPECT_EQ(Relative(m_front.GetStatus1()), "Search Complete... ");
}

INSTANTIATE_TEST_SUITE_P(Scanner, IndexedTest,
                         ::testing::Values(IndexedRow{"HiddenFilesSkippedHiddenFolderEntered",
                                                      [](const CTempTree& t) {
                                                          t.MakeFile("d/.a", "one");
                                                          t.MakeFile("d/.b", "two");
                                                          t.MakeFile("d/.h/normal", "three");
                                                      },
                                                      1,
                                                      {"Scanning d", "Scanning d/.h"}},
                                           IndexedRow{"HiddenFileInHiddenFolderSkipped",
                                                      [](const CTempTree& t) { t.MakeFile("d/.h/.x", "x"); },
                                                      0,
                                                      {"Scanning d", "Scanning d/.h"}},
                                           IndexedRow{"FifoLeftOut",
                                                      [](const CTempTree& t) {
                                                          t.MakeFifo("d/pipe");
                                                          t.MakeFile("d/plain", "p");
                                                      },
                                                      1,
                                                      {"Scanning d"}},
                                           IndexedRow{"DanglingLinkLeftOut",
                                                      [](const CTempTree& t) {
                                                          t.MakeSymlink("nowhere", "d/dangling");
                                                          t.MakeFile("d/plain", "p");
                                                      },
                                                      1,
                                                      {"Scanning d"}},
                                           IndexedRow{"LinkToFileIndexed",
                                                      [](const CTempTree& t) {
                                                          t.MakeFile("d/plain", "p");
                                                          t.MakeSymlink("plain", "d/alias");
                                                      },
                                                      2,
                                                      {"Scanning d"}},
                                           IndexedRow{"ReadOnlyAndEmptyFilesIndexed",
                                                      [](const CTempTree& t) {
                                                          t.MakeFile("d/ro", "r");
                                                          chmod(t.Path("d/ro").c_str(), 0444);
                                                          t.MakeFile("d/empty", "");
                                                      },
                                                      2,
                                                      {"Scanning d"}},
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
        {1, "Scanning top"},        {2, "0 files found, 0 same size sets found"},
        {1, "Scanning top/sub"},    {2, "3 files found, 1 same size sets found"},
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

// Files of any size are indexed under their whole size, and no box stops the scan.
class BigFileTest : public EngineTest, public ::testing::WithParamInterface<std::uint64_t> {};

TEST_P(BigFileTest, IndexedWithoutANotice) {
    m_tree.MakeSparse("d/big", GetParam());
    CStages run(m_front);
    run.Scan(m_tree.Path("d"));
    EXPECT_EQ(g_search.nFilesFound, 1);
    ASSERT_NE(run.sizes.Root(), nullptr);
    EXPECT_EQ(run.sizes.Root()->GetSize().Bytes(), GetParam());
    EXPECT_STREQ(run.sizes.Root()->m_strName, "big");
}

INSTANTIATE_TEST_SUITE_P(Scanner, BigFileTest, ::testing::Values(3 * GiB, 4 * GiB - 1, 4 * GiB, 5 * GiB),
                         [](const ::testing::TestParamInfo<std::uint64_t>& info) {
                             return std::to_string(info.param) + "Bytes";
                         });

// A 3 GiB file found after a 100-byte one lands in its smaller subtree; the low half
// of 3 GiB is negative as a signed number. The 5 GiB one lands in the larger subtree.
TEST_F(EngineTest, SparseFilesOrderBySignedHalves) {
    m_tree.MakeFile("p1/n100", std::string(100, 'a'));
    m_tree.MakeSparse("p2/g3", 3 * GiB);
    m_tree.MakeSparse("p3/g5", 5 * GiB);
    m_tree.MakeFile("p4/n200", std::string(200, 'b'));
    CStages run(m_front);
    for (const char* p : {"p1", "p2", "p3", "p4"}) run.Scan(m_tree.Path(p));

    const CFileEntry* pRoot = run.sizes.Root();
    ASSERT_NE(pRoot, nullptr);
    EXPECT_STREQ(pRoot->m_strName, "n100");
    ASSERT_NE(pRoot->m_pSmaller, nullptr);
    EXPECT_STREQ(pRoot->m_pSmaller->m_strName, "g3");
    ASSERT_NE(pRoot->m_pLarger, nullptr);
    EXPECT_STREQ(pRoot->m_pLarger->m_strName, "g5");
    ASSERT_NE(pRoot->m_pLarger->m_pSmaller, nullptr);
    EXPECT_STREQ(pRoot->m_pLarger->m_pSmaller->m_strName, "n200");
}

// File entries keep the folder path as given and share its buffer.
TEST_F(EngineTest, FileEntriesShareTheFolderPath) {
    m_tree.MakeFile("d/a", "1");
    m_tree.MakeFile("d/b", "2");
    CString folder = m_tree.Path("d").c_str();
    CStages run(m_front);
    run.scanner.Scan(folder, run.sizes);
    const CFileEntry* pRoot = run.sizes.Root();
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
    CStages run(m_front);
    run.Scan(m_tree.Path("d"));
    EXPECT_EQ(m_front.VisitedHead(), nullptr);
    EXPECT_EQ(run.sizes.Root(), nullptr);
    EXPECT_TRUE(m_front.GetStatusHistory().empty());
}

// ---- Entry names ---------------------------------------------------------------------------

// Names are packed into shared blocks: each keeps its bytes however many others are set,
// copied or dropped around it, across block boundaries, and an entry's name can be set
// from itself. AddressSanitizer catches a block freed while a name in it lives.
struct NameRow {
    std::string name;
    int nNames;
    std::size_t nLength;  // of each name; 0: empty names
};
void PrintTo(const NameRow& row, std::ostream* os) { *os << row.name; }

class EntryNameTest : public ::testing::TestWithParam<NameRow> {};

std::string NameNumber(int i, std::size_t nLength) {
    std::string text = std::to_string(i) + "-";
    while (text.size() < nLength) text += static_cast<char>('a' + (text.size() + static_cast<std::size_t>(i)) % 26);
    text.resize(nLength);
    return text;
}

TEST_P(EntryNameTest, EveryNameKeepsItsBytes) {
    const NameRow& row = GetParam();
    std::vector<CFileEntry*> entries;
    for (int i = 0; i < row.nNames; ++i) {
        auto* p = new CFileEntry;
        p->m_strName = NameNumber(i, row.nLength).c_str();
        entries.push_back(p);
    }
    // Every other entry goes; copies of the rest outlive their entries.
    std::vector<CEntryName> copies;
    for (int i = 0; i < row.nNames; ++i) {
        if (i % 2) {
            delete entries[static_cast<std::size_t>(i)];
            entries[static_cast<std::size_t>(i)] = nullptr;
        } else {
            copies.push_back(entries[static_cast<std::size_t>(i)]->m_strName);
        }
    }
    for (int i = 0; i < row.nNames; i += 2) {
        CFileEntry* p = entries[static_cast<std::size_t>(i)];
        p->m_strName = p->m_strName;
        p->m_strName = CString(p->m_strName.GetString());
        EXPECT_EQ(std::string(p->m_strName.GetString()), NameNumber(i, row.nLength)) << i;
        EXPECT_EQ(static_cast<std::size_t>(p->m_strName.GetLength()), row.nLength);
        EXPECT_EQ(p->m_strName.IsEmpty(), row.nLength == 0);
        delete p;
    }
    for (std::size_t k = 0; k < copies.size(); ++k) {
        EXPECT_EQ(std::string(copies[k]), NameNumber(static_cast<int>(2 * k), row.nLength)) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Scan, EntryNameTest,
                         ::testing::Values(NameRow{"One", 1, 8}, NameRow{"Empty", 3, 0}, NameRow{"Longest", 600, 255},
                                           NameRow{"ManyBlocks", 200000, 12}),
                         RowName<NameRow>);

}  // namespace
